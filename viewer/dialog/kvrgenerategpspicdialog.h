#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

class KVRCheckBox;
class KVREnteredLineEdit;
class KVRPushButton;

// A folder of geotagged photos turned into a KMZ of markers, optionally with a track line,
// which can then be loaded into the scene.
class KVRGenerateGPSPicDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRGenerateGPSPicDialog(KVREngine* pEngine, QWidget* parent);

    // While a scan or a build runs, asks whether to abandon it.
    bool BeforeClose() override;

signals:
    void SignalGenerateMarker(QString strSaveName, QList<KVRPicInfo> picInfoList, GenerateTrackParameter stuParameter);

public slots:
    void SlotGetPicDir();
    void SlotGetSaveDir();
    void SlotGenerateGPSPic();
    void SlotGenerateMarkerResult(PicTrackInfo stuPicTrackInfo);
    void SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo);

private:
    QString m_strPicDir;
    QString m_strKmzPath;
    GenerateTrackParameter m_parameter;
    KVREnteredLineEdit* m_pPicDirEdit = nullptr;
    KVREnteredLineEdit* m_pKmzPathEdit = nullptr;
    KVRPushButton* m_pPicDirButton = nullptr;
    KVRPushButton* m_pKmzButton = nullptr;
    KVRPushButton* m_pGenerateButton = nullptr;
    KVRCheckBox* m_pThumbnailCheck = nullptr;
    KVRCheckBox* m_pTrackLineCheck = nullptr;
    KVRCheckBox* m_pPackPhotosCheck = nullptr;
    KVRCheckBox* m_pAbsoluteAltitudeCheck = nullptr;
};

} // namespace KVR
