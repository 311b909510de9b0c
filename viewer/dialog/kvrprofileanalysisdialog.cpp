/*
 * Samples the terrain height along a line at a chosen step and shows it as labels, a table and a
 * chart in an embedded web page. The engine has to be set before the line, because setting the
 * line runs the first analysis. Each analysis works out the numbers in ShowGraph and then loads
 * the page, and the load-finished slot passes the step and the height list on as a script call.
 * The table is also the data source for the CSV export and the CAD dialog, which read its cells
 * back. Escape and closing the window both end in Finish.
 */
#include "dialog/kvrprofileanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "dialog/kvrgeneratecadcmddialog.h"
#include "dialog/kvrprompt.h"
#include "ek3danalysis.h"
#include "ekfile.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrtreewidgettool.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace KVR {

namespace {

// The WGS 84 equatorial radius in metres. The length calls that take a radius all get this one, so
// the upper limit for a typed step and the straight length shown agree.
constexpr double kEarthRadius = 6378137.0;

QPushButton* NewFoldButton(const char* tip, const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(15, 15);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QString::fromUtf8(tip));
    button->setIcon(QIcon(QString::fromUtf8(icon)));
    return button;
}

QPushButton* NewButton(const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    // Push buttons inside a QDialog are auto-default unless told otherwise. Switching that off
    // keeps Enter in the step field from starting an analysis, an export or the CAD dialog.
    button->setAutoDefault(false);
    return button;
}

double CellValue(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().toDouble() : 0.0;
}

} // namespace

KVRProfileAnalysisDialog::KVRProfileAnalysisDialog(QWidget* parent)
    : QDialog(parent)
    , m_pWebView(new QWebEngineView(this))
    , m_pStepEdit(new QLineEdit(this))
    , m_pCountEdit(new QLineEdit(this))
    , m_pMoreButton(NewFoldButton("显示更多数据", ":/Images/kvr_icon/other/hide-down.png", this))
    , m_pLessButton(NewFoldButton("收起", ":/Images/kvr_icon/other/hide-up.png", this))
    , m_pTable(new QTableWidget(this))
{
    // The default way into the page. SetScriptRunner may swap it for another function, or for an
    // empty one, which SlotWebViewLoadFinished skips.
    m_scriptRunner = [this](const QString& script) { m_pWebView->page()->runJavaScript(script); };

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    const char* const captions[4][3] = {
        {"起点经度：", "起点高程：", "投影距离："},
        {"起点纬度：", "终点高程：", "地表距离："},
        {"终点经度：", "最高高程：", "直线距离："},
        {"终点纬度：", "最低高程：", "采样点数："},
    };
    QLabel* values[4][3];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
            // Each caption sits directly left of its value, so caption column 2 lands in grid
            // column 4 and its value in grid column 5.
            grid->addWidget(new QLabel(QString::fromUtf8(captions[row][column]), group), row, 2 * column, align);
            values[row][column] = new QLabel(group);
            grid->addWidget(values[row][column], row, 2 * column + 1, align);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Layout order of GetValueTexts.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            m_valueLabels << values[row][column];

    // Lets through digits with an optional plus and fraction, but no minus sign or exponent. Zero
    // and an empty field still match, so SlotSampleIntervalValueChanged has to turn those down
    // itself.
    m_pStepEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^\\+?\\d*(\\.\\d+)?$")), m_pStepEdit));
    // Output only: ShowGraph writes the number of samples here.
    m_pCountEdit->setEnabled(false);
    auto* cad = NewButton("生成CAD命令", this);
    auto* exportButton = NewButton("导出", this);
    auto* analyse = NewButton("分析", this);
    auto* controls = new QHBoxLayout();
    controls->addWidget(new QLabel(QStringLiteral("采样间距："), this));
    controls->addWidget(m_pStepEdit);
    controls->addWidget(new QLabel(QStringLiteral("米"), this));
    controls->addStretch(1);
    controls->addWidget(new QLabel(QStringLiteral("采样点数："), this));
    controls->addWidget(m_pCountEdit);
    controls->addStretch(1);
    controls->addWidget(cad);
    controls->addWidget(exportButton);
    controls->addWidget(analyse);
    controls->addWidget(m_pMoreButton);

    m_pTable->setColumnCount(5);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Hidden, yet filled by each successful analysis; export and CAD commands work from it whether
    // it is unfolded or not.
    m_pTable->hide();
    auto* lessRow = new QHBoxLayout();
    lessRow->addStretch(1);
    lessRow->addWidget(m_pLessButton);
    m_pLessButton->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pWebView, 2);
    layout->addWidget(group, 1);
    layout->addLayout(controls);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(lessRow);
    setWindowTitle(QStringLiteral("剖面分析"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));

    connect(m_pWebView, &QWebEngineView::loadFinished, this, &KVRProfileAnalysisDialog::SlotWebViewLoadFinished);
    connect(m_pStepEdit, &QLineEdit::textChanged, this, &KVRProfileAnalysisDialog::SlotSampleIntervalValueChanged);
    connect(exportButton, &QPushButton::released, this, &KVRProfileAnalysisDialog::SlotOutPutOperate);
    connect(cad, &QPushButton::released, this, &KVRProfileAnalysisDialog::SlotGenerateCADCmd);
    connect(analyse, &QPushButton::released, this, &KVRProfileAnalysisDialog::SlotReAnalysis);
    connect(m_pMoreButton, &QPushButton::released, this, &KVRProfileAnalysisDialog::SlotShowMoreDataInfo);
    connect(m_pLessButton, &QPushButton::released, this, &KVRProfileAnalysisDialog::SlotShowLessDataInfo);
    EndOperationWhenFinished(this);
}

KVRProfileAnalysisDialog::~KVRProfileAnalysisDialog() = default;

// Keeps the bare pointer and uses it again on later analyses and step edits, so the line must
// outlive its use here. A null line counts as length 0 and leaves the chart list empty.
void KVRProfileAnalysisDialog::SetPolyline(EKC::EKGeoPolyline3D* pPolyline)
{
    m_pPolyline = pPolyline;
    const double length = pPolyline ? pPolyline->GetSpaceLength(true, kEarthRadius) : 0.0;
    const int step = KVRTreeWidgetTool::StepByLength(length);
    // Set directly as well as through the field: textChanged stays silent when the text is the
    // same as before, and its handler leaves the step alone when it refuses a value.
    m_dSampleInterval = step;
    // The field's check may warn about the default; the analysis takes it all the same.
    m_pStepEdit->setText(QString::number(step, 'g', 6));
    SlotReAnalysis();
}

QStringList KVRProfileAnalysisDialog::GetValueTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_valueLabels)
        texts << label->text();
    return texts;
}

// Runs on every change of the text, typed or set by code. A refused value leaves the last accepted
// step in force, so the field can show something other than what the next analysis uses.
void KVRProfileAnalysisDialog::SlotSampleIntervalValueChanged(QString val)
{
    const double x = val.toDouble();
    if (x <= 0.0) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请输入一个大于0的值"));
        return;
    }
    const double length = m_pPolyline ? m_pPolyline->GetSpaceLength(true, kEarthRadius) : 0.0;
    // The step must be shorter than the line: on a line of 100 m, 100 is refused and 99.5 is
    // taken. Without a line the length is 0, so any positive step ends here.
    if (x >= length) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("采样间距过大!"));
        return;
    }
    m_dSampleInterval = x;
}

void KVRProfileAnalysisDialog::SlotReAnalysis()
{
    // Comes before the load because the script sent once the page is ready carries the list built
    // here.
    ShowGraph();
    m_pWebView->load(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/html/linex.html")));
    emit SignalRecordUserOperation(QStringLiteral("0112"), QString(), QString());
}

void KVRProfileAnalysisDialog::ShowGraph()
{
    // Reset before the checks, so a missing line, engine or scene, or a failed analysis, gives the
    // chart an empty list and not the previous line's heights.
    m_strElevationList = QStringLiteral("[]");
    EKC::EKGlobe3DScene* scene = m_pEngine ? m_pEngine->scene : nullptr;
    EKC::EK3DAnalysis* analysis = scene ? scene->Get3DAnalysis() : nullptr;
    if (!m_pPolyline || !analysis)
        return;
    EKC::EKArray<EKC::EKProfilePoint> points;
    if (!analysis->ProfileAnalyse(m_pPolyline, points, m_dEngineLength, m_highest, m_lowest, m_start, m_end,
                                  m_dSampleInterval)) {
        qDebug().noquote() << QStringLiteral("ProfileAnalyse等距离分割失败");
        return;
    }
    m_samples.RemoveAll();
    // Only points with marker 0 become samples; the others appear neither in the count nor in the
    // table or chart.
    for (EKC::EKint i = 0; i < points.GetSize(); ++i)
        if (points[i].m_nMarker == 0)
            m_samples.Add(points[i].m_Point);
    m_nSampleCount = static_cast<int>(m_samples.GetSize());
    const QString count = QString::number(m_nSampleCount);
    m_pCountEdit->setText(count);

    const double lengths[] = {
        m_pPolyline->GetSphereLength(kEarthRadius),
        analysis->GetGroundLength(m_pPolyline, true, 1.0),
        m_pPolyline->GetSpaceLength(true, kEarthRadius),
    };
    // Must keep the order of m_valueLabels, which runs down each layout column in turn. Row 3 of
    // column 1 is index 1 * 4 + 3 = 7, the lowest height. A label added in the constructor needs
    // its text here too.
    const QString texts[] = {
        QString::number(m_start.x, 'f', 6), QString::number(m_start.y, 'f', 6),
        QString::number(m_end.x, 'f', 6),   QString::number(m_end.y, 'f', 6),
        QString::number(m_start.z, 'f', 2), QString::number(m_end.z, 'f', 2),
        QString::number(m_highest.z, 'f', 2), QString::number(m_lowest.z, 'f', 2),
        QString::number(lengths[0], 'f', 2), QString::number(lengths[1], 'f', 2),
        QString::number(lengths[2], 'f', 2), count,
    };
    for (int i = 0; i < m_valueLabels.size(); ++i)
        m_valueLabels[i]->setText(texts[i]);

    m_pTable->setRowCount(0);
    m_pTable->clearContents();
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("距离"), QStringLiteral("经度"),
                                         QStringLiteral("纬度"), QStringLiteral("高程（米）")});
    QStringList elevations;
    elevations.reserve(m_nSampleCount);
    // All rows at once: inserting them one by one re-lays the table out per row.
    m_pTable->setRowCount(m_nSampleCount);
    for (int i = 0; i < m_nSampleCount; ++i) {
        const EKC::EKPoint3d& p = m_samples[i];
        // The distance comes from the row index and not from the point: with a step of 12.5 the
        // third row reads 2 * 12.5 = 25.000000. These cells are what export and CAD read later, so
        // six decimals is the precision they get.
        const QString cells[] = {QString::number(i + 1), QString::number(i * m_dSampleInterval, 'f', 6),
                                 QString::number(p.x, 'f', 6), QString::number(p.y, 'f', 6),
                                 QString::number(p.z, 'f', 6)};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignCenter);
            m_pTable->setItem(i, column, item);
        }
        // The chart gets whole numbers, cut towards zero: 123.9 becomes 123 and -3.7 becomes -3.
        // The table keeps the decimals.
        elevations << QString::number(static_cast<long long>(p.z));
    }
    m_strElevationList = '[' + elevations.join(',') + ']';
}

void KVRProfileAnalysisDialog::SlotWebViewLoadFinished(bool)
{
    // Reads step and list when the page has loaded, not when the load began, so the latest values
    // are sent. The step is cut to a whole number here, 12.5 going out as '12'. Passing all
    // arguments in one arg() call replaces the markers in a single pass, so a percent sign inside
    // a value is not expanded again.
    const QString script = QStringLiteral("EconfigAPI('%1','%2','%3','%4','%5')")
                               .arg(QStringLiteral("剖面示意图"), QStringLiteral("长度（米）"),
                                    QStringLiteral("高程（米）"),
                                    QString::number(static_cast<long long>(m_dSampleInterval)), m_strElevationList);
    if (m_scriptRunner)
        m_scriptRunner(script);
}

void KVRProfileAnalysisDialog::SlotOutPutOperate()
{
    QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("剖面分析导出"), GetLastOpenFilePath(),
                                              QStringLiteral("文本数据 (*.csv)"));
    if (path.isEmpty())
        return;
    // The desktop's save dialog adds the filter's extension to a bare name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Done before writing, so the chosen path is handed on even if the save then fails.
    SetLastOpenFilePath(path);

    QByteArray text = "Distance,Longitude,Latitude,Elevation,\n";
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        QStringList numbers;
        // Column 0 holds only the running number and is left out. Columns 1 to 4 match the
        // header's order of distance, longitude, latitude and elevation.
        for (int column = 1; column <= 4; ++column)
            numbers << QString::number(CellValue(m_pTable, row, column), 'f', 6);
        text += numbers.join(',').toLocal8Bit() + '\n';
    }
    if (!EKC::EKFile::WriteReplacing(path.toLocal8Bit().constData(), text.constData(), size_t(text.size()))) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("保存失败！"));
        return;
    }
    emit SignalRecordUserOperation(QStringLiteral("0182"), QString(), QStringLiteral("csv"));
    KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("导出成功！"));
}

void KVRProfileAnalysisDialog::SlotShowMoreDataInfo()
{
    m_pTable->show();
    m_pLessButton->show();
    m_pMoreButton->hide();
    resize(1000, 800);
}

void KVRProfileAnalysisDialog::SlotShowLessDataInfo()
{
    m_pTable->hide();
    m_pLessButton->hide();
    m_pMoreButton->show();
    resize(1000, 580);
}

void KVRProfileAnalysisDialog::SlotGenerateCADCmd()
{
    // Runs the analysis again first, so a step typed since the last one is already in the table
    // when the samples are read.
    SlotReAnalysis();
    QList<KVRProfileSample> samples;
    if (m_pTable->columnCount() == 5) {
        for (int row = 0; row < m_pTable->rowCount(); ++row)
            samples.append({CellValue(m_pTable, row, 1), CellValue(m_pTable, row, 2), CellValue(m_pTable, row, 3),
                            CellValue(m_pTable, row, 4)});
    }
    // Works on its own copy of the samples, so a later analysis here does not change what was
    // handed over. As a child of this dialog it is destroyed with it at the latest.
    auto* dialog = new KVRGenerateCADCmdDialog(this);
    connect(dialog, &KVRGenerateCADCmdDialog::SignalRecordUserOperation, this,
            &KVRProfileAnalysisDialog::SignalRecordUserOperation);
    dialog->SetSamples(samples);
    // The profile stays usable beside it; every press opens another one.
    dialog->setModal(false);
    dialog->show();
}

// The common end of every way out. It drops the selection and the tracked line from the scene,
// then closes with accept(), so the result is Accepted even after Escape.
void KVRProfileAnalysisDialog::Finish()
{
    if (m_bFinished)
        return;
    // Set before accept(), so that anything closing the dialog again from there returns at once.
    // It is not cleared afterwards, so one instance serves one run.
    m_bFinished = true;
    if (m_pEngine && m_pEngine->scene) {
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        m_pEngine->scene->ClearLastTrackPolyline();
    }
    // Resets the engine's mode and state and gives the interface back.
    accept();
}

void KVRProfileAnalysisDialog::closeEvent(QCloseEvent* event)
{
    // accept() has already hidden the dialog when the base class gets the event. QDialog then
    // simply accepts it, where for a visible dialog it would call reject().
    Finish();
    QDialog::closeEvent(event);
}

void KVRProfileAnalysisDialog::reject()
{
    // QDialog::reject() is left out on purpose of the single exit: accept() inside Finish already
    // hides the dialog and emits finished().
    Finish();
}

} // namespace KVR
