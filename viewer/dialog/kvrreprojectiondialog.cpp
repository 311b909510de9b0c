/*
 * Lets the user pick a raster or vector file, an output path and a target projection, then
 * converts the file on a worker thread. The slots build on each other: the output picker needs an
 * input, the target picker needs an output, and starting checks all three again. Progress and
 * cancellation travel through static values of KVRReprojectionThread, which the timer slot polls
 * and the closing paths set, while the result arrives as a signal. StopWorker() blocks until the
 * thread has ended, so the cancel flag is raised before it whenever a conversion is to be
 * abandoned.
 */
#include "dialog/kvrreprojectiondialog.h"

#include "dialog/kvrdialogplacement.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvrsetprojectiondialog.h"
#include "thread/kvrreprojectionthread.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrtextedit.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

namespace {

const int kWidth = 435;
const int kHeight = 590;
// Goes out with both operation records this dialog emits itself; the second argument tells them
// apart, 01 for a start and 03 for a cancel.
const char* const kRecord = "0218";
const char* const kProgressLabel = "转换进度";

void Inform(QWidget* parent, const QString& text)
{
    KVRPrompt::Information(parent, QStringLiteral("提示"), text);
}

QHBoxLayout* Row(QWidget* first, QWidget* second)
{
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    return row;
}

} // namespace

KVRReprojectionDialog::KVRReprojectionDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pWorker(new KVRReprojectionThread(this))
    , m_pTimer(new QTimer(this))
    , m_pInputPathEdit(new KVREnteredLineEdit(this))
    , m_pInputButton(new KVRPushButton(QStringLiteral("..."), this))
    , m_pSourceProjectionText(new KVRTextEdit(this))
    , m_pOutputPathEdit(new KVREnteredLineEdit(this))
    , m_pOutputButton(new KVRPushButton(QStringLiteral("..."), this))
    , m_pTargetButton(new KVRPushButton(QStringLiteral("目标投影设置"), this))
    , m_pTargetProjectionText(new KVRTextEdit(this))
    , m_pProgressBar(new KVRProgressBar(this))
    , m_pStartButton(new KVRPushButton(QStringLiteral("转换"), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
{
    SetTitle(QStringLiteral("投影转换"));
    setFixedSize(kWidth, kHeight);
    KVRDialogPlacement::PlaceCentred(this, kWidth, kHeight);

    for (KVREnteredLineEdit* edit : {m_pInputPathEdit, m_pOutputPathEdit})
        edit->setReadOnly(true);
    for (KVRTextEdit* text : {m_pSourceProjectionText, m_pTargetProjectionText})
        text->setReadOnly(true);
    m_pTargetButton->setFixedWidth(120);
    m_pProgressBar->hide();

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(new KVRLabel(QStringLiteral("请选择需要转换的数据："), this));
    layout->addLayout(Row(m_pInputPathEdit, m_pInputButton));
    layout->addSpacing(5);
    layout->addWidget(new KVRLabel(QStringLiteral("当前坐标系："), this));
    layout->addWidget(m_pSourceProjectionText);
    layout->addSpacing(5);
    layout->addWidget(new KVRLabel(QStringLiteral("请选择输出路径"), this));
    layout->addLayout(Row(m_pOutputPathEdit, m_pOutputButton));
    layout->addSpacing(5);
    layout->addLayout(Row(new KVRLabel(QStringLiteral("请选择希望转换的目标投影"), this), m_pTargetButton));
    layout->addWidget(m_pTargetProjectionText);
    layout->addWidget(m_pProgressBar);
    layout->addSpacing(5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pStartButton);
    buttons->addWidget(m_pCancelButton);
    layout->addLayout(buttons);
    AddContentLayout(layout);

    connect(m_pInputButton, &QPushButton::released, this, &KVRReprojectionDialog::SlotChooseInputFile);
    connect(m_pOutputButton, &QPushButton::released, this, &KVRReprojectionDialog::SlotChooseOutputFile);
    connect(m_pTargetButton, &QPushButton::released, this, &KVRReprojectionDialog::SlotChooseTargetProjection);
    connect(m_pStartButton, &QPushButton::released, this, &KVRReprojectionDialog::SlotStartReprojection);
    connect(m_pCancelButton, &QPushButton::released, this, &KVRReprojectionDialog::SlotCancel);
    // The timer runs during a conversion only: SlotStartReprojection() starts it, and the result
    // slot or BeforeClose() stops it.
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, &KVRReprojectionDialog::SlotTimerUpdate);
    connect(m_pWorker, &KVRReprojectionThread::SignalReprojectionResult, this,
            &KVRReprojectionDialog::SlotReprojectionResult);
}

KVRReprojectionDialog::~KVRReprojectionDialog()
{
    // The worker is a child of the dialog and would be deleted with it. Destroying a QThread that
    // is still running aborts the program, so the thread has to end here first.
    if (m_pWorker->isRunning()) {
        KVRReprojectionThread::CancelRequest() = true;
        StopWorker();
    }
}

void KVRReprojectionDialog::StopWorker()
{
    if (!m_pWorker->isRunning())
        return;
    // quit() matters only to a thread with an event loop and requestInterruption() only to code
    // that asks for it, so how long wait() blocks depends on the conversion noticing a request.
    // There is no timeout, and the calling thread stands still meanwhile.
    m_pWorker->requestInterruption();
    m_pWorker->quit();
    m_pWorker->wait();
}

void KVRReprojectionDialog::SlotChooseInputFile()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开测试"), GetLastOpenFilePath(),
                                                    QStringLiteral("支持格式(*.tif *.tiff *.img *.shp *.dxf)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(KVRFileTool::GetFileDir(path));
    QString projection;
    KVRLayerTool::GetFileProjection(path, projection);
    // A rejected file leaves the earlier input path and projection text as they were.
    if (projection.isEmpty()) {
        Inform(this, QStringLiteral("您选择的文件不包含投影信息，无法转换，请检查数据。"));
        return;
    }
    m_pInputPathEdit->setText(path);
    m_pSourceProjectionText->setPlainText(projection);
}

void KVRReprojectionDialog::SlotChooseOutputFile()
{
    if (m_pInputPathEdit->text().isEmpty()) {
        Inform(this, QStringLiteral("请选择输入文件"));
        return;
    }
    // The save filter offers just the input's suffix: .shp gives 支持格式(*.shp). The value is kept in
    // a member because the operation records carry it too.
    m_strInputSuffix = KVRFileTool::GetDotSuffix(m_pInputPathEdit->text());
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存"), GetLastOpenFilePath(),
                                                    QStringLiteral("支持格式(*%1)").arg(m_strInputSuffix));
    if (path.isEmpty())
        return;
    m_pOutputPathEdit->setText(path);
    SetLastOpenFilePath(KVRFileTool::GetFileDir(path));
}

void KVRReprojectionDialog::SlotChooseTargetProjection()
{
    if (m_pOutputPathEdit->text().isEmpty()) {
        Inform(this, QStringLiteral("请选择输出文件"));
        return;
    }
    // show() returns at once, so the choice arrives later through the signal, which writes the
    // projection straight into the target text. Operation records of the inner dialog are passed
    // on as if they were this dialog's own.
    auto* pDialog = new KVRSetProjectionDialog(this);
    pDialog->SetDialogMode(1);
    connect(pDialog, &KVRSetProjectionDialog::SignalProjection, m_pTargetProjectionText, &KVRTextEdit::setPlainText);
    connect(pDialog, &KVRBaseDialog::SignalRecordUserOperation, this, &KVRBaseDialog::SignalRecordUserOperation);
    pDialog->show();
}

void KVRReprojectionDialog::SlotStartReprojection()
{
    if (m_pInputPathEdit->text().isEmpty()) {
        Inform(this, QStringLiteral("请选择输入文件"));
        return;
    }
    if (m_pOutputPathEdit->text().isEmpty()) {
        Inform(this, QStringLiteral("请选择输出文件"));
        return;
    }
    if (m_pTargetProjectionText->toPlainText().isEmpty()) {
        Inform(this, QStringLiteral("请选择目标投影"));
        return;
    }
    m_pStartButton->hide();
    m_pCancelButton->hide();
    m_pProgressBar->SetFinished(QStringLiteral("准备开始投影转换，请稍等"));
    // The worker must be idle before its inputs change, and the shared cancel flag must be lowered
    // before start(): a conversion abandoned earlier leaves it true, and the new one would begin
    // with cancellation already requested.
    StopWorker();
    m_pWorker->SetInputPath(m_pInputPathEdit->text());
    m_pWorker->SetSourceProjection(m_pSourceProjectionText->toPlainText());
    m_pWorker->SetOutputPath(m_pOutputPathEdit->text());
    m_pWorker->SetTargetProjection(m_pTargetProjectionText->toPlainText());
    m_pWorker->SetProgressFunc(&KVRReprojectionThread::Progress);
    KVRReprojectionThread::CancelRequest() = false;
    m_pWorker->start();
    m_pTimer->start();
    emit SignalRecordUserOperation(QString::fromLatin1(kRecord), QStringLiteral("01"), m_strInputSuffix);
}

void KVRReprojectionDialog::SlotCancel()
{
    emit SignalRecordUserOperation(QString::fromLatin1(kRecord), QStringLiteral("03"), m_strInputSuffix);
    close();
}

void KVRReprojectionDialog::SlotTimerUpdate()
{
    // Zero means that no progress has been reported yet, so the waiting text stays in place. A
    // fraction of 0.25 shows as 25 percent.
    const double dFraction = KVRReprojectionThread::Fraction();
    if (dFraction > 0.0)
        m_pProgressBar->SetPercentValue(QString::fromUtf8(kProgressLabel), dFraction * 100.0);
}

void KVRReprojectionDialog::SlotReprojectionResult(bool bResult)
{
    // The signal can arrive just before the thread has finished, so the rest is waited out here.
    // Afterwards BeforeClose() finds nothing running and has no reason to ask.
    StopWorker();
    m_pTimer->stop();
    m_pProgressBar->SetPercentValue(QString::fromUtf8(kProgressLabel), 100.0);
    // Reset for the next run, whose first timer ticks would otherwise show this run's last value.
    KVRReprojectionThread::Fraction() = 0.0;
    if (!bResult) {
        Inform(this, QStringLiteral("目标文件投影转换失败"));
        // A failed run keeps the dialog open with its paths and projections, so the user can
        // change something and try again.
        m_pStartButton->show();
        m_pCancelButton->show();
        return;
    }
    hide();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("目标文件投影转换成功！"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setWindowFlags(Qt::Drawer);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("打开文件所在位置"));
    box.button(QMessageBox::No)->setText(QStringLiteral("确定"));
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    if (KVRPrompt::Exec(box) == box.button(QMessageBox::Yes))
        QDesktopServices::openUrl(QUrl::fromLocalFile(KVRFileTool::GetFileDir(m_pOutputPathEdit->text())));
    close();
}

bool KVRReprojectionDialog::BeforeClose()
{
    if (!m_pWorker->isRunning())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("注意"),
                    QStringLiteral("当前正在进行投影转换请稍后退出！点击继续退出会自动关闭当前窗口，点击取消返回。"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("继续退出"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取 消"));
    if (KVRPrompt::Exec(box) != box.button(QMessageBox::Ok))
        return false;
    // Disconnected before the wait, so a result emitted while the thread winds down does not bring
    // up a success or failure message in a closing dialog. The flag goes up before StopWorker()
    // because that call blocks.
    disconnect(m_pWorker, &KVRReprojectionThread::SignalReprojectionResult, this,
               &KVRReprojectionDialog::SlotReprojectionResult);
    KVRReprojectionThread::CancelRequest() = true;
    StopWorker();
    m_pTimer->stop();
    return true;
}

} // namespace KVR
