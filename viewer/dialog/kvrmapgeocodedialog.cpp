/*
 * Looks up addresses or coordinates in bulk: rows of an Excel workbook go to a map service and the
 * answers are saved as a CSV file. SetDialogType chooses the direction, 0 for addresses and 1 for
 * coordinates. ChooseFile loads the workbook into the table and refills the row and column
 * choices; Query checks these, asks for the output path and hands the rows to the model, whose
 * result signal leads to WriteResults. The window can be closed while a batch runs, so Query holds
 * a guard that puts off deletion, and m_bClosedDuringBatch moves later messages to the parent.
 */
#include "dialog/kvrmapgeocodedialog.h"

#include "dialog/kvrdialogplacement.h"
#include "dialog/kvrprompt.h"
#include "model/kvrsearchpluginmodel.h"
#include "tool/kvrcsvfield.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrweblink.h"
#include "tool/kvrworkbooktable.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include "ekfile.h"
#include "ekmath.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 430;
constexpr int kAMapService = 3;
constexpr int kWGS84 = 0;
// The city box entry for "no city column". It carries no column number and is recognised by its
// text, so adding and comparing must both use this constant.
const char* const kNone = "无";

// The box starts without a standard button, and the one added here is made the default so that
// Enter confirms it.
void ShowMessage(QWidget* parent, const QString& strTitle, const QString& strText)
{
    QMessageBox box(QMessageBox::Information, strTitle, strText, QMessageBox::NoButton, parent);
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    KVRPrompt::Exec(box);
}

// Joins the fields with commas and ends the line with CR LF. The bytes are in the system's local
// encoding, not UTF-8.
QByteArray CsvLine(const QStringList& listValue)
{
    QStringList listField;
    for (const QString& strValue : listValue)
        listField << CsvField(strValue);
    return (listField.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toLocal8Bit();
}

// The result file of one run, and what the summary needs.
struct GeocodeTable
{
    QByteArray csv;
    QString strKeyMessage; // set by the first key error; the rows after it are left out
    int nNotFound = 0;
};

// Writes a header and one numbered line for each result, counting those without an answer. Type 0
// counts a result as not found when its location is empty, other types when its formatted address
// is empty. A key error ends the loop after its own line has been written.
GeocodeTable BuildTable(int nType, const QList<GeocodeResult>& listResult)
{
    GeocodeTable table;
    const bool bAddress = nType == 0;
    table.csv = bAddress ? CsvLine({QStringLiteral("序号"), QStringLiteral("城市"), QStringLiteral("详细地址"),
                                    QStringLiteral("高德经度"), QStringLiteral("高德纬度"), QStringLiteral("经度"),
                                    QStringLiteral("纬度")})
                         : CsvLine({QStringLiteral("序号"), QStringLiteral("经度"), QStringLiteral("纬度"),
                                    QStringLiteral("地址"), QStringLiteral("街道"), QStringLiteral("城市"),
                                    QStringLiteral("省份")});
    for (int i = 0; i < listResult.size(); ++i) {
        const GeocodeResult& result = listResult.at(i);
        const QString strNumber = QString::number(i + 1);
        if (bAddress) {
            // The header names seven columns and three are filled here, so LocationColumns has to
            // supply the four coordinate columns.
            table.csv += CsvLine(QStringList{strNumber, result.strCity, result.strFormattedAddress} +
                                 KVRSearchPluginModel::LocationColumns(result.strLocation));
            if (result.strLocation.isEmpty())
                ++table.nNotFound;
        } else {
            // The input is longitude and latitude with a space between: "116.4 39.9" fills two
            // columns. value() gives an empty field where a part is absent, so the columns keep
            // their places.
            const QStringList listInput = result.strInputLocation.split(QLatin1Char(' '));
            table.csv += CsvLine({strNumber, listInput.value(0), listInput.value(1), result.strFormattedAddress,
                                  result.strTownship, result.strCity, result.strProvince});
            if (result.strFormattedAddress.isEmpty())
                ++table.nNotFound;
        }
        bool bNumber = false;
        // toInt returns 0 for text that is no number as well, so bNumber separates a real "0"
        // status from an empty or unreadable one.
        if (result.strStatus.toInt(&bNumber) == 0 && bNumber) {
            table.strKeyMessage = KVRSearchPluginModel::KeyErrorText(result.nInfoCode);
            // A zero status whose code has no key text is not a reason to stop, and the next
            // result follows.
            if (!table.strKeyMessage.isEmpty())
                break;
        }
    }
    return table;
}

} // namespace

KVRMapGeocodeDialog::KVRMapGeocodeDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pModel(new KVRSearchPluginModel(this))
{
    setModal(false);
    setFixedSize(kWidth, kHeight);
    KVRDialogPlacement::PlaceCentred(this, kWidth, kHeight);
    CreateWidgets();

    connect(m_pFileButton, &QPushButton::released, this, &KVRMapGeocodeDialog::ChooseFile);
    connect(m_pQueryButton, &QPushButton::released, this, &KVRMapGeocodeDialog::Query);
    // The connection is kept so that BeforeClose can cut it when the user gives up a running
    // batch.
    m_resultConnection = connect(m_pModel, &KVRSearchPluginModel::SignalSearchGeocodeResult, this,
                                 &KVRMapGeocodeDialog::WriteResults);
    connect(m_pModel, &KVRSearchPluginModel::SignalBatchSearchProgress, m_pProgressBar, &QProgressBar::setValue);
}

void KVRMapGeocodeDialog::CreateWidgets()
{
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(10);
    m_pPathEdit = new KVREnteredLineEdit(this);
    m_pPathEdit->setEnabled(false);
    m_pFileButton = new KVRPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(new KVRLabel(QStringLiteral("请选择Excel文件"), this));
    fileRow->addWidget(m_pPathEdit);
    fileRow->addWidget(m_pFileButton);

    m_pTable = new QTableWidget(this);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* choiceRow = new QHBoxLayout;
    m_pServiceBox = AddChoice(choiceRow, QStringLiteral("服务"), nullptr);
    m_pServiceBox->addItem(QStringLiteral("高德"), kAMapService);
    m_pStartRowBox = AddChoice(choiceRow, QStringLiteral("开始行"), nullptr);
    // Choices put into a group can be hidden together with their labels by SetDialogType; the
    // service and start row apply to both types and belong to no group.
    m_pLongitudeBox = AddChoice(choiceRow, QStringLiteral("经度列"), &m_coordinateWidgets);
    m_pLatitudeBox = AddChoice(choiceRow, QStringLiteral("纬度列"), &m_coordinateWidgets);
    m_pCoordinateTypeBox = AddChoice(choiceRow, QStringLiteral("坐标类型"), &m_coordinateWidgets);
    m_pCoordinateTypeBox->addItem(QStringLiteral("WGS84"), kWGS84);
    m_pCoordinateTypeBox->addItem(QStringLiteral("GCJ02"), 1);
    m_pCityBox = AddChoice(choiceRow, QStringLiteral("城市列"), &m_addressWidgets);
    m_pAddressBox = AddChoice(choiceRow, QStringLiteral("详细地址列"), &m_addressWidgets);
    m_pKeyEdit = new KVREnteredLineEdit(this);
    choiceRow->addWidget(new KVRLabel(QStringLiteral("地图KEY"), this));
    choiceRow->addWidget(m_pKeyEdit);

    m_pProgressBar = new KVRProgressBar(this);
    m_pProgressBar->hide();

    m_pQueryButton = new KVRPushButton(QStringLiteral("查询"), this);
    auto* cancelButton = new KVRPushButton(QStringLiteral("取消"), this);
    auto* helpButton = new KVRPushButton(QStringLiteral("使用说明"), this);
    for (KVRPushButton* pButton : {m_pQueryButton, cancelButton, helpButton})
        pButton->setObjectName(QStringLiteral("MapGeocodeButton"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_pQueryButton);
    buttonRow->addSpacing(50);
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();
    buttonRow->addWidget(helpButton);
    connect(cancelButton, &QPushButton::released, this, &QWidget::close);
    connect(helpButton, &QPushButton::released, this, [this] { KVRWebLink::Open(m_strHelpUrl); });

    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addLayout(fileRow);
    content->addWidget(m_pTable);
    content->addLayout(choiceRow);
    content->addWidget(m_pProgressBar);
    content->addLayout(buttonRow);
    AddContentLayout(content);
}

// Adds a label and an empty box to the row. With a group given, both join it, so a hidden box
// leaves no label behind; nullptr means the pair stays visible for either type.
KVRComboBox* KVRMapGeocodeDialog::AddChoice(QHBoxLayout* pRow, const QString& strLabel, QList<QWidget*>* pGroup)
{
    auto* pLabel = new KVRLabel(strLabel, this);
    auto* pBox = new KVRComboBox(this);
    pRow->addWidget(pLabel);
    pRow->addWidget(pBox);
    if (pGroup)
        *pGroup << pLabel << pBox;
    return pBox;
}

// Hides the choices the type does not use. Nothing is shown again, so a second call with the other
// type would leave both groups hidden.
void KVRMapGeocodeDialog::SetDialogType(int nType)
{
    m_nDialogType = nType;
    if (nType == 0) {
        setWindowTitle(QStringLiteral("批量地址查询"));
        for (QWidget* pWidget : m_coordinateWidgets)
            pWidget->hide();
    } else if (nType == 1) {
        setWindowTitle(QStringLiteral("批量坐标查询"));
        for (QWidget* pWidget : m_addressWidgets)
            pWidget->hide();
    }
}

// Returns true on every path, so the question decides about the batch and not about the window.
// "继续退出" cancels the batch and no file is written; any other answer lets it run on, and
// WriteResults still saves the file.
bool KVRMapGeocodeDialog::BeforeClose()
{
    if (!m_pModel->IsSearching())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("注意"), QStringLiteral("当前正在批量查询，确定退出？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("继续退出"));
    box.setButtonText(QMessageBox::Cancel, QStringLiteral("稍后退出"));
    if (KVRPrompt::Exec(box) == box.button(QMessageBox::Ok)) {
        // Disconnected before the cancel, so that a result signal set off by cancelling cannot
        // reach WriteResults.
        disconnect(m_resultConnection);
        m_pModel->CancelSearch();
    }
    // The dialog is hidden now; the Query call on the stack deletes it once the batch returned.
    m_bClosedDuringBatch = true;
    return true;
}

bool KVRMapGeocodeDialog::ReadExcelToTable(const QString& strPath)
{
    return ReadWorkbookToTable(m_excelEngine, strPath, m_pTable);
}

void KVRMapGeocodeDialog::ChooseFile()
{
    const QString strPath = ChooseWorkbookFile(this, m_pPathEdit, m_pProgressBar);
    // An empty path leaves the current table and choices as they are.
    if (strPath.isEmpty())
        return;
    if (!ReadExcelToTable(strPath)) {
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("打开Excel失败，请确认是否正确安装Microsoft Office！"));
        return;
    }
    m_pProgressBar->SetFinished(QStringLiteral("Excel文件读取完成"));
    // The choices are built from the table's row and column counts, so this has to follow a
    // successful read.
    RefillChoices();
}

// Rebuilds the choices for the table just loaded. Labels and stored numbers both count from 1, so
// "第3列" carries 3; the code that reads the table subtracts 1.
void KVRMapGeocodeDialog::RefillChoices()
{
    const QList<KVRComboBox*> listColumnBox{m_pLongitudeBox, m_pLatitudeBox, m_pCityBox, m_pAddressBox};
    m_pStartRowBox->clear();
    for (KVRComboBox* pBox : listColumnBox)
        pBox->clear();
    for (int n = 1; n <= m_pTable->rowCount(); ++n)
        m_pStartRowBox->addItem(QStringLiteral("第%1行").arg(n), n);
    for (KVRComboBox* pBox : listColumnBox)
        for (int n = 1; n <= m_pTable->columnCount(); ++n)
            pBox->addItem(QStringLiteral("第%1列").arg(n), n);
    // The city is optional, so its box gets this extra last entry and starts on it.
    m_pCityBox->addItem(QString::fromUtf8(kNone));
    m_pCityBox->setCurrentIndex(m_pCityBox->count() - 1);
    // A combo box selects its first item by itself when filled. Index -1 undoes that, so
    // currentData stays invalid until the user picks, which is what CheckChoices tests.
    m_pStartRowBox->setCurrentIndex(-1);
    for (KVRComboBox* pBox : {m_pLongitudeBox, m_pLatitudeBox, m_pAddressBox})
        pBox->setCurrentIndex(-1);
}

// Reports only the first problem found. The start row test also catches the case where no workbook
// has been loaded, since the box is then empty. The city column needs no test because it has an
// entry for none.
bool KVRMapGeocodeDialog::CheckChoices()
{
    QString strProblem;
    if (m_pKeyEdit->text().isEmpty())
        strProblem = QStringLiteral("请输入地图KEY");
    else if (!m_pStartRowBox->currentData().isValid())
        strProblem = QStringLiteral("请选择开始行");
    else if (m_nDialogType == 1 && (!m_pLongitudeBox->currentData().isValid() || !m_pLatitudeBox->currentData().isValid()))
        strProblem = QStringLiteral("请选择经纬度列");
    else if (m_nDialogType == 0 && !m_pAddressBox->currentData().isValid())
        strProblem = QStringLiteral("请选择详细地址列");
    if (strProblem.isEmpty())
        return true;
    ShowMessage(this, QStringLiteral("注意！"), strProblem);
    return false;
}

void KVRMapGeocodeDialog::Query()
{
    if (!CheckChoices())
        return;
    // A close during the waits below hides the dialog; it is deleted when this call ends.
    KVRDeferredCloseGuard guard(this);
    // Kept in a member because WriteResults, which needs it, is reached through the model's signal
    // and not called from here.
    m_strOutputPath = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存查询结果的路径"), GetLastOpenFilePath(),
                                                 QStringLiteral("(*.csv)"));
    if (!m_strOutputPath.isEmpty()) {
        SetLastOpenFilePath(m_strOutputPath);
        const int nStartRow = m_pStartRowBox->currentData().toInt();
        // Counts the rows from the start row to the end, both included: 10 rows from row 3 on give
        // 10 - 3 + 1 = 8.
        m_pProgressBar->SetCountRange(QStringLiteral("进度"), m_pTable->rowCount() - nStartRow + 1);
        // The wait keeps handling events, so both buttons are locked against a second batch or a
        // new table; WriteResults unlocks them.
        m_pQueryButton->setEnabled(false);
        m_pFileButton->setEnabled(false);
        // The rows are copied out of the table before the search starts, so the batch does not
        // read the widgets.
        const KVRBatchSearchRequest request = CollectRows();
        if (m_pServiceBox->currentData().toInt() == kAMapService)
            m_pModel->SearchGeocode(m_nDialogType, request);
    }
    // Recorded even when the user cancelled the file dialog, but not when CheckChoices refused.
    emit SignalRecordUserOperation(m_nDialogType == 1 ? QStringLiteral("0097") : QStringLiteral("0096"), QString(),
                                   QString());
}

// The row counts from 0 while the box holds a column number from 1, so 3 reads column index 2. A
// cell that was never filled has no item and gives an empty string.
QString KVRMapGeocodeDialog::CellText(int nRow, const KVRComboBox* pColumnBox) const
{
    const QTableWidgetItem* pItem = m_pTable->item(nRow, pColumnBox->currentData().toInt() - 1);
    return pItem ? pItem->text() : QString();
}

// Makes one entry for each table row from the start row to the last, blank ones included, so
// results keep the order of the sheet. Which fields are filled depends on the dialog type.
KVRBatchSearchRequest KVRMapGeocodeDialog::CollectRows() const
{
    KVRBatchSearchRequest request;
    request.strKey = m_pKeyEdit->text();
    const bool bWithCity = m_pCityBox->currentText() != QString::fromUtf8(kNone);
    const bool bWGS84 = m_pCoordinateTypeBox->currentData().toInt() == kWGS84;
    for (int nRow = m_pStartRowBox->currentData().toInt() - 1; nRow < m_pTable->rowCount(); ++nRow) {
        KVRBatchSearchRow row;
        if (m_nDialogType == 0) {
            row.strAddress = CellText(nRow, m_pAddressBox);
            if (bWithCity)
                row.strCity = CellText(nRow, m_pCityBox);
        } else {
            row.strLongitude = CellText(nRow, m_pLongitudeBox);
            row.strLatitude = CellText(nRow, m_pLatitudeBox);
            // The coordinates as typed are kept next to the GCJ02 pair. When the input is already
            // GCJ02 the pair is the same text, otherwise it is the converted position with six
            // decimals.
            row.strGCJ02Longitude = row.strLongitude;
            row.strGCJ02Latitude = row.strLatitude;
            if (bWGS84) {
                double dLon = 0.0;
                double dLat = 0.0;
                EKC::EKMath::WGS84ToGCJ02(row.strLongitude.toDouble(), row.strLatitude.toDouble(), dLon, dLat);
                row.strGCJ02Longitude = QString::number(dLon, 'f', 6);
                row.strGCJ02Latitude = QString::number(dLat, 'f', 6);
            }
        }
        request.listRow << row;
    }
    return request;
}

// Once closed, the dialog is hidden and about to be deleted, so a message then belongs to its
// parent window.
QWidget* KVRMapGeocodeDialog::MessageParent()
{
    return m_bClosedDuringBatch ? parentWidget() : this;
}

// Ends a batch: unlocks the buttons, writes the file and shows one message, which is a save
// failure, a key error or the summary. The buttons come first so that each return leaves them
// usable.
void KVRMapGeocodeDialog::WriteResults(QList<GeocodeResult>& listResult)
{
    m_pQueryButton->setEnabled(true);
    m_pFileButton->setEnabled(true);
    const GeocodeTable table = BuildTable(m_nDialogType, listResult);
    if (!EKC::EKFile::WriteReplacing(m_strOutputPath.toLocal8Bit().constData(), table.csv.constData(),
                                     size_t(table.csv.size()))) {
        ShowMessage(MessageParent(), QStringLiteral("注意"), QStringLiteral("批量查询保存失败！"));
        return;
    }
    // The file has been written by now, so the results up to the key error are kept even though
    // the summary is left out.
    if (!table.strKeyMessage.isEmpty()) {
        ShowMessage(MessageParent(), QStringLiteral("注意"), table.strKeyMessage);
        return;
    }
    // Found is the total less those not found: 10 results with 3 unanswered are reported as 7 and
    // 3.
    const int nNotFound = table.nNotFound;
    ShowMessage(MessageParent(), QStringLiteral("注意"),
                QStringLiteral("搜索结束。总共搜索到 %1 条记录，未搜索到 %2 条记录。")
                    .arg(listResult.size() - nNotFound)
                    .arg(nNotFound));
}

} // namespace KVR
