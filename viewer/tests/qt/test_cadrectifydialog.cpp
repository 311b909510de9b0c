// CAD drawings handed from the coordinate-system dialog to the control-point rectification,
// and the rectification itself on a scene over the program's plug-ins.
#include "enginefixture.h"
#include "gdalvectorfixtures.h"
#include "scriptedprompts.h"
#include "testfiles.h"

#include "dialog/kvrcadrectifydialog.h"
#include "dialog/kvrsetprojectiondialog.h"

#include "ekdatamanager.h"
#include "ekfeature.h"
#include "ekfeaturedataset.h"
#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayers.h"
#include "ekmemorylayer.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

using KVR::KVRCADRectifyDialog;
using KVR::KVRSetProjectionDialog;

// A DXF of count lines with one more entity each filled by more.
bool WriteDrawing(const QString& path, int count, const std::function<void(OGRLayer*)>& more = {})
{
    return GdalVectorTest::WriteVector("DXF", path.toStdString(), [&](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
        for (int i = 0; i < count; ++i) {
            const QByteArray wkt = QString("LINESTRING (%1 0,%1 100)").arg(i % 101).toLatin1();
            GdalVectorTest::AddFeature(layer, wkt.constData());
        }
        if (more)
            more(layer);
    });
}

// Control points that map the CAD square 0..100 onto longitudes 116..117 and latitudes 39..40.
const double kControlPoints[4][4] = {{0, 0, 116, 39}, {100, 0, 117, 39}, {100, 100, 117, 40}, {0, 100, 116, 40}};

// Scene fixture with the two dialogs, scripted prompt answers and helpers that read drawings back.
// Tests take the layer and dataset counts before a step and compare them afterwards to see that
// nothing was left in the scene.
class CADRectifyTest : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The "另存" button is checked first, then the file prompt; any other prompt gets an empty
        // answer. savePath is read when the prompt comes, so a test may change it between two
        // attempts.
        prompts.SetReply([this](const KVR::KVRPromptRequest& request) -> QVariant {
            if (request.buttons.contains("另存"))
                return QString("另存");
            if (request.kind == KVR::KVRPromptRequest::SaveFile)
                return savePath;
            return QVariant();
        });
    }
    // A dialog that has already been destroyed leaves its QPointer null, and deleting null does
    // nothing.
    void TearDown() override
    {
        delete rectify.data();
        delete projection.data();
    }

    QString Path(const QString& name) const { return sceneEngine.appData.Path() + "/" + name; }
    int DatasetCount() const { return scene->GetDataManager()->GetDataSource()->GetDatasetCount(); }
    int LayerCount() const { return scene->GetLayers()->GetLayerCount(); }

    KVRCADRectifyDialog* OpenRectify(const QString& drawing)
    {
        rectify = new KVRCADRectifyDialog(&engine, nullptr);
        rectify->SetFilePath(drawing);
        return rectify;
    }
    // Goes through the edits as a user would, in the order CAD X, CAD Y, longitude, latitude. A
    // text missing from the list becomes an empty field.
    void AddRow(const QStringList& texts)
    {
        const QList<QLineEdit*> edits = rectify->GetEdits();
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(texts.value(i));
        rectify->SlotAddRow();
    }
    // The count must not exceed 4, the number of rows in kControlPoints. Repeated calls add the
    // same points again.
    void AddControlPoints(int count = 4)
    {
        for (int i = 0; i < count; ++i) {
            QStringList texts;
            for (double value : kControlPoints[i])
                texts << QString::number(value);
            AddRow(texts);
        }
    }
    // Returns null when no button of that object name has the text, and the tests use the result
    // without checking, so a changed caption ends in a crash and not in a failed expectation.
    QPushButton* Button(const QString& text) const
    {
        for (QPushButton* button : rectify->findChildren<QPushButton*>("CADRectifyButton"))
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // The largest feature ID of the drawing as the data manager reads it.
    int64_t MaxFeatureID(const QString& path)
    {
        auto* dataset = dynamic_cast<EKC::EKFeatureDataset*>(
            scene->GetDataManager()->Open(path.toLocal8Bit().constData(), "", 0));
        // -1 stands for a file that does not open as a feature dataset; real results are compared
        // with positive IDs.
        if (!dataset)
            return -1;
        dataset->GetAllFeature();
        const int64_t id = dataset->GetMaxFeatureID();
        // The dataset is taken out again, so that this helper does not disturb the dataset counts
        // its callers compare.
        scene->GetDataManager()->GetDataSource()->RemoveDataset(dataset);
        return id;
    }

    // Every vertex of every feature of the vector file, read with OGR.
    static std::vector<OGRPoint> Vertices(const QString& path)
    {
        std::vector<OGRPoint> points;
        GDALDataset* dataset = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR);
        // A file that cannot be opened gives an empty list, which the caller notices by the number
        // of vertices.
        if (!dataset)
            return points;
        for (OGRLayer* layer : dataset->GetLayers())
            for (auto& feature : *layer)
                if (const OGRGeometry* geometry = feature->GetGeometryRef())
                    AddVertices(geometry, points);
        GDALClose(dataset);
        return points;
    }
    static void AddVertices(const OGRGeometry* geometry, std::vector<OGRPoint>& points)
    {
        // Goes down through collections and polygons to single points. Lines and rings are both
        // simple curves, and a closed one contributes its closing point a second time. Other
        // geometry types add nothing.
        if (const auto* point = dynamic_cast<const OGRPoint*>(geometry)) {
            points.emplace_back(point->getX(), point->getY());
        } else if (const auto* curve = dynamic_cast<const OGRSimpleCurve*>(geometry)) {
            for (int i = 0; i < curve->getNumPoints(); ++i)
                points.emplace_back(curve->getX(i), curve->getY(i));
        } else if (const auto* polygon = dynamic_cast<const OGRPolygon*>(geometry)) {
            AddVertices(polygon->getExteriorRing(), points);
            for (int i = 0; i < polygon->getNumInteriorRings(); ++i)
                AddVertices(polygon->getInteriorRing(i), points);
        } else if (const auto* collection = dynamic_cast<const OGRGeometryCollection*>(geometry)) {
            for (int i = 0; i < collection->getNumGeometries(); ++i)
                AddVertices(collection->getGeometryRef(i), points);
        }
    }

    ScriptedPrompts prompts;
    QString savePath;
    // Guarded pointers, as a dialog may delete itself; the tests use isNull() to tell whether it
    // is still there.
    QPointer<KVRCADRectifyDialog> rectify;
    QPointer<KVRSetProjectionDialog> projection;
};

} // namespace

TEST_F(CADRectifyTest, HandOverNeedsAReadableDrawingOfAtMost5000Features)
{
    // Folders take IDs too, so the line count that gives the ID 5000 is read back first.
    const QString probe = Path("probe.dxf");
    ASSERT_TRUE(WriteDrawing(probe, 100));
    // What the IDs run ahead of the lines. If 100 lines gave a largest ID of 102, the difference
    // would be 2 and 4998 lines would reach 5000.
    const int64_t extra = MaxFeatureID(probe) - 100;
    ASSERT_GE(extra, 0);

    const struct
    {
        const char* name;
        int64_t maxID;
        bool handsOver;
    } cases[] = {{"at.dxf", 5000, true}, {"over.dxf", 5001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString drawing = Path(c.name);
        ASSERT_TRUE(WriteDrawing(drawing, int(c.maxID - extra)));
        // Confirms that the difference found with 100 lines also holds for the large drawing;
        // otherwise the case would not sit exactly on the limit.
        ASSERT_EQ(MaxFeatureID(drawing), c.maxID);
        const int datasets = DatasetCount();
        projection = new KVRSetProjectionDialog(nullptr);
        projection->SetEngine(&engine);
        projection->SetDialogMode(0);
        projection->SetFilePath(drawing);
        QSignalSpy handed(projection.data(), &KVRSetProjectionDialog::SignalOpenCADRectifyDialog);
        QSignalSpy gui(projection.data(), &KVRSetProjectionDialog::SignalSetGUIEnabled);
        prompts.Clear();
        projection->SlotOpenCADRectifyDialog();
        // The drawing has to be opened to count its features, and must be out of the data source
        // again whether it is handed over or refused.
        EXPECT_EQ(DatasetCount(), datasets);
        if (c.handsOver) {
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed[0][0].toString(), drawing);
            ASSERT_EQ(gui.size(), 1);
            // A successful hand-over also asks for the main interface to be disabled; the
            // rectification dialog enables it again when it closes.
            EXPECT_FALSE(gui[0][0].toBool());
            EXPECT_TRUE(prompts.Requests().isEmpty());
        } else {
            EXPECT_TRUE(handed.isEmpty());
            EXPECT_EQ(prompts.Texts(), QStringList{"CAD文件内要素数量大于5000，请减小要素数量再试！"});
        }
        delete projection.data();
    }

    // Bytes that are no drawing do not open.
    const QString dwg = Path("broken.dwg");
    ASSERT_TRUE(TestSupport::WriteFile(dwg, "AC1015 but nothing of a drawing after it"));
    projection = new KVRSetProjectionDialog(nullptr);
    projection->SetEngine(&engine);
    projection->SetFilePath(dwg);
    QSignalSpy handed(projection.data(), &KVRSetProjectionDialog::SignalOpenCADRectifyDialog);
    prompts.Clear();
    projection->SlotOpenCADRectifyDialog();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(prompts.Texts(), QStringList{"CAD文件打开失败！"});
    // The dialog stays open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(projection.isNull());
}

TEST_F(CADRectifyTest, ControlPointsEnableTheFitFromFourRows)
{
    // The path need not exist yet: control points can be entered without the drawing, and only the
    // fit at the end of the test reports it.
    OpenRectify(Path("none.dxf"));
    QLineEdit* cadX = rectify->GetEdits()[0];
    // Typed key by key, since setText() would pass by the validator. The comma and the letter are
    // dropped one at a time, which leaves "-15.25".
    QTest::keyClicks(cadX, "-1,5a.25");
    EXPECT_EQ(cadX->text(), "-15.25");
    cadX->clear();

    AddControlPoints(3);
    EXPECT_EQ(rectify->GetPointTable()->rowCount(), 3);
    EXPECT_FALSE(Button("预览")->isEnabled());
    EXPECT_FALSE(Button("确定")->isEnabled());
    // Adds all four points on top of the first three, so 3 + 4 gives 7 rows and repeated points
    // are accepted.
    AddControlPoints(4);
    EXPECT_EQ(rectify->GetPointTable()->rowCount(), 7);
    EXPECT_TRUE(Button("预览")->isEnabled());
    EXPECT_TRUE(Button("确定")->isEnabled());

    // An empty latitude adds nothing and keeps what was typed.
    AddRow({"1", "2", "116.5", ""});
    EXPECT_EQ(prompts.Texts(), QStringList{"坐标不可为空！请完整输入坐标对后再添加控制点。"});
    EXPECT_EQ(rectify->GetPointTable()->rowCount(), 7);
    QStringList typed;
    for (QLineEdit* edit : rectify->GetEdits())
        typed << edit->text();
    EXPECT_EQ(typed, QStringList({"1", "2", "116.5", ""}));

    // Deleting down to three rows disables the fit again.
    for (int i = 0; i < 4; ++i) {
        // Deleting works on the current row, so one is chosen before each call. Four deletions
        // take the 7 rows down to 3.
        rectify->GetPointTable()->setCurrentCell(0, 0);
        rectify->SlotDeleteRow();
    }
    EXPECT_EQ(rectify->GetPointTable()->rowCount(), 3);
    EXPECT_FALSE(Button("预览")->isEnabled());
    EXPECT_FALSE(Button("确定")->isEnabled());

    // The drawing does not exist: the fit reports it and adds no layer.
    AddControlPoints(1);
    prompts.Clear();
    rectify->SlotPreview();
    EXPECT_EQ(prompts.Texts(), QStringList{"CAD文件打开失败！"});
    EXPECT_EQ(rectify->GetPreviewLayer(), nullptr);
}

TEST_F(CADRectifyTest, PickingMovesOneMarkerAndClosingCleansUp)
{
    const QString drawing = Path("square.dxf");
    ASSERT_TRUE(WriteDrawing(drawing, 10));
    OpenRectify(drawing);
    QSignalSpy gui(rectify.data(), &KVRCADRectifyDialog::SignalSetGUIEnabled);
    const int layers = LayerCount();
    const int datasets = DatasetCount();

    // Clicks before picking starts only record the point.
    rectify->SlotGetScreenPoint(EKC::EKPoint2i(400, 300));
    EXPECT_EQ(rectify->GetMarker(), nullptr);
    Button("获取经纬度")->click();
    // Picking switches the window to selecting, and the button stays disabled until a point has
    // been picked.
    EXPECT_EQ(engine.window->GetAction(), EKC::EKEA_SELECT);
    EXPECT_FALSE(Button("获取经纬度")->isEnabled());
    rectify->SlotGetScreenPoint(EKC::EKPoint2i(400, 300));
    // The second click moves the marker of the first; the search by name below must find one
    // "Point", not two.
    rectify->SlotGetScreenPoint(EKC::EKPoint2i(410, 300));
    ASSERT_NE(rectify->GetMarker(), nullptr);
    EXPECT_EQ(rectify->GetMarker()->GetName(), EKC::EKString("Point"));
    EKC::EKFeatureList markers;
    scene->GetMemoryLayer()->GetFeatureByName(markers, "Point", true);
    EXPECT_EQ(markers.GetCount(), 1);
    EXPECT_TRUE(Button("获取经纬度")->isEnabled());
    const QString lon = rectify->GetEdits()[2]->text();
    // Counts the digits after the decimal point: a text of 14 characters with the point at index 3
    // has 14 - 3 - 1 = 10 of them.
    EXPECT_EQ(lon.size() - lon.indexOf('.') - 1, 10) << lon.toStdString();

    AddControlPoints();
    rectify->SlotPreview();
    // A second preview replaces the first, so one layer and one dataset more than at the start are
    // expected, not two.
    rectify->SlotPreview();
    EXPECT_EQ(LayerCount(), layers + 1);
    EXPECT_EQ(DatasetCount(), datasets + 1);
    ASSERT_NE(rectify->GetPreviewLayer(), nullptr);

    // Closing has to undo everything the dialog put into the scene: the window's action, the
    // preview layer with its dataset, and the marker.
    rectify->close();
    EXPECT_EQ(engine.window->GetAction(), EKC::EKEA_NONE);
    EXPECT_EQ(LayerCount(), layers);
    EXPECT_EQ(DatasetCount(), datasets);
    // Empties the list from the first search, so the count that follows belongs to the second one
    // alone.
    markers.Release();
    scene->GetMemoryLayer()->GetFeatureByName(markers, "Point", true);
    EXPECT_EQ(markers.GetCount(), 0);
    ASSERT_EQ(gui.size(), 1);
    EXPECT_TRUE(gui[0][0].toBool());
}

TEST_F(CADRectifyTest, SavedKmlPlacesTheDrawingByTheControlPoints)
{
    // The started program reads CAD points and texts (as markers); the bare scene does not.
    const bool loadedPoints = EKC::EKFile::IsLoadCADPoint();
    EKC::EKFile::SetLoadCADPoint(true);
    // The setting is static and shared by later tests. The guard puts it back even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([loadedPoints] { EKC::EKFile::SetLoadCADPoint(loadedPoints); });
    const QString drawing = Path("mixed.dxf");
    ASSERT_TRUE(WriteDrawing(drawing, 0, [](OGRLayer* layer) {
        GdalVectorTest::AddFeature(layer, "LINESTRING (0 0,100 0,100 100,0 100,0 0)");
        GdalVectorTest::AddFeature(layer, "LINESTRING (50 50,60 60)");
        GdalVectorTest::AddFeature(layer, "POINT (25 75)");
        GdalVectorTest::AddFeature(layer, "POINT (80 20)", [](OGRFeature* feature) {
            // The label style makes this point a text entity in the drawing, so both ways of
            // becoming a marker are covered.
            feature->SetStyleString("LABEL(f:\"Arial\",t:\"Gate\",p:5)");
        });
    }));
    OpenRectify(drawing);
    AddControlPoints();
    const int layers = LayerCount();
    const int datasets = DatasetCount();
    QSignalSpy added(rectify.data(), &KVRCADRectifyDialog::SignalAddLayerToScene);

    // A folder below a regular file cannot be written, not even by root.
    ASSERT_TRUE(TestSupport::WriteFile(Path("file.txt"), "x"));
    savePath = Path("file.txt/out.kml");
    rectify->SlotCADRectify();
    // After a failed save the dialog stays open with its four control points, nothing is
    // announced, and the layers and datasets are as before.
    EXPECT_TRUE(prompts.Texts().contains("CAD配准结果保存失败，请检查保存路径！"));
    EXPECT_TRUE(added.isEmpty());
    ASSERT_FALSE(rectify.isNull());
    EXPECT_EQ(rectify->GetPointTable()->rowCount(), 4);
    EXPECT_EQ(LayerCount(), layers);
    EXPECT_EQ(DatasetCount(), datasets);

    // The second attempt uses the same dialog and points with only the path changed, so it also
    // shows that the failure left the dialog usable.
    savePath = Path("placed.kml");
    rectify->SlotCADRectify();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toStringList(), QStringList{savePath});
    // The dialog only announces the saved path by signal; it adds no layer of its own and leaves
    // no dataset open.
    EXPECT_EQ(LayerCount(), layers);
    EXPECT_EQ(DatasetCount(), datasets);

    const std::vector<OGRPoint> vertices = Vertices(savePath);
    // The square, the short line, the point and the text.
    ASSERT_EQ(vertices.size(), 9u);
    bool centre = false;
    for (const OGRPoint& point : vertices) {
        EXPECT_GE(point.getX(), 116.0 - 1e-9);
        EXPECT_LE(point.getX(), 117.0 + 1e-9);
        EXPECT_GE(point.getY(), 39.0 - 1e-9);
        EXPECT_LE(point.getY(), 40.0 + 1e-9);
        // The short line starts at CAD (50, 50), the middle of the square, which maps to 116 + 50
        // / 100 = 116.5 and 39 + 50 / 100 = 39.5. The bounds alone would also pass for a drawing
        // squeezed into one corner.
        centre |= std::fabs(point.getX() - 116.5) < 1e-6 && std::fabs(point.getY() - 39.5) < 1e-6;
    }
    EXPECT_TRUE(centre);
}
