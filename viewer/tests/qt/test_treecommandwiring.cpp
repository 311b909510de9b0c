// How the tree's commands are reached: the signatures other parts connect by text, and the
// context-menu actions, each running its command once.
#include "treecommandfixture.h"

#include "dialog/kvrprompt.h"
#include "model/kvrint64.h"
#include "widget/kvrscenetreecontextmenu.h"

#include "ekgeopolygon3d.h"
#include "ekpoint.h"

#include <QAction>
#include <QObject>

using namespace TreeCommandTest;
using KVR::KVR_INT64;

namespace {

// Sends with the spellings the dialogs and the main window use.
class Sender : public QObject
{
    Q_OBJECT

signals:
    // Signals have no bodies here: moc generates them. Because this Q_OBJECT class lives in a .cpp
    // file, the .moc include at the end of the file is needed to compile and link that generated
    // code.
    void Marker(EKC::EKPoint3d, bool);
    void Rectangle(EKC::EKGeoPolygon3D*);
    // KVR_INT64 is written without its namespace on purpose of the match: text connections compare
    // type names as strings, so KVR::KVR_INT64 would count as a different type.
    void PointCloudModel(QString, KVR_INT64);
    void Qingxie(QString, float, double, double);
    void Files(QStringList);
    void Plain();
};

} // namespace

class TreeCommandWiring : public TreeCommandTest::TreeCommandTest
{
};

// A wrong spelling in SIGNAL or SLOT still compiles and fails only when connect runs. The returned
// connection converts to false in that case, which is what the loop checks for each pair.
TEST_F(TreeCommandWiring, TextConnectionsReachTheCommandSlots)
{
    Sender sender;
    const struct
    {
        const char* signal;
        const char* slot;
    } cases[] = {
        {SIGNAL(Marker(EKC::EKPoint3d, bool)), SLOT(SlotAddMarker(EKC::EKPoint3d, bool))},
        {SIGNAL(Rectangle(EKC::EKGeoPolygon3D*)), SLOT(SlotAddRectangle(EKC::EKGeoPolygon3D*))},
        {SIGNAL(PointCloudModel(QString, KVR_INT64)), SLOT(SlotAddPointCloudModel(QString, KVR_INT64))},
        {SIGNAL(Qingxie(QString, float, double, double)), SLOT(SlotAddQingxieDataToLayer(QString, float, double, double))},
        {SIGNAL(Files(QStringList)), SLOT(SlotAddDataToLayer(QStringList))},
        {SIGNAL(Files(QStringList)), SLOT(SlotAddDataToTerrain(QStringList))},
        {SIGNAL(Plain()), SLOT(SlotShowFeatureProperty())},
        {SIGNAL(Plain()), SLOT(SlotShowPointCloudDialog())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_TRUE(QObject::connect(&sender, c.signal, tree.get(), c.slot));
    }

    // The marker arrives as sent.
    QList<double> heights;
    QObject::connect(tree.get(), &KVR::KVRSceneDataTreeWidget::SignalShowModelMarkerProperty,
                     [&](KVR::KVRSceneDataTreeWidget*, KVR::KVRPropertyDialogType, EKC::EKPoint3d p, bool) { heights << p.z; });
    emit sender.Marker(EKC::EKPoint3d(116, 40, 7), false);
    // A list of exactly one height shows two things: the value 7 came through unchanged, and the
    // slot asked for its dialog once.
    EXPECT_EQ(heights, QList<double>{7.0});
}

TEST_F(TreeCommandWiring, EachCommandActionRunsItsCommandOnce)
{
    KVR::KVRQTreeWidgetItem* marker = AddMarker("m");
    KVR::KVRSceneTreeContextMenu* menu = tree->GetSceneTreeContextMenu();
    const QString loginText = QString::fromUtf8("别闹，云端需要先登录啦，登录按钮在隔壁。");
    // For each action, the item that is current when it fires and the complete log it has to
    // produce. A null item means the command is run with nothing selected.
    const struct
    {
        const char* name;
        QAction* action;
        KVR::KVRQTreeWidgetItem* current;
        QStringList log;
    } cases[] = {
        {"line", menu->GetAddLineAction(), rootFolder, {"property 2"}},
        {"polygon", menu->GetAddPolygonAction(), rootFolder, {"property 4"}},
        {"model", menu->GetAddModelAction(), rootFolder, {"property 6"}},
        {"folder", menu->GetAddFolderAction(), rootFolder, {"record 0169"}},
        {"add layer", menu->GetAddLayerAction(), nullptr, {"prompt 打开"}},
        {"add terrain", menu->GetAddTerrainAction(), nullptr, {"prompt 打开"}},
        {"create layer", menu->GetCreateLayerAction(), nullptr, {"prompt 请输入待创建图层名称"}},
        {"upload", menu->GetUploadAction(), marker, {"prompt " + loginText}},
        {"cloud data", menu->GetViewCloudDataAction(), marker, {"prompt " + loginText}},
        {"attribute table", menu->GetOpenAttributeTableAction(), tree->GetMyPlaceItem(),
         {"right actions 1", "dialog KVR::KVRShpPropertyDialog"}},
        {"folder styles", menu->GetPropertyStyleAction(), rootFolder,
         {"record 0172", "dialog KVR::KVRFeatureFolderPropertyDialog"}},
        {"buffer", menu->GetCreateBufferAction(), marker, {"dialog KVR::KVRCreateBufferDialog"}},
        {"feature properties", menu->GetPropertyEditAction(), marker, {"property 1", "record 0179"}},
        {"layer properties", menu->GetLayerPropertyAction(), tree->GetMyPlaceItem(),
         {"record 0189", "dialog KVR::KVRLayerPropertyDialog"}},
    };
    // Every file dialog is cancelled.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs left open by the previous case are closed first, so that they are not reported
        // as new ones below.
        CloseNewDialogs();
        events.clear();
        records.clear();
        prompts.clear();
        tree->setCurrentItem(c.current);
        // Set again for each case, so that no action starts with a destination layer left by an
        // earlier one.
        scene->SetDestLayerFeatureAdd(tree->GetMyPlaceLayer());
        // Fires the action as a menu click would. An action wired twice to its command would put a
        // second entry in the log and fail the comparison.
        c.action->trigger();
        // The log is grouped by kind, not by time: events, then records, prompts and dialogs. So
        // "property 1" stands before "record 0179" in the table whichever of them happened first.
        QStringList log = events;
        for (const QString& code : Codes())
            log << "record " + code;
        for (const KVR::KVRPromptRequest& prompt : prompts)
            log << "prompt " + prompt.text;
        for (const QString& dialog : NewDialogs())
            log << "dialog " + dialog;
        EXPECT_EQ(log, c.log) << log.join(" | ").toStdString();
    }
}

#include "test_treecommandwiring.moc"
