#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSlider;

namespace KVR {

class KVREngine;

// Sets the terrain exaggeration of the running scene from 0.1 to 10; nothing is stored.
class KVRTerrainStretchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRTerrainStretchDialog(QWidget* parent);

    // Shows the scene's current exaggeration; the engine is not owned.
    void SetEngine(KVREngine* pEngine);

private slots:
    void SlotDefaultOptionsSet();
    void SlotSetTerrainStretchValueLineEdit(int nValue);

private:
    KVREngine* m_pEngine = nullptr;
    QSlider* m_pSlider = nullptr;
    QLineEdit* m_pValueEdit = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
};

} // namespace KVR
