/*
 * Turns an elevation file into contour lines on disk and offers the result to the scene. The start
 * button hands two paths and an interval to a generator thread, whose progress a timer polls; when
 * it ends, a shapefile gets its attribute text repaired and, if ticked, the lines are smoothed by
 * a second thread on a layer kept hidden. The finish slots and the close path share m_pResultLayer
 * and m_bShowAfterSmoothing, so that the layer is shown only once no worker is changing it. The
 * close button and reject() both pass through ConfirmClose, which waits for a running thread.
 */
#include "dialog/kvrcontourgeneratedialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "thread/kvrsetcontourslinessmooththread.h"
#include "thread/kvrupdateprogressbarthread.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvronlinesettings.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "eklayers.h"
#include "ekvectorsource.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>


namespace KVR {

namespace {

// Both filters serve twice, joined into the save dialog's filter list and compared with the filter
// it returns, so the two uses must see the same text. The literals are UTF-8 bytes and go through
// QString::fromUtf8.
const char* const kShpFilter = "ShpFile格式(*.shp)";
const char* const kKmlFilter = "KML格式(*.kml)";

// The heading enters the HTML unescaped, so it must not contain markup characters of its own.
QString Bold(const QString& heading)
{
    return QStringLiteral("<span style=\" font-weight:600;\">") + heading + QStringLiteral("</span>");
}

// Shown through setHtml, where a plain newline counts as a blank; line breaks need their own tag.
QString GuideText()
{
    return Bold(QStringLiteral("操作步骤：")) + QStringLiteral("<br/>")
        + QStringLiteral("1. 先点击高程数据后的选择文件按钮，选中一个用于生成等高线的地形数据；<br/>")
        + QStringLiteral("2. 再点击存储路径后的选择按钮，选择等高线的存储地址；<br/>")
        + QStringLiteral("3. 然后设置等高线的间距，点击【开始生成】按钮完成等高线的生成。<br/><br/>")
        + Bold(QStringLiteral("功能描述：")) + QStringLiteral("<br/>")
        + QStringLiteral("根据地形数据生成等高线，支持shpfile、kml两种格式。如果没有地形数据，可以使用地形下载功能下载所需区域的地形数据。<br/><br/>")
        + Bold(QStringLiteral("备注：")) + QStringLiteral("<br/>") + QStringLiteral("详细说明，请参考帮助文档：<br/>")
        + KVROnlineSettings::HelpPagesUrl();
}

// The field takes neither focus nor typing, so a path gets in only through setText, as the two
// file slots do it.
QLineEdit* PathEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

KVRContourGenerateDialog::KVRContourGenerateDialog(QWidget* parent)
    : QDialog(parent)
    , m_pGuideEdit(new QTextEdit(this))
    , m_pDemLabel(new QLabel(QStringLiteral("高程数据："), this))
    , m_pDemPathEdit(PathEdit(this))
    , m_pOutLabel(new QLabel(QStringLiteral("存储路径："), this))
    , m_pOutPathEdit(PathEdit(this))
    , m_pSaveButton(new QPushButton(QStringLiteral("..."), this))
    , m_pOpenButton(new QPushButton(QStringLiteral("..."), this))
    , m_pIntervalLabel(new QLabel(QStringLiteral("等高线间距：(米)"), this))
    , m_pIntervalEdit(new QLineEdit(QStringLiteral("20"), this))
    , m_pBaseLabel(new QLabel(QStringLiteral("基准线高度：0米"), this))
    , m_pStartButton(new QPushButton(QStringLiteral("开始生成"), this))
    , m_pProgressBar(new QProgressBar(this))
    , m_pSmoothBox(new QCheckBox(QStringLiteral("等高线平滑"), this))
    , m_pGenerateThread(new KVRUpDateProgressBarThread(this))
    , m_pProgressTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("等高线生成"));
    setFixedSize(600, 400);
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    m_pGuideEdit->setStyleSheet(
        QStringLiteral("QTextEdit{background:#f0f0f0;border:1px solid #828790;color:#555555;}"));
    m_pGuideEdit->setFocusPolicy(Qt::NoFocus);
    m_pGuideEdit->setReadOnly(true);
    m_pGuideEdit->setHtml(GuideText());
    // Without a range the validator still lets through negative numbers and unfinished input such
    // as "-", so SlotBeginGenerate has to test the value again.
    m_pIntervalEdit->setValidator(new QDoubleValidator(m_pIntervalEdit));
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->hide();
    m_pSmoothBox->setChecked(true);
    // Ten polls a second while a run goes on; SlotBeginGenerate starts the timer and
    // SlotGenerateFinished stops it.
    m_pProgressTimer->setInterval(100);

    auto* demRow = new QHBoxLayout();
    demRow->addWidget(m_pDemLabel);
    demRow->addWidget(m_pDemPathEdit);
    demRow->addWidget(m_pOpenButton);
    auto* outRow = new QHBoxLayout();
    outRow->addWidget(m_pOutLabel);
    outRow->addWidget(m_pOutPathEdit);
    outRow->addWidget(m_pSaveButton);
    auto* intervalRow = new QHBoxLayout();
    intervalRow->addWidget(m_pIntervalLabel);
    intervalRow->addWidget(m_pIntervalEdit);
    intervalRow->addWidget(m_pSmoothBox);
    intervalRow->addWidget(m_pBaseLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGuideEdit);
    layout->addLayout(demRow);
    layout->addLayout(outRow);
    layout->addLayout(intervalRow);
    layout->addWidget(m_pProgressBar);
    layout->addWidget(m_pStartButton);

    // The default connection type delivers this in the dialog's own thread even when a worker
    // emits it, so the slot may touch widgets and layers.
    connect(m_pGenerateThread, &KVRUpDateProgressBarThread::SignalContourGenerateFinished, this,
            &KVRContourGenerateDialog::SlotGenerateFinished);
    connect(m_pStartButton, &QPushButton::released, this, &KVRContourGenerateDialog::SlotBeginGenerate);
    connect(m_pOpenButton, &QPushButton::released, this, &KVRContourGenerateDialog::SlotOpenData);
    connect(m_pSaveButton, &QPushButton::released, this, &KVRContourGenerateDialog::SlotSaveData);
    connect(m_pProgressTimer, &QTimer::timeout, this, &KVRContourGenerateDialog::SlotUpDateProgressBar);
}

KVRContourGenerateDialog::~KVRContourGenerateDialog()
{
    // Closing has waited already; this covers a parent deleted while a run goes on.
    if (m_pSmoothThread) {
        // Signals are cut before the wait, so the end of a run calls no slot of a dialog that is
        // being torn down. The wait itself is needed because the threads are children of the
        // dialog, and Qt aborts when a running QThread is destroyed.
        m_pSmoothThread->disconnect(this);
        m_pSmoothThread->RequestStop(true);
        m_pSmoothThread->wait();
    }
    m_pGenerateThread->disconnect(this);
    m_pGenerateThread->wait();
}

void KVRContourGenerateDialog::SlotOpenData()
{
    // The offered filters all have three-letter extensions, which SlotSaveData relies on when it
    // derives the output name.
    const QString path = KVRPrompt::GetOpenFileName(
        this, QStringLiteral("打开"), GetLastOpenFilePath(),
        QStringLiteral("支持格式(*.tif *.grd *.img);;tif文件(*.tif);;grd文件(*.grd);;img文件(*.img)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    m_pDemPathEdit->setText(path);
}

void KVRContourGenerateDialog::SlotSaveData()
{
    const QString shpFilter = QString::fromUtf8(kShpFilter);
    const QString kmlFilter = QString::fromUtf8(kKmlFilter);
    // Cuts the dot and three letters: "hill.tif" becomes "hill" and the suggestion
    // "hill_Contour.shp". With no elevation file chosen the name is empty, chop leaves it so, and
    // "_Contour.shp" is suggested.
    QString demName = QFileInfo(m_pDemPathEdit->text()).fileName();
    demName.chop(4);
    QString selectedFilter = shpFilter;
    QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("等高线生成"),
                                              GetLastOpenFilePath() + "/" + demName + QStringLiteral("_Contour.shp"),
                                              shpFilter + ";;" + kmlFilter, &selectedFilter);
    if (path.isEmpty())
        return;
    // The desktop's save dialog adds the chosen filter's extension to a bare name.
    const QString suffix = KVRFileTool::GetSuffix(path);
    // A bare "out" with the KML filter chosen becomes "out.kml". "out.SHP" loses its three-letter
    // suffix, keeps the dot and becomes "out.shp".
    if (suffix.isEmpty())
        path += selectedFilter == kmlFilter ? QStringLiteral(".kml") : QStringLiteral(".shp");
    // The shapefile writer names its files ".shp", ".dbf", ...: an upper-case ".SHP" would
    // name a file that never appears, and miss the existing one it overwrites.
    else if (suffix.compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0)
        path = path.left(path.size() - suffix.size()) + QStringLiteral("shp");
    SetLastOpenFilePath(path);
    m_pOutPathEdit->setText(path);
}

void KVRContourGenerateDialog::SlotBeginGenerate()
{
    const QString outPath = m_pOutPathEdit->text();
    const QString demPath = m_pDemPathEdit->text();
    const auto refuse = [this](const QString& text) { KVRPrompt::Information(this, QStringLiteral("提示"), text); };
    // An existing output is refused here even if the user agreed to overwrite it in the save
    // dialog. The check comes at the start of the run, since the file may have appeared after the
    // path was chosen.
    if (outPath.isEmpty() || QFileInfo::exists(outPath)) {
        refuse(QStringLiteral("未选择保存路径，或者已存在同名文件，请重新选择"));
        return;
    }
    if (demPath.isEmpty() || !QFileInfo(demPath).isFile()) {
        refuse(QStringLiteral("未选择文件，或者文件不存在，请重新选择"));
        return;
    }
    // Text that is not a number converts to 0 and is refused together with zero and negative
    // intervals.
    const double interval = m_pIntervalEdit->text().toDouble();
    // NaN fails the comparison too.
    if (!(interval > 0.0)) {
        refuse(QStringLiteral("等高线间距必须大于0！"));
        return;
    }
    // The inputs must be in place before start(), because the worker may read them as soon as it
    // runs.
    m_pGenerateThread->m_strOutPath = outPath;
    m_pGenerateThread->m_strDemPath = demPath;
    m_pGenerateThread->m_dInterval = interval;
    // Back to zero by hand, as SlotUpDateProgressBar only ever raises the bar.
    m_pProgressBar->setValue(0);
    m_pGenerateThread->start(QThread::InheritPriority);
    m_pProgressTimer->start();
    // Locked so that neither a second start nor a changed option can reach the run.
    // SlotGenerateFinished therefore finds the smoothing box as it was at the start.
    m_pStartButton->setEnabled(false);
    m_pSmoothBox->setEnabled(false);
    m_pIntervalEdit->setEnabled(false);
    emit SignalRecordUserOperation(QStringLiteral("0095"), QString(), QString());
}

// The bar stays hidden until the first tick. The worker's progress is a fraction, so 0.427 gives
// 42.7 and the bar shows 42; a reading below the current value is ignored, which keeps the bar
// from moving back.
void KVRContourGenerateDialog::SlotUpDateProgressBar()
{
    if (m_pProgressBar->isHidden())
        m_pProgressBar->show();
    const float percent = EKC::EKReadProgress(m_pGenerateThread->m_fProgress) * 100.0f;
    if (percent > float(m_pProgressBar->value()))
        m_pProgressBar->setValue(int(percent));
}

// Adds the file to the scene's layers but keeps it invisible, so it is not drawn while its
// features are being changed. Returns null without an engine or scene, or when the file cannot be
// added; callers must check for it.
EKC::EKLayer* KVRContourGenerateDialog::OpenHidden(const QString& strPath)
{
    if (!m_pEngine || !m_pEngine->scene)
        return nullptr;
    EKC::EKLayer* layer =
        m_pEngine->scene->GetLayers()->AddLayer(EKC::EKString(strPath.toLocal8Bit().constData()), "", 0);
    if (layer)
        layer->SetVisible(false);
    return layer;
}

// Works on the written file by loading it as a layer, rewriting the field and saving it, for
// example "100, 200" to "100_200". It borrows m_pResultLayer for the duration.
void KVRContourGenerateDialog::RepairLayerAttribute(const QString& strPath)
{
    m_pResultLayer = OpenHidden(strPath);
    if (!m_pResultLayer)
        return;
    EKC::EKFeatureArray features;
    m_pResultLayer->GetAllFeature(features, false);
    const EKC::EKString field("LAYER");
    for (int i = 0; i < features.GetSize(); ++i) {
        EKC::EKFeature* feature = features[i];
        // A missing feature and a feature without the field both end up as -1 and are skipped.
        const int index = feature ? feature->GetFieldIndex(field) : -1;
        if (index < 0)
            continue;
        QString text = QString::fromLocal8Bit(feature->GetString(index).Cstr());
        text.replace(QStringLiteral(", "), QStringLiteral("_"));
        // The text goes back in the local 8-bit encoding it was read in, so other characters
        // survive the replacement.
        feature->SetValue(index, EKC::EKVariant(EKC::EKString(text.toLocal8Bit().constData())));
        feature->SetNeedRebuildRenderer(true);
        feature->MarkModifyFlag(2);
    }
    KVRLayerTool tool(m_pEngine);
    // A failed save is only logged. The layer is removed all the same and the run goes on with the
    // file as it is.
    if (!tool.SaveLayer(m_pResultLayer))
        qWarning() << "contour attributes not saved to" << strPath;
    tool.RemoveLayer(m_pResultLayer);
    // Must be null again: SlotGenerateFinished takes a null result layer to mean that the output
    // is handed over by its path.
    m_pResultLayer = nullptr;
}

// The repair comes first because it rewrites the file and unloads it; only then may smoothing load
// the same file again. The question box runs its own event loop, so smoothing can finish while the
// user is still deciding.
void KVRContourGenerateDialog::SlotGenerateFinished()
{
    const QString outPath = m_pOutPathEdit->text();
    if (KVRFileTool::GetSuffix(outPath).compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0)
        RepairLayerAttribute(outPath);
    if (m_pSmoothBox->isChecked()) {
        m_pResultLayer = OpenHidden(outPath);
        m_pSmoothThread = new KVRSetContoursLinesSmoothThread(m_pResultLayer, this);
        // Connected before the start, so a quick run cannot finish unseen.
        connect(m_pSmoothThread, &QThread::finished, this, &KVRContourGenerateDialog::SlotSetContoursLinesSmoothFinished);
        m_pSmoothThread->start(QThread::InheritPriority);
    }
    // Stopped before the question box opens, or ticks would go on behind it. The last poll may
    // have been below the end, hence the explicit 100.
    m_pProgressTimer->stop();
    m_pProgressBar->setValue(100);

    QMessageBox box(this);
    box.setWindowFlags(Qt::Drawer);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(QStringLiteral("生成完毕，是否打开数据？"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    // Any other answer leaves m_bShowAfterSmoothing false, so a smoothing run still going ends
    // with a save but without showing the layer.
    if (KVRPrompt::Exec(box) != box.button(QMessageBox::Yes))
        return;
    // Without smoothing no layer was kept, and the tree gets the file path instead of a ready
    // layer.
    if (!m_pResultLayer) {
        emit SignalAddGenerateLayerToTree(QStringList{outPath});
        return;
    }
    // The renderer must not read lines the smoothing thread is changing.
    if (m_pSmoothThread && !m_pSmoothThread->isFinished())
        m_bShowAfterSmoothing = true;
    else
        ShowResultLayer();
}

// Needs a non-null m_pResultLayer and a smoothing thread that has stopped; the callers check both.
// The flag is cleared first, so a finish slot delivered later does not hand the layer over a
// second time.
void KVRContourGenerateDialog::ShowResultLayer()
{
    m_bShowAfterSmoothing = false;
    m_pResultLayer->SetVisible(true);
    emit SignalAddGenerateLayerToTree(m_pResultLayer);
}

// Saves before showing, so the file already has the smoothed lines when the tree receives the
// layer. If the user has not answered yet, the flag is false and SlotGenerateFinished shows the
// layer itself.
void KVRContourGenerateDialog::SlotSetContoursLinesSmoothFinished()
{
    if (m_pResultLayer && !KVRLayerTool(m_pEngine).SaveLayer(m_pResultLayer))
        qWarning() << "smoothed contours not saved to" << m_pOutPathEdit->text();
    if (m_pSmoothThread && m_pSmoothThread->isRunning()) {
        m_pSmoothThread->quit();
        m_pSmoothThread->wait();
    }
    if (m_bShowAfterSmoothing && m_pResultLayer)
        ShowResultLayer();
}

// Takes a fraction, 0.25 for 25 percent. Unlike the polled progress it can also move the bar back.
void KVRContourGenerateDialog::SlotSetContoursLinesSmoothProcess(float fProcess)
{
    m_pProgressBar->setValue(int(fProcess * 100.0f));
}

// Only the Ok button counts as consent; whatever else ends the box means staying.
bool KVRContourGenerateDialog::AskLeave(const QString& strText)
{
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(strText);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("继续退出"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取 消"));
    return KVRPrompt::Exec(box) == box.button(QMessageBox::Ok);
}

// Returns false only if the user chose to stay. Both waits block the calling thread, so the window
// does not react until the worker is done.
bool KVRContourGenerateDialog::ConfirmClose()
{
    if (m_pGenerateThread->isRunning()) {
        if (!AskLeave(QStringLiteral("当前正在生成等高线请稍后退出！点击继续退出会释放资源后自动关闭当前窗口，点击取消返回。")))
            return false;
        // The generator cannot be interrupted: this waits for its end.
        m_pGenerateThread->quit();
        m_pGenerateThread->wait();
        return true;
    }
    if (m_pSmoothThread && m_pSmoothThread->isRunning()) {
        if (!AskLeave(QStringLiteral("等高线平滑尚未结束请稍后退出！点击继续退出会无法保存等高线平滑效果，点击取消返回。")))
            return false;
        // Cut before the stop is requested, so the end of an abandoned run does not save
        // half-smoothed lines over the output.
        disconnect(m_pSmoothThread, &QThread::finished, this,
                   &KVRContourGenerateDialog::SlotSetContoursLinesSmoothFinished);
        m_pSmoothThread->RequestStop(true);
        m_pSmoothThread->wait();
        // A layer still hidden has not been handed to the tree, so this dialog has to settle what
        // becomes of it.
        if (m_pResultLayer && !m_pResultLayer->IsVisible()) {
            // A pending "确定" still gets the layer, as it would have been shown at once.
            if (m_bShowAfterSmoothing)
                ShowResultLayer();
            else
                KVRLayerTool(m_pEngine).RemoveLayer(m_pResultLayer);
            // Dropped in both cases: the layer now belongs to the tree's display or has been
            // removed from the scene.
            m_pResultLayer = nullptr;
        }
        return true;
    }
    return true;
}

// The base handler is not called, since it would go through reject() and could ask the user twice.
void KVRContourGenerateDialog::closeEvent(QCloseEvent* event)
{
    if (ConfirmClose())
        accept();
    else
        event->ignore();
}

// Escape arrives here. Leaving also ends in accept(), so the result code does not tell a cancelled
// dialog from a finished one.
void KVRContourGenerateDialog::reject()
{
    if (ConfirmClose())
        accept();
}

} // namespace KVR
