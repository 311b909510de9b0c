// EKMath: the engine's geometry functions: globe frame, view maths, meshes, polygons, offsets,
// tile grids.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "ekbbox.h"
#include "ekgeobbox.h"
#include "ekmatrix4d.h"
#include "ekpoint.h"
#include "ekqua4d.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

// Static helpers. The globe is a sphere with Y as its polar axis: longitude 0 on the equator
// lies on +Z and longitude 90 on +X. Primitive kinds: 4 triangle list, 5 strip, 6 fan.
class EKMath
{
public:
    // ---- globe frame and view ----

    // (r·cos lat·sin lon, r·sin lat, r·cos lat·cos lon), angles in degrees.
    static EKVec3d SphericalToCartesianD(double longitude, double latitude, double radius);
    // (longitude°, latitude°, radius) of a point; (0, 0, 0) for the origin.
    static EKVec3d CartesianToSphericalD(const EKVec3d& point);
    // Great-circle (haversine) distance between two positions in degrees on a sphere.
    static double SphereDistance(double lon1, double lat1, double lon2, double lat2, double radius);
    // View matrix of a camera at position whose orientation turns local axes into world axes
    // (the camera looks along orientation × −Z).
    static EKMatrix4d MakeViewMatrix(const EKVec3d& position, const EKQua4d& orientation);
    // V such that [p 1] · V is the world size of one pixel at the depth of world point p, for a
    // viewport (x, y, width, height) and the projection and view matrices.
    static EKVec4d ComputePixelSizeVector(const EKVec4d& viewport, const EKMatrix4d& projection,
                                          const EKMatrix4d& view);

    static bool IsRealNaN(double value);
    static double Degree2Radian(double degree);
    static bool IsPowerOfTwo(uint32_t n);
    // The smallest power of two not below n (n itself when it is one; 1 for 0).
    static uint32_t NextPowerOfTwo(uint32_t n);

    // ---- meshes ----

    // Triangles of a mesh: of the index count when indexed, else of the vertex count.
    static uint32_t ComputeTraingleNum(uint32_t vertexNum, uint32_t indexNum, bool indexed, int primitiveType);
    // Vertex indices of triangle k. Strips alternate so every triangle keeps the first one's
    // winding; fans turn about the first vertex. Without an index list the positions are the
    // indices. False for other primitive kinds or an indexed call without a list.
    static bool GetTraingleVerticeIndex(uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2,
                                        const uint16_t* indices, bool indexed, int primitiveType);
    static bool GetTraingleVerticeIndex(uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2,
                                        const uint32_t* indices, bool indexed, int primitiveType);
    // Corners of triangle k from three floats per vertex; false when k or an index lies outside
    // the mesh.
    static bool GetTraingleVertice(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c, const float* vertices,
                                   const uint16_t* indices, uint32_t vertexNum, uint32_t indexNum, bool indexed,
                                   int primitiveType);
    static bool GetTraingleVertice(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c, const float* vertices,
                                   const uint32_t* indices, uint32_t vertexNum, uint32_t indexNum, bool indexed,
                                   int primitiveType);
    static double ComputeTriangleArea(const EKVec3d& a, const EKVec3d& b, const EKVec3d& c);
    // Ray against the front of triangle a, b, c (the side from which a, b, c run
    // counter-clockwise); edges count. hit receives the point.
    static bool IsTriIntersetWithRayOneFace(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& a,
                                            const EKVec3d& b, const EKVec3d& c, EKVec3d& hit);
    // Per-vertex normals (three floats each) averaged from the area-weighted normals of the
    // triangles around each vertex. The array is the caller's, allocated with new[] (free it with
    // delete[]); null for no vertices, another primitive kind or an indexed call without a list.
    static float* ComputerSmoothNormals(const float* vertices, const uint16_t* indices, uint32_t vertexNum,
                                        uint32_t indexNum, bool indexed, int primitiveType);
    static float* ComputerSmoothNormals(const float* vertices, const uint32_t* indices, uint32_t vertexNum,
                                        uint32_t indexNum, bool indexed, int primitiveType);
    // Widens the box from vMin to vMax by the point.
    static void UpdateMaxMin(EKVec3d& vMax, EKVec3d& vMin, const EKVec3d& point);
    // Box of the points (x, y as the rectangle, z as the height range); empty for none.
    static EKGeoBBox ComputeGeoBBox(const EKPoint3d* points, int count);

    // ---- polygons (x and y; a ring may repeat its first point at the end) ----

    // Ear-clipping triangulation of a simple ring. indexes receives a new[] array (free it with
    // delete[]) of indexCount 16-bit indices into points, three per triangle, each triangle
    // counter-clockwise in x, y. False (and null, 0) for fewer than 3 distinct points or more
    // than 65535.
    static bool PolygonTriangulate(const EKPoint3d* points, int count, uint16_t*& indexes, int& indexCount);
    // The same with 32-bit indices, for rings of any size.
    static bool PolygonTriangulate(const EKPoint3d* points, int count, uint32_t*& indexes, int& indexCount);
    // Clips the subject polygon against a convex clip polygon (Sutherland-Hodgman); the 3D
    // points and normals attached to the subject's corners (either may be null) are interpolated
    // along. Kept corners are copied unchanged. The outputs are open rings; answers their size.
    static int PolygonClip(const EKPoint2d* subject, int subjectCount, const EKPoint2d* clip, int clipCount,
                           std::vector<EKPoint2d>& outPoints, const EKVec3d* subjectPoints3d,
                           const EKVec3d* subjectNormals, std::vector<EKVec3d>& outPoints3d,
                           std::vector<EKVec3d>& outNormals);
    // Even-odd point-in-polygon over every ring (rings after the first cut holes); a point on
    // an edge, or within tolerance of one, is inside. bounds, when given, rejects points outside
    // it first; with checkBounds set and no bounds the rings' own box is used the same way.
    static bool IsPointWithinPolygon(const EKPoint3d& point, const EKPoint3d* points, const int* partCounts,
                                     int partNum, const EKRect2d* bounds, int checkBounds, double tolerance);
    static bool IsPointWithinPolygon(const EKPoint2d& point, const EKPoint2d* points, int count,
                                     const EKRect2d* bounds, int checkBounds, double tolerance = 0.0);
    // Point within tolerance of the segment a–b (x and y).
    static bool IsPointOnLineSeg(const EKPoint3d& point, const EKPoint3d& a, const EKPoint3d& b, double tolerance);
    // Some segment of the polyline meets (crosses or touches) an edge of the polygon's outline.
    static bool IsLineIntersectPolygon(const EKPoint2d* line, int lineCount, const EKPoint2d* polygon,
                                       int polygonCount);
    // The two outlines meet (cross or touch).
    static bool IsTwoPolygonOverlap(const EKPoint2d* a, int aCount, const EKPoint2d* b, int bCount);
    // Every point of inner lies inside or on outer and no edges cross.
    static bool IsPolygonWithinPolygon(const EKPoint2d* inner, int innerCount, const EKPoint2d* outer,
                                       int outerCount);
    // Point (px, py) inside or on an edge of triangle (x1, y1), (x2, y2), (x3, y3); area2 is
    // (x2 − x1)(y3 − y1) − (y2 − y1)(x3 − x1), whose sign gives the winding (0: a degenerate
    // triangle, where only its segments count).
    static bool IsPointInTrangleAndEdge(double area2, double px, double py, double x1, double y1, double x2,
                                        double y2, double x3, double y3);

    // ---- China coordinate offsets (degrees; identity outside longitude 72.004..137.8347 and
    // latitude 0.8293..55.8271) ----

    static void WGS84ToGCJ02(double lon, double lat, double& outLon, double& outLat);
    // Inverse of WGS84ToGCJ02, iterated until the forward image is within 1e-9° (30 steps at most).
    static void GCJ02ToWGS84Exact(double lon, double lat, double& outLon, double& outLat);
    static void GCJ02ToBD09(double lon, double lat, double& outLon, double& outLat);
    static void BD09ToGCJ02(double lon, double lat, double& outLon, double& outLat);
    static void WGS84ToBD09(double lon, double lat, double& outLon, double& outLat);
    // Inverse of WGS84ToBD09, iterated like GCJ02ToWGS84Exact.
    static void BD09ToWGS84Exact(double lon, double lat, double& outLon, double& outLat);

    // ---- tile grids (bodies in ekmathgrid.cpp) ----
    // The system grid: at level L a tile spans s = 360/2^L degrees both ways, columns counted
    // from longitude −180 and rows from latitude −180 (so rows 2^(L−2) … 3·2^(L−2)−1 cover the
    // globe). A coordinate on a tile edge belongs to the tile east or north of it, also at the
    // east and north borders; nothing is clamped. Indices saturate at the int range, and a
    // non-positive or non-finite tile size gives 0.

    // floor((v + 180)/s); used for latitudes as well.
    static int GetColFromLongitudeD(double v, double s);
    static int GetRowFromLatitudeD(double v, double s);
    // Whole-degree tile sizes; a size below 1 counts as 1, the finest whole-degree cell.
    static int GetColFromLongitudeD(double v, int s);
    static int GetRowFromLatitudeD(double v, int s);
    // Bounds of tile (level, row, col): west c·s − 180, south r·s − 180, east and north one s on.
    static EKRect2d CalcTileBounds(int level, int row, int col);
    static void CalcTileBounds(EKRect2d& bounds, int level, int row, int col);
    // Row and column of the tile holding (lon, lat) at level.
    static void CaclRowCol(int& row, int& col, double lon, double lat, int level);
    // Tiles of the levels begin..end between the rows and columns of (west, south) and
    // (east, north), both inclusive.
    static uint64_t CalcTotalTiles(int beginLevel, int endLevel, double west, double east, double south,
                                   double north);
    // A level, row and column for a model at pos (longitude, latitude in degrees, height) whose
    // box (metres) is box: the finest level whose tiles are still as tall as the model's larger
    // horizontal extent, at most 30.
    static void ComputeTileByPos(int& level, int& row, int& col, const EKVec3d& pos, const EKBBox& box);

    // NASA-style tiles of size d: columns from longitude −180, rows from latitude −90.
    static int GetColFromLonDNasa(double lon, double d);
    static int GetRowFromLatDNasa(double lat, double d);

    // Web Mercator on a sphere of radius 6378137: the square ±20037508.342789244 metres, side
    // 40075016.68557849/2^L at level L, columns from the west. Rows count from the south,
    // clamped to 0 … 2^L − 1.
    static int GetWebMecatorRow(double y, int level);
    static int GetWebMecatorCol(double x, int level);
    // Tile bounds in metres; flag 0 counts rows from the north, 1 from the south.
    static EKRect2d CalcWMTileBounds(int level, int row, int col, int flag);
    // (x, y) metres of a position in radians, longitude first; latitudes beyond ±85.0511…°
    // are clamped to the square's edge.
    static EKPoint2d LatLon2WebMecator(double lonRad, double latRad);
    // (longitude, latitude) in radians of a point in metres.
    static EKPoint2d WebMecator2LatLon(double x, double y);
    // Rectangles between degrees and metres. Both mappings are separable and monotonic, so the
    // corners decide the result; steps (the edge sampling of general projections) changes nothing.
    static EKRect2d LatLonBounds2WMBounds(const EKRect2d& lonLatDegrees, int steps);
    static EKRect2d WMBounds2LatLonBounds(const EKRect2d& metres, int steps);

    // Level, x and y (y from the north) of a Bing Maps quadkey; false for a digit outside 0–3
    // or more than 30 digits (the outputs then stay as they were).
    static bool BingMapQuadKeyToTile(const EKString& quadKey, int& level, int& x, int& y);

    // The projected grid: level-0 tile of size0 with its south-west corner at (x0, y0), tiles of
    // size0/2^L at level L, rows from the south. Process-wide; the default is the Web Mercator
    // square. Safe to call from any thread.
    static void SetProGridInfo(double x0, double y0, double size0);
    static void GetProColRow(int& col, int& row, double x, double y, int level);
    static void GetProGeoRange(double& west, double& east, double& south, double& north, int level, int row,
                               int col);
};

} // namespace EKC
