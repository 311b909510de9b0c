#pragma once

#include "tool/kvrresultdata.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace KVR {

class KVRClickedLabel;
class KVRCloudServiceTool;
class KVRUserHeadLabel;

// The blue band on top of the cloud drive window: avatar, name and storage use, the four page
// buttons, the close button and the finished-transfers button.
class KVRCloudTitleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRCloudTitleWidget(QWidget* parent = nullptr);
    ~KVRCloudTitleWidget() override;

    // Not owned.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    // Shows the user: name, storage bar and text, and the avatar when it is a JPEG.
    void SetUserInfo(const KVRCloudUserInfo& userInfo);

signals:
    // Page n of the window: 0 plots, 1 layers, 2 transfers, 3 shares, 4 finished transfers.
    void SignalTurnPage(int current_page);
    void SignalCloseDialog();

public slots:
    // Marks the page's button (the number as decimal text) and emits SignalTurnPage.
    void SlotTurnPage(QString current_page);
    // Asks the server for the storage figures again; a failure leaves the band as it was.
    void SlotRefresCloudStorage();

private slots:
    void SlotTurnToTransferCompletePage();

private:
    void MarkPage(int nPage);
    int StorageShift() const;
    void ShowStorageBar(qint64 nUsed);
    void ShowStorageText(qint64 nUsed, qint64 nTotal);

    KVRUserHeadLabel* m_pAvatar = nullptr;
    QProgressBar* m_pStorageBar = nullptr;
    QLabel* m_pStorageLabel = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QPushButton* m_pDoneButton = nullptr;
    KVRClickedLabel* m_pUserName = nullptr;
    QList<QWidget*> m_listPageButtons;
    KVRCloudUserInfo m_userInfo;
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
};

} // namespace KVR
