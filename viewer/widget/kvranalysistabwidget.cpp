/*
 * Builds ribbon groups for measuring, analysis and contours, and turns their buttons into
 * operations on the 3D scene. The constants describe an operation by its action, preparation,
 * value, guide type and record code, and most slots just pass one of them to StartOperation().
 * That method sets the window's action, prepares a ruler or the engine's drawing state, and then
 * signals for the guide and the record. The clearing, settings and contour-switch handlers work on
 * the scene or open dialogs themselves. The handlers depend on SetEngine(): without an engine, a
 * window and a scene they return at once.
 */
#include "widget/kvranalysistabwidget.h"

#include <QIcon>
#include <QMenu>

#include "dialog/kvranalysisoptionsetdialog.h"
#include "dialog/kvrrealtimecontourspreviewdialog.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrulerarea.h"
#include "ekrulerdistance.h"
#include "ekrulerheight.h"
#include "engine/kvrengine.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrstyledribbonbutton.h"

namespace KVR {

using EKC::EKEAction;

// What an operation prepares before its guide is asked for.
enum class KVRAnalysisPreparation
{
    None,
    // Distance ruler in the mode, first display switch on.
    Distance,
    // Distance ruler in triangle mode, all three switches on.
    Triangle,
    // Height ruler with space measuring on; the operation's value is not read.
    Height,
    // Area ruler in the mode, both switches on.
    Area,
    // The facade's operation kind is the value, its mode 2.
    Facade,
};

// One row of the operation table. It stands outside the unnamed namespace because the header
// declares it for StartOperation().
struct KVRAnalysisOperation
{
    EKEAction action;
    KVRAnalysisPreparation preparation;
    // The meaning depends on the preparation: a measure mode for Distance, Triangle and Area, the
    // engine's pendingDrawKind for Facade, and unused for None and Height.
    int value;
    KVROperateDialogType type;
    // A null pointer means that starting the operation emits no SignalRecordUserOperation.
    const char* record;
};

namespace {

using P = KVRAnalysisPreparation;

const KVRAnalysisOperation kGroundDistance{EKC::EKEA_MEASURE_DISTANCE, P::Distance, 0, OperateGroundDistance, "0099"};
const KVRAnalysisOperation kSpaceDistance{EKC::EKEA_MEASURE_DISTANCE, P::Distance, 1, OperateSpaceDistance, "0100"};
const KVRAnalysisOperation kTouYingDistance{EKC::EKEA_MEASURE_DISTANCE, P::Distance, 2, OperateTouYingDistance,
                                            "0101"};
// Triangulation shares the distance action and ruler; mode 3 and the two extra switches set it
// apart.
const KVRAnalysisOperation kTriangulation{EKC::EKEA_MEASURE_DISTANCE, P::Triangle, 3, OperateTriangulation, "0103"};
const KVRAnalysisOperation kMeasureHeight{EKC::EKEA_MEASURE_HEIGHT, P::Height, 0, OperateMeasureHeight, "0102"};
// The area modes are numbered differently from the distance modes: ground, space and projected are
// 1, 2 and 0 here, but 0, 1 and 2 for distances. A value can't be copied from one group to the
// other.
const KVRAnalysisOperation kGroundArea{EKC::EKEA_MEASURE_AREA, P::Area, 1, OperateGroundArea, "0104"};
const KVRAnalysisOperation kSpaceArea{EKC::EKEA_MEASURE_AREA, P::Area, 2, OperateSpaceArea, "0105"};
const KVRAnalysisOperation kTouYingArea{EKC::EKEA_MEASURE_AREA, P::Area, 0, OperateTouYingArea, "0106"};
const KVRAnalysisOperation kVisibility{EKC::EKEA_LINE_OF_SIGHT, P::None, 0, OperateVisibility, "0108"};
const KVRAnalysisOperation kViewArea{EKC::EKEA_VIEWSHED, P::None, 0, OperateViewArea, "0109"};
const KVRAnalysisOperation kRadar{EKC::EKEA_VIEW_ENVELOPE, P::None, 0, OperateRadar, "0110"};
const KVRAnalysisOperation kContours{EKC::EKEA_TRACK_RECT, P::Facade, 6, OperateContours, nullptr};
const KVRAnalysisOperation kFillAndCut{EKC::EKEA_TRACK_POLYGON, P::Facade, 8, OperateFillAndCut, nullptr};
const KVRAnalysisOperation kProfile{EKC::EKEA_TRACK_POLYLINE, P::Facade, 10, OperateProfile, "0112"};
const KVRAnalysisOperation kFlood{EKC::EKEA_TRACK_POLYGON, P::Facade, 12, OperateFlood, nullptr};
// The buffer starts with the select action, while the other Facade rows start by tracking a
// rectangle, polygon or polyline.
const KVRAnalysisOperation kCreateBuffer{EKC::EKEA_SELECT, P::Facade, 13, OperateCreateBuffer, nullptr};

// Data for one plain button. The strings are UTF-8 and are decoded when the button is made, so a
// table of rows can be a local array.
struct ButtonRow
{
    const char* text;
    const char* icon;
    const char* toolTip;
    void (KVRAnalysisTabWidget::*slot)();
};

} // namespace

// The owner is stored but not passed to the base class; OpenRealTimeContourSettings() later uses
// it as the parent of its dialog.
KVRAnalysisTabWidget::KVRAnalysisTabWidget(QWidget* pOwner)
    : m_pOwner(pOwner)
{
    // Makes one button per row, in row order, and connects its release to the row's slot. It can
    // be called several times for one group, so that buttons with menus can be placed between the
    // plain ones.
    auto addRows = [this](KVRRibbonTabGroupWidget* group, const ButtonRow* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            KVRRibbonButton* button = CreateStyledRibbonButton(QString::fromUtf8(rows[i].text),
                                                               QString::fromUtf8(rows[i].icon),
                                                               QString::fromUtf8(rows[i].toolTip));
            connect(button, &QToolButton::released, this, rows[i].slot);
            group->AddButton(button);
        }
    };

    auto* analysisGroup = new KVRRibbonTabGroupWidget(QStringLiteral("分析"));
    const ButtonRow analysisRows[] = {
        {"通视分析", "analysis/visibility.png",
         "在地面或者建筑物表面选择一点，然后鼠标移动到另一个位置点击结束，判断两点间是否有障碍物",
         &KVRAnalysisTabWidget::SlotVisibilityAnalysisOperate},
        {"可视域分析", "analysis/viewarea.png",
         "鼠标选点作为视点，鼠标拖动绘制出可视范围，绿色为可见区域，红色为不可见区域",
         &KVRAnalysisTabWidget::SlotViewAreaAnalysisOperate},
        {"雷达分析", "analysis/radar.png",
         "在地面上点击一点作为地基雷达放置点，鼠标拖动画圆，再次点击开始对空中进行可视分析，分析结果中红色部分是雷"
         "达的盲区，绿色部分是可达空域",
         &KVRAnalysisTabWidget::SlotRadarAnalysisOperate},
        {"填挖方分析", "analysis/fillandcut.png",
         "在三维地形上绘制一个多边形作为填挖方范围，在对话框上输入基准面高程值，然后点击“分析”得到填方量、挖方量，"
         "同时在地图上绘制出基准面所在的位置",
         &KVRAnalysisTabWidget::SlotShowFillAndCutAnalysisDialog},
        {"剖面分析", "analysis/profile.png", "根据绘制或所选的线路，绘制剖面图",
         &KVRAnalysisTabWidget::SlotShowProfileAnalysisDialog},
        {"淹没模拟", "analysis/flood.png",
         "在三维地形上绘制一个区域作为模拟分析范围，在对话框中点击“淹没模拟”按钮，地图上水面开始上升",
         &KVRAnalysisTabWidget::SlotShowFloodAnalysisDialog},
        {"创建缓冲区", "analysis/createbuffer.png",
         "强大的缓冲区分析功能，可以对点、线、面等元素创建缓冲区，分析影响范围",
         &KVRAnalysisTabWidget::SlotShowCreateBufferDialog},
        {"清除分析", "analysis/clean.png",
         "把“通视分析”、“可视域分析”、“雷达分析”、“填挖方分析”、“淹没模拟”的结果从地图上清除",
         &KVRAnalysisTabWidget::SlotCleanAnalysisOperate},
        {"分析设置", "begin/setting.png", "设置可视域分析和雷达分析的基准点高度",
         &KVRAnalysisTabWidget::SlotShowAnalysisDialog},
    };
    addRows(analysisGroup, analysisRows, std::size(analysisRows));

    auto* measureGroup = new KVRRibbonTabGroupWidget(QStringLiteral("测量"));
    // Shared by the distance and area menus. The order is ground, space, projected, and the texts
    // and handlers passed to CreateMeasureMenu() must follow it, or an entry would show the wrong
    // icon or start the wrong tool.
    const QIcon icons[3] = {QIcon(RibbonIconPath(QStringLiteral("analysis/ground.png"))),
                            QIcon(RibbonIconPath(QStringLiteral("analysis/space.png"))),
                            QIcon(RibbonIconPath(QStringLiteral("analysis/projection.png")))};
    KVRRibbonButton* distanceButton =
        CreateStyledRibbonButton(QStringLiteral("距离测量"), QStringLiteral("analysis/distance.png"),
                                 QStringLiteral("距离测量分三种方式，在下拉菜单中选择"), KVRRibbonButtonStyle::Menu);
    distanceButton->setMenu(CreateMeasureMenu({"测量地表距离", "测量空间距离", "测量投影距离"},
                                              {&KVRAnalysisTabWidget::SlotGroundDistanceOperate,
                                               &KVRAnalysisTabWidget::SlotSpaceDistanceOperate,
                                               &KVRAnalysisTabWidget::SlotTouYingDistanceOperate},
                                              icons));
    measureGroup->AddButton(distanceButton);
    const ButtonRow measureRows[] = {
        {"高度测量", "analysis/height.png", "测量两点间的垂直高度差", &KVRAnalysisTabWidget::SlotMeasureHeightOperate},
        {"三角测量", "analysis/triangulation.png",
         "在三维场景中鼠标点击两个位置结束测量。测量两点间的斜距、水平距离、高度差",
         &KVRAnalysisTabWidget::SlotTriangulationOperate},
    };
    // Added between the two menu buttons, because the order of the AddButton() calls is the order
    // of the buttons: distance, height, triangulation, area, clear.
    addRows(measureGroup, measureRows, std::size(measureRows));
    KVRRibbonButton* areaButton =
        CreateStyledRibbonButton(QStringLiteral("面积测量"), QStringLiteral("analysis/area.png"),
                                 QStringLiteral("面积测量分三种方式，在下拉菜单中选择"), KVRRibbonButtonStyle::Menu);
    areaButton->setMenu(CreateMeasureMenu({"测量地表面积", "测量空间面积", "测量投影面积"},
                                          {&KVRAnalysisTabWidget::SlotGroundAreaOperate,
                                           &KVRAnalysisTabWidget::SlotSpaceAreaOperate,
                                           &KVRAnalysisTabWidget::SlotTouYingAreaOperate},
                                          icons));
    measureGroup->AddButton(areaButton);
    const ButtonRow cleanRow[] = {
        {"清除测量", "analysis/clean.png", "清除测量", &KVRAnalysisTabWidget::SlotCleanMeasureResultOperate}};
    addRows(measureGroup, cleanRow, std::size(cleanRow));

    auto* contourGroup = new KVRRibbonTabGroupWidget(QStringLiteral("等高线"));
    const ButtonRow contourRow[] = {
        {"等高线分析", "operate/contourspreview.png", "在绘制区域或所选区域绘制生成等高线，并可导出shp或者kml等格式",
         &KVRAnalysisTabWidget::SlotShowContoursPreviewDialog}};
    addRows(contourGroup, contourRow, std::size(contourRow));
    // Kept in a member because SwitchContourDisplay() sets its down state and
    // GetContourSwitchButton() hands it out.
    m_pContourSwitchButton = CreateStyledRibbonButton(QStringLiteral("开启等高线"),
                                                      QStringLiteral("plugin/contourlineex.png"), QString(),
                                                      KVRRibbonButtonStyle::Menu);
    // A held-down button also reports a release when the interface is disabled under it.
    connect(m_pContourSwitchButton, &QToolButton::released, this, [this] {
        if (m_pContourSwitchButton->isEnabled())
            SwitchContourDisplay();
    });
    contourGroup->AddButton(m_pContourSwitchButton);
    m_pContourSettingsButton = CreateStyledRibbonButton(QStringLiteral("等高线设置"),
                                                        QStringLiteral("begin/setting.png"), QString(),
                                                        KVRRibbonButtonStyle::Menu);
    connect(m_pContourSettingsButton, &QToolButton::released, this,
            &KVRAnalysisTabWidget::OpenRealTimeContourSettings);
    contourGroup->AddButton(m_pContourSettingsButton);

    // The groups are added with measuring first, although the analysis group is built first above.
    // FinishGroups() comes after the last of them.
    AddGroup(measureGroup);
    AddGroup(analysisGroup);
    AddGroup(contourGroup);
    FinishGroups();
}

// Entry i of the menu takes element i of the three arrays, so they must be listed in the same
// order.
QMenu* KVRAnalysisTabWidget::CreateMeasureMenu(const char* const (&texts)[3],
                                               void (KVRAnalysisTabWidget::*const (&handlers)[3])(),
                                               const QIcon (&icons)[3])
{
    // The tab is the parent of the menu, and the menu is the parent of its actions, so they are
    // deleted along with the tab.
    auto* menu = new QMenu(this);
    menu->setStyleSheet(GetIconMenuStyleSheet(186));
    for (int i = 0; i < 3; ++i) {
        auto* action = new QAction(icons[i], QString::fromUtf8(texts[i]), menu);
        connect(action, &QAction::triggered, this, handlers[i]);
        menu->addAction(action);
    }
    return menu;
}

// False until SetEngine() has supplied an engine that has both a window and a scene. The handlers
// that use the engine check this first, since the buttons exist before the engine is set.
bool KVRAnalysisTabWidget::HasScene() const
{
    return m_pEngine && m_pEngine->window && m_pEngine->scene;
}

// The common path of the measuring and analysis tools. For example, kGroundArea sets the area
// action, puts the area ruler in mode 1 with area and perimeter shown, asks for the
// OperateGroundArea guide and records "0104".
void KVRAnalysisTabWidget::StartOperation(const KVRAnalysisOperation& operation)
{
    // Without a scene neither the guide nor the record is signalled, so no tool is reported as
    // started when none was.
    if (!HasScene())
        return;
    m_pEngine->window->SetAction(operation.action);
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    switch (operation.preparation) {
    case KVRAnalysisPreparation::None:
        break;
    case KVRAnalysisPreparation::Triangle:
        scene->GetRulerDistance()->m_bShowHorizontalDistance = true;
        scene->GetRulerDistance()->m_bShowHeightDifference = true;
        // Triangle adds its two switches and then shares the mode and the space distance switch
        // with Distance. The case order matters: with kTriangulation this gives mode 3 and three
        // switches on.
        [[fallthrough]];
    case KVRAnalysisPreparation::Distance:
        scene->GetRulerDistance()->SetMeasureMode(operation.value);
        scene->GetRulerDistance()->m_bShowSpaceDistance = true;
        break;
    case KVRAnalysisPreparation::Height:
        scene->GetRulerHeight()->SetSpaceMeasure(true);
        break;
    case KVRAnalysisPreparation::Area:
        scene->GetRulerArea()->SetMeasureMode(operation.value);
        scene->GetRulerArea()->m_bShowArea = true;
        scene->GetRulerArea()->m_bShowPerimeter = true;
        break;
    case KVRAnalysisPreparation::Facade:
        // These tools leave the rulers alone and put their request in the engine: flood, for
        // example, stores kind 12 with tool mode 2.
        m_pEngine->pendingDrawKind = operation.value;
        m_pEngine->toolMode = 2;
        break;
    }
    emit SignalShowOperateDialog(operation.type);
    // The contour, fill and cut, flood and buffer rows have no code, so starting them stops after
    // the guide request.
    if (operation.record)
        emit SignalRecordUserOperation(QString::fromLatin1(operation.record), QString(), QString());
}

// The slots from here to SlotShowContoursPreviewDialog() differ just in the row they pass; to
// change what a tool does, edit its constant.
void KVRAnalysisTabWidget::SlotVisibilityAnalysisOperate()
{
    StartOperation(kVisibility);
}

void KVRAnalysisTabWidget::SlotViewAreaAnalysisOperate()
{
    StartOperation(kViewArea);
}

void KVRAnalysisTabWidget::SlotRadarAnalysisOperate()
{
    StartOperation(kRadar);
}

void KVRAnalysisTabWidget::SlotShowFillAndCutAnalysisDialog()
{
    StartOperation(kFillAndCut);
}

void KVRAnalysisTabWidget::SlotShowProfileAnalysisDialog()
{
    StartOperation(kProfile);
}

void KVRAnalysisTabWidget::SlotShowCreateBufferDialog()
{
    StartOperation(kCreateBuffer);
}

void KVRAnalysisTabWidget::SlotShowFloodAnalysisDialog()
{
    StartOperation(kFlood);
}

void KVRAnalysisTabWidget::SlotGroundDistanceOperate()
{
    StartOperation(kGroundDistance);
}

void KVRAnalysisTabWidget::SlotSpaceDistanceOperate()
{
    StartOperation(kSpaceDistance);
}

void KVRAnalysisTabWidget::SlotTouYingDistanceOperate()
{
    StartOperation(kTouYingDistance);
}

void KVRAnalysisTabWidget::SlotMeasureHeightOperate()
{
    StartOperation(kMeasureHeight);
}

void KVRAnalysisTabWidget::SlotTriangulationOperate()
{
    StartOperation(kTriangulation);
}

void KVRAnalysisTabWidget::SlotGroundAreaOperate()
{
    StartOperation(kGroundArea);
}

void KVRAnalysisTabWidget::SlotSpaceAreaOperate()
{
    StartOperation(kSpaceArea);
}

void KVRAnalysisTabWidget::SlotTouYingAreaOperate()
{
    StartOperation(kTouYingArea);
}

void KVRAnalysisTabWidget::SlotShowContoursPreviewDialog()
{
    StartOperation(kContours);
}

// Unlike the tool slots, this changes the scene directly: it sets no action and asks for no guide.
void KVRAnalysisTabWidget::SlotCleanAnalysisOperate()
{
    if (!HasScene())
        return;
    m_pEngine->scene->ClearAnalysis();
    m_pEngine->scene->Refresh();
    emit SignalRecordUserOperation(QStringLiteral("0115"), QString(), QString());
}

void KVRAnalysisTabWidget::SlotCleanMeasureResultOperate()
{
    if (!HasScene())
        return;
    // The three rulers are cleared together, whichever of them was used, and the scene is
    // refreshed once afterwards.
    m_pEngine->scene->GetRulerDistance()->Clear();
    m_pEngine->scene->GetRulerArea()->Clear();
    m_pEngine->scene->GetRulerHeight()->Clear();
    m_pEngine->scene->Refresh();
    emit SignalRecordUserOperation(QStringLiteral("0107"), QString(), QString());
}

void KVRAnalysisTabWidget::SlotShowAnalysisDialog()
{
    if (!HasScene())
        return;
    auto* dialog = new KVRAnalysisOptionSetDialog(m_pEngine, this);
    // show() returns at once, so the record marks the opening of the dialog and says nothing about
    // whether settings were changed.
    dialog->show();
    emit SignalRecordUserOperation(QStringLiteral("0116"), QString(), QString());
}

void KVRAnalysisTabWidget::OpenRealTimeContourSettings()
{
    if (!HasScene())
        return;
    auto* dialog = new KVRRealTimeContoursPreviewDialog(m_pOwner);
    // The dialog's signals are passed on as the tab's own, so a listener connects to the tab
    // alone. They are connected before show(), so that nothing emitted from then on is missed.
    connect(dialog, &KVRRealTimeContoursPreviewDialog::SignalSetGUIEnabled, this,
            &KVRAnalysisTabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRRealTimeContoursPreviewDialog::SignalRecordUserOperation, this,
            &KVRAnalysisTabWidget::SignalRecordUserOperation);
    dialog->SetEngine(m_pEngine);
    dialog->show();
    // Asks listeners to disable the interface while the dialog is open. The dialog's own
    // SignalSetGUIEnabled goes out through the same tab signal.
    emit SignalSetGUIEnabled(false);
}

void KVRAnalysisTabWidget::SwitchContourDisplay()
{
    if (!HasScene())
        return;
    EKC::EKGGrid* grid = m_pEngine->scene->GetRenderArgs()->GetGGrid();
    // The grid itself holds the on/off state and the tab keeps no copy, so the switch is right
    // even if the grid was changed elsewhere.
    grid->SetContourVisible(!grid->IsContourVisible());
    // Releasing the mouse raises the button before this runs, so the down state has to be set
    // again from the grid.
    m_pContourSwitchButton->setDown(grid->IsContourVisible());
    m_pEngine->scene->Refresh();
}

} // namespace KVR
