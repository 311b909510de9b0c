#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace KVR {

class KVREngine;

// The camera view stored with a feature: longitude, latitude, altitude, view height, heading,
// tilt and altitude mode, taken from the globe's current view or typed. The dialog reads and
// writes the fields; the page only shows them.
class KVRCameraPositionInfo : public QWidget
{
    Q_OBJECT

public:
    // The engine is not owned; without one the current view cannot be taken.
    KVRCameraPositionInfo(KVREngine* engine, QWidget* parent = nullptr);

    // Writes the six values with 10 decimals and selects the altitude mode.
    void SetCameraValues(double longitude, double latitude, double altitude, double viewHeight, double heading,
        double tilt, int altitudeModeIndex);

    // What the dialog reads and sets directly.
    QCheckBox* GetUseCameraCheckBox() const { return m_pUseCameraCheckBox; }
    QLineEdit* GetLonEdit() const { return m_pLonEdit; }
    QLineEdit* GetLatEdit() const { return m_pLatEdit; }
    QLineEdit* GetAltitudeEdit() const { return m_pAltitudeEdit; }
    QLineEdit* GetViewHeightEdit() const { return m_pViewHeightEdit; }
    QLineEdit* GetHeadingEdit() const { return m_pHeadingEdit; }
    QLineEdit* GetTiltEdit() const { return m_pTiltEdit; }
    QComboBox* GetAltitudeModeBox() const { return m_pAltitudeModeComboBox; }
    QPushButton* GetCurrentViewButton() const { return m_pCurrentViewButton; }
    QPushButton* GetResetButton() const { return m_pResetButton; }

public slots:
    // 0 disables the fields, the box and both buttons; 2 enables them and takes the current view.
    void SlotEnableControl(int check);
    // View height, heading and tilt back to zero.
    void SlotReset();
    void SlotGetCurrentCameraScene();

private:
    KVREngine* m_pEngine;

    QCheckBox* m_pUseCameraCheckBox;
    QLineEdit* m_pLonEdit;
    QLineEdit* m_pLatEdit;
    QLineEdit* m_pAltitudeEdit;
    QLineEdit* m_pViewHeightEdit;
    QLineEdit* m_pHeadingEdit;
    QLineEdit* m_pTiltEdit;
    QComboBox* m_pAltitudeModeComboBox;
    QPushButton* m_pCurrentViewButton;
    QPushButton* m_pResetButton;
};

} // namespace KVR
