#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;

namespace KVR {

class KVREnteredLineEdit;

// Decimal degrees: longitude and latitude.
class XSTab : public QWidget
{
    Q_OBJECT

public:
    explicit XSTab(QWidget* parent = nullptr);

    KVREnteredLineEdit* m_pLonEdit;
    KVREnteredLineEdit* m_pLatEdit;
};

// Degrees, minutes and seconds of longitude and latitude.
class DFMTab : public QWidget
{
    Q_OBJECT

public:
    explicit DFMTab(QWidget* parent = nullptr);

    KVREnteredLineEdit* m_pLonDegreeEdit;
    KVREnteredLineEdit* m_pLonMinuteEdit;
    KVREnteredLineEdit* m_pLonSecondEdit;
    KVREnteredLineEdit* m_pLatDegreeEdit;
    KVREnteredLineEdit* m_pLatMinuteEdit;
    KVREnteredLineEdit* m_pLatSecondEdit;
};

// Degrees and decimal minutes of longitude and latitude.
class DFTab : public QWidget
{
    Q_OBJECT

public:
    explicit DFTab(QWidget* parent = nullptr);

    KVREnteredLineEdit* m_pLonDegreeEdit;
    KVREnteredLineEdit* m_pLonMinuteEdit;
    KVREnteredLineEdit* m_pLatDegreeEdit;
    KVREnteredLineEdit* m_pLatMinuteEdit;
};

// The position of a marker (mode 1: three notations on tabs) or a model (mode 2: decimal fields
// and an anchor), with height and height mode. An entry in any notation rewrites all of them
// and is emitted; the page never touches a feature. The fields take entries only once the
// page was first filled, and a programmatic rewrite never runs a change slot.
class KVRPointSapceInfo : public QWidget
{
    Q_OBJECT

public:
    // mode 1 marker, 2 model.
    explicit KVRPointSapceInfo(int mode, QWidget* parent = nullptr);

    void SetLonLat(double lon, double lat);
    void SetHeight(double height);
    // Engine align code of a model: 0 bottom centre, 1 centre, 2 top centre.
    void SetAnchorAlign(int align);

    double GetLon() const { return m_dLon; }
    double GetLat() const { return m_dLat; }
    double GetHeight() const { return m_dHeight; }
    int GetMode() const { return m_nMode; }

    // What the dialog reaches directly.
    QComboBox* GetHeightModeBox() const { return m_pHeightModeComboBox; }
    QComboBox* GetAnchorBox() const { return m_pAnchorComboBox; }
    KVREnteredLineEdit* GetHeightEdit() const { return m_pHeightEdit; }
    KVREnteredLineEdit* GetLonEdit() const { return m_pLonEdit; }
    KVREnteredLineEdit* GetLatEdit() const { return m_pLatEdit; }
    QTabWidget* GetTabWidget() const { return m_pTabWidget; }
    XSTab* GetXSTab() const { return m_pXSTab; }
    DFMTab* GetDFMTab() const { return m_pDFMTab; }
    DFTab* GetDFTab() const { return m_pDFTab; }

signals:
    void SignalLonLatVauleChanged(double lon, double lat);
    void SignalHeiValueChanged(double hei);

private slots:
    void SlotXiaoShuStyleLonChanged();
    void SlotXiaoShuStyleLatChanged();
    void SlotHeiChanged();
    void SlotDFMStyleLonChanged();
    void SlotDFMStyleLatChanged();
    void SlotDFStyleLonChanged();
    void SlotDFStyleLatChanged();

private:
    // Field texts from the stored position; emits nothing.
    void WritePosition();
    void WriteHeight();
    // Removes the entry fields' editingFinished connections for a rewrite; ConnectFields makes
    // them again, once each.
    void DisconnectFields();
    void ConnectFields();
    void ConnectField(KVREnteredLineEdit* field, void (KVRPointSapceInfo::*slot)());
    void EnterLonLat(double lon, double lat);

    int m_nMode;
    double m_dLon = 0.0;
    double m_dLat = 0.0;
    double m_dHeight = 0.0;
    QList<QMetaObject::Connection> m_connections;

    KVREnteredLineEdit* m_pLonEdit;
    KVREnteredLineEdit* m_pLatEdit;
    QTabWidget* m_pTabWidget;
    XSTab* m_pXSTab;
    DFMTab* m_pDFMTab;
    DFTab* m_pDFTab;
    KVREnteredLineEdit* m_pHeightEdit;
    QComboBox* m_pHeightModeComboBox;
    QComboBox* m_pAnchorComboBox = nullptr;
};

} // namespace KVR
