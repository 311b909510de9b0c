// The editing palettes on the started 3D view with real mouse events: what only the engine
// does, dragging a model read from a KML layer and deleting a node of a picked polygon.
#include "dialog/kvreditmodeldialog.h"
#include "dialog/kvreditobjectdialog.h"
#include "dialog/kvrprompt.h"

#include "boxmesh.h"
#include "ekfeature.h"
#include "ekfeaturelayer.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "eklayers.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "mousemove.h"
#include "startedview.h"

#include <QFile>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

// Records prompts instead of showing them, and gives the palettes an owner widget that goes away
// before the view they work on.
class EditPaletteDrag : public StartedView
{
protected:
    void SetUp() override
    {
        // Installed before the view starts, so a prompt during the start is recorded as well. Each
        // one is answered with 0.
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            prompts << request.text;
            return QVariant(0);
        });
        StartedView::SetUp();
    }

    void TearDown() override
    {
        // The palettes are built on the engine and the render widget, so their owner is deleted
        // while both still exist. The answerer captures this fixture and has to be cleared before
        // it is gone.
        delete m_owner;
        StartedView::TearDown();
        KVRPrompt::SetAnswerer({});
    }

    // A KML layer with a 200 m box model at the centre, named by its ".gcm" file only, a line
    // south of it and a polygon north of it.
    EKFeatureLayer* LoadModelAndLine()
    {
        EKGeoModel box;
        // The model must be on disk before the layer is read, because the KML holds nothing but
        // its path.
        box.AddMesh(MakeBoxMesh(200, 200, 200, EKColor3(1.0f, 0.2f, 0.2f, 1.0f)));
        const QString gcm = Path("box.gcm");
        EXPECT_TRUE(box.SaveAsGCM(gcm.toUtf8().constData()));
        // The three shapes are kept apart so that a click can mean one of them: the box reaches
        // 100 m from the centre, the line lies 0.008 degrees (about 890 m) south, and the polygon
        // begins 0.005 degrees (about 560 m) north.
        const QByteArray kml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
            "<Placemark><name>box</name><Model><altitudeMode>absolute</altitudeMode><Location>"
            "<longitude>116.3</longitude><latitude>39.9</latitude><altitude>0</altitude></Location>"
            "<Link><href>" + gcm.toUtf8() + "</href></Link></Model></Placemark>"
            "<Placemark><name>line</name><LineString><coordinates>116.29,39.892,0 116.3,39.892,0 116.31,39.892,0"
            "</coordinates></LineString></Placemark>"
            "<Placemark><name>area</name><Polygon><outerBoundaryIs><LinearRing><coordinates>116.29,39.905,0 "
            "116.31,39.905,0 116.31,39.915,0 116.29,39.915,0 116.29,39.905,0</coordinates></LinearRing>"
            "</outerBoundaryIs></Polygon></Placemark></Document></kml>";
        const QString path = Path("edit.kml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kml);
        // Closing flushes the text to disk before the engine opens the file by its path.
        file.close();
        // Null when no layer was made or when it is of another type; the tests assert on it before
        // use.
        return dynamic_cast<EKFeatureLayer*>(m_engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0));
    }

    static EKFeature* Find(EKLayer* layer, const char* name)
    {
        EKFeatureList found;
        layer->GetFeatureByName(found, name, true);
        return found.GetHead();
    }

    EKFeature* SelectedFeature() const
    {
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(m_engine.window->GetSelectedObject());
        // Null both for an empty selection and for a selected object that is not a feature's
        // renderer.
        return renderer ? renderer->GetFeature() : nullptr;
    }

    void Click(const QPoint& at)
    {
        // The pointer arrives without a button first, so the press does not look like the end of a
        // drag. The closing frame lets the engine act on the click before the test looks.
        SendMouseMove(m_widget.get(), at, Qt::NoButton);
        QTest::mousePress(m_widget.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_widget.get(), Qt::LeftButton, Qt::NoModifier, at);
        Frame();
    }

    void Drag(const QPoint& from, const QPoint& to)
    {
        SendMouseMove(m_widget.get(), from, Qt::NoButton);
        QTest::mousePress(m_widget.get(), Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 8;
        // Multiplying before dividing keeps rounding from adding up: 60 px in 8 steps visits 8,
        // 15, 23, 30, 38, 45, 53 and 60, and the last step lands exactly on the target.
        for (int i = 1; i <= steps; ++i)
            SendMouseMove(m_widget.get(), from + (to - from) * i / steps, Qt::LeftButton);
        QTest::mouseRelease(m_widget.get(), Qt::LeftButton, Qt::NoModifier, to);
        Frame();
    }

    QWidget* m_owner = new QWidget;
    QStringList prompts;
};

} // namespace

TEST_F(EditPaletteDrag, AModelNamedByItsFileIsDrawnPickedAndDraggedWhileALineStays)
{
    ASSERT_NO_FATAL_FAILURE(LookAt(3000.0));
    // The reference has to be taken before the layer exists, from the same camera position as the
    // later frame.
    const std::vector<unsigned char> empty = Snapshot();
    EKFeatureLayer* layer = LoadModelAndLine();
    ASSERT_NE(layer, nullptr);
    // The view is the same, so this call serves to wait for the model file and to draw it.
    ASSERT_NO_FATAL_FAILURE(LookAt(3000.0));
    EKFeature* model = Find(layer, "box");
    EKFeature* line = Find(layer, "line");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(line, nullptr);
    const QPoint centre = PixelOf(116.3, 39.9);
    // The window holds 144 pixels at the centre, where the box stands; more than 20 of them must
    // have changed.
    EXPECT_GT(ChangedAround(empty, centre, 6), 20);

    auto* palette = new KVREditModelDialog(&m_engine, m_owner);
    palette->SetRenderWidget(m_widget.get());
    // The first button starts moving features, as the next check confirms.
    palette->GetToolButtons()[0]->click();
    ASSERT_EQ(m_engine.window->GetAction(), EKEA_MOVE_FEATURE);
    Click(centre);
    ASSERT_EQ(SelectedFeature(), model);
    EXPECT_EQ(palette->GetModel(), model->GetGeometry());

    const EKPoint3d before = model->GetGeometry()->GetPosition();
    Drag(centre, centre + QPoint(60, 0));
    const EKPoint3d after = model->GetGeometry()->GetPosition();
    // Positions are in degrees. Dragging right must move the model east by more than 0.001
    // degrees, about 85 m at this latitude.
    EXPECT_GT(after.x - before.x, 1e-3);

    // A line is not the model tool's: a pick is refused, a drag drops the selection and the
    // line stays.
    const QPoint onLine = PixelOf(116.3, 39.892);
    // The line is selected directly and the signal emitted by hand, so the palette's answer is
    // tested apart from the engine's picking.
    m_engine.scene->SetSelectedObject(layer->FindRenderer(line));
    emit m_widget->SignalSelectObject(EKPoint2i(onLine.x(), onLine.y()));
    EXPECT_EQ(prompts, QStringList{"请选择人工模型(*.gcm *.3ds *.obj)"});
    auto* geometry = static_cast<EKGeoPolyline3D*>(line->GetGeometry());
    // A copy of the vertices, because GetPoints gives the geometry's own array, which a drag would
    // alter in place.
    const std::vector<EKPoint3d> points(geometry->GetPoints(0), geometry->GetPoints(0) + geometry->GetSubPntCount(0));
    // Selected anew, whatever the refused pick left behind. The render selection is filled too, so
    // the count of 0 after the drag shows that it was dropped.
    m_engine.scene->SetSelectedObject(layer->FindRenderer(line));
    m_engine.scene->GetRenderArgs()->GetRenderSelection()->AddFeature(line, 1);
    Drag(onLine, onLine + QPoint(60, 0));
    EXPECT_EQ(m_engine.scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
    // The count is asserted first because the loop indexes by it. Comparing x is enough to catch a
    // drag that runs sideways.
    ASSERT_EQ(geometry->GetSubPntCount(0), int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_DOUBLE_EQ(geometry->GetPoints(0)[i].x, points[i].x);
    palette->close();
}

TEST_F(EditPaletteDrag, AClickOnANodeDeletesItInTheDeleteTool)
{
    // Loaded before LookAt, whose wait then covers this layer's files as well.
    EKFeatureLayer* layer = LoadModelAndLine();
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(LookAt(3000.0));
    EKFeature* area = Find(layer, "area");
    ASSERT_NE(area, nullptr);
    auto* palette = new KVREditObjectDialog(&m_engine, m_owner);
    palette->SetRenderWidget(m_widget.get());
    // The fourth button is the delete tool, seen by the engine as tool mode 6.
    palette->GetToolButtons()[3]->click();
    ASSERT_EQ(m_engine.toolMode, 6);

    // The first click selects the polygon, the second hits its north-east corner.
    Click(PixelOf(116.295, 39.912));
    // The selection must stand before the second click, which otherwise would have no polygon
    // whose node it could hit.
    ASSERT_EQ(SelectedFeature(), area);
    Click(PixelOf(116.31, 39.915));
    // The KML ring lists five points, four corners and the first one again, so one deleted corner
    // leaves four.
    auto* geometry = static_cast<EKGeoPolygon3D*>(area->GetGeometry());
    // Three corners, stored closed.
    EXPECT_EQ(geometry->GetSubPntCount(0), 4);
    palette->close();
}
