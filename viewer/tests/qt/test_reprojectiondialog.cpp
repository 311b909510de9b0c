// The file reprojection dialog on the real conversion: choosing the files and the target, the
// refusals, the result messages and closing during a conversion.
#include "dialogprobe.h"
#include "gdalrasterfixtures.h"
#include "gdalvectorfixtures.h"
#include "scriptedprompts.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include "dialog/kvrreprojectiondialog.h"
#include "dialog/kvrsetprojectiondialog.h"
#include "thread/kvrreprojectionthread.h"
#include "tool/kvrepsgparsetool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtextedit.h"

#include "ekfile.h"
#include "ekpluginmanager.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <functional>
#include <memory>

using KVR::KVRReprojectionDialog;
using KVR::KVRReprojectionThread;

namespace {

const char* const kFailed = "目标文件投影转换失败";
const char* const kSucceeded = "目标文件投影转换成功！";

// The first coordinate of the first feature of a vector file; false when it has none.
bool FirstVectorPoint(const QString& path, double& x, double& y)
{
    // The path goes to GDAL as UTF-8, and deleting the dataset through the pointer closes the file
    // again.
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!dataset || dataset->GetLayerCount() == 0)
        return false;
    OGRLayer* layer = dataset->GetLayer(0);
    layer->ResetReading();
    // GetNextFeature hands its feature to the caller. Declared after the dataset, the feature is
    // released first, while its layer still exists.
    std::unique_ptr<OGRFeature> feature(layer->GetNextFeature());
    if (!feature || !feature->GetGeometryRef())
        return false;
    OGRPoint point;
    // wkbFlatten drops the Z and M variants, so a 3D point also takes this branch. Other shapes
    // answer with their centroid, not their first vertex: LINESTRING (116.9 30,117.1 30) stands
    // for about 117 30, which lets one range of expected coordinates serve the point and the
    // drawing.
    if (wkbFlatten(feature->GetGeometryRef()->getGeometryType()) == wkbPoint)
        point = *feature->GetGeometryRef()->toPoint();
    else
        feature->GetGeometryRef()->Centroid(&point);
    x = point.getX();
    y = point.getY();
    return true;
}

// The west edge of a raster file; false when it does not open.
bool RasterWest(const QString& path, double& x, double& y)
{
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    double transform[6];
    // A raster that opens but has no geotransform also gives false, so the caller never reads an
    // unset array.
    if (!dataset || dataset->GetGeoTransform(transform) != CE_None)
        return false;
    // Elements 0 and 3 of a geotransform are the outer corner of the first pixel, so y is the
    // north edge and not the centre of the image.
    x = transform[0];
    y = transform[3];
    return true;
}

// Drives one dialog at a time without a user. The tests set inputFile, outputFile and buttonAnswer
// before the call that raises a prompt, and read the outcome from the prompts, the records and the
// written files.
class ReprojectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
        // The reply reads the members at the moment of each prompt, so a test can change its
        // answer between two steps without installing a new reply.
        prompts.SetReply([this](const KVR::KVRPromptRequest& request) -> QVariant {
            switch (request.kind) {
            case KVR::KVRPromptRequest::OpenFile:
                return inputFile;
            case KVR::KVRPromptRequest::SaveFile:
                return outputFile;
            default:
                // A prompt that lists no buttons is answered with 0, all others with the text of
                // the button to press.
                return request.buttons.isEmpty() ? QVariant(0) : QVariant(buttonAnswer);
            }
        });
    }
    void TearDown() override
    {
        // The dialog goes before the fixture's members do, because its prompts and its record
        // signal still lead into them. If it has already deleted itself the pointer is null and
        // the delete does nothing.
        delete dialog.data();
        RunDeferredDeletes();
    }

    QString Path(const QString& name) const { return appData.Path() + "/" + name; }

    // A new dialog in place of the last one.
    KVRReprojectionDialog* Open()
    {
        delete dialog.data();
        dialog = new KVRReprojectionDialog(nullptr);
        QObject::connect(dialog.data(), &KVR::KVRBaseDialog::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             records << QStringList{operation, status, target};
                         });
        return dialog;
    }

    // Picks the input, the output and the target system through the dialog's own steps.
    void Choose(const QString& input, const QString& output, const QString& epsg)
    {
        // Both answers must stand before the slots run, since the slots ask for the files while
        // they execute.
        inputFile = input;
        outputFile = output;
        // The order is fixed: the output is refused without an input, and the target is refused
        // without an output.
        dialog->SlotChooseInputFile();
        dialog->SlotChooseOutputFile();
        dialog->SlotChooseTargetProjection();
        // The projection dialog is still there as a child when the slot returns, so it can be
        // filled in from here. A failed assertion leaves only this helper, not the calling test.
        auto* chooser = dialog->findChild<KVR::KVRSetProjectionDialog*>();
        ASSERT_NE(chooser, nullptr);
        chooser->SlotInputedEPSGCode(epsg);
        chooser->SlotSaveChanges();
        // Deletions queued by closing the chooser are carried out now, before a conversion starts.
        RunDeferredDeletes();
    }

    bool RunToEnd()
    {
        // The end is awaited in two stages, because the thread can stop before the dialog has
        // handled its result. The second stage ends when the start button is back, as after a
        // failure, or when the success message is there. A success message left from an earlier
        // run would end it too early, so clear the prompts between runs. Both stages accept a
        // dialog that has deleted itself.
        dialog->SlotStartReprojection();
        return WaitUntil([this] { return !dialog || !dialog->GetWorker()->isRunning(); }) &&
               WaitUntil([this] { return !dialog || dialog->GetStartButton()->isVisibleTo(dialog) ||
                                         Messages().contains(kSucceeded); });
    }

    QStringList Messages() const { return prompts.MessageTexts(); }

    QString LonLatShapefile(const QString& name)
    {
        const QString path = Path(name);
        const OGRSpatialReference ref = GdalVectorTest::MakeRef("+proj=longlat +datum=WGS84 +no_defs");
        EXPECT_TRUE(GdalVectorTest::WriteVector("ESRI Shapefile", path.toStdString(), [&](GDALDataset* dataset) {
            OGRLayer* layer = dataset->CreateLayer("points", const_cast<OGRSpatialReference*>(&ref), wkbPoint, nullptr);
            GdalVectorTest::AddFeature(layer, "POINT (117 30)");
        }));
        return path;
    }

    QString LonLatDrawing(const QString& name)
    {
        const QString path = Path(name);
        EXPECT_TRUE(GdalVectorTest::WriteVector("DXF", path.toStdString(), [](GDALDataset* dataset) {
            OGRLayer* layer = dataset->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
            GdalVectorTest::AddFeature(layer, "LINESTRING (116.9 30,117.1 30)");
        }));
        // The drawing's layer is created without a reference, so the system is written beside it
        // in the ESRI form of WKT: in.dxf gets in.prj.
        OGRSpatialReference ref = GdalRasterTest::Reference("EPSG:4326");
        ref.morphToESRI();
        EXPECT_TRUE(GdalRasterTest::WriteText(QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() +
                                                  ".prj",
                                              GdalRasterTest::ToWkt(ref)));
        return path;
    }

    QString LonLatRaster(const QString& name, const char* driver, int size = 32, const std::string& srs = "EPSG:4326")
    {
        const QString path = Path(name);
        GdalRasterTest::RasterSpec spec;
        spec.nWidth = spec.nHeight = size;
        spec.eType = GDT_Byte;
        spec.strSrs = srs;
        // The raster covers 116.9 to 117.1 east and 29.9 to 30.1 north whatever its size: 32
        // pixels give steps of 0.00625 degrees, 3000 pixels only more work. The row step is
        // negative because rows run south from the top edge.
        const double transform[6] = {116.9, 0.2 / size, 0.0, 30.1, 0.0, -0.2 / size};
        std::copy(transform, transform + 6, spec.transform);
        // The remainder keeps the values within 0 to 199, which fits a byte.
        spec.value = [](int, int column, int row) { return double((column + row) % 200); };
        EXPECT_TRUE(GdalRasterTest::MakeRaster(path, driver, spec));
        return path;
    }

    TestSupport::TempAppData appData;
    ScriptedPrompts prompts;
    // Turns null when the dialog deletes itself, which is how the tests see that it has closed.
    QPointer<KVRReprojectionDialog> dialog;
    QString inputFile;
    QString outputFile;
    QString buttonAnswer = QStringLiteral("确定");
    QList<QStringList> records;
};

} // namespace

TEST_F(ReprojectionTest, ConvertsEachKindIntoTheTargetSystem)
{
    using Maker = std::function<QString()>;
    using Reader = std::function<bool(const QString&, double&, double&)>;
    struct Case
    {
        const char* suffix;
        Maker make;
        Reader read;
    };
    const Case cases[] = {
        {".shp", [this] { return LonLatShapefile("in.shp"); }, FirstVectorPoint},
        {".dxf", [this] { return LonLatDrawing("in.dxf"); }, FirstVectorPoint},
        {".tif", [this] { return LonLatRaster("in.tif", "GTiff"); }, RasterWest},
        {".img", [this] { return LonLatRaster("in.img", "HFA"); }, RasterWest},
    };
    // One recorder spans all four rounds, so the single URL expected at the end also shows that
    // the rounds answered with "确定" opened no folder.
    UrlOpenRecorder opened("file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        prompts.Clear();
        records.clear();
        Open();
        const QString input = c.make();
        const QString output = Path(QString("out/result%1").arg(c.suffix));
        // The output folder has to exist before the conversion. mkpath also succeeds when it is
        // already there, as in the later rounds.
        ASSERT_TRUE(QDir().mkpath(Path("out")));
        // The comparison goes through QString and so compares the text, not the two pointers.
        buttonAnswer = c.suffix == QString(".shp") ? "打开文件所在位置" : "确定";
        Choose(input, output, "4547");
        EXPECT_FALSE(dialog->GetSourceProjectionText()->toPlainText().isEmpty());
        EXPECT_EQ(dialog->GetTargetProjectionText()->toPlainText(), KVR::KVREPSGParseTool::GetProjectionByEPSG("4547"));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(Messages(), QStringList{kSucceeded});
        double x = 0.0;
        double y = 0.0;
        ASSERT_TRUE(c.read(output, x, y));
        // CGCS2000 3-degree zone of 114E: 117E lies about 290 km east of the 500 km false easting.
        EXPECT_GT(x, 700000.0);
        // The range is wide enough for the point, the line's centroid and the raster's corner at
        // 116.9, about 780 km, yet it rejects coordinates left in degrees and swapped axes, where
        // x would be above 3 million.
        EXPECT_LT(x, 900000.0);
        EXPECT_GT(y, 3000000.0);
        ASSERT_FALSE(records.isEmpty());
        // A success is recorded with "01" and the suffix of the file. Only the last record is
        // compared, so earlier ones may exist.
        EXPECT_EQ(records.last(), (QStringList{"0218", "01", c.suffix}));
        RunDeferredDeletes();
        // After a success the dialog deletes itself, so the next round's Open starts from a null
        // pointer.
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(opened.Opened(), QList<QUrl>{QUrl::fromLocalFile(Path("out"))});
}

TEST_F(ReprojectionTest, ShapefileOutputOffersOnlyItsOwnSuffix)
{
    Open();
    inputFile = LonLatShapefile("points.shp");
    outputFile = Path("copy.shp");
    dialog->SlotChooseInputFile();
    dialog->SlotChooseOutputFile();
    // Requests are kept in the order they were asked: the input prompt comes first, the output
    // prompt last.
    const KVR::KVRPromptRequest& save = prompts.Requests().last();
    EXPECT_EQ(save.kind, KVR::KVRPromptRequest::SaveFile);
    EXPECT_EQ(save.filter, "支持格式(*.shp)");
    EXPECT_EQ(dialog->GetOutputPathEdit()->text(), outputFile);
    const KVR::KVRPromptRequest& open = prompts.Requests().first();
    EXPECT_EQ(open.filter, "支持格式(*.tif *.tiff *.img *.shp *.dxf)");
}

TEST_F(ReprojectionTest, MissingChoicesAreRefusedInOrder)
{
    Open();
    struct Step
    {
        std::function<void()> act;
        const char* message;
    };
    // The steps share one dialog and build on each other: each later refusal needs the choices
    // made by the steps before it, so they cannot be reordered or run alone.
    const Step steps[] = {
        {[this] { dialog->SlotStartReprojection(); }, "请选择输入文件"},
        {[this] { dialog->SlotChooseOutputFile(); }, "请选择输入文件"},
        {[this] {
             inputFile = LonLatShapefile("p.shp");
             dialog->SlotChooseInputFile();
             dialog->SlotStartReprojection();
         },
         "请选择输出文件"},
        {[this] { dialog->SlotChooseTargetProjection(); }, "请选择输出文件"},
        {[this] {
             outputFile = Path("q.shp");
             dialog->SlotChooseOutputFile();
             dialog->SlotStartReprojection();
         },
         "请选择目标投影"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        prompts.Clear();
        step.act();
        EXPECT_EQ(Messages(), QStringList{step.message});
        // A refusal must neither start the worker nor leave a record.
        EXPECT_FALSE(dialog->GetWorker()->isRunning());
        EXPECT_TRUE(records.isEmpty());
    }

    // A file without a coordinate system is not taken.
    prompts.Clear();
    // An empty reference string makes a raster without a coordinate system.
    inputFile = LonLatRaster("plain.tif", "GTiff", 16, "");
    dialog->SlotChooseInputFile();
    EXPECT_EQ(Messages(), QStringList{"您选择的文件不包含投影信息，无法转换，请检查数据。"});
    // The refused file does not replace the input chosen earlier.
    EXPECT_EQ(dialog->GetInputPathEdit()->text(), Path("p.shp"));
}

TEST_F(ReprojectionTest, FailedConversionGivesTheButtonsBack)
{
    Open();
    // A regular file stands where the output's folder should be, so the output cannot be created.
    // All choices are still accepted, and the failure arises in the conversion itself.
    const QString file = Path("file.txt");
    ASSERT_TRUE(GdalRasterTest::WriteText(file, "a regular file"));
    Choose(LonLatRaster("in.tif", "GTiff"), file + "/out.tif", "4547");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Messages(), QStringList{kFailed});
    EXPECT_TRUE(dialog->GetStartButton()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->GetCancelButton()->isVisibleTo(dialog));
    // The bar's text stays at 100 percent even after a failure, while the thread's shared fraction
    // is back at 0 for the next run.
    EXPECT_EQ(dialog->GetProgressBar()->format(), "转换进度:100.00%");
    EXPECT_EQ(KVRReprojectionThread::Fraction(), 0.0);
    EXPECT_FALSE(QFileInfo::exists(file + "/out.tif"));

    // "取消" records and closes.
    QSignalSpy destroyed(dialog.data(), &QObject::destroyed);
    dialog->SlotCancel();
    // Leaving by the cancel button is recorded with "03", where a success has "01".
    EXPECT_EQ(records.last(), (QStringList{"0218", "03", ".tif"}));
    RunDeferredDeletes();
    EXPECT_EQ(destroyed.size(), 1);
}

TEST_F(ReprojectionTest, ClosingDuringAConversionStopsItWithoutAMessage)
{
    Open();
    const QString output = Path("big_out.tif");
    // Nine million pixels keep the worker busy long enough to be caught running. With a small
    // raster the conversion could be over before close() is called.
    Choose(LonLatRaster("big.tif", "GTiff", 3000), output, "4547");
    prompts.Clear();
    // The question is answered inside close(), so the reply has to be set before it.
    buttonAnswer = "继续退出";
    dialog->SlotStartReprojection();
    ASSERT_TRUE(dialog->GetWorker()->isRunning());
    EXPECT_TRUE(dialog->close());
    const QString question = "当前正在进行投影转换请稍后退出！点击继续退出会自动关闭当前窗口，点击取消返回。";
    EXPECT_EQ(Messages(), QStringList{question});
    EXPECT_TRUE(KVRReprojectionThread::CancelRequest());
    // Zero is how a GDAL progress callback asks for the operation to stop. The flag behind it is
    // static and not tied to one dialog.
    EXPECT_EQ(KVRReprojectionThread::Progress(0.5, "", nullptr), 0);
    RunDeferredDeletes();
    // Events queued by the stopped worker are delivered before the messages are compared again, so
    // a late result message would show up here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Messages(), QStringList{question});
    // A stopped conversion leaves no partial output behind.
    EXPECT_FALSE(QFileInfo::exists(output));

    // The next conversion starts un-cancelled.
    prompts.Clear();
    buttonAnswer = "确定";
    Open();
    Choose(LonLatRaster("small.tif", "GTiff"), Path("small_out.tif"), "4547");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Messages(), QStringList{kSucceeded});
    EXPECT_TRUE(QFileInfo::exists(Path("small_out.tif")));
}

TEST_F(ReprojectionTest, CancellingTheClosePromptKeepsTheConversion)
{
    Open();
    Choose(LonLatRaster("in.tif", "GTiff", 3000), Path("kept.tif"), "4547");
    // This button's text has a space in the middle and must match exactly.
    buttonAnswer = "取 消";
    dialog->SlotStartReprojection();
    EXPECT_FALSE(dialog->close());
    EXPECT_FALSE(dialog.isNull());
    // The result message of the running conversion is answered with this, no longer with the
    // refusal to close.
    buttonAnswer = "确定";
    // RunToEnd cannot be used, as it would start the conversion a second time. Waiting for either
    // result lets a failure end the wait at once.
    ASSERT_TRUE(WaitUntil([this] { return Messages().contains(kSucceeded) || Messages().contains(kFailed); }, 60000));
    // The prompts are not cleared in between, so the question and the result are both in the list,
    // in that order.
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[0].startsWith("当前正在进行投影转换"));
    EXPECT_EQ(Messages()[1], kSucceeded);
    EXPECT_TRUE(QFileInfo::exists(Path("kept.tif")));
}
