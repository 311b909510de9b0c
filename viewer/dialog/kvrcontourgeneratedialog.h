#pragma once

#include <QDialog>
#include <QStringList>

#include "eklayer.h"

namespace KVR {

class KVREngine;

// Contours generated from an elevation file, handed to the scene as files or as a ready layer.
class KVRContourGenerateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRContourGenerateDialog(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }

signals:
    void SignalAddGenerateLayerToTree(QStringList strLayerPath);
    void SignalAddGenerateLayerToTree(EKC::EKLayer* pLayer);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
