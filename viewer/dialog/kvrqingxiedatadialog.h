#pragma once

#include <QDialog>
#include <QString>

namespace KVR {

class KVREngine;

// Turns the OSGB output of a photogrammetry project into a ".zfp" index and adds it to the scene.
class KVRQingXieDataDialog : public QDialog
{
    Q_OBJECT

public:
    // Kind 1: a DJI Terra project ("terra_osgbs" folder); kind 0: a ContextCapture project ("Data").
    KVRQingXieDataDialog(int nKind, KVREngine* pEngine, QWidget* parent);

    int GetKind() const { return m_nKind; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // The project folder holding the OSGB tiles for this kind.
    QString GetDataFolderName() const;

signals:
    void SignalAddQingxieDataToLayer(QString strPath, float fOpacity, double dMaxHeight, double dMinHeight);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    int m_nKind;
    KVREngine* m_pEngine;
};

} // namespace KVR
