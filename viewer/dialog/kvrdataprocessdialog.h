#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;

namespace KVR {

class KVREngine;

// Raster batch import and merge into pyramid files; the process type fixes what it makes.
class KVRDataProcessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRDataProcessDialog(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // 0 merge images, 1 merge terrains, 2 batch image import, 3 batch terrain import.
    void SetProcessType(int nType);
    int GetProcessType() const { return m_nProcessType; }

signals:
    void SignalAddDataToLayer(QStringList path);
    void SignalAddDataToTerrain(QStringList path);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    int m_nProcessType = -1;
    QLabel* m_pTitleLabel = nullptr;
};

} // namespace KVR
