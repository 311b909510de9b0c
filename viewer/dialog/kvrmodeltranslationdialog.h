#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrobliquemodelinfo.h"

#include "ekpoint.h"

namespace EKC {
class EKFeature;
class EKFeaturePageLOD;
}

namespace KVR {

class KVRComboBox;
class KVREngine;
class KVREnteredLineEdit;
class KVRPushButton;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;
struct KVRDiffInfo;

// Moves an oblique-photography model across (from a picked model point to a picked target) and
// up or down, rewriting its ".zfp" at once; 取消 restores each changed file from the backup made
// before its first change, 确定 deletes the backups.
class KVRModelTranslationDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRModelTranslationDialog(KVREngine* pEngine, QWidget* parent);
    ~KVRModelTranslationDialog() override;

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    // Lists each model under its layer's display name, keeps each model's position and selects
    // the first.
    void SetModelList(QList<KVRObliqueModelInfo> modelList);
    const QList<KVRObliqueModelInfo>& GetModelList() const { return m_listModel; }
    KVRComboBox* GetModelBox() const { return m_pModelBox; }
    KVREnteredLineEdit* GetModelCoordinateEdit() const { return m_pModelCoordinate; }
    KVREnteredLineEdit* GetTargetCoordinateEdit() const { return m_pTargetCoordinate; }
    KVRPushButton* GetSelectModelButton() const { return m_pSelectModel; }
    KVRPushButton* GetSelectTargetButton() const { return m_pSelectTarget; }
    KVRPushButton* GetPreviewButton() const { return m_pPreview; }
    KVREnteredLineEdit* GetAdjustmentEdit() const { return m_pAdjustment; }
    KVRPushButton* GetRaiseButton() const { return m_pRaise; }
    KVRPushButton* GetLowerButton() const { return m_pLower; }
    KVRPushButton* GetOkButton() const { return m_pOk; }
    KVRPushButton* GetCancelButton() const { return m_pCancel; }
    EKC::EKFeature* GetSourceMarker() const { return m_pSourceMarker; }
    EKC::EKFeature* GetTargetMarker() const { return m_pTargetMarker; }
    bool BeforeClose() override;

public slots:
    void SlotSelectObject(EKC::EKPoint2i point2i);

private slots:
    void SlotCurrentIndexChanged(int nIndex);
    void SlotSelectCoordinate();
    void SlotPreviewModelTranslation();
    void SlotSaveChange();
    void SlotCancelChange();
    void SlotModifyHeight();

private:
    // False, with a message, when the current model's file could not be backed up.
    bool BackupCurrentModelFile();
    // Rewrites the current model's file by the offset; false, with a message, when it did not
    // change.
    bool ModifyCurrentModelFile(const KVRDiffInfo& diff);
    EKC::EKFeaturePageLOD* CurrentPageLOD() const;
    void CreatePickMarker(EKC::EKFeature*& pMarker, int nKind);
    void RemovePickMarkers();
    void SetWindowAction(int nAction);
    void Tell(const QString& text);

    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    EKC::EKLayer* m_pCurrentLayer = nullptr;
    QList<KVRObliqueModelInfo> m_listModel;
    EKC::EKFeature* m_pSourceMarker = nullptr;
    EKC::EKFeature* m_pTargetMarker = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    KVRComboBox* m_pModelBox;
    KVREnteredLineEdit* m_pModelCoordinate;
    KVREnteredLineEdit* m_pTargetCoordinate;
    KVRPushButton* m_pSelectModel;
    KVRPushButton* m_pSelectTarget;
    KVRPushButton* m_pPreview;
    KVREnteredLineEdit* m_pAdjustment;
    KVRPushButton* m_pRaise;
    KVRPushButton* m_pLower;
    KVRPushButton* m_pOk;
    KVRPushButton* m_pCancel;
};

} // namespace KVR
