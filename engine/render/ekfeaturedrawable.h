// EKFeatureDrawable: the drawn form of one feature's geometry, cached between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ekcolor3.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKGeometry;
class EKLabelStyle;
class EKSimplePolygonStyle3D;
class EKStyle;
class EKTriangleMesh;
class EKTextStyle;

// Caches only what the geometry gives (vertices relative to a double origin, triangulations,
// walls); colours, widths, line types, icons, texts and opacities are read from the styles on
// every draw, so styles edited in place show at the next frame. One subclass per geometry kind.
class EKFeatureDrawable
{
public:
    // How a pick finds the drawable, in the order picking tries them.
    enum PickKind { PICK_NONE = 0, PICK_SCREEN = 1, PICK_LINE = 2, PICK_MODEL = 3, PICK_POLYGON = 4 };

    // What a drawable shows in screen space: an icon and/or a text at a world point.
    struct ScreenItem
    {
        EKVec3d world;
        // Empty: no icon (a dot when dot is set). Not found: a dot in the icon colour.
        const char* iconPath = nullptr;
        bool dot = false;
        float iconScale = 1.0f;
        EKColor3 iconColor{1.0f, 1.0f, 1.0f, 1.0f};
        const char* text = nullptr;
        const EKTextStyle* textStyle = nullptr;
        // The label's style; a framed one draws the text as its label picture.
        const EKLabelStyle* labelStyle = nullptr;
        // Beyond this eye distance the text hides (0: no limit).
        double maxDistance = 0.0;
        bool avoidance = false;
    };

    virtual ~EKFeatureDrawable();

    // The drawable of a geometry kind; null for kinds that draw nothing.
    static std::unique_ptr<EKFeatureDrawable> Create(int geometryType);

    // Rebuilds the cache from the geometry as the context places it.
    virtual void Build(const EKGeometry& geometry, const EKDrawContext& context) = 0;
    // Last built in a hurry (a polygon moved a few vertices in place, keeping its triangles): the
    // renderer builds it again once the geometry holds still.
    virtual bool IsProvisional() const { return false; }
    // World-space drawing with the geometry's current styles; opacity is the layer's.
    virtual void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) = 0;
    // The screen item of the geometry, if any (markers; labels of lines and polygons).
    virtual bool GetScreenItem(const EKGeometry& geometry, ScreenItem& item) const;
    // Every screen item of the geometry (a multi-geometry has one per point part).
    virtual void GetScreenItems(const EKGeometry& geometry, std::vector<ScreenItem>& items) const;

    virtual PickKind GetPickKind() const { return PICK_NONE; }
    // True when picking of that kind may find the drawable (a multi-geometry answers for its parts).
    virtual bool HasPickKind(PickKind kind) const { return kind != PICK_NONE && GetPickKind() == kind; }
    // Distance along a unit ray to the nearest hit of the drawn surfaces.
    virtual bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const;
    // The drawn point nearest to the widget pixel when it is within tolerance pixels.
    virtual bool PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                            double& distance) const;

    // The style a part of a multi-geometry draws with when it has none (null: the defaults).
    void SetInheritedStyle(const EKStyle* style) { m_pInheritedStyle = style; }

protected:
    EKFeatureDrawable() = default;

    // The geometry's own style, else the inherited one; null when neither (draw the defaults).
    const EKStyle* StyleOf(const EKGeometry& geometry) const;

    // The head (the geometry itself in the given style; draped when it follows the ground), then,
    // when extruded, the walls in the body style and the other end in the tail style (the
    // geometry's style when the tail has none), each as its part is visible.
    void DrawParts(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool draped,
                          EKTriangleMesh& walls, const std::function<void(const EKStyle*)>& drawHead,
                          const std::function<void(const EKStyle*)>& drawTail);
    // The extrusion walls in the body style (null: white).
    virtual void DrawWalls(const EKDrawContext& context, EKTriangleMesh& walls, const EKSimplePolygonStyle3D* body,
                           float opacity);
    // Draped drawing (altitude modes 0 and 3) wins the depth test against the ground it lies on.
    static void BeginDraped(const EKDrawContext& context, bool draped);
    static void EndDraped(const EKDrawContext& context, bool draped);
    static bool IsDraped(int altitudeMode) { return altitudeMode == 0 || altitudeMode == 3; }
    // World points of geographic points under the altitude mode.
    static std::vector<EKVec3d> Place(const EKDrawContext& context, const std::vector<EKPoint3d>& geo,
                                      int altitudeMode);
    // The other end of the extrusion walls of each point: type 1 its height + value, 2 the
    // value as an altitude, 3 the ground.
    static std::vector<EKVec3d> PlaceExtruded(const EKDrawContext& context, const std::vector<EKPoint3d>& geo,
                                              int altitudeMode, int extrudeType, double extrudeValue);
    // Appends the wall quads between two strips of equal length as triangles.
    static void AppendWalls(const std::vector<EKVec3d>& bottom, const std::vector<EKVec3d>& top,
                            std::vector<EKVec3d>& world, std::vector<uint32_t>& triangles);
    // True when the geometry has an extrusion of type 1–3.
    static bool HasExtrusion(const EKGeometry& geometry);
    // Places the label of a line or polygon at the centre of the bounds of where (the geometry
    // itself when null).
    void PlaceLabel(const EKDrawContext& context, const EKGeometry& geometry, const EKGeometry* where = nullptr);

private:
    const EKStyle* m_pInheritedStyle = nullptr;
    bool m_bLabelPlaced = false;
    EKVec3d m_vLabelWorld;
};

} // namespace EKC
