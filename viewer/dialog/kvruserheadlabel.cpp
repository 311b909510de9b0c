/*
 * Fetches an avatar over HTTP and paints it clipped to a circle. LoadHeadImage only sends the
 * request; SlotReplyFinished later sets the pixmap, which makes the label repaint through
 * paintEvent.
 */
#include "dialog/kvruserheadlabel.h"

#include "tool/kvrcloudreplyreader.h"

#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace KVR {

namespace {

// Limits the area, not each side: 4,194,304 pixels, about 16 MiB at four bytes a pixel.
constexpr qint64 kMaxAvatarPixels = qint64(2048) * 2048;

} // namespace

KVRUserHeadLabel::KVRUserHeadLabel(QWidget* parent)
    : QLabel(parent)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &KVRUserHeadLabel::SlotReplyFinished);
}

QString KVRUserHeadLabel::DefaultPicture()
{
    return QStringLiteral(":/Images/kvr_icon/cloud/main/touxiang.png");
}

void KVRUserHeadLabel::LoadHeadImage(const QString& strUrl)
{
    m_manager.get(QNetworkRequest(QUrl(strUrl)));
}

void KVRUserHeadLabel::SlotReplyFinished(QNetworkReply* reply)
{
    // Covers both ways out of the slot; deletion is deferred because the manager is still emitting
    // its signal for this reply.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        setPixmap(QPixmap(DefaultPicture()));
        return;
    }
    // Server bytes: a picture whose header claims an oversized image counts as no picture.
    QImage picture;
    KVRCloudReplyReader::ReadImage(reply->readAll(), picture, kMaxAvatarPixels);
    setPixmap(QPixmap::fromImage(picture));
}

void KVRUserHeadLabel::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
    {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // On a 60 x 60 label the circle has diameter 60 and touches all four sides. The picture is
    // scaled to the label, whatever its own proportions.
    const int nDiameter = qMin(width(), height());
    QPainterPath circle;
    circle.addEllipse(0, 0, nDiameter, nDiameter);
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, width(), height(), picture);
}

} // namespace KVR
