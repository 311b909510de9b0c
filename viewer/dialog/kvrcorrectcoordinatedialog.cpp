/*
 * Converts the longitude and latitude columns of a chosen workbook on a worker thread and writes
 * the result back through the same spreadsheet engine. Reading a file fills the table and the row
 * and column choices; starting a run copies the numbers out of the table and queues them to the
 * worker; its result signal returns to the dialog's thread, where the cells are written and the
 * workbook saved. The table, the path box and the open engine must all describe the same file from
 * reading to writing. The worker is stopped before the workbook is closed or the dialog destroyed.
 */
#include "dialog/kvrcorrectcoordinatedialog.h"

#include "dialog/kvrcorrectcoordinateworker.h"
#include "dialog/kvrdialogplacement.h"
#include "dialog/kvrprompt.h"
#include "tool/kvrweblink.h"
#include "tool/kvrworkbooktable.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>


namespace KVR {

namespace {

// The position in this array is the type number handed to the worker, so GCJ02->WGS84 is 1.
// Reordering the entries changes which number each label sends.
const char* const kMethods[] = {
    "WGS84->GCJ02（加偏）", "GCJ02->WGS84（纠偏）", "WGS84->BD09（84转百度）",
    "BD09->WGS84（百度转84）", "GCJ02->BD09", "BD09->GCJ02",
};

void Inform(QWidget* parent, const QString& text)
{
    KVRPrompt::Information(parent, QStringLiteral("提示"), text);
}

} // namespace

KVRCorrectCoordinateDialog::KVRCorrectCoordinateDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pWorker(std::make_unique<KVRCorrectCoordinateWorker>())
{
    // The tools tab opens it beside the main window rather than over it.
    setModal(false);
    setWindowTitle(QStringLiteral("坐标加偏纠偏"));
    SetTitle(QStringLiteral("坐标加偏纠偏"));
    setFixedSize(800, 430);
    KVRDialogPlacement::PlaceCentred(this, 800, 430);

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(10);
    m_pPathEdit = new KVREnteredLineEdit(this);
    // Disabled so that the path cannot be typed over: StartConversion and WriteResult read it back
    // from here and rely on it naming the workbook that was loaded.
    m_pPathEdit->setEnabled(false);
    m_pChooseButton = new KVRPushButton(QStringLiteral("选择"), this);
    m_pOverFileCheck = new KVRCheckBox(QStringLiteral("覆盖源文件"), this);
    m_pOverFileCheck->setChecked(true);
    fileRow->addWidget(new KVRLabel(QStringLiteral("请选择待处理的文件"), this));
    fileRow->addWidget(m_pPathEdit);
    fileRow->addWidget(m_pChooseButton);
    fileRow->addWidget(m_pOverFileCheck);

    m_pTable = new QTableWidget(this);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* choiceRow = new QHBoxLayout;
    m_pStartRowCombo = new KVRComboBox(this);
    m_pLonCombo = new KVRComboBox(this);
    m_pLatCombo = new KVRComboBox(this);
    m_pMethodCombo = new KVRComboBox(this);
    m_pMethodCombo->setMinimumWidth(170);
    // Six labels give the codes 0 to 5, stored as item data and read back by StartConversion.
    for (int code = 0; code < int(sizeof(kMethods) / sizeof(kMethods[0])); ++code)
        m_pMethodCombo->addItem(QString::fromUtf8(kMethods[code]), code);
    m_pMethodCombo->setCurrentIndex(0);
    const QList<QPair<QString, KVRComboBox*>> choices{{QStringLiteral("数据开始行"), m_pStartRowCombo},
                                                      {QStringLiteral("经度所在列"), m_pLonCombo},
                                                      {QStringLiteral("纬度所在列"), m_pLatCombo},
                                                      {QStringLiteral("转换方法"), m_pMethodCombo}};
    for (const auto& choice : choices) {
        choiceRow->addWidget(new KVRLabel(choice.first, this));
        choiceRow->addWidget(choice.second);
        choiceRow->addStretch(1);
    }
    m_pOverCoordinateCheck = new KVRCheckBox(QStringLiteral("覆盖源坐标"), this);
    m_pOverCoordinateCheck->setChecked(true);
    choiceRow->addWidget(m_pOverCoordinateCheck);

    auto* runRow = new QHBoxLayout;
    m_pProgressBar = new KVRProgressBar(this);
    m_pStartButton = new KVRPushButton(QStringLiteral("转换"), this);
    m_pHelpButton = new KVRPushButton(QStringLiteral("使用说明"), this);
    runRow->addWidget(m_pProgressBar);
    runRow->addSpacing(10);
    runRow->addWidget(m_pStartButton);
    runRow->addSpacing(10);
    runRow->addWidget(m_pHelpButton);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addLayout(fileRow);
    content->addWidget(m_pTable);
    content->addLayout(choiceRow);
    content->addLayout(runRow);
    AddContentLayout(content);

    m_pThread = new QThread(this);
    // A QObject with a parent cannot change threads, so the worker is created without one and
    // owned by the unique_ptr instead.
    m_pWorker->moveToThread(m_pThread);

    connect(m_pChooseButton, &QPushButton::released, this, &KVRCorrectCoordinateDialog::ChooseFile);
    connect(m_pStartButton, &QPushButton::released, this, &KVRCorrectCoordinateDialog::StartConversion);
    connect(m_pHelpButton, &QPushButton::released, this, [this] { KVRWebLink::Open(m_strHelpUrl); });
    // A result already queued when the dialog closes finds the worker stopped and is dropped.
    m_resultConnection = connect(m_pWorker.get(), &KVRCorrectCoordinateWorker::SignalCorrectResult, this,
                                 [this](const QList<QPointF>& points) {
                                     // The dialog is the connection's context, so a result emitted
                                     // on the worker's thread is queued and handled on the
                                     // dialog's own thread, where widgets may be touched.
                                     if (!m_pWorker->IsStopped())
                                         WriteResult(points);
                                 });
    connect(m_pWorker.get(), &KVRCorrectCoordinateWorker::SignalCorrectProgress, m_pProgressBar,
            &QProgressBar::setValue);
}

KVRCorrectCoordinateDialog::~KVRCorrectCoordinateDialog()
{
    // Has to happen in the destructor body: the worker member is destroyed right after it, and its
    // thread must have ended by then.
    StopWorker();
}

bool KVRCorrectCoordinateDialog::BeforeClose()
{
    // Disconnecting first keeps new results from arriving while the worker winds down; only then
    // can the workbook be closed without a write still to come.
    disconnect(m_resultConnection);
    StopWorker();
    // Already closed when WriteResult has saved and then closes the dialog.
    if (m_excelEngine.IsOpen())
        m_excelEngine.Close();
    return true;
}

// Stop() comes before quit() because quit() takes effect only when the running call returns to the
// thread's event loop, and wait() blocks the dialog until then. A second call finds the thread
// finished and skips the wait.
void KVRCorrectCoordinateDialog::StopWorker()
{
    m_pWorker->Stop();
    if (m_pThread->isRunning()) {
        m_pThread->quit();
        m_pThread->wait();
    }
}

bool KVRCorrectCoordinateDialog::ReadExcelToTable(const QString& strPath)
{
    return ReadWorkbookToTable(m_excelEngine, strPath, m_pTable, WorkbookAfterRead::KeepOpen);
}

void KVRCorrectCoordinateDialog::ChooseFile()
{
    const QString path = ChooseWorkbookFile(this, m_pPathEdit, m_pProgressBar);
    // No file was chosen, so the loaded table and choices stay as they are.
    if (path.isEmpty())
        return;
    if (ReadExcelToTable(path)) {
        m_pProgressBar->SetFinished(QStringLiteral("Excel文件读取完成"));
        FillChoices();
        return;
    }
    // Rows of the previous file must not be converted into this one.
    m_pTable->setRowCount(0);
    m_pTable->setColumnCount(0);
    // With no rows or columns left the three choices become empty, so HasChoices refuses a start
    // until a file has been read.
    FillChoices();
    Inform(this, QStringLiteral("打开Excel失败，请确认是否正确安装Microsoft Office！"));
}

// Choices carry 1-based table numbers as item data: CollectPoints subtracts 1 for the table
// widget, while WriteCells adds them to the sheet offsets.
void KVRCorrectCoordinateDialog::FillChoices()
{
    for (KVRComboBox* combo : {m_pStartRowCombo, m_pLonCombo, m_pLatCombo})
        combo->clear();
    for (int row = 1; row <= m_pTable->rowCount(); ++row)
        m_pStartRowCombo->addItem(QStringLiteral("第%1行").arg(row), row);
    for (int column = 1; column <= m_pTable->columnCount(); ++column) {
        m_pLonCombo->addItem(QStringLiteral("第%1列").arg(column), column);
        m_pLatCombo->addItem(QStringLiteral("第%1列").arg(column), column);
    }
    // A combo box selects its first item when filled from empty. Resetting to -1 forces a
    // deliberate choice, which HasChoices checks.
    for (KVRComboBox* combo : {m_pStartRowCombo, m_pLonCombo, m_pLatCombo})
        combo->setCurrentIndex(-1);
}

// Reports only the first missing choice. The method is not checked, as the constructor preselects
// its first entry.
bool KVRCorrectCoordinateDialog::HasChoices()
{
    const QPair<KVRComboBox*, const char*> choices[] = {{m_pStartRowCombo, "请选择开始行"},
                                                        {m_pLonCombo, "请选择经度所在列"},
                                                        {m_pLatCombo, "请选择纬度所在列"}};
    for (const auto& choice : choices) {
        if (choice.first->currentIndex() < 0) {
            KVRPrompt::Information(this, QStringLiteral("注意！"), QString::fromUtf8(choice.second));
            return false;
        }
    }
    return true;
}

void KVRCorrectCoordinateDialog::StartConversion()
{
    // Both the source and its copy would be .xls, which is read here but never written.
    if (QFileInfo(m_pPathEdit->text()).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        Inform(this, QStringLiteral("当前系统不支持写入XLS文件，请将文件另存为XLSX或CSV后重试。"));
        return;
    }
    if (!HasChoices())
        return;
    const int startRow = m_pStartRowCombo->currentData().toInt();
    // Counts the rows from the start row to the end, both included: 10 rows from row 3 give 8, the
    // number of points CollectPoints returns.
    m_pProgressBar->SetCountRange(QStringLiteral("进度"), m_pTable->rowCount() - startRow + 1);
    m_pStartButton->setEnabled(false);
    // Choosing another file now would send this run's points into it.
    m_pChooseButton->setEnabled(false);

    // Taken here on the dialog's thread, so the worker gets its own list and does not need the
    // table widget.
    const QList<QPointF> points = CollectPoints();
    // After a run that ended without closing the dialog the thread can still be idling in its
    // event loop, so it is ended before being started again.
    if (m_pThread->isRunning()) {
        m_pThread->quit();
        m_pThread->wait();
    }
    m_pThread->start();
    KVRCorrectCoordinateWorker* worker = m_pWorker.get();
    const int type = m_pMethodCombo->currentData().toInt();
    // Queued, so the conversion runs on the worker's thread and the dialog stays responsive. The
    // points and type are captured by value because this function returns before they are used.
    QMetaObject::invokeMethod(
        worker, [worker, points, type] { worker->CorrectCoordinates(points, type); }, Qt::QueuedConnection);
    emit SignalRecordUserOperation(QStringLiteral("0098"), QString(), QString());
}

// Point i belongs to table row start + i, which WriteCells depends on. A blank or non-numeric cell
// therefore still yields a value, 0, instead of being skipped and shifting the later points.
// Longitude goes to x, latitude to y.
QList<QPointF> KVRCorrectCoordinateDialog::CollectPoints() const
{
    const int lonColumn = m_pLonCombo->currentData().toInt() - 1;
    const int latColumn = m_pLatCombo->currentData().toInt() - 1;
    auto number = [this](int row, int column) {
        const QTableWidgetItem* item = m_pTable->item(row, column);
        return item ? item->text().toDouble() : 0.0; // not a number: 0
    };
    QList<QPointF> points;
    const int rows = m_pTable->rowCount();
    // For start row 2 of 5, first is 1 and the loop takes indices 1 to 4, four points.
    const int first = m_pStartRowCombo->currentData().toInt() - 1;
    points.reserve(rows - first);
    for (int row = first; row < rows; ++row)
        points.append(QPointF(number(row, lonColumn), number(row, latColumn)));
    return points;
}

// Each exit that leaves the dialog open calls EnableStart, since StartConversion disabled the
// buttons; success closes the dialog instead.
void KVRCorrectCoordinateDialog::WriteResult(const QList<QPointF>& points)
{
    QString target = m_pPathEdit->text();
    if (!m_pOverFileCheck->isChecked()) {
        // Separates a user who declined to overwrite, which ends quietly, from a copy that failed,
        // which also returns an empty path but is reported below.
        bool cancelled = false;
        target = OpenCopy(target, cancelled);
        if (cancelled) {
            EnableStart();
            return;
        }
    }
    if (target.isEmpty() || !m_excelEngine.IsOpen()) {
        Inform(this, QStringLiteral("数据写入失败！"));
        EnableStart();
        return;
    }
    m_pProgressBar->SetFinished(QStringLiteral("正在写入excel文件，请稍后"));
    WriteCells(points);
    const bool saved = m_excelEngine.Save();
    // Closed whether or not the save worked, and before ShowFinished offers to open the file in
    // another program.
    m_excelEngine.Close();
    if (!saved) {
        Inform(this, QStringLiteral("数据写入失败！"));
        EnableStart();
        return;
    }
    m_pProgressBar->SetFinished(QStringLiteral("数据处理完毕"));
    ShowFinished(target);
    close();
}

// Sets bCancelled only when the user declines, so the caller must pass it in as false. On success
// the engine has moved from the source to the copy, and later writes go there.
QString KVRCorrectCoordinateDialog::OpenCopy(const QString& strSource, bool& bCancelled)
{
    const QFileInfo source(strSource);
    QString folder = source.path();
    // path() already ends in a slash for a root folder such as "D:/", so one is added only where
    // it is missing.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // completeBaseName() cuts at the last dot only: "points.v2.xlsx" becomes "points.v2_转换.xlsx".
    const QString target =
        folder + source.completeBaseName() + QStringLiteral("_转换") + QLatin1Char('.') + source.suffix();
    // QFile::copy refuses to replace an existing file, so an old copy has to be removed first,
    // with the user's consent.
    if (QFileInfo::exists(target)) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                        QStringLiteral("%1已存在，是否覆盖？").arg(QFileInfo(target).fileName()), QMessageBox::NoButton,
                        this);
        QPushButton* replace = box.addButton(QStringLiteral("覆盖"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // Dismissing the box without pressing the replace button counts as cancelling.
        if (KVRPrompt::Exec(box) != replace) {
            bCancelled = true;
            return QString();
        }
        // A folder of that name stays, and the copy below then fails.
        QFile::remove(target);
    }
    // The source workbook stays open until the copy exists, so a failed copy leaves it usable.
    if (!QFile::copy(strSource, target)) {
        qDebug().noquote() << QStringLiteral("复制%1失败").arg(target);
        return QString();
    }
    if (!m_excelEngine.OpenFile(target, 1, false))
        return QString();
    return target;
}

// For a used range starting at B3 the offsets are 2 rows and 1 column, so table row 2, column 1 is
// written to sheet row 4, column 2.
void KVRCorrectCoordinateDialog::WriteCells(const QList<QPointF>& points)
{
    // Table rows and columns start at the used range's top-left cell, which need not be A1.
    const int rowOffset = m_excelEngine.GetStartRow() - 1;
    const int columnOffset = m_excelEngine.GetStartColumn() - 1;
    const int startRow = m_pStartRowCombo->currentData().toInt();
    const int rows = m_pTable->rowCount();
    int lonColumn = m_pLonCombo->currentData().toInt();
    int latColumn = m_pLatCombo->currentData().toInt();
    if (!m_pOverCoordinateCheck->isChecked()) {
        const int columns = m_pTable->columnCount();
        // The new columns follow directly after the table's last: 5 columns give 6 and 7. Headings
        // are written before the points, so with start row 1 the first point replaces them rather
        // than being overwritten.
        lonColumn = columns + 1;
        latColumn = columns + 2;
        m_excelEngine.SetCellData(rowOffset + 1, columnOffset + lonColumn, QStringLiteral("转换经度"));
        m_excelEngine.SetCellData(rowOffset + 1, columnOffset + latColumn, QStringLiteral("转换纬度"));
    }
    // The second condition keeps at() within the list should it hold fewer points than there are
    // rows; the remaining rows are left untouched.
    for (int row = startRow; row <= rows && row - startRow < points.size(); ++row) {
        const QPointF& point = points.at(row - startRow);
        m_excelEngine.SetCellData(rowOffset + row, columnOffset + lonColumn, point.x());
        m_excelEngine.SetCellData(rowOffset + row, columnOffset + latColumn, point.y());
    }
}

void KVRCorrectCoordinateDialog::ShowFinished(const QString& strTarget)
{
    const QFileInfo target(strTarget);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                    QStringLiteral("数据处理完毕！输出文件为%1。").arg(target.fileName()), QMessageBox::NoButton, this);
    QPushButton* folder = box.addButton(QStringLiteral("打开文件位置"), QMessageBox::ActionRole);
    QPushButton* file = box.addButton(QStringLiteral("打开文件"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(folder);
    // Cancelling or dismissing the box matches neither button, so nothing is opened.
    QAbstractButton* clicked = KVRPrompt::Exec(box);
    if (clicked == folder)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target.absolutePath()));
    else if (clicked == file)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
}

// Reverses the two disabled buttons of StartConversion together, so that another file can be
// chosen as well.
void KVRCorrectCoordinateDialog::EnableStart()
{
    m_pStartButton->setEnabled(true);
    m_pChooseButton->setEnabled(true);
}

} // namespace KVR
