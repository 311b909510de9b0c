// The buffer dialog on real engine buffers: how far each reaches, its name, style and failures,
// and what closing leaves behind.
#include "operatefixture.h"

#include "dialog/kvrcreatebufferdialog.h"
#include "ekgeomodel.h"
#include "ekinteractionhandler.h"
#include "eklocalprojection.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using KVR::KVRCreateBufferDialog;
using OperateTest::MakePolygon;
using OperateTest::MakePolyline;

namespace {

using Plane = std::vector<EKC::EKPoint2d>;

// Metres around the source's first point.
class Metres
{
public:
    explicit Metres(const EKC::EKPoint3d& centre) : m_projection(EKC::EKLocalProjection::EQUIDISTANT, centre.x, centre.y) {}
    // Projects the points one by one. A failed Forward marks the test as failed but still adds an
    // entry, so indices into the result keep matching the input.
    Plane Of(const EKC::EKPoint3d* points, int count) const
    {
        Plane out;
        for (int i = 0; i < count; ++i) {
            EKC::EKPoint2d p;
            EXPECT_TRUE(m_projection.Forward(points[i], p));
            out.push_back(p);
        }
        return out;
    }

private:
    EKC::EKLocalProjection m_projection;
};

double SegmentDistance(const EKC::EKPoint2d& p, const EKC::EKPoint2d& a, const EKC::EKPoint2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The clamp keeps the nearest point on the segment, and a zero-length segment measures to a
    // instead of dividing by zero. For p (5,3), a (0,0) and b (10,0), t is 50/100 = 0.5 and the
    // distance 3.
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the closed or open chain of points.
double DistanceTo(const EKC::EKPoint2d& p, const Plane& chain)
{
    // No closing edge is added, so a ring must repeat its first point. A chain of fewer than two
    // points returns this maximum, which then fails the caller's comparison.
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < chain.size(); ++i)
        best = std::min(best, SegmentDistance(p, chain[i - 1], chain[i]));
    return best;
}

// Where the source's reach is measured from: the point itself, or the middle of each edge
// (a buffer's straight sides run there at the full distance, whatever its corners do).
Plane Probes(const Plane& source)
{
    // A single point has no edge, so the loop below would give no probes for a marker.
    if (source.size() == 1)
        return source;
    Plane probes;
    for (size_t i = 1; i < source.size(); ++i)
        probes.push_back({(source[i - 1].x + source[i].x) / 2.0, (source[i - 1].y + source[i].y) / 2.0});
    return probes;
}

// East, then north: at this latitude about 86 m and 111 m. The middle of each edge is thus over 40
// m from a corner, far more than the widths tested.
const EKC::EKPoint3d kLine[] = {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}, {116.001, 39.001, 0.0}};
// The last point repeats the first, so the loops over consecutive points also cover the closing
// edge.
const EKC::EKPoint3d kRing[] = {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}, {116.001, 39.001, 0.0}, {116.0, 39.0, 0.0}};

// Any type other than marker or polyline gives a polygon. The caller owns the result; the tests
// hand it to Open.
EKC::EKGeometry* Make(int type, const char* name)
{
    EKC::EKGeometry* geometry = nullptr;
    if (type == EKC::EKGeometry::GEO_MARKER) {
        auto* marker = new EKC::EKGeoMarker();
        marker->SetPosition(kLine[0]);
        geometry = marker;
    } else if (type == EKC::EKGeometry::GEO_POLYLINE) {
        auto* line = new EKC::EKGeoPolyline3D();
        line->Make(kLine, 3);
        geometry = line;
    } else {
        auto* polygon = new EKC::EKGeoPolygon3D();
        polygon->Make(kRing, 4);
        geometry = polygon;
    }
    geometry->SetName(name);
    return geometry;
}

// A marker's point comes from the constant Make placed it at, while the other types are read back
// from their first part. One point for a marker is what makes Probes take its single-point branch.
Plane SourcePoints(const EKC::EKGeometry* geometry, const Metres& metres)
{
    if (geometry->GetType() == EKC::EKGeometry::GEO_MARKER)
        return metres.Of(kLine, 1);
    const auto* parts = static_cast<const EKC::EKGeoPartsGeometry*>(geometry);
    return metres.Of(parts->GetPoints(0), parts->GetSubPntCount(0));
}

// Collects what the dialog emits in lists, so a test can compare names, features, records and GUI
// switches as whole sequences. The lists grow over a test, so loops clear those they compare
// exactly.
class CreateBufferDialog : public OperateTest::OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        scene->SetDestLayerFeatureAdd(scene->GetMemoryLayer());
    }
    void TearDown() override
    {
        // Gives back the reference taken when the feature arrived, before the base fixture is torn
        // down.
        for (EKC::EKFeature* feature : results)
            feature->DecRef();
        OperateFixture::TearDown();
    }

    // Takes ownership of the source and frees the one before it, so the tests let the earlier
    // dialog be deleted before they open another. The signals are connected before the dialog gets
    // its engine, layer and source, so anything emitted during that set-up is caught too.
    KVRCreateBufferDialog* Open(EKC::EKGeometry* source)
    {
        m_source.reset(source);
        auto* dialog = new KVRCreateBufferDialog(window);
        QObject::connect(dialog, &KVRCreateBufferDialog::SignalAddBufferDataToNode,
                         [this](QString name, EKC::EKFeature* feature) {
                             // The reference keeps the feature alive after the signal returns;
                             // TearDown releases it.
                             feature->Sink();
                             names << name;
                             results << feature;
                         });
        QObject::connect(dialog, &KVRCreateBufferDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { records << code; });
        QObject::connect(dialog, &KVRCreateBufferDialog::SignalSetGUIEnabled,
                         [this](bool on) { gui << on; });
        dialog->SetEngine(&engine);
        dialog->SetTargetLayer(scene->GetMemoryLayer());
        dialog->SetSourceGeometry(source);
        dialog->show();
        return dialog;
    }

    // The buffer polygon of the last result, in metres around the source.
    Plane ResultRing(const Metres& metres) const
    {
        // Needs at least one result, so callers assert on names or results first.
        const auto* polygon = static_cast<const EKC::EKGeoPolygon3D*>(results.last()->GetGeometry());
        return metres.Of(polygon->GetPoints(0), polygon->GetSubPntCount(0));
    }

    // Owned here, while the dialog gets the bare pointer.
    std::unique_ptr<EKC::EKGeometry> m_source;
    QStringList names;
    QList<EKC::EKFeature*> results;
    QStringList records;
    QList<bool> gui;
};

} // namespace

// Types a width, creates the buffer and measures from the source's probes to the resulting ring.
// The smallest distance counts, so one side running too close is enough to fail.
TEST_F(CreateBufferDialog, EveryBufferReachesItsWidthBeyondTheSource)
{
    struct Case
    {
        int type;
        const char* width;
        double reach;
        const char* name;
    };
    // The 10.50 case separates text from number: the name keeps the width as typed, while the
    // reach is the parsed 10.5.
    const Case cases[] = {
        {EKC::EKGeometry::GEO_MARKER, "10", 10.0, "道路_10m_Buffer"},
        {EKC::EKGeometry::GEO_POLYLINE, "10", 10.0, "道路_10m_Buffer"},
        {EKC::EKGeometry::GEO_POLYGON, "10", 10.0, "道路_10m_Buffer"},
        {EKC::EKGeometry::GEO_POLYLINE, "10.50", 10.5, "道路_10.50m_Buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.width);
        names.clear();
        KVRCreateBufferDialog* dialog = Open(Make(c.type, "道路"));
        dialog->GetWidthEdit()->setText(QString::fromLatin1(c.width));
        dialog->SlotDoCreateBuffer();
        // Must stop the test on a mismatch, because the following lines read results.last().
        ASSERT_EQ(names, QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(QString::fromUtf8(results.last()->GetGeometry()->GetName().Cstr()), QString::fromUtf8(c.name));

        const Metres metres(kLine[0]);
        const Plane source = SourcePoints(m_source.get(), metres);
        const Plane ring = ResultRing(metres);
        double nearest = std::numeric_limits<double>::max();
        for (const EKC::EKPoint2d& p : Probes(source))
            nearest = std::min(nearest, DistanceTo(p, ring));
        // The tolerance leaves room for a round outline made of straight sides.
        EXPECT_NEAR(nearest, c.reach, 0.1);
        EXPECT_TRUE(prompts.Texts().isEmpty());
        RunDeferredDeletes();
    }
}

TEST_F(CreateBufferDialog, RoundEndsReachBeyondTheLinesEndAndFlatOnesStopThere)
{
    // Index 1 asks for round ends and 0 for flat ones. The width stays at the dialog's default of
    // 10, hence the 10 m expected below.
    for (int ends : {1, 0}) {
        SCOPED_TRACE(ends);
        KVRCreateBufferDialog* dialog = Open(Make(EKC::EKGeometry::GEO_POLYLINE, "l"));
        dialog->GetEndsBox()->setCurrentIndex(ends);
        dialog->SlotDoCreateBuffer();
        ASSERT_FALSE(results.isEmpty());
        const Metres metres(kLine[0]);
        const Plane source = SourcePoints(m_source.get(), metres);
        // How far the buffer passes the end point along the last segment's direction.
        const EKC::EKPoint2d a = source[1], b = source[2];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Starts below any real value, so a buffer ending short of the line would show as
        // negative. Each vertex is projected on the last segment's direction: with a (86,0), b
        // (86,111) and a vertex at (86,121), the result is 10 · 111 / 111 = 10.
        double beyond = -1.0e9;
        for (const EKC::EKPoint2d& p : ResultRing(metres))
            beyond = std::max(beyond, ((p.x - b.x) * (b.x - a.x) + (p.y - b.y) * (b.y - a.y)) / length);
        EXPECT_NEAR(beyond, ends ? 10.0 : 0.0, 0.1);
        RunDeferredDeletes();
    }
}

// A marker has neither corners nor ends, and a polygon has corners but no open ends. The default
// texts are the same for all three types, even where a box is disabled.
TEST_F(CreateBufferDialog, TheRoundingBoxesFollowTheSourceType)
{
    struct Case
    {
        int type;
        bool corners;
        bool ends;
    };
    for (const Case& c : {Case{EKC::EKGeometry::GEO_MARKER, false, false}, Case{EKC::EKGeometry::GEO_POLYLINE, true, true},
                          Case{EKC::EKGeometry::GEO_POLYGON, true, false}}) {
        SCOPED_TRACE(c.type);
        KVRCreateBufferDialog* dialog = Open(Make(c.type, "s"));
        EXPECT_EQ(dialog->GetCornersBox()->isEnabled(), c.corners);
        EXPECT_EQ(dialog->GetEndsBox()->isEnabled(), c.ends);
        EXPECT_EQ(dialog->GetWidthEdit()->text(), "10");
        EXPECT_EQ(dialog->GetAngleEdit()->text(), "5");
        EXPECT_EQ(dialog->GetCornersBox()->currentText(), QString::fromUtf8("否"));
        EXPECT_EQ(dialog->GetEndsBox()->currentText(), QString::fromUtf8("否"));
        dialog->close();
        RunDeferredDeletes();
    }
}

TEST_F(CreateBufferDialog, FailuresAreToldRecordedAndCloseTheDialog)
{
    const QString failure = QString::fromUtf8("生成缓冲区出错！请选择其他的点、线、面重新生成！");
    // An empty width buffers nothing or a degenerate area; either way no crash and one record.
    QPointer<KVRCreateBufferDialog> dialog = Open(Make(EKC::EKGeometry::GEO_POLYLINE, "道路"));
    // The name is built from the typed text, so an empty width would leave nothing between the
    // underscore and the m.
    dialog->GetWidthEdit()->clear();
    dialog->SlotDoCreateBuffer();
    EXPECT_TRUE(names == QStringList{QString::fromUtf8("道路_m_Buffer")} || prompts.Texts() == QStringList{failure});
    EXPECT_EQ(records, QStringList{"0114"});
    RunDeferredDeletes();
    // The pointer turns null when the dialog is destroyed, which proves that it closed itself
    // without a call to close().
    EXPECT_TRUE(dialog.isNull());

    // A model is no source.
    records.clear();
    names.clear();
    prompts.Clear();
    // Open passes ownership to the fixture, which frees the first polyline; the first dialog is
    // already gone by then.
    auto* model = new EKC::EKGeoModel();
    dialog = Open(model);
    dialog->SlotDoCreateBuffer();
    EXPECT_EQ(prompts.Texts(), QStringList{failure});
    EXPECT_EQ(prompts.Requests().first().title, QString::fromUtf8("提示"));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(records, QStringList{"0114"});
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(CreateBufferDialog, ClosingEndsTheOperation)
{
    for (bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "cancel" : "escape");
        gui.clear();
        // Nonzero values, so the zeros checked after closing prove a reset. The selection and the
        // overlay are filled for the same reason.
        engine.pendingDrawKind = 13;
        engine.toolMode = 2;
        EKC::EKFeature* feature = SelectNew(MakePolyline());
        scene->GetRenderArgs()->GetRenderSelection()->AddFeature(feature, 0);
        EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
        overlay.Set(EKC::EKInteractionOverlay::TRACK_RECT, MakePolygon());
        QPointer<KVRCreateBufferDialog> dialog = Open(Make(EKC::EKGeometry::GEO_POLYLINE, "l"));
        if (byCancel)
            FindButton(dialog, QString::fromUtf8("取消"))->released();
        else
            dialog->reject();
        // These checks run before the deferred deletes, so the tidying has to happen while closing
        // and cannot wait for the destructor.
        EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
        EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_RECT), nullptr);
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_EQ(engine.toolMode, 0);
        EXPECT_EQ(gui, QList<bool>{true});
        // Leaving without creating a buffer records no operation.
        EXPECT_TRUE(records.isEmpty());
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(CreateBufferDialog, OpenedByTheDispatcherItsResultIsRelayed)
{
    // Qualified because this fixture's own Open hides the base one. Here the dispatcher builds the
    // dialog, which is why it is looked up among the window's children.
    OperateFixture::Open(KVR::OperateCreateBuffer);
    Prepare(EKC::EKEA_SELECT, 13, 2);
    SelectNew(MakePolyline());
    Pick();
    KVRCreateBufferDialog* dialog = window->findChild<KVRCreateBufferDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Drops what opening emitted, so the list below shows the buffer, the record and the GUI
    // switch in their exact order.
    emitted.clear();
    dialog->SlotDoCreateBuffer();
    EXPECT_EQ(emitted, (QStringList{"buffer", "record", "gui 1"}));
}
