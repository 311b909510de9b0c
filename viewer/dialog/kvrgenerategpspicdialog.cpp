/*
 * Runs the making of a photo track from one window. Choosing a folder starts a scan whose answer
 * reaches SlotPicInfoList and fills the table; SlotGenerateGPSPic then sends the scanned list, the
 * save path and the options to the picture model by signal, and the outcome comes back to
 * SlotGenerateMarkerResult. The path and options stay in members between request and result,
 * because the result slot hands them on again. A build starts only when the table has rows and a
 * save path is set.
 */
#include "dialog/kvrgenerategpspicdialog.h"

#include "model/kvrpicmodel.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QGridLayout>
#include <QTableWidget>

namespace KVR {

KVRGenerateGPSPicDialog::KVRGenerateGPSPicDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片生成轨迹"), parent)
{
    PlaceDialog(850, 400);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setAlignment(Qt::AlignVCenter);
    m_pPicDirButton = AddPathRow(grid, 0, QStringLiteral("选择照片文件夹"), m_pPicDirEdit);
    m_pKmzButton = AddPathRow(grid, 1, QStringLiteral("选择存储目录"), m_pKmzPathEdit);

    m_pThumbnailCheck = new KVRCheckBox(QStringLiteral("生成缩略图"), this);
    m_pTrackLineCheck = new KVRCheckBox(QStringLiteral("生成轨迹线"), this);
    m_pPackPhotosCheck = new KVRCheckBox(QStringLiteral("打包照片到附件"), this);
    m_pAbsoluteAltitudeCheck = new KVRCheckBox(QStringLiteral("绝对海拔"), this);
    m_pAbsoluteAltitudeCheck->setChecked(true);
    auto* checks = new QHBoxLayout;
    for (KVRCheckBox* check : {m_pThumbnailCheck, m_pTrackLineCheck, m_pPackPhotosCheck, m_pAbsoluteAltitudeCheck}) {
        // The gap goes before each box except the first, so four boxes get three gaps and the row
        // starts flush left.
        if (checks->count() > 0)
            checks->addSpacing(50);
        checks->addWidget(check);
    }
    checks->addStretch();

    m_pPicTable = NewTable({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("时间"),
                            QStringLiteral("经度"), QStringLiteral("纬度"), QStringLiteral("高度"),
                            QStringLiteral("路径")},
                           {35, 135, 135, 135, 135, 50, 135});

    m_pGenerateButton = new KVRPushButton(QStringLiteral("生成"), this);
    SetTableContent({grid, checks}, m_pGenerateButton);

    connect(m_pPicDirButton, &QPushButton::released, this, &KVRGenerateGPSPicDialog::SlotGetPicDir);
    connect(m_pKmzButton, &QPushButton::released, this, &KVRGenerateGPSPicDialog::SlotGetSaveDir);
    connect(m_pGenerateButton, &QPushButton::released, this, &KVRGenerateGPSPicDialog::SlotGenerateGPSPic);
    // Linked by signal instead of a direct call, so Qt runs GenerateMarker in the thread the model
    // object belongs to.
    connect(this, &KVRGenerateGPSPicDialog::SignalGenerateMarker, GetModel(), &KVRPicModel::GenerateMarker);
    connect(GetModel(), &KVRPicModel::SignalPicInfoList, this, &KVRGenerateGPSPicDialog::SlotPicInfoList);
    connect(GetModel(), &KVRPicModel::SignalGenerateMarkerResult, this,
            &KVRGenerateGPSPicDialog::SlotGenerateMarkerResult);
}

bool KVRGenerateGPSPicDialog::BeforeClose()
{
    return ConfirmAbandon(QStringLiteral("照片生成轨迹尚未结束请稍后退出！点击继续退出会无法生成照片轨迹，点击取消返回。"),
                          QStringLiteral("继续退出"), QStringLiteral("取消"), true, true);
}

void KVRGenerateGPSPicDialog::SlotGetPicDir()
{
    ScanChosenFolder(m_pPicDirEdit, m_strPicDir, FileInfoGpsAndTime);
}

void KVRGenerateGPSPicDialog::SlotGetSaveDir()
{
    ChooseSavePath(QStringLiteral("保存生成照片轨迹的路径"), QStringLiteral("(*.kmz)"), m_pKmzPathEdit, m_strKmzPath);
}

void KVRGenerateGPSPicDialog::SlotGenerateGPSPic()
{
    if (m_pPicTable->rowCount() == 0) {
        Inform(QStringLiteral("没有生成轨迹的数据！"));
        return;
    }
    if (m_strKmzPath.isEmpty()) {
        Inform(QStringLiteral("请选择保存路径！"));
        return;
    }
    // The boxes are read once, at the press, so ticking them during a build does not change the
    // running job or what the result slot passes on.
    m_parameter.bThumbnail = m_pThumbnailCheck->isChecked();
    m_parameter.bTrackLine = m_pTrackLineCheck->isChecked();
    m_parameter.bPackPhotos = m_pPackPhotosCheck->isChecked();
    m_parameter.bAbsoluteAltitude = m_pAbsoluteAltitudeCheck->isChecked();
    // Set here because this dialog offers no box for it.
    m_parameter.bWriteGPS = false;

    m_pProgressBar->SetCountRange(QStringLiteral("进度"), m_listPicInfo.size());
    StartThread();
    // The buttons go off before the request is sent, so neither the folder nor the save path can
    // be changed from here while the model works with them.
    m_pGenerateButton->setEnabled(false);
    m_pPicDirButton->setEnabled(false);
    m_pKmzButton->setEnabled(false);
    emit SignalGenerateMarker(m_strKmzPath, m_listPicInfo, m_parameter);
    emit SignalRecordUserOperation(QStringLiteral("0088"), QString(), QString());
}

void KVRGenerateGPSPicDialog::SlotGenerateMarkerResult(PicTrackInfo stuPicTrackInfo)
{
    // Relies on the path and options still being those of the request that has just ended.
    FinishTrack(stuPicTrackInfo, m_strKmzPath, m_parameter, QStringLiteral("GPS照片轨迹生成成功，是否预览生成结果？"),
                QStringLiteral("GPS照片轨迹生成失败，请稍后再试！"));
}

void KVRGenerateGPSPicDialog::SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo)
{
    // The list holds only the photos that yielded a position, so the difference is the number
    // without one: 20 photos and a list of 17 report 3.
    ShowPicInfoList(listPicInfo,
                    QStringLiteral("该文件夹下共有%1张照片，其中%2张照片不含坐标！")
                        .arg(nPicCount)
                        .arg(nPicCount - listPicInfo.size()),
                    [](const KVRPicInfo& pic) {
                        // Six texts for a table of seven columns: the serial number is not among
                        // them. Their order must follow the headers given to NewTable.
                        return QStringList{pic.strName,     pic.strTime,     pic.strLongitude,
                                           pic.strLatitude, pic.strAltitude, pic.strPath};
                    },
                    false);
}

} // namespace KVR
