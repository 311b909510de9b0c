// The road-design library dialog over a scripted stand-in of the library: result records in the
// table, the centre line saved as a shape file, bad counts refused, and loading and unloading.
#include "enginefixture.h"

#include "dialog/kvrhintcaddatadialog.h"
#include "dialogprobe.h"
#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "ekmemorylayer.h"
#include "qtmessagerecorder.h"
#include "scriptedprompts.h"
#include "tool/kvrhintcadrecords.h"
#include "urlopenrecorder.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrtablewidget.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <dlfcn.h>

#include <cstring>
#include <memory>

using KVR::KVRHintCADDataDialog;

namespace {

// One result of the library in readable form; Encode() turns it into the bytes that the decoder
// reads.
struct Record
{
    double x;
    double y;
    double height;
    QByteArray text;
};

// Lays a record out as the decoder expects it: three little-endian doubles at bytes 0, 8 and 16,
// and the text from byte 40 on. The rest is zero.
QByteArray Encode(const Record& r)
{
    // Filling with zeros first also ends a text shorter than 64 bytes.
    QByteArray bytes(int(KVR::kHintCADRecordSize), '\0');
    char* p = bytes.data();
    const double values[] = {r.x, r.y, r.height};
    for (int i = 0; i < 3; ++i) {
        quint64 bits;
        // The double's bits are copied into an integer so that the byte order can be set on the
        // integer.
        std::memcpy(&bits, &values[i], sizeof bits);
        qToLittleEndian(bits, p + 8 * i);
    }
    // The text is cut at 64 bytes, so it ends at byte 103 at the latest. A text of exactly 64
    // bytes has no terminating zero.
    std::memcpy(p + 40, r.text.constData(), size_t(std::min(r.text.size(), 64)));
    return bytes;
}

// The form handed to SetLibraryPath(), without the "lib" prefix and the ".so" suffix.
// FakeLibraryFile() gives the full file name of the same library, which dlopen needs.
QString FakeLibraryPath()
{
    return QCoreApplication::applicationDirPath() + "/fakes/hintcad/HintCADLibrary";
}

QByteArray FakeLibraryFile()
{
    return (QCoreApplication::applicationDirPath() + "/fakes/hintcad/libHintCADLibrary.so").toLocal8Bit();
}

bool FakeLibraryLoaded()
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking does
    // not load it.
    void* handle = dlopen(FakeLibraryFile().constData(), RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen raises the reference count even with RTLD_NOLOAD. Without the dlclose,
    // this check would itself keep the library loaded.
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The vertices of every feature's line in a shape file, or null when it does not open.
struct SavedLines
{
    // Tells a file that could not be read from one that opened but holds no features.
    bool opened = false;
    QList<QList<OGRPoint>> lines;
    bool threeD = false;
};

// Reads a shape file back through GDAL, independently of the dialog that wrote it. A file without
// exactly one layer counts as not opened.
SavedLines ReadLines(const QString& path)
{
    SavedLines saved;
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!dataset || dataset->GetLayerCount() != 1)
        return saved;
    saved.opened = true;
    OGRLayer* layer = dataset->GetLayer(0);
    // Taken from the layer's declared type, so it is known even when the line has no points.
    saved.threeD = OGR_GT_HasZ(layer->GetGeomType());
    for (auto& feature : *layer) {
        QList<OGRPoint> points;
        if (const OGRGeometry* geometry = feature->GetGeometryRef()) {
            // wkbFlatten drops the Z flag, so a three-dimensional line is accepted as well as a
            // flat one.
            if (wkbFlatten(geometry->getGeometryType()) == wkbLineString) {
                const auto* line = geometry->toLineString();
                for (int i = 0; i < line->getNumPoints(); ++i) {
                    OGRPoint point;
                    line->getPoint(i, &point);
                    points << point;
                }
            }
        }
        // Added for each feature, even one without a line, so the size of the list is the number
        // of features.
        saved.lines << points;
    }
    return saved;
}

// Points the dialog at the fake library and links the two through files in a temporary directory:
// the tests write script.bin for the library to play back, and read from calls.txt which functions
// were called.
class HintCADDialogTest : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Has to happen before a dialog is built, because the constructor loads the library.
        KVRHintCADDataDialog::SetLibraryPath(FakeLibraryPath());
        qputenv("ORV_FAKE_HINTCAD_SCRIPT", dir.filePath("script.bin").toLocal8Bit());
        qputenv("ORV_FAKE_HINTCAD_CALLS", dir.filePath("calls.txt").toLocal8Bit());
    }
    void TearDown() override
    {
        // The library path and the environment variables belong to the whole process and would
        // otherwise reach later tests.
        KVRHintCADDataDialog::SetLibraryPath(QString());
        qunsetenv("ORV_FAKE_HINTCAD_SCRIPT");
        qunsetenv("ORV_FAKE_HINTCAD_CALLS");
    }

    // Writes the count as four little-endian bytes, followed by the records. The count is a
    // separate argument so that a test can report a number that does not match the records. Each
    // call replaces the previous script.
    void Script(qint32 count, const QList<Record>& records)
    {
        QByteArray bytes(4, '\0');
        qToLittleEndian(count, bytes.data());
        for (const Record& r : records)
            bytes += Encode(r);
        QFile file(dir.filePath("script.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QStringList Calls() const
    {
        QFile file(dir.filePath("calls.txt"));
        // No file means that the library has not been called since the start or the last
        // ClearCalls().
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void ClearCalls() { QFile::remove(dir.filePath("calls.txt")); }

    // The dialog with its five line edits: the three inputs, the shape file and the interval.
    std::unique_ptr<KVRHintCADDataDialog> NewDialog()
    {
        auto dialog = std::make_unique<KVRHintCADDataDialog>();
        dialog->SetEngine(&engine);
        return dialog;
    }

    static KVR::KVREnteredLineEdit* Field(KVRHintCADDataDialog& dialog, int index)
    {
        // The index follows the order of the child widgets: 0 to 2 are the input files, 3 the
        // shape file, 4 the interval. value() gives null for an index out of range.
        return dialog.findChildren<KVR::KVREnteredLineEdit*>().value(index);
    }

    // Chooses the shape file through its save dialog and sets the interval text.
    void Prepare(KVRHintCADDataDialog& dialog, const QString& shp, const QString& interval)
    {
        ScriptedPrompts prompts([&](const KVR::KVRPromptRequest&) { return QVariant(shp); });
        dialog.SlotChooseShpFile();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests()[0].kind, KVR::KVRPromptRequest::SaveFile);
        EXPECT_EQ(prompts.Requests()[0].filter, QString("支持格式(*.shp)"));
        // Set after the chooser; an empty text is allowed and reaches the library as an interval
        // of 0.
        Field(dialog, 4)->setText(interval);
    }

    static QStringList Column(KVRHintCADDataDialog& dialog, int column)
    {
        auto* table = dialog.findChild<KVR::KVRTableWidget*>();
        QStringList texts;
        // A missing cell gives an empty text instead of being skipped, so positions in the list
        // still match the table rows.
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    QTemporaryDir dir;
};

} // namespace

TEST(HintCADRecords, DecodingKeepsToTheBufferAndTheTextField)
{
    QByteArray unterminated(int(KVR::kHintCADRecordSize), 'A');
    // Zeroes the bytes before the text, which makes the three numbers 0. From byte 40 to the end
    // there are only 'A's and no terminator.
    std::memset(unterminated.data(), 0, 40);
    // The second record has an x of -1. Such a record gets a table row but no vertex, which is why
    // two rows go with one vertex below.
    const QByteArray two = Encode({1, 2, 3, "K1"}) + Encode({-1, 5, 6, "K2"});
    struct Case
    {
        const char* name;
        qint32 count;
        QByteArray bytes;
        int rows;
        int vertices;
    };
    // The count and the buffer both limit the result. With a count of 3 and two records plus 50
    // bytes, the incomplete third is dropped. A negative or huge count gives nothing, although two
    // good records are there.
    const Case cases[] = {
        {"two", 2, two, 2, 1},
        {"fewer bytes than records", 3, two + QByteArray(50, '\1'), 2, 1},
        {"count below the records", 1, two, 1, 1},
        {"negative", -5, two, 0, 0},
        {"huge", 2000000, two, 0, 0},
        {"unterminated text", 1, unterminated, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KVR::KVRHintCADRecords records = KVR::DecodeHintCADRecords(
            c.count, reinterpret_cast<const unsigned char*>(c.bytes.constData()), size_t(c.bytes.size()));
        EXPECT_EQ(records.rows.size(), c.rows);
        EXPECT_EQ(records.line.size(), c.vertices);
    }
    const KVR::KVRHintCADRecords text = KVR::DecodeHintCADRecords(
        1, reinterpret_cast<const unsigned char*>(unterminated.constData()), size_t(unterminated.size()));
    // The text stops at the end of its 64-byte field and does not run on to the next zero byte.
    EXPECT_EQ(text.rows.value(0).station, QString(64, 'A'));
}

TEST_F(HintCADDialogTest, RecordsFillTheTableAndTheLineIsSavedWithYFirst)
{
    // The first record has an x of -1, so it appears in the table but not in the line: three rows,
    // two vertices.
    Script(3, {{-1, 10, 1, "K0+000"}, {3000000, 500000, 12.5, "K0+020"}, {3000000, 500000, 13.25, "K0+040"}});
    auto dialog = NewDialog();
    const QString shp = dir.filePath("road.shp");
    Prepare(*dialog, shp, "20");
    UrlOpenRecorder opened("file");
    dialog->SlotGenerate();

    EXPECT_EQ(Column(*dialog, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(*dialog, 1), (QStringList{"K0+000", "K0+020", "K0+040"}));
    EXPECT_EQ(Column(*dialog, 2), (QStringList{"-1.000000", "3000000.000000", "3000000.000000"}));
    EXPECT_EQ(Column(*dialog, 3), (QStringList{"10.000000", "500000.000000", "500000.000000"}));
    EXPECT_EQ(Column(*dialog, 4), (QStringList{"1.000000", "12.500000", "13.250000"}));

    const SavedLines saved = ReadLines(shp);
    ASSERT_TRUE(saved.opened);
    EXPECT_TRUE(saved.threeD);
    ASSERT_EQ(saved.lines.size(), 1);
    ASSERT_EQ(saved.lines[0].size(), 2);
    for (const OGRPoint& point : saved.lines[0]) {
        // The coordinates are swapped on saving: the record's x of 3000000 becomes the point's Y,
        // and its y of 500000 becomes X. The table columns keep the record's order.
        EXPECT_EQ(point.getX(), 500000.0);
        EXPECT_EQ(point.getY(), 3000000.0);
    }
    EXPECT_EQ(saved.lines[0][1].getZ(), 13.25);

    // The full order of calls for one run. The three Init calls have empty arguments because no
    // input files were chosen, and the interval "20" arrives at CalculateStation.
    EXPECT_EQ(Calls(), (QStringList{"InitPmFileEx ", "InitPrjFileEx ", "InitSqxFileEx ", "CalculateStation 20",
                                    "CalculatePlaneCoordinate", "CalculateHeight", "GetResultLength",
                                    "GetResultData"}));
    EXPECT_EQ(opened.Opened(), QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // The memory layer is left hidden and empty.
    EKC::EKMemoryLayer* layer = scene->GetMemoryLayer();
    EXPECT_FALSE(layer->IsVisible());
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);
    EXPECT_EQ(features.GetSize(), 0);
}

TEST_F(HintCADDialogTest, ChosenFilesReachTheLibraryAndLaterRowsGoOnTop)
{
    auto dialog = NewDialog();
    // Ties each chooser slot to the file it is given and to the filter it must offer.
    const struct
    {
        void (KVRHintCADDataDialog::*choose)();
        const char* file;
        const char* filter;
    } choosers[] = {
        {&KVRHintCADDataDialog::SlotChoosePmFile, "线路.pm", "支持格式(*.pm)"},
        {&KVRHintCADDataDialog::SlotChoosePrjFile, "线路.Prj", "支持格式(*.Prj)"},
        {&KVRHintCADDataDialog::SlotChooseZdmFile, "线路.ZDM", "支持格式(*.ZDM)"},
    };
    for (const auto& chooser : choosers) {
        const QString path = dir.filePath(QString::fromUtf8(chooser.file));
        ScriptedPrompts prompts([&](const KVR::KVRPromptRequest&) { return QVariant(path); });
        (dialog.get()->*chooser.choose)();
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests()[0].kind, KVR::KVRPromptRequest::OpenFile);
        EXPECT_EQ(prompts.Requests()[0].title, QString("打开"));
        EXPECT_EQ(prompts.Requests()[0].filter, QString::fromUtf8(chooser.filter));
    }
    // A cancelled choice keeps the earlier one.
    {
        // Without a script the prompt is answered as cancelled. The InitPmFileEx line checked
        // below shows that the earlier path survived.
        ScriptedPrompts cancel;
        dialog->SlotChoosePmFile();
    }
    Prepare(*dialog, dir.filePath("a.shp"), "");
    Script(1, {{1, 2, 3, "first"}});
    UrlOpenRecorder opened("file");
    dialog->SlotGenerate();
    const QStringList calls = Calls();
    // Makes sure that the first four calls exist before they are compared.
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls.mid(0, 4), (QStringList{"InitPmFileEx " + dir.filePath("线路.pm"),
                                            "InitPrjFileEx " + dir.filePath("线路.Prj"),
                                            "InitSqxFileEx " + dir.filePath("线路.ZDM"), "CalculateStation 0"}));

    // The second run puts its rows above the old one in their own order, and numbers them from 1
    // again, so the first column reads 1, 2, 1.
    Script(2, {{4, 5, 6, "second-a"}, {7, 8, 9, "second-b"}});
    dialog->SlotGenerate();
    EXPECT_EQ(Column(*dialog, 1), (QStringList{"second-a", "second-b", "first"}));
    EXPECT_EQ(Column(*dialog, 0), (QStringList{"1", "2", "1"}));
}

TEST_F(HintCADDialogTest, ZeroAndUnusableCountsSaveAnEmptyLine)
{
    struct Case
    {
        qint32 count;
        bool fetched;
    };
    // A count of 0 is usable and the data is still fetched. For -5 and 2000000 the dialog must
    // stop before GetResultData and log the refused number once.
    const Case cases[] = {{0, true}, {-5, false}, {2000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A library that miscounts would write this record whatever it reported.
        Script(c.count, c.count == 0 ? QList<Record>{} : QList<Record>{{1, 2, 3, "K9"}});
        ClearCalls();
        auto dialog = NewDialog();
        // One file name per count, so that a file left by an earlier case cannot satisfy the
        // check.
        const QString shp = dir.filePath(QString("count%1.shp").arg(c.count));
        Prepare(*dialog, shp, "10");
        TestSupport::QtMessageRecorder messages;
        UrlOpenRecorder opened("file");
        dialog->SlotGenerate();
        EXPECT_EQ(Column(*dialog, 0), QStringList());
        EXPECT_EQ(Calls().contains("GetResultData"), c.fetched);
        if (!c.fetched) {
            EXPECT_EQ(messages.CountContaining(QString::number(c.count)), 1) << messages.Text().toStdString();
        }
        // The file is written even then, with one feature. ReadLines() gives an empty list both
        // for a line without points and for a feature without geometry.
        const SavedLines saved = ReadLines(shp);
        ASSERT_TRUE(saved.opened);
        ASSERT_EQ(saved.lines.size(), 1);
        EXPECT_TRUE(saved.lines[0].isEmpty());
    }
}

TEST_F(HintCADDialogTest, AFullSixtyFourByteTextIsShownWhole)
{
    auto dialog = NewDialog();
    Prepare(*dialog, dir.filePath("t.shp"), "10");
    // 64 characters fill the whole field and leave no room for a terminating zero, so the reader
    // has to stop at the field's length.
    Script(1, {{1, 2, 3, QByteArray(64, 'Z')}});
    UrlOpenRecorder opened("file");
    dialog->SlotGenerate();
    EXPECT_EQ(Column(*dialog, 1), QStringList{QString(64, 'Z')});
}

TEST_F(HintCADDialogTest, WithoutTheLibraryGenerateTellsTheUserAndDoesNothing)
{
    // Replaces the path from SetUp() with one in the temporary directory where no library exists.
    KVRHintCADDataDialog::SetLibraryPath(dir.filePath("HintCADLibrary"));
    TestSupport::QtMessageRecorder messages;
    ScriptedPrompts prompts;
    auto dialog = NewDialog();
    // The failed load is logged while the dialog is being built; the user is told only on pressing
    // generate.
    EXPECT_EQ(messages.CountContaining("HintCADLibrary.dll加载失败"), 1) << messages.Text().toStdString();
    EXPECT_TRUE(prompts.Requests().isEmpty());

    const QString shp = dir.filePath("none.shp");
    // Set directly and not through Prepare(), so the only prompt to be recorded is the message
    // from SlotGenerate().
    dialog->findChildren<KVR::KVREnteredLineEdit*>().value(3)->setText(shp);
    Script(1, {{1, 2, 3, "K0"}});
    UrlOpenRecorder opened("file");
    dialog->SlotGenerate();
    ASSERT_EQ(prompts.Requests().size(), 1);
    const KVR::KVRPromptRequest& box = prompts.Requests()[0];
    EXPECT_EQ(box.kind, KVR::KVRPromptRequest::Message);
    EXPECT_EQ(box.title, QString("提示"));
    EXPECT_TRUE(box.text.contains("HintCADLibrary")) << box.text.toStdString();
    EXPECT_EQ(box.standardButtons, QMessageBox::Ok);
    // The script holds a good record, so a call, a file or a table row here would mean that the
    // run went on without the library.
    EXPECT_TRUE(Calls().isEmpty());
    EXPECT_FALSE(QFile::exists(shp));
    EXPECT_TRUE(opened.Opened().isEmpty());
    EXPECT_EQ(Column(*dialog, 0), QStringList());
}

TEST_F(HintCADDialogTest, ClosingUnloadsTheLibraryAndANewDialogLoadsItAgain)
{
    // The checks below mean something only if no earlier test left the library loaded.
    ASSERT_FALSE(FakeLibraryLoaded());
    // The second round shows that the library can be loaded again after it was unloaded.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* dialog = new KVRHintCADDataDialog();
        EXPECT_TRUE(FakeLibraryLoaded());
        dialog->show();
        EXPECT_TRUE(dialog->close());
        // The test does not delete the dialog. Closing it and handling the deferred deletes must
        // be enough to release the library.
        RunDeferredDeletes();
        EXPECT_FALSE(FakeLibraryLoaded());
    }
}
