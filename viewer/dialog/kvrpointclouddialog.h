#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrint64.h"

#include <QString>

namespace EKC {
class EKFeature;
}

class QLineEdit;

namespace KVR {

class KVREngine;

// A point-cloud (LAS) model placed as a feature: its name and file.
class KVRPointCloudDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRPointCloudDialog(KVREngine* pEngine, QWidget* parent);

    // True starts a new model feature at the camera's longitude and latitude, named from the
    // name field, and hands it on through SignalAddFeature; false keeps the dialog on an
    // existing one.
    void SetAddMode(bool bAdd);
    bool IsAddMode() const { return m_bAddMode; }
    // Shows the feature's name and model file.
    void SetFeature(EKC::EKFeature* pFeature);
    EKC::EKFeature* GetFeature() const { return m_pFeature; }
    QString GetName() const;
    QString GetFilePath() const;

    bool BeforeClose() override;

signals:
    // The new feature's name and address; the receiver takes the feature.
    void SignalAddFeature(QString strName, KVR_INT64 nFeature);
    void SignalCancelFeature();
    void SignalSetCurrentItemName(QString strName);
    void SignalFlyToFeature(EKC::EKFeature* pFeature);

private:
    KVREngine* m_pEngine;
    EKC::EKFeature* m_pFeature = nullptr;
    bool m_bAddMode = false;
    QLineEdit* m_pNameEdit;
    QLineEdit* m_pFileEdit;
};

} // namespace KVR
