// EKRenderer: something the scene draws, with a name, a visibility and the layer it belongs to.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKDrawContext;
class EKLayer;

// Base of every drawable object of the scene (feature renderers, HUD controls, built-ins).
class EKRenderer
{
public:
    EKRenderer() = default;
    virtual ~EKRenderer() = default;
    EKRenderer(const EKRenderer&) = delete;
    EKRenderer& operator=(const EKRenderer&) = delete;

    virtual bool IsFeatureRenderer() const { return false; }
    // Renderers that draw no feature draw themselves here once a frame, when listed in the
    // scene's renderer list and visible.
    virtual void Draw(const EKDrawContext&) {}

    bool IsVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    const EKString& GetName() const { return m_strName; }
    void SetName(const EKString& name) { m_strName = name; }

    // The layer whose data this renderer draws; null for scene built-ins.
    EKLayer* GetLayer() const { return m_pLayer; }
    void SetLayer(EKLayer* layer) { m_pLayer = layer; }

    // Set when the drawn form is out of date and must be built again before the next frame.
    void SetNeedRebuildRenderer(bool rebuild) { m_bNeedRebuild = rebuild; }
    bool IsNeedRebuildRenderer() const { return m_bNeedRebuild; }

private:
    bool m_bVisible = true;
    bool m_bNeedRebuild = true;
    EKString m_strName;
    EKLayer* m_pLayer = nullptr;
};

} // namespace EKC
