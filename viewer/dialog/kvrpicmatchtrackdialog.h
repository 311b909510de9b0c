#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

class KVRCheckBox;
class KVREnteredLineEdit;
class KVRPushButton;

// Photos with a shooting time placed on a GPX track by time; the positions can be written into
// the photos, and the matched photos become a KMZ that can be loaded into the scene.
class KVRPicMatchTrackDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRPicMatchTrackDialog(KVREngine* pEngine, QWidget* parent);

    // While a scan, a matching or a build runs, asks whether to abandon it.
    bool BeforeClose() override;

signals:
    void SignalGenerateMarker(QString strSaveName, QList<KVRPicInfo> picInfoList, GenerateTrackParameter stuParameter);
    void SignalPicMatchTrack(QString strFilePath, MatchTrackParameter stuMatchTrackParameter,
                             QList<KVRPicInfo> listPicInfo);

public slots:
    void SlotGetGPXDir();
    void SlotGetPicDir();
    void SlotGetSaveDir();
    void SlotGenerateGPSPic();
    void SlotGenerateMarkerResult(PicTrackInfo stuPicTrackInfo);
    void SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo);
    void SlotMatchedPicInfoList(QList<KVRPicInfo> listMatchedPicInfo);

private:
    // A fixed-width number edit with centred text, a range and its tooltip.
    KVREnteredLineEdit* NumberEdit(const QString& strText, int nLow, int nHigh, const QString& strTip);

    QString m_strPicDir;
    QString m_strKmzPath;
    int m_nPicCount = 0;
    int m_nMatchedCount = 0;
    KVREnteredLineEdit* m_pGpxPathEdit = nullptr;
    KVREnteredLineEdit* m_pPicDirEdit = nullptr;
    KVREnteredLineEdit* m_pKmzPathEdit = nullptr;
    KVREnteredLineEdit* m_pClockOffsetEdit = nullptr;
    KVREnteredLineEdit* m_pThresholdEdit = nullptr;
    KVRPushButton* m_pPicDirButton = nullptr;
    KVRPushButton* m_pKmzButton = nullptr;
    KVRPushButton* m_pGenerateButton = nullptr;
    KVRCheckBox* m_pThumbnailCheck = nullptr;
    KVRCheckBox* m_pTrackLineCheck = nullptr;
    KVRCheckBox* m_pPackPhotosCheck = nullptr;
    KVRCheckBox* m_pWriteGPSCheck = nullptr;
};

} // namespace KVR
