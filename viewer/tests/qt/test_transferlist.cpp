// The cloud download list: unique local names, unpacking into a layer folder, the record, the
// load offer, refused archives and resuming a broken download.
#include "tool/kvrclock.h"
#include "tool/kvrzipparts.h"
#include "widget/kvrtransferlistwidget.h"

#include "cloudfixture.h"
#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "testfiles.h"
#include "urlopenrecorder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using KVR::DownLoadItemInfo;
using KVR::KVRTransferCompleteParam;
using KVR::KVRTransferListWidget;
using TestSupport::FakeCloud;
using TestSupport::HttpRouteOptions;

namespace {

// Count() compares these with whole prompt texts, so they must match the list's wording character
// for character.
const char* const kUnpackFailed = "下载文件解压缩失败，请尝试手动解压缩";
const char* const kOffer = "图层下载好啦，加载到KVR吧！";
const char* const kDownloadFailed = "下载出错啦，要不再试一次！";

// One entry for Zip() to write. With link set, bytes holds the path the link points to, not file
// content.
struct Entry
{
    QString name;
    QByteArray bytes;
    bool link = false;
};

// Builds the archive in a temporary folder that is removed on return, so the bytes are read into
// memory first. If the file cannot be reopened, the result is empty.
QByteArray Zip(const QList<Entry>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.zip";
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const Entry& entry : entries) {
        if (!entry.link) {
            EXPECT_TRUE(KVR::KVRZipParts::Write(zip, entry.name, entry.bytes));
            continue;
        }
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of the external attributes carry the Unix mode: 0120000 marks a link
        // and 0777 its permissions, giving 0xA1FF0000. The cast to quint32 comes before the shift
        // because the result does not fit a signed int.
        info.externalAttr = quint32(0120777) << 16; // a Unix symbolic link
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write(entry.bytes);
        file.close();
    }
    // Closing writes the central directory, so it has to happen before the file is read back.
    zip.close();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixed seed makes equal sizes give equal bytes, which lets a test call Noise() again to get
// the expected content. Random bytes hardly compress, so an archive of them stays about as large
// as its input.
QByteArray Noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

// Every entry below the folder, relative to it.
QStringList Below(const QString& folder)
{
    // Hidden and system entries are included so that leftovers such as dot files or broken links
    // show up too. Sorting is needed because the iterator promises no order.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Runs a real transfer list against the fake cloud, with a stopped clock and scripted answers to
// its boxes. The prompts member is declared before the list, so it is destroyed after it.
class TransferListTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/download";
        ASSERT_TRUE(QDir().mkpath(folder));
        // The stopped clock makes names and records predictable: 15:30:12 becomes the suffix
        // _153012 and the date text "2026-12-18 15:30:12".
        KVR::SetDateTimeSource([] { return QDateTime(QDate(2026, 12, 18), QTime(15, 30, 12)); });
        list.SetCloudServiceTool(&tool);
        list.show();
    }
    void TearDown() override
    {
        // The clock source is set through a free function and does not belong to the list, so it
        // is cleared here and not left to the next test.
        KVR::SetDateTimeSource(nullptr);
        CloudFixture::TearDown();
    }

    // A layer archive in the cloud; returns its node.
    DownLoadItemInfo CloudFile(const QString& name, const QByteArray& bytes)
    {
        // Every call adds a node, even for a name used before, so two calls with one name stand
        // for two different cloud files.
        DownLoadItemInfo item;
        item.strFileName = name;
        item.strNodeGuid = cloud.AddNode(root, name, KVR::KVRCloudLayerFile);
        item.nNodeType = KVR::KVRCloudLayerFile;
        cloud.SetFileData(item.strNodeGuid, bytes);
        return item;
    }

    // An empty list means that nothing is running any more, not that it succeeded: failed and
    // refused downloads leave it as well. Tests therefore check prompts, records and files
    // afterwards.
    bool WaitForAll() { return WaitUntil([this] { return list.GetDownloadItems().isEmpty(); }, 10000); }

    int Count(const QString& text) const { return prompts.Texts().count(text); }

    QTemporaryDir dir;
    QString folder;
    // The load offer is answered "加载", every other box with OK.
    ScriptedPrompts prompts{[](const KVR::KVRPromptRequest& request) {
        // The offer is recognised by its button, not by its text, so a changed text shows up as a
        // wrong count and not as a wrong answer.
        return request.buttons.contains(QString::fromUtf8("加载")) ? QVariant(QString::fromUtf8("加载"))
                                                                   : QVariant(int(QMessageBox::Ok));
    }};
    KVRTransferListWidget list;
};

} // namespace

TEST_F(TransferListTest, TakenNamesGetTheTimeAndTheArchiveBecomesALayerFolder)
{
    const QByteArray archive = Zip({{"data.kml", "<kml/>"}, {"data.dbf", "dbf"}});
    HttpRouteOptions slow;
    // Three pieces with pauses between them keep the first download running while the second is
    // requested.
    slow.pieces = 3;
    slow.pieceDelayMs = 50;
    cloud.SetDownloadOptions(slow);
    ASSERT_TRUE(TestSupport::WriteFile(folder + "/roads.kml.zip", "the user's own file"));
    const DownLoadItemInfo item = CloudFile("roads.kml.zip", archive);
    QSignalSpy records(&list, &KVRTransferListWidget::SignalSendCompleteParam);
    QSignalSpy load(&list, &KVRTransferListWidget::SignalAddDataToLayer);

    list.SlotGetDownloadItem({item}, folder);
    list.SlotGetDownloadItem({item}, folder); // again while the first runs
    ASSERT_EQ(2, list.GetDownloadItems().size());
    // The user's file already holds roads.kml.zip, so the time goes in before the whole
    // ".kml.zip". The second request finds that name taken by the running download, in the same
    // second, and gets _2 as well.
    EXPECT_EQ(folder + "/roads_153012.kml.zip", list.GetDownloadItems()[0].strLocalPath);
    EXPECT_EQ(folder + "/roads_153012_2.kml.zip", list.GetDownloadItems()[1].strLocalPath);
    EXPECT_EQ("roads_153012.kml", list.GetTable()->item(0, 0)->text());
    ASSERT_TRUE(WaitForAll());

    // Both archives are gone after unpacking, and their entries took the local name: data.kml
    // became roads_153012/roads_153012.kml, and data.dbf followed it, so the files of a layer
    // still share a base name.
    EXPECT_EQ((QStringList{"roads.kml.zip", "roads_153012", "roads_153012/roads_153012.dbf", "roads_153012/roads_153012.kml",
                           "roads_153012_2", "roads_153012_2/roads_153012_2.dbf", "roads_153012_2/roads_153012_2.kml"}),
              Below(folder));
    EXPECT_EQ("the user's own file", TestSupport::ReadFile(folder + "/roads.kml.zip"));
    ASSERT_EQ(2, records.size());
    const KVRTransferCompleteParam first = records.first().first().value<KVRTransferCompleteParam>();
    EXPECT_EQ("roads_153012.kml", first.Name);
    EXPECT_EQ(folder + "/roads_153012/roads_153012.kml", first.Path);
    EXPECT_EQ(1, first.Type);
    EXPECT_EQ("2026-12-18 15:30:12", first.Date);

    // Two finished downloads lead to one offer, and accepting it sends both paths in one signal.
    EXPECT_EQ(1, Count(kOffer));
    ASSERT_EQ(1, load.size());
    EXPECT_EQ((QStringList{folder + "/roads_153012/roads_153012.kml", folder + "/roads_153012_2/roads_153012_2.kml"}),
              load.first().first().toStringList());

    const QList<TestSupport::HttpRequest> requests = cloud.RequestsOf(FakeCloud::kDownload);
    ASSERT_EQ(2, requests.size());
    // The request target has no scheme or host, so a dummy one is put in front to let QUrl parse
    // it. The nodeName sent is the new local name, while guid still identifies the cloud node.
    const QUrlQuery query(QUrl::fromEncoded("http://h" + requests.first().target));
    EXPECT_EQ(item.strNodeGuid, query.queryItemValue("guid"));
    EXPECT_EQ("roads_153012.kml.zip", query.queryItemValue("nodeName"));
}

TEST_F(TransferListTest, ArchivesWithEntriesLeavingTheFolderAreRefusedWhole)
{
    // Each case mixes a harmless data.kml with one bad entry. If entries were unpacked until the
    // bad one turned up, data.kml would be left behind and the folder check would fail. The link
    // case puts the bad entry first.
    const struct
    {
        const char* name;
        QList<Entry> entries;
    } cases[] = {
        {"parent", {{"data.kml", "<kml/>"}, {"../evil.txt", "evil"}}},
        {"absolute", {{"data.kml", "<kml/>"}, {"/tmp/orvanta-transfer-abs.txt", "evil"}}},
        {"backslashes", {{"data.kml", "<kml/>"}, {"a\\..\\b", "evil"}}},
        {"drive letter", {{"data.kml", "<kml/>"}, {"C:evil.txt", "evil"}}},
        {"symbolic link", {{"link", "/etc", true}, {"data.kml", "<kml/>"}}},
    };
    QSignalSpy load(&list, &KVRTransferListWidget::SignalAddDataToLayer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        // A folder per case keeps roads.kml.zip free, so no time is added to the name.
        const QString caseFolder = folder + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(caseFolder));
        list.SlotGetDownloadItem({CloudFile("roads.kml.zip", Zip(c.entries))}, caseFolder);
        ASSERT_TRUE(WaitForAll());
        EXPECT_EQ(1, Count(kUnpackFailed));
        EXPECT_EQ(0, Count(kOffer));
        EXPECT_EQ(QStringList{"roads.kml.zip"}, Below(caseFolder)) << "the archive stays, nothing else is written";
    }
    // The pattern keeps only names without a slash, the direct children of the download folder. A
    // file that climbed out of a case folder would appear among them.
    EXPECT_EQ((QStringList{"absolute", "backslashes", "drive letter", "parent", "symbolic link"}),
              Below(folder).filter(QRegExp("^[^/]+$")));
    // This path lies outside the temporary folder, where Below() cannot see it.
    EXPECT_FALSE(QFileInfo::exists("/tmp/orvanta-transfer-abs.txt"));
    EXPECT_EQ(0, load.size());
}

TEST_F(TransferListTest, ABatchOfFoldersStartsNothing)
{
    DownLoadItemInfo folderItem;
    folderItem.strFileName = "A";
    folderItem.strNodeGuid = cloud.AddNode(root, "A", KVR::KVRCloudLayerFolder);
    folderItem.nNodeType = KVR::KVRCloudLayerFolder;
    QSignalSpy download(&list, &KVRTransferListWidget::SignalDownload);
    list.SlotGetDownloadItem({folderItem, folderItem}, folder);
    EXPECT_EQ(0, list.GetTable()->rowCount());
    EXPECT_EQ(0, download.size());
    // The condition never becomes true, so this just lets events run for 50 ms, time for a stray
    // request to reach the server.
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(cloud.RequestsOf(FakeCloud::kDownload).isEmpty());
}

TEST_F(TransferListTest, AFailedDownloadIsResumedWhenAskedForAgain)
{
    // Stored noise: the archive is larger than the piece after which the transfer breaks.
    const QByteArray archive = Zip({{"data.kml", Noise(200000)}});
    // The cut at 65536 bytes must fall inside the archive, or the first attempt would simply
    // succeed.
    ASSERT_GT(archive.size(), 65536);
    // Both cases expect the same Range request and differ in the server's reply. When the range is
    // ignored, the body starts again at byte 0, so it must replace the 65536 bytes on disk and not
    // follow them.
    const struct
    {
        const char* name;
        HttpRouteOptions::RangeMode range;
        QByteArray expectedRange;
    } cases[] = {
        {"range honoured", HttpRouteOptions::RangeMode::Honour, "bytes=65536-"},
        {"range ignored", HttpRouteOptions::RangeMode::Ignore, "bytes=65536-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseFolder = folder + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(caseFolder));
        const DownLoadItemInfo item = CloudFile("roads.kml.zip", archive);
        HttpRouteOptions cut;
        cut.pieces = 4;
        cut.abortAfterBytes = 65536;
        cloud.SetDownloadOptions(cut);
        QSignalSpy records(&list, &KVRTransferListWidget::SignalSendCompleteParam);
        prompts.Clear();
        list.SlotGetDownloadItem({item}, caseFolder);
        ASSERT_TRUE(WaitForAll());
        EXPECT_EQ(1, Count(kDownloadFailed));
        EXPECT_EQ(0, records.size()) << "a failed download is not logged as finished";
        // The partial file stays under its final name, and its length is the offset the next
        // request asks for.
        EXPECT_EQ(archive.left(65536), TestSupport::ReadFile(caseFolder + "/roads.kml.zip"));

        HttpRouteOptions whole;
        whole.range = c.range;
        cloud.SetDownloadOptions(whole);
        // Forgets the broken attempt's request, so the single one counted below is the resumed
        // one.
        cloud.Server().ClearRequests();
        list.SlotGetDownloadItem({item}, caseFolder);
        ASSERT_EQ(1, list.GetDownloadItems().size());
        // The same node is asked for again, so its partial file is continued under the old name
        // and gets no time suffix.
        EXPECT_EQ(caseFolder + "/roads.kml.zip", list.GetDownloadItems().first().strLocalPath);
        ASSERT_TRUE(WaitForAll());
        const QList<TestSupport::HttpRequest> requests = cloud.RequestsOf(FakeCloud::kDownload);
        ASSERT_EQ(1, requests.size());
        EXPECT_EQ(c.expectedRange, requests.first().Header("Range"));
        // The spy has watched both attempts, so the one record belongs to the second.
        EXPECT_EQ(1, records.size());
        EXPECT_EQ((QStringList{"roads", "roads/roads.kml"}), Below(caseFolder));
        // Comparing the full content shows a wrong join, such as a repeated or missing piece, that
        // the file list alone would not.
        EXPECT_EQ(Noise(200000), TestSupport::ReadFile(caseFolder + "/roads/roads.kml"));
    }

    // Another node of the same name is a new download beside the partial file.
    const QString other = folder + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    HttpRouteOptions cut;
    cut.abortAfterBytes = 65536;
    cloud.SetDownloadOptions(cut);
    list.SlotGetDownloadItem({CloudFile("roads.kml.zip", archive)}, other);
    ASSERT_TRUE(WaitForAll());
    cloud.SetDownloadOptions(HttpRouteOptions());
    cloud.Server().ClearRequests();
    list.SlotGetDownloadItem({CloudFile("roads.kml.zip", archive)}, other);
    ASSERT_EQ(1, list.GetDownloadItems().size());
    // The name alone does not permit resuming: the partial file belongs to another node, so it
    // counts as taken, and the request below carries no Range.
    EXPECT_EQ(other + "/roads_153012.kml.zip", list.GetDownloadItems().first().strLocalPath);
    ASSERT_TRUE(WaitForAll());
    EXPECT_TRUE(cloud.RequestsOf(FakeCloud::kDownload).first().Header("Range").isEmpty());
}

TEST_F(TransferListTest, RowButtonsOpenTheFolderAndStopTheDownload)
{
    HttpRouteOptions slow;
    slow.pieces = 4;
    // Two seconds between pieces keep the download unfinished while both buttons are clicked.
    slow.pieceDelayMs = 2000;
    cloud.SetDownloadOptions(slow);
    UrlOpenRecorder opened("file");
    QSignalSpy records(&list, &KVRTransferListWidget::SignalSendCompleteParam);
    list.SlotGetDownloadItem({CloudFile("roads.kml.zip", Noise(4096))}, folder);
    ASSERT_EQ(1, list.GetTable()->rowCount());
    QCoreApplication::processEvents(); // the table places its row buttons
    qobject_cast<QPushButton*>(list.GetTable()->cellWidget(0, 6))->click();
    ASSERT_EQ(1, opened.Opened().size());
    EXPECT_EQ(QUrl::fromLocalFile(folder), opened.Opened().first());

    // The row and the item must be gone as soon as the click returns, since no events run before
    // the checks.
    qobject_cast<QPushButton*>(list.GetTable()->cellWidget(0, 5))->click();
    EXPECT_EQ(0, list.GetTable()->rowCount());
    EXPECT_TRUE(list.GetDownloadItems().isEmpty());
    // Gives a late record or failure box time to appear: stopping by hand must cause neither.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(0, records.size());
    EXPECT_TRUE(prompts.Texts().isEmpty());
}
