#pragma once

#include "dialog/kvrbasedialog.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace KVR {

class KVRConnectToServerModel;
class KVREngine;

// The list of engine data servers, edited in a table and written back on every close, from which
// the scene connects to one. Passwords are shown masked; the real one is the cell's user data.
class KVRConnectToServerDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRConnectToServerDialog(QWidget* parent = nullptr);

    // Not owned; without an engine "连接" does nothing.
    void SetEngine(KVREngine* pEngine);

    bool BeforeClose() override;

private slots:
    void SlotAddNewServerInfo();
    void SlotRemoveSingleServerInfo();
    void SlotShowButton();
    void SlotHideButton();
    void SlotShowPassword(QTableWidgetItem* tableWidgetItem);
    void SlotModifyPassword(QTableWidgetItem* tableWidgetItem);
    void SlotConnectToServer();
    void SlotItemSelectionChanged();
    void SlotItemClicked(QTableWidgetItem* item);

private:
    void LoadRecords();
    void AppendRow(const QString& strAddress, const QString& strPort, const QString& strUser,
                   const QString& strPassword, const QString& strShownPassword);
    // Removes a row; a password shown in clear in it is forgotten first.
    void RemoveRow(int nRow);
    void MaskPassword(QTableWidgetItem* pItem);
    bool LastRowHasPlaceholder() const;
    void WriteRecords();

    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pNewButton = nullptr;
    QPushButton* m_pRemoveButton = nullptr;
    QPushButton* m_pConnectButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    KVREngine* m_pEngine = nullptr;
    // The password cell last shown in clear.
    QTableWidgetItem* m_pShownPassword = nullptr;
    bool m_bMasking = false;
    KVRConnectToServerModel* m_pModel = nullptr;
};

} // namespace KVR
