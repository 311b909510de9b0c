/*
 * Builds a table of vertex coordinates with a Z increment row and a height-mode box below it, and
 * fills the table on request. Data flows one way: FillVertexTable turns points into text items,
 * and nothing here reads the cells back or changes a geometry. A host reaches the widgets through
 * the getters, connects to their signals and asks for the increment when it needs it.
 */
#include "widget/kvrlineandpolygonspaceinfo.h"

#include "widget/kvrstylepagetool.h"

#include "ekpoint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

const QStringList& HeaderLabels()
{
    static const QStringList labels{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    return labels;
}

QTableWidgetItem* CoordinateItem(double value)
{
    // The text is set before the item belongs to a table, so this step raises no change signal.
    // Format 'f' avoids exponents: 0.00001 becomes "0.0000100000", not "1e-05".
    auto* item = new QTableWidgetItem;
    item->setText(QString::number(value, 'f', 10));
    return item;
}

} // namespace

KVRLineAndPolygonSpaceInfo::KVRLineAndPolygonSpaceInfo()
    : QWidget(nullptr)
{
    m_pVertexTable = new QTableWidget(3, 3, this);
    m_pVertexTable->setObjectName(QStringLiteral("QTableWidget"));
    m_pVertexTable->setHorizontalHeaderLabels(HeaderLabels());
    m_pVertexTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pVertexTable->horizontalHeader()->setVisible(true);
    m_pVertexTable->verticalHeader()->setVisible(true);
    m_pVertexTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pVertexTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy a right click only emits customContextMenuRequested; the menu itself is up
    // to whoever connects to it.
    m_pVertexTable->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* zRow = new QHBoxLayout;
    zRow->addWidget(new QLabel(QStringLiteral("Z值统一增加："), this));
    m_pZAddEdit = new QLineEdit(this);
    zRow->addWidget(m_pZAddEdit);
    m_pZAddButton = new QPushButton(QStringLiteral("确定"), this);
    zRow->addWidget(m_pZAddButton);

    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(new QLabel(QStringLiteral("高度模式："), this));
    m_pHeightModeComboBox = KVRStylePageTool::CreateHeightModeBox(this);
    heightRow->addWidget(m_pHeightModeComboBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pVertexTable);
    layout->addLayout(zRow);
    layout->addLayout(heightRow);
}

void KVRLineAndPolygonSpaceInfo::FillVertexTable(const EKC::EKPoint3d* points, int count)
{
    // clear() drops the header labels along with the items, so the labels have to be set again
    // after it.
    m_pVertexTable->clear();
    m_pVertexTable->setHorizontalHeaderLabels(HeaderLabels());
    // A null pointer or a negative count gives zero rows, which empties the table instead of
    // reading from points.
    const int rows = points ? qMax(count, 0) : 0;
    m_pVertexTable->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        // The table takes ownership of each item. Every setItem also raises the table's change
        // signals, so a connected host hears three per row during a fill.
        m_pVertexTable->setItem(i, 0, CoordinateItem(points[i].x));
        m_pVertexTable->setItem(i, 1, CoordinateItem(points[i].y));
        m_pVertexTable->setItem(i, 2, CoordinateItem(points[i].z));
    }
}

double KVRLineAndPolygonSpaceInfo::GetZAddValue() const
{
    return m_pZAddEdit->text().toDouble();
}

QTableWidget* KVRLineAndPolygonSpaceInfo::GetVertexTable() const
{
    return m_pVertexTable;
}

QPushButton* KVRLineAndPolygonSpaceInfo::GetZAddButton() const
{
    return m_pZAddButton;
}

QComboBox* KVRLineAndPolygonSpaceInfo::GetHeightModeBox() const
{
    return m_pHeightModeComboBox;
}

} // namespace KVR
