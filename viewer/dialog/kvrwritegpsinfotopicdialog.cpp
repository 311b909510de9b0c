/*
 * Writes positions from a spreadsheet into the photos of a folder. The folder scan fills the photo
 * table and m_listPicInfo, and ReadPosFile fills the position table and offers its columns in four
 * combos. SlotWriteGPSToPic checks the choices, lets PairPositions copy the cell texts into
 * m_listPicInfo and sends that list to the KVRPicModel by signal. The model's finished signal ends
 * the run. The write uses the table as shown, so rows deleted there no longer count, while the
 * file on disk keeps them.
 */
#include "dialog/kvrwritegpsinfotopicdialog.h"

#include "model/kvrpicmodel.h"
#include "tool/kvrfiletool.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

const char* const kNone = "无";

// The 0-based POS column a combo names; -1 for "无" or no choice.
int ColumnOf(const QComboBox* combo)
{
    // Items are added in column order, so the index is the column: "第3列" is index 2. With four
    // columns the name combo has "无" at index 4, which is no column, hence the check of the text.
    const int index = combo->currentIndex();
    return index < 0 || combo->currentText() == QString::fromUtf8(kNone) ? -1 : index;
}

} // namespace

KVRWriteGPSInfoToPicDialog::KVRWriteGPSInfoToPicDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("GPS写入照片"), parent)
{
    PlaceDialog(800, 520);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    KVRPushButton* picDirButton = AddPathRow(grid, 0, QStringLiteral("选择照片文件夹  "), m_pPicDirEdit);
    KVRPushButton* posButton = AddPathRow(grid, 1, QStringLiteral("选择pos文件  "), m_pPosPathEdit);

    m_pPicTable = NewTable({QStringLiteral("序号"), QStringLiteral("名称")});
    m_pPicTable->setFixedWidth(270);
    m_pPicTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_pPicTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_pPosTable = NewTable({});
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_pPicTable);
    tables->addSpacing(20);
    tables->addWidget(m_pPosTable);

    auto* columns = new QHBoxLayout;
    const QStringList captions{QStringLiteral("照片名所在列:    "), QStringLiteral("经度所在列:    "),
                               QStringLiteral("纬度所在列:    "), QStringLiteral("高度所在列:    ")};
    // Pointers to the members let the loop store each new combo in its own field. The order has to
    // match captions, or a combo would stand beside the wrong label.
    KVRComboBox** combos[] = {&m_pNameCombo, &m_pLonCombo, &m_pLatCombo, &m_pHeightCombo};
    for (int i = 0; i < captions.size(); ++i) {
        if (i > 0)
            columns->addStretch();
        *combos[i] = new KVRComboBox(this);
        columns->addWidget(new KVRLabel(captions[i], this));
        columns->addWidget(*combos[i]);
    }

    m_pWriteButton = new KVRPushButton(QStringLiteral("一键写入"), this);
    auto* content = new QVBoxLayout;
    content->addLayout(grid);
    content->addLayout(tables);
    content->addLayout(columns);
    content->addWidget(m_pProgressBar);
    content->addLayout(ButtonRow(m_pWriteButton));
    SetContent(content);
    // Runs once the content is in place, so it also reaches the buttons and labels made by the
    // base class helpers. One created later would go without the name.
    for (KVRPushButton* button : findChildren<KVRPushButton*>())
        button->setObjectName(QStringLiteral("WriteGPSInfoToPicButton"));
    for (KVRLabel* label : findChildren<KVRLabel*>())
        label->setObjectName(QStringLiteral("WriteGPSInfoToPicLabel"));

    m_pPosMenu = new QMenu(this);
    QAction* deleteRow = m_pPosMenu->addAction(QStringLiteral("删除整行"));

    connect(picDirButton, &QPushButton::released, this, &KVRWriteGPSInfoToPicDialog::SlotGetPicDir);
    connect(posButton, &QPushButton::released, this, &KVRWriteGPSInfoToPicDialog::SlotGetPosDir);
    connect(m_pWriteButton, &QPushButton::released, this, &KVRWriteGPSInfoToPicDialog::SlotWriteGPSToPic);
    connect(deleteRow, &QAction::triggered, this, &KVRWriteGPSInfoToPicDialog::SlotDeleteRow);
    connect(m_pPosTable, &QWidget::customContextMenuRequested, this,
            &KVRWriteGPSInfoToPicDialog::SlotCustomContextMenuRequested);
    // The dialog and the model talk only through these signals: the list goes out with the first,
    // and the scan result and the end of the write come back with the other two.
    connect(this, &KVRWriteGPSInfoToPicDialog::SignalWriteGPSInfo, GetModel(), &KVRPicModel::WriteGPSInfo);
    connect(GetModel(), &KVRPicModel::SignalPicInfoList, this, &KVRWriteGPSInfoToPicDialog::SlotPicInfoList);
    connect(GetModel(), &KVRPicModel::SignalWriteGPSInfoFinished, this,
            &KVRWriteGPSInfoToPicDialog::SlotWriteGPSInfoFinished);
}

bool KVRWriteGPSInfoToPicDialog::BeforeClose()
{
    // Nothing is ever written into the sheet, so closing leaves the POS file as it was.
    if (m_excelEngine.IsOpen())
        m_excelEngine.Close();
    return ConfirmAbandon(QStringLiteral("GPS信息写入照片尚未结束，是否退出？"), QStringLiteral("确定"),
                          QStringLiteral("取消"), false, false);
}

void KVRWriteGPSInfoToPicDialog::SlotGetPicDir()
{
    ScanChosenFolder(m_pPicDirEdit, m_strPicDir, FileInfoNone);
}

void KVRWriteGPSInfoToPicDialog::SlotGetPosDir()
{
    const QString path = ChooseFile(QStringLiteral("选择pos文件"), QStringLiteral("Excel Files(*.csv *.xls *.xlsx)"));
    if (path.isEmpty())
        return;
    m_strPosPath = path;
    m_pPosPathEdit->setText(path);
    ReadPosFile(path);
}

void KVRWriteGPSInfoToPicDialog::ReadPosFile(const QString& strPath)
{
    m_pProgressBar->SetFinished(QStringLiteral("开始读取pos文件。。。。"));
    if (!m_excelEngine.OpenFile(strPath, 1, false)) {
        Inform(QStringLiteral("打开Office失败，请重新尝试"));
        return;
    }
    if (!m_excelEngine.ReadDataToTable(m_pPosTable)) {
        Inform(QStringLiteral("读取Excel内容失败，请重新尝试"));
        return;
    }
    m_pProgressBar->SetFinished(QStringLiteral("读取pos文件结束"));
    m_pPosTable->horizontalHeader()->setStretchLastSection(true);
    // This policy makes the table emit customContextMenuRequested, which opens the row menu.
    m_pPosTable->setContextMenuPolicy(Qt::CustomContextMenu);

    QStringList items;
    for (int column = 1; column <= m_pPosTable->columnCount(); ++column)
        items << QStringLiteral("第%1列").arg(column);
    // Rebuilt for each file, since column counts differ. Adding items to an empty combo selects
    // the first one, so the index is set back to -1 afterwards; otherwise column 1 would pass as
    // the user's choice for longitude and latitude.
    for (KVRComboBox* combo : {m_pNameCombo, m_pLonCombo, m_pLatCombo, m_pHeightCombo}) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
    }
    // Only the name combo gets "无", placed last so the indexes of the real columns stay true. It
    // is preselected, so photos pair with rows by order unless the user picks a name column.
    m_pNameCombo->addItem(QString::fromUtf8(kNone));
    m_pNameCombo->setCurrentIndex(m_pNameCombo->count() - 1);
}

void KVRWriteGPSInfoToPicDialog::SlotCustomContextMenuRequested(QPoint point)
{
    // An item view reports the point in viewport coordinates; mapping it from the table itself
    // would shift the menu by the headers.
    m_pPosMenu->popup(m_pPosTable->viewport()->mapToGlobal(point));
}

void KVRWriteGPSInfoToPicDialog::SlotDeleteRow()
{
    // With no current cell the row is -1, which removeRow ignores. Deleting a surplus row is how
    // the user brings the row count in line with the photo count.
    m_pPosTable->removeRow(m_pPosTable->currentRow());
}

void KVRWriteGPSInfoToPicDialog::SlotWriteGPSToPic()
{
    const int lonColumn = ColumnOf(m_pLonCombo);
    const int latColumn = ColumnOf(m_pLatCombo);
    if (lonColumn < 0 || latColumn < 0) {
        Inform(QStringLiteral("请先选择经纬度所在列"));
        return;
    }
    const int nameColumn = ColumnOf(m_pNameCombo);
    // Pairing by order needs equal counts: 120 photos against 121 rows are refused, since one
    // extra row would shift each position after it. With a name column the counts may differ.
    if (nameColumn < 0 && m_pPosTable->rowCount() != m_pPicTable->rowCount()) {
        Inform(QStringLiteral("照片张数和经纬度行数不一致, 请修改pos文件！"));
        return;
    }
    PairPositions(nameColumn, lonColumn, latColumn, ColumnOf(m_pHeightCombo));

    m_pProgressBar->SetCountRange(QStringLiteral("进度"), m_listPicInfo.size());
    StartThread();
    // Bars a second run while the model works; SlotWriteGPSInfoFinished enables the button again.
    m_pWriteButton->setEnabled(false);
    emit SignalWriteGPSInfo(m_listPicInfo);
    emit SignalRecordUserOperation(QStringLiteral("0091"), QString(), QString());
}

void KVRWriteGPSInfoToPicDialog::PairPositions(int nNameColumn, int nLonColumn, int nLatColumn, int nHeightColumn)
{
    if (nNameColumn < 0) {
        // No name column: photo i takes row i, which the caller has checked by comparing the row
        // counts.
        for (int i = 0; i < m_listPicInfo.size(); ++i)
            SetPosition(m_listPicInfo[i], i, nLonColumn, nLatColumn, nHeightColumn);
        return;
    }
    // Relies on row i of the photo table and entry i of m_listPicInfo being the same photo, so i
    // stays below both sizes.
    for (int i = 0; i < m_listPicInfo.size() && i < m_pPicTable->rowCount(); ++i) {
        const QTableWidgetItem* nameItem = m_pPicTable->item(i, 1);
        const QString fileName = nameItem ? nameItem->text().trimmed() : QString();
        const QString suffix = KVRFileTool::GetDotSuffix(fileName);
        for (int row = 0; row < m_pPosTable->rowCount(); ++row) {
            const QString cell = PosCell(row, nNameColumn);
            // The cell may hold the name with or without its suffix, in any case: for "DSC01.JPG"
            // with suffix ".JPG", both "dsc01.jpg" and "dsc01" match. The search goes on after a
            // hit, so the last matching row wins; a photo without a match keeps the position it
            // had.
            if (cell.compare(fileName, Qt::CaseInsensitive) == 0 ||
                (cell + suffix).compare(fileName, Qt::CaseInsensitive) == 0)
                SetPosition(m_listPicInfo[i], row, nLonColumn, nLatColumn, nHeightColumn);
        }
    }
}

void KVRWriteGPSInfoToPicDialog::SetPosition(KVRPicInfo& pic, int nRow, int nLonColumn, int nLatColumn,
                                             int nHeightColumn) const
{
    pic.strLongitude = PosCell(nRow, nLonColumn);
    pic.strLatitude = PosCell(nRow, nLatColumn);
    // Height is optional: with -1 the altitude stays as it was. The texts are copied as they
    // stand, without being parsed as numbers.
    if (nHeightColumn >= 0)
        pic.strAltitude = PosCell(nRow, nHeightColumn);
}

QString KVRWriteGPSInfoToPicDialog::PosCell(int nRow, int nColumn) const
{
    // item() returns null for a cell that was never filled; such a cell reads as empty text.
    const QTableWidgetItem* item = m_pPosTable->item(nRow, nColumn);
    return item ? item->text() : QString();
}

void KVRWriteGPSInfoToPicDialog::SlotPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo)
{
    // The lambda supplies the name shown for each photo, which PairPositions later reads back from
    // column 1.
    ShowPicInfoList(listPicInfo, QStringLiteral("该文件夹下共有%1张照片").arg(nPicCount),
                    [](const KVRPicInfo& pic) { return QStringList{pic.strName}; }, true);
}

void KVRWriteGPSInfoToPicDialog::SlotWriteGPSInfoFinished()
{
    // The thread is stopped and the button enabled before the message, which holds this slot until
    // it is dismissed.
    StopThread();
    m_pWriteButton->setEnabled(true);
    Inform(QStringLiteral("GPS写入照片完成"));
}

} // namespace KVR
