// EKGeometry: the base of every feature geometry.
#pragma once

#include <cstdint>
#include <memory>

#include "ekbbox.h"
#include "ekgeobbox.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKStyle;
class EKLabel;
class EKExtrudeStyle;
class EKCameraState;

// Type code, boxes, name, identity, style, label, extrude style, altitude mode and camera
// state shared by points, lines, polygons, models and the other geometries. Styles, label,
// extrude style and camera state have exactly one owner: the geometry.
class EKGeometry
{
public:
    // Type codes answered by GetType.
    enum GeometryType {
        GEO_MULTI = 1,
        GEO_SCREEN_OBJ = 200,
        GEO_SCREEN_TEXT = 201,
        GEO_POINT = 300,
        GEO_MARKER = 301,
        GEO_POLYLINE = 302,
        GEO_POLYGON = 303,
        GEO_MODEL = 305,
        GEO_GROUND_OVERLAY = 306,
        GEO_WATER = 307,
        GEO_FRAME_ANIMATION = 406,
        GEO_MODEL_LOD = 522,
        GEO_INSTANCE_MODEL = 526
    };
    // Altitude modes; ALTITUDE_ENGINE is drawn like ALTITUDE_CLAMP.
    enum AltitudeMode { ALTITUDE_CLAMP = 0, ALTITUDE_RELATIVE = 1, ALTITUDE_ABSOLUTE = 2, ALTITUDE_ENGINE = 3 };

    virtual ~EKGeometry();
    EKGeometry& operator=(const EKGeometry&) = delete;

    virtual int GetType() const = 0;
    // A deep copy: the same kind, with copies of style, label, extrude style and camera state.
    virtual EKGeometry* Clone() const = 0;

    // Box in the geometry's own coordinates; empty until set.
    EKBBox& GetBBox() { return Boxes().bbox; }
    const EKBBox& GetBBox() const;
    void SetBBox(const EKBBox& box) { Boxes().bbox = box; }

    // Geographic box (longitude, latitude, height) as stored or computed.
    const EKGeoBBox& GetGeoBBox() const;
    void SetGeoBBox(const EKGeoBBox& box) { Boxes().geoBBox = box; }
    // Recomputes the geographic box from the coordinates (kept when there are none).
    void ComputeGeoBBox();
    // West, north, east, south of the coordinates (the stored geo box when there are none).
    EKRect2d GetGeoBounds() const;

    // Scale and rotation (degrees); (1, 1, 1) and (0, 0, 0) except for entities.
    virtual EKPoint3d GetScale() const;
    virtual EKPoint3d GetRotation() const;

    // Points and models: their position; lines and polygons: the bounds centre at height 0.
    virtual EKPoint3d GetPosition() const;
    // Points and models move to the position; lines and polygons are moved by the
    // difference to GetPosition.
    virtual void SetPosition(double x, double y, double z);
    void SetPosition(const EKPoint3d& position) { SetPosition(position.x, position.y, position.z); }
    // Adds dz to every height.
    void OffsetHeight(double dz) { Translate(0.0, 0.0, dz); }

    const EKString& GetName() const;
    void SetName(const EKString& name);

    EKStyle* GetStyle() const { return m_pStyle.get(); }
    // Adopts style (null removes); the current style handed back changes nothing.
    void SetStyleDirectly(EKStyle* style);
    // Stores a copy; the argument stays the caller's and may be the current style.
    void SetStyleCopy(const EKStyle* style);

    EKLabel* GetLabel() const { return m_pLabel.get(); }
    void SetLabelDirectly(EKLabel* label);
    void SetLabelCopy(const EKLabel* label);

    EKExtrudeStyle* GetExtrudeStyle() const { return m_pExtrudeStyle.get(); }
    void SetExtrudeStyleDirectly(EKExtrudeStyle* style);
    void SetExtrudeStyleCopy(const EKExtrudeStyle* style);

    // Stored view of the geometry; null when none.
    EKCameraState* GetCameraState() const { return m_pCameraState.get(); }
    // Stores a copy; null removes.
    void SetCameraStateCopy(const EKCameraState* state);

    int GetAltitudeMode() const { return m_nAltitudeMode; }
    void SetAltitudeMode(int mode) { m_nAltitudeMode = mode; }
    // One altitude for the whole geometry (water level, overlay height, a polygon drawn at a
    // set height); the coordinates keep their own heights.
    double GetAltitude() const { return m_dAltitude; }
    void SetAltitude(double altitude) { m_dAltitude = altitude; }

    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }
    bool IsAsynLoaded() const { return m_bAsynLoaded; }
    void SetAsynLoaded(bool loaded) { m_bAsynLoaded = loaded; }
    bool IsHighlight() const { return m_bHighlight; }
    void SetHighlight(bool highlight) { m_bHighlight = highlight; }

    int64_t GetID() const { return m_nID; }
    void SetID(int64_t id) { m_nID = id; }
    int64_t GetCustomID() const { return m_nCustomID; }
    void SetCustomID(int64_t id) { m_nCustomID = id; }

    // Writes the geometry as a KML 2.2 document with one placemark; false when the kind has
    // no KML form or the file cannot be written.
    bool Save(const EKString& path) const;

protected:
    EKGeometry();
    // Deep copy of everything held here.
    EKGeometry(const EKGeometry& other);

    // Widens box by every coordinate (longitude, latitude, height) of the geometry.
    virtual void MergeCoordinates(EKGeoBBox& box) const;
    // Moves every coordinate by the offsets.
    virtual void Translate(double dx, double dy, double dz);
    // The same on another geometry, for containers of geometries.
    static void MergeCoordinatesOf(const EKGeometry& geometry, EKGeoBBox& box) { geometry.MergeCoordinates(box); }
    static void TranslateOf(EKGeometry& geometry, double dx, double dy, double dz)
    {
        geometry.Translate(dx, dy, dz);
    }

private:
    // The stored boxes; most geometries never store one, so they live apart until they do.
    struct StoredBoxes
    {
        EKBBox bbox;
        EKGeoBBox geoBBox;
    };
    StoredBoxes& Boxes();

    // Apart for the same reason: geometries read from files are rarely named.
    std::unique_ptr<EKString> m_pName;
    std::unique_ptr<StoredBoxes> m_pBoxes;
    std::unique_ptr<EKStyle> m_pStyle;
    std::unique_ptr<EKLabel> m_pLabel;
    std::unique_ptr<EKExtrudeStyle> m_pExtrudeStyle;
    std::unique_ptr<EKCameraState> m_pCameraState;
    double m_dAltitude = 0.0;
    int64_t m_nID = 0;
    int64_t m_nCustomID = 0;
    int m_nAltitudeMode = ALTITUDE_CLAMP;
    bool m_bModified = false;
    bool m_bAsynLoaded = false;
    bool m_bHighlight = false;
};

} // namespace EKC
