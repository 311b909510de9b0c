// EKHitTestItem: what a hit test of the scene found at a screen point.
#pragma once

#include "ekvec.h"

namespace EKC {

class EKRenderer;

// The renderer hit and the world point (Cartesian) where it was hit.
class EKHitTestItem
{
public:
    EKRenderer* GetRenderer() const { return m_pRenderer; }
    const EKVec3d& GetWorldPos() const { return m_vWorldPos; }
    bool IsHit() const { return m_pRenderer != nullptr; }
    void Set(EKRenderer* renderer, const EKVec3d& worldPos)
    {
        m_pRenderer = renderer;
        m_vWorldPos = worldPos;
    }
    void Clear() { Set(nullptr, EKVec3d::ZERO); }

private:
    EKRenderer* m_pRenderer = nullptr;
    EKVec3d m_vWorldPos = EKVec3d::ZERO;
};

} // namespace EKC
