/*
 * Lists the positions found in a folder of photos and saves them as CSV. The scan's answer arrives
 * in SlotPicInfoList, which fills the table; SlotGenerateGPSPic later turns the same photo list
 * into text and writes it in one go, without a worker thread. It needs table rows and a chosen
 * save path first.
 */
#include "dialog/kvrgetpicgpsinfodialog.h"

#include "ekfile.h"
#include "model/kvrpicmodel.h"
#include "tool/kvrcsvfield.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QDir>
#include <QGridLayout>
#include <QTableWidget>

namespace KVR {

// Each value passes through CsvField before joining, so that the separator can be told from a
// comma within a name or path. The field order must match the header line.
QByteArray PicGPSInfoCsv(const QList<KVRPicInfo>& pics)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("名称,经度,纬度,高度,路径") + lineEnd;
    for (const KVRPicInfo& pic : pics) {
        const QStringList fields{pic.strName, pic.strLongitude, pic.strLatitude, pic.strAltitude,
                                 QDir::toNativeSeparators(pic.strPath)};
        QStringList quoted;
        for (const QString& field : fields)
            quoted << CsvField(field);
        text += quoted.join(QLatin1Char(',')) + lineEnd;
    }
    // Encoded in the system's local 8-bit charset; characters that charset lacks are not
    // preserved.
    return text.toLocal8Bit();
}

KVRGetPicGPSInfoDialog::KVRGetPicGPSInfoDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片GPS提取"), parent)
{
    PlaceDialog(600, 430);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    KVRPushButton* picDirButton = AddPathRow(grid, 0, QStringLiteral("选择照片文件夹"), m_pPicDirEdit);
    KVRPushButton* csvButton = AddPathRow(grid, 1, QStringLiteral("选择存储目录"), m_pCsvPathEdit);

    // Five headers but four widths: the height column is given none here.
    m_pPicTable = NewTable({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("经度"),
                            QStringLiteral("纬度"), QStringLiteral("高度")},
                           {35, 135, 135, 135});

    auto* extract = new KVRPushButton(QStringLiteral("提取"), this);
    SetTableContent({grid}, extract);

    connect(picDirButton, &QPushButton::released, this, &KVRGetPicGPSInfoDialog::SlotGetPicDir);
    connect(csvButton, &QPushButton::released, this, &KVRGetPicGPSInfoDialog::SlotGetSaveDir);
    connect(extract, &QPushButton::released, this, &KVRGetPicGPSInfoDialog::SlotGenerateGPSPic);
    connect(GetModel(), &KVRPicModel::SignalPicInfoList, this, &KVRGetPicGPSInfoDialog::SlotPicInfoList);
}

bool KVRGetPicGPSInfoDialog::BeforeClose()
{
    // Unlike a dialog that asks first, this one abandons a running scan and closes without a
    // question; nothing has been written at that stage.
    if (IsThreadRunning())
        AbandonWork(false);
    return true;
}

void KVRGetPicGPSInfoDialog::SlotGetPicDir()
{
    ScanChosenFolder(m_pPicDirEdit, m_strPicDir, FileInfoGpsAndTime);
}

void KVRGetPicGPSInfoDialog::SlotGetSaveDir()
{
    ChooseSavePath(QStringLiteral("保存照片GPS的路径"), QStringLiteral("(*.csv)"), m_pCsvPathEdit, m_strCsvPath);
}

void KVRGetPicGPSInfoDialog::SlotGenerateGPSPic()
{
    if (m_pPicTable->rowCount() == 0) {
        Inform(QStringLiteral("没有待提取的数据"));
        return;
    }
    if (m_strCsvPath.isEmpty()) {
        Inform(QStringLiteral("请选择保存路径！"));
        return;
    }
    // Built from the photo list and not from the table cells, because the CSV also carries the
    // path, which the table does not show.
    const QByteArray csv = PicGPSInfoCsv(m_listPicInfo);
    // On failure the user is told and no operation is recorded.
    if (!EKC::EKFile::WriteReplacing(m_strCsvPath.toLocal8Bit().constData(), csv.constData(), size_t(csv.size()))) {
        Inform(QStringLiteral("保存失败！"));
        return;
    }
    Inform(QStringLiteral("提取成功！"));
    emit SignalRecordUserOperation(QStringLiteral("0090"), QString(), QString());
}

void KVRGetPicGPSInfoDialog::SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo)
{
    // Photos missing from the list are those that could not be read: 12 counted and 9 listed
    // report 3.
    ShowPicInfoList(listPicInfo,
                    QStringLiteral("该文件夹下共有%1张照片，其中%2张未能成功识别！")
                        .arg(nPicCount)
                        .arg(nPicCount - listPicInfo.size()),
                    [](const KVRPicInfo& pic) {
                        return QStringList{pic.strName, pic.strLongitude, pic.strLatitude, pic.strAltitude};
                    },
                    false);
}

} // namespace KVR
