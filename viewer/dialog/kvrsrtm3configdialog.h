#pragma once

#include "dialog/kvrbasedialog.h"

#include <QString>

class QComboBox;
class QLineEdit;

namespace KVR {

class KVREngine;

// Download settings for one SRTM3 (90 m) block, opened by clicking the block's cell on the SRTM3
// grid layer: output folder and type. It starts the download dialog, hides meanwhile and
// closes, handing the window back its controls, when that dialog goes.
class KVRSRTM3ConfigDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRSRTM3ConfigDialog(QWidget* parent);

    // The clicked cell: its name is the block's name, its description the archive's address
    // (whole, or relative to the configured archive base).
    void SetTileInfo(const QString& strName, const QString& strDescription);
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

    QString GetTileName() const { return m_strTileName; }
    QString GetTileDescription() const { return m_strTileDescription; }
    KVREngine* GetEngine() const { return m_pEngine; }

    // The archive's address for a cell description; empty when it is no http or https address.
    static QString ResolveArchiveUrl(const QString& strDescription);

    bool BeforeClose() override;

signals:
    void SignalSetGuiEnabled(bool bEnabled);

public slots:
    void SlotSelectSavePath();
    void SlotDownloadSRTM3Data();
    void SlotCloseDialog();

private:
    KVREngine* m_pEngine = nullptr;
    QWidget* m_pMainWindow;
    QString m_strOutputPath;
    QString m_strTileName;
    QString m_strTileDescription;
    QLineEdit* m_pPathEdit;
    QComboBox* m_pTypeCombo;
};

} // namespace KVR
