/*
 * Lets the user fix a range on the globe, choose a level and folder, and download and export its
 * tiles. The settings start disabled; SetRangeGeometry or an accepted task in SetImportTaskInfo
 * copies the range into m_pArea and enables them, after which each level change recomputes tile
 * count, resolution and estimated size from that copy. The caller sets m_nDownloadType and calls
 * ApplyDownloadType before importing a task, since the import is checked against the filled lists.
 * Closing and rejecting both pass through Leave, which asks about running work and announces the
 * departure once; the destructor covers the case where neither happened.
 */
#include "dialog/kvrdatadownloaddialog.h"

#include "dialog/kvrprompt.h"
#include "ekfile.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "engine/kvrengine.h"
#include "model/kvrimporttaskinfo.h"
#include "thread/calcgeotilerange.h"
#include "thread/downloadimagethread.h"
#include "thread/exportimagethread.h"
#include "tool/kvronlinesettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

namespace {

// A narrow UTF-8 literal, so its uses convert it with QString::fromUtf8.
const char* const kTip = "提示";

// Adds caption, value and unit as one row and returns the value label, which ShowRangeBounds fills
// later. The labels are created without a parent; the layout gives them to the group box it was
// built on.
QLabel* AddBoundRow(QGridLayout* layout, int row, const QString& strName)
{
    auto* value = new QLabel(QStringLiteral("0.0000"));
    layout->addWidget(new QLabel(strName), row, 0);
    layout->addWidget(value, row, 1);
    layout->addWidget(new QLabel(QStringLiteral("度")), row, 2);
    return value;
}

} // namespace

// Runs twice as many download workers as the machine's ideal thread count, so 8 gives 16.
// BuildControls comes before the connections because they need the widgets, and so the initial
// setCurrentIndex there does not trigger SlotLevelChanged.
KVRDataDownLoadDialog::KVRDataDownLoadDialog(QWidget* parent)
    : QDialog(parent)
    , m_pExportThread(new ExportImageThread(this))
    , m_nThreadCount(2 * QThread::idealThreadCount())
    , m_strGeServerUrl(KVROnlineSettings::GoogleEarthServerBaseUrl())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据下载"));
    resize(600, 400);
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    BuildControls();
    // Only the interval is set here; neither timer runs yet.
    m_downloadTimer.setInterval(500);
    m_exportTimer.setInterval(500);

    // The string form selects the int overload of currentIndexChanged.
    connect(m_pSourceCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotDownLoadTypeChanged(int)));
    connect(m_pLevelCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotLevelChanged(int)));
    connect(m_pBrowseButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotSelectSavePath);
    connect(m_pExportTypeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotExportTypeChanged(int)));
    connect(m_pExportModeGroup, SIGNAL(buttonReleased(int)), this, SLOT(SlotExportTypeChanged(int)));
    connect(m_pBeginDownloadButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotBeginDownLoad);
    connect(m_pBeginExportButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotBeginExport);
    connect(m_pOpenFolderButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotOpenSavePath);
    connect(m_pSelectButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotChangeMouseActionToSelect);
    connect(m_pDrawPolygonButton, &QPushButton::released, this,
            &KVRDataDownLoadDialog::SlotChangeMouseActionToDrawPolygon);
    connect(m_pDrawRectButton, &QPushButton::released, this, &KVRDataDownLoadDialog::SlotChangeMouseActionToDrawRect);
    connect(&m_downloadTimer, &QTimer::timeout, this, &KVRDataDownLoadDialog::SlotTimerUpDate);
    connect(&m_exportTimer, &QTimer::timeout, this, &KVRDataDownLoadDialog::SlotExportTimerUpDate);
    connect(m_pExportThread, SIGNAL(SignalExportFinished()), this, SLOT(SlotExportDataFinished()));
}

// Ends all work before the members go. The import task is not owned and is read here, so it must
// outlive the dialog.
KVRDataDownLoadDialog::~KVRDataDownLoadDialog()
{
    m_downloadTimer.stop();
    m_exportTimer.stop();
    SlotReleaseThread();
    // The export thread is a child of the dialog and is deleted by the base destructor; Qt aborts
    // the program when a QThread is destroyed while running. The wait returns at once if the
    // thread is not running.
    m_pExportThread->wait();
    // The import loaded the task's range as a layer, also when its level was refused here.
    if (m_pTaskInfo && m_pTaskInfo->bImported)
        emit SignalDeleteImportTaskLayer();
    if (!m_bGoneSaid)
        emit SignalDeleteDataDownLoadPoint();
}

// Creates the widgets without parents; they are adopted once their layouts hang on a group box or
// on the dialog. The drawing buttons and the bottom row lie outside the group boxes, so disabling
// a group does not affect them.
void KVRDataDownLoadDialog::BuildControls()
{
    m_pRangeGroup = new QGroupBox(QStringLiteral("范围"));
    auto* rangeLayout = new QGridLayout(m_pRangeGroup);
    m_pMaxLonLabel = AddBoundRow(rangeLayout, 0, QStringLiteral("最大经度:"));
    m_pMinLonLabel = AddBoundRow(rangeLayout, 1, QStringLiteral("最小经度:"));
    m_pMaxLatLabel = AddBoundRow(rangeLayout, 2, QStringLiteral("最大纬度:"));
    m_pMinLatLabel = AddBoundRow(rangeLayout, 3, QStringLiteral("最小纬度:"));
    rangeLayout->setColumnStretch(3, 1);
    m_pDrawRectButton = new QPushButton(QStringLiteral("绘制矩形"));
    m_pDrawPolygonButton = new QPushButton(QStringLiteral("绘制多边形"));
    m_pSelectButton = new QPushButton(QStringLiteral("选择面"));
    auto* rangeButtons = new QVBoxLayout();
    rangeButtons->addWidget(m_pDrawRectButton);
    rangeButtons->addWidget(m_pDrawPolygonButton);
    rangeButtons->addWidget(m_pSelectButton);
    auto* rangeRow = new QHBoxLayout();
    rangeRow->addWidget(m_pRangeGroup, 1);
    rangeRow->addLayout(rangeButtons);

    m_pDownloadGroup = new QGroupBox(QStringLiteral("下载设置"));
    auto* download = new QGridLayout(m_pDownloadGroup);
    m_pSourceCombo = new QComboBox();
    m_pLevelCombo = new QComboBox();
    // Level 2 sits at index 0, so index = level - 2. SlotLevelChanged and SetImportTaskInfo count
    // on this, so levels may only be dropped from the upper end.
    for (int level = 2; level <= 19; ++level)
        m_pLevelCombo->addItem(QString::number(level));
    // Index 8 is level 10, the same value m_nLevel starts with.
    m_pLevelCombo->setCurrentIndex(8);
    m_pPreviewButton = new QPushButton(QStringLiteral("数据预览"));
    m_pResolutionLabel = new QLabel(QStringLiteral("对应分辨率：0.00米/像素，对应瓦片总数：000"));
    m_pSizeLabel = new QLabel(QStringLiteral("0.0000 KB"));
    // The suffix is month, day, hour and minute, so two dialogs opened within the same minute
    // propose the same task name.
    m_pTaskNameEdit = new QLineEdit(QStringLiteral("TaskIMG")
                                    + QDateTime::currentDateTime().toString(QStringLiteral("MMddhhmm")));
    m_pSaveFolderEdit =
        new QLineEdit(QString::fromUtf8(EKC::EKFile::GetSystemAppDataPath().Cstr()) + QStringLiteral("/Orvanta/download/"));
    m_pBrowseButton = new QPushButton(QStringLiteral("..."));
    m_pBrowseButton->setFixedWidth(32);
    m_pAutoExportCheck = new QCheckBox(QStringLiteral("下载完成后自动导出"));
    m_pAutoExportCheck->setChecked(true);
    m_pAutoOpenCheck = new QCheckBox(QStringLiteral("导出完成后自动打开数据目录"));
    m_pAutoOpenCheck->setChecked(true);
    m_pDownloadBar = new QProgressBar();
    m_pDownloadBar->setRange(0, 100);
    m_pDownloadBar->setValue(0);
    m_pDownloadBar->hide();
    m_pBeginDownloadButton = new QPushButton(QStringLiteral("开始下载"));
    download->addWidget(new QLabel(QStringLiteral("下载类型：")), 0, 0);
    download->addWidget(m_pSourceCombo, 0, 1);
    download->addWidget(m_pPreviewButton, 0, 2);
    download->addWidget(new QLabel(QStringLiteral("下载级别：")), 1, 0);
    download->addWidget(m_pLevelCombo, 1, 1);
    download->addWidget(m_pResolutionLabel, 2, 0, 1, 3);
    download->addWidget(new QLabel(QStringLiteral("数据大小：")), 3, 0);
    download->addWidget(m_pSizeLabel, 3, 1, 1, 2);
    download->addWidget(new QLabel(QStringLiteral("任务名称：")), 4, 0);
    download->addWidget(m_pTaskNameEdit, 4, 1, 1, 2);
    download->addWidget(new QLabel(QStringLiteral("储存目录：")), 5, 0);
    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(m_pSaveFolderEdit);
    folderRow->addWidget(m_pBrowseButton);
    download->addLayout(folderRow, 5, 1, 1, 2);
    download->addWidget(m_pAutoExportCheck, 6, 0, 1, 2);
    download->addWidget(m_pAutoOpenCheck, 6, 2);
    download->addWidget(m_pDownloadBar, 7, 0, 1, 3);

    m_pExportGroup = new QGroupBox(QStringLiteral("导出设置"));
    auto* exportLayout = new QGridLayout(m_pExportGroup);
    m_pExportTypeCombo = new QComboBox();
    m_pExportTypeCombo->addItem(QStringLiteral("TIF格式"));
    m_pCompressCheck = new QCheckBox(QStringLiteral("启用压缩"));
    m_pWorldFileCheck = new QCheckBox(QStringLiteral("生成投影信息（WGS84经纬度）"));
    m_pWorldFileCheck->setChecked(true);
    auto* single = new QRadioButton(QStringLiteral("单张导出"));
    auto* blocks = new QRadioButton(QStringLiteral("分块导出"));
    m_pExportModeGroup = new QButtonGroup(this);
    m_pExportModeGroup->setExclusive(true);
    // These ids are what SlotExportTypeChanged receives: 0 for a single image, 1 for blocks.
    m_pExportModeGroup->addButton(single, 0);
    m_pExportModeGroup->addButton(blocks, 1);
    single->setChecked(true);
    m_pBlockSizeEdit = new QLineEdit(QStringLiteral("1024"));
    // Set by hand to match the preselected single export, because setChecked does not emit
    // buttonReleased.
    m_pBlockSizeEdit->setEnabled(false);
    m_pExportBar = new QProgressBar();
    m_pExportBar->setRange(0, 100);
    m_pExportBar->setValue(0);
    m_pExportBar->hide();
    m_pBeginExportButton = new QPushButton(QStringLiteral("开始导出"));
    m_pOpenFolderButton = new QPushButton(QStringLiteral("打开目录"));
    // Picking a range does not turn these two on: EnableRangeSettings leaves them alone.
    m_pBeginExportButton->setEnabled(false);
    m_pOpenFolderButton->setEnabled(false);
    exportLayout->addWidget(new QLabel(QStringLiteral("导出类型：")), 0, 0);
    exportLayout->addWidget(m_pExportTypeCombo, 0, 1);
    exportLayout->addWidget(m_pCompressCheck, 0, 2);
    exportLayout->addWidget(m_pWorldFileCheck, 0, 3);
    exportLayout->addWidget(single, 1, 0);
    exportLayout->addWidget(blocks, 1, 1);
    exportLayout->addWidget(new QLabel(QStringLiteral("单张tif大小：")), 1, 2);
    auto* blockSize = new QHBoxLayout();
    blockSize->addWidget(m_pBlockSizeEdit);
    blockSize->addWidget(new QLabel(QStringLiteral("(MB)")));
    exportLayout->addLayout(blockSize, 1, 3);
    exportLayout->addWidget(m_pExportBar, 2, 0, 1, 4);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_pBeginDownloadButton);
    buttons->addWidget(m_pBeginExportButton);
    buttons->addWidget(m_pOpenFolderButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rangeRow);
    layout->addWidget(m_pDownloadGroup);
    layout->addWidget(m_pExportGroup);
    layout->addLayout(buttons);

    // Settings wait for a range.
    m_pRangeGroup->setEnabled(false);
    m_pDownloadGroup->setEnabled(false);
    m_pExportGroup->setEnabled(false);
    // Needs its own call, as this button is not inside one of the disabled groups.
    m_pBeginDownloadButton->setEnabled(false);
}

// Acts for terrain only: the source list shrinks to one entry and the levels to 2 to 16. With
// another type the source list is left as it is. Calling it again does no harm, because findText
// returns -1 for a level already removed.
void KVRDataDownLoadDialog::ApplyDownloadType()
{
    if (m_nDownloadType != 2)
        return;
    m_pSourceCombo->clear();
    m_pSourceCombo->addItem(QStringLiteral("谷歌地形"));
    m_pPreviewButton->hide();
    for (const char* level : {"19", "18", "17"}) {
        const int nIndex = m_pLevelCombo->findText(QLatin1String(level));
        if (nIndex >= 0)
            m_pLevelCombo->removeItem(nIndex);
    }
}

QString KVRDataDownLoadDialog::GetSourceText() const
{
    return m_pSourceCombo->currentText();
}

bool KVRDataDownLoadDialog::IsImported() const
{
    return m_bImportTaken;
}

// Keeps the pointer even when the task is refused, since the destructor needs it to have the
// imported layer removed. m_bImportTaken turns true only after the level check, so a refused task
// is not treated as imported.
void KVRDataDownLoadDialog::SetImportTaskInfo(KVRImportTaskInfo* pTaskInfo)
{
    m_pTaskInfo = pTaskInfo;
    m_bImportTaken = false;
    if (!pTaskInfo || !pTaskInfo->bImported)
        return;
    // The level list holds 2 to 16 only: another level would download what the figures do not show.
    const int nIndex = pTaskInfo->nLevel - 2;
    // The bound follows the combo's current content. With the terrain list of 15 entries, level 16
    // is index 14 and passes, while level 17 is index 15 and is refused with a tip.
    if (nIndex < 0 || nIndex >= m_pLevelCombo->count()) {
        ShowTip(QStringLiteral("您选择的配置文件中下载级数有误，请重新选择!"));
        return;
    }
    m_bImportTaken = true;
    if (pTaskInfo->pGeometry) {
        const auto* pArea = dynamic_cast<const EKC::EKGeoPolygon3D*>(pTaskInfo->pGeometry);
        // The dialog works on its own copy, so the task's geometry is not touched. A geometry that
        // is no polygon leaves the range empty, and ShowRangeBounds then keeps the old labels.
        m_pArea.reset(pArea ? new EKC::EKGeoPolygon3D(*pArea) : nullptr);
        ShowRangeBounds();
    }
    // An index outside the list is skipped and the current source stays selected.
    if (pTaskInfo->nSourceIndex >= 0 && pTaskInfo->nSourceIndex < m_pSourceCombo->count())
        m_pSourceCombo->setCurrentIndex(pTaskInfo->nSourceIndex);
    m_nDownloadType = pTaskInfo->nKind;
    m_pLevelCombo->setCurrentIndex(nIndex);
    // setCurrentIndex emits nothing when the index stays the same, for example for a level 10 task
    // in a fresh dialog. The direct call makes sure the figures are computed for the new range.
    SlotLevelChanged(nIndex);
    m_pTaskNameEdit->setText(pTaskInfo->strTaskName);
    m_pSaveFolderEdit->setText(pTaskInfo->strSaveFolder);
    EnableRangeSettings();
}

// Takes the copy first, because both the bounds and the level figures read m_pArea. When the cast
// fails the range is cleared and the method returns, leaving buttons, labels and figures as they
// were.
void KVRDataDownLoadDialog::SetRangeGeometry(EKC::EKGeometry* pGeometry)
{
    const auto* pArea = dynamic_cast<const EKC::EKGeoPolygon3D*>(pGeometry);
    m_pArea.reset(pArea ? new EKC::EKGeoPolygon3D(*pArea) : nullptr);
    if (!m_pArea)
        return;
    EnableRangeSettings();
    ShowRangeBounds();
    SlotLevelChanged(m_pLevelCombo->currentIndex());
}

// Turning off the three drawing buttons keeps the user from starting another pick from this dialog
// once a range is set.
void KVRDataDownLoadDialog::EnableRangeSettings()
{
    m_pDrawRectButton->setEnabled(false);
    m_pDrawPolygonButton->setEnabled(false);
    m_pSelectButton->setEnabled(false);
    m_pRangeGroup->setEnabled(true);
    m_pDownloadGroup->setEnabled(true);
    m_pExportGroup->setEnabled(true);
    m_pBeginDownloadButton->setEnabled(true);
}

void KVRDataDownLoadDialog::ShowRangeBounds()
{
    if (!m_pArea)
        return;
    const EKC::EKRect2d bounds = m_pArea->GetGeoBounds();
    // Ten significant digits without trailing zeros: 116.3912345678 is shown as 116.3912346.
    m_pMaxLonLabel->setText(QString::number(bounds.right, 'g', 10));
    m_pMinLonLabel->setText(QString::number(bounds.left, 'g', 10));
    m_pMaxLatLabel->setText(QString::number(bounds.top, 'g', 10));
    m_pMinLatLabel->setText(QString::number(bounds.bottom, 'g', 10));
}

// Depends on m_pArea and m_nLevel, so both must be up to date before the call; UpdateLevelFigures
// stores the level first for this reason. Without a range a null area is passed on.
void KVRDataDownLoadDialog::CalcRange(int& nRowMin, int& nColMin, int& nRowMax, int& nColMax) const
{
    CalcGeoTileRange(m_pArea.get(), m_nLevel, nRowMin, nColMin, nRowMax, nColMax);
}

void KVRDataDownLoadDialog::SlotLevelChanged(int nIndex)
{
    UpdateLevelFigures(nIndex + 2);
}

void KVRDataDownLoadDialog::UpdateLevelFigures(int nLevel)
{
    m_nLevel = nLevel;
    int nRowMin = 0, nColMin = 0, nRowMax = 0, nColMax = 0;
    CalcRange(nRowMin, nColMin, nRowMax, nColMax);
    // Held in 64 bits: at high levels the product of rows and columns can exceed an int.
    const qint64 nCount = GeoTileCount(nRowMin, nColMin, nRowMax, nColMax);
    // A tile is 256 pixels wide and 2^level tiles lie side by side, so each level halves the
    // metres per pixel. Level 10 gives 40075016.69 / 262144, shown as 152.874.
    const double dResolution = 40075016.6855784 / (256.0 * std::ldexp(1.0, nLevel));
    m_pResolutionLabel->setText(QStringLiteral("对应分辨率：") + QString::number(dResolution, 'g', 6)
                                + QStringLiteral("米/像素，对应瓦片总数：") + QString::number(nCount));
    // An estimate of 512 bytes per tile, not a measured size. 1000 tiles show as 500.000K; 3000
    // tiles are 1500 KB and show as 1.465M. Exactly 1024 KB already counts as 1.000M.
    const double dKB = double(nCount) * 512.0 / 1024.0;
    if (dKB < 1024.0)
        m_pSizeLabel->setText(QStringLiteral("数据总大小:%1K").arg(dKB, 0, 'f', 3));
    else
        m_pSizeLabel->setText(QStringLiteral("数据总大小:%1M").arg(dKB / 1024.0, 0, 'f', 3));
}

void KVRDataDownLoadDialog::SlotDownLoadTypeChanged(int)
{
}

void KVRDataDownLoadDialog::SlotTileDownLoadFailed(QString)
{
}

// Serves both the format list, by index, and the mode buttons, by id. Only block export uses the
// size field; a value other than 0 or 1 leaves it unchanged.
void KVRDataDownLoadDialog::SlotExportTypeChanged(int nId)
{
    if (nId == 0)
        m_pBlockSizeEdit->setEnabled(false);
    else if (nId == 1)
        m_pBlockSizeEdit->setEnabled(true);
}

// Records in the engine what the next pick is for, then switches the globe's mouse action. A
// negative nDrawMode leaves toolMode untouched. Without a window the kind and mode are still
// stored, but no action starts.
void KVRDataDownLoadDialog::SetMouseAction(int nDrawKind, int nAction, int nDrawMode)
{
    if (!m_pEngine)
        return;
    m_pEngine->pendingDrawKind = nDrawKind;
    if (nDrawMode >= 0)
        m_pEngine->toolMode = nDrawMode;
    if (m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEAction(nAction));
}

void KVRDataDownLoadDialog::SlotChangeMouseActionToSelect()
{
    // Selecting an existing face uses kind 1 and sets the tool mode to 2; both drawing slots use
    // kind 2 and pass -1 to keep the current mode.
    SetMouseAction(1, EKC::EKEA_SELECT, 2);
}

void KVRDataDownLoadDialog::SlotChangeMouseActionToDrawPolygon()
{
    SetMouseAction(2, EKC::EKEA_TRACK_POLYGON, -1);
}

void KVRDataDownLoadDialog::SlotChangeMouseActionToDrawRect()
{
    SetMouseAction(2, EKC::EKEA_TRACK_RECT, -1);
}

void KVRDataDownLoadDialog::ShowTip(const QString& strText)
{
    KVRPrompt::Information(nullptr, QString::fromUtf8(kTip), strText);
}

// Returns false when the dialog has to stay. The download is settled first, then the export; the
// globe is tidied and the interface released only after both let the dialog go.
bool KVRDataDownLoadDialog::QueryClose()
{
    if (!m_lstThreads.IsEmpty()) {
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(kTip), QStringLiteral("当前正在下载数据，确定退出？"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setButtonText(QMessageBox::Ok, QStringLiteral("继续退出"));
        box.setButtonText(QMessageBox::Cancel, QStringLiteral("稍后退出"));
        // Anything but the confirming button counts as staying, and the download carries on
        // untouched.
        if (KVRPrompt::Exec(box) != box.button(QMessageBox::Ok))
            return false;
        // Stopped before the release, so no further tick arrives once the workers are gone.
        m_downloadTimer.stop();
        SlotReleaseThread();
    }
    // A running export cannot be broken off here: the box has one button, and the close is refused
    // until the thread ends. A download confirmed for stopping just above stays stopped even so.
    if (m_pExportThread->isRunning()) {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(kTip), QStringLiteral("当前正在导出数据，请稍后"),
                        QMessageBox::Ok, this);
        box.setButtonText(QMessageBox::Ok, QStringLiteral("稍后退出"));
        KVRPrompt::Exec(box);
        return false;
    }
    if (m_pEngine && m_pEngine->scene) {
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        m_pEngine->scene->ClearLastTrackRect();
        m_pEngine->scene->ClearLastTrackPolygon();
    }
    // Undoes what SetMouseAction left in the engine, so a later click on the globe is not taken as
    // a pick for this dialog.
    if (m_pEngine) {
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_NONE);
        m_pEngine->pendingDrawKind = 0;
        m_pEngine->toolMode = 0;
    }
    emit SignalSetGUIEnabled(true);
    return true;
}

bool KVRDataDownLoadDialog::Leave()
{
    // QDialog::closeEvent calls reject on a visible dialog, so one close comes through here twice.
    // The flag lets the second pass go without asking or signalling again.
    if (m_bGoneSaid)
        return true;
    if (!QueryClose())
        return false;
    // Said now, so no pick reaches a dialog on its way out.
    m_bGoneSaid = true;
    emit SignalDeleteDataDownLoadPoint();
    return true;
}

void KVRDataDownLoadDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event and skipping the base handler keeps the dialog open, so delete-on-close
    // does not apply.
    if (!Leave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so it needs the same question; when Leave refuses,
// the dialog simply stays.
void KVRDataDownLoadDialog::reject()
{
    if (Leave())
        QDialog::reject();
}

} // namespace KVR
