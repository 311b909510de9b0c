#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ekpoint.h"

class QLineEdit;
class QPushButton;

namespace KVR {

using EKC::EKPoint2i;

class KVREngine;

// The coordinate system of a data file without one, written to its ".prj" sidecar.
class KVRSetProjectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRSetProjectionDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // 0 offers the multi-point rectification button, 1 hides it.
    void SetDialogMode(int nMode);
    // The data file; its sidecar is the same path with the suffix ".prj".
    void SetFilePath(const QString& strPath);
    QString GetFilePath() const { return m_strFilePath; }
    QString GetPrjPath() const { return m_strPrjPath; }
    // Enters the code as if typed and marks it as the offered default.
    void SetEPSGCode(const QString& strCode);
    QString GetEPSGCode() const;
    bool IsDefaultEPSGShown() const { return m_bDefaultEPSGShown; }
    bool IsRectifyOffered() const;

signals:
    void SignalAddLayerToScene(QStringList strPath);
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalOpenCADRectifyDialog(const QString& strFile);
    void SignalSendScreenPoint(EKPoint2i pntScreen);

private:
    KVREngine* m_pEngine = nullptr;
    QString m_strFilePath;
    QString m_strPrjPath;
    bool m_bDefaultEPSGShown = false;
    QLineEdit* m_pEPSGEdit;
    QPushButton* m_pRectifyButton;
};

} // namespace KVR
