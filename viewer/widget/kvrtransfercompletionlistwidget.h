#pragma once

#include "tool/kvrtransferlog.h"

#include <QList>
#include <QWidget>

class QTableWidget;

namespace KVR {

// The finished transfers page of the cloud window: the transfer log as a table with delete and
// open-folder buttons per row.
class KVRTransferCompletionListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRTransferCompletionListWidget(QWidget* parent = nullptr);

    const QList<KVRTransferCompleteParam>& GetRecords() const { return m_listRecord; }
    QTableWidget* GetTable() const { return m_pTableWidget; }

    // The row of the table cell holding the button; -1 when no cell lies there.
    static int GetButtonRow(const QTableWidget* table, const QWidget* button);
    // The look of the transfer tables: header, rows, selection and row buttons.
    static QString TableStyleSheet();
    // A transparent row button with a pointing-hand cursor.
    static QWidget* MakeRowButton(const QString& icon, QObject* receiver, const char* slot);

public slots:
    void SlotAddRecord(TransferCompleteParam stuParam);

private slots:
    void SlotDeleteRow();
    void SlotOpenFolder();

private:
    void InitUI();
    void InitContent();
    void SetRowContent(int row, const KVRTransferCompleteParam& record);

    QList<KVRTransferCompleteParam> m_listRecord;
    QTableWidget* m_pTableWidget = nullptr;
};

} // namespace KVR
