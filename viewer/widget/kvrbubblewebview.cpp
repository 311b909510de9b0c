/*
 * Hosts one HTML page in a top-level web view and lets the page decide how large the window gets.
 * The constructor publishes m_pContext to the page's scripts and waits for its recvdMsg signal.
 * SetHtml rewrites the references, writes the result to disk and loads that file. The first
 * message the page then sends through the channel reaches AdjustToContent, which sizes and places
 * the window and stops listening.
 */
#include "widget/kvrbubblewebview.h"

#include "tool/kvrfiletool.h"
#include "widget/kvrbubblelayout.h"
#include "widget/kvrbubblepage.h"
#include "window/jscontext.h"

#include <QCloseEvent>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace KVR {

KVRBubbleWebView::KVRBubbleWebView(const EKC::EKPoint2i& clickPos, QWidget* mainWindow)
    : QWebEngineView(nullptr)
    , m_pMainWindow(mainWindow)
    , m_pContext(new JsContext(this))
    , m_pChannel(new QWebChannel(this))
{
    resize(KVRBubbleLayout::kMinWidth, KVRBubbleLayout::kMinHeight);
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);

    // Descriptions come from any data file and run with a file origin: their scripts may talk
    // to the bridge but may not read local files or reach out from there.
    QWebEngineSettings* web = settings();
    web->setAttribute(QWebEngineSettings::ShowScrollBars, true);
    web->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    web->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    web->setAttribute(QWebEngineSettings::WebGLEnabled, false);

    m_pChannel->registerObject(QStringLiteral("context"), m_pContext);
    // Set before SetHtml can load anything, so a page's scripts find the object registered as
    // "context".
    page()->setWebChannel(m_pChannel);

    move(KVRBubbleLayout::InitialPos(pos(), QPoint(clickPos.x, clickPos.y), KVRBubbleHost::FromMainWindow(m_pMainWindow)));
    connect(m_pContext, &JsContext::recvdMsg, this, &KVRBubbleWebView::AdjustToContent);
}

void KVRBubbleWebView::SetHtml(const QString& html, const QString& basePath)
{
    QString page = html;
    ParseHtml(page, basePath);
    QString path;
    // If the page cannot be written, nothing is loaded and the view keeps what it showed.
    if (KVRBubblePage::WritePage(page, KVRBubblePage::Folder(), path))
        load(QUrl::fromLocalFile(path));
}

void KVRBubbleWebView::ParseHtml(QString& html, const QString& basePath)
{
    // The suffix is compared without case, so "A.KMZ" counts too. Other files pass an empty temp
    // folder.
    const bool kmz = KVRFileTool::GetSuffix(basePath).compare(QLatin1String("kmz"), Qt::CaseInsensitive) == 0;
    KVRBubblePage::RewriteReferences(html, basePath, kmz ? KVRFileTool::GetKmzTempDir(basePath) : QString());
}

void KVRBubbleWebView::SetTitle(const QString& text)
{
    setWindowTitle(text);
}

void KVRBubbleWebView::AdjustToContent(const QString& msg)
{
    // One message is enough: later ones, even from another SetHtml, no longer move or resize the
    // window.
    disconnect(m_pContext, &JsContext::recvdMsg, this, &KVRBubbleWebView::AdjustToContent);
    const QSize size = KVRBubbleLayout::MessageSize(msg);
    resize(size);
    const QRect placed = KVRBubbleLayout::Fit(pos(), size, KVRBubbleHost::FromMainWindow(m_pMainWindow));
    // Fit has the last word on the size, so its rectangle replaces the size set above.
    resize(placed.size());
    move(placed.topLeft());
}

void KVRBubbleWebView::closeEvent(QCloseEvent* event)
{
    emit SignalCloseWebView();
    QWebEngineView::closeEvent(event);
}

} // namespace KVR
