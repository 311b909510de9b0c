/*
 * Checks that a guard held on a delete-on-close widget puts off its deletion until the outermost
 * guard has ended. A timer closes the dialog while WaitForReplyWithTimeout runs events for a
 * request that gets no answer in time, so the close arrives in the middle of its caller's wait. A
 * QPointer tells at each stage whether the dialog still exists, and pending deletes are run by
 * hand so that each check sees their effect. The second test deletes the widget itself while a
 * guard still refers to it.
 */
#include "dialog/kvrbasedialog.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrwebtool.h"

#include "loopbackhttpserver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// A delete-on-close dialog that counts its close handling.
class ClosingDialog : public KVRBaseDialog
{
public:
    explicit ClosingDialog(bool allowClose)
        : KVRBaseDialog(nullptr)
        , m_allowClose(allowClose)
    {
    }

    bool BeforeClose() override
    {
        ++m_closeAsked;
        return m_allowClose;
    }

    int m_closeAsked = 0;

private:
    bool m_allowClose;
};

void DeleteLaterNow()
{
    // Naming the event type makes Qt run the pending deleteLater calls here, with no event loop
    // needed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(DeferredCloseGuard, CloseDuringWaitDeletesOnlyAfterOutermostGuard)
{
    LoopbackHttpServer server;
    HttpRouteOptions never;
    // Far longer than the 300 ms wait below, so the wait ends by timeout.
    never.delayMs = 600000;
    server.AddRoute("GET", "/never", HttpResponse{200, {}, "late"}, never);

    struct Case
    {
        const char* name;
        int guards;          // held around the wait, the innermost ending first
        bool allowClose;
        bool closeDuringWait;
        bool aliveAfterWait;
        bool aliveAtEnd;     // after every guard ended and deferred deletes ran
    };
    const Case cases[] = {
        {"no guard: deleted under its own call", 0, true, true, false, false},
        {"one guard", 1, true, true, true, false},
        {"two nested guards", 2, true, true, true, false},
        {"not closed", 1, true, false, true, true},
        {"close refused", 1, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new ClosingDialog(c.allowClose);
        QPointer<ClosingDialog> alive(dialog);
        dialog->show();
        // Stays -1 if the timer did not fire, which fails the check for 0 or 1 below.
        int hiddenAtClose = -1;
        if (c.closeDuringWait) {
            // 100 ms falls inside the 300 ms wait. The dialog is the timer's context, so the call
            // is dropped if the dialog goes first.
            QTimer::singleShot(100, dialog, [dialog, &hiddenAtClose] {
                dialog->close();
                hiddenAtClose = dialog->isHidden() ? 1 : 0;
            });
        }

        KVRWebTool tool;
        std::unique_ptr<KVRDeferredCloseGuard> outer;
        std::unique_ptr<KVRDeferredCloseGuard> inner;
        if (c.guards >= 2)
            outer = std::make_unique<KVRDeferredCloseGuard>(dialog);
        if (c.guards >= 1)
            inner = std::make_unique<KVRDeferredCloseGuard>(dialog);
        ASSERT_NE(tool.StartGet(QNetworkRequest(QUrl(server.BaseUrl() + "/never"))), nullptr);
        EXPECT_TRUE(WaitForReplyWithTimeout(&tool, 300));

        EXPECT_EQ(!alive.isNull(), c.aliveAfterWait);
        if (c.closeDuringWait) {
            EXPECT_EQ(hiddenAtClose, c.allowClose ? 1 : 0);
        }
        // Without a guard the dialog is already gone and the raw pointer dangles, so it is used
        // only while the QPointer holds.
        if (alive) {
            EXPECT_EQ(dialog->m_closeAsked, c.closeDuringWait ? 1 : 0);
            EXPECT_EQ(dialog->isVisible(), !(c.closeDuringWait && c.allowClose));
        }
        inner.reset();
        DeleteLaterNow();
        if (outer) {
            EXPECT_TRUE(alive) << "deleted before the outer guard ended";
            outer.reset();
            DeleteLaterNow();
        }
        EXPECT_EQ(!alive.isNull(), c.aliveAtEnd);
        if (alive) {
            // Only the cases "not closed" and "close refused" get here. The attribute must be set
            // again once the guards are gone, and the test has to delete the dialog itself.
            EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
            delete dialog;
        }
    }
}

TEST(DeferredCloseGuard, GuardedWidgetDeletedDirectlyIsLeftAlone)
{
    auto* widget = new QWidget;
    widget->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> alive(widget);
    {
        KVRDeferredCloseGuard guard(widget);
        widget->show();
        EXPECT_TRUE(widget->close());
        DeleteLaterNow();
        EXPECT_TRUE(alive);
        // Deleted inside the scope, so the guard's destructor runs when its widget no longer
        // exists.
        delete widget;
    }
    DeleteLaterNow();
    EXPECT_TRUE(alive.isNull());

    // A widget closed again after its guard ended is deleted the usual way.
    auto* again = new QWidget;
    again->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> second(again);
    { KVRDeferredCloseGuard guard(again); }
    again->show();
    EXPECT_TRUE(again->close());
    DeleteLaterNow();
    EXPECT_TRUE(second.isNull());
}
