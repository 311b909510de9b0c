/*
 * Calls the two slots that a web page uses and checks through signal spies that each call is
 * passed on as one signal.
 */
#include "window/jscontext.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KVR;

TEST(JsContext, PageCallsBecomeSignals)
{
    QObject parent;
    auto* context = new JsContext(&parent);
    QSignalSpy messages(context, &JsContext::recvdMsg);
    QSignalSpy hides(context, &JsContext::hideView);

    // The null string has to arrive as a message of its own, and Chinese text with address
    // characters unchanged.
    for (const QString& text : {QString("x"), QString(), QString::fromUtf8("打开 http://a/b?c=1")})
        context->onMsg(text);
    context->onHide();

    ASSERT_EQ(3, messages.size());
    EXPECT_EQ(QString("x"), messages[0][0].toString());
    EXPECT_EQ(QString(), messages[1][0].toString());
    EXPECT_EQ(QString::fromUtf8("打开 http://a/b?c=1"), messages[2][0].toString());
    EXPECT_EQ(1, hides.size());
    // The page reaches them by name through the web channel.
    EXPECT_GE(context->metaObject()->indexOfSlot("onMsg(QString)"), 0);
    EXPECT_GE(context->metaObject()->indexOfSlot("onHide()"), 0);
}
