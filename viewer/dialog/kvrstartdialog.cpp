/*
 * Follows a page load in a strip along the bottom edge: progress reports fill it, a successful
 * load hides it and a failed one brings up the network error. Messages that arrive through the
 * JsContext are opened as links.
 */
#include "dialog/kvrstartdialog.h"

#include "tool/kvrweblink.h"
#include "window/jscontext.h"

#include <QProgressBar>
#include <QWebEngineView>

namespace KVR {
namespace {

// The progress strip appears with the first report of the run only.
bool s_bProgressShown = false;

} // namespace

KVRStartDialog::KVRStartDialog(QWidget* parent)
    : KVRWebView(parent)
{
    setModal(true);
    setFixedSize(620, 365);
    ProgressBar()->setGeometry(0, height() - 8, width(), 8);
    ProgressBar()->setFixedSize(width(), 8);
    SetTitle(QStringLiteral("  欢迎"));
    SetMovable();

    connect(View(), &QWebEngineView::loadProgress, this, &KVRStartDialog::SlotloadProgress);
    connect(View(), &QWebEngineView::loadFinished, this, &KVRStartDialog::SlotReplyFinished);
    connect(Context(), &JsContext::recvdMsg, this, [](const QString& msg) { KVRWebLink::Open(msg); });
}

void KVRStartDialog::SlotloadProgress(int progress)
{
    if (!s_bProgressShown) {
        s_bProgressShown = true;
        ProgressBar()->show();
    }
    ProgressBar()->setValue(progress);
}

void KVRStartDialog::SlotReplyFinished(bool bFlag)
{
    if (bFlag) {
        ProgressBar()->hide();
        return;
    }
    ShowNetworkError();
    // After a failure, further progress reports no longer move the strip; loadFinished stays
    // connected.
    disconnect(View(), &QWebEngineView::loadProgress, this, &KVRStartDialog::SlotloadProgress);
}

} // namespace KVR
