// The transfer log Transfer.json and the finished transfers page that shows it.
#include "tool/kvrtransferlog.h"
#include "widget/kvrtransfercompletionlistwidget.h"

#include "tempappdata.h"
#include "testfiles.h"
#include "urlopenrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using KVR::KVRTransferCompleteParam;
using KVR::KVRTransferCompletionListWidget;
using KVR::KVRTransferLog;

namespace {

// Only type 0 gets a ParentGuid. Without a path the record points to /data/ plus its name, so
// Record("c.kml", 1) has /data/c.kml.
KVRTransferCompleteParam Record(const QString& name, int type, const QString& path = QString())
{
    KVRTransferCompleteParam record;
    record.Name = name;
    record.Date = "2026-12-18 15:30:12";
    record.Type = type;
    record.Path = path.isEmpty() ? "/data/" + name : path;
    record.ParentGuid = type == 0 ? "node-000001" : QString();
    return record;
}

QByteArray LogBytes()
{
    return TestSupport::ReadFile(KVRTransferLog::FilePath());
}

QStringList Names(const QList<KVRTransferCompleteParam>& records)
{
    QStringList names;
    for (const KVRTransferCompleteParam& record : records)
        names << record.Name;
    return names;
}

// A missing cell gives an empty text, so the result still has one entry per row.
QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Clicks a row button once the table has placed its cell widgets.
void Click(QTableWidget* table, int row, int column)
{
    // The cell widgets are placed by pending events, so cellWidget() is asked only after these
    // have run. A failing ASSERT here leaves Click() alone; the calling test goes on.
    QCoreApplication::processEvents();
    auto* button = qobject_cast<QPushButton*>(table->cellWidget(row, column));
    ASSERT_NE(nullptr, button);
    button->click();
}

} // namespace

TEST(TransferLog, RecordsAddedAreKeptNewestFirstOnePerLine)
{
    // Has to exist before the first page, so that the log path already points into the temporary
    // folder.
    TestSupport::TempAppData appData;
    EXPECT_EQ(appData.Path() + "/Orvanta/TransferLog/Transfer.json", KVRTransferLog::FilePath());
    KVRTransferCompletionListWidget page;
    EXPECT_EQ(0, page.GetTable()->rowCount());
    page.SlotAddRecord(Record("a.shp", 0));
    page.SlotAddRecord(Record(QString::fromUtf8("道路.kml"), 1));
    page.SlotAddRecord(Record("c.kml", 1));

    const QByteArray bytes = LogBytes();
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains("\n\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(4, lines.size()); // three records and the end after the last line feed
    EXPECT_TRUE(lines[3].isEmpty());
    // Pins the exact line format: compact JSON with its keys in alphabetical order. The record
    // added last comes first.
    EXPECT_EQ(R"({"Date":"2026-12-18 15:30:12","Name":"c.kml","ParentGuid":"","Path":"/data/c.kml","Type":1})", lines[0]);
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("道路.kml").toUtf8()));

    // Nothing is added to this second page, so what it shows can only come from the log file.
    KVRTransferCompletionListWidget reopened;
    const QStringList expected{"c.kml", QString::fromUtf8("道路.kml"), "a.shp"};
    EXPECT_EQ(expected, Names(reopened.GetRecords()));
    EXPECT_EQ(expected, Column(reopened.GetTable(), 0));
    // The kind text follows the type: 1 reads as a finished download, 0 as a finished upload.
    EXPECT_EQ((QStringList{QString::fromUtf8("下载完成"), QString::fromUtf8("下载完成"), QString::fromUtf8("上传完成")}),
              Column(reopened.GetTable(), 2));
}

TEST(TransferLog, TheReaderStopsAtTheFirstEmptyLineAndSkipsWhatIsNoObject)
{
    // An empty line ends the reading, so "b" after it is lost, while a line that is no JSON object
    // is merely passed over and "b" after it is kept. A Type that is a string does not cost the
    // record either.
    const struct
    {
        const char* name;
        QByteArray text;
        QStringList names;
    } cases[] = {
        {"empty", "", {}},
        {"second line empty", "{\"Name\":\"a\"}\n\n{\"Name\":\"b\"}\n", {"a"}},
        {"line not an object", "{\"Name\":\"a\"}\n[1,2]\nnot json\n{\"Name\":\"b\",\"Type\":\"x\"}\n", {"a", "b"}},
        {"CR LF line ends", "{\"Name\":\"a\"}\r\n{\"Name\":\"b\"}\r\n", {"a", "b"}},
        {"no final line feed", "{\"Name\":\"a\"}", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.names, Names(KVRTransferLog::Parse(c.text)));
    }
    // Keys are taken by name; missing ones stay empty, numbers outside int give type 0.
    const QList<KVRTransferCompleteParam> records =
        KVRTransferLog::Parse(R"({"Type":2,"Path":"/x/y.kml","Date":"d"})" "\n" R"({"Type":1e300})");
    // A record without a name or path still counts, so both lines give one.
    ASSERT_EQ(2, records.size());
    EXPECT_EQ(2, records[0].Type);
    EXPECT_EQ("/x/y.kml", records[0].Path);
    EXPECT_TRUE(records[0].Name.isEmpty());
    EXPECT_EQ(0, records[1].Type);
}

TEST(TransferLog, DeletingARowRewritesTheLogWithoutIt)
{
    TestSupport::TempAppData appData;
    // The log is written by hand before any page exists, so its folder must be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(KVRTransferLog::FilePath()).path()));
    // Left over from an older program: trailing empty lines.
    ASSERT_TRUE(TestSupport::WriteFile(KVRTransferLog::FilePath(),
                                       KVRTransferLog::RecordLine(Record("b", 1)) + "\n" + KVRTransferLog::RecordLine(Record("a", 0)) + "\n\n\n"));
    KVRTransferCompletionListWidget page;
    page.show();
    page.SlotAddRecord(Record("c", 1));
    // Adding a record rewrites the old content too, which removes the empty lines at its end.
    // Otherwise they could end a later reading early.
    EXPECT_FALSE(LogBytes().contains("\n\n"));
    // The order is now c, b, a, so row 1 is b. Column 3 holds the delete button.
    Click(page.GetTable(), 1, 3);
    EXPECT_EQ((QStringList{"c", "a"}), Names(page.GetRecords()));
    EXPECT_EQ((QStringList{"c", "a"}), Column(page.GetTable(), 0));
    // The remaining lines keep their order, and the file ends with exactly one line feed.
    EXPECT_EQ(KVRTransferLog::RecordLine(Record("c", 1)) + "\n" + KVRTransferLog::RecordLine(Record("a", 0)) + "\n", LogBytes());
}

TEST(TransferLog, OpenFolderHandsTheRecordsFolderToTheFileHandler)
{
    TestSupport::TempAppData appData;
    UrlOpenRecorder opened("file");
    KVRTransferCompletionListWidget page;
    page.show();
    // Newest first means that this record moves down to row 1 when the next one is added.
    page.SlotAddRecord(Record("z.kml", 2, "/data/other/z.kml"));
    page.SlotAddRecord(Record("roads.kml", 1, "/data/roads/roads.kml"));
    EXPECT_EQ(QString(), page.GetTable()->item(1, 2)->text()) << "a type 2 has no kind text";
    Click(page.GetTable(), 1, 4);
    EXPECT_TRUE(opened.Opened().isEmpty()) << "a type 2 opens no folder";
    Click(page.GetTable(), 0, 4);
    ASSERT_EQ(1, opened.Opened().size());
    // The folder is the record's path without its file name: /data/roads/roads.kml gives
    // /data/roads.
    EXPECT_EQ(QUrl::fromLocalFile("/data/roads"), opened.Opened().first());
}
