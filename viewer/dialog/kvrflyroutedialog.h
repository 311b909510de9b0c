#pragma once

#include "dialog/kvrbasedialog.h"
#include "tool/kvrflyroutefile.h"

class QListWidgetItem;

namespace EKC {
class EKAnimationPage;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;
class KVRFrame;
class KVRLabel;
class KVRListWidget;
class KVRPushButton;
class KVRTextEdit;
class KVRViewPointWidget;

// The flight-path editor ("飞行路径"): view points taken from the globe's camera, named and
// timed, previewed and handed back to the list dialog, which writes the file. Closing it any
// other way than "保存" hands the route back with the close flag false.
class KVRFlyRouteDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRFlyRouteDialog(QWidget* parent);

    // The item is the list dialog's row being edited, null for a new route.
    void SetEngineAndItem(KVREngine* pEngine, QListWidgetItem* pItem);
    void SetFlyRoute(const FlyRouteFile& stuFlyRouteFile);
    bool BeforeClose() override;

    KVREnteredLineEdit* GetNameEdit() const { return m_pNameEdit; }
    KVRPushButton* GetAddButton() const { return m_pAddButton; }
    KVRPushButton* GetPreviewButton() const { return m_pPreviewButton; }
    KVRPushButton* GetSaveButton() const { return m_pSaveButton; }
    KVRTextEdit* GetHelpText() const { return m_pHelpText; }
    KVRListWidget* GetListWidget() const { return m_pListWidget; }
    KVRLabel* GetEmptyLabel() const { return m_pEmptyLabel; }
    EKC::EKAnimationPage* GetPreviewPage() const { return m_pPreviewPage; }
    // The row of the list's i-th item; null outside the list.
    KVRViewPointWidget* GetRow(int i) const;

signals:
    void SignalReturnToFlyList(bool bCloseFlag, QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);

private slots:
    void SlotAddViewPoint();
    void SlotPreview();
    void SlotSave();
    void SlotResizeItemHeight(QListWidgetItem* pItem, bool bSaveFlag);
    void SlotRemoveItem(QListWidgetItem* pItem);

private:
    void ShowList();
    void CommitOpenEditors();
    QList<FlyRouteViewPoint> CollectViewPoints() const;
    QListWidgetItem* AppendRow(KVRViewPointWidget* pRow, int nHeight);

    QString m_strFilePath;
    bool m_bCloseFlag = false;
    int m_nNextPointNumber = 1;
    KVREngine* m_pEngine = nullptr;
    QListWidgetItem* m_pItem = nullptr;
    QWidget* m_pParent;
    // Owned by the scene's pages once added.
    EKC::EKAnimationPage* m_pPreviewPage = nullptr;

    KVREnteredLineEdit* m_pNameEdit = nullptr;
    KVRPushButton* m_pAddButton = nullptr;
    KVRPushButton* m_pPreviewButton = nullptr;
    KVRPushButton* m_pSaveButton = nullptr;
    KVRTextEdit* m_pHelpText = nullptr;
    KVRListWidget* m_pListWidget = nullptr;
    KVRLabel* m_pEmptyLabel = nullptr;
    KVRFrame* m_pLastSeparator = nullptr;
};

} // namespace KVR
