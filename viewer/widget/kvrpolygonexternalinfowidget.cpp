/*
 * Finds the four outermost points of a polygon's outline, lists them in a table and copies them as
 * text. SlotInitData is the entry point: it has ComputeExtremePoints fill m_extremePoints and then
 * rebuilds the table from that list. The copy slots read the same list rather than the table
 * cells, so row numbers and list indexes have to stay in step: east, south, west, north.
 */
#include "widget/kvrpolygonexternalinfowidget.h"

#include "tool/kvrclipboardtool.h"

#include "ekgeopolygon3d.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace KVR {

namespace {

QString TenDecimals(double value)
{
    return QString::number(value, 'f', 10);
}

// Gives for example "116.5000000000,39.2500000000"; the height is left out.
QString PointText(const EKC::EKPoint3d& point)
{
    return TenDecimals(point.x) + QLatin1Char(',') + TenDecimals(point.y);
}

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

KVRPolygonExternalInfoWidget::KVRPolygonExternalInfoWidget(KVREngine* engine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(engine)
{
    // Closing the dialog deletes it, so it has to be created with new, and a plain pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    m_pTable = new QTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("QTableWidget"));
    m_pTable->setColumnCount(3);
    m_pTable->setColumnWidth(0, 150);
    m_pTable->setColumnHidden(2, true);
    m_pTable->horizontalHeader()->setVisible(true);
    m_pTable->verticalHeader()->setVisible(true);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);

    m_pTypeComboBox = new QComboBox(this);
    m_pTypeComboBox->addItem(QStringLiteral("四向极值"));
    auto* copyButton = new QPushButton(QStringLiteral("复制"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pTable, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("类型："), this), 1, 0);
    grid->addWidget(m_pTypeComboBox, 1, 1, 1, 2);
    grid->addWidget(copyButton, 1, 3);

    connect(copyButton, &QPushButton::released, this, &KVRPolygonExternalInfoWidget::SlotCopyExternInfo);
    connect(m_pTable, &QWidget::customContextMenuRequested, this,
        &KVRPolygonExternalInfoWidget::SlotExternalInfoMenuRequested);
}

KVRPolygonExternalInfoWidget::~KVRPolygonExternalInfoWidget() = default;

// Each map finds the other coordinate of an extreme value. When several points share that value,
// the last one in the outline wins: for (0,0), (10,0), (10,10), (0,10) east is (10,10), south
// (10,0), and west and north are both (0,10). The list ends up with either no points or four.
void KVRPolygonExternalInfoWidget::ComputeExtremePoints(const EKC::EKGeoPolygon3D* polygon)
{
    m_xMap.clear();
    m_yMap.clear();
    m_extremePoints.clear();
    if (!polygon)
        return;

    // The outline only; its closing point repeats the first.
    const EKC::EKPoint3d* points = polygon->GetPoints(0);
    int n = polygon->GetSubPntCount(0);
    if (!points || n < 1)
        return;
    // Left in, the closing point would be stored last and win ties: in the square above, west
    // would turn into (0,0). A lone point is kept, so the lists below are never empty.
    if (n > 1 && points[n - 1].x == points[0].x && points[n - 1].y == points[0].y && points[n - 1].z == points[0].z)
        --n;

    QList<double> xs;
    QList<double> ys;
    xs.reserve(n);
    ys.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = points[i].x;
        const double y = points[i].y;
        m_xMap[x] = y;
        m_yMap[y] = x;
        xs.append(x);
        ys.append(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const double minX = xs.first();
    const double maxX = xs.last();
    const double minY = ys.first();
    const double maxY = ys.last();
    m_extremePoints = {EKC::EKPoint3d(maxX, m_xMap[maxX], 0.0), EKC::EKPoint3d(m_yMap[minY], minY, 0.0),
        EKC::EKPoint3d(minX, m_xMap[minX], 0.0), EKC::EKPoint3d(m_yMap[maxY], maxY, 0.0)};
}

void KVRPolygonExternalInfoWidget::SlotInitData(EKC::EKGeoPolygon3D* pGeoPolygon)
{
    ComputeExtremePoints(pGeoPolygon);

    m_pTable->clear();
    // clear() also removes the header labels, so they are set again on each call. The row count
    // has to come first, because row labels only reach rows that exist. Without points the table
    // is left with no rows.
    m_pTable->setRowCount(m_extremePoints.size());
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    m_pTable->setVerticalHeaderLabels(
        {QStringLiteral("东"), QStringLiteral("南"), QStringLiteral("西"), QStringLiteral("北")});
    for (int row = 0; row < m_extremePoints.size(); ++row) {
        const EKC::EKPoint3d& point = m_extremePoints[row];
        m_pTable->setItem(row, 0, CentredItem(TenDecimals(point.x)));
        m_pTable->setItem(row, 1, CentredItem(TenDecimals(point.y)));
        m_pTable->setItem(row, 2, CentredItem(QStringLiteral("0")));
    }
}

void KVRPolygonExternalInfoWidget::SlotCopyExternInfo()
{
    // Before a polygon with points was loaded the list is empty, and the clipboard keeps its
    // content.
    if (m_extremePoints.size() != 4)
        return;
    QStringList lines;
    // Reorders the list from east, south, west, north to east, west, south, north.
    for (int index : {0, 2, 1, 3})
        lines << PointText(m_extremePoints[index]);
    CopyTextToClipboard(lines.join(QLatin1Char('\n')));
}

void KVRPolygonExternalInfoWidget::SlotCopyLineInfo()
{
    // currentRow() is -1 when no cell is current.
    const int row = m_pTable->currentRow();
    if (row < 0 || row >= m_extremePoints.size())
        return;
    CopyTextToClipboard(PointText(m_extremePoints[row]));
}

void KVRPolygonExternalInfoWidget::SlotExternalInfoMenuRequested(const QPoint& /*point*/)
{
    // Removes the menu of the previous request, so they don't pile up under the dialog. The
    // QPointer is null on the first request, and deleting null does nothing.
    delete m_pMenu;
    m_pMenu = new QMenu(this);
    QAction* copy = m_pMenu->addAction(QStringLiteral("复制"));
    connect(copy, &QAction::triggered, this, &KVRPolygonExternalInfoWidget::SlotCopyLineInfo);
    // The signal's point is relative to the table while exec needs screen coordinates, hence the
    // cursor position. exec returns only once the menu has closed.
    m_pMenu->exec(QCursor::pos());
}

} // namespace KVR
