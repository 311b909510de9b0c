#pragma once

#include "tool/kvrflyroutefile.h"
#include "widget/kvrbasewidget.h"

class QLabel;
class QListWidgetItem;
class QPushButton;

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;
class KVRLabel;
class KVRPushButton;
class KVRToolButtonEx;

// One view point of the flight-path editor: a header that flies the globe there, and a panel
// for its name and time that is open while editing and folded once saved. What the row stores
// changes only on Save; the fields may hold newer text.
class KVRViewPointWidget : public KVRBaseWidget
{
    Q_OBJECT

public:
    explicit KVRViewPointWidget(QWidget* parent = nullptr);

    // Stores engine and item, shows the name and takes the globe's current camera.
    void Init(const QString& strName, KVREngine* pEngine, QListWidgetItem* pItem);
    // Shows and stores the view point and folds the row.
    void SetViewPoint(const FlyRouteViewPoint& viewPoint);
    // The first point's time is fixed at 1 and not shown.
    void MakeFirstPoint();
    // Stores the fields and folds the row.
    void Save();
    // Saves an open row, opens a folded one.
    void ToggleEdit();
    // Takes the globe's current camera.
    void UpdateCamera();

    bool IsSaved() const { return m_bSaved; }
    // What was last stored, not the text in the fields.
    FlyRouteViewPoint GetViewPoint() const;

    KVRToolButtonEx* GetHeaderButton() const { return m_pHeaderButton; }
    KVRPushButton* GetEditButton() const { return m_pEditButton; }
    KVRPushButton* GetDeleteButton() const { return m_pDeleteButton; }
    QWidget* GetEditorPanel() const { return m_pEditorPanel; }
    KVREnteredLineEdit* GetNameEdit() const { return m_pNameEdit; }
    KVREnteredLineEdit* GetDurationEdit() const { return m_pDurationEdit; }
    KVRLabel* GetTimeLabel() const { return m_pTimeLabel; }
    KVRLabel* GetSecondLabel() const { return m_pSecondLabel; }
    KVRPushButton* GetUpdateButton() const { return m_pUpdateButton; }
    KVRPushButton* GetSaveButton() const { return m_pSaveButton; }

signals:
    void SignalResizeItemHeight(QListWidgetItem* pItem, bool bSaveFlag);
    void SignalRemoveItem(QListWidgetItem* pItem);

private:
    void SetEditorShown(bool shown);
    void FlyToStoredCamera();

    QString m_strName;
    float m_fDuration = 0.0f;
    EKC::EKCameraState m_cameraState;
    bool m_bSaved = false;
    KVREngine* m_pEngine = nullptr;
    QListWidgetItem* m_pItem = nullptr;

    KVRToolButtonEx* m_pHeaderButton = nullptr;
    KVRPushButton* m_pEditButton = nullptr;
    KVRPushButton* m_pDeleteButton = nullptr;
    QWidget* m_pEditorPanel = nullptr;
    KVREnteredLineEdit* m_pNameEdit = nullptr;
    KVREnteredLineEdit* m_pDurationEdit = nullptr;
    KVRLabel* m_pTimeLabel = nullptr;
    KVRLabel* m_pSecondLabel = nullptr;
    KVRPushButton* m_pUpdateButton = nullptr;
    KVRPushButton* m_pSaveButton = nullptr;
};

} // namespace KVR
