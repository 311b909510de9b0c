// EKPipelineBuilder: tubes along centre lines, rounded at every bend, and the networks of them
// with elbows where lines meet; each saved as a model file.
#pragma once

#include <vector>

#include "ekarray.h"
#include "ekcolor3.h"
#include "eklist.h"
#include "ekpipelineparam.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKGeoModel;
class EKGeoPolyline3D;

// One junction between a first and a second line of a network.
struct EKSPipeJunctionData
{
    EKPoint3d lineNeighbour;
    EKPoint3d junctionPoint;
    EKPoint3d otherNeighbour;
    double radius = 0.0;
    EKString name;
    EKGeoPolyline3D* otherLine = nullptr;
    // 1 start meets start, 2 start meets end, 3 end meets start, 4 end meets end.
    int endCase = 0;
};

class EKPipelineBuilder
{
public:
    // Only 0 is told apart: no elbows.
    enum PipeJunctionType { PIPE_JUNCTION_NONE = 0, PIPE_JUNCTION_ELBOW = 1 };

    EKPipelineBuilder();
    EKPipelineBuilder(const EKPipelineBuilder& other) = default;
    EKPipelineBuilder& operator=(const EKPipelineBuilder& other) = default;
    virtual ~EKPipelineBuilder();

    unsigned char SetProject(const EKString& definition);
    unsigned char SetProjectFile(const EKString& path);

    void SetOrg(const EKPoint3d& origin) { m_Org = origin; }
    EKPoint3d GetOrg() const { return m_Org; }
    void SetUseOrg(bool use) { m_bUseOrg = use; }
    bool IsUseOrg() const { return m_bUseOrg; }
    void SetLatLonData(bool latLon) { m_bLatLonData = latLon; }
    bool IsLatLonData() const { return m_bLatLonData; }
    void SetJunctionColor(const EKColor3& color) { m_JunctionColor = color; }
    const EKColor3& GetJunctionColor() const { return m_JunctionColor; }
    void SetJunctionSlice(int slice) { m_nJunctionSlice = slice; }
    int GetJunctionSlice() const { return m_nJunctionSlice; }
    void SetJunctionCornerSlice(int slice) { m_nJunctionCornerSlice = slice; }
    int GetJunctionCornerSlice() const { return m_nJunctionCornerSlice; }
    void SetJunctionType(PipeJunctionType type) { m_eJunctionType = type; }
    PipeJunctionType GetJunctionType() const { return m_eJunctionType; }
    void SetJunctionEqualTolerance(double tolerance) { m_dJunctionEqualTolerance = tolerance; }
    double GetJunctionEqualTolerance() const { return m_dJunctionEqualTolerance; }

    // One tube along the points; nothing for fewer than two points, no slice or no radius.
    void ConvertPipelineToModel(const EKString& path, const EKPoint3d* points, int count, double radius,
                                const EKColor3& color, int slice, int cornerSlice);
    // Every part of the line in turn into the same path.
    void ConvertPipelineToModel(const EKString& path, EKGeoPolyline3D* line, double radius, const EKColor3& color,
                                int slice, int cornerSlice);
    // A tube per line into the folder, and an elbow where exactly two line ends meet; both
    // lines are trimmed to the elbow's tangent points (the caller's polylines keep them).
    void ConvertPipelineToModel(const EKString& folder, EKArray<EKGeoPolyline3D*> lines,
                                EKArray<EKPipelineParam> params);
    // Untrimmed tubes, and an elbow for every pair of ends that meet.
    void ConvertPipelineToModel1(const EKString& folder, EKArray<EKGeoPolyline3D*> lines,
                                 EKArray<EKPipelineParam> params);

protected:
    bool PreCheckPoints(const EKPoint3d* points, int count, EKPoint3d* out, int& outCount, EKRect2d& bounds,
                        EKRect2d& geoBounds, double& minZ, double& maxZ) const;
    static void ConvertCenterPointsToModel(EKGeoModel* model, EKVec3d& min, EKVec3d& max,
                                           EKArray<EKPoint3d>& centreLine, EKArray<EKPoint3d>& arcCentres,
                                           double radius, const EKColor3& color, int slice, int cornerSlice,
                                           unsigned char wholeLine);
    static void CalculateCoordinateOnPipeLine(double radius, const EKPoint3d& p0, const EKPoint3d& p1,
                                              const EKPoint3d& p2, EKArray<EKPoint3d>& centreLine,
                                              EKArray<EKPoint3d>& arcCentres);
    static double CalculateAngleBetweenTwoLines(const EKPoint3d& a, const EKPoint3d& vertex, const EKPoint3d& b);
    static void CalCurveTangent(const EKPoint3d& n, const EKPoint3d& centre, const EKPoint3d& p, EKPoint3d& tangent);
    static void CalNextNodeOnBeeline(const EKPoint3d& from, const EKPoint3d& to, EKArray<EKPoint3d>& ring,
                                     EKArray<EKPoint3d>& out);
    static void CalNextNodeOnCurve(const EKPoint3d& from, const EKPoint3d& to, EKArray<EKPoint3d>& ring,
                                   EKArray<EKPoint3d>& out, EKPoint3d& n);
    static void CalPlaneNormal(const EKPoint3d& a, const EKPoint3d& b, const EKPoint3d& c, EKPoint3d& n);
    static double CalAzimuth(double dx, double dy);
    static void CalculateRotateParameter(const EKPoint3d& a, const EKPoint3d& b, double m[3][3]);
    static void CalVertexesNormal(double radius, const EKArray<EKPoint3d>& centreLine,
                                  const EKArray<EKPoint3d>& arcCentres, EKArray<EKPoint3d>& normals);

    void CalcTwoLineJunction(EKGeoPolyline3D* line1, EKGeoPolyline3D* line2, EKList<EKSPipeJunctionData>& starts,
                             EKList<EKSPipeJunctionData>& ends, const EKString& name, double radius, int& start1,
                             int& end1, int& start2, int& end2);
    void CalcTwoLineJunction(EKGeoPolyline3D* line1, EKGeoPolyline3D* line2, EKList<EKSPipeJunctionData>& junctions);
    unsigned char CalCurveBeginEndPoint(double radius, const EKPoint3d& p0, const EKPoint3d& p1, const EKPoint3d& p2,
                                        EKPoint3d& t1, EKPoint3d& t2);
    void ConvertJunctionToModel(const EKString& folder, EKGeoPolyline3D* line1, const EKSPipeJunctionData& junction);
    void ConvertJunctionToModel(const EKString& path, const EKPoint3d& a, const EKPoint3d& j, const EKPoint3d& b,
                                double radius, const EKColor3& color, int slice, int cornerSlice);

private:
    // The centre line of kept points q0 … q(m−1), every inner point rounded.
    static void BuildCentreLine(double radius, const EKPoint3d* points, int count, EKArray<EKPoint3d>& centreLine,
                                EKArray<EKPoint3d>& arcCentres);
    // Rings of the sweep with the axis point of each; wholeLine clear keeps the inner rings only.
    static void SweepRings(const EKArray<EKPoint3d>& centreLine, const EKArray<EKPoint3d>& arcCentres, double radius,
                           int slice, bool wholeLine, std::vector<EKArray<EKPoint3d>>& rings,
                           std::vector<EKPoint3d>& axes);
    // Position, geographic position and material of a built model, then its file.
    void PlaceAndSave(EKGeoModel& model, const EKString& path, const EKVec3d& min, const EKVec3d& max,
                      const EKPoint3d& base, double baseZ, const EKPoint3d& geoBase, const EKColor3& color,
                      bool geographicByProjection) const;
    // Parameters of line i: its own entry, or the last one named by the line's custom ID.
    static EKPipelineParam ParamOf(const EKArray<EKPipelineParam>& params, int i, const EKGeoPolyline3D* line);
    unsigned char Register(const EKString& definition);

    int m_nProjectId = 0;
    EKPoint3d m_Org;
    bool m_bUseOrg = false;
    bool m_bLatLonData = false;
    EKColor3 m_JunctionColor{1.0f, 1.0f, 1.0f, 1.0f};
    int m_nJunctionSlice = 10;
    int m_nJunctionCornerSlice = 4;
    PipeJunctionType m_eJunctionType = PIPE_JUNCTION_ELBOW;
    double m_dJunctionEqualTolerance = 1e-10;
};

} // namespace EKC
