/*
 * Builds the drawing and editing groups of the ribbon tab and wires their buttons. The marker
 * button is passed on as a signal, the rectangle button puts the engine into tracking mode, and
 * the edit and fly-to buttons each open a dialog. The line and polygon buttons do nothing until
 * SetSceneDataTreeWidget() connects them to the tree. The three slots here return silently while
 * the engine they need is not set.
 */
#include "widget/kvrcontroltabwidget.h"

#include "ek3dscene.h"
#include "ekglobe3dwindow.h"
#include "dialog/kvreditobjectdialog.h"
#include "dialog/kvrflytopointdialog.h"
#include "engine/kvrengine.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrstyledribbonbutton.h"
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

// The line and polygon buttons are members because they are connected later, when the tree is
// known; the other buttons are needed in this constructor only.
KVRControlTabWidget::KVRControlTabWidget(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
    , m_pDrawLineButton(CreateStyledRibbonButton(QStringLiteral("绘制线"), QStringLiteral("operate/drawline.png"), QStringLiteral("使用鼠标在地图上连续点击，绘制线到目标图层中。“选择对象”工具可以修改线的节点坐标，"
                         "在地图上右键菜单选择“浏览地图”使得鼠标回到浏览状态")))
    , m_pDrawPolygonButton(CreateStyledRibbonButton(QStringLiteral("绘制面"), QStringLiteral("operate/drawpolygon.png"), QStringLiteral("使用鼠标在地图上连续点击，绘制面到目标图层中。“选择对象”工具可以修改面的节点坐标，"
                         "在地图上右键菜单选择“浏览地图”使得鼠标回到浏览状态")))
{
    auto* drawGroup = new KVRRibbonTabGroupWidget(QStringLiteral("地图标绘"));
    KVRRibbonButton* markerButton = CreateStyledRibbonButton(QStringLiteral("添加地标"), QStringLiteral("operate/addmarker.png"), QStringLiteral("在当前地图的中心添加一个地标来标注位置，添加后可以使用“平移对象”移动地标的位置。"
                       "右键“属性”修改地标的文字和样式"));
    KVRRibbonButton* rectangleButton =
        CreateStyledRibbonButton(QStringLiteral("绘制矩形"), QStringLiteral("operate/drawrectang.png"), QString());
    drawGroup->AddButton(markerButton);
    drawGroup->AddButton(m_pDrawLineButton);
    drawGroup->AddButton(m_pDrawPolygonButton);
    drawGroup->AddButton(rectangleButton);
    AddGroup(drawGroup);

    auto* editGroup = new KVRRibbonTabGroupWidget(QStringLiteral("编辑"));
    KVRRibbonButton* editButton =
        CreateStyledRibbonButton(QStringLiteral("编辑"), QStringLiteral("operate/bianji.png"), QString());
    KVRRibbonButton* flyButton = CreateStyledRibbonButton(
        QStringLiteral("飞到坐标点"), QStringLiteral("operate/flytopoint.png"), QStringLiteral("输入经纬度坐标，飞行定位到目标点"));
    editGroup->AddButton(editButton);
    editGroup->AddButton(flyButton);
    AddGroup(editGroup);
    FinishGroups();

    connect(markerButton, &QToolButton::released, this, &KVRControlTabWidget::SignalShowAddMarkerDialog);
    connect(rectangleButton, &QToolButton::released, this, &KVRControlTabWidget::SlotShowAddRectangleDialog);
    connect(editButton, &QToolButton::released, this, &KVRControlTabWidget::SlotShowEditObjectDialog);
    connect(flyButton, &QToolButton::released, this, &KVRControlTabWidget::SlotShowFlyToPointDialog);
}

void KVRControlTabWidget::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    m_pSceneDataTreeWidget = pTree;
    // With Qt::UniqueConnection a second call with the same tree adds no further connection;
    // otherwise one click would start drawing twice.
    connect(m_pDrawLineButton, &QToolButton::released, pTree, &KVRSceneDataTreeWidget::SlotAddLine,
            Qt::UniqueConnection);
    connect(m_pDrawPolygonButton, &QToolButton::released, pTree, &KVRSceneDataTreeWidget::SlotAddPolygon,
            Qt::UniqueConnection);
}

void KVRControlTabWidget::SlotShowAddRectangleDialog()
{
    // Tracking needs the 3D window, which exists once the engine has started.
    if (!m_pEngine || !m_pEngine->window)
        return;
    // The action and both engine fields are set before the signal goes out, so a receiver that
    // opens the operate dialog finds the tracking state complete.
    m_pEngine->window->SetAction(EKC::EKEA_TRACK_RECT);
    m_pEngine->pendingDrawKind = 20;
    m_pEngine->toolMode = 2;
    emit SignalShowOperateDialog(OperateAddRectangle);
}

void KVRControlTabWidget::SlotShowEditObjectDialog()
{
    if (!m_pEngine)
        return;
    auto* dialog = new KVREditObjectDialog(m_pEngine, m_pMainWindow);
    dialog->SetRenderWidget(m_pRenderWidget);
    dialog->SetSceneDataTree(m_pSceneDataTreeWidget);
    // Passed on unchanged, so the dialog itself can switch the main interface back on after the
    // call below has switched it off.
    connect(dialog, &KVREditObjectDialog::SignalSetGUIEnabled, this, &KVRControlTabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVREditObjectDialog::SignalRecordUserOperation, this,
            &KVRRibbonTabWidget::SignalRecordUserOperation);
    emit SignalSetGUIEnabled(false);
    // Offset from the main window's corner: with the window at (100, 50) and a dialog 400 wide, it
    // moves to (300, 200). Without a main window the position is left to the system.
    if (m_pMainWindow)
        dialog->move(m_pMainWindow->x() + dialog->width() / 2, m_pMainWindow->y() + 150);
    // show() returns at once, so this slot ends while the dialog is still open.
    dialog->show();
}

void KVRControlTabWidget::SlotShowFlyToPointDialog()
{
    if (!m_pEngine)
        return;
    auto* dialog = new KVRFlyToPointDialog(m_pMainWindow);
    connect(dialog, &KVRFlyToPointDialog::SignalSetGUIEnabled, this, &KVRControlTabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRFlyToPointDialog::SignalRecordUserOperation, this,
            &KVRRibbonTabWidget::SignalRecordUserOperation);
    // Engine and tree are handed over before show(), so the dialog has both when it appears.
    dialog->SetEngine(m_pEngine);
    emit SignalSetGUIEnabled(false);
    dialog->SetSceneDataTree(m_pSceneDataTreeWidget);
    dialog->show();
    // In Qt, disabling a widget also disables its children, child dialogs included. If a receiver
    // of the signal above disabled the main window, the dialog would be dead to input without
    // this; a window may be enabled under a disabled parent.
    dialog->setEnabled(true);
}

} // namespace KVR
