/*
 * Turns calls from the page's script into Qt signals, passing messages on unchanged.
 */
#include "window/jscontext.h"

namespace KVR {

JsContext::JsContext(QObject* parent)
    : QObject(parent)
{
}

void JsContext::onMsg(QString msg)
{
    emit recvdMsg(msg);
}

void JsContext::onHide()
{
    emit hideView();
}

} // namespace KVR
