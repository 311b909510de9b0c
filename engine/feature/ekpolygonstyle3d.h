// EKPolygonStyle3D and EKSimplePolygonStyle3D: how an area is filled and outlined.
#pragma once

#include <memory>

#include "ekcolor3.h"
#include "ekstyle.h"

namespace EKC {

class EKTextureParam;

// An area: fill switch, outline switch and the outline's own style.
class EKPolygonStyle3D : public EKStyle3D
{
public:
    ~EKPolygonStyle3D() override;

    bool IsFill() const { return m_bFill; }
    void SetFill(bool fill) { m_bFill = fill; }
    bool IsOutlineVisible() const { return m_bOutlineVisible; }
    void SetOutlineVisible(bool visible) { m_bOutlineVisible = visible; }

    // The outline's style (a line style as a rule); null when none.
    EKStyle* GetOutlineStyle() const { return m_pOutlineStyle.get(); }
    // Adopts style (null removes); the current style handed back changes nothing.
    void SetOutlineStyleDirectly(EKStyle* style);
    // Stores a copy; the argument stays the caller's.
    void SetOutlineStyleCopy(const EKStyle* style);

protected:
    EKPolygonStyle3D();
    EKPolygonStyle3D(const EKPolygonStyle3D& other);
    EKPolygonStyle3D& operator=(const EKPolygonStyle3D& other);

private:
    bool m_bFill = true;
    bool m_bOutlineVisible = true;
    std::unique_ptr<EKStyle> m_pOutlineStyle;
};

// The simple polygon style (kind 301): a fill colour and an optional texture placement.
class EKSimplePolygonStyle3D : public EKPolygonStyle3D
{
public:
    EKSimplePolygonStyle3D();
    EKSimplePolygonStyle3D(const EKSimplePolygonStyle3D& other);
    EKSimplePolygonStyle3D& operator=(const EKSimplePolygonStyle3D& other);
    ~EKSimplePolygonStyle3D() override;

    int GetType() const override { return STYLE_SIMPLE_POLYGON; }
    EKStyle* Clone() const override { return new EKSimplePolygonStyle3D(*this); }

    const EKColor3& GetFillColor() const { return m_FillColor; }
    void SetFillColor(const EKColor3& color) { m_FillColor = color; }

    // The fill's texture placement; null when the fill is plain colour.
    EKTextureParam* GetTextureParam() const { return m_pTextureParam.get(); }
    void SetTextureParamDirectly(EKTextureParam* param);
    void SetTextureParamCopy(const EKTextureParam* param);

private:
    EKColor3 m_FillColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<EKTextureParam> m_pTextureParam;
};

} // namespace EKC
