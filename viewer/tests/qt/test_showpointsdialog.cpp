// Text point lists to KML: the line rules, the written placemarks read back with OGR, the result
// question and the failures.
#include "scenetreefixture.h"

#include "dialog/kvrshowpointsdialog.h"
#include "tool/kvrpointlist.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>

using namespace KVR;

namespace {

// Drives the point list dialog from text file to KML and checks the parsing helpers below it. The
// two plain tests feed single lines and point sets straight to the helpers. The fixture tests
// press the dialog's own buttons, while a reply hook answers the file choosers and the closing
// question from the fixture's fields. What the dialog wrote is then opened again through GDAL, so
// the checks rest on an independent reader of the format. Prompts, emitted signals and recorded
// operation codes show which path the dialog took.
struct Placemark
{
    QString name;
    double x, y, z;
    QString altitudeMode;
    QString icon;
};

// The placemarks of a KML file as GDAL's LIBKML or KML driver reads them.
bool ReadPlacemarks(const QString& path, QList<Placemark>& out, int& layers)
{
    // Open returns null when no registered driver accepts the file, so GDALAllRegister must have
    // run first; the fixture's SetUp does that.
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return false;
    layers = ds->GetLayerCount();
    for (int l = 0; l < layers; ++l) {
        OGRLayer* layer = ds->GetLayer(l);
        for (auto& feature : *layer) {
            Placemark p;
            // GetFieldIndex gives -1 for a field the driver does not offer. The text then becomes
            // an empty string, and the comparison in the test fails instead of the reader.
            const int name = feature->GetFieldIndex("Name");
            p.name = name >= 0 ? QString::fromUtf8(feature->GetFieldAsString(name)) : QString();
            const int mode = feature->GetFieldIndex("altitudeMode");
            p.altitudeMode = mode >= 0 ? QString::fromUtf8(feature->GetFieldAsString(mode)) : QString();
            // The geometry belongs to the feature, which lives for one turn of the loop, so the
            // coordinates are copied out below. A feature without geometry makes the whole read
            // fail, though placemarks appended before it stay in the list.
            const OGRPoint* point = feature->GetGeometryRef() ? feature->GetGeometryRef()->toPoint() : nullptr;
            if (!point)
                return false;
            p.x = point->getX();
            p.y = point->getY();
            p.z = point->getZ();
            out.append(p);
        }
    }
    return true;
}

// Adds a dialog wired to the started scene's engine, with scripted answers to its prompts. The
// reply hook reads input, output and previewAnswer when a prompt comes up, so a test can change
// them up to the click that raises it.
class ShowPointsTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        // A fatal failure in the base SetUp returns here normally, so it has to be asked for;
        // otherwise the dialog would be built on a scene that did not start.
        if (HasFatalFailure())
            return;
        GDALAllRegister();
        reply = [this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::OpenFile)
                return input;
            if (request.kind == KVRPromptRequest::SaveFile)
                return output;
            // The file choosers are handled above, so a request with buttons that gets this far is
            // a question. Its button texts are kept for the test, and the answer is an index: 0
            // takes the preview, 1 declines it.
            if (!request.buttons.isEmpty()) {
                asked = request.buttons;
                return previewAnswer;
            }
            return 0;
        };
        dialog = new KVRShowPointsDialog(nullptr);
        dialog->SetEngine(&engine);
        QObject::connect(dialog.data(), &KVRShowPointsDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { recorded << code; });
    }
    void TearDown() override
    {
        // The dialog has no parent and was given the engine, so it is deleted before the base
        // class takes the scene down. The QPointer is null if the dialog was not made or is
        // already gone, and deleting null does nothing.
        delete dialog.data();
        StartedTreeTest::TearDown();
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = Path(name);
        QFile file(path);
        // EXPECT is needed here because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a path. The file is closed and flushed by its destructor
        // on return, before the dialog reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Picks both files and presses "确定".
    void Run(const QString& in, const QString& out)
    {
        input = in;
        output = out;
        dialog->GetInputButton()->click();
        dialog->GetOutputButton()->click();
        // Drops the prompts of the two file choosers, so PromptTexts afterwards holds just what
        // pressing OK brought up.
        prompts.clear();
        dialog->GetOkButton()->click();
    }

    QStringList PromptTexts() const
    {
        QStringList texts;
        for (const KVRPromptRequest& r : prompts)
            texts << r.text;
        return texts;
    }

    QPointer<KVRShowPointsDialog> dialog;
    QString input;
    QString output;
    QVariant previewAnswer = 0;
    QStringList recorded;
    QStringList asked;
};

} // namespace

// A line is counted when it holds at least one field and recognised when it also gives a usable
// point. Commas, semicolons and spaces all separate, and a run of them acts as one: "1 ; 2 ,3 ;;
// Name extra" gives 1, 2, 3 and "Name", with "extra" ignored. A missing elevation reads as 0.
// Longitude 200 and latitude -91 are out of range, so those lines count but are not recognised.
TEST(ShowPointsLines, SplittingAndRecognising)
{
    struct Case
    {
        const char* line;
        bool counted;
        bool recognised;
        double lon, lat, ele;
        const char* name;
    };
    const Case cases[] = {
        {"116.39, 39.91, 50, Tower", true, true, 116.39, 39.91, 50, "Tower"},
        {"116.39;39.91;0", true, true, 116.39, 39.91, 0, ""},
        {"116.39,39.91", true, true, 116.39, 39.91, 0, ""},
        {"1 ; 2 ,3 ;; Name extra", true, true, 1, 2, 3, "Name"},
        {"200,10,0,A", true, false, 0, 0, 0, ""},
        {"10,-91,0", true, false, 0, 0, 0, ""},
        {"A", true, false, 0, 0, 0, ""},
        {"x,39,0", true, false, 0, 0, 0, ""},
        {"A,B,C", true, false, 0, 0, 0, ""},
        {",; ;,", false, false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const KVRPointListLine parsed = ParsePointListLine(QString::fromUtf8(c.line));
        EXPECT_EQ(parsed.counted, c.counted);
        EXPECT_EQ(parsed.recognised, c.recognised);
        // The parsed values are compared just for recognised lines; for the others the table's
        // zeros are fillers.
        if (!c.recognised)
            continue;
        EXPECT_DOUBLE_EQ(parsed.longitude, c.lon);
        EXPECT_DOUBLE_EQ(parsed.latitude, c.lat);
        EXPECT_DOUBLE_EQ(parsed.elevation, c.ele);
        EXPECT_EQ(parsed.name, QString::fromUtf8(c.name));
    }
    // A header needs both column names, in either letter case; further columns may follow, and
    // "Longitude" alone is refused.
    EXPECT_TRUE(IsPointListHeader(SplitPointListLine("longitude;latitude")));
    EXPECT_TRUE(IsPointListHeader(SplitPointListLine("Longitude, LATITUDE, Elevation")));
    EXPECT_FALSE(IsPointListHeader(SplitPointListLine("116.39,39.91")));
    EXPECT_FALSE(IsPointListHeader(SplitPointListLine("Longitude")));

    // Names written under the Chinese code page keep their characters.
    EXPECT_EQ(DecodePointListText(QByteArray("\xcc\xec\xb0\xb2\xc3\xc5")), QString::fromUtf8("天安门"));
    // The same word must also survive as UTF-8, so the decoder has to tell the encodings apart. In
    // the bytes above, 0xCC would start a two-byte UTF-8 sequence that 0xEC cannot continue.
    EXPECT_EQ(DecodePointListText(QString::fromUtf8("天安门").toUtf8()), QString::fromUtf8("天安门"));
}

TEST(ShowPointsLines, BoxOfThePoints)
{
    struct Case
    {
        const char* name;
        std::vector<EKC::EKPoint3d> points;
        double west, east, south, north;
    };
    const Case cases[] = {
        {"no point", {}, 0, 0, 0, 0},
        {"one point", {{116, 39, 5}}, 116, 116, 39, 39},
        {"three points", {{116, 39, 0}, {117, 41, 0}, {115, 40, 0}}, 115, 117, 39, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EKC::EKGeoBBox box = PointsLonLatBox(c.points, 0.0, 1.0);
        // The rectangle takes west, north, east, south, while the table lists west, east, south,
        // north. The three points span 115 to 117 and 39 to 41 whatever their order; no point
        // gives a box of zeros.
        EXPECT_EQ(box.GetGeoBounds(), EKC::EKRect2d(c.west, c.north, c.east, c.south));
        EXPECT_EQ(box.GetMinZ(), 0.0);
        // The height range comes from the arguments and not from the points: the single point lies
        // at 5, yet the top stays 1.
        EXPECT_EQ(box.GetMaxZ(), 1.0);
    }
}

TEST_F(ShowPointsTest, PlacemarksAreWrittenInFileOrderAndTheResultIsOffered)
{
    QSignalSpy added(dialog.data(), SIGNAL(SignalAddDataToLayer(QStringList)));
    // After the header six lines are counted: three points and the three unusable lines
    // "200,10,0,A", "A" and "x,39,0". The blank line ends the list, so 118,41 is neither counted
    // nor written.
    const QString in = Write("points.txt", "longitude;latitude\n"
                                           "116.39, 39.91, 50, Tower\n"
                                           "116.39;39.91;0\n"
                                           "200,10,0,A\n"
                                           "A\n"
                                           "x,39,0\n"
                                           "117,40\n"
                                           "\n"
                                           "118,41,0,after the end\n");
    const QString out = Path("points.kml");
    Run(in, out);

    EXPECT_EQ(PromptTexts(),
              QStringList{QString::fromUtf8("生成成功！总共有6个点，其中有3个点未识别，是否预览生成结果？")});
    QList<Placemark> placemarks;
    int layers = 0;
    ASSERT_TRUE(ReadPlacemarks(out, placemarks, layers));
    ASSERT_EQ(placemarks.size(), 3);
    EXPECT_EQ(placemarks[0].name, "Tower");
    EXPECT_DOUBLE_EQ(placemarks[0].z, 50.0);
    // The altitude mode follows the elevation: 50 is measured from the ground, while 0 in the next
    // placemark clamps to it.
    EXPECT_EQ(placemarks[0].altitudeMode, "relativeToGround");
    EXPECT_EQ(placemarks[1].name, "");
    EXPECT_EQ(placemarks[1].altitudeMode, "clampToGround");
    EXPECT_DOUBLE_EQ(placemarks[2].x, 117.0);
    EXPECT_DOUBLE_EQ(placemarks[2].y, 40.0);

    QFile kml(out);
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    const QByteArray text = kml.readAll();
    // The icon is looked up in the raw text, since ReadPlacemarks does not fill that field: one
    // link for each of the three placemarks.
    EXPECT_EQ(text.count("DefaultIcon.png</href>"), 3);

    // Yes adds the file to the scene; the dialog records and closes.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toStringList(), QStringList{out});
    EXPECT_EQ(recorded, QStringList{"0094"});
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ShowPointsTest, HeaderOnlyWritesAnEmptyDocumentAndNoLoadsNothing)
{
    QSignalSpy added(dialog.data(), SIGNAL(SignalAddDataToLayer(QStringList)));
    // Index 1 is the second button. The file is still written and the operation still recorded;
    // just the signal that loads it stays away.
    previewAnswer = 1;
    const QString out = Path("empty.kml");
    Run(Write("header.txt", "Longitude,Latitude,Elevation,Name\n"), out);
    EXPECT_EQ(PromptTexts(),
              QStringList{QString::fromUtf8("生成成功！总共有0个点，其中有0个点未识别，是否预览生成结果？")});
    QList<Placemark> placemarks;
    int layers = 0;
    EXPECT_TRUE(ReadPlacemarks(out, placemarks, layers));
    EXPECT_TRUE(placemarks.isEmpty());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(recorded, QStringList{"0094"});
}

TEST_F(ShowPointsTest, RefusalsKeepTheDialogOpen)
{
    // Shown first, so that the visibility check after each refusal can tell an open dialog from a
    // closed one.
    dialog->show();
    struct Case
    {
        const char* name;
        QString in;
        QString out;
        const char* message;
    };
    const Case cases[] = {
        {"no header", Write("noheader.txt", "116,39,0\n"), Path("a.kml"), "所打开的文件格式不正确，请重新开文件"},
        {"unreadable input", Path("missing.txt"), Path("b.kml"), "输入文件打开出错，请重新输入文件"},
        // Tests run as root: a path below a regular file is what cannot be written.
        {"unwritable output", Write("points.txt", "Longitude,Latitude\n116,39,0\n"),
         Write("f.txt", "file") + "/out.kml", "KML文件保存失败，请检查输出路径！"},
    };
    QSignalSpy added(dialog.data(), SIGNAL(SignalAddDataToLayer(QStringList)));
    const int layersBefore = scene->GetLayers()->GetLayerCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.in, c.out);
        EXPECT_EQ(PromptTexts(), QStringList{QString::fromUtf8(c.message)});
        // A refused run must leave no output file behind, not even an empty one.
        EXPECT_FALSE(QFile::exists(c.out));
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(added.size(), 0);
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layersBefore);
}
