#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

class KVREnteredLineEdit;

// The GPS positions of the photos of a folder read out, listed and saved as a CSV file.
class KVRGetPicGPSInfoDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRGetPicGPSInfoDialog(KVREngine* pEngine, QWidget* parent);

    // While a scan runs it is stopped; the dialog always closes.
    bool BeforeClose() override;

public slots:
    void SlotGetPicDir();
    void SlotGetSaveDir();
    // The extraction: the listed photos written to the CSV path.
    void SlotGenerateGPSPic();
    void SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo);

private:
    QString m_strPicDir;
    QString m_strCsvPath;
    KVREnteredLineEdit* m_pPicDirEdit = nullptr;
    KVREnteredLineEdit* m_pCsvPathEdit = nullptr;
};

// The CSV text of the extraction: a header line and one line per photo, each ended by CR LF.
QByteArray PicGPSInfoCsv(const QList<KVRPicInfo>& pics);

} // namespace KVR
