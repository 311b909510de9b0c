// The coordinate offset dialog on real spreadsheet files: the converted copy and the source left
// alone, the cells written, an existing copy, .xls sources, the choices, the help page, and a
// close in the middle of a run.
#include "dialog/kvrcorrectcoordinatedialog.h"
#include "ekmath.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrprogressbar.h"

#include "dialogprobe.h"
#include "filesizelimit.h"
#include "scriptedprompts.h"
#include "spreadsheetfixtures.h"
#include "testfiles.h"
#include "urlopenrecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// A header and three points, so four table rows. Tests compare the source with these exact bytes,
// line breaks included, to show that it was not rewritten.
const QByteArray kPoints = "lon,lat\r\n116.397128,39.916527\r\n121.473701,31.230416\r\n113.264385,23.129112\r\n";
const QString kFinished = QString::fromUtf8("数据处理完毕！输出文件为%1。");
const QString kWriteFailed = QString::fromUtf8("数据写入失败！");

// Rows and columns count from 1 as the user sees them, and Read subtracts 1 to get the combo
// index; the method is already an index. The defaults skip the header row, take longitude from the
// first column and write a copy with new columns.
struct Choice
{
    int startRow = 2;
    int lonColumn = 1;
    int latColumn = 2;
    int method = 0;
    bool overFile = false;
    bool overCoordinates = false;
};

// The expected cell texts for a converted pair, longitude first. The shortest form that still
// reads back as the same double is used, because cells are compared as text and a fixed number of
// digits would differ.
QStringList Gcj02Texts(double lon, double lat)
{
    double outLon = 0.0;
    double outLat = 0.0;
    EKC::EKMath::WGS84ToGCJ02(lon, lat, outLon, outLat);
    return {QString::number(outLon, 'g', QLocale::FloatingPointShortest), QString::number(outLat, 'g', QLocale::FloatingPointShortest)};
}

class CorrectCoordinateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_source = Path("points.csv");
        ASSERT_TRUE(WriteFile(m_source, kPoints));
        NewDialog();
    }
    // A dialog that closed itself may still be waiting for its deferred deletion. Running that
    // here ends it before the members its handlers refer to are destroyed.
    void TearDown() override
    {
        delete m_dialog.data();
        RunDeferredDeletes();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The copy lies beside the source and takes its base name with a suffix.
    QString Copy() const { return Path(QString::fromUtf8("points_转换.csv")); }

    // Starts over with a fresh dialog, needed for each case because a successful run closes the
    // dialog. The old one is deleted first, or its pending deletion is carried out.
    void NewDialog()
    {
        delete m_dialog.data();
        RunDeferredDeletes();
        m_dialog = new KVRCorrectCoordinateDialog(nullptr);
        QObject::connect(m_dialog.data(), &KVRBaseDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { m_records << code; });
        m_dialog->show();
    }

    // Finds a box by its visible text and returns null if there is none. Read uses the result
    // unchecked, so the texts given there must match the dialog's exactly.
    QCheckBox* Check(const char* text) const
    {
        for (QCheckBox* box : m_dialog->findChildren<QCheckBox*>())
            if (box->text() == QString::fromUtf8(text))
                return box;
        return nullptr;
    }
    QPushButton* Start() const { return FindButton(m_dialog, QString::fromUtf8("转换")); }

    // Chooses the file through "选择" and makes the choices.
    void Read(const QString& path, const Choice& choice)
    {
        // Has to be set before the click, because Answer hands it over when the file prompt
        // appears during the click.
        m_input = path;
        FindButton(m_dialog, QString::fromUtf8("选择"))->click();
        // The combo has one entry per row of the file. A failed ASSERT leaves only this function,
        // which is why callers wrap Read in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(m_dialog->GetStartRowCombo()->count(), choice.startRow);
        m_dialog->GetStartRowCombo()->setCurrentIndex(choice.startRow - 1);
        m_dialog->GetLongitudeCombo()->setCurrentIndex(choice.lonColumn - 1);
        m_dialog->GetLatitudeCombo()->setCurrentIndex(choice.latColumn - 1);
        m_dialog->GetMethodCombo()->setCurrentIndex(choice.method);
        Check("覆盖源文件")->setChecked(choice.overFile);
        Check("覆盖源坐标")->setChecked(choice.overCoordinates);
    }

    // Starts the conversion and waits until the dialog closed itself or is ready to start again.
    void Convert()
    {
        Start()->click();
        // The null check comes first, since Start() searches inside the dialog and it may be gone
        // by now. A run that is refused within the click leaves the button enabled, and the wait
        // ends at once.
        EXPECT_TRUE(WaitUntil([this] { return !m_dialog || !m_dialog->isVisible() || Start()->isEnabled(); }));
    }

    // The sheet's texts as the spreadsheet engine reads them back.
    static QList<QStringList> Sheet(const QString& path)
    {
        KVRExcelEngine engine;
        QTableWidget table;
        // A file that cannot be opened or read gives an empty list, which then fails the caller's
        // comparison.
        if (!engine.OpenFile(path, 1, false) || !engine.ReadDataToTable(&table))
            return {};
        return SpreadsheetFixtures::TableTexts(table);
    }

    // Stands in for the user: the file prompt gets m_input, the question about an existing copy
    // and the closing message get the answers the test has set, and other prompts get an invalid
    // QVariant.
    QVariant Answer(const KVRPromptRequest& request)
    {
        if (request.kind == KVRPromptRequest::OpenFile)
            return m_input;
        if (request.text.contains(QString::fromUtf8("已存在")))
            return m_existingAnswer;
        if (request.text.startsWith(QString::fromUtf8("数据处理完毕")))
            return m_finishedAnswer;
        return QVariant();
    }

    QTemporaryDir m_dir;
    QString m_source;
    QString m_input;
    // Cancel by default, so a copy left by accident is not silently overwritten, and the closing
    // message opens nothing unless a test asks for it.
    QString m_existingAnswer = QString::fromUtf8("取消");
    QString m_finishedAnswer = QString::fromUtf8("取消");
    // Declared after the answers it reads through Answer, so they are constructed before it and
    // destroyed after it.
    ScriptedPrompts m_prompts{[this](const KVRPromptRequest& request) { return Answer(request); }};
    QPointer<KVRCorrectCoordinateDialog> m_dialog;
    QStringList m_records;
};

} // namespace

TEST_F(CorrectCoordinateDialogTest, CopyGetsTheConvertedColumnsAndTheSourceStays)
{
    // One recorder serves all cases and keeps adding up, so each case looks only at the URLs that
    // follow its own starting count.
    const UrlOpenRecorder files(QStringLiteral("file"));
    struct Case
    {
        const char* answer;
        QList<QUrl> opened;
    };
    const Case cases[] = {
        {"打开文件位置", {QUrl::fromLocalFile(QFileInfo(m_dir.path()).absoluteFilePath())}},
        {"打开文件", {QUrl::fromLocalFile(QFileInfo(Copy()).absoluteFilePath())}},
        {"取消", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Without this the second case would meet the first one's copy and be asked about
        // overwriting it.
        QFile::remove(Copy());
        NewDialog();
        m_prompts.Clear();
        m_records.clear();
        m_finishedAnswer = QString::fromUtf8(c.answer);
        const QList<QUrl> before = files.Opened();
        ASSERT_NO_FATAL_FAILURE(Read(m_source, Choice()));
        // The header line counts as a row, so three points give four.
        EXPECT_EQ(m_dialog->GetTable()->rowCount(), 4);
        EXPECT_EQ(m_dialog->GetStartRowCombo()->itemText(3), QString::fromUtf8("第4行"));
        // The item data holds the column number counted from 1, while the index counts from 0.
        EXPECT_EQ(m_dialog->GetLatitudeCombo()->itemData(1).toInt(), 2);
        Convert();

        EXPECT_EQ(ReadFile(m_source), kPoints);
        const QList<QStringList> sheet = Sheet(Copy());
        ASSERT_EQ(sheet.size(), 4);
        // The run starts at row 2, so row 1 is free to take the headings of the two new columns.
        EXPECT_EQ(sheet[0], (QStringList{"lon", "lat", QString::fromUtf8("转换经度"), QString::fromUtf8("转换纬度")}));
        const QList<QPointF> inputs = {{116.397128, 39.916527}, {121.473701, 31.230416}, {113.264385, 23.129112}};
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            ASSERT_EQ(sheet[row].size(), 4);
            // The first two cells are the untouched source columns; the converted pair follows
            // them.
            EXPECT_EQ(sheet[row].mid(2), Gcj02Texts(inputs[row - 1].x(), inputs[row - 1].y()));
        }
        EXPECT_EQ(m_prompts.MessageTexts(), QStringList{kFinished.arg(QString::fromUtf8("points_转换.csv"))});
        const KVRPromptRequest& finished = m_prompts.Requests().last();
        EXPECT_EQ(finished.title, QString::fromUtf8("提示"));
        // Sorted copies are compared, so the order of the buttons does not matter here.
        QStringList buttons = finished.buttons;
        buttons.sort();
        QStringList expected{QString::fromUtf8("打开文件位置"), QString::fromUtf8("打开文件"), QString::fromUtf8("取消")};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        // The initial choice is an index into the buttons as they were asked for, so it is looked
        // up in the original list and not in the sorted one.
        EXPECT_EQ(finished.buttons.value(finished.initial.toInt()), QString::fromUtf8("打开文件位置"));
        EXPECT_EQ(files.Opened().mid(before.size()), c.opened);
        EXPECT_EQ(m_records, QStringList{"0098"});
        // The dialog closed itself and goes away.
        EXPECT_TRUE(!m_dialog || !m_dialog->isVisible());
        // Closing only schedules the deletion; this carries it out, so that the pointer can be
        // checked.
        RunDeferredDeletes();
        EXPECT_FALSE(m_dialog);
    }
}

TEST_F(CorrectCoordinateDialogTest, RowsAndColumnsThatAreWritten)
{
    const QStringList tiananmen = Gcj02Texts(116.397128, 39.916527);
    const QStringList canton = Gcj02Texts(113.264385, 23.129112);
    struct Case
    {
        const char* name;
        Choice choice;
        // The progress bar counts rows from the start row to the last: 4 - 1 + 1 = 4 for start row
        // 1, and 4 - 4 + 1 = 1 for start row 4.
        int maximum;
        // The target's rows; the source stays as it was unless it is the target.
        QList<QStringList> sheet;
    };
    const QStringList lonLat{"lon", "lat"};
    const Case cases[] = {
        // The header row is read as (0, 0), which lies outside China and stays, over the headers.
        {"start row 1 into new columns", {1, 1, 2, 0, false, false}, 4,
         {lonLat + QStringList{"0", "0"}, QStringList{"116.397128", "39.916527"} + tiananmen,
          QStringList{"121.473701", "31.230416"} + Gcj02Texts(121.473701, 31.230416),
          QStringList{"113.264385", "23.129112"} + canton}},
        {"last row only, over the source coordinates of the source", {4, 1, 2, 0, true, true}, 1,
         {lonLat, {"116.397128", "39.916527"}, {"121.473701", "31.230416"}, canton}},
        // Longitude and latitude columns swapped: the pair is read and written the other way round.
        {"swapped columns over the source coordinates of the copy", {4, 2, 1, 0, false, true}, 1,
         {lonLat, {"116.397128", "39.916527"}, {"121.473701", "31.230416"},
          [] {
              double lon = 0.0;
              double lat = 0.0;
              // Column 2 is chosen as longitude, so 23.129112 goes in as longitude and 113.264385
              // as latitude.
              EKC::EKMath::WGS84ToGCJ02(23.129112, 113.264385, lon, lat);
              // Latitude comes first because column 1 is the latitude column in this case.
              return QStringList{QString::number(lat, 'g', QLocale::FloatingPointShortest), QString::number(lon, 'g', QLocale::FloatingPointShortest)};
          }()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case writes into the source, so it is restored for each case.
        ASSERT_TRUE(WriteFile(m_source, kPoints));
        QFile::remove(Copy());
        NewDialog();
        ASSERT_NO_FATAL_FAILURE(Read(m_source, c.choice));
        QList<int> values;
        // Connected before the start, so that no progress value is missed.
        QObject::connect(m_dialog->GetProgressBar(), &QProgressBar::valueChanged, [&values](int v) { values << v; });
        // Clicks directly instead of calling Convert, because the bar's range and format must be
        // read while the dialog still exists; after the wait it may be gone.
        Start()->click();
        EXPECT_EQ(m_dialog->GetProgressBar()->minimum(), 0);
        EXPECT_EQ(m_dialog->GetProgressBar()->maximum(), c.maximum);
        EXPECT_EQ(m_dialog->GetProgressBar()->format(), QString::fromUtf8("进度：%v/%m"));
        EXPECT_TRUE(WaitUntil([this] { return !m_dialog || !m_dialog->isVisible(); }));
        EXPECT_TRUE(values.contains(c.maximum));
        const QString target = c.choice.overFile ? m_source : Copy();
        EXPECT_EQ(Sheet(target), c.sheet);
        if (!c.choice.overFile)
            EXPECT_EQ(ReadFile(m_source), kPoints);
        else
            EXPECT_FALSE(QFileInfo::exists(Copy()));
    }
}

TEST_F(CorrectCoordinateDialogTest, AnExistingCopyIsReplacedOnlyWhenTheUserSaysSo)
{
    // Nothing like the converted sheet, so it is plain whether the old file was kept or replaced.
    const QByteArray unrelated = "name\r\nsomething else\r\n";
    struct Case
    {
        const char* answer;
        // Whether a folder, and not a file, already has the copy's name.
        bool folder;
        bool replaced;
        QStringList after; // message texts after the question
    };
    const QString finished = kFinished.arg(QString::fromUtf8("points_转换.csv"));
    const Case cases[] = {
        {"取消", false, false, {}},
        {"覆盖", false, true, {finished}},
        // A folder of that name cannot be removed as a file, so the copy fails.
        {"覆盖", true, false, {kWriteFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.folder ? " folder" : " file"));
        // The case before may have left either a file or a folder under this name, and
        // QFile::remove does not delete folders, so both are tried.
        QFile::remove(Copy());
        QDir(Copy()).removeRecursively();
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(Copy()));
        else
            ASSERT_TRUE(WriteFile(Copy(), unrelated));
        NewDialog();
        m_prompts.Clear();
        m_existingAnswer = QString::fromUtf8(c.answer);
        ASSERT_NO_FATAL_FAILURE(Read(m_source, Choice()));
        Convert();

        const QStringList texts = m_prompts.MessageTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString::fromUtf8("points_转换.csv已存在，是否覆盖？"));
        EXPECT_EQ(texts.mid(1), c.after);
        // Request 0 is the choice of the source file, so the question is request 1. MessageTexts
        // leaves the file prompt out, which is why the same question comes first there.
        const KVRPromptRequest& question = m_prompts.Requests().at(1);
        EXPECT_EQ(question.title, QString::fromUtf8("提示"));
        EXPECT_TRUE(question.buttons.contains(QString::fromUtf8("覆盖")));
        EXPECT_TRUE(question.buttons.contains(QString::fromUtf8("取消")));
        EXPECT_EQ(question.buttons.size(), 2);
        EXPECT_EQ(ReadFile(m_source), kPoints);
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(Copy()).isDir());
            // The folder is still there and still empty, so nothing was copied into it either.
            EXPECT_TRUE(QDir(Copy()).isEmpty());
        } else if (c.replaced) {
            // value() gives an empty text for a missing row or cell, so a sheet that is too small
            // fails the comparison instead of stopping the program.
            EXPECT_EQ(Sheet(Copy()).value(0).value(2), QString::fromUtf8("转换经度"));
            EXPECT_FALSE(m_dialog && m_dialog->isVisible());
        } else {
            EXPECT_EQ(ReadFile(Copy()), unrelated);
        }
        if (!c.replaced) {
            // Nothing was written and the user may start again.
            ASSERT_TRUE(m_dialog);
            EXPECT_TRUE(m_dialog->isVisible());
            EXPECT_TRUE(Start()->isEnabled());
        }
    }
    QDir(Copy()).removeRecursively();
}

TEST_F(CorrectCoordinateDialogTest, AFailedWriteIsReportedAndLeavesTheFiles)
{
    QByteArray rows = "lon,lat\r\n";
    // Each row takes 22 bytes, which with the 9-byte header makes 6,609 bytes, well beyond the
    // limit of 1,024 set below.
    for (int i = 0; i < 300; ++i)
        rows += QByteArray::number(110.0 + i * 0.01, 'f', 6) + ",30.000000\r\n";
    ASSERT_GT(rows.size(), 4096);
    // A disk that fills up: the copy, or the save into the source, cannot be completed.
    for (bool overFile : {false, true}) {
        SCOPED_TRACE(overFile);
        ASSERT_TRUE(WriteFile(m_source, rows));
        NewDialog();
        m_prompts.Clear();
        Choice choice;
        choice.overFile = overFile;
        choice.overCoordinates = true;
        ASSERT_NO_FATAL_FAILURE(Read(m_source, choice));
        {
            // Kept to this block so that the limit is lifted again before the next round writes
            // the whole source file.
            const TestSupport::FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.IsSet());
            Convert();
        }
        EXPECT_EQ(m_prompts.MessageTexts(), QStringList{kWriteFailed});
        // Holds for both rounds: even when the source is the target, a save that fails must leave
        // its old bytes in place.
        EXPECT_EQ(ReadFile(m_source), rows);
        // A copy that was only partly written must not stay behind.
        EXPECT_FALSE(QFileInfo::exists(Copy()));
        ASSERT_TRUE(m_dialog);
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_TRUE(Start()->isEnabled());
    }
}

TEST_F(CorrectCoordinateDialogTest, XlsSourcesAreReadButNotConverted)
{
    const QString xls = Path("points.xls");
    ASSERT_TRUE(SpreadsheetFixtures::WriteXlsWithXlwt(
        xls, {{"lon", "lat"}, {"116.397128", "39.916527"}, {"121.473701", "31.230416"}}, 1, 1));
    // The reference is the file as written, since an .xls has no readable text to compare with.
    const QByteArray before = ReadFile(xls);
    for (bool overFile : {false, true}) {
        SCOPED_TRACE(overFile);
        NewDialog();
        m_prompts.Clear();
        m_records.clear();
        Choice choice;
        choice.overFile = overFile;
        ASSERT_NO_FATAL_FAILURE(Read(xls, choice));
        // Row 1 is the first one under the header, so the file was really read and only the
        // writing is refused.
        EXPECT_EQ(SpreadsheetFixtures::TableTexts(*m_dialog->GetTable()).value(1),
                  (QStringList{"116.397128", "39.916527"}));
        // The refusal comes within the click, so there is nothing to wait for.
        Start()->click();
        EXPECT_EQ(m_prompts.MessageTexts(),
                  QStringList{QString::fromUtf8("当前系统不支持写入XLS文件，请将文件另存为XLSX或CSV后重试。")});
        EXPECT_TRUE(Start()->isEnabled());
        // The usage code that a conversion records is absent: the run was refused before that
        // point.
        EXPECT_TRUE(m_records.isEmpty());
        m_dialog->close();
        EXPECT_EQ(ReadFile(xls), before);
        // A copy would keep the source's extension, so this is the name to look for.
        EXPECT_FALSE(QFileInfo::exists(Path(QString::fromUtf8("points_转换.xls"))));
    }
}

TEST_F(CorrectCoordinateDialogTest, MissingChoicesAndUnreadableFiles)
{
    struct Case
    {
        const char* name;
        // These are combo indexes counted from 0, unlike the numbers in Choice, which count from
        // 1.
        int startRow; // -1: none chosen
        int lonColumn;
        int latColumn;
        const char* message;
    };
    const Case cases[] = {
        {"no start row", -1, 0, 1, "请选择开始行"},
        {"no longitude column", 1, -1, 1, "请选择经度所在列"},
        {"no latitude column", 1, 0, -1, "请选择纬度所在列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialog();
        m_prompts.Clear();
        // Starts from a complete set of choices and then changes the three combos, so each case
        // lacks exactly one of them.
        ASSERT_NO_FATAL_FAILURE(Read(m_source, Choice()));
        m_dialog->GetStartRowCombo()->setCurrentIndex(c.startRow);
        m_dialog->GetLongitudeCombo()->setCurrentIndex(c.lonColumn);
        m_dialog->GetLatitudeCombo()->setCurrentIndex(c.latColumn);
        Start()->click();
        EXPECT_EQ(m_prompts.MessageTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(m_prompts.Requests().last().title, QString::fromUtf8("注意！"));
        EXPECT_TRUE(Start()->isEnabled());
    }

    // A file that does not read clears the previous file's rows and choices.
    const QString broken = Path("broken.xlsx");
    ASSERT_TRUE(WriteFile(broken, "not a zip package"));
    m_prompts.Clear();
    m_input = broken;
    // Clicks directly instead of calling Read, which would stop at its check that there are enough
    // rows.
    FindButton(m_dialog, QString::fromUtf8("选择"))->click();
    EXPECT_EQ(m_prompts.MessageTexts(), QStringList{QString::fromUtf8("打开Excel失败，请确认是否正确安装Microsoft Office！")});
    // The dialog still held the four rows of the last case, so the zeros show that they were
    // cleared.
    EXPECT_EQ(m_dialog->GetTable()->rowCount(), 0);
    EXPECT_EQ(m_dialog->GetStartRowCombo()->count(), 0);
    EXPECT_EQ(m_dialog->GetLongitudeCombo()->count(), 0);
}

TEST_F(CorrectCoordinateDialogTest, HelpOpensOnlyWebAddresses)
{
    EXPECT_TRUE(m_dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(m_dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(m_dialog->isModal());
    EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8("坐标加偏纠偏"));
    QStringList methods;
    // Joins each entry's stored number with its text, so the list pins the order, the numbers and
    // the names together. The numbers equal the indexes, and Choice relies on the index.
    for (int i = 0; i < m_dialog->GetMethodCombo()->count(); ++i)
        methods << QString::number(m_dialog->GetMethodCombo()->itemData(i).toInt()) + " " +
                       m_dialog->GetMethodCombo()->itemText(i);
    EXPECT_EQ(methods, (QStringList{QString::fromUtf8("0 WGS84->GCJ02（加偏）"), QString::fromUtf8("1 GCJ02->WGS84（纠偏）"),
                                    QString::fromUtf8("2 WGS84->BD09（84转百度）"),
                                    QString::fromUtf8("3 BD09->WGS84（百度转84）"), "4 GCJ02->BD09", "5 BD09->GCJ02"}));

    // One recorder for each scheme, so a file address that was opened would be seen and not just
    // be missing from the web list.
    const UrlOpenRecorder https(QStringLiteral("https"));
    const UrlOpenRecorder files(QStringLiteral("file"));
    m_dialog->SetHelpUrl(QStringLiteral("https://help.example/offset"));
    FindButton(m_dialog, QString::fromUtf8("使用说明"))->click();
    m_dialog->SetHelpUrl(QStringLiteral("file:///etc/passwd"));
    // Same button, now with a local file address: the click must open nothing, and the web
    // recorder must still hold only the first address.
    FindButton(m_dialog, QString::fromUtf8("使用说明"))->click();
    EXPECT_EQ(https.Opened(), QList<QUrl>{QUrl(QStringLiteral("https://help.example/offset"))});
    EXPECT_TRUE(files.Opened().isEmpty());
}

TEST_F(CorrectCoordinateDialogTest, ClosingDuringARunWritesNothing)
{
    QByteArray rows = "lon,lat\r\n";
    // A line takes 22 bytes, so 24 for each of the 200,001 lines is enough to avoid growing the
    // buffer.
    rows.reserve(200001 * 24);
    // So many rows that the conversion is still under way when the first progress value arrives;
    // with a few rows it could be over before the close.
    for (int i = 0; i < 200000; ++i)
        rows += QByteArray::number(100.0 + (i % 3000) * 0.01, 'f', 6) + ',' +
                QByteArray::number(25.0 + (i % 2000) * 0.01, 'f', 6) + "\r\n";
    ASSERT_TRUE(WriteFile(m_source, rows));
    ASSERT_NO_FATAL_FAILURE(Read(m_source, Choice()));
    ASSERT_EQ(m_dialog->GetTable()->rowCount(), 200001);
    Start()->click();
    bool closed = false;
    // The dialog is the context object, so the connection ends with it. The flag is captured by
    // reference and outlives the dialog, which is gone before the test ends.
    QObject::connect(m_dialog->GetProgressBar(), &QProgressBar::valueChanged, m_dialog.data(), [this, &closed] {
        // Progress values that arrive after the close must not close the dialog a second time.
        if (!closed) {
            closed = true;
            // Closes from inside the progress handler. Deletion on close is deferred, so the bar
            // that is sending the signal still exists when the handler returns.
            m_dialog->close();
        }
    });
    EXPECT_TRUE(WaitUntil([&closed] { return closed; }));
    // Whatever the worker had queued before the close is delivered and dropped.
    QCoreApplication::processEvents();
    RunDeferredDeletes();
    EXPECT_FALSE(m_dialog);
    // Neither a finished nor a half-written copy may exist after the close.
    EXPECT_FALSE(QFileInfo::exists(Copy()));
    EXPECT_EQ(ReadFile(m_source), rows);
    // A run cut short by the user ends silently, with neither the closing message nor the one
    // about a failed write.
    EXPECT_TRUE(m_prompts.MessageTexts().isEmpty());
}
