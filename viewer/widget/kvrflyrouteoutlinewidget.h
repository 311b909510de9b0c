#pragma once

#include "tool/kvrflyroutefile.h"
#include "widget/kvrbasewidget.h"

class QListWidgetItem;
class QTimer;

namespace EKC {
class EKAnimationPage;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVRLabel;
class KVRPushButton;

// One row of the flight-path list: the route's name with play/pause, edit and delete buttons.
// The row's animation page lives in the scene's pages from SetFlyRoute until the row's delete.
class KVRFlyRouteOutlineWidget : public KVRBaseWidget
{
    Q_OBJECT

public:
    explicit KVRFlyRouteOutlineWidget(QWidget* parent = nullptr);

    void SetEngineAndItem(KVREngine* pEngine, QListWidgetItem* pItem);
    // Shows the route and gives it a page of its own in the scene, replacing an earlier one.
    void SetFlyRoute(const FlyRouteFile& stuFlyRouteFile);

    const FlyRouteFile& GetFlyRoute() const { return m_flyRoute; }
    EKC::EKAnimationPage* GetAnimationPage() const { return m_pAnimationPage; }
    KVRLabel* GetNameLabel() const { return m_pNameLabel; }
    KVRPushButton* GetPlayButton() const { return m_pPlayButton; }
    KVRPushButton* GetEditButton() const { return m_pEditButton; }
    KVRPushButton* GetDeleteButton() const { return m_pDeleteButton; }
    QTimer* GetPlayTimer() const { return m_pPlayTimer; }

signals:
    void SignalRemoveItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);
    void SignalEditItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotPlay();
    void SlotPlayTimeout();
    void SlotEdit();
    void SlotDelete();

private:
    void ShowIdle();
    void RemovePage();

    KVREngine* m_pEngine = nullptr;
    QListWidgetItem* m_pItem = nullptr;
    FlyRouteFile m_flyRoute;
    // Owned by the scene's pages once added.
    EKC::EKAnimationPage* m_pAnimationPage = nullptr;
    QTimer* m_pPlayTimer = nullptr;
    KVRLabel* m_pNameLabel = nullptr;
    KVRPushButton* m_pPlayButton = nullptr;
    KVRPushButton* m_pEditButton = nullptr;
    KVRPushButton* m_pDeleteButton = nullptr;
};

} // namespace KVR
