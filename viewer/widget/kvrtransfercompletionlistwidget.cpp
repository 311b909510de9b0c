/*
 * Keeps three copies of the finished transfers in step: the log file, m_listRecord and the table,
 * where row i shows record i. The constructor loads the log and fills the table from it.
 * SlotAddRecord puts a record at the front of all three, and SlotDeleteRow takes one out of all
 * three. A click on a row button is traced back to its record through the button's place in the
 * table.
 */
#include "widget/kvrtransfercompletionlistwidget.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

namespace {

const int kRowHeight = 40;
const char* const kDeleteIcon = ":/Images/kvr_icon/cloud/chuanshuliebiao/shanchu.png";
const char* const kFolderIcon = ":/Images/kvr_icon/cloud/chuanshuliebiao/xinjian.png";

} // namespace

KVRTransferCompletionListWidget::KVRTransferCompletionListWidget(QWidget* parent)
    : QWidget(parent)
{
    // Registered under the spelling used in the slot's signature, so that queued connections can
    // carry the type.
    qRegisterMetaType<KVRTransferCompleteParam>("TransferCompleteParam");
    InitUI();
    InitContent();
}

int KVRTransferCompletionListWidget::GetButtonRow(const QTableWidget* table, const QWidget* button)
{
    if (!table || !button)
        return -1;
    // Cell widgets are children of the table's viewport, so the button's position is already in
    // the coordinates indexAt expects, also after scrolling. Rows move when others are added or
    // removed, so the row is looked up at each click and not stored in the button.
    const QModelIndex index = table->indexAt(button->frameGeometry().topLeft());
    return index.isValid() ? index.row() : -1;
}

QWidget* KVRTransferCompletionListWidget::MakeRowButton(const QString& icon, QObject* receiver, const char* slot)
{
    // No parent yet: setCellWidget takes ownership when the button is put in a row.
    QPushButton* button = new QPushButton;
    button->setIcon(QIcon(icon));
    button->setObjectName(QStringLiteral("TableButton"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    return button;
}

void KVRTransferCompletionListWidget::InitUI()
{
    m_pTableWidget = new QTableWidget(this);
    m_pTableWidget->setColumnCount(5);
    m_pTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableWidget->horizontalHeader()->setVisible(false);
    m_pTableWidget->verticalHeader()->setVisible(false);
    m_pTableWidget->horizontalHeader()->setStretchLastSection(true);
    m_pTableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pTableWidget->setShowGrid(false);
    // The widths add up to 770 in the 800 pixel page; the last column stretches over what is left.
    const int widths[] = {420, 180, 100, 35, 35};
    for (int column = 0; column < 5; ++column)
        m_pTableWidget->setColumnWidth(column, widths[column]);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTableWidget);
    setObjectName(QStringLiteral("TransferCompleteWidget"));
    setFixedSize(800, 450);
    setStyleSheet(QStringLiteral("QWidget{background:white;font-size:12px;font-family:'Microsoft YaHei';color:#666666;}")
                  + TableStyleSheet());
}

QString KVRTransferCompletionListWidget::TableStyleSheet()
{
    return QStringLiteral("QPushButton#TableButton{background:transparent;border:none;}"
                          "QHeaderView{border:none;border-bottom:1px solid #f0f0f0;min-height:30px;}"
                          "QHeaderView::section{color:#999999;padding-left:5px;border:none;background:white;}"
                          "QTableWidget{border:1px solid #f0f0f0;outline:none;}"
                          "QTableWidget::item{border-bottom:1px solid #f0f0f0;}"
                          "QTableWidget::item:selected{background:#daeaff;color:#666666;}");
}

void KVRTransferCompletionListWidget::InitContent()
{
    KVRTransferLog::Load(KVRTransferLog::FilePath(), m_listRecord);
    m_pTableWidget->setRowCount(m_listRecord.size());
    for (int row = 0; row < m_listRecord.size(); ++row) {
        m_pTableWidget->setRowHeight(row, kRowHeight);
        SetRowContent(row, m_listRecord[row]);
    }
}

void KVRTransferCompletionListWidget::SetRowContent(int row, const KVRTransferCompleteParam& record)
{
    m_pTableWidget->setItem(row, 0, new QTableWidgetItem(record.Name));
    m_pTableWidget->setItem(row, 1, new QTableWidgetItem(record.Date));
    m_pTableWidget->setItem(row, 2, new QTableWidgetItem(KVRTransferLog::KindText(record.Type)));
    m_pTableWidget->setCellWidget(row, 3, MakeRowButton(kDeleteIcon, this, SLOT(SlotDeleteRow())));
    m_pTableWidget->setCellWidget(row, 4, MakeRowButton(kFolderIcon, this, SLOT(SlotOpenFolder())));
}

void KVRTransferCompletionListWidget::SlotAddRecord(TransferCompleteParam stuParam)
{
    KVRTransferLog::Prepend(KVRTransferLog::FilePath(), stuParam);
    // The row has to exist before SetRowContent can fill its cells, and it goes in at 0 because
    // the record does so in the list too.
    m_pTableWidget->insertRow(0);
    m_pTableWidget->setRowHeight(0, kRowHeight);
    SetRowContent(0, stuParam);
    m_listRecord.insert(0, stuParam);
}

void KVRTransferCompletionListWidget::SlotDeleteRow()
{
    const int row = GetButtonRow(m_pTableWidget, qobject_cast<QWidget*>(sender()));
    if (row < 0 || row >= m_listRecord.size())
        return;
    // The log is rewritten from the list, so the record must leave the list first.
    m_listRecord.removeAt(row);
    KVRTransferLog::Rewrite(KVRTransferLog::FilePath(), m_listRecord);
    m_pTableWidget->removeRow(row);
}

void KVRTransferCompletionListWidget::SlotOpenFolder()
{
    const int row = GetButtonRow(m_pTableWidget, qobject_cast<QWidget*>(sender()));
    if (row < 0 || row >= m_listRecord.size())
        return;
    const KVRTransferCompleteParam& record = m_listRecord[row];
    // Only records of type 0 or 1 open a folder, the one that holds the path:
    // /maps/roads/roads.kml opens /maps/roads. For others the button does nothing.
    if (record.Type != 0 && record.Type != 1)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(record.Path).absolutePath()));
}

} // namespace KVR
