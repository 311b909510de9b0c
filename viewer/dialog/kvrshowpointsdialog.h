#pragma once

#include "dialog/kvrbasedialog.h"

class QLineEdit;
class QPushButton;

namespace KVR {

class KVREngine;

// A text list of coordinates ("Longitude,Latitude" header, then longitude, latitude,
// elevation and name a line) turned into a KML file of placemarks that the user may then load
// into the scene.
class KVRShowPointsDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRShowPointsDialog(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    bool BeforeClose() override { return true; }

    QLineEdit* GetInputEdit() const { return m_pInputEdit; }
    QLineEdit* GetOutputEdit() const { return m_pOutputEdit; }
    QPushButton* GetInputButton() const { return m_pInputButton; }
    QPushButton* GetOutputButton() const { return m_pOutputButton; }
    QPushButton* GetOkButton() const { return m_pOkButton; }

signals:
    void SignalAddDataToLayer(QStringList path);

private slots:
    void SlotGetInputDir();
    void SlotGetOutputDir();
    void SlotDoExchange();

private:
    KVREngine* m_pEngine = nullptr;
    QLineEdit* m_pInputEdit;
    QLineEdit* m_pOutputEdit;
    QPushButton* m_pInputButton;
    QPushButton* m_pOutputButton;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;
};

} // namespace KVR
