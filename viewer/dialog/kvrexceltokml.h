#pragma once

#include <QDialog>
#include <QStringList>

namespace KVR {

class KVREngine;

// Spreadsheet rows turned into a KML file that is then loaded into the scene.
class KVRExcelToKML : public QDialog
{
    Q_OBJECT

public:
    explicit KVRExcelToKML(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }

signals:
    void SignalAddDataToLayer(QStringList strPath);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
