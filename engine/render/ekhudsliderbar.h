// EKHudSliderBar and EKHudHistoryDataBar: HUD sliders, the second bound to a history-imagery layer.
#pragma once

#include "ekhudcontrol.h"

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

// The slider that shows the dates of a layer's history imagery; the layer is not owned and the
// scene unbinds it when the layer leaves.
class EKHudHistoryDataBar : public EKHudSliderBar
{
public:
    EKHudHistoryDataBar() = default;
    // Null unbinds.
    void SetHistroyDataLayer(EKLayer* layer) { m_pHistoryLayer = layer; }
    EKLayer* GetHistroyDataLayer() const { return m_pHistoryLayer; }

private:
    EKLayer* m_pHistoryLayer = nullptr;
};

} // namespace EKC
