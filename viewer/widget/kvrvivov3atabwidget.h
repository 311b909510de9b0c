#pragma once

#include <functional>

#include "control/kvroperatedialogtype.h"
#include "model/kvrobliquemodelinfo.h"
#include "widget/kvrribbontabwidget.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRRibbonButton;
class KVRSceneDataTreeWidget;

// The ribbon's Scene tab: oblique-photography models and their indexes, placemarks, hand-made
// models, scene painting, point clouds and flights.
class KVRVivov3ATabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // Whether a model layer's name is an oblique-photography index the user may move.
    using ModelNameTest = std::function<bool(const QString&)>;

    explicit KVRVivov3ATabWidget(QWidget* pOwner);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }

    // The current item's model first when it qualifies, then the qualifying models directly
    // below 图层; no layer twice.
    QList<KVRObliqueModelInfo> CollectObliqueModels(const ModelNameTest& nameTest = DefaultModelNameTest()) const;
    static ModelNameTest DefaultModelNameTest();

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    void SlotAddLayer();
    // Kind 1 from 大疆智图, kind 0 from Vivov3A.
    void SlotShowQingXieDataDialog();
    // Returns the globe to navigation, marks a placemark as the drawing in progress and asks
    // for the placemark guide.
    void SlotShowAddMarkerDialog();
    void SlotModelTranslation();
    void SlotAddPointCloud();
    void SlotAddModel();
    void SlotEditModel();
    void SlotPaintScene();
    void SlotShowAlongLineFlyDialog();
    void SlotFlyAnimationDialog();

private:
    // Action, then the facade's kind and mode, then the guide request.
    void StartOperation(int nAction, int nKind, int nMode, KVROperateDialogType type);
    // A model-editing or painting dialog with the facade, the 3D view and the tree, handing the
    // interface back through the tab.
    template <class Dialog>
    Dialog* CreateSceneEditDialog();
    // Disables the interface, places the dialog half its width right of and 150 px below the
    // owner's corner and shows it.
    void ShowBesideOwner(QWidget* pDialog);

    QWidget* m_pOwner;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    KVRRibbonButton* m_pDJITerraButton = nullptr;
    KVRRibbonButton* m_pVivov3AButton = nullptr;
};

} // namespace KVR
