/*
 * Shows one picture file and loads it at each paint. SetPicturePath and SetScaleToFit store what
 * paintEvent uses later. paintEvent loads the picture, shrinks it if asked, then cuts the widget's
 * outline and draws, both at the same offset.
 */
#include "widget/kvrthumbwidget.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace KVR {

KVRThumbWidget::KVRThumbWidget(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(800, 600);
}

void KVRThumbWidget::SetPicturePath(const QString& strPath)
{
    m_strPicturePath = strPath;
    update();
}

void KVRThumbWidget::SetScaleToFit(bool bScaleToFit)
{
    m_bScaleToFit = bScaleToFit;
}

void KVRThumbWidget::ScalePixmap(QPixmap& pixmap)
{
    int nWidth = pixmap.width();
    int nHeight = pixmap.height();
    const double dFactor = nWidth > nHeight ? nWidth / 800.0 : nHeight / 600.0;
    // The factor comes from the longer side and is rounded to a whole number: 2000 x 1000 gives
    // 2.5, so 3, and a picture of 666 x 333. At 1100 x 500 it is 1.375, so 1, and the picture
    // keeps its size.
    const int nFactor = static_cast<int>(std::floor(dFactor + 0.5));
    if (nFactor > 1) {
        nWidth /= nFactor;
        nHeight /= nFactor;
        pixmap = pixmap.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    setMinimumSize(pixmap.size());
}

void KVRThumbWidget::paintEvent(QPaintEvent*)
{
    QPixmap pixmap;
    if (!pixmap.load(m_strPicturePath, nullptr, Qt::ThresholdDither | Qt::AvoidDither))
        return;
    if (m_bScaleToFit)
        ScalePixmap(pixmap);

    QPoint topLeft(0, 0);
    if (pixmap.width() <= 799 && pixmap.height() <= 599)
        topLeft = QPoint((800 - pixmap.width()) / 2, (600 - pixmap.height()) / 2);

    // Transparent parts of the picture do not belong to the widget; the mask follows
    // the picture to where it is drawn.
    QRegion mask(pixmap.mask());
    mask.translate(topLeft);
    setMask(mask);

    QPainter painter(this);
    painter.drawPixmap(topLeft, pixmap);
}

} // namespace KVR
