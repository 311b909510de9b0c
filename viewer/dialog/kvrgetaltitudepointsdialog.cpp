/*
 * Samples terrain heights on a regular grid over the bounds of a geometry, lists them and writes
 * them to a file. SetGeometry measures the region, picks a spacing and extracts at once, so the
 * engine has to be set before it. Typing an interval changes only the grid of the next extraction;
 * SlotGetAltitudePoint copies that grid into the used counts and refills m_samples, which the
 * table and both export formats read. Sample also records the region's edges and the height range
 * that the Surfer header needs.
 */
#include "dialog/kvrgetaltitudepointsdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "dialog/kvrprompt.h"
#include "ekfile.h"
#include "ekgeometry.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrregiongrid.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KVR {

namespace {

// Larger grids need the user's consent; the same figure sets the coarser spacing when consent is
// refused.
constexpr int64_t kAskAbove = 30000;
// The samples are one array of 32-bit size and one table row each.
constexpr int64_t kMostPoints = 10000000;

const char* const kGridFilter = "文本数据(*.grd)";
const char* const kCsvFilter = "文本数据 (*.csv)";

// Each number brings its own leading space, so calls can follow one another without a separator:
// 1.5 is appended as " 1.5000000000".
void AppendNumber(QByteArray& out, double value)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, " %.10f", value);
    out.append(text, n);
}

QString Fixed6(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

KVRGetAltitudePointsDialog::KVRGetAltitudePointsDialog(QWidget* parent)
    : QDialog(parent)
    , m_pLengthLabel(new QLabel(this))
    , m_pWidthLabel(new QLabel(this))
    , m_pIntervalEdit(new QLineEdit(this))
    , m_pCountEdit(new QLineEdit(this))
    , m_pTable(new QTableWidget(this))
    , m_pExtractButton(new QPushButton(QStringLiteral("提取"), this))
    , m_pExportButton(new QPushButton(QStringLiteral("导出"), this))
{
    resize(470, 370);
    setWindowTitle(QStringLiteral("提取高程点"));
    setStyleSheet(QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"));
    // Shows a derived value only: columns times rows of the next grid.
    m_pCountEdit->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so Enter in the interval field would otherwise
    // press one of them.
    m_pExtractButton->setAutoDefault(false);
    m_pExportButton->setAutoDefault(false);

    auto* extent = new QHBoxLayout();
    extent->addWidget(new QLabel(QStringLiteral("所选区域的范围： 长："), this));
    extent->addWidget(m_pLengthLabel);
    extent->addWidget(new QLabel(QStringLiteral("米， 宽："), this));
    extent->addWidget(m_pWidthLabel);
    extent->addWidget(new QLabel(QStringLiteral("米"), this));
    extent->addStretch();

    auto* sampling = new QHBoxLayout();
    sampling->addWidget(new QLabel(QStringLiteral("采样间距："), this));
    sampling->addWidget(m_pIntervalEdit);
    sampling->addWidget(new QLabel(QStringLiteral("米"), this));
    sampling->addStretch();
    sampling->addWidget(new QLabel(QStringLiteral("采样点数："), this));
    sampling->addWidget(m_pCountEdit);
    sampling->addStretch();
    sampling->addWidget(m_pExtractButton);

    m_pTable->setColumnCount(4);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* exporting = new QHBoxLayout();
    exporting->addStretch();
    exporting->addWidget(m_pExportButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(extent);
    layout->addLayout(sampling);
    layout->addWidget(m_pTable);
    layout->addLayout(exporting);

    connect(m_pExtractButton, &QPushButton::released, this, &KVRGetAltitudePointsDialog::SlotGetAltitudePoint);
    // textChanged also fires for setText, so the interval SetGeometry fills in passes through this
    // slot too.
    connect(m_pIntervalEdit, &QLineEdit::textChanged, this,
            &KVRGetAltitudePointsDialog::SlotSampleIntervalValueChanged);
    connect(m_pExportButton, &QPushButton::released, this, &KVRGetAltitudePointsDialog::SlotOutPutOperate);
}

void KVRGetAltitudePointsDialog::SetGeometry(EKC::EKGeometry* pGeometry)
{
    m_pGeometry = pGeometry;
    // Without a geometry the bounds fall back to a default rectangle, and the steps below still
    // run on it.
    m_bounds = pGeometry ? pGeometry->GetGeoBounds() : EKC::EKRect2d();
    KVRRegionGrid::Extent(m_bounds, m_dWidth, m_dHeight);
    // Spacing that splits the area into about 100 cells, rounded up to whole metres: 1000 m by 400
    // m gives the root of 4000, about 63.2, so 64.
    const int64_t interval = int64_t(std::ceil(std::sqrt(m_dWidth * m_dHeight / 100.0)));
    m_pLengthLabel->setText(QString::number(m_dWidth, 'f', 2));
    m_pWidthLabel->setText(QString::number(m_dHeight, 'f', 2));
    m_pIntervalEdit->setText(QString::number(interval));
    // Needed although the field has a slot: if it already showed this number, textChanged stays
    // silent and the grid would still be that of the former region.
    SetGridForSpacing(interval);
    m_pCountEdit->setText(QString::number(m_nColumns * m_nRows));
    SlotGetAltitudePoint();
}

void KVRGetAltitudePointsDialog::SetGridForSpacing(int64_t nSpacing)
{
    m_nColumns = KVRRegionGrid::Count(m_dWidth, nSpacing);
    m_nRows = KVRRegionGrid::Count(m_dHeight, nSpacing);
}

// Adjusts the next grid and its count while the user types. Samples and table keep the last
// extraction until the extract button is pressed.
void KVRGetAltitudePointsDialog::SlotSampleIntervalValueChanged(QString val)
{
    const int64_t spacing = val.toLongLong();
    // A negative value returns before the grid is touched, so the last accepted counts remain in
    // force.
    if (spacing < 0) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("请输入一个大于0 的值"));
        return;
    }
    SetGridForSpacing(spacing);
    m_pCountEdit->clear();
    m_pCountEdit->setText(QString::number(m_nColumns * m_nRows));
}

// Shared by the extraction and HasTerrain. Besides filling pSamples, when given, it refreshes the
// edges and the lowest and highest height.
void KVRGetAltitudePointsDialog::Sample(int64_t nColumns, int64_t nRows, EKC::EKPoint3d* pSamples)
{
    m_dWest = m_bounds.left;
    m_dEast = m_bounds.right;
    m_dSouth = m_bounds.bottom;
    m_dNorth = m_bounds.top;
    // Null without an engine or a scene; KVRRegionGrid::Sample is then called with no terrain
    // grid.
    EKC::EKGGrid* grid = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetRenderArgs()->GetGGrid() : nullptr;
    KVRRegionGrid::Sample(grid, m_bounds, nColumns, nRows, pSamples, m_dLowest, m_dHighest);
}

// Checks the size of the pending grid, then samples it and shows the result. Each early return
// leaves the previous samples, table and used counts as they were.
void KVRGetAltitudePointsDialog::SlotGetAltitudePoint()
{
    const int64_t count = m_nColumns * m_nRows;
    if (count > kAskAbove) {
        QMessageBox box(this);
        box.setWindowFlags(Qt::Drawer);
        box.setWindowTitle(QStringLiteral("提示"));
        box.setText(QStringLiteral("当前的提取密度过大，建议使用地形下载功能。\n\n"
                                   "    仍然继续提取点击  \"是\"\n"
                                   "    返回修改条件点击  \"否\""));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        // Dismissing the box with Escape counts as a refusal.
        box.setEscapeButton(QMessageBox::No);
        if (KVRPrompt::Exec(box) != box.button(QMessageBox::Yes)) {
            // After a refusal nothing is sampled; the next press gets a grid of about 30000 points
            // instead. A region of 4000 m by 3000 m gives the root of 400, a spacing of 20 m.
            const int64_t spacing = int64_t(std::ceil(std::sqrt(m_dWidth * m_dHeight / double(kAskAbove))));
            SetGridForSpacing(spacing);
            return;
        }
        // Consent does not lift this limit. It can sit inside the first test because it is the
        // larger of the two.
        if (count > kMostPoints) {
            KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("采样点数过多，请增大采样间距"));
            return;
        }
    }
    // Kept apart from the pending counts, because ToSurferGrid indexes m_samples with them and the
    // user may type another interval before exporting.
    m_nUsedRows = m_nRows;
    m_nUsedColumns = m_nColumns;
    m_samples.SetSize(EKC::EKint(m_nUsedColumns * m_nUsedRows));
    Sample(m_nUsedColumns, m_nUsedRows, m_samples.GetData());
    FillTable();
    emit SignalRecordUserOperation(QStringLiteral("0081"), QString(), QString());
}

void KVRGetAltitudePointsDialog::FillTable()
{
    // Painting is held back while rows are filled, up to several cells per sample, and must be
    // switched on again at the end.
    m_pTable->setUpdatesEnabled(false);
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
    m_pTable->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("经度"), QStringLiteral("纬度"), QStringLiteral("高程（米）")});
    const int count = m_samples.GetSize();
    // The rows must exist before setItem, which ignores cells outside the table. The table owns
    // the items it is given.
    m_pTable->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const EKC::EKPoint3d& point = m_samples[i];
        m_pTable->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_pTable->setItem(i, 1, new QTableWidgetItem(Fixed6(point.x)));
        m_pTable->setItem(i, 2, new QTableWidgetItem(Fixed6(point.y)));
        m_pTable->setItem(i, 3, new QTableWidgetItem(Fixed6(point.z)));
    }
    m_pTable->setUpdatesEnabled(true);
}

bool KVRGetAltitudePointsDialog::HasTerrain()
{
    // Null asks for the height range alone; m_samples and the table are not touched.
    Sample(m_nColumns, m_nRows, nullptr);
    return !(m_dLowest == 0.0 && m_dHighest == 0.0);
}

// Writes the counts, then the west-east, south-north and lowest-highest ranges, then the heights.
// Positions are not listed, since they follow from the ranges and counts.
QByteArray KVRGetAltitudePointsDialog::ToSurferGrid() const
{
    QByteArray out;
    // Only a starting capacity: a space, four digits, the point and ten decimals take 16 bytes.
    // Longer numbers make the array grow.
    out.reserve(int(m_samples.GetSize()) * 18 + 256);
    out.append("DSAA\n");
    out.append(' ').append(QByteArray::number(qlonglong(m_nUsedColumns)));
    out.append(' ').append(QByteArray::number(qlonglong(m_nUsedRows))).append('\n');
    AppendNumber(out, m_dWest);
    AppendNumber(out, m_dEast);
    out.append('\n');
    AppendNumber(out, m_dSouth);
    AppendNumber(out, m_dNorth);
    out.append('\n');
    AppendNumber(out, m_dLowest);
    AppendNumber(out, m_dHighest);
    out.append('\n');
    for (int64_t i = 0; i < m_nUsedRows; ++i) {
        // Samples lie row by row, so with 11 columns the point in row 2, column 3, both counted
        // from 0, is number 25. Each grid row ends its own text line.
        for (int64_t j = 0; j < m_nUsedColumns; ++j)
            AppendNumber(out, m_samples[EKC::EKint(i * m_nUsedColumns + j)].z);
        out.append('\n');
    }
    return out;
}

QByteArray KVRGetAltitudePointsDialog::ToCsv() const
{
    QByteArray out("Longitude,Latitude,Elevation,\n");
    char line[128];
    for (int i = 0; i < m_samples.GetSize(); ++i) {
        const EKC::EKPoint3d& point = m_samples[i];
        const int n = std::snprintf(line, sizeof line, "%.10f,%.10f,%.10f\n", point.x, point.y, point.z);
        out.append(line, n);
    }
    return out;
}

void KVRGetAltitudePointsDialog::SlotOutPutOperate()
{
    const QString gridFilter = QString::fromUtf8(kGridFilter);
    const QString csvFilter = QString::fromUtf8(kCsvFilter);
    QString selectedFilter = gridFilter;
    QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("高程点导出Excel"),
                                              GetLastOpenFilePath() + QStringLiteral("/高程点"),
                                              gridFilter + ";;" + csvFilter, &selectedFilter);
    if (path.isEmpty())
        return;
    // The save dialog of the desktop adds the chosen filter's extension to a bare name.
    if (QFileInfo(path).suffix().isEmpty())
        path += selectedFilter == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".grd");

    const QByteArray localPath = path.toLocal8Bit();
    // The extension of the path decides the format, not the filter: "a.csv" typed under the grid
    // filter is written as CSV. Case is ignored.
    const EKC::EKString ext = EKC::EKFile::GetExt(localPath.constData());
    QByteArray content;
    QString target;
    if (ext.CompareNoCase(".grd") == 0) {
        content = ToSurferGrid();
        target = QStringLiteral("grd");
    } else if (ext.CompareNoCase(".csv") == 0) {
        content = ToCsv();
        target = QStringLiteral("csv");
    } else {
        // Checked before anything is opened, so an existing file of that name stays as it was.
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("不可识别的格式！"));
        return;
    }
    if (!EKC::EKFile::WriteReplacing(localPath.constData(), content.constData(), size_t(content.size()))) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("保存失败！"));
        return;
    }
    // Recorded only after a successful write, with the format as the target.
    emit SignalRecordUserOperation(QStringLiteral("0124"), QString(), target);
    KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("导出成功！"));
}

// Escape and the window's close button both end here in a QDialog, so this is where the drawn
// rectangle is cleared and the main window is enabled again.
void KVRGetAltitudePointsDialog::reject()
{
    ClearRectangleOperation(m_pEngine);
    emit SignalSetGUIEnabled(true);
    // Closes with the Accepted result, so the result code does not tell the opener that the user
    // dismissed the dialog.
    accept();
}

} // namespace KVR
