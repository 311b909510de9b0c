#include "dialog/kvrconnecttoserverdialog.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrconnecttoservermodel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

enum Column { AddressColumn = 0, PortColumn = 1, UserColumn = 2, PasswordColumn = 3, ColumnCount = 4 };

const char* const kPlaceholders[ColumnCount] = {"输入服务器地址", "输入端口号", "输入用户名", "输入密码"};

const char* const kStyleSheet =
    "QPushButton,QTableWidget,QHeaderView{font-size:12px;font-weight:normal;font-family:'Microsoft YaHei';}"
    "QTableWidget{color:#686868;background:#f3f3f3;alternate-background-color:#ececec;"
    "selection-background-color:#3399ff;border:none;}"
    "QHeaderView::section{font-weight:bold;color:black;background-color:rgb(236,236,236);"
    "border:1px solid rgb(214,214,214);}"
    "QPushButton#ConnectToServerButton{color:#5b5b5b;min-height:20px;min-width:75px;border:1px solid #bcbcbc;"
    "border-radius:3px;background:white;}"
    "QPushButton#ConnectToServerButton:hover,QPushButton#ConnectToServerButton:checked{color:white;"
    "background:#0187ff;border:none;}"
    "QPushButton:disabled{color:#777777;background:transparent;}";

QString Masked(const QString& strPassword)
{
    return QString(strPassword.size(), QLatin1Char('*'));
}

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* pItem = new QTableWidgetItem(text);
    pItem->setTextAlignment(Qt::AlignCenter);
    return pItem;
}

// The engine takes the local 8-bit encoding.
EKC::EKString EngineText(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return EKC::EKString(std::string(bytes.constData(), size_t(bytes.size())));
}

QString ResultText(int nResult)
{
    switch (nResult) {
    case 0:
        return QStringLiteral("已连接!");
    case 1:
        return QStringLiteral("连接服务器成功!");
    case 2:
        return QStringLiteral("服务器已满，请稍后连接!");
    case 3:
        return QStringLiteral("连接服务器失败!");
    case 5:
        return QStringLiteral("用户名密码错误，请核对信息!");
    default:
        return QStringLiteral("未知原因导致连接失败!");
    }
}

} // namespace

KVRConnectToServerDialog::KVRConnectToServerDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pModel(new KVRConnectToServerModel(this))
{
    SetTitle(QStringLiteral("连接服务器"));
    SetTitleLineVisible(false);
    setFixedSize(425, 300);
    const int nParentWidth = parent ? parent->width() : 425;
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const int nDesktopHeight = pScreen ? pScreen->geometry().height() : 300;
    move((nParentWidth - 425) / 2, (nDesktopHeight - 300) / 2);

    m_pTable = new QTableWidget(0, ColumnCount, this);
    m_pTable->setHorizontalHeaderLabels(
        {QStringLiteral("服务器地址"), QStringLiteral("端口号"), QStringLiteral("用户名"), QStringLiteral("密码")});
    m_pTable->setAlternatingRowColors(true);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->horizontalHeader()->setSectionResizeMode(AddressColumn, QHeaderView::ResizeToContents);
    m_pTable->verticalHeader()->setVisible(false);

    m_pNewButton = new QPushButton(QStringLiteral("新建"), this);
    m_pRemoveButton = new QPushButton(QStringLiteral("删除"), this);
    m_pConnectButton = new QPushButton(QStringLiteral("连接"), this);
    m_pCancelButton = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* pButton : {m_pNewButton, m_pRemoveButton, m_pConnectButton, m_pCancelButton})
        pButton->setObjectName(QStringLiteral("ConnectToServerButton"));
    m_pRemoveButton->setEnabled(false);
    m_pConnectButton->setEnabled(false);

    auto* pButtonLayout = new QHBoxLayout;
    pButtonLayout->setSpacing(6);
    pButtonLayout->setContentsMargins(20, 20, 20, 20);
    pButtonLayout->addWidget(m_pNewButton);
    pButtonLayout->addWidget(m_pRemoveButton);
    pButtonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pButtonLayout->addWidget(m_pConnectButton);
    pButtonLayout->addWidget(m_pCancelButton);
    auto* pContentLayout = new QVBoxLayout;
    pContentLayout->setSpacing(6);
    pContentLayout->addWidget(m_pTable);
    pContentLayout->addLayout(pButtonLayout);
    AddContentLayout(pContentLayout);

    m_pModel->InitConnectServerRecord();
    LoadRecords();
    setStyleSheet(QString::fromUtf8(kStyleSheet));

    connect(m_pNewButton, &QPushButton::released, this, &KVRConnectToServerDialog::SlotAddNewServerInfo);
    connect(m_pRemoveButton, &QPushButton::released, this, &KVRConnectToServerDialog::SlotRemoveSingleServerInfo);
    connect(m_pCancelButton, &QPushButton::released, this, &QWidget::close);
    connect(m_pConnectButton, &QPushButton::released, this, &KVRConnectToServerDialog::SlotConnectToServer);
    connect(m_pTable, &QTableWidget::itemDoubleClicked, this, &KVRConnectToServerDialog::SlotShowPassword);
    connect(m_pTable, &QTableWidget::itemClicked, this, &KVRConnectToServerDialog::SlotItemClicked);
}

void KVRConnectToServerDialog::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
}

void KVRConnectToServerDialog::LoadRecords()
{
    const QJsonArray records = m_pModel->GetConnectServerRecord();
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        if (!value.isObject() || !record.contains("serveraddress") || !record.contains("port")
            || !record.contains("username") || !record.contains("password"))
            continue;
        const QString strPassword = record.value("password").toString();
        AppendRow(record.value("serveraddress").toString(), QString::number(record.value("port").toInt()),
                  record.value("username").toString(), strPassword, Masked(strPassword));
    }
}

void KVRConnectToServerDialog::AppendRow(const QString& strAddress, const QString& strPort, const QString& strUser,
                                         const QString& strPassword, const QString& strShownPassword)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    m_pTable->setItem(nRow, AddressColumn, CentredItem(strAddress));
    m_pTable->setItem(nRow, PortColumn, CentredItem(strPort));
    m_pTable->setItem(nRow, UserColumn, CentredItem(strUser));
    QTableWidgetItem* pPassword = CentredItem(strShownPassword);
    pPassword->setData(Qt::UserRole, strPassword);
    m_pTable->setItem(nRow, PasswordColumn, pPassword);
}

void KVRConnectToServerDialog::RemoveRow(int nRow)
{
    if (m_pShownPassword && m_pShownPassword->row() == nRow) {
        disconnect(m_pTable, &QTableWidget::itemChanged, this, &KVRConnectToServerDialog::SlotModifyPassword);
        m_pShownPassword = nullptr;
    }
    m_pTable->removeRow(nRow);
}

void KVRConnectToServerDialog::MaskPassword(QTableWidgetItem* pItem)
{
    if (!pItem || pItem->column() != PasswordColumn)
        return;
    // The mask is no edit: it must not become the password.
    m_bMasking = true;
    pItem->setText(Masked(pItem->data(Qt::UserRole).toString()));
    m_bMasking = false;
}

void KVRConnectToServerDialog::SlotAddNewServerInfo()
{
    AppendRow(QString::fromUtf8(kPlaceholders[AddressColumn]), QString::fromUtf8(kPlaceholders[PortColumn]),
              QString::fromUtf8(kPlaceholders[UserColumn]), QString(), QString::fromUtf8(kPlaceholders[PasswordColumn]));
    QTableWidgetItem* pAddress = m_pTable->item(m_pTable->rowCount() - 1, AddressColumn);
    m_pTable->setFocus();
    m_pTable->setCurrentItem(pAddress);
    m_pTable->editItem(pAddress);
    emit SignalRecordUserOperation(QStringLiteral("0147"), QString(), QString());
}

void KVRConnectToServerDialog::SlotRemoveSingleServerInfo()
{
    const int nRow = m_pTable->currentRow();
    if (nRow < 0)
        return;
    RemoveRow(nRow);
    emit SignalRecordUserOperation(QStringLiteral("0148"), QString(), QString());
}

void KVRConnectToServerDialog::SlotShowButton()
{
    m_pRemoveButton->setEnabled(true);
    m_pConnectButton->setEnabled(true);
}

void KVRConnectToServerDialog::SlotHideButton()
{
    m_pRemoveButton->setEnabled(false);
    m_pConnectButton->setEnabled(false);
}

void KVRConnectToServerDialog::SlotShowPassword(QTableWidgetItem* tableWidgetItem)
{
    if (!tableWidgetItem || tableWidgetItem->column() != PasswordColumn)
        return;
    tableWidgetItem->setText(tableWidgetItem->data(Qt::UserRole).toString());
    m_pTable->editItem(tableWidgetItem);
    m_pShownPassword = tableWidgetItem;
    connect(m_pTable, &QTableWidget::itemChanged, this, &KVRConnectToServerDialog::SlotModifyPassword,
            Qt::UniqueConnection);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &KVRConnectToServerDialog::SlotItemSelectionChanged,
            Qt::UniqueConnection);
}

void KVRConnectToServerDialog::SlotModifyPassword(QTableWidgetItem* tableWidgetItem)
{
    if (m_bMasking || !tableWidgetItem || tableWidgetItem->column() != PasswordColumn)
        return;
    disconnect(m_pTable, &QTableWidget::itemChanged, this, &KVRConnectToServerDialog::SlotModifyPassword);
    tableWidgetItem->setData(Qt::UserRole, tableWidgetItem->text());
    MaskPassword(tableWidgetItem);
}

void KVRConnectToServerDialog::SlotItemSelectionChanged()
{
    QTableWidgetItem* pCurrent = m_pTable->currentItem();
    if (pCurrent && pCurrent->column() == PasswordColumn) {
        disconnect(m_pTable, &QTableWidget::itemChanged, this, &KVRConnectToServerDialog::SlotModifyPassword);
        disconnect(m_pTable, &QTableWidget::itemSelectionChanged, this,
                   &KVRConnectToServerDialog::SlotItemSelectionChanged);
        MaskPassword(pCurrent);
    }
    MaskPassword(m_pShownPassword);
}

void KVRConnectToServerDialog::SlotItemClicked(QTableWidgetItem* item)
{
    disconnect(m_pTable, &QTableWidget::itemChanged, this, &KVRConnectToServerDialog::SlotModifyPassword);
    if (item)
        m_pTable->selectRow(item->row());
    SlotShowButton();
}

void KVRConnectToServerDialog::SlotConnectToServer()
{
    if (!m_pEngine)
        return;
    if (m_pTable->rowCount() == 0) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("当前没有连接记录!"));
        return;
    }
    const int nRow = m_pTable->currentRow();
    if (nRow < 0)
        return;
    const QString strAddress = m_pTable->item(nRow, AddressColumn)->text();
    const int nPort = m_pTable->item(nRow, PortColumn)->text().toInt();
    const QString strUser = m_pTable->item(nRow, UserColumn)->text();
    const QString strPassword = m_pTable->item(nRow, PasswordColumn)->data(Qt::UserRole).toString();
    const int nResult = m_pEngine->ConnectServer(EngineText(strAddress), nPort, EngineText(strUser),
                                                 EngineText(strPassword));
    KVRPrompt::Information(nullptr, QStringLiteral("提示"), ResultText(nResult));
    if (nResult == 1)
        close();
    emit SignalRecordUserOperation(QStringLiteral("0149"), QString(), QString());
}

bool KVRConnectToServerDialog::LastRowHasPlaceholder() const
{
    const int nLast = m_pTable->rowCount() - 1;
    if (nLast < 0)
        return false;
    for (int nColumn = 0; nColumn < ColumnCount; ++nColumn) {
        const QTableWidgetItem* pItem = m_pTable->item(nLast, nColumn);
        if (pItem && pItem->text() == QString::fromUtf8(kPlaceholders[nColumn]))
            return true;
    }
    return false;
}

void KVRConnectToServerDialog::WriteRecords()
{
    QJsonArray records;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        QJsonObject record;
        record.insert("serveraddress", m_pTable->item(nRow, AddressColumn)->text());
        record.insert("port", m_pTable->item(nRow, PortColumn)->text().toInt());
        record.insert("username", m_pTable->item(nRow, UserColumn)->text());
        record.insert("password", m_pTable->item(nRow, PasswordColumn)->data(Qt::UserRole).toString());
        records.append(record);
    }
    m_pModel->WriteConnectServerInfo(records);
}

bool KVRConnectToServerDialog::BeforeClose()
{
    if (LastRowHasPlaceholder()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否保存无效数据"),
                        QMessageBox::NoButton, this);
        box.addButton(QStringLiteral("保存"), QMessageBox::YesRole);
        QPushButton* pDiscard = box.addButton(QStringLiteral("放弃"), QMessageBox::NoRole);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        if (KVRPrompt::Exec(box) == pDiscard)
            RemoveRow(m_pTable->rowCount() - 1);
    }
    WriteRecords();
    return true;
}

} // namespace KVR
