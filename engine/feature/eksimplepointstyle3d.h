// EKSimplePointStyle3D: a point drawn as a coloured dot.
#pragma once

#include "ekcolor3.h"
#include "ekstyle.h"

namespace EKC {

// The simple point style (kind 101): colour and size in pixels.
class EKSimplePointStyle3D : public EKStyle3D
{
public:
    EKSimplePointStyle3D() = default;
    EKSimplePointStyle3D(const EKSimplePointStyle3D&) = default;
    EKSimplePointStyle3D& operator=(const EKSimplePointStyle3D&) = default;
    ~EKSimplePointStyle3D() override;

    int GetType() const override { return STYLE_SIMPLE_POINT; }
    EKStyle* Clone() const override { return new EKSimplePointStyle3D(*this); }

    const EKColor3& GetPointColor() const { return m_PointColor; }
    void SetPointColor(const EKColor3& color) { m_PointColor = color; }
    float GetPointSize() const { return m_fPointSize; }
    void SetPointSize(float size) { m_fPointSize = size; }

private:
    EKColor3 m_PointColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fPointSize = 1.0f;
};

} // namespace EKC
