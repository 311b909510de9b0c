// Pipes: rounded centre lines, the swept tube meshes, their files and placement, and networks
// of lines with elbows where they meet.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ekgeomodel.h"
#include "ekgeopolyline3d.h"
#include "ekpipelinebuilder.h"
#include "eksimplemesh.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

const EKColor3 kRed(1.0f, 0.0f, 0.0f, 1.0f);

// The builder's own steps, opened for the tests.
class Builder : public EKPipelineBuilder
{
public:
    using EKPipelineBuilder::CalAzimuth;
    using EKPipelineBuilder::CalculateCoordinateOnPipeLine;
    using EKPipelineBuilder::CalCurveBeginEndPoint;
};

class ScPipeline : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    EKString Path(const std::string& name) const { return (m_dir.path().toStdString() + "/" + name).c_str(); }
    EKString Folder() const { return m_dir.path().toStdString().c_str(); }

    QStringList Files() const
    {
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        files.sort();
        return files;
    }

    // Vertices of ring r of a mesh with the slice.
    static std::vector<EKVec3d> Ring(const EKSimpleMesh& mesh, int slice, int r)
    {
        std::vector<EKVec3d> ring;
        for (int j = 0; j < slice; ++j) {
            const float* v = mesh.GetVertices() + 3 * (r * slice + j);
            ring.emplace_back(v[0], v[1], v[2]);
        }
        return ring;
    }
    static EKVec3d Mean(const std::vector<EKVec3d>& points)
    {
        EKVec3d sum;
        for (const EKVec3d& p : points)
            sum += p;
        return sum / double(points.size());
    }

    static EKGeoPolyline3D* Line(const std::vector<EKPoint3d>& points)
    {
        auto* line = new EKGeoPolyline3D;
        line->AddSub(points.data(), int(points.size()));
        return line;
    }

    Builder builder;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScPipeline, StraightTubesHaveTwoRingsAcrossTheSegment)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint3d> points;
    };
    const Case cases[] = {
        {"two points", {{0, 0, 0}, {10, 5, 3}}},
        {"collinear middle point", {{0, 0, 0}, {5, 2.5, 1.5}, {10, 5, 3}}},
        {"repeated points collapse", {{0, 0, 0}, {0, 0, 0}, {10, 5, 3}, {10, 5, 3}}},
        {"short first leg cuts the corner", {{0, 0, 0}, {0.1, 0, 0}, {0.1, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EKString path = Path("tube.gcm");
        builder.ConvertPipelineToModel(path, c.points.data(), int(c.points.size()), 0.5, kRed, 8, 4);
        auto model = ScTest::ReadModel(path);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetMeshArray().GetSize(), 1);
        const EKSimpleMesh& mesh = *model->GetMeshArray()[0];
        EXPECT_EQ(mesh.GetVerticesCount(), 16u);
        EXPECT_EQ(mesh.GetIndexsCount(), 48u);
        EXPECT_EQ(mesh.GetVertexOptions(), 129);
        const EKVec3d first = Mean(Ring(mesh, 8, 0)), second = Mean(Ring(mesh, 8, 1));
        const EKVec3d axis = (second - first) / (second - first).Length();
        for (int r = 0; r < 2; ++r)
            for (const EKVec3d& v : Ring(mesh, 8, r)) {
                EXPECT_NEAR((v - (r ? second : first)).DotProduct(axis), 0.0, 1e-4);
                EXPECT_NEAR((v - (r ? second : first)).Length(), 0.5, 1e-4);
            }
        QFile::remove(QString(path.Cstr()));
    }
}

TEST_F(ScPipeline, ARightAngleIsRoundedWithTangentPointsOneRadiusOff)
{
    EKArray<EKPoint3d> centreLine, arcCentres;
    const EKPoint3d p0(0, 0, 0), corner(10, 0, 0), p2(10, 10, 0);
    centreLine.Add(p0);
    Builder::CalculateCoordinateOnPipeLine(1.0, p0, corner, p2, centreLine, arcCentres);
    centreLine.Add(p2);
    ASSERT_EQ(centreLine.GetSize(), 7);
    ASSERT_EQ(arcCentres.GetSize(), 1);
    EXPECT_NEAR(EKVec3d(centreLine[1] - corner).Length(), 1.0, 1e-12);
    EXPECT_NEAR(EKVec3d(centreLine[5] - corner).Length(), 1.0, 1e-12);
    // The arc points lie one radius from the arc centre (9, 1).
    EXPECT_NEAR(arcCentres[0].x, 9.0, 1e-12);
    EXPECT_NEAR(arcCentres[0].y, 1.0, 1e-12);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(EKVec3d(centreLine[i] - arcCentres[0]).Length(), 1.0, 1e-12) << i;

    // The tube through it: seven rings, every normal pointing at its ring's axis point.
    const std::vector<EKPoint3d> points = {p0, corner, p2};
    builder.ConvertPipelineToModel(Path("bend.gcm"), points.data(), 3, 1.0, kRed, 12, 4);
    auto model = ScTest::ReadModel(Path("bend.gcm"));
    ASSERT_NE(model, nullptr);
    const EKSimpleMesh& mesh = *model->GetMeshArray()[0];
    ASSERT_EQ(mesh.GetVerticesCount(), 7u * 12u);
    for (int r = 0; r < 7; ++r) {
        const std::vector<EKVec3d> ring = Ring(mesh, 12, r);
        const EKVec3d centre = Mean(ring);
        for (int j = 0; j < 12; ++j) {
            const float* n = mesh.GetNormals() + 3 * (r * 12 + j);
            const EKVec3d towardAxis = (centre - ring[size_t(j)]) / (centre - ring[size_t(j)]).Length();
            EXPECT_GT(towardAxis.DotProduct(EKVec3d(n[0], n[1], n[2])), 0.999) << r << " " << j;
        }
    }
}

TEST_F(ScPipeline, FilesAndPlacement)
{
    // Two parts: the file holds the second (three points, a bend of seven rings).
    std::unique_ptr<EKGeoPolyline3D> line(Line({{0, 0, 0}, {10, 0, 0}}));
    const EKPoint3d second[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    line->AddSub(second, 3);
    builder.ConvertPipelineToModel(Path("parts.gcm"), line.get(), 1.0, kRed, 10, 4);
    auto model = ScTest::ReadModel(Path("parts.gcm"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMeshArray()[0]->GetVerticesCount(), 70u);

    // Projected without a projection: (0, 0, height), invalid.
    const std::vector<EKPoint3d> projected = {{500000, 4000000, 20}, {500100, 4000000, 30}};
    builder.ConvertPipelineToModel(Path("projected.gcm"), projected.data(), 2, 1.0, kRed, 10, 4);
    model = ScTest::ReadModel(Path("projected.gcm"));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsCoordInfoValid());
    EXPECT_EQ(model->GetGeoCoordPos().x, 0.0);
    EXPECT_EQ(model->GetGeoCoordPos().y, 0.0);

    // Longitude/latitude: the centre of the geographic box at the lowest height.
    Builder geographic;
    geographic.SetLatLonData(true);
    const std::vector<EKPoint3d> lonLat = {{116.0, 39.0, 50}, {116.01, 39.02, 40}};
    geographic.ConvertPipelineToModel(Path("lonlat.gcm"), lonLat.data(), 2, 1.0, kRed, 10, 4);
    model = ScTest::ReadModel(Path("lonlat.gcm"));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->IsCoordInfoValid());
    EXPECT_NEAR(model->GetGeoCoordPos().x, 116.005, 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().y, 39.01, 1e-9);
    EXPECT_NEAR(model->GetGeoCoordPos().z, 40.0, 1e-9);

    // No radius: no file.
    builder.ConvertPipelineToModel(Path("none.gcm"), projected.data(), 2, 0.0, kRed, 10, 4);
    EXPECT_FALSE(QFile::exists(QString(Path("none.gcm").Cstr())));
}

TEST_F(ScPipeline, TrimmedNetworksJoinTwoEndsWithAnElbow)
{
    std::unique_ptr<EKGeoPolyline3D> first(Line({{0, 0, 0}, {10, 0, 0}}));
    std::unique_ptr<EKGeoPolyline3D> second(Line({{10, 0, 0}, {10, 10, 0}}));
    EKArray<EKGeoPolyline3D*> lines;
    lines.Add(first.get());
    lines.Add(second.get());
    EKArray<EKPipelineParam> params;
    for (const char* name : {"a", "b"}) {
        EKPipelineParam param;
        param.name = name;
        param.radius = 1.0;
        params.Add(param);
    }
    builder.ConvertPipelineToModel(Folder(), lines, params);
    EXPECT_EQ(Files(), (QStringList{"a.gcm", "a_b_3.gcm", "b.gcm"}));
    auto elbow = ScTest::ReadModel(Path("a_b_3.gcm"));
    ASSERT_NE(elbow, nullptr);
    EXPECT_EQ(elbow->GetMeshArray()[0]->GetVerticesCount(), 5u * 10u);
    EXPECT_EQ(first->GetPoints(0)[1], EKPoint3d(9, 0, 0));
    EXPECT_EQ(second->GetPoints(0)[0], EKPoint3d(10, 1, 0));
}

TEST_F(ScPipeline, NetworkJunctionsByHowManyEndsMeet)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<EKPoint3d>> lines;
        int junctionType;
        QStringList trimmed;
        QStringList untrimmed;
    };
    const Case cases[] = {
        {"three ends at one point",
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 0, 0}, {20, -5, 0}}},
         1,
         {"l0.gcm", "l1.gcm", "l2.gcm"},
         {"l0.gcm", "l0_l1_0.gcm", "l0_l2_0.gcm", "l1.gcm", "l1_l2_0.gcm", "l2.gcm"}},
        {"joined at both ends",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
         1,
         {"l0.gcm", "l0_l1_2.gcm", "l1.gcm"},
         {"l0.gcm", "l0_l1_0.gcm", "l0_l1_1.gcm", "l1.gcm"}},
        {"no elbows", {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}}, 0, {"l0.gcm", "l1.gcm"}, {"l0.gcm", "l1.gcm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool trim : {true, false}) {
            SCOPED_TRACE(trim);
            QTemporaryDir dir;
            std::vector<std::unique_ptr<EKGeoPolyline3D>> owned;
            EKArray<EKGeoPolyline3D*> lines;
            EKArray<EKPipelineParam> params;
            for (size_t i = 0; i < c.lines.size(); ++i) {
                owned.emplace_back(Line(c.lines[i]));
                lines.Add(owned.back().get());
                EKPipelineParam param;
                param.name = ("l" + std::to_string(i)).c_str();
                params.Add(param);
            }
            builder.SetJunctionType(EKPipelineBuilder::PipeJunctionType(c.junctionType));
            const EKString folder = dir.path().toStdString().c_str();
            if (trim)
                builder.ConvertPipelineToModel(folder, lines, params);
            else
                builder.ConvertPipelineToModel1(folder, lines, params);
            QStringList files = QDir(dir.path()).entryList(QDir::Files);
            files.sort();
            EXPECT_EQ(files, trim ? c.trimmed : c.untrimmed);
        }
    }
}

TEST_F(ScPipeline, LinesBeyondTheParametersAreNamedByTheirCustomIds)
{
    std::vector<std::unique_ptr<EKGeoPolyline3D>> owned;
    EKArray<EKGeoPolyline3D*> lines;
    for (int i = 0; i < 5; ++i) {
        owned.emplace_back(Line({{i * 100.0, 0, 0}, {i * 100.0 + 10, 0, 0}}));
        owned.back()->SetCustomID(7000 + i);
        lines.Add(owned.back().get());
    }
    EKArray<EKPipelineParam> params;
    for (const char* name : {"x", "y", "z"}) {
        EKPipelineParam param;
        param.name = name;
        params.Add(param);
    }
    builder.ConvertPipelineToModel(Folder(), lines, params);
    EXPECT_EQ(Files(), (QStringList{"7003.gcm", "7004.gcm", "x.gcm", "y.gcm", "z.gcm"}));

    // A null entry is skipped, the other lines still built.
    QTemporaryDir other;
    lines[1] = nullptr;
    builder.ConvertPipelineToModel1(other.path().toStdString().c_str(), lines, params);
    QStringList files = QDir(other.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"7003.gcm", "7004.gcm", "x.gcm", "z.gcm"}));
}

TEST_F(ScPipeline, AzimuthsAndCornerTangents)
{
    const double pi = 3.14159265358979323846;
    const struct
    {
        double dx, dy, azimuth;
    } azimuths[] = {
        {0, 1, 0}, {1, 1, pi / 4}, {1, 0, pi / 2}, {1, -1, 3 * pi / 4}, {-1, -1, 5 * pi / 4},
        {-1, 0, 3 * pi / 2}, {-1, 1, 7 * pi / 4}, {1, 0.0005, pi / 2},
    };
    for (const auto& a : azimuths)
        EXPECT_NEAR(Builder::CalAzimuth(a.dx, a.dy), a.azimuth, 1e-12) << a.dx << " " << a.dy;

    EKPoint3d t1, t2;
    EXPECT_TRUE(builder.CalCurveBeginEndPoint(1.0, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, t1, t2));
    EXPECT_EQ(t1, EKPoint3d(9, 0, 0));
    EXPECT_EQ(t2, EKPoint3d(10, 1, 0));
    // Straight on, folded back, a leg shorter than the tangent length.
    EXPECT_FALSE(builder.CalCurveBeginEndPoint(1.0, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, t1, t2));
    EXPECT_FALSE(builder.CalCurveBeginEndPoint(1.0, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, t1, t2));
    EXPECT_FALSE(builder.CalCurveBeginEndPoint(1.0, {9.5, 0, 0}, {10, 0, 0}, {10, 10, 0}, t1, t2));
}
