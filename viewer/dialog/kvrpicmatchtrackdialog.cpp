/*
 * Places photos on a GPX track by shooting time and turns the matched ones into a KMZ, with the
 * heavy work done by the photo model on its worker thread. A folder scan fills m_listPicInfo and
 * the table; the generate button sends those records off for matching, the matched list goes
 * straight back to the model for the build, and the build's result ends in FinishTrack. Generating
 * needs a GPX file, at least one listed photo and a save path. The counts from the scan and the
 * matching are kept in members for the final question.
 */
#include "dialog/kvrpicmatchtrackdialog.h"

#include "model/kvrpicmodel.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QTableWidget>

namespace KVR {

KVRPicMatchTrackDialog::KVRPicMatchTrackDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片轨迹匹配"), parent)
{
    PlaceDialog(800, 400);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setAlignment(Qt::AlignVCenter);
    KVRPushButton* gpxButton = AddPathRow(grid, 0, QStringLiteral("选择GPX文件"), m_pGpxPathEdit);
    m_pPicDirButton = AddPathRow(grid, 1, QStringLiteral("选择照片文件夹"), m_pPicDirEdit);
    m_pKmzButton = AddPathRow(grid, 2, QStringLiteral("选择存储目录"), m_pKmzPathEdit);

    m_pThumbnailCheck = new KVRCheckBox(QStringLiteral("生成缩略图"), this);
    m_pThumbnailCheck->setChecked(true);
    m_pTrackLineCheck = new KVRCheckBox(QStringLiteral("生成轨迹线"), this);
    m_pPackPhotosCheck = new KVRCheckBox(QStringLiteral("打包照片到附件"), this);
    m_pWriteGPSCheck = new KVRCheckBox(QStringLiteral("经纬度信息写入照片"), this);
    m_pWriteGPSCheck->setChecked(true);
    // One day in seconds either way: 24 * 60 * 60 = 86400. An edit left empty counts as 0, since
    // toInt returns 0 for text that is no number.
    m_pClockOffsetEdit = NumberEdit(QStringLiteral("0"), -86400, 86400, QStringLiteral("请输入-24*60*60到24*60*60的数字"));
    m_pThresholdEdit = NumberEdit(QStringLiteral("150"), 0, 300, QStringLiteral("请输入0-300的数字"));
    auto* options = new QHBoxLayout;
    // The gap goes in before a box unless the row is still empty, so the four boxes get three gaps
    // of 5 and none at the left edge.
    for (KVRCheckBox* check : {m_pThumbnailCheck, m_pTrackLineCheck, m_pPackPhotosCheck, m_pWriteGPSCheck}) {
        if (options->count() > 0)
            options->addSpacing(5);
        options->addWidget(check);
    }
    options->addStretch();
    options->addWidget(new KVRLabel(QStringLiteral("相机时钟差"), this));
    options->addWidget(m_pClockOffsetEdit);
    options->addWidget(new KVRLabel(QStringLiteral("秒"), this));
    options->addWidget(new KVRLabel(QStringLiteral("匹配时间阈值"), this));
    options->addWidget(m_pThresholdEdit);
    options->addWidget(new KVRLabel(QStringLiteral("秒"), this));

    // Two widths for three columns: 35 for the number and 350 for the name, while the time column
    // takes the rest.
    m_pPicTable = NewTable({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("时间")}, {35, 350});

    m_pGenerateButton = new KVRPushButton(QStringLiteral("生成"), this);
    // The table is one of the widgets placed here, so it has to be created before this call.
    SetTableContent({grid, options}, m_pGenerateButton);

    connect(m_pPicDirButton, &QPushButton::released, this, &KVRPicMatchTrackDialog::SlotGetPicDir);
    connect(gpxButton, &QPushButton::released, this, &KVRPicMatchTrackDialog::SlotGetGPXDir);
    connect(m_pKmzButton, &QPushButton::released, this, &KVRPicMatchTrackDialog::SlotGetSaveDir);
    connect(m_pGenerateButton, &QPushButton::released, this, &KVRPicMatchTrackDialog::SlotGenerateGPSPic);
    // The model lives on the worker thread, so these connections are queued both ways: an emit
    // returns at once, the model's slots run on the worker and the dialog's slots back on the GUI
    // thread.
    connect(this, &KVRPicMatchTrackDialog::SignalPicMatchTrack, GetModel(), &KVRPicModel::PicMatchTrack);
    connect(this, &KVRPicMatchTrackDialog::SignalGenerateMarker, GetModel(), &KVRPicModel::GenerateMarker);
    connect(GetModel(), &KVRPicModel::SignalPicInfoList, this, &KVRPicMatchTrackDialog::SlotPicInfoList);
    connect(GetModel(), &KVRPicModel::SignalMatchedPicInfoList, this, &KVRPicMatchTrackDialog::SlotMatchedPicInfoList);
    connect(GetModel(), &KVRPicModel::SignalGenerateMarkerResult, this,
            &KVRPicMatchTrackDialog::SlotGenerateMarkerResult);
}

KVREnteredLineEdit* KVRPicMatchTrackDialog::NumberEdit(const QString& strText, int nLow, int nHigh,
                                                       const QString& strTip)
{
    auto* edit = new KVREnteredLineEdit(strText, this);
    edit->setFixedWidth(50);
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(new QIntValidator(nLow, nHigh, edit));
    edit->setToolTip(strTip);
    return edit;
}

bool KVRPicMatchTrackDialog::BeforeClose()
{
    return ConfirmAbandon(QStringLiteral("照片轨迹匹配尚未结束请稍后退出！点击继续退出会无法生成照片轨迹，点击取消返回。"),
                          QStringLiteral("继续退出"), QStringLiteral("取消"), true, true);
}

void KVRPicMatchTrackDialog::SlotGetGPXDir()
{
    const QString path = ChooseFile(QStringLiteral("打开"), QStringLiteral("(*.gpx)"));
    if (path.isEmpty())
        return;
    m_pGpxPathEdit->setText(path);
    // A folder already shown is scanned again, so the table is emptied and refilled when the GPX
    // file changes.
    if (!m_pPicDirEdit->text().isEmpty())
        StartScan(m_pPicDirEdit->text(), FileInfoTime);
}

void KVRPicMatchTrackDialog::SlotGetPicDir()
{
    ScanChosenFolder(m_pPicDirEdit, m_strPicDir, FileInfoTime);
}

void KVRPicMatchTrackDialog::SlotGetSaveDir()
{
    ChooseSavePath(QStringLiteral("保存生成照片轨迹的路径"), QStringLiteral("(*.kmz)"), m_pKmzPathEdit, m_strKmzPath);
}

void KVRPicMatchTrackDialog::SlotGenerateGPSPic()
{
    if (m_pGpxPathEdit->text().isEmpty()) {
        Inform(QStringLiteral("请选择GPX配置文件！"));
        return;
    }
    // ShowPicInfoList fills the table and m_listPicInfo together, so no rows means that there are
    // no records to match.
    if (m_pPicTable->rowCount() == 0) {
        Inform(QStringLiteral("没有生成轨迹的数据！"));
        return;
    }
    if (m_strKmzPath.isEmpty()) {
        Inform(QStringLiteral("请选择保存路径！"));
        return;
    }
    MatchTrackParameter parameter;
    parameter.nClockOffset = m_pClockOffsetEdit->text().toInt();
    parameter.nTimeThreshold = m_pThresholdEdit->text().toInt();
    // The end of the scan stopped the thread, so it has to be started again for the matching.
    StartThread();
    emit SignalPicMatchTrack(m_pGpxPathEdit->text(), parameter, m_listPicInfo);
    emit SignalRecordUserOperation(QStringLiteral("0089"), QString(), QString());
}

// Second stage of the generate button. Without a match the work ends here; otherwise the thread is
// left running, because the build follows on it.
void KVRPicMatchTrackDialog::SlotMatchedPicInfoList(QList<KVRPicInfo> listMatchedPicInfo)
{
    m_nMatchedCount = listMatchedPicInfo.size();
    if (listMatchedPicInfo.isEmpty()) {
        m_pProgressBar->setFormat(QStringLiteral("没有匹配的照片"));
        StopThread();
        return;
    }
    // The boxes are read now and not when the button was pressed, so a change made during the
    // matching still counts.
    GenerateTrackParameter parameter;
    parameter.bThumbnail = m_pThumbnailCheck->isChecked();
    parameter.bTrackLine = m_pTrackLineCheck->isChecked();
    parameter.bPackPhotos = m_pPackPhotosCheck->isChecked();
    parameter.bWriteGPS = m_pWriteGPSCheck->isChecked();
    parameter.bAbsoluteAltitude = false;
    m_pProgressBar->SetCountRange(QStringLiteral("进度"), m_nMatchedCount);
    // SlotGenerateMarkerResult reads m_strKmzPath again after the build, so the save path must not
    // change in between; a new folder or a second start would likewise disturb the running build.
    m_pGenerateButton->setEnabled(false);
    m_pPicDirButton->setEnabled(false);
    m_pKmzButton->setEnabled(false);
    emit SignalGenerateMarker(m_strKmzPath, listMatchedPicInfo, parameter);
}

void KVRPicMatchTrackDialog::SlotGenerateMarkerResult(PicTrackInfo stuPicTrackInfo)
{
    // Just the track line choice is passed on to FinishTrack; the other fields keep their initial
    // values.
    GenerateTrackParameter parameter;
    parameter.bTrackLine = m_pTrackLineCheck->isChecked();
    // The total includes photos without a time. With 20 photos in the folder, 15 of them timed and
    // 12 matched, the question names 20 and 12.
    FinishTrack(stuPicTrackInfo, m_strKmzPath, parameter,
                QStringLiteral("照片轨迹匹配成功！共有%1张照片，其中%2张照片匹配到轨迹点。是否预览匹配结果？")
                    .arg(m_nPicCount)
                    .arg(m_nMatchedCount),
                QStringLiteral("照片轨迹匹配失败，请稍后再试！"));
}

void KVRPicMatchTrackDialog::SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo)
{
    m_nPicCount = nPicCount;
    // The list holds the photos with a time, so the difference is the number without one: 20
    // counted and 15 listed gives 5.
    ShowPicInfoList(listPicInfo,
                    QStringLiteral("该文件夹下共有%1张照片,其中%2张照片不含时间！")
                        .arg(nPicCount)
                        .arg(nPicCount - listPicInfo.size()),
                    [](const KVRPicInfo& pic) { return QStringList{pic.strName, pic.strTime}; }, true);
}

} // namespace KVR
