#pragma once

#include "dialog/kvrbasedialog.h"
#include "tool/kvrflyroutefile.h"

class QListWidgetItem;

namespace KVR {

class KVREngine;
class KVRFlyRouteOutlineWidget;
class KVRLabel;
class KVRListWidget;
class KVRPushButton;

// The list of stored flight paths ("视点飞行"): plays, edits, deletes and creates them; the
// editor it opens hands each edited route back here to be written. Stays open beside the 3D view.
class KVRFlyAnimationDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRFlyAnimationDialog(KVREngine* pEngine, QWidget* parent);

    KVREngine* GetEngine() const { return m_pEngine; }
    // Stops every flight-path animation of the scene and gives the interface back.
    bool BeforeClose() override;

    KVRListWidget* GetListWidget() const { return m_pListWidget; }
    KVRLabel* GetTitleCaption() const { return m_pTitleCaption; }
    KVRLabel* GetHintCaption() const { return m_pHintCaption; }
    KVRPushButton* GetCreateButton() const { return m_pCreateButton; }
    // The row of the list's i-th item; null outside the list.
    KVRFlyRouteOutlineWidget* GetRow(int i) const;

private slots:
    void SlotCreateFlyRoute();
    void SlotEditItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);
    void SlotReturnToFlyList(bool bCloseFlag, QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);
    void SlotRemoveItem(QListWidgetItem* pItem, FlyRouteFile stuFlyRouteFile);

private:
    void LoadStoredRoutes();
    void AddRow(const FlyRouteFile& stuFlyRouteFile);
    // Captions and 300 x 230 without rows, the list alone and 300 x 400 with them.
    void FitToRows();

    KVREngine* m_pEngine;
    QWidget* m_pParent;
    KVRLabel* m_pTitleCaption = nullptr;
    KVRLabel* m_pHintCaption = nullptr;
    KVRListWidget* m_pListWidget = nullptr;
    KVRPushButton* m_pCreateButton = nullptr;
};

} // namespace KVR
