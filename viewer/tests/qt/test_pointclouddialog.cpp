// The point-cloud dialog opened by the Scene tab (add) and by the tree (modify): what reaches
// my places and its file, the default names, the restore on cancel and every way out.
#include "dialog/kvrpointclouddialog.h"

#include "dialogprobe.h"
#include "ribbonbuttonlookup.h"
#include "scenetreefixture.h"
#include "treefixtures.h"

#include "widget/kvrmodelpathwidget.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrvivov3atabwidget.h"

#include "ekedithistory.h"
#include "ekfeaturefolder.h"
#include "ekgeomodel.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace KVR;

namespace {

// A missing file gives a text of its own, so a comparison of two states can tell it from an empty
// file.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Opens the dialog through the tab to add a model and through the tree to modify one. Both senders
// report to gui, which lists the enable signals in order of arrival. File choosers are answered
// with chosenFile and questions with the button named in answer, which confirms by default.
class PointCloudDialogTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        // A fatal failure in the base class only leaves that function, so it has to be checked
        // before tree and scene are used.
        if (HasFatalFailure())
            return;
        // Saved once so that the file exists and a test can compare its bytes before and after.
        ASSERT_TRUE(tree->GetMyPlaceLayer()->Save());
        tab.SetEngine(&engine);
        tab.SetSceneDataTreeWidget(tree.get());
        QObject::connect(&tab, &KVRVivov3ATabWidget::SignalSetGUIEnabled, [this](bool on) { gui << on; });
        QObject::connect(tree.get(), &KVRSceneDataTreeWidget::SignalSetGUIEnabled, [this](bool on) { gui << on; });
        reply = [this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::OpenFile)
                return chosenFile;
            // The answer is given only if the prompt offers that button; others get an empty
            // reply.
            if (request.buttons.contains(answer))
                return answer;
            return QVariant();
        };
        lasPath = Path("scan.las");
        QFile las(lasPath);
        ASSERT_TRUE(las.open(QIODevice::WriteOnly));
        // These four bytes are enough for the dialog to accept the file. They reach the disk when
        // las goes out of scope and closes.
        las.write("LASF");
    }

    // The dialog the Scene tab's button opened.
    KVRPointCloudDialog* OpenAdd()
    {
        QTest::mouseClick(FindRibbonButton(&tab, QStringLiteral("加载点云")), Qt::LeftButton);
        const QList<KVRPointCloudDialog*> dialogs = owner.findChildren<KVRPointCloudDialog*>();
        // The last child is the newest one. Null means that the click opened no dialog.
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }

    // The file chooser of the model path widget answered with path.
    void ChooseFile(KVRPointCloudDialog* dialog, const QString& path)
    {
        chosenFile = path;
        QTest::mouseClick(dialog->findChild<KVRModelPathWidget*>()->GetSelectButton(), Qt::LeftButton);
    }

    // Finds a button by its exact text and gives null when there is none.
    static KVRPushButton* ButtonOf(QWidget* dialog, const QString& text)
    {
        for (KVRPushButton* button : dialog->findChildren<KVRPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    EKC::EKRenderArgs* Args() const { return scene->GetRenderArgs(); }
    QString MyPlacesFile() const { return UserData("Myplace.kml"); }

    // Nothing of the dialog is left on the view: navigation, no selection, no lock.
    void ExpectViewReleased() const
    {
        // The action is 0 again once a dialog is gone; the tests see 5 while one is open.
        EXPECT_EQ(int(engine.window->GetAction()), 0);
        EXPECT_EQ(Args()->GetRenderSelection()->GetCount(), 0);
        EXPECT_FALSE(Args()->IsEditSelectLocked());
    }

    QWidget owner;
    KVRVivov3ATabWidget tab{&owner};
    QList<bool> gui;
    QString chosenFile;
    QString answer = QStringLiteral("确定");
    QString lasPath;
};

} // namespace

TEST_F(PointCloudDialogTest, CancelledAddLeavesMyPlacesAndItsFileAsTheyWere)
{
    const QByteArray before = Bytes(MyPlacesFile());
    const int items = tree->GetMyPlaceItem()->childCount();
    KVRPointCloudDialog* dialog = OpenAdd();
    ASSERT_NE(dialog, nullptr);
    // The feature exists as soon as the dialog opens, selected in the view, but my places gets no
    // item for it until a file is accepted.
    ASSERT_NE(dialog->GetFeature(), nullptr);
    EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
    EXPECT_FALSE(ButtonOf(dialog, QStringLiteral("确定"))->isEnabled());
    EXPECT_FALSE(ButtonOf(dialog, QStringLiteral("定位"))->isEnabled());
    EXPECT_EQ(int(engine.window->GetAction()), 5);
    EXPECT_TRUE(Args()->GetRenderSelection()->Contains(dialog->GetFeature()));
    EXPECT_TRUE(Args()->IsEditSelectLocked());
    // A file chooser that was cancelled, and a file that does not open, change nothing.
    ChooseFile(dialog, QString());
    // Drops the prompt of the cancelled chooser, so the list below holds just the second chooser
    // and its error message.
    prompts.clear();
    ChooseFile(dialog, Path("missing.las"));
    EXPECT_EQ(PromptTexts(), (QStringList{"打开", "模型打开失败"}));
    EXPECT_FALSE(ButtonOf(dialog, QStringLiteral("确定"))->isEnabled());

    // "取消" in the question keeps the dialog; "确定" drops the new model.
    answer = QStringLiteral("取消");
    // Closing asks first, and close() returns false when the answer is to stay.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    answer = QStringLiteral("确定");
    prompts.clear();
    // The cancel button leads to the same kind of question as closing does; this time it is
    // confirmed.
    QTest::mouseClick(ButtonOf(dialog, QStringLiteral("取消")), Qt::LeftButton);
    EXPECT_EQ(PromptTexts(), QStringList{"确定撤销该数据吗?"});
    RunDeferredDeletes();
    EXPECT_TRUE(owner.findChildren<KVRPointCloudDialog*>().isEmpty());
    EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
    EXPECT_EQ(Bytes(MyPlacesFile()), before);
    // One disable on opening and one enable on leaving. The refused close in between sent nothing.
    EXPECT_EQ(gui, (QList<bool>{false, true}));
    ExpectViewReleased();
}

TEST_F(PointCloudDialogTest, ConfirmedAddsTakeTheNextDefaultNames)
{
    // The counter lives for the whole run: names are read relative to the first one.
    KVRPointCloudDialog* dialog = OpenAdd();
    ASSERT_NE(dialog, nullptr);
    const QString prefix = QStringLiteral("我的点云模型_");
    ASSERT_TRUE(dialog->GetName().startsWith(prefix));
    const int first = dialog->GetName().mid(prefix.size()).toInt();
    struct Step
    {
        const char* name;
        bool confirm;
        int number;
    };
    // Only a confirmed add uses up its number. The third dialog takes first + 2 and is cancelled,
    // so the fourth gets first + 2 again.
    const Step steps[] = {{"first add", true, first}, {"second add", true, first + 1},
                          {"cancelled after a file", false, first + 2}, {"after the cancel", true, first + 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The first step uses the dialog that was opened above to read the starting number.
        if (!dialog)
            dialog = OpenAdd();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetName(), prefix + QString::number(step.number));
        const int items = tree->GetMyPlaceItem()->childCount();
        QSignalSpy records(dialog, &KVRPointCloudDialog::SignalRecordUserOperation);
        ChooseFile(dialog, lasPath);
        // Choosing a file is recorded as one user operation, even if the add is cancelled later.
        EXPECT_EQ(records.size(), 1);
        EXPECT_TRUE(ButtonOf(dialog, QStringLiteral("确定"))->isEnabled());
        // The model reaches my places with its file once the file is accepted.
        ASSERT_EQ(tree->GetMyPlaceItem()->childCount(), items + 1);
        // New items go to the top of my places, so the model is child 0.
        KVRQTreeWidgetItem* item = tree->GetMyPlaceItem()->child(0);
        EXPECT_EQ(item->text(0), dialog->GetName());
        EXPECT_EQ(item->GetData(), dialog->GetFeature());
        // The path is written relative to the folder of the my places file, which lies two levels
        // below the folder of the scan.
        EXPECT_TRUE(Bytes(MyPlacesFile()).contains("<href>../../scan.las</href>"));
        // Fetched while the dialog still exists; it is deleted before the next step begins.
        EKC::EKFeature* feature = dialog->GetFeature();
        // The count before the click is also the index of the entry that the click appends.
        const int history = Args()->GetEditHistory()->GetCount();
        if (step.confirm) {
            QTest::mouseClick(ButtonOf(dialog, QStringLiteral("确定")), Qt::LeftButton);
            EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items + 1);
            ASSERT_EQ(Args()->GetEditHistory()->GetCount(), history + 1);
            EXPECT_EQ(Args()->GetEditHistory()->GetElem(history)->type, EKC::EKEditHistory::EDIT_ADD);
            EXPECT_EQ(Args()->GetEditHistory()->GetElem(history)->target, feature);
        } else {
            // The question that closing asks is confirmed by the default answer, and the item
            // added with the file is taken out again.
            dialog->close();
            EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
        }
        RunDeferredDeletes();
        EXPECT_TRUE(owner.findChildren<KVRPointCloudDialog*>().isEmpty());
        // gui keeps growing over the steps, so only its last two entries belong to this one.
        EXPECT_EQ(gui.mid(gui.size() - 2), (QList<bool>{false, true}));
        ExpectViewReleased();
        dialog = nullptr;
    }
}

TEST_F(PointCloudDialogTest, ModificationsAreKeptOrRestored)
{
    auto* model = new EKC::EKGeoModel();
    model->SetFilePath("/data/old.las");
    // Every rotation and scale value differs, so a mix-up of two axes while restoring would show.
    model->SetRotateX(1.25);
    model->SetRotateY(-2.5);
    model->SetRotateZ(90.125);
    model->SetScaleX(2.0);
    model->SetScaleY(3.0);
    model->SetScaleZ(4.0);
    EKC::EKFeature* feature = TreeTest::MakeFeature(model, "旧点云").release();
    EKC::EKLayer* myPlaces = tree->GetMyPlaceLayer();
    auto* folder = static_cast<EKC::EKFeatureFolder*>(rootFolder->GetData());
    ASSERT_NE(myPlaces->AddFeature2Folder(folder, feature), nullptr);
    auto* item = new KVRQTreeWidgetItem();
    item->SetType(KVRIK_MODEL);
    item->SetData(feature);
    item->setText(0, "旧点云");
    rootFolder->insertChild(0, item);
    // This layer is the one that the dialog saves on leaving, which the file check at the end of
    // each round depends on.
    scene->SetDestLayerFeatureAdd(myPlaces);

    struct Case
    {
        const char* name;
        std::function<void(KVRPointCloudDialog*)> leave;
        bool kept;
    };
    // The order matters: the first two ways restore the old values that the next round starts
    // from. Keeping changes the feature for good, so it comes last.
    const Case cases[] = {
        {"cancel restores", [&](KVRPointCloudDialog* d) { QTest::mouseClick(ButtonOf(d, "取消"), Qt::LeftButton); },
         false},
        {"closing restores", [](KVRPointCloudDialog* d) { d->close(); }, false},
        {"OK keeps", [&](KVRPointCloudDialog* d) { QTest::mouseClick(ButtonOf(d, "确定"), Qt::LeftButton); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(item);
        // The geometry is fetched anew in each round, and again after each change, so that no
        // pointer from before a file change or a restore is used.
        model = static_cast<EKC::EKGeoModel*>(feature->GetGeometry());
        gui.clear();
        tree->SlotShowPointCloudDialog();
        KVRPointCloudDialog* dialog = owner.findChildren<KVRPointCloudDialog*>().value(0);
        // The dialog may be a top-level window without owner as its parent, so those are searched
        // as well.
        if (!dialog)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<KVRPointCloudDialog*>(top))
                    dialog = d;
        ASSERT_NE(dialog, nullptr);
        // Showing the model changes nothing of it.
        EXPECT_EQ(model, feature->GetGeometry());
        EXPECT_DOUBLE_EQ(model->GetRotateZ(), 90.125);
        EXPECT_DOUBLE_EQ(model->GetScaleY(), 3.0);
        EXPECT_EQ(dialog->GetName(), "旧点云");
        EXPECT_EQ(dialog->GetFilePath(), "/data/old.las");
        EXPECT_TRUE(ButtonOf(dialog, QStringLiteral("确定"))->isEnabled());
        EXPECT_EQ(int(engine.window->GetAction()), 5);

        auto* widget = dialog->findChild<KVRModelPathWidget*>();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_NE(name, nullptr);
        QSignalSpy renamed(dialog, &KVRPointCloudDialog::SignalSetCurrentItemName);
        name->setText("新点云");
        // setText alone does not send editingFinished, the signal that leaving the field would
        // give, so it is emitted by hand.
        emit name->editingFinished();
        EXPECT_EQ(renamed.size(), 1);
        ChooseFile(dialog, lasPath);
        widget->GetRotateXEdit()->setText("45");
        // One field sets the scale of all three axes: 2, 3 and 4 all become 7, and restoring has
        // to bring back the separate values.
        widget->GetScaleEdit()->setText("7");
        auto* changed = static_cast<EKC::EKGeoModel*>(feature->GetGeometry());
        EXPECT_EQ(changed->GetFilePath(), lasPath.toLocal8Bit().constData());
        EXPECT_DOUBLE_EQ(changed->GetRotateX(), 45.0);

        // Removed first, so that finding the file after leaving proves that it was written on this
        // way out.
        QFile::remove(MyPlacesFile());
        const int history = Args()->GetEditHistory()->GetCount();
        c.leave(dialog);
        RunDeferredDeletes();
        auto* after = static_cast<EKC::EKGeoModel*>(feature->GetGeometry());
        // The name is held by the model and by its feature, and both must follow the same outcome.
        EXPECT_EQ(QString::fromLocal8Bit(after->GetName().Cstr()), c.kept ? "新点云" : "旧点云");
        EXPECT_EQ(QString::fromLocal8Bit(feature->GetName().Cstr()), c.kept ? "新点云" : "旧点云");
        EXPECT_EQ(QString::fromLocal8Bit(after->GetFilePath().Cstr()), c.kept ? lasPath : "/data/old.las");
        EXPECT_DOUBLE_EQ(after->GetRotateX(), c.kept ? 45.0 : 1.25);
        // The Z rotation was not edited, so it stays at 90.125 whether the changes are kept or
        // not.
        EXPECT_DOUBLE_EQ(after->GetRotateZ(), 90.125);
        EXPECT_DOUBLE_EQ(after->GetScaleX(), c.kept ? 7.0 : 2.0);
        EXPECT_DOUBLE_EQ(after->GetScaleZ(), c.kept ? 7.0 : 4.0);
        // The destination layer is saved on every way out.
        EXPECT_TRUE(QFile::exists(MyPlacesFile()));
        // Only OK leaves a step in the edit history; a restored model adds none.
        EXPECT_EQ(Args()->GetEditHistory()->GetCount(), history + (c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_EQ(Args()->GetEditHistory()->GetElem(history)->type, EKC::EKEditHistory::EDIT_MODIFY);
        }
        EXPECT_EQ(gui, (QList<bool>{false, true}));
        ExpectViewReleased();
    }
}

TEST_F(PointCloudDialogTest, ShowAndHideFollowOnlyCheckedAndUnchecked)
{
    KVRPointCloudDialog* dialog = OpenAdd();
    ASSERT_NE(dialog, nullptr);
    EKC::EKFeature* feature = dialog->GetFeature();
    auto* box = dialog->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    box->setTristate(true);
    // QSignalSpy can record an argument only if its type is known to the meta type system.
    qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
    QSignalSpy states(dialog, &KVRPointCloudDialog::SignalSetCurrentItemState);
    // emitted is the running total of signals. Unchecking hides the model and makes it 1, the
    // partial state changes neither value, and checking shows the model again and makes it 2.
    const struct
    {
        Qt::CheckState state;
        bool visible;
        int emitted;
    } steps[] = {{Qt::Unchecked, false, 1}, {Qt::PartiallyChecked, false, 1}, {Qt::Checked, true, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(int(step.state));
        box->setCheckState(step.state);
        EXPECT_EQ(feature->IsVisible(), step.visible);
        EXPECT_EQ(states.size(), step.emitted);
    }
    // The new model was never confirmed, so this asks whether to drop it, and the default answer
    // agrees.
    dialog->close();
}
