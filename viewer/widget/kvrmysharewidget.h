#pragma once

#include "tool/kvrresultdata.h"

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;

namespace KVR {

class KVRCloudServiceTool;
struct KVRServicesReturnedData;

// The 我的分享 page: the user's shares, nine to a page, each with its code (which opens the share
// information) and a cancel button; the checked shares can be cancelled together.
class KVRMyShareWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRMyShareWidget(QWidget* parent = nullptr);
    ~KVRMyShareWidget() override;

    // Not owned.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    // Shows the first page of a GetMySharing reply and takes its total count.
    void SetMySharing(const KVRServicesReturnedData& reply);
    // The table row under the top-left corner of a cell widget; -1 when there is none.
    int GetButtonRow(QWidget* pWidget) const;

signals:
    void SignalIfSelectAll(Qt::CheckState state);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotDeleteRow();
    void SlotChangePage();
    void SlotIfSelectAll(Qt::CheckState state);
    void SlotDeleteMultiRow();
    void SlotTableCellChanged(int nRow, int nColumn);
    void SlotShowShareInfoDialog();

private:
    void InitUI();
    void FillTable(const QList<KVRShareInfo>& listShares);
    void UpdatePageBar();
    // Page count from the total; the current page lowered to it.
    void RecountPages();
    // Fills the table with the current page; false, keeping the table, when the request failed.
    bool ReloadPage();
    QPushButton* MakeCellButton(const QString& strText, const char* szObjectName);

    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    QList<KVRShareInfo> m_listShares;
    int m_nPageCount = 0;
    int m_nCurrentPage = 0;
    int m_nTotalCount = 0;
    QTableWidget* m_pTableWidget = nullptr;
    QPushButton* m_pHeaderCancelButton = nullptr;
    QPushButton* m_pPreviousButton = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QLabel* m_pPageLabel = nullptr;
    QTableWidgetItem* m_pHeaderNameItem = nullptr;
    QList<QTableWidgetItem*> m_listCheckItems;
    QHBoxLayout* m_pPageLayout = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
};

} // namespace KVR
