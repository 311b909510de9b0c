/*
 * Collects raster files in a table and either merges them into one output (process types 0 and 1)
 * or converts each to its own (2 and 3); types 1 and 3 are for terrain. SetProcessType has to be
 * called before a run can start. Table row n and entry n of the worker's shared source list
 * describe the same file, so both change together. A run copies the widget settings into the
 * shared merge or importer object and starts the worker, while a timer polls its progress.
 * SlotDataProcessFinished cleans up, whether reached by the worker's signal, by closing or by
 * destruction.
 */
#include "dialog/kvrdataprocessdialog.h"

#include "dialog/kvrdialogplacement.h"
#include "dialog/kvrprompt.h"
#include "ekbatchrasterimporter.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekrastermerge.h"
#include "ekrastersource.h"
#include "thread/kvrupdataprogressbarthread.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrterraintool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrradiobutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace KVR {

namespace {

using Worker = KVRUpDataProgressBarThread;

const int kWidth = 630;
const int kHeight = 500;
// Indexed by process type, like kStartCaptions and the codes in SlotBeginProcessThread, so the
// order of these tables must stay the same.
const char* const kTitles[] = {"影像拼接", "地形拼接", "影像批处理", "地形批处理"};
const char* const kStartCaptions[] = {"开始合并影像", "开始合并地形", "开始转换影像", "开始转换地形"};

// Paths cross to the EKC side in the system's 8-bit encoding. Characters which that encoding lacks
// do not survive the trip.
EKC::EKString Local(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

QString FromLocal(const EKC::EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

// The path with the extension the importer gives its output.
QString ForcedExt(const EKC::EKString& strPath, const char* pszExt)
{
    // An extension that differs just in case counts as the same, and the path goes back unchanged.
    if (EKC::EKFile::GetExt(strPath).CompareNoCase(pszExt) == 0)
        return FromLocal(strPath);
    return FromLocal(EKC::EKFile::ChangeExt(strPath, pszExt));
}

QPushButton* ListButton(const char* pszText, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(pszText), parent);
    button->setFixedWidth(90);
    return button;
}

} // namespace

// Builds the widgets for all process types at once; SetProcessType later hides what its type does
// not use. The worker and the timer are children of the dialog, so Qt deletes them after the
// destructor body has run.
KVRDataProcessDialog::KVRDataProcessDialog(QWidget* parent)
    : QDialog(parent)
    , m_pWorker(new KVRUpDataProgressBarThread(this))
    , m_pTimer(new QTimer(this))
    , m_pSourceTable(new QTableWidget(this))
    , m_pOutputPathLabel(new QLabel(QStringLiteral("输出路径："), this))
    , m_pOutputPathEdit(new QLineEdit(this))
    , m_pOutputPathButton(new QPushButton(QStringLiteral("..."), this))
    , m_pFilterCheckBox(new QCheckBox(QStringLiteral("启用无效数据过滤"), this))
    , m_pFilterAreaLabel(new QLabel(QStringLiteral("过滤区域："), this))
    , m_pFilterAreaCombo(new QComboBox(this))
    , m_pNoValueLabel(new QLabel(QStringLiteral("无效值RGBA："), this))
    , m_pNoValueEdit(new QLineEdit(QStringLiteral("0,0,0,0"), this))
    , m_pProgressBar(new KVRProgressBar(this))
    , m_pStartButton(new QPushButton(QStringLiteral("开始处理"), this))
    , m_pAddDataButton(ListButton("添加数据", this))
    , m_pAddFolderButton(ListButton("添加目录", this))
    , m_pRemoveButton(ListButton("删除数据", this))
    , m_pRemoveAllButton(ListButton("删除所有", this))
    , m_pFormatGroup(new QGroupBox(this))
    , m_pMBTilesButton(new KVRRadioButton(QStringLiteral("MBT格式"), this))
    , m_pZRPButton(new KVRRadioButton(QStringLiteral("ZRP格式"), this))
    , m_pLevelGroup(new QGroupBox(this))
    , m_pMaxLevelEdit(new KVREnteredLineEdit(this))
    , m_pMinLevelEdit(new KVREnteredLineEdit(this))
{
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    KVRDialogPlacement::PlaceCentred(this, kWidth, kHeight);
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    m_pSourceTable->setColumnCount(3);
    m_pSourceTable->setHorizontalHeaderLabels(
        {QStringLiteral("源数据路径"), QStringLiteral("投影信息"), QStringLiteral("目标数据路径")});
    m_pSourceTable->setColumnWidth(0, 250);
    m_pSourceTable->setColumnWidth(1, 70);
    m_pSourceTable->setColumnWidth(2, 250);
    m_pSourceTable->horizontalHeader()->setStretchLastSection(true);
    m_pSourceTable->setColumnHidden(2, true);
    m_pSourceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pSourceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without mouse tracking itemEntered comes only while a mouse button is held, and the tooltips
    // would not appear on hovering.
    m_pSourceTable->setMouseTracking(true);
    connect(m_pSourceTable, &QTableWidget::itemEntered, this, &KVRDataProcessDialog::SlotItemEntered);

    // Without focus the path cannot be typed; it comes from the save dialog in SlotSaveData.
    m_pOutputPathEdit->setFocusPolicy(Qt::NoFocus);
    m_pOutputPathButton->setFixedWidth(40);
    connect(m_pOutputPathButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotSaveData);
    // The order matters: SlotBeginProcessThread passes the index plus 1 to the merge as its filter
    // mode.
    m_pFilterAreaCombo->addItems({QStringLiteral("仅过滤重叠区域"), QStringLiteral("过滤全部区域")});
    connect(m_pFilterCheckBox, &QCheckBox::stateChanged, this, &KVRDataProcessDialog::SlotEnableFilterInvalidData);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->hide();
    connect(m_pStartButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotBeginProcessThread);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pSourceTable, 0, 0, 1, 5);
    grid->addWidget(m_pOutputPathLabel, 1, 0);
    grid->addWidget(m_pOutputPathEdit, 1, 1, 1, 3);
    grid->addWidget(m_pOutputPathButton, 1, 4);
    grid->addWidget(m_pFilterCheckBox, 2, 0, 1, 2);
    grid->addWidget(m_pFilterAreaLabel, 3, 0);
    grid->addWidget(m_pFilterAreaCombo, 3, 1);
    grid->addWidget(m_pNoValueLabel, 3, 2);
    grid->addWidget(m_pNoValueEdit, 3, 3, 1, 2);
    grid->addWidget(m_pProgressBar, 4, 0, 1, 5);
    grid->addWidget(m_pStartButton, 5, 0, 1, 5);

    connect(m_pAddDataButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotAddData);
    connect(m_pAddFolderButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotAddFolder);
    connect(m_pRemoveButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotRemoveSelect);
    connect(m_pRemoveAllButton, &QPushButton::released, this, &KVRDataProcessDialog::SlotRemoveAll);
    m_pMBTilesButton->setChecked(true);
    // The clicked signal follows the user's clicks and not setChecked, so the default above and
    // the switch in SetProcessType do not run UpdateSaveType.
    for (KVRRadioButton* button : {m_pMBTilesButton, m_pZRPButton})
        connect(button, &QRadioButton::clicked, this, &KVRDataProcessDialog::UpdateSaveType);
    auto* formatLayout = new QVBoxLayout(m_pFormatGroup);
    // Narrow margins, so the captions fit the fixed width.
    formatLayout->setContentsMargins(4, 6, 0, 6);
    // Laying the buttons out in the group box makes it their parent, and radio buttons with the
    // same parent exclude each other.
    formatLayout->addWidget(m_pMBTilesButton);
    formatLayout->addWidget(m_pZRPButton);
    m_pFormatGroup->setFixedWidth(90);
    auto* levelLayout = new QVBoxLayout(m_pLevelGroup);
    levelLayout->addWidget(new KVRLabel(QStringLiteral("最大层级"), this));
    levelLayout->addWidget(m_pMaxLevelEdit);
    levelLayout->addWidget(new KVRLabel(QStringLiteral("最小层级"), this));
    levelLayout->addWidget(m_pMinLevelEdit);
    m_pLevelGroup->setFixedWidth(90);

    auto* column = new QVBoxLayout;
    for (QPushButton* button : {m_pAddDataButton, m_pAddFolderButton, m_pRemoveButton, m_pRemoveAllButton})
        column->addWidget(button);
    column->addWidget(m_pFormatGroup);
    column->addWidget(m_pLevelGroup);
    column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(column);

    // In milliseconds. The timer reads the worker's progress fractions from the dialog's own
    // thread, so the worker need not touch a widget.
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, &KVRDataProcessDialog::SlotTimerUpDate);
    connect(m_pWorker, &KVRUpDataProgressBarThread::SignalDataProcessFinished, this,
            &KVRDataProcessDialog::SlotDataProcessFinished);
    // The box starts unchecked, so setting that state again would emit nothing. Sending 0 by hand
    // runs SlotEnableFilterInvalidData once and greys out the filter fields; it has to follow the
    // connect above.
    emit m_pFilterCheckBox->stateChanged(0);
}

// Covers a dialog destroyed during a run without passing through closeEvent. The worker uses the
// shared sources and is itself a child of this dialog, so it must have ended before either goes
// away.
KVRDataProcessDialog::~KVRDataProcessDialog()
{
    if (m_bProcessing) {
        Worker::RasterMerge().SetEscape(true);
        Worker::BatchImporter().SetEscape(true);
        m_pWorker->SetCancelled(true);
        m_pWorker->wait();
        // Resets the shared merge object for the next dialog; shows nothing once cancelled.
        SlotDataProcessFinished();
    }
    // Also frees sources that were added but never run. After the cleanup above the lists are
    // empty and this does nothing more.
    ReleaseSources();
}

int KVRDataProcessDialog::GetProcessType() const
{
    return m_pWorker->GetProcessType();
}

bool KVRDataProcessDialog::IsBatch() const
{
    return GetProcessType() == 2 || GetProcessType() == 3;
}

// Also restores the button after a batch run, during which SlotTimerUpDate shows the file counter
// on it.
QString KVRDataProcessDialog::StartCaption() const
{
    const int nType = GetProcessType();
    return nType >= 0 && nType < 4 ? QString::fromUtf8(kStartCaptions[nType]) : QStringLiteral("开始处理");
}

// Call it once per dialog, before files are added. Many widgets are hidden here without a branch
// that shows them again, so a second call with another type would not bring them all back. A type
// outside 0 to 3 reaches the worker but leaves the widgets alone, and SlotBeginProcessThread
// refuses to run it.
void KVRDataProcessDialog::SetProcessType(int nType)
{
    m_pWorker->SetProcessType(nType);
    if (nType < 0 || nType > 3)
        return;
    const bool bMerge = nType < 2;
    if (nType == 0)
        m_pFilterCheckBox->setToolTip(QStringLiteral("过滤影像数据中的无效数据,须自定义无效像素值(RGBA)"));
    // Terrain is filtered by one height value and not by four colour channels, so the label and
    // the default text change with it.
    if (nType == 1) {
        m_pFilterCheckBox->setToolTip(
            QStringLiteral("过滤地形数据中的无效高程值,须自定义无效值,一般默认数值为-9999"));
        m_pNoValueLabel->setText(QStringLiteral("无效值："));
        m_pNoValueEdit->setText(QStringLiteral("-9999"));
    }
    m_pStartButton->setText(StartCaption());
    // A merge has the single output path below the table; a batch run has one target per row,
    // shown in column 2.
    m_pSourceTable->setColumnHidden(2, bMerge);
    // The casts give the braced list one element type, without which the loop does not compile.
    for (QWidget* widget : {static_cast<QWidget*>(m_pOutputPathLabel), static_cast<QWidget*>(m_pOutputPathEdit),
                            static_cast<QWidget*>(m_pOutputPathButton)})
        widget->setVisible(bMerge);
    if (bMerge) {
        m_pFormatGroup->hide();
        m_pLevelGroup->hide();
    } else {
        for (QWidget* widget : {static_cast<QWidget*>(m_pFilterCheckBox), static_cast<QWidget*>(m_pFilterAreaLabel),
                                static_cast<QWidget*>(m_pFilterAreaCombo), static_cast<QWidget*>(m_pNoValueLabel),
                                static_cast<QWidget*>(m_pNoValueEdit)})
            widget->hide();
    }
    // Terrain batches write ZRP, which takes no levels from the user.
    if (nType == 3) {
        m_pMBTilesButton->setChecked(false);
        // Qt keeps the checked button of an exclusive group checked when asked to uncheck it, but
        // taking away checkable clears the state. SlotReadDataInfo and SlotBeginProcessThread rely
        // on isChecked() being false here.
        m_pMBTilesButton->setCheckable(false);
        m_pMBTilesButton->hide();
        m_pZRPButton->setChecked(true);
        m_pLevelGroup->hide();
    }
    setWindowTitle(QString::fromUtf8(kTitles[nType]));
}

void KVRDataProcessDialog::SlotAddData()
{
    const bool bTerrain = GetProcessType() == 1 || GetProcessType() == 3;
    const QString filter = bTerrain ? QStringLiteral("支持格式(*.tif *.tiff *.img *.grd *.dem *.hgt);;Tif格式(*.tif "
                                                     "*.tiff);;Grd格式(*.grd);;Img格式(*.img);;Dem格式(*.dem);;"
                                                     "Hgt格式(*.hgt);;任意格式(*.*)")
                                    : QStringLiteral("支持格式(*.tif *.tiff *.img *.grd);;Tif格式(*.tif *.tiff);;"
                                                     "Grd格式(*.grd);;Img格式(*.img);;任意格式(*.*)");
    const QStringList files =
        KVRPrompt::GetOpenFileNames(this, QStringLiteral("打开"), GetLastOpenFilePath(), filter);
    if (files.isEmpty())
        return;
    // The folder of the first file is remembered; a cancelled dialog has returned before this
    // point.
    SetLastOpenFilePath(KVRFileTool::GetFileDir(files.first()));
    ReadFiles(files);
}

void KVRDataProcessDialog::SlotAddFolder()
{
    const QString folder = KVRPrompt::GetExistingDirectory(this, QStringLiteral("打开"), GetLastOpenFilePath());
    if (folder.isEmpty())
        return;
    SetLastOpenFilePath(folder);
    if (!QFileInfo(folder).isDir())
        return;
    // Compared with case below, so the suffix must be in lower case to match. Subfolders are not
    // searched, and NoSort leaves the rows in the order the file system gives.
    QStringList suffixes{"tif", "tiff", "img", "grd"};
    if (GetProcessType() == 1 || GetProcessType() == 3)
        suffixes << "dem" << "hgt";
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort)) {
        if (suffixes.contains(info.suffix(), Qt::CaseSensitive))
            files << info.absoluteFilePath();
    }
    if (!files.isEmpty())
        ReadFiles(files);
}

void KVRDataProcessDialog::ReadFiles(const QStringList& files)
{
    bool bAllRead = true;
    // The read stands left of the &&, so the remaining files are still read after one has failed.
    // The other way round, the first failure would skip them.
    for (const QString& file : files)
        bAllRead = SlotReadDataInfo(file) && bAllRead;
    if (bAllRead) {
        GetMaxMinLevel();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                    QStringLiteral("选择的数据当中包含无效数据，已自动过滤！"), QMessageBox::NoButton, this);
    box.addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

// Opens one file and appends it to the table and to the source list. Returns false, with neither
// changed, when no raster plugin takes the extension or the file does not open.
bool KVRDataProcessDialog::SlotReadDataInfo(const QString& file_url)
{
    const EKC::EKString path = Local(file_url);
    // Holds the plugin during the checks, so both early returns free it.
    std::unique_ptr<EKC::EKPlugin> plugin(
        EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", EKC::EKFile::GetExt(path)));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return false;
    auto* pSource = static_cast<EKC::EKRasterSource*>(plugin.get());
    if (!pSource->OpenForRead(path))
        return false;
    // From here the source list owns the object; SlotRemoveSelect and ReleaseSources delete it.
    plugin.release();

    const int nRow = m_pSourceTable->rowCount();
    m_pSourceTable->insertRow(nRow);
    m_pSourceTable->setItem(nRow, 0, new QTableWidgetItem(file_url));
    // Appended at the tail just as the row is added last, which keeps row number and list position
    // equal.
    Worker::SourceList().AddTail(pSource);
    QString projection;
    switch (pSource->GetGeoReferenceType()) {
    case EKC::EKGRT_PROJECTED:
        projection = FromLocal(pSource->GetProjectionRef());
        break;
    case EKC::EKGRT_LATLON:
        projection = QStringLiteral("经纬度数据");
        break;
    default:
        projection = QStringLiteral("无投影信息数据");
        break;
    }
    m_pSourceTable->setItem(nRow, 1, new QTableWidgetItem(projection));
    const bool bMBTiles = IsBatch() && m_pMBTilesButton->isChecked();
    // The time keeps a new target apart from earlier results of the same source. A time of
    // 14:05:09 is written 14-05-09, since Windows allows no colon in a file name.
    const QString target = FromLocal(EKC::EKFile::GetDir(path)) + FromLocal(EKC::EKFile::GetTitle(path)) +
                           QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).replace(':', '-') +
                           (bMBTiles ? QStringLiteral(".mbtiles") : QStringLiteral(".zrp"));
    m_pSourceTable->setItem(nRow, 2, new QTableWidgetItem(target));
    return true;
}

// Asks the importer for the levels that suit all listed sources together, so adding or removing a
// file can change both numbers and overwrites what the user typed. An empty list clears the fields
// without asking.
void KVRDataProcessDialog::GetMaxMinLevel()
{
    EKC::EKList<EKC::EKRasterSource*>& sources = Worker::SourceList();
    if (sources.IsEmpty()) {
        m_pMaxLevelEdit->clear();
        m_pMinLevelEdit->clear();
        return;
    }
    EKC::EKBatchRasterImporter& importer = Worker::BatchImporter();
    importer.SetDataAccessorList(&sources);
    m_pMaxLevelEdit->setText(QString::number(importer.GetMaxLevel()));
    m_pMinLevelEdit->setText(QString::number(importer.GetMinLevel()));
}

void KVRDataProcessDialog::SlotRemoveSelect()
{
    // -1 when no row is current.
    const int nRow = m_pSourceTable->currentRow();
    if (nRow < 0)
        return;
    EKC::EKList<EKC::EKRasterSource*>& sources = Worker::SourceList();
    auto pos = sources.GetHeadPosition();
    // The list has no index, so the row is found by stepping: for row 2, two calls pass entries 0
    // and 1 and leave pos at the third.
    for (int i = 0; i < nRow && !sources.IsEOF(pos); ++i)
        sources.GetNext(pos);
    if (!sources.IsEOF(pos)) {
        // GetNext moves pos on, so the entry's own position is kept for RemoveAt. The object is
        // deleted separately because the list holds bare pointers.
        const auto entry = pos;
        delete sources.GetNext(pos);
        sources.RemoveAt(entry);
    }
    m_pSourceTable->removeRow(nRow);
    GetMaxMinLevel();
}

void KVRDataProcessDialog::SlotRemoveAll()
{
    ReleaseSources();
}

// Empties list, table and level fields together so that they keep matching. It must not run while
// the worker uses the sources; the callers in a run's cleanup wait for it or come after its end.
// Null entries are harmless to delete, and a second call finds nothing to do.
void KVRDataProcessDialog::ReleaseSources()
{
    EKC::EKList<EKC::EKRasterSource*>& sources = Worker::SourceList();
    for (auto pos = sources.GetHeadPosition(); !sources.IsEOF(pos);)
        delete sources.GetNext(pos);
    sources.RemoveAll();
    m_pSourceTable->setRowCount(0);
    m_pMaxLevelEdit->clear();
    m_pMinLevelEdit->clear();
}

void KVRDataProcessDialog::SlotSaveData()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("注意"), GetLastOpenFilePath(),
                                                    QStringLiteral("ZRP格式(*.zrp)"));
    if (path.isEmpty())
        return;
    // SlotBeginProcessThread later refuses a path that already exists, even if the user agreed to
    // replace it in the save dialog.
    m_pOutputPathEdit->setText(path);
    SetLastOpenFilePath(KVRFileTool::GetFileDir(path));
}

// Finds the chosen format through sender(), so it works as a slot; a plain call from outside one
// has no sender and changes nothing. Levels apply to MBTiles alone, hence the group is shown or
// hidden here.
void KVRDataProcessDialog::UpdateSaveType(bool)
{
    QString ext;
    if (sender() == m_pMBTilesButton) {
        ext = QStringLiteral(".mbtiles");
        m_pLevelGroup->show();
    } else if (sender() == m_pZRPButton) {
        ext = QStringLiteral(".zrp");
        m_pLevelGroup->hide();
    } else {
        return;
    }
    // Brings rows already in the table in line with the new format. Rows added later take theirs
    // from the checked button in SlotReadDataInfo.
    for (int nRow = 0; nRow < m_pSourceTable->rowCount(); ++nRow) {
        QTableWidgetItem* item = m_pSourceTable->item(nRow, 2);
        if (item)
            item->setText(KVRFileTool::GetFileDir(item->text()) + '/' + KVRFileTool::GetBaseName(item->text()) + ext);
    }
}

void KVRDataProcessDialog::SlotEnableFilterInvalidData(int nState)
{
    // The signal can also carry the partly checked state, which is ignored.
    if (nState != Qt::Unchecked && nState != Qt::Checked)
        return;
    for (QWidget* widget : {static_cast<QWidget*>(m_pFilterAreaLabel), static_cast<QWidget*>(m_pFilterAreaCombo),
                            static_cast<QWidget*>(m_pNoValueLabel), static_cast<QWidget*>(m_pNoValueEdit)})
        widget->setEnabled(nState == Qt::Checked);
}

void KVRDataProcessDialog::SlotItemEntered(QTableWidgetItem* item)
{
    // Paths are often wider than their column, so the tooltip shows the whole text.
    if (item)
        item->setToolTip(QStringLiteral("%1").arg(item->text()));
}

// Checks the input, hands the settings to the merge or the importer, resets the progress state and
// then starts the worker. The refusals come before any shared object is changed.
void KVRDataProcessDialog::SlotBeginProcessThread()
{
    const int nType = GetProcessType();
    if (m_bProcessing || nType < 0 || nType > 3)
        return;
    if (m_pSourceTable->rowCount() == 0) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("未添加数据，请先添加数据再执行此操作！"));
        return;
    }
    EKC::EKRasterMerge& merge = Worker::RasterMerge();
    EKC::EKBatchRasterImporter& importer = Worker::BatchImporter();
    const bool bMBTiles = m_pMBTilesButton->isChecked();
    if (nType == 0 || nType == 1) {
        const QString path = m_pOutputPathEdit->text();
        // A merge does not write over an existing file; the user has to pick another name.
        if (path.isEmpty() || QFileInfo::exists(path)) {
            KVRPrompt::Information(nullptr, QStringLiteral("提示"),
                                   QStringLiteral("未选择保存路径，或者已存在同名文件，请重新选择"));
            return;
        }
        merge.SetSavePath(Local(path));
        merge.SetGetProgressInfoFunc(&Worker::ItemProgress, 0);
    } else if (IsBatch()) {
        EKC::EKList<EKC::EKString>& paths = Worker::SavePathList();
        // Rebuilt from the table for each run. A row without a target still adds an empty path, so
        // that paths and sources stay in step for MissingOutputs.
        paths.RemoveAll();
        for (int nRow = 0; nRow < m_pSourceTable->rowCount(); ++nRow) {
            const QTableWidgetItem* item = m_pSourceTable->item(nRow, 2);
            paths.AddTail(Local(item ? item->text() : QString()));
        }
        // The format also fixes the projection: Web Mercator for MBTiles, latitude and longitude
        // for ZRP. The typed levels count for MBTiles only, and a field that is not a number is
        // read as 0.
        if (bMBTiles) {
            importer.SetStorageType(EKC::EKERI_MBTILES);
            importer.SetGeoReferenceType(EKC::EKGRT_WEBMERCATOR);
            m_pWorker->SetLevels(m_pMinLevelEdit->text().toInt(), m_pMaxLevelEdit->text().toInt(), false);
        } else {
            importer.SetStorageType(EKC::EKERI_ZRP);
            importer.SetGeoReferenceType(EKC::EKGRT_LATLON);
            m_pWorker->SetLevels(0, 0, true);
        }
        importer.SetGetProgressInfoFunc(&Worker::BatchProgress, 0);
        importer.SetItemProgressInfoFunc(&Worker::ItemProgress, 0);
    }

    if (m_pFilterCheckBox->isChecked()) {
        // Combo index 0, overlapping areas only, becomes mode 1; index 1, all areas, becomes mode
        // 2.
        merge.SetUseNoValueFilterMode(m_pFilterAreaCombo->currentIndex() + 1);
        const QString text = m_pNoValueEdit->text();
        if (nType == 0 && !text.isEmpty()) {
            // For example, 255,128,0,10 is stored as 0, 128, 255, 10. With fewer than four parts
            // the merge keeps the values it had. A part that is not a number becomes 0, and the
            // cast keeps the low 8 bits, so 256 also ends as 0.
            const QStringList parts = text.split(',', Qt::SkipEmptyParts);
            if (parts.size() >= 4) {
                // Typed as R,G,B,A; the merge compares B,G,R,A.
                merge.m_noValueBGRA[0] = static_cast<unsigned char>(parts[2].toInt());
                merge.m_noValueBGRA[1] = static_cast<unsigned char>(parts[1].toInt());
                merge.m_noValueBGRA[2] = static_cast<unsigned char>(parts[0].toInt());
                merge.m_noValueBGRA[3] = static_cast<unsigned char>(parts[3].toInt());
            }
        } else if (nType == 1 && !text.isEmpty()) {
            merge.m_noValue = text.toDouble();
        }
    }

    m_pProgressBar->SetPercentValue(QString(), 0.0);
    // These resets must come before the start. The fractions are shared and would still show the
    // last run, and an escape or cancel flag left by an aborted run would end the new one.
    m_nFileCounter = 0;
    Worker::ItemFraction() = 0.0;
    Worker::BatchFraction() = 0.0;
    m_pWorker->SetCancelled(false);
    Worker::ClearEscape();
    // Set before the start because SlotDataProcessFinished ignores a run for which this is false.
    m_bProcessing = true;
    m_pWorker->start();
    m_pTimer->start();
    m_runTime.start();
    SetListButtonsEnabled(false);

    // Indexed by process type and not in numeric order: type 1 gives 0086 and type 2 gives 0085.
    static const char* const kCodes[] = {"0084", "0086", "0085", "0087"};
    const QString target = nType == 2 && bMBTiles ? QStringLiteral("mbt") : QStringLiteral("zrp");
    emit SignalRecordUserOperation(QString::fromLatin1(kCodes[nType]), QString(), target);
}

// Includes the start button. Locking the list buttons keeps the sources from being added to or
// deleted under the running worker.
void KVRDataProcessDialog::SetListButtonsEnabled(bool bEnabled)
{
    for (QPushButton* button : {m_pAddDataButton, m_pAddFolderButton, m_pRemoveButton, m_pRemoveAllButton,
                                m_pStartButton})
        button->setEnabled(bEnabled);
}

void KVRDataProcessDialog::SlotTimerUpDate()
{
    if (IsBatch()) {
        const int nRows = m_pSourceTable->rowCount();
        // The fraction covers the whole batch. With 4 files, 0.25 gives floor(4 * 0.25 + 1) = 2,
        // so the counter moves from 1 to 2. It rises by one per tick and may trail behind quick
        // files; the second test stops it at 4 when the fraction reaches 1.
        if (std::floor(nRows * Worker::BatchFraction() + 1.0) > m_nFileCounter && m_nFileCounter < nRows) {
            ++m_nFileCounter;
            m_pStartButton->setText(QStringLiteral("当前正在处理第%1/%2个文件").arg(m_nFileCounter).arg(nRows));
        }
    }
    m_pProgressBar->SetPercentValue(QString(), Worker::ItemFraction() * 100.0);
}

// Lists the outputs to report as not produced. A merge has one result for its one path. In a
// batch, a source entry that is not null at the end marks its target as missing, so this must run
// before ReleaseSources empties the list.
QStringList KVRDataProcessDialog::MissingOutputs() const
{
    if (!IsBatch())
        return m_pWorker->GetMergeResult() ? QStringList() : QStringList{m_pOutputPathEdit->text()};
    QStringList missing;
    // Asks the importer and not the format button, which stays enabled during a run and may have
    // been clicked since.
    const char* pszExt =
        Worker::BatchImporter().GetStorageType() == EKC::EKERI_MBTILES ? ".mbtiles" : ".zrp";
    EKC::EKList<EKC::EKRasterSource*>& sources = Worker::SourceList();
    EKC::EKList<EKC::EKString>& paths = Worker::SavePathList();
    auto pathPos = paths.GetHeadPosition();
    for (auto pos = sources.GetHeadPosition(); !sources.IsEOF(pos) && !paths.IsEOF(pathPos);) {
        // Both positions advance in each round, also for null entries, or the paths would slip
        // against the sources.
        const EKC::EKString& path = paths.GetNext(pathPos);
        if (sources.GetNext(pos))
            missing << ForcedExt(path, pszExt);
    }
    return missing;
}

void KVRDataProcessDialog::SlotDataProcessFinished()
{
    // The worker's signal, closeEvent and the destructor can all lead here for one run. The first
    // call does the work, and a signal that arrives late finds the flag cleared.
    if (!m_bProcessing)
        return;
    m_pTimer->stop();
    m_pProgressBar->SetPercentValue(QString(), 100.0);
    EKC::EKRasterMerge& merge = Worker::RasterMerge();
    // The merge lets go of the sources before ReleaseSources deletes them, so it is not left with
    // dangling pointers.
    merge.RemoveAllDataAccessor();
    merge.Clear();
    const bool bCancelled = m_pWorker->IsCancelled();
    // Worked out before ReleaseSources, which removes the entries it reads. A cancelled run
    // reports nothing.
    const QStringList missing = bCancelled ? QStringList() : MissingOutputs();
    ReleaseSources();
    SetListButtonsEnabled(true);
    m_pStartButton->setText(StartCaption());
    // Cleared before the messages and close() below, so that closeEvent accepts at once and does
    // not ask about a run that is over.
    m_bProcessing = false;
    if (bCancelled)
        return;
    if (!missing.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("注意"),
                               QStringLiteral("数据处理失败，以下文件未生成：\n%1").arg(missing.join('\n')));
        return;
    }
    // Whole seconds, rounded down: 65400 ms gives 65.
    const qint64 seconds = static_cast<qint64>(m_runTime.elapsed() / 1000.0);
    KVRPrompt::Information(this, QStringLiteral("注意"),
                           QStringLiteral("数据处理完成，总耗时%1").arg(KVRTerrainTool::TimeToText(seconds)));
    close();
}

// Escape arrives here. Going through close() gives it the same question and cleanup in closeEvent
// as the window's close button.
void KVRDataProcessDialog::reject()
{
    close();
}

// With no run active, it frees the sources and closes. During a run it asks first, and agreeing
// cancels the worker and blocks until the thread has ended.
void KVRDataProcessDialog::closeEvent(QCloseEvent* event)
{
    if (!m_bProcessing) {
        ReleaseSources();
        event->accept();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                    QStringLiteral("当前正在处理数据，退出则会取消数据处理，可能造成生成的数据因写入不完整无法使用！"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("继续退出"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("稍后退出"));
    // Dismissing the box any other way than by the first button keeps the dialog open and the run
    // going.
    if (KVRPrompt::Exec(box) != box.button(QMessageBox::Ok)) {
        event->ignore();
        return;
    }
    // The escape flag tells the engine in use to stop. The cancelled flag, set before the cleanup,
    // makes SlotDataProcessFinished skip its messages.
    if (IsBatch())
        Worker::BatchImporter().SetEscape(true);
    else
        Worker::RasterMerge().SetEscape(true);
    m_pWorker->SetCancelled(true);
    if (m_pWorker->isRunning()) {
        m_pWorker->quit();
        // quit() ends just an event loop; it is this wait that makes sure the worker no longer
        // uses the sources that are freed next.
        m_pWorker->wait();
    }
    // The worker's queued end may not reach a dialog that is deleted on close: clean up now.
    SlotDataProcessFinished();
    event->accept();
}

} // namespace KVR
