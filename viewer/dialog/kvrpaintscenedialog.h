#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrpaintscenemodel.h"

#include "ekeaction.h"
#include "ekgeometry.h"
#include "ekrenderer.h"

#include <QList>
#include <QMap>

class QToolButton;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVREngine;
class KVRPaintSceneWidget;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Draws textured roads, ground, facades and buildings in the 3D view: the tool chosen sets the
// drawing action, and each drawn node restyles the feature from the panel's values.
class KVRPaintSceneDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRPaintSceneDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    // Hands the tree to the model; a change of an item is handled like a click on it.
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree);
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }
    KVRPaintSceneWidget* GetPanel() const { return m_pPanel; }
    KVRPaintSceneModel* GetModel() const { return m_pModel; }
    const QList<QToolButton*>& GetToolButtons() const { return m_toolButtons; }
    int GetPaintType() const { return m_nPaintType; }
    EKC::EKFeature* GetCurrentFeature() const { return m_pCurrentFeature; }
    bool BeforeClose() override;

private slots:
    void SlotResetDialog();
    void SlotStartPaint(int nCurrentButton);
    void SlotDrawFeatureAdded(EKC::EKRenderer* pRender);
    void SlotDrawFeatureFinished(EKC::EKEAction currentAction);
    void SlotObjectDrawing(EKC::EKGeometry* pGeometry, int nNodeIndex);

private:
    void SetWindowAction(int nAction);
    // Connects or disconnects the main window's pick handling of clicks in the 3D view.
    void SetMainWindowPicking(bool bConnected);

    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    QList<QToolButton*> m_toolButtons;
    KVRPaintSceneWidget* m_pPanel;
    int m_nPaintType = 0;
    QMap<int, QString> m_toolNames;
    EKC::EKFeature* m_pCurrentFeature = nullptr;
    bool m_bObjectSnap = false;
    KVRPaintSceneModel* m_pModel;
    KVRPaintSceneParam m_param;
};

} // namespace KVR
