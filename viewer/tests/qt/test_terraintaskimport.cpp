// Saved terrain download tasks read back through the Download tab's 导入任务 action.
#include "downloadtabfixture.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "eklayer.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace KVR;
using DownloadTabTest::DownloadTabTest;

namespace {

// The messages are compared character by character, including the mix of ASCII and full-width
// punctuation, so any change of wording in the tab must be repeated here.
const QString kWrongTask = QStringLiteral("请重新选择地形下载任务!");
const QString kWrongLevel = QStringLiteral("您选择的配置文件中下载级数有误，请重新选择!");
const QString kWrongType = QStringLiteral("您选择的配置文件中下载类型有误，请重新选择!");
const QString kWrongArea = QStringLiteral("你要导入的下载任务有误， 请重新选择！");

// The geometry sits in a single placemark directly under the document, which the import test reads
// back as the first feature inside the layer's folder.
QByteArray AreaKml(const char* geometry)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                      "<Document><Placemark><name>range</name>")
           + geometry + "</Placemark></Document></kml>\n";
}

// A closed ring: the first corner is repeated at the end, as KML requires.
const char* const kPolygon = "<Polygon><outerBoundaryIs><LinearRing><coordinates>116,39,0 117,39,0 117,40,0 "
                             "116,39,0</coordinates></LinearRing></outerBoundaryIs></Polygon>";
// Well-formed KML that loads, but with a geometry that is not an area.
const char* const kLine = "<LineString><coordinates>116,39,0 117,40,0</coordinates></LineString>";

// A test writes a task with its area file, answers the file dialog through reply, and then looks
// at three traces: the prompts shown, the download requests and the tab records.
class TerrainTaskImport : public DownloadTabTest
{
protected:
    // Writes <tmp>/tasks/<name>/<name>.ztsk and its area file beside it; returns the task path.
    QString WriteTask(const QString& name, const QByteArray& text, const char* geometry = kPolygon)
    {
        const QString folder = Path("tasks/" + name + "/");
        EXPECT_TRUE(TestSupport::WriteFile(folder + name + ".ztsk", text));
        EXPECT_TRUE(TestSupport::WriteFile(folder + name + ".kml", AreaKml(geometry)));
        return folder + name + ".ztsk";
    }

    // Chooses the file in the open dialog and triggers 导入任务.
    void Import(const QString& path)
    {
        // The path is captured by value because reply keeps the lambda after this function has
        // returned. Prompts other than the file dialog get 0 as their answer.
        reply = [path](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::OpenFile ? QVariant(path) : QVariant(0);
        };
        // The action has to be triggered, not the slot called, because the slot does nothing
        // further without the action as its sender.
        Action("谷歌地形(90米)", "导入任务")->trigger();
    }

    // Texts of the messages shown (the file dialog left out).
    QStringList Messages() const
    {
        QStringList texts;
        for (const KVRPromptRequest& request : prompts)
            if (request.kind == KVRPromptRequest::Message)
                texts << request.text;
        return texts;
    }
};

} // namespace

TEST_F(TerrainTaskImport, TerrainTaskFillsTheRecordFromItsAreaAndAsksForTheDownloadDialog)
{
    // The fields are the task kind, the level and the source index, separated by six equals signs.
    const QString path = WriteTask("t1", "TERRAIN======2======0\r\n");
    Import(path);

    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(KVRPromptRequest::OpenFile, prompts[0].kind);
    EXPECT_EQ(QStringLiteral("打开"), prompts[0].text);
    EXPECT_EQ(QStringLiteral("下载任务(*.ztsk)"), prompts[0].filter);

    const QString area = Path("tasks/t1/t1.kml");
    EKC::EKLayer* layer = Layers()->GetLayer(area.toUtf8().constData());
    ASSERT_NE(nullptr, layer);
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, false);
    auto* folder = dynamic_cast<EKC::EKFeatureFolder*>(features[0]);
    ASSERT_NE(nullptr, folder);
    EKC::EKFeatureArray inner;
    folder->GetFeatureArray(inner);
    ASSERT_GT(inner.GetSize(), 0);

    const KVRImportTaskInfo* info = tab->GetImportTaskInfo();
    EXPECT_TRUE(info->bImported);
    EXPECT_EQ(2, info->nLevel);
    EXPECT_EQ(0, info->nSourceIndex);
    // The same pointer, not an equal copy: the record borrows the geometry from the loaded layer,
    // so it is usable only as long as that layer keeps the feature.
    EXPECT_EQ(inner[0]->GetGeometry(), info->pGeometry);
    EXPECT_EQ(EKC::EKGeometry::GEO_POLYGON, info->pGeometry->GetType());
    EXPECT_EQ(QStringLiteral("t1"), info->strTaskName);
    EXPECT_EQ(2, info->nKind);
    // The save folder is the one above the task's own folder, so the task name is not part of it.
    EXPECT_EQ(Path("tasks"), info->strSaveFolder);

    ASSERT_EQ(1, downloadRequests.size());
    EXPECT_EQ(OperateTerrainDownload, downloadRequests[0].first);
    // The request carries the tab's own record, so its receiver sees later changes to it.
    EXPECT_EQ(info, downloadRequests[0].second);
    EXPECT_EQ((QList<QStringList>{{"0078", "", ""}}), tabRecords);
}

// The first field decides whether the import is recorded: once it reads TERRAIN, the record is
// made even if the level, type or area is refused afterwards. Other files are turned away
// unrecorded. Levels 1 and 19 are refused, and text that is not a number counts as a wrong level.
TEST_F(TerrainTaskImport, FaultyTasksAreRefusedWithTheirMessage)
{
    const struct
    {
        const char* name;
        QByteArray text;
        const char* geometry;
        QString message;
        bool recorded;
    } cases[] = {
        {"level1", "TERRAIN======1======0\r\n", kPolygon, kWrongLevel, true},
        {"level19", "TERRAIN======19======0\r\n", kPolygon, kWrongLevel, true},
        {"unreadablelevel", "TERRAIN======x======0", kPolygon, kWrongLevel, true},
        {"type1", "TERRAIN======2======1\r\n", kPolygon, kWrongType, true},
        {"line", "TERRAIN======2======0\r\n", kLine, kWrongArea, true},
        {"image", "IMAGE======2======0\r\n", kPolygon, kWrongTask, false},
        {"lowercase", "terrain======2======0\r\n", kPolygon, kWrongTask, false},
        {"empty", "", kPolygon, kWrongTask, false},
        {"oversized", "TERRAIN======2======0" + QByteArray(70000, ' '), kPolygon, kWrongTask, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists grow with every import and are emptied for each case. The download requests
        // are left alone, so the check after the loop covers all the cases.
        prompts.clear();
        tabRecords.clear();
        Import(WriteTask(c.name, c.text, c.geometry));
        EXPECT_EQ(QStringList{c.message}, Messages());
        EXPECT_EQ((c.recorded ? QList<QStringList>{{"0078", "", ""}} : QList<QStringList>{}), tabRecords);
    }
    EXPECT_TRUE(downloadRequests.isEmpty());
    EXPECT_FALSE(tab->GetImportTaskInfo()->bImported);
}

TEST_F(TerrainTaskImport, TaskWithoutAnAreaEndsSilentlyButIsRecorded)
{
    const QString path = WriteTask("t2", "TERRAIN======2======0");
    // WriteTask writes the area file too, so it is taken away again before the import.
    ASSERT_TRUE(QFile::remove(Path("tasks/t2/t2.kml")));
    Import(path);
    // The tree says the missing file could not be loaded; the tab itself says nothing.
    EXPECT_FALSE(Messages().contains(kWrongArea));
    EXPECT_TRUE(downloadRequests.isEmpty());
    EXPECT_EQ((QList<QStringList>{{"0078", "", ""}}), tabRecords);
}

TEST_F(TerrainTaskImport, CancelledChoiceOrAnotherSenderDoesNothing)
{
    const QString path = WriteTask("t3", "TERRAIN======2======0");
    // No reply is set yet, so the chooser returns without a path; its prompt is still counted.
    Action("谷歌地形(90米)", "导入任务")->trigger(); // the file dialog is cancelled
    EXPECT_EQ(1, prompts.size());

    // Called directly, the file is chosen and read but nothing follows.
    prompts.clear();
    reply = [path](const KVRPromptRequest&) { return QVariant(path); };
    // In a direct call QObject::sender() is null, so the slot cannot tell which action was meant.
    // Neither the layer nor the record may appear.
    tab->SlotImportDownloadTask();
    EXPECT_EQ(1, prompts.size());

    EXPECT_EQ(nullptr, Layers()->GetLayer(Path("tasks/t3/t3.kml").toUtf8().constData()));
    EXPECT_TRUE(downloadRequests.isEmpty());
    EXPECT_TRUE(tabRecords.isEmpty());
}

TEST_F(TerrainTaskImport, TaskWhoseFolderHasNoParentIsAPathError)
{
    // A chooser answering a bare name stands in for a task directly below "/", where no test writes.
    ASSERT_TRUE(TestSupport::WriteFile(Path("loose/t.ztsk"), "TERRAIN======2======0"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path("loose")));
    Import("t.ztsk");
    // The working directory belongs to the whole process. It is put back before the checks, so
    // that later tests do not start in this folder.
    QDir::setCurrent(before);
    EXPECT_EQ(QStringList{QStringLiteral("您选择的任务路径错误，请重新选择!")}, Messages());
    EXPECT_TRUE(downloadRequests.isEmpty());
    // The record is made before the path is checked, as with the other refused terrain tasks.
    EXPECT_EQ((QList<QStringList>{{"0078", "", ""}}), tabRecords);
}

// The result lies two steps above the file: the file name goes first, then the task folder. A
// doubled slash counts as one, extra dots in the name do not matter, and a path without two steps
// to drop gives an empty string.
TEST(TerrainTaskRootFolder, IsTheFolderAboveTheTaskFolder)
{
    const struct
    {
        const char* path;
        const char* root;
    } cases[] = {
        {"/x/tasks/t1/t1.ztsk", "/x/tasks"},
        {"/x/tasks/t1//t1.ztsk", "/x/tasks"},
        {"/tasks/t1.ztsk", "/"},
        {"/t.ztsk", ""},
        {"t.ztsk", ""},
        {"/x/tasks/t1/t1.backup.ztsk", "/x/tasks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QString::fromUtf8(c.root), KVRDataDownloadTabWidget::TerrainTaskRootFolder(QString::fromUtf8(c.path)));
    }
}
