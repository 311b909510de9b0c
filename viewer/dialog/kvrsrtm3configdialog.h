#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace KVR {

class KVREngine;

// Download settings for one SRTM3 (90 m) elevation tile, opened by clicking the tile's cell on
// the SRTM3 grid layer. It deletes itself when closed and hands the window back its controls.
class KVRSRTM3ConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRSRTM3ConfigDialog(QWidget* parent);

    // The clicked grid cell: its name names the tile, its description tells the area.
    void SetTileInfo(const QString& strName, const QString& strDescription);
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

    QString GetTileName() const { return m_strTileName; }
    QString GetTileDescription() const { return m_strTileDescription; }
    KVREngine* GetEngine() const { return m_pEngine; }

signals:
    void SignalSetGuiEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    QString m_strTileName;
    QString m_strTileDescription;
    QLabel* m_pTileLabel;
};

} // namespace KVR
