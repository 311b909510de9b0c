// EKHudSliderBar and EKHudHistoryDataBar: HUD sliders, the second bound to a history-imagery layer.
#pragma once

#include <memory>
#include <vector>

#include "ekhudcontrol.h"
#include "ektime.h"

namespace EKC {

class EKLayer;

// A HUD slider with a bar length in pixels.
class EKHudSliderBar : public EKHudControl
{
public:
    EKHudSliderBar() = default;
    int GetBarLength() const { return m_nBarLength; }
    void SetBarLength(int length) { m_nBarLength = length; }

private:
    int m_nBarLength = 100;
};

// The slider over the history dates of an online type-8 layer; the layer is not owned and the
// scene unbinds it when the layer leaves. Binding fetches the layer's date list on a worker
// thread; the GUI thread takes it up at its next call here and then chooses the newest date.
// Until then the bar has no date. Used on the GUI thread.
class EKHudHistoryDataBar : public EKHudSliderBar
{
public:
    EKHudHistoryDataBar();
    ~EKHudHistoryDataBar() override;

    // Null unbinds; returns at once.
    void SetHistroyDataLayer(EKLayer* layer);
    EKLayer* GetHistroyDataLayer() const { return m_pHistoryLayer; }

    // The dates ("yyyyMMdd", oldest first) known so far.
    const std::vector<EKString>& GetDates();
    // -1 while no date is chosen.
    int GetSelectedIndex();
    // Chooses a date of the list for the layer; false outside the list.
    bool SelectDate(int index);
    // The chosen date; a default EKTime while none.
    EKTime GetDataTime();
    // A click at (x, y) (viewport pixels, y down): chooses the date nearest to it along the
    // slider; false when the click misses the bar or there are no dates.
    bool OnClick(int x, int y, int viewportWidth, int viewportHeight);

    // The slider line in viewport pixels (y down): first column, length and row.
    struct Slider
    {
        int start = 0;
        int length = 0;
        int row = 0;
    };
    Slider GetSlider(int viewportWidth, int viewportHeight) const;

private:
    struct DateRequest;

    // Takes up a finished date request.
    void CollectDates();

    EKLayer* m_pHistoryLayer = nullptr;
    std::shared_ptr<DateRequest> m_pRequest;
    std::vector<EKString> m_dates;
    int m_nSelected = -1;
};

} // namespace EKC
