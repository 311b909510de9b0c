// EKExtrudeBuilder: extrudes a footprint (one ring, or every ring of a polygon) into a closed
// model of walls, roof and optional floor, and saves it as a model file.
#pragma once

#include <vector>

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekgeometry.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ektextureparam.h"

namespace EKC {

class EKGeoBBox;
class EKGeoModel;
class EKGeoPolygon3D;

class EKExtrudeBuilder
{
public:
    EKExtrudeBuilder();
    EKExtrudeBuilder(const EKExtrudeBuilder& other) = default;
    EKExtrudeBuilder& operator=(const EKExtrudeBuilder& other) = default;
    virtual ~EKExtrudeBuilder();

    void ConvertPolygonToModel(const EKString& modelPath, const EKPoint3d* points, int count, double height,
                               bool absoluteHeight, bool withFloor, const EKColor3& wallColor,
                               const EKColor3& floorColor, const EKColor3& roofColor,
                               const EKArray<EKTextureParam>& wallTextures, const EKTextureParam& floorTexture,
                               const EKTextureParam& roofTexture, const EKString& textureFolder);
    void ConvertPolygonToModel(const EKString& modelPath, const EKPoint3d* points, int count, double height,
                               bool absoluteHeight, bool withFloor, const EKColor3& wallColor,
                               const EKColor3& floorColor, const EKColor3& roofColor);
    // Every ring a solid of its own; ring i rises by heights[i], or the last entry, or 0.
    void ConvertPolygonToModel(const EKString& modelPath, const EKGeoPolygon3D* polygon,
                               const EKArray<double>& heights, bool absoluteHeight, bool withFloor,
                               const EKColor3& wallColor, const EKColor3& floorColor, const EKColor3& roofColor,
                               const EKArray<EKTextureParam>& wallTextures, const EKTextureParam& floorTexture,
                               const EKTextureParam& roofTexture, const EKString& textureFolder);
    void ConvertPolygonToModel(const EKString& modelPath, const EKGeoPolygon3D* polygon,
                               const EKArray<double>& heights, bool absoluteHeight, bool withFloor,
                               const EKColor3& wallColor, const EKColor3& floorColor, const EKColor3& roofColor);

    // Registers the projection of projected input with the process-wide manager and makes it
    // current; false when the manager refuses it.
    bool SetProject(const EKString& definition);
    bool SetProjectFile(const EKString& path);

    void SetOrg(const EKPoint3d& origin) { m_Org = origin; }
    EKPoint3d GetOrg() const { return m_Org; }
    void SetUseOrg(bool use) { m_bUseOrg = use; }
    bool IsUseOrg() const { return m_bUseOrg; }
    void SetLatLonData(bool latLon) { m_bLatLonData = latLon; }
    bool IsLatLonData() const { return m_bLatLonData; }
    void SetAltitudeMode(EKGeometry::AltitudeMode mode) { m_eAltitudeMode = mode; }
    EKGeometry::AltitudeMode GetAltitudeMode() const { return m_eAltitudeMode; }

private:
    // A ring after preparation: its points (x, y made Cartesian for longitude/latitude data)
    // and its bounds and height range.
    struct Ring
    {
        std::vector<EKPoint3d> points;
        EKRect2d bounds;
        EKRect2d lonLatBounds;
        double zmin = 0.0;
        double zmax = 0.0;
    };
    struct Faces;

    bool PreCheckPoints(const EKPoint3d* points, int count, Ring& ring) const;
    void ConvertPolygonToModel(EKGeoModel& model, const std::vector<EKPoint3d>& ring, double height,
                               bool absoluteHeight, bool withFloor, const Faces& faces, const EKGeoBBox& box) const;
    void Place(EKGeoModel& model, const EKPoint2d& centre, const EKRect2d& lonLatBounds, double zmin) const;
    bool Register(const EKString& definition);

    int m_nProjectId = 0;
    EKPoint3d m_Org;
    bool m_bUseOrg = false;
    bool m_bLatLonData = false;
    EKGeometry::AltitudeMode m_eAltitudeMode = EKGeometry::ALTITUDE_CLAMP;
};

} // namespace EKC
