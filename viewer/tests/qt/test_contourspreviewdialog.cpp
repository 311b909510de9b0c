// Contours of the terrain in view over an analytic cone: the grid chosen for the region, the
// Surfer grid file, labels, the smoothing run on a hidden layer, and what closing leaves.
#include "operatefixture.h"
#include "linestylevalues.h"
#include "regionshapes.h"

#include "dialog/kvrcontourspreviewdialog.h"
#include "thread/kvrsetcontourslinessmooththread.h"

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekggrid.h"
#include "eklayers.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <set>

using KVR::KVRContoursPreviewDialog;

namespace {

// Applied to longitude and latitude alike, so the cone is round in degrees and its contours are
// circles in the lon/lat plane.
constexpr double kMetresPerDegree = RegionShapes::kRadius * RegionShapes::kDegree;

// Borrowed pointers into one layer's features, sorted by kind. Nothing here deletes them, and they
// are of use only while the layer keeps those features.
struct LayerContent
{
    std::vector<const EKC::EKGeoPolyline3D*> lines;
    std::vector<EKC::EKFeature*> markers;
};

// Sorts the layer's features by their geometry type. Features without a geometry, or with one of
// another type, are skipped; the type check is what makes the cast to a polyline valid.
LayerContent ContentOf(EKC::EKLayer* layer)
{
    LayerContent content;
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, false);
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKGeometry* geometry = features[i]->GetGeometry();
        if (geometry && geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE)
            content.lines.push_back(static_cast<const EKC::EKGeoPolyline3D*>(geometry));
        else if (geometry && geometry->GetType() == EKC::EKGeometry::GEO_MARKER)
            content.markers.push_back(features[i]);
    }
    return content;
}

class ContoursPreview : public OperateTest::OperateFixture
{
protected:
    // The base SetUp must run first, since the scene is used right after it. The cone stands at
    // the middle of the region: with a 200 m peak it reaches 0 at 4,000 m, inside the region's
    // longer half of 6,000 m. The memory layer is made the destination so that tests can tell
    // whether the dialog puts it back.
    void SetUp() override
    {
        OperateFixture::SetUp();
        region.reset(RegionShapes::RectangleOfChords(12000.0, 7500.0));
        const EKC::EKRect2d bounds = region->GetGeoBounds();
        SetCone((bounds.left + bounds.right) / 2, (bounds.bottom + bounds.top) / 2, 200.0);
        scene->SetDestLayerFeatureAdd(scene->GetMemoryLayer());
    }

    // The dialog goes before the base fixture takes down what it works on. If a test has already
    // deleted it, the QPointer is null and the delete does nothing.
    void TearDown() override
    {
        delete dialog.data();
        OperateFixture::TearDown();
    }

    // A cone of that peak falling 1 m every 20 m.
    void SetCone(double lon, double lat, double peak)
    {
        // Captures by value, because the provider is called long after SetCone has returned.
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([=](double x, double y) {
            const double d = std::hypot((x - lon) * kMetresPerDegree, (y - lat) * kMetresPerDegree);
            // With a peak of 200, a point 2,000 m away is 200 - 2000 / 20 = 100 m high; from 4,000
            // m outwards the ground is flat at 0.
            return std::max(0.0, peak - d / 20.0);
        });
    }

    // The signals are connected before the engine and region are set, so what those calls emit is
    // recorded too: the first test finds code 0117 straight after Open. The dialog is not shown
    // here; a test that depends on visibility calls show() itself.
    KVRContoursPreviewDialog* Open()
    {
        dialog = new KVRContoursPreviewDialog(window);
        QObject::connect(dialog, &KVRContoursPreviewDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { records << code; });
        QObject::connect(dialog, &KVRContoursPreviewDialog::SignalSetGUIEnabled,
                         [this](bool on) { guiEnabled << on; });
        dialog->SetEngine(&engine);
        dialog->SetGeometry(region.get());
        return dialog;
    }

    // The preview layer turning visible is the sign that the smoothing result has arrived. The
    // null check covers a dialog that has no preview layer, which then simply keeps waiting.
    bool WaitForSmoothing()
    {
        return WaitUntil([this] {
            return dialog->GetPreviewLayer() && dialog->GetPreviewLayer()->IsVisible();
        });
    }

    // Compared before and after a preview, to see that the dataset it adds is removed again.
    int Datasets() const { return scene->GetDataManager()->GetDataSource()->GetDatasetCount(); }

    // The dialog gets only a raw pointer to this polygon. TearDown deletes the dialog before the
    // members are destroyed, so the polygon outlives it.
    std::unique_ptr<EKC::EKGeoPolygon3D> region;
    QPointer<KVRContoursPreviewDialog> dialog;
    QStringList records;
    QList<bool> guiEnabled;
};

TEST_F(ContoursPreview, ARegionGetsAGridOfAboutTenThousandPointsWrittenSouthFirst)
{
    Open();
    // 12,000 × 7,500 m: ceil(sqrt(9e7 / 1e4)) = 95 m, 126 × 78 points.
    EXPECT_EQ(dialog->GetDensityEdit()->text(), QStringLiteral("95"));
    // 12000 / 95 = 126.3 and 7500 / 95 = 78.9, both rounded down, which gives 9,828 points.
    EXPECT_EQ(dialog->GetCountEdit()->text(), QString::number(126 * 78));
    EXPECT_FALSE(dialog->GetCountEdit()->isEnabled());
    EXPECT_EQ(dialog->GetLengthLabel()->text(), QStringLiteral("12000"));
    EXPECT_EQ(dialog->GetWidthLabel()->text(), QStringLiteral("7500"));
    EXPECT_EQ(dialog->GetUsedColumns(), 126);
    EXPECT_EQ(dialog->GetUsedRows(), 78);
    EXPECT_EQ(dialog->GetIntervalEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog->GetLevelCountEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(records, QStringList{"0117"});

    QFile file(dialog->GetGridFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dialog->GetGridFilePath().toStdString();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("高程点_tmp.grd"));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Five header lines, 78 rows and the empty piece after the final line break.
    ASSERT_EQ(lines.size(), 78 + 5 + 1);
    EXPECT_EQ(lines[0], "DSAA");
    EXPECT_EQ(lines[1], "126 78 ");
    const EKC::EKRect2d bounds = region->GetGeoBounds();
    EXPECT_EQ(lines[2], QString("%1 %2 ").arg(bounds.left).arg(bounds.right).toLatin1());
    EXPECT_EQ(lines[3], QString("%1 %2 ").arg(bounds.bottom).arg(bounds.top).toLatin1());
    EKC::EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
    // 126 columns have 125 gaps, so the first and last columns lie exactly on the region's west
    // and east edges. This is the second column.
    const double east = bounds.left + (bounds.right - bounds.left) / 125 * 1;
    const QList<QByteArray> south = lines[5].split(' ');
    // Each value is followed by a space, so the split yields one empty piece after the 126
    // numbers.
    ASSERT_EQ(south.size(), 126 + 1);
    EXPECT_EQ(south[0], QByteArray::number(grid->GetHeight(bounds.left, bounds.bottom), 'g', 6));
    EXPECT_EQ(south[1], QByteArray::number(grid->GetHeight(east, bounds.bottom), 'g', 6));
    // Index 82 is the last row, on the north edge; together with lines[5] on the south edge it
    // fixes the row order.
    EXPECT_EQ(lines[77 + 5].split(' ')[0], QByteArray::number(grid->GetHeight(bounds.left, bounds.top), 'g', 6));
    EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(ContoursPreview, LabelsMarkEveryFiftiethVertexAndTheirBoxOnlyHidesThem)
{
    Open();
    ASSERT_TRUE(WaitForSmoothing());
    // Toggling smoothing makes a new preview, here of unsmoothed lines.
    dialog->GetSmoothBox()->setChecked(false);
    EXPECT_EQ(records, (QStringList{"0117", "0117"}));
    EKC::EKLayer* layer = dialog->GetPreviewLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_FALSE(layer->IsEditable());
    EXPECT_FALSE(layer->IsSelectable());
    const LayerContent content = ContentOf(layer);
    // Keeps the comparisons below from passing on an empty or nearly empty layer.
    ASSERT_GT(content.lines.size(), 10u);
    // A multiset, so a vertex labelled twice or shared by two lines has to match in number as well
    // as in position.
    std::multiset<std::tuple<double, double, double>> expected;
    for (const EKC::EKGeoPolyline3D* line : content.lines) {
        ASSERT_EQ(line->GetSubCount(), 1);
        // Starts at vertex 0, so even a short line has a label; a line of 120 vertices has three,
        // at 0, 50 and 100.
        for (int k = 0; k < line->GetSubPntCount(0); k += 50) {
            const EKC::EKPoint3d& p = line->GetPoints(0)[k];
            expected.insert({p.x, p.y, p.z});
        }
    }
    std::multiset<std::tuple<double, double, double>> labelled;
    for (EKC::EKFeature* marker : content.markers) {
        auto* geometry = static_cast<EKC::EKGeoMarker*>(marker->GetGeometry());
        const EKC::EKPoint3d p = geometry->GetPosition();
        labelled.insert({p.x, p.y, p.z});
        EXPECT_EQ(QString::fromLocal8Bit(geometry->GetText().Cstr()), QString::number(p.z, 'g', 6));
        EXPECT_EQ(geometry->GetAltitudeMode(), 0);
    }
    EXPECT_EQ(labelled, expected);

    dialog->GetLabelsBox()->setChecked(false);
    for (EKC::EKFeature* marker : content.markers)
        EXPECT_FALSE(marker->IsVisible());
    dialog->GetLabelsBox()->setChecked(true);
    for (EKC::EKFeature* marker : content.markers)
        EXPECT_TRUE(marker->IsVisible());
    // Unlike the smoothing box, the labels box keeps the layer, which is also why the marker
    // pointers collected earlier can still be used.
    EXPECT_EQ(dialog->GetPreviewLayer(), layer);
}

// The test runs no events of its own between Open and the first checks, so the hidden layer does
// not depend on how fast the thread is.
TEST_F(ContoursPreview, ThePreviewLayerStaysHiddenWhileItsLinesAreSmoothed)
{
    Open();
    EKC::EKLayer* layer = dialog->GetPreviewLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(dialog->GetSmoothThread(), nullptr);
    // Shown only by the end of the run, which reaches the dialog through the event loop.
    EXPECT_FALSE(layer->IsVisible());
    // The hidden layer is already the destination for new features while the thread runs.
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), layer);
    ASSERT_TRUE(WaitForSmoothing());
    EXPECT_TRUE(dialog->GetSmoothThread()->isFinished());
}

TEST_F(ContoursPreview, DensityIntervalAndTheSampleLimit)
{
    Open();
    struct IntervalCase
    {
        const char* text;
        // Null means the count is worked out from the height labels; an empty string means the
        // count field is cleared.
        const char* levels;
    };
    const double highest = dialog->GetHighestLabel()->text().toDouble();
    const double lowest = dialog->GetLowestLabel()->text().toDouble();
    const IntervalCase intervals[] = {
        {"20", nullptr}, {"abc", ""}, {"0", ""}, {"-5", ""}, {"2.5", ""},
    };
    for (const IntervalCase& c : intervals) {
        SCOPED_TRACE(c.text);
        dialog->GetIntervalEdit()->setText(QString::fromUtf8(c.text));
        // The fraction is cut off: a relief of 195 m at 20 m gives 9 levels. The divisor is fixed,
        // so only the "20" row may have null levels.
        const QString expected = c.levels ? QString::fromUtf8(c.levels) : QString::number(int((highest - lowest) / 20));
        EXPECT_EQ(dialog->GetLevelCountEdit()->text(), expected);
    }
    // The loop ended on a rejected text; the analysis below needs a valid interval again.
    dialog->GetIntervalEdit()->setText("20");

    // A denser grid is counted at once but coarsened to at most 30,000 samples when sampled.
    dialog->GetDensityEdit()->setText("10");
    EXPECT_EQ(dialog->GetCountEdit()->text(), QString::number(1200 * 750));
    // Typing changes only the displayed count. The grid in use stays until the analyse button is
    // released.
    EXPECT_EQ(dialog->GetUsedColumns(), 126);
    dialog->GetAnalyseButton()->released();
    // ceil(sqrt(9e7 / 3e4)) = 55 m, and 12000 / 55 and 7500 / 55 rounded down give 218 × 136 =
    // 29,648 samples, just under the limit.
    EXPECT_EQ(dialog->GetUsedColumns(), 218);
    EXPECT_EQ(dialog->GetUsedRows(), 136);
    EXPECT_EQ(dialog->GetCountEdit()->text(), QString::number(1200 * 750));
    // A spacing of 0 cannot be divided by; the count shown is then 4.
    dialog->GetDensityEdit()->setText("0");
    EXPECT_EQ(dialog->GetCountEdit()->text(), QStringLiteral("4"));
}

TEST_F(ContoursPreview, ALowReliefGivesNoIntervalNoRestyleAndNoLayer)
{
    auto* style = new EKC::EKSimplePolygonStyle3D();
    style->SetFillColor(EKC::EKColor3(0.2f, 0.3f, 0.4f, 1.0f));
    region->SetStyleDirectly(style);
    // Must come before Open, which already samples the terrain. With this peak the relief cannot
    // exceed 18 m.
    SetCone(0.0, 0.0, 18.0);
    const int layers = scene->GetLayers()->GetLayerCount();
    Open();
    EXPECT_EQ(dialog->GetIntervalEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->GetLevelCountEdit()->text(), QStringLiteral("10"));
    // Compares the pointer as well as the colour, so both a replaced style and an edited one would
    // show.
    EXPECT_EQ(region->GetStyle(), style);
    EXPECT_EQ(style->GetFillColor(), EKC::EKColor3(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(dialog->GetPreviewLayer(), nullptr);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), scene->GetMemoryLayer());
}

TEST_F(ContoursPreview, ClosingRemovesEveryTraceOfThePreviews)
{
    const QString appDir = QString::fromLocal8Bit(EKC::EKFile::GetAppPath().Cstr());
    // Listed before and after instead of expecting none, so files that were already in the program
    // folder do not fail the test.
    const auto programFolderFiles = [&] {
        return QDir(appDir).entryList({"高程点_tmp.grd", "等高线_tmp*"}, QDir::Files);
    };
    const QStringList before = programFolderFiles();
    struct Case
    {
        const char* name;
        std::function<void(KVRContoursPreviewDialog*)> close;
    };
    // QDialog turns the Escape key into reject(), so both ways out have to clean up.
    const Case cases[] = {
        {"close", [](KVRContoursPreviewDialog* d) { d->close(); }},
        {"escape", [](KVRContoursPreviewDialog* d) { d->reject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        region->SetStyleDirectly(nullptr);
        // Values other than 0, so the zeros expected after closing have to come from the dialog.
        engine.pendingDrawKind = 6;
        engine.toolMode = 2;
        guiEnabled.clear();
        const int datasets = Datasets();
        Open();
        dialog->show();
        // The region is restyled so the contours stay readable.
        auto* restyled = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(region->GetStyle());
        ASSERT_NE(restyled, nullptr);
        EXPECT_EQ(restyled->GetFillColor(), EKC::EKColor3(0.0f, 0.0f, 0.0f, 0.0f));
        const PropertyDialogTest::LineStyleValues outline =
            PropertyDialogTest::LineStyleValuesOf(restyled->GetOutlineStyle());
        ASSERT_TRUE(outline.present);
        EXPECT_NEAR(outline.color.redF(), 0.5, 0.01);
        EXPECT_NEAR(outline.color.greenF(), 1.0, 0.01);
        EXPECT_NEAR(outline.color.blueF(), 0.5, 0.01);
        EXPECT_NEAR(outline.color.alphaF(), 1.0, 0.01);

        // Analysing again makes a second preview, so the path is taken before and after it; the
        // files of both must be gone in the end.
        QStringList files{dialog->GetGridFilePath(), dialog->GetPreviewFilePath()};
        dialog->GetAnalyseButton()->released();
        files << dialog->GetPreviewFilePath();
        const QString folder = dialog->GetTempFolder();
        ASSERT_FALSE(folder.isEmpty());
        // One layer and one added dataset after two previews: the second replaced the first.
        EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 1);
        EXPECT_EQ(Datasets(), datasets + 1);
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), dialog->GetPreviewLayer());
        // Nothing waits for the smoothing here, so the dialog may be closed while the thread still
        // runs. The QPointer turns null once the thread object is deleted.
        QPointer<KVR::KVRSetContoursLinesSmoothThread> thread = dialog->GetSmoothThread();

        c.close(dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(thread.isNull());
        for (const QString& file : files) {
            // An empty path never exists, so without this the next check would prove nothing.
            EXPECT_FALSE(file.isEmpty());
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
            // Cuts off a four-character extension such as .grd, to reach the files that accompany
            // a shapefile.
            const QString stem = file.left(file.size() - 4);
            for (const char* ext : {".dbf", ".prj", ".shx"})
                EXPECT_FALSE(QFile::exists(stem + ext));
        }
        EXPECT_FALSE(QDir(folder).exists());
        EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 0);
        EXPECT_EQ(Datasets(), datasets);
        EXPECT_EQ(region->GetStyle(), nullptr);
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_EQ(engine.toolMode, 0);
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), scene->GetMemoryLayer());
        // Exactly one signal in the whole round, so opening and analysing sent none.
        EXPECT_EQ(guiEnabled, QList<bool>{true});
        EXPECT_EQ(programFolderFiles(), before);
        // Clears the way for the next round, whose Open overwrites the pointer; it does nothing if
        // closing has already deleted the dialog.
        delete dialog.data();
    }
}

} // namespace
