#include "ekfeaturerenderer.h"

#include "ekfeature.h"
#include "ekgeometry.h"

namespace EKC {

EKFeatureRenderer::EKFeatureRenderer(EKFeature* feature, EKLayer* layer)
    : m_pFeature(feature)
{
    SetLayer(layer);
    m_pFeature->AddRef();
    if (m_pFeature->GetRenderer() == nullptr)
        m_pFeature->SetRenderer(this);
    SetName(m_pFeature->GetName());
}

EKFeatureRenderer::EKFeatureRenderer()
    : m_pFeature(new EKFeature)
{
    // The new feature's one reference is this renderer's.
    m_pFeature->SetRenderer(this);
}

EKFeatureRenderer::~EKFeatureRenderer()
{
    if (m_pFeature->GetRenderer() == this)
        m_pFeature->SetRenderer(nullptr);
    m_pFeature->DecRef();
}

void EKFeatureRenderer::SetGeometryCopy(const EKGeometry* geometry)
{
    m_pGeometry.reset(geometry ? geometry->Clone() : nullptr);
    SetNeedRebuildRenderer(true);
}

EKGeometry* EKFeatureRenderer::GetGeometry() const
{
    return m_pGeometry ? m_pGeometry.get() : m_pFeature->GetGeometry();
}

} // namespace EKC
