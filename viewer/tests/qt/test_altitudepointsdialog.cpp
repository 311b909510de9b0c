// Elevation points on an analytic terrain: the grid chosen for a region, interval changes, the
// question before a dense grid, and the Surfer grid and CSV exports.
#include "operatefixture.h"
#include "regionshapes.h"

#include "dialog/kvrgetaltitudepointsdialog.h"
#include "ekggrid.h"
#include "ekrenderargs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

using KVR::KVRGetAltitudePointsDialog;
using KVR::KVRPromptRequest;

namespace {

using RegionShapes::Rectangle;
using RegionShapes::RectangleOfChords;

// Gives an empty array when the file cannot be opened, so a missing export fails the content
// checks instead of stopping the test. No text mode is set, so line ends are compared byte for
// byte.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the dialog over a region whose heights come from a formula, so expected samples can be
// worked out by hand. Prompts are answered from saveAnswer and buttonAnswer, and the dialog's
// operation records collect in records; a test sets the answers, presses a button, then reads back
// what was asked, told and recorded.
class AltitudePointsDialog : public OperateTest::OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        SetTerrain([](double lon, double lat) { return 100.0 + lon * 1000.0 + lat * 10.0; });
        // The reply reads the answer members when a prompt arrives, not when it is installed, so a
        // test may change them between two presses. Prompts without button texts of their own get
        // a plain Ok.
        prompts.SetReply([this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::SaveFile)
                return saveAnswer;
            if (!request.buttons.isEmpty())
                return buttonAnswer;
            return int(QMessageBox::Ok);
        });
    }

    // Replaces the height source of the grid in the scene. A dialog that is already open sees the
    // new heights the next time it samples.
    void SetTerrain(std::function<double(double, double)> heights)
    {
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider(std::move(heights));
    }

    // The fixture owns the region and the dialog gets the raw pointer, so a second call destroys
    // the region of the first. Signals are connected before SetGeometry because the first
    // extraction runs inside this method and its record would otherwise be missed.
    KVRGetAltitudePointsDialog* Open(EKC::EKGeoPolygon3D* region)
    {
        m_region.reset(region);
        auto* dialog = new KVRGetAltitudePointsDialog(window);
        QObject::connect(dialog, &KVRGetAltitudePointsDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString target) { records << code + " " + target; });
        dialog->SetEngine(&engine);
        dialog->SetGeometry(region);
        return dialog;
    }

    // The 3 × 2 grid of a region of 0.01° × 0.005° at the equator, sampled with an interval of 300 m;
    // heights 100.25 + column in the south row and 300.5 + column in the north row.
    KVRGetAltitudePointsDialog* OpenThreeByTwo()
    {
        // The steps lie midway between sample positions: longitudes 0, 0.005 and 0.01 fall on
        // either side of 0.0025 and 0.0075. Rounding in a sample's position therefore cannot
        // change its height.
        SetTerrain([](double lon, double lat) {
            return (lat < 0.0025 ? 100.25 : 300.5) + (lon < 0.0025 ? 0.0 : lon < 0.0075 ? 1.0 : 2.0);
        });
        KVRGetAltitudePointsDialog* dialog = Open(Rectangle(0.0, 0.0, 0.01, 0.005));
        // About 1113 m by 557 m: 1113 / 300 gives 3 columns, while 557 / 300 would give 1 row and
        // is raised to 2, so that both the south and the north edge are sampled.
        dialog->GetIntervalEdit()->setText("300");
        // Calling the signal directly runs the connected slot without a mouse event, so the dialog
        // need not be shown.
        dialog->GetExtractButton()->released();
        EXPECT_EQ(dialog->GetUsedColumns(), 3);
        EXPECT_EQ(dialog->GetUsedRows(), 2);
        return dialog;
    }

    // Forgets earlier prompts and records first, so what a test reads afterwards belongs to this
    // export alone. Returns the last message told, or a null string if the export ended without
    // one.
    QString Export(KVRGetAltitudePointsDialog* dialog, const QVariant& answer)
    {
        saveAnswer = answer;
        prompts.Clear();
        records.clear();
        dialog->GetExportButton()->released();
        const QStringList told = Messages();
        return told.isEmpty() ? QString() : told.last();
    }

    // What the user was told, without the save dialog.
    QStringList Messages() const
    {
        QStringList texts;
        for (const KVRPromptRequest& request : prompts.Requests())
            if (request.kind != KVRPromptRequest::SaveFile)
                texts << request.text;
        return texts;
    }

    // Kept here because the table test also reads the bounds from it to work out the expected
    // corners.
    std::unique_ptr<EKC::EKGeoPolygon3D> m_region;
    // One entry per recorded operation, the code and the target with a space between; an empty
    // target leaves the trailing space, as in "0081 ".
    QStringList records;
    QVariant saveAnswer;
    // The text of the button to press, not a button code. It stays invalid until a test sets it.
    QVariant buttonAnswer;
    QTemporaryDir dir;
};

} // namespace

TEST_F(AltitudePointsDialog, ARegionGetsAboutAHundredPointsAndTheTableListsThemFromTheSouthWest)
{
    KVRGetAltitudePointsDialog* dialog = Open(RectangleOfChords(1200.0, 750.0));
    EXPECT_NEAR(dialog->GetRegionWidth(), 1200.0, 1e-6);
    EXPECT_NEAR(dialog->GetRegionHeight(), 750.0, 1e-6);
    // The interval aims at a hundred points: sqrt(1200 × 750 / 100) = 94.87, rounded up to 95 m.
    // The counts are cut down to whole numbers, 1200 / 95 = 12 and 750 / 95 = 7, which gives 84
    // points.
    EXPECT_EQ(dialog->GetIntervalEdit()->text(), "95");
    EXPECT_EQ(dialog->GetCountEdit()->text(), "84");
    EXPECT_EQ(dialog->GetUsedColumns(), 12);
    EXPECT_EQ(dialog->GetUsedRows(), 7);
    ASSERT_EQ(dialog->GetSamples().GetSize(), 84);
    EXPECT_EQ(records, QStringList{"0081 "});
    EXPECT_TRUE(dialog->HasTerrain());

    QTableWidget* table = dialog->GetTable();
    ASSERT_EQ(table->rowCount(), 84);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QString::fromUtf8("高程（米）"));
    const EKC::EKRect2d bounds = m_region->GetGeoBounds();
    EXPECT_EQ(table->item(0, 0)->text(), "1");
    EXPECT_EQ(table->item(0, 1)->text(), QString::number(bounds.left, 'f', 6));
    // Rows run west to east and then northwards: row 0 is the south-west corner, row 11 ends the
    // southern line at the east edge and row 83 is the north-east corner. The outer samples lie on
    // the bounds, so the real spacing is the width divided by columns - 1, not the interval typed.
    EXPECT_EQ(table->item(0, 2)->text(), QString::number(bounds.bottom, 'f', 6));
    EXPECT_EQ(table->item(83, 2)->text(), QString::number(bounds.top, 'f', 6));
    EXPECT_EQ(table->item(11, 1)->text(), QString::number(bounds.right, 'f', 6));
    const EKC::EKPoint3d last = dialog->GetSamples()[83];
    // The height formula at the north-east corner; it would differ if longitude and latitude were
    // swapped or the rows ran southwards.
    EXPECT_DOUBLE_EQ(last.z, 100.0 + bounds.right * 1000.0 + bounds.top * 10.0);
}

TEST_F(AltitudePointsDialog, ANewIntervalOnlyRecountsAndANegativeOneIsRefused)
{
    KVRGetAltitudePointsDialog* dialog = Open(RectangleOfChords(1200.0, 750.0));
    struct Case
    {
        const char* text;
        const char* count;
        const char* refusal;
    };
    // The order matters, as a refused value keeps the count before it: 200 m gives 6 × 3 = 18, and
    // -5 leaves 18 standing. Text that is no number behaves like 0, and both fall to the smallest
    // grid, 2 × 2 = 4, without a message.
    const Case cases[] = {
        {"200", "18", nullptr},
        {"-5", "18", "请输入一个大于0 的值"},
        {"abc", "4", nullptr},
        {"0", "4", nullptr},
        {"100", "84", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompts.Clear();
        dialog->GetIntervalEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog->GetCountEdit()->text(), QString::fromLatin1(c.count));
        EXPECT_EQ(prompts.Texts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        // Typing changes the count alone; the 84 samples of the first extraction stay until the
        // extract button is pressed.
        EXPECT_EQ(dialog->GetSamples().GetSize(), 84);
    }
    // An export after the change writes the extracted grid.
    dialog->GetIntervalEdit()->setText("200");
    const QString path = dir.filePath("g.grd");
    Export(dialog, path);
    EXPECT_TRUE(Read(path).startsWith("DSAA\n 12 7\n"));
}

TEST_F(AltitudePointsDialog, ADenseGridIsAskedForAndDeclinedItIsCoarsenedSilently)
{
    KVRGetAltitudePointsDialog* dialog = Open(RectangleOfChords(1200.0, 750.0));
    // 1200 / 5 = 240 columns by 750 / 5 = 150 rows. Counting this many is silent; the question
    // comes when they are to be extracted.
    dialog->GetIntervalEdit()->setText("5");
    EXPECT_EQ(dialog->GetCountEdit()->text(), "36000");

    prompts.Clear();
    buttonAnswer = QString::fromUtf8("取消");
    dialog->GetExtractButton()->released();
    ASSERT_EQ(prompts.Requests().size(), 1);
    const KVRPromptRequest& question = prompts.Requests().first();
    EXPECT_EQ(question.title, QString::fromUtf8("提示"));
    EXPECT_EQ(question.text, QString::fromUtf8("当前的提取密度过大，建议使用地形下载功能。\n\n"
                                               "    仍然继续提取点击  \"是\"\n"
                                               "    返回修改条件点击  \"否\""));
    EXPECT_EQ(question.buttons, (QStringList{QString::fromUtf8("确定"), QString::fromUtf8("取消")}));
    // Declining extracts nothing and leaves the typed text and its count in the fields, although
    // the grid for the next extraction has already been replaced by the coarser one.
    EXPECT_EQ(dialog->GetSamples().GetSize(), 84);
    EXPECT_EQ(dialog->GetIntervalEdit()->text(), "5");
    EXPECT_EQ(dialog->GetCountEdit()->text(), "36000");
    // ceil(sqrt(1200 × 750 / 30000)) = 6 m.
    EXPECT_EQ(dialog->GetColumns(), 200);
    EXPECT_EQ(dialog->GetRows(), 125);

    // The second press works from the coarser 200 × 125 grid, so 25000 points are extracted
    // without a question even though the field still reads 5.
    prompts.Clear();
    dialog->GetExtractButton()->released();
    EXPECT_TRUE(prompts.Requests().isEmpty());
    EXPECT_EQ(dialog->GetSamples().GetSize(), 25000);

    // Confirmed, the dense grid is extracted.
    dialog->GetIntervalEdit()->setText("6");
    dialog->GetIntervalEdit()->setText("5");
    buttonAnswer = QString::fromUtf8("确定");
    dialog->GetExtractButton()->released();
    EXPECT_EQ(dialog->GetSamples().GetSize(), 36000);
    EXPECT_EQ(dialog->GetTable()->rowCount(), 36000);
}

TEST_F(AltitudePointsDialog, TheSurferGridHoldsTheSouthernRowFirst)
{
    KVRGetAltitudePointsDialog* dialog = OpenThreeByTwo();
    const QString path = dir.filePath("pts.grd");
    EXPECT_EQ(Export(dialog, path), QString::fromUtf8("导出成功！"));
    // After the DSAA mark come columns and rows, then the longitude, latitude and height ranges,
    // then one line per row from the south. The height range is taken from the samples: 100.25 in
    // the south-west corner to 302.5 in the north-east.
    EXPECT_EQ(Read(path), QByteArray("DSAA\n"
                                     " 3 2\n"
                                     " 0.0000000000 0.0100000000\n"
                                     " 0.0000000000 0.0050000000\n"
                                     " 100.2500000000 302.5000000000\n"
                                     " 100.2500000000 101.2500000000 102.2500000000\n"
                                     " 300.5000000000 301.5000000000 302.5000000000\n"));
    EXPECT_EQ(records, QStringList{"0124 grd"});
    const KVRPromptRequest& save = prompts.Requests().first();
    EXPECT_EQ(save.title, QString::fromUtf8("高程点导出Excel"));
    EXPECT_EQ(save.filter, QString::fromUtf8("文本数据(*.grd);;文本数据 (*.csv)"));
    EXPECT_TRUE(save.initial.toString().endsWith(QString::fromUtf8("/高程点")));
}

TEST_F(AltitudePointsDialog, TheCsvHasATrailingCommaOnlyInItsHeader)
{
    KVRGetAltitudePointsDialog* dialog = OpenThreeByTwo();
    // The upper-case extension is deliberate: it must be recognised as CSV, and the record still
    // names it in lower case.
    const QString path = dir.filePath("pts.CSV");
    EXPECT_EQ(Export(dialog, path), QString::fromUtf8("导出成功！"));
    const QList<QByteArray> lines = Read(path).split('\n');
    // One header, 3 × 2 = 6 points and the empty piece that split leaves after the last line end
    // make 8.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Longitude,Latitude,Elevation,");
    EXPECT_EQ(lines[1], "0.0000000000,0.0000000000,100.2500000000");
    EXPECT_EQ(lines[6], "0.0100000000,0.0050000000,302.5000000000");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(records, QStringList{"0124 csv"});
}

TEST_F(AltitudePointsDialog, AnUnknownExtensionWritesNothingAndABareNameTakesTheSelectedFilter)
{
    KVRGetAltitudePointsDialog* dialog = OpenThreeByTwo();
    const QString existing = dir.filePath("x.txt");
    {
        // The inner block closes the file before the export, so its content is on disk when it is
        // compared later.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me\n");
    }
    // The first path exists and the second does not: an unknown extension must neither empty an
    // existing file nor create a new one, and it must leave no record.
    for (const QString& path : {existing, dir.filePath("new.txt")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Export(dialog, path), QString::fromUtf8("不可识别的格式！"));
        EXPECT_EQ(Messages().size(), 1);
        EXPECT_TRUE(records.isEmpty());
    }
    EXPECT_EQ(Read(existing), "keep me\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("new.txt")));

    const struct
    {
        const char* filter;
        const char* written;
    } cases[] = {{"文本数据 (*.csv)", "pts.csv"}, {"文本数据(*.grd)", "pts.grd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // The answer carries the chosen filter along with a name that has no extension, and the
        // extension is taken from that filter.
        Export(dialog, ScriptedPrompts::SaveAnswer(dir.filePath("pts"), QString::fromUtf8(c.filter)));
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written)));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("pts")));
    EXPECT_TRUE(Read(dir.filePath("pts.csv")).startsWith("Longitude,"));
    EXPECT_TRUE(Read(dir.filePath("pts.grd")).startsWith("DSAA\n"));

    // A cancelled dialog ends the export quietly; a folder that cannot be written is told.
    EXPECT_EQ(Export(dialog, QVariant()), QString());
    EXPECT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(Export(dialog, dir.filePath("missing/pts.grd")), QString::fromUtf8("保存失败！"));
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(AltitudePointsDialog, FlatTerrainAtSeaLevelCountsAsNone)
{
    SetTerrain([](double, double) { return 0.0; });
    KVRGetAltitudePointsDialog* dialog = Open(RectangleOfChords(1200.0, 750.0));
    EXPECT_FALSE(dialog->HasTerrain());
    // Heights below sea level count as terrain too. The dialog is not reopened, so the second
    // answer shows that HasTerrain looks at the current heights and does not repeat an earlier
    // result.
    SetTerrain([](double lon, double) { return lon > 0.005 ? -3.0 : 0.0; });
    EXPECT_TRUE(dialog->HasTerrain());
}

TEST_F(AltitudePointsDialog, ClosingEndsTheOperation)
{
    QPointer<KVRGetAltitudePointsDialog> dialog = Open(RectangleOfChords(1200.0, 750.0));
    QList<bool> gui;
    QObject::connect(dialog.data(), &KVRGetAltitudePointsDialog::SignalSetGUIEnabled, [&](bool on) { gui << on; });
    dialog->show();
    // Any values other than 0 would do; they make the reset on closing visible.
    engine.pendingDrawKind = 4;
    engine.toolMode = 2;
    dialog->close();
    // Exactly one signal is expected, so closing must not enable the interface twice.
    EXPECT_EQ(gui, QList<bool>{true});
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_FALSE(dialog->isVisible());
}
