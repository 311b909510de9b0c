// EKSimpleLineStyle3D: a line drawn with a colour, a width and a dash pattern.
#pragma once

#include "ekcolor3.h"
#include "ekstyle.h"

namespace EKC {

// Dash patterns of a line.
enum EKELineType { LINE_SOLID = 0, LINE_DASH = 1, LINE_DOT = 2, LINE_DASH_DOT = 3, LINE_DASH_DOT_DOT = 4 };

// The simple line style (kind 201): colour, width in pixels and line type (EKELineType).
class EKSimpleLineStyle3D : public EKStyle3D
{
public:
    EKSimpleLineStyle3D() = default;
    EKSimpleLineStyle3D(const EKSimpleLineStyle3D&) = default;
    EKSimpleLineStyle3D& operator=(const EKSimpleLineStyle3D&) = default;
    ~EKSimpleLineStyle3D() override;

    int GetType() const override { return STYLE_SIMPLE_LINE; }
    EKStyle* Clone() const override { return new EKSimpleLineStyle3D(*this); }

    const EKColor3& GetLineColor() const { return m_LineColor; }
    void SetLineColor(const EKColor3& color) { m_LineColor = color; }
    float GetLineWidth() const { return m_fLineWidth; }
    void SetLineWidth(float width) { m_fLineWidth = width; }
    int GetLineType() const { return m_nLineType; }
    void SetLineType(int type) { m_nLineType = type; }

private:
    EKColor3 m_LineColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fLineWidth = 1.0f;
    int m_nLineType = LINE_SOLID;
};

} // namespace EKC
