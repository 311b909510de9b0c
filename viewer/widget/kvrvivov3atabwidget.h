#pragma once

#include <functional>

#include "control/kvroperatedialogtype.h"
#include "model/kvrobliquemodelinfo.h"
#include "widget/kvrribbontabwidget.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The ribbon's Scene tab: oblique-photography models, placemarks, hand-made models and flights.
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
    // Returns the globe to navigation, marks a placemark as the drawing in progress and asks
    // for the placemark guide.
    void SlotShowAddMarkerDialog();
    void SlotModelTranslation();
    void SlotAddModel();
    void SlotShowAlongLineFlyDialog();

private:
    // Action, then the facade's kind and mode, then the guide request.
    void StartOperation(int nAction, int nKind, int nMode, KVROperateDialogType type);

    QWidget* m_pOwner;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
};

} // namespace KVR
