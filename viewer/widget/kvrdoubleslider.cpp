/*
 * Paints a two-handle range slider by hand and turns mouse and key input into changes of its two
 * values. The paint handler works out the handle rectangles and stores them; the press handler
 * tests those rectangles to choose the active handle, and drags or arrow keys then move that
 * handle. The input handlers keep a moved value inside the range and on its own side of the other
 * handle, then hand it to the public setters, which store what they get and signal it.
 */
#include "widget/kvrdoubleslider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace KVR {

KVRDoubleSlider::KVRDoubleSlider(QWidget* parent)
    : QWidget(parent)
{
    // The paint code uses fixed offsets that rely on this height: text at the top, track at 37,
    // handles from 30 to 46.
    setFixedHeight(50);
    // Plain widgets take no keyboard focus by default; without this the arrow keys would not
    // arrive.
    setFocusPolicy(Qt::StrongFocus);
}

void KVRDoubleSlider::setRange(int nMinimum, int nMaximum)
{
    m_nMinimum = nMinimum;
    m_nMaximum = nMaximum;
    if (m_nLowerValue < m_nMinimum)
        setMinValue(m_nMinimum);
    if (m_nMaximum < m_nUpperValue)
        setMaxValue(m_nMaximum);
}

int KVRDoubleSlider::minValue() const
{
    return m_nLowerValue;
}

int KVRDoubleSlider::maxValue() const
{
    return m_nUpperValue;
}

void KVRDoubleSlider::setLabel(const QString& label)
{
    m_strLabel = label;
    update();
}

void KVRDoubleSlider::setMinValue(int val)
{
    // Signals only real changes, so a drag that stays within one value does not make listeners
    // recompute.
    if (val == m_nLowerValue)
        return;
    m_nLowerValue = val;
    emit minValueChanged(val);
}

void KVRDoubleSlider::setMaxValue(int val)
{
    if (val == m_nUpperValue)
        return;
    m_nUpperValue = val;
    emit maxValueChanged(val);
}

// Scales the value to the width and keeps the 8-pixel handle inside the widget. At width 400 and
// range 1 to 19, value 10 gives 400 * 9 / 18 = 200, while 19 gives 400 and is pulled back to 392.
// The product is 64-bit so that wide ranges do not overflow.
int KVRDoubleSlider::HandlePosition(int nValue) const
{
    // An empty range has no position of its own: the handle rests at the left end.
    const qint64 nRange = static_cast<qint64>(m_nMaximum) - m_nMinimum;
    int nPos = nRange == 0 ? 4 : static_cast<int>(width() * (static_cast<qint64>(nValue) - m_nMinimum) / nRange);
    if (nPos <= 4)
        nPos = 4;
    if (nPos >= width() - 8)
        nPos = width() - 8;
    return nPos;
}

void KVRDoubleSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);

    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    const QFontMetrics metrics = painter.fontMetrics();
    const int nFontHeight = metrics.height();

    const QString strLower = QString::number(m_nLowerValue);
    const QString strUpper = QString::number(m_nUpperValue);
    const int nLowerWidth = metrics.horizontalAdvance(strLower);
    const int nUpperWidth = metrics.horizontalAdvance(strUpper);
    painter.drawText(QRect(2, 4, nLowerWidth, nFontHeight), 0, strLower);
    painter.drawText(QRect(width() - nUpperWidth - 2, 4, nUpperWidth, nFontHeight), 0, strUpper);

    const int nLabelWidth = metrics.horizontalAdvance(m_strLabel);
    painter.drawText(QRect(width() / 2 - nLabelWidth / 2, 0, nLabelWidth, nFontHeight), 0, m_strLabel);

    const int nLowerPos = HandlePosition(m_nLowerValue);
    const int nUpperPos = HandlePosition(m_nUpperValue);
    const QColor activeColor(51, 153, 155);
    painter.fillRect(QRect(4, 37, width() - 8, 2), Qt::gray);
    // Shifted by half a handle so that the bar joins the centres of the two handles.
    painter.fillRect(QRect(nLowerPos + 4, 37, nUpperPos - nLowerPos, 2), activeColor);

    // Kept for mousePressEvent: a press is tested against the handles as last painted.
    m_lowerRect = QRect(nLowerPos, 30, 8, 16);
    m_upperRect = QRect(nUpperPos, 30, 8, 16);
    painter.fillRect(m_lowerRect, m_nActiveHandle == LowerHandle ? activeColor : QColor(Qt::darkGray));
    painter.fillRect(m_upperRect, m_nActiveHandle == UpperHandle ? activeColor : QColor(Qt::darkGray));
}

void KVRDoubleSlider::mousePressEvent(QMouseEvent* event)
{
    if (m_lowerRect.contains(event->pos()))
        m_nActiveHandle = LowerHandle;
    else if (m_upperRect.contains(event->pos()))
        m_nActiveHandle = UpperHandle;
    else
        m_nActiveHandle = NoHandle;

    // Handles on top of each other at an end: only the one that can move away is useful.
    if (m_nLowerValue == m_nUpperValue) {
        // Runs after the hit test and overrides it, wherever the press landed. Equal values away
        // from both ends keep the tested handle, the lower one first.
        if (m_nLowerValue == m_nMinimum)
            m_nActiveHandle = UpperHandle;
        else if (m_nLowerValue == m_nMaximum)
            m_nActiveHandle = LowerHandle;
    }
    update();
}

void KVRDoubleSlider::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && width() > 0) {
        // Computed in double so that the product cannot overflow. At width 400 and range 1 to 19,
        // x = 205 gives 1 + 205 * 18 / 400 = 10.225, cut to 10.
        const double dValue =
            m_nMinimum + (static_cast<double>(event->x()) * (static_cast<double>(m_nMaximum) - m_nMinimum)) / width();
        const int nValue = static_cast<int>(std::trunc(dValue));
        // std::clamp needs its low bound not above its high one, hence the inner max and min: an
        // upper value of 0 under a minimum of 1 would break that.
        if (m_nActiveHandle == LowerHandle)
            setMinValue(std::clamp(nValue, m_nMinimum, std::max(m_nMinimum, m_nUpperValue)));
        else if (m_nActiveHandle == UpperHandle)
            setMaxValue(std::clamp(nValue, std::min(m_nLowerValue, m_nMaximum), m_nMaximum));
    }
    update();
}

void KVRDoubleSlider::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    int nDelta = 0;
    if (event->key() == Qt::Key_Left)
        nDelta = -m_nStep;
    else if (event->key() == Qt::Key_Right)
        nDelta = m_nStep;

    if (nDelta != 0) {
        // The other handle is the stop: with both values at 10, Key_Right leaves the lower one at
        // min(10, 11) = 10.
        if (m_nActiveHandle == LowerHandle)
            setMinValue(std::min(m_nUpperValue, std::max(m_nMinimum, m_nLowerValue + nDelta)));
        else if (m_nActiveHandle == UpperHandle)
            setMaxValue(std::min(m_nMaximum, std::max(m_nLowerValue, m_nUpperValue + nDelta)));
    }
    update();
}

void KVRDoubleSlider::leaveEvent(QEvent*)
{
    // The arrow keys therefore act only until the pointer leaves; another press has to pick a
    // handle again.
    m_nActiveHandle = NoHandle;
    update();
}

} // namespace KVR
