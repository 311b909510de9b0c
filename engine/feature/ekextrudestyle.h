// EKExtrudeStyle: how a line or polygon is pulled up or down into walls.
#pragma once

#include <memory>

namespace EKC {

class EKStyle;
class EKSimplePolygonStyle3D;

// Extrusion of a line or polygon: kind and value, which parts show (head: the front faces,
// body: the side walls, tail: the end line or face) and the styles of body and tail.
class EKExtrudeStyle
{
public:
    enum ExtrudeType {
        EXTRUDE_NONE = 0,
        // Up or down by the value in metres from the geometry.
        EXTRUDE_BY_VALUE = 1,
        // Up or down to the value as an absolute altitude.
        EXTRUDE_TO_ALTITUDE = 2,
        // Down to the ground (KML "extrude", value -1).
        EXTRUDE_TO_GROUND = 3
    };

    EKExtrudeStyle();
    EKExtrudeStyle(const EKExtrudeStyle& other);
    EKExtrudeStyle& operator=(const EKExtrudeStyle& other);
    ~EKExtrudeStyle();

    int GetExtrudeType() const { return m_nExtrudeType; }
    void SetExtrudeType(int type) { m_nExtrudeType = type; }
    double GetExtrudeValue() const { return m_dExtrudeValue; }
    void SetExtrudeValue(double value) { m_dExtrudeValue = value; }

    bool IsHeadPartVisible() const { return m_bHeadPartVisible; }
    void SetHeadPartVisible(bool visible) { m_bHeadPartVisible = visible; }
    bool IsBodyPartVisible() const { return m_bBodyPartVisible; }
    void SetBodyPartVisible(bool visible) { m_bBodyPartVisible = visible; }
    bool IsTailPartVisible() const { return m_bTailPartVisible; }
    void SetTailPartVisible(bool visible) { m_bTailPartVisible = visible; }

    // Style of the side walls; null when none.
    EKSimplePolygonStyle3D* GetBodyStyle() const { return m_pBodyStyle.get(); }
    // Adopts style (null removes); the current style handed back changes nothing.
    void SetBodyStyleDirectly(EKSimplePolygonStyle3D* style);
    // Stores a copy; the argument stays the caller's.
    void SetBodyStyleCopy(const EKSimplePolygonStyle3D* style);

    // Style of the end: a line style for lines, a polygon style for polygons; null when none.
    EKStyle* GetTailStyle() const { return m_pTailStyle.get(); }
    void SetTailStyleDirectly(EKStyle* style);
    void SetTailStyleCopy(const EKStyle* style);

private:
    int m_nExtrudeType = EXTRUDE_NONE;
    double m_dExtrudeValue = 0.0;
    bool m_bHeadPartVisible = true;
    bool m_bBodyPartVisible = true;
    bool m_bTailPartVisible = true;
    std::unique_ptr<EKSimplePolygonStyle3D> m_pBodyStyle;
    std::unique_ptr<EKStyle> m_pTailStyle;
};

} // namespace EKC
