// The Analysis tab: what each measurement and analysis prepares before asking for its guide,
// the two clear buttons, the settings dialogs and the live contour switch.
#include "widget/kvranalysistabwidget.h"
#include "ribbonbuttonlookup.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"

#include "dialog/kvranalysisoptionsetdialog.h"
#include "dialog/kvrrealtimecontourspreviewdialog.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrinputtextwidget.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrulerarea.h"
#include "ekrulerdistance.h"
#include "ekrulerheight.h"
#include "ekviewenvelopeanalysis.h"
#include "ekviewshedanalysis.h"
#include "dialogprobe.h"
#include "enginefixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QSplitter>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// What the guide would find when its request arrives.
struct Snapshot
{
    // The defaults of -1 match neither an expected value nor the -7 and 9 that Scramble sets, so a
    // guide request that never arrives fails the comparison.
    int action = -1;
    int kind = -1;
    int mode = -1;
    int distanceMode = -1;
    bool distanceSwitches[3] = {};
    int areaMode = -1;
    bool areaSwitches[2] = {};
    bool heightSpace = false;
};

// Puts the tab's signals into one log in the order they arrive, and takes a snapshot of the engine
// and the rulers at the moment a guide is requested. Tests scramble the state, trigger a button
// and compare both.
class AnalysisTab : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        tab.SetEngine(&engine);
        // Reading the state inside the slot is the point: a preparation made after the signal
        // would still be there once the click returns, but it would come too late for the guide
        // and is missing from this snapshot.
        QObject::connect(&tab, &KVRAnalysisTabWidget::SignalShowOperateDialog, [this](KVROperateDialogType type) {
            log << QStringLiteral("show %1").arg(int(type));
            seen = Read();
        });
        // The status is appended only when there is one, so the log holds "record 0116" or "record
        // 0228 03". The tab's own records carry no target, which is checked on the spot.
        QObject::connect(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             log << (status.isEmpty() ? QStringLiteral("record %1").arg(operation)
                                                      : QStringLiteral("record %1 %2").arg(operation, status));
                             EXPECT_TRUE(target.isEmpty());
                         });
        QObject::connect(&tab, &KVRAnalysisTabWidget::SignalSetGUIEnabled,
                         [this](bool enabled) { log << QStringLiteral("gui %1").arg(enabled); });
    }

    // Gathers values without changing any, so it can be called from within a signal.
    Snapshot Read() const
    {
        Snapshot s;
        s.action = engine.window->GetAction();
        s.kind = engine.pendingDrawKind;
        s.mode = engine.toolMode;
        EKC::EKRulerDistance* distance = scene->GetRulerDistance();
        s.distanceMode = distance->GetMeasureMode();
        s.distanceSwitches[0] = distance->m_bShowSpaceDistance;
        s.distanceSwitches[1] = distance->m_bShowHorizontalDistance;
        s.distanceSwitches[2] = distance->m_bShowHeightDifference;
        s.areaMode = scene->GetRulerArea()->GetMeasureMode();
        s.areaSwitches[0] = scene->GetRulerArea()->m_bShowArea;
        s.areaSwitches[1] = scene->GetRulerArea()->m_bShowPerimeter;
        s.heightSpace = scene->GetRulerHeight()->IsSpaceMeasure();
        return s;
    }

    // Everything an operation may touch, set to values none of them leaves.
    void Scramble()
    {
        engine.window->SetAction(EKC::EKEA_MOVE_FEATURE);
        engine.pendingDrawKind = -7;
        engine.toolMode = -7;
        EKC::EKRulerDistance* distance = scene->GetRulerDistance();
        distance->SetMeasureMode(9);
        distance->m_bShowSpaceDistance = distance->m_bShowHorizontalDistance = distance->m_bShowHeightDifference =
            false;
        scene->GetRulerArea()->SetMeasureMode(9);
        scene->GetRulerArea()->m_bShowArea = scene->GetRulerArea()->m_bShowPerimeter = false;
        scene->GetRulerHeight()->SetSpaceMeasure(false);
        log.clear();
        seen = Snapshot();
    }

    KVRRibbonButton* Button(const QString& text) const { return FindRibbonButton(&tab, text); }

    // Clicks the button, or chooses the entry of its menu.
    void Trigger(const char* button, const char* entry)
    {
        KVRRibbonButton* target = Button(QString::fromUtf8(button));
        ASSERT_NE(target, nullptr) << button;
        if (!entry) {
            QTest::mouseClick(target, Qt::LeftButton);
            return;
        }
        ASSERT_NE(target->menu(), nullptr) << button;
        // Checked here so that each menu used by a test is also tested for its style, with 186 as
        // the argument.
        EXPECT_EQ(target->menu()->styleSheet(), GetIconMenuStyleSheet(186));
        for (QAction* action : target->menu()->actions())
            if (action->text() == QString::fromUtf8(entry)) {
                action->trigger();
                return;
            }
        // Reached when no action has the text; without it a renamed entry would show up only as an
        // empty log.
        ADD_FAILURE() << "no entry " << entry;
    }

    // Declared before the tab on purpose. Members are destroyed in reverse order, so the tab
    // leaves its parent first; the other way round the parent would delete a child that is itself
    // a member.
    QWidget owner;
    KVRAnalysisTabWidget tab{&owner};
    QStringList log;
    Snapshot seen;
};

} // namespace

TEST_F(AnalysisTab, GroupsShowMeasureFirst)
{
    QStringList titles;
    // The splitter's order is the order on screen, so the titles are read by index and not by a
    // search through the children.
    for (int i = 0; i < tab.GetSplitter()->count(); ++i)
        titles << qobject_cast<KVRRibbonTabGroupWidget*>(tab.GetSplitter()->widget(i))->GetTitle();
    EXPECT_EQ(titles, (QStringList{"测量", "分析", "等高线"}));
}

TEST_F(AnalysisTab, EachOperationPreparesTheGlobeBeforeAskingForItsGuide)
{
    // Names the part of the scene an operation sets up; the checks in the loop derive from it
    // which fields must have changed and which must still be scrambled.
    enum Prep { None, Distance, Triangle, Height, Area, Facade };
    struct Case
    {
        const char* button;
        const char* entry;
        int action;
        Prep prep;
        int value; // ruler mode, or the facade's kind
        int type;
        const char* record;
    };
    // Several rows share an action and differ elsewhere: 17 serves two operations, told apart by
    // the kinds 8 and 12, and 2 serves the distance and triangle measurements, told apart by the
    // ruler mode. The area modes do not follow the menu order: its three entries use 1, 2 and 0.
    const Case cases[] = {
        {"距离测量", "测量地表距离", 2, Distance, 0, 12, "0099"},
        {"距离测量", "测量空间距离", 2, Distance, 1, 13, "0100"},
        {"距离测量", "测量投影距离", 2, Distance, 2, 14, "0101"},
        {"三角测量", nullptr, 2, Triangle, 3, 16, "0103"},
        {"高度测量", nullptr, 4, Height, 0, 15, "0102"},
        {"面积测量", "测量地表面积", 3, Area, 1, 17, "0104"},
        {"面积测量", "测量空间面积", 3, Area, 2, 18, "0105"},
        {"面积测量", "测量投影面积", 3, Area, 0, 19, "0106"},
        {"通视分析", nullptr, 15, None, 0, 9, "0108"},
        {"可视域分析", nullptr, 13, None, 0, 10, "0109"},
        {"雷达分析", nullptr, 14, None, 0, 11, "0110"},
        {"等高线分析", nullptr, 18, Facade, 6, 3, nullptr},
        {"填挖方分析", nullptr, 17, Facade, 8, 4, nullptr},
        {"剖面分析", nullptr, 16, Facade, 10, 5, "0112"},
        {"淹没模拟", nullptr, 17, Facade, 12, 6, nullptr},
        {"创建缓冲区", nullptr, 5, Facade, 13, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.entry ? std::string("/") + c.entry : std::string()));
        Scramble();
        Trigger(c.button, c.entry);
        // The guide is requested before the operation is recorded. A row without a record expects
        // the request alone, so an extra record fails as well.
        QStringList expected{QStringLiteral("show %1").arg(c.type)};
        if (c.record)
            expected << QStringLiteral("record %1").arg(c.record);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(seen.action, c.action);
        const bool facade = c.prep == Facade;
        // Only the facade operations set a pending kind, always together with tool mode 2; for the
        // others both must still be -7.
        EXPECT_EQ(seen.kind, facade ? c.value : -7);
        EXPECT_EQ(seen.mode, facade ? 2 : -7);
        const bool distance = c.prep == Distance || c.prep == Triangle;
        // The triangle has no ruler of its own: it uses the distance ruler in mode 3 with all
        // three switches on. A distance measurement turns on the space distance alone, in mode 0,
        // 1 or 2.
        EXPECT_EQ(seen.distanceMode, distance ? c.value : 9);
        EXPECT_EQ(seen.distanceSwitches[0], distance);
        EXPECT_EQ(seen.distanceSwitches[1], c.prep == Triangle);
        EXPECT_EQ(seen.distanceSwitches[2], c.prep == Triangle);
        EXPECT_EQ(seen.areaMode, c.prep == Area ? c.value : 9);
        // Both area switches go on together for each of the three area modes, and stay off
        // otherwise.
        EXPECT_EQ(seen.areaSwitches[0], c.prep == Area);
        EXPECT_EQ(seen.areaSwitches[1], c.prep == Area);
        EXPECT_EQ(seen.heightSpace, c.prep == Height);
    }
}

TEST_F(AnalysisTab, ClicksBeforeTheEngineDoNothing)
{
    // A second tab that never gets SetEngine; the fixture's own tab already has an engine.
    KVRAnalysisTabWidget early(&owner);
    QStringList heard;
    QObject::connect(&early, &KVRAnalysisTabWidget::SignalShowOperateDialog,
                     [&](KVROperateDialogType type) { heard << QString::number(type); });
    QObject::connect(&early, &KVRRibbonTabWidget::SignalRecordUserOperation,
                     [&](const QString& operation) { heard << operation; });
    for (KVRRibbonButton* button : early.findChildren<KVRRibbonButton*>())
        if (!button->menu())
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(heard.isEmpty()) << heard.join(',').toStdString();
    // The contour switch is among the buttons clicked and sends no signal listened to here, so its
    // effect is checked on the grid itself.
    EXPECT_FALSE(scene->GetRenderArgs()->GetGGrid()->IsContourVisible());
}

TEST_F(AnalysisTab, EachClearButtonLeavesTheOtherKindOfResult)
{
    // Leaves one result of each kind: two clicks and a closing double click finish a distance, and
    // two clicks finish a viewshed. The checks inside make sure there is something to clear;
    // otherwise an empty scene would pass for a cleared one.
    auto measure = [this] {
        EKC::EKRulerDistance* ruler = scene->GetRulerDistance();
        ruler->SetMeasureMode(0);
        ruler->OnClick(EKC::EKPoint2i(10, 10), EKC::EKPoint3d(116.0, 40.0, 0.0));
        ruler->OnClick(EKC::EKPoint2i(90, 10), EKC::EKPoint3d(116.01, 40.0, 0.0));
        ruler->OnDoubleClick(EKC::EKPoint2i(90, 10), EKC::EKPoint3d(116.01, 40.0, 0.0));
        ASSERT_EQ(ruler->GetResultCount(), 1);
        EKC::EKViewshedAnalysis* viewshed = scene->GetViewshedAnalysis();
        viewshed->OnClick(EKC::EKPoint2i(10, 10), EKC::EKPoint3d(116.0, 40.0, 0.0));
        viewshed->OnClick(EKC::EKPoint2i(90, 10), EKC::EKPoint3d(116.01, 40.0, 0.0));
        ASSERT_TRUE(viewshed->HasResult());
    };
    struct Case
    {
        const char* button;
        const char* record;
        bool measurementLeft;
        bool viewshedLeft;
    };
    // Two opposite rows: clearing the analyses keeps the measurement, clearing the measurements
    // keeps the viewshed.
    const Case cases[] = {{"清除分析", "0115", true, false}, {"清除测量", "0107", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both kinds are wiped before each case, because the first case leaves its measurement
        // behind and the count would otherwise reach 2.
        scene->GetRulerDistance()->Clear();
        scene->ClearAnalysis();
        measure();
        log.clear();
        Trigger(c.button, nullptr);
        EXPECT_EQ(log, QStringList{QStringLiteral("record %1").arg(c.record)});
        EXPECT_EQ(scene->GetRulerDistance()->GetResultCount(), c.measurementLeft ? 1 : 0);
        // The analysis is fetched again after the click, since a pointer taken earlier need not be
        // the current one; the scene must still offer an analysis, just without a result.
        ASSERT_NE(scene->GetViewshedAnalysis(), nullptr);
        EXPECT_EQ(scene->GetViewshedAnalysis()->HasResult(), c.viewshedLeft);
    }
}

TEST_F(AnalysisTab, ContourSwitchTogglesTheLiveContoursAndHoldsTheButtonDown)
{
    EKC::EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
    ASSERT_FALSE(grid->IsContourVisible());
    // Starting from off, the three presses give on, off and on. The last one matters for the steps
    // below, which need the contours showing and the button held down.
    for (bool expected : {true, false, true}) {
        Trigger("开启等高线", nullptr);
        EXPECT_EQ(grid->IsContourVisible(), expected);
        // The button's down state is what shows the user that contours are on, so it has to follow
        // the grid and not the mouse.
        EXPECT_EQ(tab.GetContourSwitchButton()->isDown(), expected);
    }
    // The held-down button reports a release when disabled; the display stays on.
    tab.setEnabled(false);
    tab.setEnabled(true);
    EXPECT_TRUE(grid->IsContourVisible());
}

TEST_F(AnalysisTab, ContourSettingsDisableTheInterfaceUntilTheyClose)
{
    Trigger("等高线设置", nullptr);
    // A bool is written as 0 or 1, so this reads as the interface being disabled once, with no
    // guide requested and nothing recorded yet.
    EXPECT_EQ(log, QStringList{"gui 0"});
    auto* opened = owner.findChild<KVRRealTimeContoursPreviewDialog*>();
    ASSERT_NE(opened, nullptr);
    // The dialog hangs on the tab's parent and not on the tab, which is why it is searched from
    // there.
    EXPECT_EQ(opened->parentWidget(), &owner);
    // The dialog shows the grid's widths and edits them; closing without saving puts them back.
    EKC::EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
    // Kept for the last check, where closing must bring this width back.
    const float before = grid->GetIntermediateContourWidth();
    EXPECT_EQ(opened->GetWidthInput(0)->m_pLineEdit->text(), QString::number(grid->GetIndexContourWidth(), 'f', 1));
    QLineEdit* edit = opened->GetWidthInput(1)->m_pLineEdit;
    // Selecting the text lets the typed 4 replace it; without this the digit would be added to the
    // old number.
    edit->selectAll();
    QTest::keyClicks(edit, "4");
    // The new width reaches the grid while the dialog is still open, before anything is saved.
    EXPECT_FLOAT_EQ(grid->GetIntermediateContourWidth(), 4.0f);
    opened->close();
    // Closing records first and then enables the interface again, so each disable is matched by
    // one enable.
    EXPECT_EQ(log, (QStringList{"gui 0", "record 0228 03", "gui 1"}));
    EXPECT_FLOAT_EQ(grid->GetIntermediateContourWidth(), before);
}

TEST_F(AnalysisTab, ViewHeightDialogAppliesAPositiveHeightToBothAnalysesAndAlwaysCloses)
{
    EKC::EKViewshedAnalysis* viewshed = scene->GetViewshedAnalysis();
    EKC::EKViewEnvelopeAnalysis* envelope = scene->GetViewEnvelopeAnalysis();
    struct Case
    {
        const char* typed;
        double viewshedBefore;
        const char* shown;
        double expected;
    };
    // The starting height differs from row to row, so the text shown proves that the dialog reads
    // the current height each time. 12.5 is applied; 0 and abc give no height above zero, so 7.5
    // and 4 must survive the confirmation.
    const Case cases[] = {
        {"12.5", 3.0, "3.00", 12.5},
        {"0", 7.5, "7.50", 7.5},
        {"abc", 4.0, "4.00", 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both analyses start from the same height, so a value written to just one of them shows
        // up at the end of the case.
        viewshed->SetCenterHeight(c.viewshedBefore);
        envelope->SetCenterHeight(c.viewshedBefore);
        log.clear();
        Trigger("分析设置", nullptr);
        EXPECT_EQ(log, QStringList{"record 0116"});
        QList<KVRAnalysisOptionSetDialog*> dialogs = tab.findChildren<KVRAnalysisOptionSetDialog*>();
        ASSERT_FALSE(dialogs.isEmpty());
        // Dialogs from earlier cases may still be children of the tab; children are listed in the
        // order they were added, so the last is the one just opened.
        KVRAnalysisOptionSetDialog* dialog = dialogs.last();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("可视域分析和雷达分析视高"));
        EXPECT_EQ(dialog->size(), QSize(300, 100));
        // Masked because windowFlags also holds hints such as the close button, which would spoil
        // a direct comparison with the type.
        EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(dialog->GetHeightEdit()->text(), QString::fromUtf8(c.shown));

        dialog->GetHeightEdit()->setText(QString::fromUtf8(c.typed));
        QPushButton* ok = FindButton(dialog, QString::fromUtf8("确定"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Holds for the refused heights too: the dialog closes even when nothing is applied.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(viewshed->GetCenterHeight(), c.expected);
        EXPECT_EQ(envelope->GetCenterHeight(), c.expected);
    }

    // 取消 closes without applying.
    Trigger("分析设置", nullptr);
    KVRAnalysisOptionSetDialog* dialog = tab.findChildren<KVRAnalysisOptionSetDialog*>().last();
    dialog->GetHeightEdit()->setText("20");
    QTest::mouseClick(FindButton(dialog, QString::fromUtf8("取消")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The last case left the height at 4, so 20 was dropped.
    EXPECT_EQ(viewshed->GetCenterHeight(), 4.0);
}
