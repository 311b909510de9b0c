// EKPipeLineStyle3D: a polyline drawn as a pipe.
#pragma once

#include "ekcolor3.h"
#include "ekstyle.h"

namespace EKC {

// The pipe-line styles (kinds 400 and 401, fixed at construction): pipe colour and radius in
// metres.
class EKPipeLineStyle3D : public EKStyle3D
{
public:
    explicit EKPipeLineStyle3D(int kind = STYLE_PIPE_LINE);
    EKPipeLineStyle3D(const EKPipeLineStyle3D&) = default;
    EKPipeLineStyle3D& operator=(const EKPipeLineStyle3D&) = default;
    ~EKPipeLineStyle3D() override;

    int GetType() const override { return m_nKind; }
    EKStyle* Clone() const override { return new EKPipeLineStyle3D(*this); }

    const EKColor3& GetPipeColor() const { return m_PipeColor; }
    void SetPipeColor(const EKColor3& color) { m_PipeColor = color; }
    double GetPipeRadius() const { return m_dPipeRadius; }
    void SetPipeRadius(double radius) { m_dPipeRadius = radius; }

private:
    int m_nKind;
    EKColor3 m_PipeColor{1.0f, 1.0f, 1.0f, 1.0f};
    double m_dPipeRadius = 1.0;
};

} // namespace EKC
