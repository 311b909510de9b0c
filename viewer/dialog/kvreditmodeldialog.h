#pragma once

#include "dialog/kvreditpalettedialog.h"

#include "ekpoint.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace EKC {
class EKFeature;
class EKGeometry;
class EKLayer;
} // namespace EKC

namespace KVR {

class KVREnteredLineEdit;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Moves, raises, rotates and scales hand-made models; works beside the 3D view, so it is not
// modal. The dragging is the 3D window's; the palette chooses the tool, shows and takes the
// rotation, shows the scale, copies a model before it moves and saves the model's layer.
class KVREditModelDialog : public KVREditPaletteDialog
{
    Q_OBJECT

public:
    KVREditModelDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    EKC::EKGeometry* GetModel() const { return m_pModel; }
    KVREnteredLineEdit* GetRotationEdit(int nAxis) const;
    QLineEdit* GetScaleEdit() const { return m_pScaleEdit; }
    QCheckBox* GetCopyCheckBox() const { return m_pCopyCheckBox; }
    QCheckBox* GetQuickMoveCheckBox() const { return m_pQuickMoveCheckBox; }

public slots:
    void SlotDoEdit(int nTool) override;
    void SlotResetDialog();
    void SlotSelectObject(EKC::EKPoint2i point);
    void SlotModelParameterValue(EKC::EKPoint3d point3d);
    void SlotModifyModelParameter(QString strText);

protected:
    // The steps of a reset.
    void EndEditing() override;

private:
    void BuildWidgets();
    void ShowToolGuide(int nTool);
    void ShowRotation(const EKC::EKPoint3d& rotation);
    void SetRotationFieldsVisible(bool bVisible);
    void CopyPickedModel(EKC::EKFeature* pFeature);
    void QuickMove(const EKC::EKPoint2i& point);
    void SaveLayer();

    EKC::EKLayer* m_pLayer = nullptr;
    EKC::EKGeometry* m_pModel = nullptr;
    QLabel* m_pModelNameLabel = nullptr;
    QLabel* m_pScaleLabel = nullptr;
    QLineEdit* m_pScaleEdit = nullptr;
    QLabel* m_pXLabel = nullptr;
    KVREnteredLineEdit* m_pXEdit = nullptr;
    QLabel* m_pYLabel = nullptr;
    KVREnteredLineEdit* m_pYEdit = nullptr;
    QLabel* m_pZLabel = nullptr;
    KVREnteredLineEdit* m_pZEdit = nullptr;
    QCheckBox* m_pCopyCheckBox = nullptr;
    QCheckBox* m_pQuickMoveCheckBox = nullptr;
    bool m_bCopied = false;
};

} // namespace KVR
