#pragma once

#include <QObject>
#include <QString>

namespace KVR {

// The bridge a web page's script reaches as "context" through the view's web channel.
class JsContext : public QObject
{
    Q_OBJECT

public:
    explicit JsContext(QObject* parent);

signals:
    void recvdMsg(QString msg);
    void hideView();

public slots:
    void onMsg(QString msg);
    void onHide();
};

} // namespace KVR
