// The cloud layers page: upload batches through the window, their refusals, failures and
// cancel, and the hand-off of downloads.
#include "clouddialogfixture.h"

#include "widget/kvrcloudlayerwidget.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrtransferlistwidget.h"

#include "testfiles.h"

#include <JlCompress.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProgressDialog>

using TestSupport::FakeCloud;
using TestSupport::FakeCloudScript;

namespace {

// Gives the tests a data folder holding a point shapefile with its side files, a KML file and an
// unrelated a.shp.zip. The two lists fill from the page's signals, so a test can wait for the end
// of a batch and then check what was reported along the way.
class CloudLayerPage : public CloudDialogTest
{
protected:
    void SetUp() override
    {
        CloudDialogTest::SetUp();
        // A fatal assertion in the base SetUp() leaves that function but not this one, so its
        // result is checked before any of its state is used.
        if (HasFatalFailure())
            return;
        AddFolders();
        data = Path("data");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(WriteShapefile(data + "/a.shp", wkbPoint, {}, {{"POINT (116 40)", {}}}));
        // The first test expects an exact list of entries in the archive. A code page file written
        // along with the shapefile would add a.cpg to it.
        QFile::remove(data + "/a.cpg");
        ASSERT_TRUE(TestSupport::WriteFile(data + "/a.prj", "GEOGCS[\"WGS 84\"]"));
        // This has the very name under which a.shp is uploaded. It holds plain text, so packing
        // a.shp on top of it or cleaning it up afterwards would show in the folder comparison.
        ASSERT_TRUE(TestSupport::WriteFile(data + "/a.shp.zip", "the user's own archive"));
        ASSERT_TRUE(TestSupport::WriteFile(data + "/b.kml", "<kml/>"));
    }

    KVR::KVRCloudLayerWidget* Page() const { return window->GetLayerWidget(); }

    // Opens the window and uploads the files into the layer folder as the tree does.
    void Upload(const QStringList& names)
    {
        OpenWindow();
        // Connected after OpenWindow(), because Page() goes through the window, and before
        // SlotUploadLayer(), so that signals sent during that call are recorded too.
        QObject::connect(Page(), &KVR::KVRCloudLayerWidget::SignalSendCompleteParam,
                         [this](const KVR::KVRTransferCompleteParam& record) { completed << record; });
        QObject::connect(Page(), &KVR::KVRCloudLayerWidget::SignalUploadFinished,
                         [this](const QString& result) { batchResults << result; });
        QStringList paths;
        for (const QString& name : names)
            paths << data + "/" + name;
        // Has to be in place before the upload starts, since the folder question comes up while
        // the upload runs.
        ChooseTopFolderWhenAsked();
        window->SlotUploadLayer(paths);
    }

    // Every file of the folder with its bytes.
    static QMap<QString, QByteArray> Contents(const QString& dir)
    {
        // Keyed by name, so comparing two maps finds added, missing and changed files in one step.
        // Hidden files count too; subfolders are not entered.
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            contents.insert(name, TestSupport::ReadFile(dir + "/" + name));
        return contents;
    }

    // The entries of the archive the fake keeps for the node, sorted.
    QStringList ArchiveEntries(const QString& guid)
    {
        // JlCompress reads the list from a file on disk, so the received bytes are written out
        // first. The same path serves each call and the previous archive is overwritten. Sorting
        // makes the result independent of the packing order.
        const QString path = Path("received.zip");
        EXPECT_TRUE(TestSupport::WriteFile(path, cloud.FileData(guid)));
        QStringList entries = JlCompress::getFileList(path);
        entries.sort();
        return entries;
    }

    // Counts requests that reached the fake, whatever it answered: two refused uploads still give
    // 2.
    int Uploads() const { return cloud.RequestsOf(FakeCloud::kUpload).size(); }

    QString data;
    QList<KVR::KVRTransferCompleteParam> completed;
    QStringList batchResults;
};

} // namespace

TEST_F(CloudLayerPage, ABatchUploadsEachArchiveAndLeavesTheDataFolderAsItWas)
{
    // Taken before the upload starts, so that the comparison at the end covers packing, sending
    // and cleaning up.
    const QMap<QString, QByteArray> before = Contents(data);
    Upload({"a.shp", "b.kml"});
    // The batch goes on in the event loop after Upload() returns; its final signal marks the end.
    ASSERT_TRUE(WaitUntil([&] { return !batchResults.isEmpty(); }));

    // Storage is asked for once per file, not once per batch.
    EXPECT_EQ(cloud.RequestsOf("kvrcloud/checkUserStorage.action").size(), 2);
    EXPECT_EQ(ChildNames(layers), (QStringList{"a.shp.zip", "b.kml.zip"}));
    const QStringList uploaded = cloud.Children(layers);
    // value() yields an empty guid if the list is too short, so a missing upload fails the check
    // instead of reading past the end. The shapefile brings along its side files of the same base
    // name but not the a.shp.zip beside them.
    EXPECT_EQ(ArchiveEntries(uploaded.value(0)), (QStringList{"a.dbf", "a.prj", "a.shp", "a.shx"}));
    EXPECT_EQ(ArchiveEntries(uploaded.value(1)), QStringList{"b.kml"});
    ASSERT_EQ(completed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(completed[i].Name, (QStringList{"a.shp", "b.kml"}[i]));
        EXPECT_EQ(completed[i].Path, data + "/" + completed[i].Name);
        EXPECT_EQ(completed[i].Type, 0);
        EXPECT_EQ(completed[i].ParentGuid, layers);
    }
    // The batch reports once for both files, while the success count below is per file.
    EXPECT_EQ(batchResults, QStringList{"1"});
    EXPECT_EQ(Page()->GetBatchSuccessCount(), 2);
    // The pointer check alone would pass if the page merely forgot its dialog. The search through
    // the children shows that the dialog is really gone.
    EXPECT_EQ(Page()->GetProgressDialog(), nullptr);
    EXPECT_TRUE(Page()->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("图层上传成功，去云上看看！")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetCurrentPage(), 1);

    EXPECT_EQ(Contents(data), before);
    EXPECT_TRUE(TemporaryEntries().isEmpty());
}

TEST_F(CloudLayerPage, CancelStopsTheBatchAndLeavesNoArchive)
{
    // Holds back the first answer for 500 ms, so the batch is still busy when the progress is
    // checked and the cancel button clicked.
    cloud.SetScript(FakeCloud::kUpload, FakeCloudScript::Delay(500));
    Upload({"a.shp", "b.kml"});
    ASSERT_TRUE(WaitUntil([&] { return Page()->GetProgressDialog() != nullptr; }));
    QProgressDialog* progress = Page()->GetProgressDialog();

    // The window never shows 100: the server has not answered yet.
    const struct
    {
        qlonglong sent, total;
        // 0 of 0 must give 0 without a division by zero. 1 of 3 is 33.3 and shows 33, 999 of 1000
        // is 99.9 and shows 99, and 1000 of 1000 would be 100 but is held at 99.
        int shown;
    } reports[] = {{0, 0, 0}, {1, 3, 33}, {999, 1000, 99}, {1000, 1000, 99}};
    for (const auto& r : reports) {
        Page()->SlotUploadProcess(r.sent, r.total);
        EXPECT_EQ(progress->value(), r.shown) << r.sent << "/" << r.total;
    }

    FindButton(progress, QStringLiteral("取消"))->click();
    // Checked before the event loop runs again: the cancel itself drops the dialog and removes the
    // temporary archive.
    EXPECT_EQ(Page()->GetProgressDialog(), nullptr);
    EXPECT_TRUE(TemporaryEntries().isEmpty());
    // Past the time the delayed answer would have come.
    WaitUntil([] { return false; }, 800);
    // Objects given to deleteLater() stay children of the page until deferred deletes run, so this
    // comes before the search for leftover dialogs.
    RunDeferredDeletes();
    // The one request is a.shp, already on its way when the button was clicked; b.kml was not
    // started.
    EXPECT_EQ(Uploads(), 1);
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_TRUE(batchResults.isEmpty());
    EXPECT_TRUE(PromptTexts().isEmpty());
    EXPECT_TRUE(Page()->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CloudLayerPage, RefusedFilesAreSkippedAndTheNextOneIsUploaded)
{
    // Differs from a.shp.zip in case alone, so the clash is found only if names are compared
    // without regard to case.
    cloud.AddNode(layers, "A.SHP.ZIP", KVR::KVRCloudLayerFile);
    // A file that cannot be packed is skipped without a box.
    Upload({"missing.kml", "a.shp", "b.kml"});
    ASSERT_TRUE(WaitUntil([&] { return !batchResults.isEmpty(); }));
    // missing.kml fails at packing and a.shp at the name check, so b.kml is the one file sent. One
    // success out of three is enough for the success box.
    EXPECT_EQ(Uploads(), 1);
    EXPECT_EQ(ChildNames(layers), (QStringList{"A.SHP.ZIP", "b.kml.zip"}));
    EXPECT_EQ(PromptTexts(), (QStringList{QStringLiteral("图层文件有重名的啦！"),
                                          QStringLiteral("图层上传成功，去云上看看！")}));
    EXPECT_TRUE(TemporaryEntries().isEmpty());
}

TEST_F(CloudLayerPage, AFullDriveRefusesEveryFile)
{
    // The storage answer refuses the file before any upload. The checks follow without a wait, so
    // the refusal has to be complete when Upload() returns.
    cloud.SetScript("kvrcloud/checkUserStorage.action", FakeCloudScript::Body(R"({"resultCode":2,"resultMsg":"x"})"));
    Upload({"a.shp"});
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("空间的面积不够了，文件的体积又胖了！求扩容！")});
    EXPECT_EQ(Uploads(), 0);
    EXPECT_TRUE(TemporaryEntries().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CloudLayerPage, ABatchTheServerRefusesWholeShowsTheFailure)
{
    // The request succeeds as HTTP but the body refuses it. Such a refusal concerns one file, so
    // the batch goes on: both files are sent, and the failure is shown once at the end.
    cloud.SetScript(FakeCloud::kUpload, FakeCloudScript::Body(R"({"resultCode":0,"resultMsg":"x"})"));
    Upload({"a.shp", "b.kml"});
    ASSERT_TRUE(WaitUntil([&] { return !batchResults.isEmpty(); }));
    EXPECT_EQ(Uploads(), 2);
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("图层上传失败！")});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->GetUploadMode(), 5);
    EXPECT_TRUE(TemporaryEntries().isEmpty());
}

TEST_F(CloudLayerPage, ADroppedConnectionEndsTheBatch)
{
    // Unlike a refusal in the body, an HTTP error stops the batch at the first file. No finished
    // signal follows, which is why the wait below is for the prompt.
    cloud.SetScript(FakeCloud::kUpload, FakeCloudScript::Status(500));
    Upload({"a.shp", "b.kml"});
    ASSERT_TRUE(WaitUntil([&] { return !PromptTexts().isEmpty(); }));
    // Gives a wrongly started second upload or a second box time to appear.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(Uploads(), 1);
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("网络君好像挂了，反正上传失败，等会再试试看！")});
    EXPECT_TRUE(batchResults.isEmpty());
    EXPECT_EQ(Page()->GetProgressDialog(), nullptr);
    EXPECT_TRUE(TemporaryEntries().isEmpty());
}

TEST_F(CloudLayerPage, DownloadsGoToTheTransferListUnlessAFolderComesFirst)
{
    const QString folder = cloud.AddNode(layers, "F", KVR::KVRCloudLayerFolder);
    const QString file = cloud.AddNode(layers, "x.kml.zip", KVR::KVRCloudLayerFile);
    OpenWindow();
    auto* grid = Page()->findChild<KVR::KVRCloudListWidget*>();
    ASSERT_EQ(grid->count(), 2);
    // Matches by prefix because the grid shows x.kml.zip without its last suffix. The text must
    // match an item, as the first hit is used without a null check.
    const auto select = [&](const QStringList& texts) {
        grid->clearSelection();
        for (const QString& text : texts)
            grid->findItems(text, Qt::MatchStartsWith).value(0)->setSelected(true);
    };
    // Drops what opening the window recorded, so that the checks below see the downloads alone.
    records.clear();

    select({"F", "x.kml"});
    QMetaObject::invokeMethod(Page(), "SlotDownload");
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("文件夹施工中，敬请期待！")});

    // Cancelling the folder choice posts nothing.
    prompts.clear();
    // An empty path stands for a cancelled folder dialog.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QString()); };
    select({"x.kml"});
    QMetaObject::invokeMethod(Page(), "SlotDownload");
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(window->GetTransferListWidget()->GetDownloadItems().isEmpty());

    const QString target = Path("downloads");
    ASSERT_TRUE(QDir().mkpath(target));
    // x.kml is still selected from the step before, so the same download now runs with a folder
    // chosen.
    reply = [&](const KVR::KVRPromptRequest& request) {
        EXPECT_EQ(request.text, QStringLiteral("选择下载数据文件夹"));
        return QVariant(target);
    };
    QMetaObject::invokeMethod(Page(), "SlotDownload");
    ASSERT_EQ(window->GetTransferListWidget()->GetDownloadItems().size(), 1);
    EXPECT_EQ(window->GetTransferListWidget()->GetDownloadItems()[0].strNodeGuid, file);
    EXPECT_EQ(window->GetCurrentPage(), 2);
    QStringList codes;
    for (const QStringList& record : qAsConst(records))
        codes << record.value(0);
    EXPECT_TRUE(codes.contains("0031"));
    // The folder node needs to exist in the listing, but its guid is not compared with anything.
    Q_UNUSED(folder)
}
