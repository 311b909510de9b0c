// EKEntityStyle3D: how a model is drawn.
#pragma once

#include "ekcolor3.h"
#include "ekstyle.h"

namespace EKC {

// The model style: one colour for the whole model (and whether it is used), polygon mode,
// lighting and texturing; both faces come from EKStyle3D.
class EKEntityStyle3D : public EKStyle3D
{
public:
    enum PolygonMode { POLYGON_POINTS = 1, POLYGON_WIREFRAME = 2, POLYGON_SOLID = 3 };

    EKEntityStyle3D() = default;
    EKEntityStyle3D(const EKEntityStyle3D&) = default;
    EKEntityStyle3D& operator=(const EKEntityStyle3D&) = default;
    ~EKEntityStyle3D() override;

    int GetType() const override { return STYLE_ENTITY; }
    EKStyle* Clone() const override { return new EKEntityStyle3D(*this); }

    bool IsUsingSingleColor() const { return m_bUsingSingleColor; }
    void SetUsingSingleColor(bool use) { m_bUsingSingleColor = use; }
    const EKColor3& GetSingleColor() const { return m_SingleColor; }
    void SetSingleColor(const EKColor3& color) { m_SingleColor = color; }
    int GetPolygonMode() const { return m_nPolygonMode; }
    void SetPolygonMode(int mode) { m_nPolygonMode = mode; }
    bool IsUsingLight() const { return m_bUsingLight; }
    void SetUsingLight(bool use) { m_bUsingLight = use; }
    bool IsUsingTexture() const { return m_bUsingTexture; }
    void SetUsingTexture(bool use) { m_bUsingTexture = use; }

private:
    bool m_bUsingSingleColor = false;
    EKColor3 m_SingleColor{1.0f, 1.0f, 1.0f, 1.0f};
    int m_nPolygonMode = POLYGON_SOLID;
    bool m_bUsingLight = false;
    bool m_bUsingTexture = true;
};

} // namespace EKC
