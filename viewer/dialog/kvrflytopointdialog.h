#pragma once

#include <QDialog>
#include <QList>
#include <QMetaObject>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace KVR {

class KVREnteredLineEdit;
class DuFenMiaoTab;
class DuFenTab;
class KVREngine;
class KVRSceneDataTreeWidget;
class XiaoShuTab;

// Flies the camera to a coordinate typed in decimal degrees, degrees and minutes, or degrees,
// minutes and seconds (the three tabs stay in step), optionally leaving a landmark there.
// Not modal; deleted on close.
class KVRFlyToPointDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRFlyToPointDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }

    // Shows the coordinate in all three tabs.
    void SetCoordinates(double dLon, double dLat);
    double GetLongitude() const { return m_dLon; }
    double GetLatitude() const { return m_dLat; }

    QTabWidget* GetTabWidget() const { return m_pTabWidget; }
    XiaoShuTab* GetXiaoShuTab() const { return m_pXiaoShuTab; }
    DuFenTab* GetDuFenTab() const { return m_pDuFenTab; }
    DuFenMiaoTab* GetDuFenMiaoTab() const { return m_pDuFenMiaoTab; }
    KVREnteredLineEdit* GetHeightEdit() const { return m_pHeightEdit; }
    QCheckBox* GetLandmarkBox() const { return m_pLandmarkBox; }
    QPushButton* GetOkButton() const { return m_pOkButton; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotDoFly();
    void SlotCurrentTabChanged(int nIndex);
    void SlotXiaoShuStyleLonChanged();
    void SlotXiaoShuStyleLatChanged();
    void SlotDFStyleLonChanged();
    void SlotDFStyleLatChanged();
    void SlotDFMStyleLonChanged();
    void SlotDFMStyleLatChanged();
    // Rewrite one field within range; declared for the fields, connected to none.
    void SlotLonValueRangeLimit();
    void SlotLatValueRangeLimit();
    void SlotLonDegreeValueRangeLimit();
    void SlotLatDegreeValueRangeLimit();
    void SlotLonMinuteValueRangeLimit();
    void SlotLatMinuteValueRangeLimit();
    void SlotLonSecondValueRangeLimit();
    void SlotLatSecondValueRangeLimit();

private:
    void ConnectEditing();
    void DisconnectEditing();
    void AddMyPlaceMarker(double dLon, double dLat);

    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    int m_nCurrentTab = 0;
    double m_dLon = 0.0;
    double m_dLat = 0.0;
    QTabWidget* m_pTabWidget;
    XiaoShuTab* m_pXiaoShuTab;
    DuFenTab* m_pDuFenTab;
    DuFenMiaoTab* m_pDuFenMiaoTab;
    KVREnteredLineEdit* m_pHeightEdit;
    QCheckBox* m_pLandmarkBox;
    QPushButton* m_pOkButton;
    QList<QMetaObject::Connection> m_editing;
};

} // namespace KVR
