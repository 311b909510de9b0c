/*
 * Lays out a frameless dialog around a web view and connects its page to a JsContext object
 * through a web channel. The view and the message label share the content area, and a network
 * failure swaps the first for the second. As there is no system frame, the mouse handlers move the
 * dialog themselves once SetMovable was called: press stores an offset, move applies it, release
 * ends the drag. The progress bar is in no layout and starts hidden, so placing, showing and
 * feeding it is up to the caller.
 */
#include "widget/kvrwebview.h"

#include "window/jscontext.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace KVR {

KVRWebView::KVRWebView(QWidget* parent)
    : QDialog(parent)
    , m_pTitleLayout(new QHBoxLayout)
    , m_pContentLayout(new QVBoxLayout)
    , m_pMainLayout(new QVBoxLayout)
    , m_pView(new QWebEngineView(this))
    , m_pTitleLabel(new QLabel(this))
    , m_pMessageLabel(new QLabel(this))
    , m_pProgressBar(new QProgressBar(this))
    , m_pCloseButton(new QPushButton(this))
    , m_pContext(new JsContext(this))
    , m_pChannel(new QWebChannel(this))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    // The dialog frees itself once it is closed, so it must be created with new, and pointers to
    // it are invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';/*color:#333;*/");

    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    m_pTitleLabel->setFixedHeight(28);
    m_pTitleLabel->setStyleSheet("border-image:url(:/Images/kvr_icon/info/bgInfo.png);font-size:15px; height:28px;"
                                 "/*background-color:red;*/ font-weight:normal; font-family:'Microsoft YaHei';"
                                 "/*color:#333;*/");
    m_pMessageLabel->setAlignment(Qt::AlignCenter);
    m_pMessageLabel->hide();

    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->hide();
    m_pProgressBar->setStyleSheet("QProgressBar {color:black;font:10px;text-align:center; }"
                                  "QProgressBar::chunk {background-color: rgb(0, 160, 244);}");

    m_pCloseButton->setFixedSize(28, 28);
    m_pCloseButton->setCursor(Qt::PointingHandCursor);
    m_pCloseButton->setToolTip(QStringLiteral("关闭"));
    m_pCloseButton->setIcon(QIcon(":/Images/kvr_icon/style/close.png"));
    m_pCloseButton->setIconSize(QSize(28, 28));
    m_pCloseButton->setStyleSheet("QPushButton{border-image:url(:/Images/kvr_icon/info/bgInfo.png);"
                                  "background:transparent;border: 0px;}");

    m_pTitleLayout->addWidget(m_pTitleLabel);
    m_pTitleLayout->addWidget(m_pCloseButton);
    m_pContentLayout->addWidget(m_pView);
    m_pContentLayout->addWidget(m_pMessageLabel);
    m_pMainLayout->addLayout(m_pTitleLayout);
    m_pMainLayout->addLayout(m_pContentLayout);
    // The element type is spelled out because the list mixes QHBoxLayout and QVBoxLayout pointers.
    // Zero margins and spacing let the title bar and page touch each other and the dialog's edge.
    for (QBoxLayout* layout : std::initializer_list<QBoxLayout*>{m_pTitleLayout, m_pContentLayout, m_pMainLayout}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    setLayout(m_pMainLayout);

    QWebEngineSettings* settings = m_pView->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    // The page's script finds the object under this exact name. It is registered before the page
    // gets the channel, so it is already there when a script connects.
    m_pChannel->registerObject(QStringLiteral("context"), m_pContext);
    m_pView->page()->setWebChannel(m_pChannel);

    connect(m_pCloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pProgressBar, &QProgressBar::valueChanged, this, &KVRWebView::SlotProgressChanged);
}

void KVRWebView::SetTitle(const QString& text)
{
    m_pTitleLabel->setText(text);
}

void KVRWebView::SetUrl(const QUrl& url)
{
    m_pView->load(url);
}

void KVRWebView::SetMovable()
{
    m_bMovable = true;
}

// Unless the view was given a page with a profile of its own, this is Qt's default profile, so
// other views using it lose their cookies and cache too.
void KVRWebView::ClearCache()
{
    QWebEngineProfile* profile = m_pView->page()->profile();
    profile->clearHttpCache();
    profile->cookieStore()->deleteAllCookies();
}

// SetUrl does not undo this: to try again, the caller has to hide the message and show the view
// itself.
void KVRWebView::ShowNetworkError()
{
    m_pView->stop();
    m_pProgressBar->hide();
    m_pView->hide();
    m_pMessageLabel->setText(QStringLiteral("当前网络环境较差，无法显示此网页"));
    m_pMessageLabel->show();
}

void KVRWebView::SlotProgressChanged(int)
{
    // Unlike update(), repaint() draws at once instead of waiting for the event loop.
    repaint();
}

void KVRWebView::keyPressEvent(QKeyEvent* event)
{
    // Escape goes on to the parent instead of closing the dialog; other keys stop here.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        event->accept();
}

void KVRWebView::mousePressEvent(QMouseEvent* event)
{
    if (!m_bMovable) {
        event->ignore();
        return;
    }
    // Only the left button starts a drag. With the dialog at (400, 250), a press at (500, 300)
    // stores the offset (100, 50); moving to (520, 310) then puts the dialog at (420, 260).
    if (event->button() == Qt::LeftButton)
        m_bDragging = true;
    m_dragOffset = event->globalPos() - pos();
}

void KVRWebView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        move(event->globalPos() - m_dragOffset);
}

void KVRWebView::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing whichever button ends the drag, not just the left one.
    m_bDragging = false;
}

} // namespace KVR
