/*
 * Shows a web page in a fixed-size panel and decides when it is visible and when it is reloaded.
 * LoadAdvertPage starts the page and a delayed visibility check, while an hourly timer asks for
 * the update time and reloads on a change. Both paths consult m_schedule, which the page's own
 * hide request also marks.
 */
#include "widget/kvrmessagewebview.h"

#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrweblink.h"
#include "window/jscontext.h"
#include "window/kvrglobals.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

namespace KVR {
namespace {

const int kHourlyCheckMs = 3600000;
const int kCheckAfterLoadMs = 8000;

} // namespace

KVRMessageWebView::KVRMessageWebView(QWidget* parent)
    : KVRWebView(parent)
    , m_pConfigTool(new KVROptionsConfigTool(this))
    , m_pHourlyTimer(new QTimer(this))
    , m_pCheckTimer(new QTimer(this))
{
    View()->setFixedSize(300, 123);
    View()->setContextMenuPolicy(Qt::NoContextMenu);

    int code = -1;
    QString time;
    m_pConfigTool->GetAdvertisementUpdateTime(code, time);
    // The schedule starts from the time reported now, so later hourly checks compare against it.
    m_schedule = KVRAdvertSchedule(time);

    QList<KVRWebUrlItem> urls;
    m_pConfigTool->GetWebUrlConfig(urls);
    for (const KVRWebUrlItem& item : urls) {
        // The first entry with this name wins; without one the address stays empty, and both
        // loading and update checks return early.
        if (item.Name == QLatin1String("leftadv")) {
            m_strAdvertUrl = item.URL;
            break;
        }
    }

    m_pCheckTimer->setSingleShot(true);
    connect(m_pCheckTimer, &QTimer::timeout, this, &KVRMessageWebView::SlotCheckAfterLoad);
    connect(m_pHourlyTimer, &QTimer::timeout, this, &KVRMessageWebView::CheckAdvertUpdate);
    m_pHourlyTimer->start(kHourlyCheckMs);

    connect(Context(), &JsContext::recvdMsg, this,
            [](const QString& msg) { KVRWebLink::OpenWithLoginToken(msg, g_strUserToken); });
    connect(Context(), &JsContext::hideView, this, [this] {
        m_schedule.SetHidden();
        hide();
    });
}

void KVRMessageWebView::LoadAdvertPage()
{
    // Without an address there is nothing to show, and an empty panel must never pop up.
    if (m_strAdvertUrl.isEmpty()) {
        qWarning().noquote() << QStringLiteral("广告页的地址未设置，不加载广告");
        return;
    }
    ClearCache();
    SetUrl(QUrl(KVRAdvertSchedule::PageUrl(m_strAdvertUrl, QDateTime::currentDateTime())));
    // Starting a single-shot timer that is already running restarts it, so two quick loads lead to
    // one check, 8 seconds after the second.
    m_pCheckTimer->start(kCheckAfterLoadMs);
}

void KVRMessageWebView::SlotCheckAfterLoad()
{
    if (!m_schedule.ShowAfterLoad())
        hide();
    else if (isHidden())
        show();
}

void KVRMessageWebView::CheckAdvertUpdate()
{
    if (m_strAdvertUrl.isEmpty())
        return;
    int code = -1;
    QString time;
    m_pConfigTool->GetAdvertisementUpdateTime(code, time);
    if (!m_schedule.TakeUpdateTime(code, time))
        return;
    if (isHidden())
        show();
    ClearCache();
    View()->reload();
}

} // namespace KVR
