/*
 * Common base for photo dialogs that scan a folder in a worker thread and show the result in a
 * table. A scan clears the old results, starts the thread and sends the request by signal; the
 * model answers with a count and progress values, which return to the GUI thread the same way.
 * ShowPicInfoList and FinishTrack stop the thread once results are there. The table m_pPicTable
 * has to be set before scanning, listing or laying out, as the constructor here does not create
 * it.
 */
#include "dialog/kvrphototooldialog.h"

#include "dialog/kvrprompt.h"
#include "model/kvrpicmodel.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace KVR {

namespace {

const char* const kTip = "提示";

} // namespace

// Model and thread get no parent: an object with a parent cannot be moved to another thread, and
// both may have to outlive the dialog.
KVRPhotoToolDialog::KVRPhotoToolDialog(KVREngine* pEngine, const QString& strTitle, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pModel(new KVRPicModel(pEngine))
    , m_pThread(new QThread)
{
    setModal(false);
    setWindowTitle(strTitle);
    SetTitle(strTitle);
    // Arguments of queued signals are copied through Qt's meta types, so these are registered
    // before any signal crosses the threads.
    RegisterPicModelMetaTypes();
    m_pModel->moveToThread(m_pThread);

    m_pProgressBar = new KVRProgressBar(this);
    // The model lives in the worker thread, so this call is queued and runs there, while the two
    // connections below deliver to the GUI thread.
    connect(this, &KVRPhotoToolDialog::SignalGetPicInfo, m_pModel, &KVRPicModel::GetPicInfo);
    connect(m_pModel, &KVRPicModel::SignalSetPicCount, this, &KVRPhotoToolDialog::SlotSetPicCount);
    connect(m_pModel, &KVRPicModel::SignalProgressValue, this, &KVRPhotoToolDialog::SlotProgressValue);
}

KVRPhotoToolDialog::~KVRPhotoToolDialog()
{
    // The model may still be inside a job: both go only once the thread has finished.
    KVRPicModel* model = m_pModel;
    QThread* thread = m_pThread;
    const bool removeTemp = m_bRemoveTempWhenFinished;
    // The flag is shared by the copies of the lambda, so model and thread are deleted once even if
    // both the finished signal and the direct call reach it.
    auto released = std::make_shared<bool>(false);
    auto release = [model, thread, removeTemp, released] {
        if (*released)
            return;
        *released = true;
        // The finished signal comes shortly before the thread has really ended, so the wait is
        // needed before deleting.
        thread->wait();
        if (removeTemp)
            model->RemoveTempFolder();
        delete model;
        delete thread;
    };
    if (thread->isRunning()) {
        // Called directly and not by signal, since a queued call would have to wait for the very
        // job it is meant to stop.
        model->SetStopFlag();
        QObject::connect(thread, &QThread::finished, thread, release, Qt::QueuedConnection);
        thread->quit();
        // Still busy: the dialog goes now, and the queued release follows through the event loop
        // of the thread that created the QThread object.
        if (thread->isRunning())
            return;
    }
    release();
}

void KVRPhotoToolDialog::SlotSetPicCount(int nPicCount)
{
    // A count of zero or less means that the folder holds no photos, so the worker is stopped and
    // the user told.
    if (nPicCount > 0) {
        m_pProgressBar->setRange(0, nPicCount);
        return;
    }
    StopThread();
    Inform(QStringLiteral("该文件夹下没有照片！"));
}

void KVRPhotoToolDialog::SlotProgressValue(int nProgress)
{
    m_pProgressBar->setValue(nProgress);
}

void KVRPhotoToolDialog::PlaceDialog(int nWidth, int nHeight)
{
    setFixedSize(nWidth, nHeight);
    // Centred on the parent's width but on the screen's free height. With a parent 1280 wide and a
    // dialog of 600, x is 340; without a parent x is 0.
    const int parentWidth = parentWidget() ? parentWidget()->width() : nWidth;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopHeight = screen ? screen->availableGeometry().height() : nHeight;
    move((parentWidth - nWidth) / 2, (desktopHeight - nHeight) / 2);
}

void KVRPhotoToolDialog::SetContent(QLayout* pContent)
{
    pContent->setContentsMargins(10, 10, 10, 10);
    pContent->setSpacing(10);
    AddContentLayout(pContent);
}

// The edit comes back through the reference and the button as the result, so the caller can
// connect it. The edit is disabled, so its path changes only through a dialog.
KVRPushButton* KVRPhotoToolDialog::AddPathRow(QGridLayout* pGrid, int nRow, const QString& strLabel,
                                              KVREnteredLineEdit*& pEdit)
{
    pEdit = new KVREnteredLineEdit(this);
    pEdit->setEnabled(false);
    auto* button = new KVRPushButton(QStringLiteral("..."), this);
    pGrid->addWidget(new KVRLabel(strLabel, this), nRow, 0);
    pGrid->addWidget(pEdit, nRow, 1);
    pGrid->addWidget(button, nRow, 2);
    return button;
}

QTableWidget* KVRPhotoToolDialog::NewTable(const QStringList& headers, const QList<int>& widths)
{
    auto* table = new QTableWidget(0, headers.size(), this);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths[column]);
    // An empty width list keeps the default widths and leaves the last column unstretched.
    if (!widths.isEmpty())
        table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void KVRPhotoToolDialog::SetTableContent(std::initializer_list<QLayout*> rows, KVRPushButton* pAction)
{
    auto* content = new QVBoxLayout;
    for (QLayout* row : rows)
        content->addLayout(row);
    content->addWidget(m_pPicTable);
    content->addWidget(m_pProgressBar);
    content->addLayout(ButtonRow(pAction));
    SetContent(content);
}

QHBoxLayout* KVRPhotoToolDialog::ButtonRow(KVRPushButton* pAction)
{
    auto* cancel = new KVRPushButton(QStringLiteral("取消"), this);
    connect(cancel, &QPushButton::released, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(pAction);
    row->addSpacing(50);
    row->addWidget(cancel);
    row->addStretch();
    return row;
}

QString KVRPhotoToolDialog::ChooseFolder()
{
    const QString folder = KVRPrompt::GetExistingDirectory(this, QStringLiteral("打开"), GetLastOpenFilePath());
    if (!folder.isEmpty())
        SetLastOpenFilePath(folder);
    return folder;
}

QString KVRPhotoToolDialog::ChooseFile(const QString& strCaption, const QString& strFilter)
{
    const QString path = KVRPrompt::GetOpenFileName(this, strCaption, GetLastOpenFilePath(), strFilter);
    if (!path.isEmpty())
        SetLastOpenFilePath(path);
    return path;
}

QString KVRPhotoToolDialog::ChooseSaveFile(const QString& strCaption, const QString& strFilter)
{
    const QString path = KVRPrompt::GetSaveFileName(this, strCaption, GetLastOpenFilePath(), strFilter);
    if (!path.isEmpty())
        SetLastOpenFilePath(path);
    return path;
}

// Cancelling leaves folder, edit and the current list as they were. True means only that a scan
// was requested; its results arrive later by signal.
bool KVRPhotoToolDialog::ScanChosenFolder(KVREnteredLineEdit* pEdit, QString& strFolder, FileInfoType euInfoType)
{
    const QString folder = ChooseFolder();
    if (folder.isEmpty())
        return false;
    strFolder = folder;
    pEdit->setText(folder);
    StartScan(folder, euInfoType);
    return true;
}

bool KVRPhotoToolDialog::ChooseSavePath(const QString& strCaption, const QString& strFilter, KVREnteredLineEdit* pEdit,
                                        QString& strPath)
{
    const QString path = ChooseSaveFile(strCaption, strFilter);
    if (path.isEmpty())
        return false;
    strPath = path;
    pEdit->setText(path);
    return true;
}

void KVRPhotoToolDialog::StartScan(const QString& strFolder, FileInfoType euInfoType)
{
    m_pPicTable->setRowCount(0);
    m_listPicInfo.clear();
    m_pProgressBar->SetCountRange(QStringLiteral("进度"), 0);
    // The request may be sent before the worker's event loop is up, because it waits in the queue.
    // Starting a thread that already runs does nothing.
    StartThread();
    emit SignalGetPicInfo(strFolder, euInfoType);
}

void KVRPhotoToolDialog::StartThread()
{
    m_pThread->start();
}

void KVRPhotoToolDialog::StopThread()
{
    // quit() takes effect only when the current job returns to the event loop. The wait blocks the
    // GUI for at most 2000 ms, so the thread may still be running afterwards.
    m_pThread->quit();
    m_pThread->wait(2000);
}

bool KVRPhotoToolDialog::IsThreadRunning() const
{
    return m_pThread->isRunning();
}

void KVRPhotoToolDialog::AbandonWork(bool bRemoveTemp)
{
    // Set before the wait, so that a job which checks the flag can end within it.
    m_pModel->SetStopFlag();
    StopThread();
    if (bRemoveTemp) {
        m_pModel->RemoveTempFolder();
        // A build still inside its first step makes its folder after this.
        m_bRemoveTempWhenFinished = true;
    }
}

bool KVRPhotoToolDialog::ConfirmAbandon(const QString& strText, const QString& strYes, const QString& strNo,
                                        bool bYesIsDefault, bool bRemoveTemp)
{
    // An idle worker still counts as running until StopThread is called, so handlers of finished
    // work must stop it or this question would appear for nothing.
    if (!IsThreadRunning())
        return true;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kTip), strText, QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(strYes, QMessageBox::AcceptRole);
    box.addButton(strNo, QMessageBox::RejectRole);
    if (bYesIsDefault)
        box.setDefaultButton(yes);
    // Closing the box in any other way counts as no, and the work goes on.
    if (KVRPrompt::Exec(box) != yes)
        return false;
    AbandonWork(bRemoveTemp);
    return true;
}

void KVRPhotoToolDialog::Inform(const QString& strText)
{
    KVRPrompt::Information(this, QString::fromUtf8(kTip), strText);
}

void KVRPhotoToolDialog::ShowPicInfoList(const QList<KVRPicInfo>& listPicInfo, const QString& strSummary,
                                         const std::function<QStringList(const KVRPicInfo&)>& columns,
                                         bool bCentreAll)
{
    StopThread();
    m_listPicInfo = listPicInfo;
    m_pProgressBar->setFormat(strSummary);
    m_pPicTable->setRowCount(listPicInfo.size());
    for (int i = 0; i < listPicInfo.size(); ++i) {
        // The callback supplies the cells after the running number, so the table needs one column
        // more than it returns. The first photo gets "1".
        const QStringList texts = QStringList{QString::number(i + 1)} + columns(listPicInfo[i]);
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 0 || bCentreAll)
                item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item, so the items are not deleted here.
            m_pPicTable->setItem(i, column, item);
        }
    }
}

void KVRPhotoToolDialog::FinishTrack(const PicTrackInfo& track, const QString& strKmzPath,
                                     const GenerateTrackParameter& parameter, const QString& strQuestion,
                                     const QString& strFailure)
{
    // The worker is asked to end first, because GenerateTrackFile is called directly and so runs
    // in the GUI thread, blocking it until the file is done.
    StopThread();
    m_pProgressBar->SetFinished(QStringLiteral("照片打包中。。。"));
    if (!m_pModel->GenerateTrackFile(track, strKmzPath, parameter)) {
        // After a failure the dialog stays open. After a success it closes whatever the answer,
        // which decides only whether the file is added to the scene.
        Inform(strFailure);
        return;
    }
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kTip), strQuestion, QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    if (KVRPrompt::Exec(box) == yes)
        emit SignalAddLayerToScene(QStringList{strKmzPath});
    close();
}

} // namespace KVR
