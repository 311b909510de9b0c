#pragma once

#include "dialog/kvrbasedialog.h"
#include "ekpoint.h"
#include "tool/kvrprojectioninfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KVR {

using EKC::EKPoint2i;

class KVREngine;
class KVRComboBox;
class KVRPushButton;
class KVRTableWidget;

// Gives a data file a coordinate system from the EPSG table, written to its ".prj" sidecar while
// the user chooses (mode 0), or picks a coordinate system and hands its WKT on (mode 1).
class KVRSetProjectionDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRSetProjectionDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // 0 writes the sidecar and offers the multi-point rectification, 1 only picks a system.
    void SetDialogMode(int nMode);
    // The data file; its sidecar is the same path with the suffix ".prj". A sidecar that is
    // already there is kept aside so that any way out but OK leaves it as it was.
    void SetFilePath(const QString& strPath);
    // Applies the code as if typed and marks it as the offered default.
    void SetEPSGCode(const QString& strCode);

    QString GetFilePath() const { return m_strFilePath; }
    QString GetPrjPath() const { return m_strPrjPath; }
    // The code applied last.
    QString GetEPSGCode() const { return m_strEPSGCode; }
    bool IsDefaultEPSGShown() const { return m_bDefaultEPSGShown; }
    bool IsRectifyOffered() const;
    // The WKT chooser mode delivers.
    QString GetProjectionText() const { return m_strProjection; }
    KVRComboBox* GetCoordinateCombo() const { return m_pCoordinateCombo; }
    KVRComboBox* GetProjectionCombo() const { return m_pProjectionCombo; }
    KVRTableWidget* GetParameterTable() const { return m_pParameterTable; }

    bool BeforeClose() override;

signals:
    void SignalProjection(QString strProjection);
    void SignalOpenCADRectifyDialog(const QString& strCADFileName);
    void SignalSendScreenPoint(EKPoint2i pntScreen);

public slots:
    void SlotLoadPrjFile();
    void SlotSaveChanges();
    void SlotCancelChanges();
    void SlotShowInputEPSGCodeDialog();
    void SlotInputedEPSGCode(const QString& strEPSGCode);
    void SlotCoordinateChanged(int nIndex);
    void SlotProjectionChanges(int nIndex);
    void SlotOpenCADRectifyDialog();

private:
    void ShowProjectionInfo(const KVRProjectionInfo& info);
    void ShowCoordinateSystems(const QString& strSystem);
    void ShowProjections(const KVRProjectionInfo& info);
    void ShowProjectionParameters(const KVRProjectionInfo& info);
    void ApplyComboSelection();
    // The projection list of one of the three systems (case ignored), null for any other.
    const QStringList* ProjectionsOf(const QString& strSystem) const;
    // Puts the sidecar back as SetFilePath found it: removed, or its earlier bytes restored.
    void RestoreSidecar();
    bool IsSidecarMode() const { return m_nMode == 0; }

    KVREngine* m_pEngine = nullptr;
    QString m_strFilePath;
    QString m_strPrjPath;
    QStringList m_xian1980Projections;
    QStringList m_beijing1954Projections;
    QStringList m_cgcs2000Projections;
    QString m_strExtraProjection;
    QString m_strExtraCoordinateSystem;
    KVRPushButton* m_pLoadPrjButton;
    KVRPushButton* m_pInputEPSGButton;
    KVRPushButton* m_pRectifyButton;
    KVRComboBox* m_pCoordinateCombo;
    KVRComboBox* m_pProjectionCombo;
    KVRTableWidget* m_pParameterTable;
    KVRPushButton* m_pOkButton;
    KVRPushButton* m_pCancelButton;
    QString m_strProjection;
    int m_nMode = 0;

    QString m_strEPSGCode;
    bool m_bDefaultEPSGShown = false;
    // What SetFilePath found at the sidecar path, and whether this dialog has written there.
    bool m_bSidecarExisted = false;
    QByteArray m_sidecarBytes;
    bool m_bSidecarWritten = false;
};

} // namespace KVR
