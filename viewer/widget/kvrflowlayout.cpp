/*
 * Arranges items in rows that break when the width runs out, and tells the parent how much height
 * a given width needs. Measuring (heightForWidth) and placing (setGeometry) share DoLayout, so the
 * promised height and the real rows cannot drift apart. A spacing comes from the constructor, else
 * from the parent widget's style or the parent layout, and if that yields -1, from the style of
 * each item's widget.
 */
#include "widget/kvrflowlayout.h"

#include <QWidget>

namespace KVR {

KVRFlowLayout::KVRFlowLayout(QWidget* parent, int nMargin, int nHSpacing, int nVSpacing)
    : QLayout(parent)
    , m_nHSpacing(nHSpacing)
    , m_nVSpacing(nVSpacing)
{
    setContentsMargins(nMargin, nMargin, nMargin, nMargin);
}

KVRFlowLayout::~KVRFlowLayout()
{
    // takeAt returns null on an empty list, which ends the loop. Deleting a widget's layout item
    // leaves the widget itself alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void KVRFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int KVRFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* KVRFlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, as QLayout expects from itemAt; operator[]
    // would not.
    return m_items.value(index);
}

QLayoutItem* KVRFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations KVRFlowLayout::expandingDirections() const
{
    return {};
}

bool KVRFlowLayout::hasHeightForWidth() const
{
    return true;
}

int KVRFlowLayout::heightForWidth(int width) const
{
    return DoLayout(QRect(0, 0, width, 0), true);
}

void KVRFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, false);
}

QSize KVRFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    // Room for the largest single item plus margins; more items only add rows, which
    // heightForWidth accounts for.
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize KVRFlowLayout::sizeHint() const
{
    return minimumSize();
}

int KVRFlowLayout::HorizontalSpacing() const
{
    return m_nHSpacing >= 0 ? m_nHSpacing : SmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int KVRFlowLayout::VerticalSpacing() const
{
    return m_nVSpacing >= 0 ? m_nVSpacing : SmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int KVRFlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    QObject* pParent = parent();
    if (!pParent)
        return -1;
    if (pParent->isWidgetType()) {
        auto* pWidget = static_cast<QWidget*>(pParent);
        return pWidget->style()->pixelMetric(metric, nullptr, pWidget);
    }
    // A layout's parent is either a widget or another layout, so the cast holds here.
    return static_cast<QLayout*>(pParent)->spacing();
}

int KVRFlowLayout::DoLayout(const QRect& rect, bool bTestOnly) const
{
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    getContentsMargins(&nLeft, &nTop, &nRight, &nBottom);
    const QRect effective = rect.adjusted(nLeft, nTop, -nRight, -nBottom);
    int x = effective.x();
    int y = effective.y();
    int nLineHeight = 0;
    const int nHSpacing = HorizontalSpacing();
    const int nVSpacing = VerticalSpacing();

    for (QLayoutItem* item : m_items) {
        const QWidget* pWidget = item->widget();
        int nSpaceX = nHSpacing;
        if (nSpaceX == -1 && pWidget)
            nSpaceX = pWidget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int nSpaceY = nVSpacing;
        if (nSpaceY == -1 && pWidget)
            nSpaceY = pWidget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

        const QSize hint = item->sizeHint();
        int nNextX = x + hint.width() + nSpaceX;
        // With width 100, no margins, spacing 10 and items 40 wide, the second ends at 90 and
        // stays, while the third would end at 140 and wraps. The line-height test keeps a row's
        // first item in place even when it is too wide, so no empty row appears.
        if (nNextX - nSpaceX > effective.right() && nLineHeight > 0) {
            x = effective.x();
            y = y + nLineHeight + nSpaceY;
            nNextX = x + hint.width() + nSpaceX;
            nLineHeight = 0;
        }
        if (!bTestOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nNextX;
        nLineHeight = qMax(nLineHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added: margins of 5 and one row
    // of 20 give 5 + 20 + 5 = 30.
    return y + nLineHeight - rect.y() + nBottom;
}

} // namespace KVR
