#pragma once

#include <QLabel>
#include <QNetworkAccessManager>

class QNetworkReply;

namespace KVR {

// A picture label drawn inside the circle of its smaller side, as avatars are shown; it fetches
// its picture itself.
class KVRUserHeadLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KVRUserHeadLabel(QWidget* parent = nullptr);

    // Starts a GET of the address and returns at once; the answer replaces the picture.
    void LoadHeadImage(const QString& strUrl);

    // The picture shown until an avatar arrives and again when a fetch fails.
    static QString DefaultPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void SlotReplyFinished(QNetworkReply* reply);

private:
    // Replies still running go with the label.
    QNetworkAccessManager m_manager;
};

} // namespace KVR
