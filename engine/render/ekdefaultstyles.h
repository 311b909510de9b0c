// EKDefaultStyles: how features that carry no style of their own are drawn.
#pragma once

#include <memory>

#include "ekcolor3.h"

namespace EKC {

class EKSimpleLineStyle3D;
class EKSimplePolygonStyle3D;

// One colour for every kind, chosen to stand out on imagery: polygons a thin outline over a
// translucent fill of the same colour so the ground stays visible, lines 2 px, points an 8-px
// dot. The drawables read the one shared set (new polygons of the draw tool start as its
// polygon style); a style the data or the user set always wins.
class EKDefaultStyles
{
public:
    EKDefaultStyles();
    ~EKDefaultStyles();
    EKDefaultStyles(const EKDefaultStyles&) = delete;
    EKDefaultStyles& operator=(const EKDefaultStyles&) = delete;

    EKSimplePolygonStyle3D* GetPolygonStyle() const { return m_pPolygon.get(); }
    EKSimpleLineStyle3D* GetLineStyle() const { return m_pLine.get(); }
    const EKColor3& GetPointColor() const { return m_PointColor; }

    // The process's one set.
    static const EKDefaultStyles& Builtin();

private:
    std::unique_ptr<EKSimplePolygonStyle3D> m_pPolygon;
    std::unique_ptr<EKSimpleLineStyle3D> m_pLine;
    EKColor3 m_PointColor;
};

} // namespace EKC
