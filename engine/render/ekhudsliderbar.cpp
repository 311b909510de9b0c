/*
 * Lets a HUD slider choose among a layer's history dates without making the caller wait for the
 * network. SetHistroyDataLayer starts a detached worker that fills a shared DateRequest; nothing
 * calls back, so the date methods first run CollectDates, which takes over a finished list and
 * selects its last date. SelectDate then keeps the index, the text and the layer's time in step.
 */
#include "ekhudsliderbar.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "ekdataset.h"
#include "eklayer.h"
#include "ektilefetcher.h"
#include "ekzrcdefinition.h"

namespace EKC {

namespace {

const int kDatesTimeoutSeconds = 10;

// Splits a yyyyMMdd number: 20210315 gives 2021, then 202103 % 100 = 3, then 15.
EKTime ParseDate(const EKString& text)
{
    const int value = text.ToInt();
    return EKTime(value / 10000, value / 100 % 100, value % 100);
}

} // namespace

// The dates a worker fetched for one binding; abandoned when the bar binds again.
struct EKHudHistoryDataBar::DateRequest
{
    // Guards the two fields below, which the worker writes and CollectDates reads.
    std::mutex mutex;
    bool done = false;
    std::vector<EKString> dates;
};

EKHudHistoryDataBar::EKHudHistoryDataBar() = default;

EKHudHistoryDataBar::~EKHudHistoryDataBar() = default;

void EKHudHistoryDataBar::SetHistroyDataLayer(EKLayer* layer)
{
    // Dropping the old request discards its late result; a worker still running keeps it alive
    // through its own pointer.
    m_pHistoryLayer = layer;
    m_pRequest.reset();
    m_dates.clear();
    m_nSelected = -1;
    if (!layer || !layer->IsGeLayer())
        return;
    std::shared_ptr<const EKZrcDefinition> def = EKZrcDefinition::Get(layer->GetDataset()->GetDataPath());
    if (!def)
        return;
    auto request = std::make_shared<DateRequest>();
    m_pRequest = request;
    // The worker owns what it touches, so the bar may go or bind again while it waits.
    std::thread([request, def] {
        std::vector<EKString> dates;
        EKTileFetcher::FetchHistoryDates(*def, dates, kDatesTimeoutSeconds);
        // Locked only after the fetch, so CollectDates never waits for the network.
        std::lock_guard<std::mutex> lock(request->mutex);
        request->dates = std::move(dates);
        request->done = true;
    }).detach();
}

void EKHudHistoryDataBar::CollectDates()
{
    if (!m_pRequest)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pRequest->mutex);
        if (!m_pRequest->done)
            return;
        m_dates = std::move(m_pRequest->dates);
    }
    // Reset after the lock is released, since the mutex lives in the request, and before
    // SelectDate, which calls this method again and must find nothing pending.
    m_pRequest.reset();
    if (!m_dates.empty())
        SelectDate((int)m_dates.size() - 1);
}

const std::vector<EKString>& EKHudHistoryDataBar::GetDates()
{
    CollectDates();
    return m_dates;
}

int EKHudHistoryDataBar::GetSelectedIndex()
{
    CollectDates();
    return m_nSelected;
}

bool EKHudHistoryDataBar::SelectDate(int index)
{
    CollectDates();
    if (index < 0 || index >= (int)m_dates.size() || !m_pHistoryLayer)
        return false;
    m_nSelected = index;
    SetText(m_dates[index].Left(4) + "-" + m_dates[index].Mid(4, 2) + "-" + m_dates[index].Mid(6, 2));
    m_pHistoryLayer->SetDataTime(ParseDate(m_dates[index]));
    return true;
}

EKTime EKHudHistoryDataBar::GetDataTime()
{
    CollectDates();
    return m_nSelected >= 0 ? ParseDate(m_dates[m_nSelected]) : EKTime();
}

bool EKHudHistoryDataBar::OnClick(int x, int y, int viewportWidth, int viewportHeight)
{
    CollectDates();
    const EKRect2i rect = GetScreenRect(viewportWidth, viewportHeight);
    // Screen rectangles have y down: top is the smaller row here.
    if (m_dates.empty() || x < rect.left || x > rect.right || y < std::min(rect.top, rect.bottom) ||
        y > std::max(rect.top, rect.bottom))
        return false;
    const Slider slider = GetSlider(viewportWidth, viewportHeight);
    const double fraction =
        slider.length > 0 ? std::clamp(double(x - slider.start) / slider.length, 0.0, 1.0) : 0.0;
    // Five dates on a line from 100 to 300: a click at 240 gives 0.7 * 4 = 2.8, so index 3. Clicks
    // beside the line but inside the bar take the nearest end.
    return SelectDate((int)std::lround(fraction * (m_dates.size() - 1)));
}

EKHudHistoryDataBar::Slider EKHudHistoryDataBar::GetSlider(int viewportWidth, int viewportHeight) const
{
    const EKRect2i rect = GetScreenRect(viewportWidth, viewportHeight);
    Slider slider;
    slider.length = GetBarLength() > 0 ? std::min(GetBarLength(), rect.Width()) : rect.Width();
    slider.start = rect.left + (rect.Width() - slider.length) / 2;
    slider.row = (rect.top + rect.bottom) / 2;
    return slider;
}

} // namespace EKC
