#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrint64.h"

#include <QString>

#include <memory>

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVRCheckBox;
class KVREngine;
class KVREnteredLineEdit;
class KVRModelPathWidget;
class KVRPushButton;

// Places a LAS point cloud as a model feature of my places, or edits one placed before: its
// name, visibility, file, rotation and scale. While it is open the feature is locked in the
// selection and the 3D view is in the select action; every way out clears both.
class KVRPointCloudDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRPointCloudDialog(KVREngine* pEngine, QWidget* parent);
    ~KVRPointCloudDialog() override;

    // True starts a new model feature at the camera's longitude and latitude, named from the
    // name field; it is handed on through SignalAddFeature once a readable file is chosen.
    // False keeps the dialog on an existing one.
    void SetAddMode(bool bAdd);
    bool IsAddMode() const { return m_bAddMode; }
    // Edits the feature (owned by its layer); a copy is kept to restore it on cancel.
    void SetFeature(EKC::EKFeature* pFeature);
    EKC::EKFeature* GetFeature() const { return m_pFeature; }
    QString GetName() const;
    QString GetFilePath() const;

    // Add mode asks before the new feature is dropped; modify mode restores the feature.
    bool BeforeClose() override;

signals:
    // The new feature's name and address; the receiver takes the feature.
    void SignalAddFeature(QString strName, KVR_INT64 nFeature);
    void SignalCancelFeature();
    void SignalSetCurrentItemName(QString strName);
    void SignalSetCurrentItemState(Qt::CheckState state);
    void SignalFlyToFeature(EKC::EKFeature* pFeature);

private slots:
    void SlotModelPathChosen(QString strPath);
    void SlotObjectNameChanged();
    void SlotShowOrHideFeature(int nState);
    void SlotFlyToFeature();
    void SlotOKButtonSaveChanges();
    void SlotCancelButtonIgnoreChanges();

private:
    void CreatePointCloudFeature();
    // Selection cleared, the feature added and locked, the 3D view in the select action.
    void SelectFeature();
    // Selection cleared and unlocked, the 3D view back to navigation.
    void ReleaseSelection();
    void RestoreOrDiscard();
    void SaveDestinationLayer();
    void SetWindowAction(int nAction);
    // A new feature that no layer holds yet: the dialog's own.
    bool IsPendingFeature() const { return m_bAddMode && m_pFeature && !m_bFeatureHandedOn; }

    KVREngine* m_pEngine;
    KVRModelPathWidget* m_pModelPathWidget;
    EKC::EKFeature* m_pFeature = nullptr;
    std::unique_ptr<EKC::EKFeature> m_pBackup;
    KVRCheckBox* m_pShowBox;
    KVREnteredLineEdit* m_pNameEdit;
    KVRPushButton* m_pLocateButton;
    KVRPushButton* m_pOKButton;
    KVRPushButton* m_pCancelButton;
    bool m_bAddMode = false;
    bool m_bFeatureHandedOn = false;
};

} // namespace KVR
