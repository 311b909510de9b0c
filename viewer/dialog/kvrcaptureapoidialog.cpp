/*
 * Fetches map POIs inside a given polygon, lists them in a table and writes the table to a CSV
 * file. The constructor keeps the polygon's outer ring and measures its bounds; a capture then
 * checks the inputs, locks them and hands the search to the model. While the search call runs,
 * batches come back through a signal, are filtered against the ring, appended as rows and counted
 * towards the progress. After the call returns the table is saved, unless the dialog was stopped
 * in between. A failed save leaves the rows in place and waits for another path.
 */
#include "dialog/kvrcaptureapoidialog.h"

#include "dialog/kvrdialogplacement.h"
#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrsearchpluginmodel.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrweblink.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include "ekgeopolygon3d.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

namespace {

// Doubles as a marker: AddProgress looks for this prefix in the bar's format to tell a running
// percentage from the waiting text, so both uses must share one string.
QString ProgressLabel()
{
    return QStringLiteral("当前进度为");
}

// The POI type codes the AMap search knows, in the order the type list shows them.
struct PoiType
{
    // Stored as the combo item's data and passed to the search as its type; the text is only
    // displayed.
    const char* code;
    const char* text;
};
const PoiType kPoiTypes[] = {
    {"010000", "汽车服务"}, {"020000", "汽车销售"}, {"030000", "汽车维修"}, {"040000", "摩托车服务"},
    {"050000", "餐饮服务"}, {"060000", "购物服务"}, {"070000", "生活服务"}, {"080000", "体育休闲服务"},
    {"090000", "医疗保健服务"}, {"100000", "住宿服务"}, {"110000", "风景名胜"}, {"120000", "商务住宅"},
    {"130000", "政府机构及社会团体"}, {"140000", "科教文化服务"}, {"150000", "交通设施服务"}, {"160000", "金融保险服务"},
    {"170000", "公司企业"}, {"180000", "道路附属设施"}, {"190000", "地名地址信息"}, {"200000", "公共设施"},
    {"220000", "事件活动"}, {"970000", "室内设施"}, {"990000", "通行设施"},
};

// The service takes neither spaces nor "#" in a keyword or a key.
QString Cleaned(const QString& text)
{
    // For example, "a b#1" becomes "ab1"; other whitespace such as tabs stays.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QLatin1Char('#'));
    return cleaned;
}

KVREnteredLineEdit* CentredEdit(int nMinimumWidth, QWidget* parent)
{
    auto* edit = new KVREnteredLineEdit(parent);
    edit->setMinimumWidth(nMinimumWidth);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

} // namespace

KVRCaptureaPOIDialog::KVRCaptureaPOIDialog(KVREngine* pEngine, EKC::EKGeoPolygon3D* pPolygon, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pModel(new KVRSearchPluginModel(this))
    , m_pPolygon(pPolygon)
    , m_listColumnTitle{QStringLiteral("名称"),     QStringLiteral("地址"), QStringLiteral("电话"),
                        QStringLiteral("高德经度"), QStringLiteral("高德纬度"), QStringLiteral("经度"),
                        QStringLiteral("纬度")}
{
    if (pPolygon) {
        // Takes ownership of the generated array, so filtering results does not need the caller's
        // polygon; a null array leaves the count at 0.
        m_pPoints.reset(pPolygon->GenPoint2ds(0));
        // The array holds the outer ring only; the count of every part would read past it.
        m_nPointCount = m_pPoints ? pPolygon->GetSubPntCount(0) : 0;
        // The bounding rectangle, not the polygon itself, is the 100 percent of the progress.
        // Bounds from 116.0 to 116.5 and from 39.8 to 40.0 give 0.5 * 0.2 = 0.1; fabs makes the
        // result independent of which edge is larger.
        const EKC::EKRect2d bounds = pPolygon->GetGeoBounds();
        m_dArea = std::fabs(bounds.right - bounds.left) * std::fabs(bounds.top - bounds.bottom);
    }
    // Creates the buttons connected below, so it has to run first; it also reads
    // m_listColumnTitle, which the initializer list has already filled.
    BuildWidgets();

    setFixedSize(800, 430);
    KVRDialogPlacement::PlaceCentred(this, 800, 430);
    setWindowTitle(QStringLiteral("高德POI抓取"));
    SetTitle(QStringLiteral("高德POI抓取"));

    connect(m_pHelpButton, &QPushButton::released, this, &KVRCaptureaPOIDialog::SlotOpenHelpUrl);
    connect(m_pSavePathButton, &QPushButton::released, this, &KVRCaptureaPOIDialog::SlotChooseSavePath);
    connect(m_pCaptureButton, &QPushButton::released, this, &KVRCaptureaPOIDialog::SlotCapture);
    connect(m_pModel, &KVRSearchPluginModel::SignalSearchPOIResult, this, &KVRCaptureaPOIDialog::SlotSearchPOIResult);
}

KVRCaptureaPOIDialog::~KVRCaptureaPOIDialog() = default;

void KVRCaptureaPOIDialog::BuildWidgets()
{
    m_pSavePathEdit = new KVREnteredLineEdit(this);
    // Disabled for typing, so the path changes only through SlotChooseSavePath; its text is still
    // what SaveTable reads.
    m_pSavePathEdit->setEnabled(false);
    m_pSavePathButton = new KVRPushButton(QStringLiteral("..."), this);
    auto* pathRow = new QHBoxLayout();
    pathRow->setSpacing(10);
    pathRow->addWidget(new KVRLabel(QStringLiteral("请选择保存路径"), this));
    pathRow->addWidget(m_pSavePathEdit);
    pathRow->addWidget(m_pSavePathButton);

    // The column count follows the title list, whose order must match the cells built in
    // AppendRows.
    m_pTable = new QTableWidget(0, m_listColumnTitle.size(), this);
    m_pTable->setHorizontalHeaderLabels(m_listColumnTitle);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_pKeyWordEdit = CentredEdit(250, this);
    m_pTypeCombo = new KVRComboBox(this);
    FillTypeCombo();
    auto* keyWordRow = new QHBoxLayout();
    keyWordRow->addWidget(new KVRLabel(QStringLiteral("请输入关键词"), this));
    keyWordRow->addSpacing(10);
    keyWordRow->addWidget(m_pKeyWordEdit);
    keyWordRow->addSpacing(10);
    keyWordRow->addWidget(new KVRLabel(QStringLiteral("请选择POI类型"), this));
    keyWordRow->addWidget(m_pTypeCombo);
    keyWordRow->addStretch();

    m_pKeyEdit = CentredEdit(250, this);
    m_pCountEdit = CentredEdit(193, this);
    m_pCountEdit->setReadOnly(true);
    // This field also stores the running total: AppendRows parses it and adds to it, so it has to
    // start as a number.
    m_pCountEdit->setText(QStringLiteral("0"));
    m_pCaptureButton = new KVRPushButton(QStringLiteral("抓取"), this);
    m_pHelpButton = new KVRPushButton(QStringLiteral("使用说明"), this);
    auto* keyRow = new QHBoxLayout();
    keyRow->addWidget(new KVRLabel(QStringLiteral("请输入高德KEY"), this));
    keyRow->addWidget(m_pKeyEdit);
    keyRow->addSpacing(10);
    keyRow->addWidget(new KVRLabel(QStringLiteral("进度"), this));
    keyRow->addWidget(m_pCountEdit);
    keyRow->addSpacing(10);
    keyRow->addWidget(m_pCaptureButton);
    keyRow->addSpacing(10);
    keyRow->addWidget(m_pHelpButton);
    keyRow->addStretch();

    m_pProgressBar = new KVRProgressBar(this);
    m_pProgressBar->hide();

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(pathRow);
    layout->addWidget(m_pTable);
    layout->addLayout(keyWordRow);
    layout->addLayout(keyRow);
    layout->addWidget(m_pProgressBar);
    AddContentLayout(layout);
}

void KVRCaptureaPOIDialog::FillTypeCombo()
{
    for (const PoiType& type : kPoiTypes)
        m_pTypeCombo->addItem(QString::fromUtf8(type.text), QString::fromLatin1(type.code));
    // This last entry carries no type code and is preselected, so strTypes stays empty unless the
    // user picks a type.
    m_pTypeCombo->addItem(QStringLiteral("无"), QString());
    m_pTypeCombo->setCurrentIndex(m_pTypeCombo->count() - 1);
}

// The first call marks the dialog as stopped, stops the model and clears the engine's track and
// selection. Later calls return false without repeating any of it, so the close is recorded once.
bool KVRCaptureaPOIDialog::BeforeClose()
{
    if (m_bStopped)
        return false;
    m_bStopped = true;
    // Cut before the model is told to stop, so results emitted while it stops add no rows and open
    // no message box.
    disconnect(m_pModel, &KVRSearchPluginModel::SignalSearchPOIResult, this, &KVRCaptureaPOIDialog::SlotSearchPOIResult);
    m_pModel->StopBatchSearch();
    if (m_pEngine)
        m_pEngine->ClearTrackAndSelection();
    emit SignalRecordUserOperation(QStringLiteral("0082"), QStringLiteral("03"), QString());
    return true;
}

void KVRCaptureaPOIDialog::SlotOpenHelpUrl()
{
    // The address comes from the remote configuration: only web pages are opened.
    KVRWebLink::Open(m_strHelpUrl);
}

void KVRCaptureaPOIDialog::SlotChooseSavePath()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("打开保存路径"), GetLastOpenFilePath(),
                                                    QStringLiteral("Excel Files(*.csv)"));
    // A cancelled file dialog keeps the earlier path.
    if (path.isEmpty())
        return;
    m_pSavePathEdit->setText(path);
    SetLastOpenFilePath(path);
    // After a failed save the new path is used at once, writing the rows already captured without
    // another search.
    if (m_bSavePending)
        SaveTable();
}

// Runs one capture from start to end. Missing input returns before anything is locked, so the user
// can fill it in and press the button again.
void KVRCaptureaPOIDialog::SlotCapture()
{
    const QString attention = QStringLiteral("注意！");
    if (m_pSavePathEdit->text().isEmpty()) {
        KVRPrompt::Information(this, attention, QStringLiteral("请选择保存路径"));
        return;
    }
    if (m_pKeyEdit->text().isEmpty()) {
        KVRPrompt::Information(this, attention, QStringLiteral("请输入高德KEY"));
        return;
    }
    m_pProgressBar->SetFinished(QStringLiteral("正在抓取，请稍候"));
    // These controls stay locked after the search; SaveTable unlocks only the path button, and
    // only when writing failed. One dialog therefore makes one capture.
    m_pCaptureButton->setEnabled(false);
    m_pSavePathButton->setEnabled(false);
    m_pKeyEdit->setEnabled(false);
    m_pKeyWordEdit->setEnabled(false);

    KVRSearchPostInfo postInfo;
    // Last use of the caller's polygon; the results are filtered against the ring held in
    // m_pPoints.
    KVRSearchPluginModel::GetPolygonRectText(m_pPolygon, postInfo.strMapBound);
    postInfo.strKeyWord = Cleaned(m_pKeyWordEdit->text());
    postInfo.strKey = Cleaned(m_pKeyEdit->text());
    postInfo.strTypes = m_pTypeCombo->currentData().toString();
    {
        // A close while the search waits hides the dialog; it is deleted after the search returned.
        KVRDeferredCloseGuard guard(this);
        m_pModel->SearchPOIInPolygon(postInfo);
    }
    // Set when the dialog was closed during the search, by the user or after a key error; the
    // partial table is then not saved.
    if (m_bStopped)
        return;
    // The shares added per batch need not sum to exactly 100, so the end is set explicitly.
    m_pProgressBar->SetPercentValue(ProgressLabel(), 100.0);
    SaveTable();
}

// Success informs the user, records the export and closes the dialog. Failure keeps it open with
// its rows, so no captured data is lost.
bool KVRCaptureaPOIDialog::SaveTable()
{
    if (KVRSearchPluginModel::SaveTableToCsv(m_pSavePathEdit->text(), m_pTable)) {
        m_bSavePending = false;
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("数据抓取完毕"));
        emit SignalRecordUserOperation(QStringLiteral("0082"), QStringLiteral("01"), QStringLiteral("csv"));
        close();
        return true;
    }
    // Makes the next SlotChooseSavePath save again; the path button is enabled below because
    // SlotCapture disabled it.
    m_bSavePending = true;
    emit SignalRecordUserOperation(QStringLiteral("0082"), QStringLiteral("02"), QString());
    KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("数据结果保存失败，请更换保存目录再试。"));
    m_pSavePathButton->setEnabled(true);
    return false;
}

// Handles one batch from the model. A key error ends the whole capture, since closing stops the
// search; otherwise the batch's area counts towards the progress even when the filter keeps
// nothing.
void KVRCaptureaPOIDialog::SlotSearchPOIResult(QList<SearchResult> listSearchResult, double dArea)
{
    QString strMessage;
    if (KVRSearchPluginModel::GetKeyErrorMessage(listSearchResult, strMessage)) {
        KVRPrompt::Information(this, QStringLiteral("注意"), strMessage);
        close();
        return;
    }
    QList<KVRSearchResult> listKept;
    KVRSearchPluginModel::FilterResultsInPolygon(listSearchResult, listKept, m_pPoints.get(), m_nPointCount);
    AppendRows(listKept);
    AddProgress(dArea);
}

// Sums the POIs of all results first so the table is resized once, then fills the new rows. With
// 20 rows and results holding 3 and 2 POIs, the table grows to 25, rows 20 to 24 are filled and
// the count goes from 20 to 25.
void KVRCaptureaPOIDialog::AppendRows(const QList<KVRSearchResult>& listResult)
{
    int nKept = 0;
    for (const KVRSearchResult& result : listResult)
        nKept += result.listPoi.size();
    int nRow = m_pTable->rowCount();
    m_pTable->setRowCount(nRow + nKept);
    for (const KVRSearchResult& result : listResult) {
        for (const KVRSearchResultPoi& poi : result.listPoi) {
            const QStringList cells = QStringList{poi.strName, poi.strAddress, poi.strTel} +
                                      KVRSearchPluginModel::LocationColumns(poi.strLocation);
            // Name, address and phone come first, then the columns derived from the location text;
            // the table takes ownership of each item.
            for (int nColumn = 0; nColumn < cells.size(); ++nColumn)
                m_pTable->setItem(nRow, nColumn, new QTableWidgetItem(cells[nColumn]));
            ++nRow;
        }
    }
    m_pCountEdit->setText(QString::number(m_pCountEdit->text().toInt() + nKept));
}

// Adds one batch's share of the bounds. With bounds of 0.1 and a batch of 0.025 the share is 25,
// which moves the bar from 50 to 75.
void KVRCaptureaPOIDialog::AddProgress(double dArea)
{
    // Holds for the first batch, while the bar still shows the waiting text from SlotCapture:
    // range and percentage are reset once before shares are added.
    if (!m_pProgressBar->format().startsWith(ProgressLabel())) {
        m_pProgressBar->setRange(0, 100);
        m_pProgressBar->SetPercentValue(ProgressLabel(), 0.0);
    }
    // A polygon without extent has no share to add up.
    const double dShare = m_dArea > 0.0 ? dArea / m_dArea * 100.0 : 0.0;
    m_pProgressBar->SetPercentValue(ProgressLabel(), m_pProgressBar->GetPercentValue() + dShare);
}

} // namespace KVR
