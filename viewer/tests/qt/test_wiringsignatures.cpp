// Connections made by signature text fail only at run time, with a warning: every signature the
// start-up wiring names has to exist on its class exactly as written there.
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrsearchpannel.h"
#include "widget/kvrsearchwidget.h"
#include "widget/kvrvivov3atabwidget.h"
#include "window/kvrmainwindow.h"

#include <QMetaObject>
#include <gtest/gtest.h>

using namespace KVR;

// The test creates no widget. It reads each class's static meta-object, which is filled in at
// build time, and asks it for a method by text, the same kind of lookup a text-based connect
// makes. A new signature in the wiring is covered here once it has a row of its own.
TEST(WiringSignatures, EveryNamedSignalAndSlotExists)
{
    struct Case
    {
        // Searching a meta-object also searches its base classes, so a row still passes when the
        // method is inherited by the named class.
        const QMetaObject* meta;
        // Bare signature: parameter types only, without argument names and without the code digit
        // that SIGNAL() and SLOT() put in front.
        const char* signature;
    };
    // Overloads need separate rows, because SlotShowFeatureProperty() and
    // SlotShowFeatureProperty(EKC::EKFeature*) are different entries in the meta-object and
    // finding one says nothing about the other. Types are compared by their spelling, not by what
    // they resolve to: EKString and EKC::EKString do not match each other, so a row must use the
    // spelling the class declares.
    const Case cases[] = {
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotLoadUserData()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotDeleteItemByFeature(EKC::EKFeature*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotSetSelectFeature(EKC::EKFeature*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotSetCurrentItemByFeature(EKC::EKFeature*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotSetCurrentFeatureHighLight(EKC::EKFeature*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotShowPointCloudDialog()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotShowFeatureProperty()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotShowFeatureProperty(EKC::EKFeature*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotCancelItem()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotCurrentItemState(Qt::CheckState)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotAddMarker(EKC::EKPoint3d ,bool)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotAddRectangle(EKC::EKGeoPolygon3D*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotCopyItem()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotCutItem()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotSaveAs()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SlotDeleteItem()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SignalShowProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SignalShowPointCloudDialog()"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SignalSetGUIEnabled(bool)"},
        {&KVRSceneDataTreeWidget::staticMetaObject, "SignalRemoveRightActions(bool)"},
        {&KVRSceneDataTreeWidget::staticMetaObject,
         "SignalShowModelMarkerProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)"},
        {&KVRSceneDataTreeWidget::staticMetaObject,
         "SignalShowRectangleProperty(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)"},
        {&KVRMainWindow::staticMetaObject, "SlotConnectSignal()"},
        {&KVRMainWindow::staticMetaObject, "SlotEngineInitSuccess()"},
        {&KVRMainWindow::staticMetaObject, "SlotInitStartDialog()"},
        {&KVRMainWindow::staticMetaObject, "SignalCtrlCombineKeyPress(Qt::Key)"},
        {&KVRMainWindow::staticMetaObject, "SlotCtrlCombineShortCutKey(Qt::Key)"},
        {&KVRMainWindow::staticMetaObject, "SignalToolbarShortCut(EKString)"},
        {&KVRMainWindow::staticMetaObject, "SlotRenderWidgetHudButtonClicked(EKString)"},
        {&KVRMainWindow::staticMetaObject, "SignalDeleteSelectFeature(EKC::EKFeature*)"},
        {&KVRMainWindow::staticMetaObject, "SignalSetSelectFeature(EKC::EKFeature*)"},
        {&KVRMainWindow::staticMetaObject, "SignalSetCurrentItemByFeature(EKC::EKFeature*)"},
        {&KVRMainWindow::staticMetaObject, "SignalSetCurrentFeatureHighLight(EKC::EKFeature*)"},
        {&KVRMainWindow::staticMetaObject, "ShowPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType)"},
        {&KVRMainWindow::staticMetaObject, "SignalGUIEnabled(bool)"},
        {&KVRMainWindow::staticMetaObject, "SlotRemoveRightActions(bool)"},
        {&KVRMainWindow::staticMetaObject,
         "SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)"},
        {&KVRMainWindow::staticMetaObject,
         "SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)"},
        {&KVRMainWindow::staticMetaObject, "SlotFlyAlongLineAction()"},
        {&KVRMainWindow::staticMetaObject, "SlotCopyLocationToClipboard()"},
        {&KVRMainWindow::staticMetaObject, "SlotSetFullScreen()"},
        {&KVRMainWindow::staticMetaObject, "SlotCenterFlying()"},
        {&KVRMainWindow::staticMetaObject, "SlotDisHightLighSelectFeature()"},
        {&KVRVivov3ATabWidget::staticMetaObject, "SlotShowAddMarkerDialog()"},
        {&KVRAnalysisTabWidget::staticMetaObject, "SlotGroundDistanceOperate()"},
        {&KVRSearchPannel::staticMetaObject, "SlotSetStartPoint()"},
        {&KVRSearchPannel::staticMetaObject, "SlotSetEndPoint()"},
        {&KVRSearchWidget::staticMetaObject, "SlotClearSearchResultAndLayer()"},
        {&KVRLayerSearchWidget::staticMetaObject, "SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)"},
    };
    // The check in the loop is an EXPECT, so one missing method does not stop the rest and a
    // single run lists them all.
    for (const Case& c : cases) {
        // Names the row in a failure message, which would otherwise show only an index below zero.
        SCOPED_TRACE(c.signature);
        // The meta-object stores signatures in normalized form and the lookup compares exact text.
        // Rows with stray blanks depend on this step: "SlotAddMarker(EKC::EKPoint3d ,bool)"
        // becomes "SlotAddMarker(EKC::EKPoint3d,bool)" before it is looked up.
        const QByteArray normalized = QMetaObject::normalizedSignature(c.signature);
        // indexOfMethod gives -1 for an unknown signature, and 0 is a valid index, hence the
        // comparison with 0. It finds signals, slots and invokable methods alike, so a row proves
        // that the method exists, not which kind it is.
        EXPECT_GE(c.meta->indexOfMethod(normalized.constData()), 0) << c.meta->className();
    }
}
