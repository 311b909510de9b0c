// Once the engine runs: the facade goes to the panels, and the render widget, the ribbon, the
// scene data tree, the search panel and the 3D view's menu are connected to the window and to
// each other.
#include "window/kvrmainwindow.h"

#include <QAction>
#include <QDebug>
#include <QMenu>

#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "model/kvrimporttaskinfo.h"
#include "engine/kvrengine.h"
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrsearchpannel.h"
#include "widget/kvrvivov3atabwidget.h"

namespace KVR {

// Hands the engine to the two panels; they have no engine from the window before this.
void KVRMainWindow::SlotEngineInitSuccess()
{
    m_pLeftControlWidget->SetEngine(m_pEngine);
    m_pRibbonControlWidget->SetEngine(m_pEngine);
}

// Makes the links between widgets that do not know each other. Run it once, with the engine and
// the widgets already created: these connects are not unique, so a second run would make the slots
// answer twice.
void KVRMainWindow::SlotConnectSignal()
{
    qDebug().noquote() << QStringLiteral("引擎初始化成功，准备挂接");

    KVRRenderWidget* render = m_pRenderWidget;
    connect(render, &KVRRenderWidget::SignalHudButtonClicked, this, &KVRMainWindow::SlotRenderWidgetHudButtonClicked);
    // The polygon and rectangle tracking links, with the select, draw rectangle and draw polygon
    // links below, are the ones ConnectRenderWidgetDrawSignals later cuts and restores. The
    // polyline link is not among them and stays.
    connect(render, &KVRRenderWidget::SignalTrackPolygonAdded, this, &KVRMainWindow::SlotTrackPolygonAdded);
    connect(render, &KVRRenderWidget::SignalTrackPolylineAdded, this, &KVRMainWindow::SlotTrackPolylineAdded);
    connect(render, &KVRRenderWidget::SignalTrackRectAdded, this, &KVRMainWindow::SlotTrackRectAdded);
    connect(render, &KVRRenderWidget::SignalFeatureMouseClick, this, &KVRMainWindow::SlotFeatureMouseClick);
    connect(render, &KVRRenderWidget::SignalAddDragDropModel, this, &KVRMainWindow::SlotAddDragDropModel);
    connect(render, &KVRRenderWidget::SignalSelectObject, this, &KVRMainWindow::SlotSelectObject);
    connect(render, &KVRRenderWidget::SignalDrawRect, this, &KVRMainWindow::SlotDrawRectObject);
    connect(render, &KVRRenderWidget::SignalDrawPolygon, this, &KVRMainWindow::SlotDrawPolygonObject);
    connect(render, &KVRRenderWidget::SignalShowPropertyDialogForDblClk, this,
            &KVRMainWindow::SlotShowPropertyDialogForDblClk);
    // Goes straight to the engine; the window takes no part in this flight.
    connect(render, &KVRRenderWidget::SignalFlyToDefaultPoint, m_pEngine, &KVREngine::SlotFlyToDefaultPoint);
    connect(render, &KVRRenderWidget::SignalCtrlCombineKeyPress, this, &KVRMainWindow::SlotCtrlCombineShortCutKey);
    // Deletion takes two steps: this slot checks the state and the selection, then emits
    // SignalDeleteSelectFeature, which is linked to the tree below.
    connect(render, &KVRRenderWidget::SignalDeleteFeature, this, &KVRMainWindow::SlotDeleteSelectFeature);
    connect(render, &KVRRenderWidget::SignalHighLightRender, this, &KVRMainWindow::SlotHighLightDragArea);
    connect(render, &KVRRenderWidget::SignalDestroyHighLight, this, &KVRMainWindow::SlotDestroyHighLightDragArea);
    connect(render, &KVRRenderWidget::SignalCancelFullScreen, this, &KVRMainWindow::SlotCancelFullScreen);
    // Starts the context menu; the menu's own actions are linked at the end of this method.
    connect(render, &KVRRenderWidget::SignalShowRightMenu, this, &KVRMainWindow::SlotShowRightMenu);

    KVRRibbonControlWidget* ribbon = m_pRibbonControlWidget;
    connect(ribbon, &KVRRibbonControlWidget::SignalShowOperateDialog, this, &KVRMainWindow::SlotShowOperateDialog);
    connect(ribbon, &KVRRibbonControlWidget::SignalShowDataDownLoadDialog, this,
            &KVRMainWindow::SlotShowDataDownLoadDialog);
    // A signal linked to a signal: the window passes the ribbon's state on to its own listeners.
    connect(ribbon, &KVRRibbonControlWidget::SignalSetGUIEnabled, this, &KVRMainWindow::SignalGUIEnabled);
    // SlotCloseStartDialog cuts this link and the window's own one around the login, then makes
    // both again. Keep the signal and slot the same in both places, or its disconnect will find
    // nothing.
    connect(ribbon, &KVRRibbonControlWidget::SignalRecordUserOperation, this, &KVRMainWindow::SlotRecordUserOperation);

    KVRSceneDataTreeWidget* tree = m_pSceneDataTreeWidget;
    // SlotShowFeatureProperty is overloaded, so QOverload has to name the version that takes a
    // feature. The context menu uses the one without arguments.
    connect(this, &KVRMainWindow::SignalShowPropertyDialog, tree,
            QOverload<EKC::EKFeature*>::of(&KVRSceneDataTreeWidget::SlotShowFeatureProperty));
    // The string form compares signatures as text when the program runs. An argument type must be
    // spelled as in the declaration, namespace included; a mismatch gives a run-time warning and
    // no link, not a compile error.
    connect(this, SIGNAL(SignalCtrlCombineKeyPress(Qt::Key)), this, SLOT(SlotCtrlCombineShortCutKey(Qt::Key)));
    connect(this, SIGNAL(SignalToolbarShortCut(EKString)), this, SLOT(SlotRenderWidgetHudButtonClicked(EKString)));
    connect(this, SIGNAL(SignalDeleteSelectFeature(EKC::EKFeature*)), tree, SLOT(SlotDeleteItemByFeature(EKC::EKFeature*)));
    connect(this, SIGNAL(SignalSetSelectFeature(EKC::EKFeature*)), tree, SLOT(SlotSetSelectFeature(EKC::EKFeature*)));
    // SlotDisSetSelectedFeature cuts and restores exactly this link, so the two signatures must
    // stay the same there.
    connect(this, SIGNAL(SignalSetCurrentItemByFeature(EKC::EKFeature*)), tree,
            SLOT(SlotSetCurrentItemByFeature(EKC::EKFeature*)));
    // SlotShowRightMenu emits this just before its menu opens, so the highlight is requested while
    // the menu is still to be shown.
    connect(this, SIGNAL(SignalSetCurrentFeatureHighLight(EKC::EKFeature*)), tree,
            SLOT(SlotSetCurrentFeatureHighLight(EKC::EKFeature*)));
    // The window's own records take the same slot as those of the ribbon and the tree, so user and
    // login time are filled in at one place.
    connect(this, &KVRMainWindow::SignalRecordUserOperation, this, &KVRMainWindow::SlotRecordUserOperation);

    connect(tree, SIGNAL(SignalShowProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType)), this,
            SLOT(ShowPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType)));
    // The tree is both sender and receiver here; the window only makes the link.
    connect(tree, SIGNAL(SignalShowPointCloudDialog()), tree, SLOT(SlotShowPointCloudDialog()));
    KVRSceneTreeContextMenu* treeMenu = tree->GetSceneTreeContextMenu();
    connect(treeMenu->GetFlyAlongLineAction(), SIGNAL(triggered()), this, SLOT(SlotFlyAlongLineAction()));
    // The entry sits in the tree's menu but its dialog belongs to a ribbon tab, so the window
    // joins the two.
    connect(treeMenu->GetAddMarkerAction(), SIGNAL(triggered()), ribbon->m_pVivov3ATabWidget,
            SLOT(SlotShowAddMarkerDialog()));
    connect(tree, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
    // Lets the tree decide whether the next context menu offers the object actions.
    connect(tree, SIGNAL(SignalRemoveRightActions(bool)), this, SLOT(SlotRemoveRightActions(bool)));
    // The tree and the context menu share m_pHighLightFeature: whichever sets it last decides
    // which feature loses its highlight when the menu hides.
    connect(tree, &KVRSceneDataTreeWidget::SignalUpdateHighLightFeature, this, &KVRMainWindow::SlotUpdateHighLightFeature);
    connect(tree, SIGNAL(SignalShowModelMarkerProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)),
            this, SLOT(SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)));
    // Qt normalises white space in these signatures, so the blanks before the commas do not
    // matter.
    connect(tree, SIGNAL(SignalShowRectangleProperty(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)),
            this, SLOT(SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)));
    connect(tree, &KVRSceneDataTreeWidget::SignalRecordUserOperation, this, &KVRMainWindow::SlotRecordUserOperation);
    KVRSearchPannel* search = m_pLeftControlWidget->GetSearchPannel();
    connect(search->GetLayerSearchWidget(), SIGNAL(SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)), tree,
            SLOT(SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)));

    // The links belong to the action objects, not to the menu entries' texts. An action that is
    // deleted and made anew loses its link and must be connected again.
    KVRGlobeContextMenu& menu = m_globeContextMenu;
    connect(menu.copy, SIGNAL(triggered()), tree, SLOT(SlotCopyItem()));
    // Copies g_pntRightMenuPosition, which SlotShowRightMenu has set for this click, not the
    // position of the cursor when the entry is chosen.
    connect(menu.copyCoordinates, SIGNAL(triggered()), this, SLOT(SlotCopyLocationToClipboard()));
    connect(menu.cut, SIGNAL(triggered()), tree, SLOT(SlotCutItem()));
    // Picks the overload without arguments, so the signal carries no feature and the tree has to
    // know which one is meant.
    connect(menu.properties, SIGNAL(triggered()), tree, SLOT(SlotShowFeatureProperty()));
    connect(menu.saveAs, SIGNAL(triggered()), tree, SLOT(SlotSaveAs()));
    connect(menu.deleteAction, SIGNAL(triggered()), tree, SLOT(SlotDeleteItem()));
    // The route's start and end points are handled by the search panel, not by the window.
    connect(menu.setStartPoint, SIGNAL(triggered()), search, SLOT(SlotSetStartPoint()));
    connect(menu.setEndPoint, SIGNAL(triggered()), search, SLOT(SlotSetEndPoint()));
    connect(menu.measureSurfaceDistance, SIGNAL(triggered()), ribbon->m_pAnalysisTabWidget,
            SLOT(SlotGroundDistanceOperate()));
    connect(menu.fullScreen, SIGNAL(triggered()), this, SLOT(SlotSetFullScreen()));
    connect(menu.flyAroundCentre, SIGNAL(triggered()), this, SLOT(SlotCenterFlying()));
    // However the menu is closed, by a choice or by a click elsewhere, the feature loses its
    // highlight and is forgotten.
    connect(menu.menu, SIGNAL(aboutToHide()), this, SLOT(SlotDisHightLighSelectFeature()));
    connect(menu.dataDownload, &QAction::triggered, ribbon->m_pDataDownloadTabWidget,
            &KVRDataDownloadTabWidget::ShowDownloadAreaDialog);
    connect(menu.chainage, &QAction::triggered, ribbon->m_pDataProccessTabWidget,
            &KVRDataProccessTabWidget::ShowTargetPolylineDialog);

    qDebug().noquote() << QStringLiteral("事件挂接完成");
}

// Switches the five select and draw links between the render widget and the window on or off
// together. The other links made by SlotConnectSignal stay untouched.
void KVRMainWindow::ConnectRenderWidgetDrawSignals(bool bConnect)
{
    // Done in both directions, so that no highlight outlives the change of mode.
    SlotDisHightLighSelectFeature();
    KVRRenderWidget* render = m_pRenderWidget;
    // Unique: a second "connect" must not make the slots run twice.
    auto link = [this, render, bConnect](auto signal, auto slot) {
        // The unique check also sees the links SlotConnectSignal made, so a call with true right
        // after the wiring adds nothing. It works for member functions such as these, but not for
        // lambdas.
        if (bConnect)
            connect(render, signal, this, slot, Qt::UniqueConnection);
        else
            disconnect(render, signal, this, slot);
    };
    // The signals differ in type, so link takes them as auto and is compiled anew for each pair. A
    // link added here should be wired in SlotConnectSignal too, if it is to exist before the first
    // switch.
    link(&KVRRenderWidget::SignalSelectObject, &KVRMainWindow::SlotSelectObject);
    link(&KVRRenderWidget::SignalTrackPolygonAdded, &KVRMainWindow::SlotTrackPolygonAdded);
    link(&KVRRenderWidget::SignalDrawPolygon, &KVRMainWindow::SlotDrawPolygonObject);
    link(&KVRRenderWidget::SignalTrackRectAdded, &KVRMainWindow::SlotTrackRectAdded);
    link(&KVRRenderWidget::SignalDrawRect, &KVRMainWindow::SlotDrawRectObject);
}

} // namespace KVR
