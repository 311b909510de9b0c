/*
 * Turns a polygon picked on the globe and the choices in the setting widget into one
 * DownloadParameter and starts the download manager with it. The constructor keeps a copy of the
 * polygon as a feature; changes of layer or level then recompute the tile ranges, the tile total
 * and the size estimate, which stay in members and appear in labels. Levels must be read before
 * ranges and ranges before the size, since each step uses what the earlier one stored.
 * StartDownload checks these members, asks for a folder, opens the manager, records the usage and
 * closes. BeforeClose gives the main window and the scene back.
 */
#include "dialog/kvrdownloadtasksettingdialog.h"

#include "dialog/kvrdownloadprogressdialog.h"
#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrdownloadtilemodel.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrhistoryimagetool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrdownloadtasksettingwidget.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"
#include "window/kvrmainwindow.h"

#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekimagedata.h"
#include "eklayer.h"
#include "ekmemorylayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

namespace KVR {

namespace {

const char* const kNotice = "注意";

// The text after the last "/" of an address, a trailing "/" ignored.
QString LastAddressPart(QString address)
{
    // Removes several trailing slashes too: "x/y//" ends up as "x/y" and yields "y".
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // Without a "/" lastIndexOf gives -1, so mid(0) returns the whole text.
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

KVRDownloadTaskSettingDialog::KVRDownloadTaskSettingDialog(KVREngine* pEngine, EKC::EKGeoPolygon3D* pPolygon,
                                                           KVRSceneDataTreeWidget* pTree, int nType, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pSceneDataTreeWidget(pTree)
    , m_nDownloadType(nType)
    , m_pMainWindow(qobject_cast<KVRMainWindow*>(parent))
{
    // The polygon is copied into a feature of this dialog's own, so the caller's polygon is not
    // needed after the constructor.
    auto feature = std::make_unique<EKC::EKFeature>();
    feature->SetGeometryCopy(pPolygon);
    EKC::EKMemoryLayer* memoryLayer = pEngine && pEngine->scene ? pEngine->scene->GetMemoryLayer() : nullptr;
    // The unique_ptr gives the feature up only once the layer has accepted it; m_pRangeFeature is
    // then a plain pointer for reading and for the removal in BeforeClose. Exactly one of the two
    // members is set, which lets RangeGeometry serve both cases.
    if (memoryLayer && memoryLayer->AddFeature(feature.get()))
        m_pRangeFeature = feature.release();
    else
        m_pDetachedFeature = std::move(feature);

    m_pSettingWidget = new KVRDownloadTaskSettingWidget(nType, pTree, this);
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pSettingWidget);
    AddContentLayout(layout);
    connect(m_pSettingWidget->GetStartButton(), &QPushButton::released, this,
            &KVRDownloadTaskSettingDialog::StartDownload);
    connect(m_pSettingWidget->GetOverlayCombo(), &QComboBox::currentTextChanged, this,
            &KVRDownloadTaskSettingDialog::ZrcFileChanged);
    connect(m_pSettingWidget->GetBaseCombo(), &QComboBox::currentTextChanged, this,
            &KVRDownloadTaskSettingDialog::ZrcFileChanged);
    connect(m_pSettingWidget->GetOutputFormatCombo(), &QComboBox::currentTextChanged, this,
            &KVRDownloadTaskSettingDialog::ResultFormatChanged);
    connect(m_pSettingWidget, &KVRDownloadTaskSettingWidget::SignalDownloadLevelChanged, this,
            &KVRDownloadTaskSettingDialog::DownloadLevelChanged);
    connect(m_pSettingWidget->GetCompressionCombo(), &QComboBox::currentTextChanged, this,
            &KVRDownloadTaskSettingDialog::CompressionOptionChanged);

    // The connections above report later changes only, so the first figures are computed by hand,
    // in the same order as in DownloadLevelChanged.
    m_levels = m_pSettingWidget->GetDownloadLevels();
    m_nCompressionOption = m_pSettingWidget->GetCompressionCombo()->currentData().toInt();
    UpdateResolution();
    UpdateRangeBounds();
    UpdateDownloadSize(m_nCompressionOption, m_nTotalTiles);

    setModal(false);
    setFixedSize(450, 280);
    setWindowTitle(QStringLiteral("下载任务配置"));
    SetTitle(QStringLiteral("下载任务配置"));
    // The fixed size has to be set before this, because width() and height() enter the position.
    // With a main window 1920 wide and a screen 1080 high the dialog goes to x = (1920 - 450) / 2
    // = 735 and y = (1080 - 280) / 2 = 400.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect();
    const int nHostWidth = m_pMainWindow ? m_pMainWindow->width() : screen.width();
    move((nHostWidth - width()) / 2, (screen.height() - height()) / 2);

    // Only history downloads have this tool. FillDownloadParameter takes the download time from
    // its layer, and BeforeClose closes the image again.
    if (nType == 1) {
        m_pHistoryTool = std::make_unique<KVRHistoryImageTool>(pEngine, pTree, this);
        m_pHistoryTool->OpenHistoryImage();
    }

    // The connections must stand before the emit below, or the main window would miss the request
    // to disable its interface.
    if (m_pMainWindow) {
        connect(this, &KVRDownloadTaskSettingDialog::SignalGUIEnabled, m_pMainWindow, &KVRMainWindow::SignalGUIEnabled);
        connect(this, &KVRBaseDialog::SignalRecordUserOperation, m_pMainWindow,
                &KVRMainWindow::SignalRecordUserOperation);
    }
    emit SignalGUIEnabled(false);
}

// Defined here because the unique_ptr members need the complete EKFeature and KVRHistoryImageTool,
// which the header only declares.
KVRDownloadTaskSettingDialog::~KVRDownloadTaskSettingDialog() = default;

// Gives null when there is no feature or its geometry is not a polygon; the type check is what
// makes the static_cast valid.
EKC::EKGeoPolygon3D* KVRDownloadTaskSettingDialog::RangeGeometry() const
{
    EKC::EKFeature* feature = m_pRangeFeature ? m_pRangeFeature : m_pDetachedFeature.get();
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    return geometry && geometry->GetType() == EKC::EKGeometry::GEO_POLYGON ? static_cast<EKC::EKGeoPolygon3D*>(geometry)
                                                                            : nullptr;
}

// One chosen layer is enough. The test compares the displayed text, so the string here must match
// the entry that stands for no layer in both combos.
bool KVRDownloadTaskSettingDialog::HasTargetLayer() const
{
    const QString none = QStringLiteral("无");
    return m_pSettingWidget->GetOverlayCombo()->currentText() != none
           || m_pSettingWidget->GetBaseCombo()->currentText() != none;
}

// Replaces the label texts only. The stored ranges, total and size keep their last values and may
// lag behind m_levels until a layer is chosen and ZrcFileChanged recomputes them.
void KVRDownloadTaskSettingDialog::ShowPlaceholders()
{
    m_pSettingWidget->GetResolutionLabel()->setText(QStringLiteral("像素"));
    m_pSettingWidget->GetTileCountLabel()->setText(QStringLiteral("瓦片数量"));
    m_pSettingWidget->GetSizeLabel()->setText(QStringLiteral("下载体积"));
}

void KVRDownloadTaskSettingDialog::UpdateResolution()
{
    if (m_levels.isEmpty())
        return;
    const double dLatitude = KVRDownloadTileModel::GetGeometryCenterLatitude(RangeGeometry());
    // One figure stands for the whole task: it is computed for the last level in the list, at the
    // latitude of the range's centre. A value of 1.19433 is shown as 1.194.
    m_dResolution = KVRDownloadTileModel::CalcGroundResolution(dLatitude, m_levels.last());
    m_pSettingWidget->GetResolutionLabel()->setText(QStringLiteral("%1m/像素").arg(m_dResolution, 0, 'f', 3));
}

void KVRDownloadTaskSettingDialog::UpdateRangeBounds()
{
    // Both are rebuilt from nothing, so repeated calls do not add up.
    m_nTotalTiles = 0;
    m_ranges.clear();
    EKC::EKGeoPolygon3D* geometry = RangeGeometry();
    for (int level : m_levels) {
        KVRDownloadRangeBounds range;
        if (geometry)
            KVRDownloadTileModel::CalcDownloadTileRange(geometry, level, range.nMinRow, range.nMinCol, range.nMaxRow,
                                                        range.nMaxCol);
        // Appended for every level, even without a geometry, so that entry i of m_ranges belongs
        // to entry i of m_levels.
        m_ranges.append(range);
        // The total runs over all levels: one level of 4 x 3 tiles and one of 8 x 6 give 12 + 48 =
        // 60.
        m_nTotalTiles += KVRDownloadTileModel::RangeColumns(range) * KVRDownloadTileModel::RangeRows(range);
    }
    m_pSettingWidget->GetTileCountLabel()->setText(QStringLiteral("%1瓦片数量").arg(m_nTotalTiles));
}

void KVRDownloadTaskSettingDialog::UpdateDownloadSize(int nCompressionOption, qint64 nTotalTiles)
{
    const int nFormat = m_pSettingWidget->GetOutputFormatCombo()->currentData().toInt();
    if (nFormat == 1) {
        // Format 1 is "Tiff" in the table of UsageTarget. The size per tile is fixed here: 262144
        // is 256 x 256 x 4 and 196608 is 256 x 256 x 3. For 60 tiles and option 24 the estimate is
        // 60 x 196608 = 11796480.
        m_dSizeEstimate = double(nTotalTiles) * (nCompressionOption == 32 ? 262144.0 : 196608.0);
    } else {
        double dTileSize = 0.0;
        KVRDownloadTileModel::GetTileSizeEstimate(nCompressionOption, dTileSize);
        // The factor 1024 brings the looked-up tile size to the unit of the branch above, as both
        // results go to SizeToText and into the task.
        m_dSizeEstimate = double(nTotalTiles) * dTileSize * 1024.0;
    }
    m_pSettingWidget->GetSizeLabel()->setText(
        KVRTreeWidgetTool::SizeToText(qint64(m_dSizeEstimate), false) + QStringLiteral("下载体积"));
}

void KVRDownloadTaskSettingDialog::ZrcFileChanged()
{
    if (!HasTargetLayer()) {
        ShowPlaceholders();
        return;
    }
    // A layer change alone does not alter the tiles, but the labels may still show placeholders
    // and the levels may have changed while no layer was chosen, so everything is computed again.
    UpdateResolution();
    UpdateRangeBounds();
    UpdateDownloadSize(m_nCompressionOption, m_nTotalTiles);
}

void KVRDownloadTaskSettingDialog::DownloadLevelChanged()
{
    // Stored before the check, so that an empty selection reaches CheckLevels and a selection made
    // without a layer is not lost.
    m_levels = m_pSettingWidget->GetDownloadLevels();
    if (!HasTargetLayer() || m_levels.isEmpty()) {
        ShowPlaceholders();
        return;
    }
    UpdateResolution();
    UpdateRangeBounds();
    UpdateDownloadSize(m_nCompressionOption, m_nTotalTiles);
}

void KVRDownloadTaskSettingDialog::CompressionOptionChanged()
{
    // Stored even when no layer is chosen, because ZrcFileChanged later computes the size from
    // this member. The option has no influence on ranges or resolution.
    m_nCompressionOption = m_pSettingWidget->GetCompressionCombo()->currentData().toInt();
    if (!HasTargetLayer()) {
        ShowPlaceholders();
        return;
    }
    UpdateDownloadSize(m_nCompressionOption, m_nTotalTiles);
}

void KVRDownloadTaskSettingDialog::ResultFormatChanged()
{
    UpdateDownloadSize(m_nCompressionOption, m_nTotalTiles);
}

// Judges m_levels and m_ranges as last computed and returns the first refusal found. A level
// outside 1 to 19, such as 0 or 20, gets the same text as an empty selection.
QString KVRDownloadTaskSettingDialog::CheckLevels() const
{
    if (m_levels.isEmpty())
        return QStringLiteral("请至少选择一个下载级别！");
    for (int level : m_levels)
        if (level < 1 || level > 19)
            return QStringLiteral("请至少选择一个下载级别！");
    // Every level's result image must be possible to hold.
    for (const KVRDownloadRangeBounds& range : m_ranges)
        if (!EKC::EKImageData::IsSizeAllowed(KVRDownloadTileModel::RangeColumns(range),
                                             KVRDownloadTileModel::RangeRows(range), EKC::EKPF_BYTE_BGRA))
            return QStringLiteral("下载范围过大，请缩小范围或降低级别！");
    return QString();
}

// The checks run before the folder is asked for, so the user does not pick one for a task that
// cannot start. Each refusal leaves the dialog open with its choices.
void KVRDownloadTaskSettingDialog::StartDownload()
{
    const QString strNotice = QString::fromUtf8(kNotice);
    if (!HasTargetLayer()) {
        KVRPrompt::Information(this, strNotice, QStringLiteral("请选择目标图层后再下载！"));
        return;
    }
    const QString strRefusal = CheckLevels();
    if (!strRefusal.isEmpty()) {
        KVRPrompt::Information(this, strNotice, strRefusal);
        return;
    }
    QString strFolder = KVRPrompt::GetExistingDirectory(this, QStringLiteral("请选择存储目录"), GetLastOpenFilePath(),
                                                        QFileDialog::ShowDirsOnly);
    // An empty folder means the selection was cancelled; this ends the start without a message.
    if (strFolder.isEmpty())
        return;
    SetLastOpenFilePath(strFolder);
    // FillDownloadParameter and the folder check rely on the closing slash: "D:/maps" becomes
    // "D:/maps/", while a root such as "D:/" stays as it is.
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    // A new task never writes into an earlier task's folder.
    if (QDir(KVRDownloadTileModel::GetTaskFolder(strFolder, m_pSettingWidget->GetTaskNameEdit()->text())).exists()) {
        KVRPrompt::Information(this, strNotice, QStringLiteral("该目录下已存在同名下载任务，请修改任务名称！"));
        return;
    }
    // The order matters. OpenDownloadManager fills m_task, which SendUserOperation then reads, and
    // it needs the range polygon, which BeforeClose removes from the scene during close().
    OpenDownloadManager(strFolder);
    SendUserOperation();
    close();
}

// The widget supplies the choices, but levels, ranges, resolution and totals come from the
// members, so these must be up to date before the call.
DownloadParameter KVRDownloadTaskSettingDialog::FillDownloadParameter(const QString& strSavePath) const
{
    const KVRDownloadTaskSettingWidget* w = m_pSettingWidget;
    DownloadParameter task;
    task.OverZrcPath = w->GetOverlayCombo()->currentData().toString();
    task.BaseZrcPath = w->GetBaseCombo()->currentData().toString();
    // The same file chosen in both combos is kept once, as the overlay.
    if (task.BaseZrcPath == task.OverZrcPath)
        task.BaseZrcPath.clear();
    task.LevelList = m_levels;
    task.RangeBoundsList = m_ranges;
    task.Resolution = m_dResolution;
    task.TotleTileCount = quint64(m_nTotalTiles);
    task.TotleTileSize = m_dSizeEstimate;
    task.SavePath = strSavePath.endsWith(QLatin1Char('/')) ? strSavePath : strSavePath + QLatin1Char('/');
    task.TaskName = w->GetTaskNameEdit()->text();
    task.DownloadOutputFormat = w->GetOutputFormatCombo()->currentData().toInt();
    task.DownloadCompressionOption = w->GetCompressionCombo()->currentData().toInt();
    task.MaxThreadCount = w->GetThreadCombo()->currentData().toInt();
    task.TiffBlock = w->GetTiffBlockEdit()->text().toInt();
    task.DeleteCache = w->GetDeleteCacheBox()->isChecked();
    task.StrictTailor = w->GetStrictTailorBox()->isChecked();
    task.IgnoreErrorTitle = w->GetIgnoreErrorBox()->isChecked();
    task.DownloadType = m_nDownloadType;
    if (m_nDownloadType == 1 && m_pHistoryTool && m_pHistoryTool->GetHistoryLayer())
        task.DownloadTime = m_pHistoryTool->GetHistoryLayer()->GetDataTime();
    EKC::EKGeoPolygon3D* geometry = RangeGeometry();
    // Only part 0 of the polygon is counted, and the array is allocated with exactly that many
    // points. Each call allocates a new array, so every returned task needs an owner that frees
    // it.
    task.PointCount = geometry ? geometry->GetSubPntCount(0) : 0;
    if (task.PointCount > 0) {
        task.Points = new EKC::EKPoint2d[task.PointCount];
        KVRDownloadTileModel::PolygonToWebMercator(geometry, task.Points);
    }
    task.ShutDown = false;
    return task;
}

void KVRDownloadTaskSettingDialog::OpenDownloadManager(const QString& strSavePath)
{
    // The parent is the main window and not this dialog, because the manager has to live on after
    // the dialog closes.
    auto* manager = new KVRDownloadProgressDialog(m_pMainWindow);
    manager->show();
    m_task = FillDownloadParameter(strSavePath);
    manager->SetDownloadParameter(m_task);
    // The manager owns the vertices from here on.
    m_task.Points = nullptr;
    // CreateDownloadTask takes no argument and works on the task set just before, so the two calls
    // cannot be swapped.
    manager->CreateDownloadTask();
}

// Builds four fields joined by ";": format, levels, sources and ranges. A Tiff task for levels 15
// and 16 begins with "Tiff;15,16;". A field without content stays empty, so the positions of the
// others do not move.
QString KVRDownloadTaskSettingDialog::UsageTarget(const DownloadParameter& task) const
{
    static const char* const kFormats[] = {"Mbtiles", "Tiff", "Tile"};
    const int nFormat = task.DownloadOutputFormat;
    const QString strFormat = nFormat >= 0 && nFormat <= 2 ? QString::fromLatin1(kFormats[nFormat]) : QString();

    QStringList levels;
    for (int level : task.LevelList)
        levels << QString::number(level);

    const QString strOver = KVRFileTool::GetFileName(task.OverZrcPath);
    // A history download names its base source by the last part of the server address instead of a
    // file.
    const QString strBase = m_nDownloadType == 1 ? LastAddressPart(KVROnlineSettings::GoogleEarthServerBaseUrl())
                                                 : KVRFileTool::GetFileName(task.BaseZrcPath);
    QString strSources;
    if (!task.OverZrcPath.isEmpty())
        strSources = task.BaseZrcPath.isEmpty() ? strOver : strOver + QLatin1Char(',') + strBase;
    else
        strSources = strBase;

    // Each range is written as columns first, then rows: columns 100 to 103 and rows 50 to 52 give
    // "100 103 50 52".
    QStringList ranges;
    for (const KVRDownloadRangeBounds& range : task.RangeBoundsList)
        ranges << QStringLiteral("%1 %2 %3 %4").arg(range.nMinCol).arg(range.nMaxCol).arg(range.nMinRow).arg(range.nMaxRow);

    return QStringList{strFormat, levels.join(QLatin1Char(',')), strSources, ranges.join(QLatin1Char(','))}.join(
        QLatin1Char(';'));
}

void KVRDownloadTaskSettingDialog::SendUserOperation()
{
    emit SignalRecordUserOperation(m_nDownloadType == 1 ? QStringLiteral("0073") : QStringLiteral("0072"), QString(),
                                   UsageTarget(m_task));
}

bool KVRDownloadTaskSettingDialog::BeforeClose()
{
    if (m_bClosed)
        return true;
    // Set before the signal goes out, so a second call, even one made from a connected slot,
    // returns at once and the clean-up runs a single time.
    m_bClosed = true;
    emit SignalGUIEnabled(true);
    if (m_pHistoryTool)
        m_pHistoryTool->CloseHistoryImage();
    // A set m_pRangeFeature means the memory layer existed and accepted the feature in the
    // constructor. The pointer is cleared afterwards, and RangeGeometry then returns null.
    if (m_pRangeFeature && m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetMemoryLayer()->RemoveFeatureByID(m_pRangeFeature->GetID());
    m_pRangeFeature = nullptr;
    if (m_pEngine)
        m_pEngine->ClearTrackAndSelection();
    return true;
}

} // namespace KVR
