#pragma once

#include "dialog/kvrbasedialog.h"

#include "ekcolor3.h"

namespace KVR {

class KVRCheckBox;
class KVREngine;
class KVRInputTextWidget;
class KVRPushButton;
class KVRSetColorWidget;
class KVRUserOptionSetModel;

// The live contour settings of the globe's terrain grid: interval, selected-line colour and the
// colour, width and visibility of the four classes (index, intermediate, half-interval, extra).
// Edits show at once; saving stores them in the user options, any other close puts back what
// the grid had when the dialog opened. Gives the interface back when it closes.
class KVRRealTimeContoursPreviewDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    enum { CLASS_COUNT = 4 };

    explicit KVRRealTimeContoursPreviewDialog(QWidget* parent);

    // Loads the grid's settings and the stored class colours; the engine is not owned.
    void SetEngine(KVREngine* pEngine);
    bool BeforeClose() override;

    KVRInputTextWidget* GetIntervalInput() const { return m_pIntervalInput; }
    KVRSetColorWidget* GetSelectedColorWidget() const { return m_pSelectedColorWidget; }
    KVRSetColorWidget* GetClassColorWidget(int nClass) const { return m_apClassColorWidget[nClass]; }
    KVRInputTextWidget* GetWidthInput(int nClass) const { return m_apWidthInput[nClass]; }
    KVRCheckBox* GetVisibleBox(int nClass) const { return m_apVisibleBox[nClass]; }
    KVRPushButton* GetSaveButton() const { return m_pSaveButton; }
    KVRPushButton* GetCancelButton() const { return m_pCancelButton; }

private:
    void ApplyEdits();
    void SwitchClass(int nClass);
    void SaveOptions();
    void RestoreGrid();

    KVREngine* m_pEngine = nullptr;
    KVRUserOptionSetModel* m_pOptionModel;
    bool m_bSaved = false;
    bool m_bClosed = false;
    KVRInputTextWidget* m_pIntervalInput;
    KVRSetColorWidget* m_pSelectedColorWidget;
    KVRSetColorWidget* m_apClassColorWidget[CLASS_COUNT];
    KVRInputTextWidget* m_apWidthInput[CLASS_COUNT];
    KVRCheckBox* m_apVisibleBox[CLASS_COUNT];
    KVRPushButton* m_pSaveButton;
    KVRPushButton* m_pCancelButton;
    float m_fInterval = 0.0f;
    EKC::EKColor3 m_selectedColor;
    EKC::EKColor3 m_aClassColor[CLASS_COUNT];
    float m_afWidth[CLASS_COUNT] = {};
    float m_fInitialInterval = 0.0f;
    EKC::EKColor3 m_initialSelectedColor;
    EKC::EKColor3 m_aInitialClassColor[CLASS_COUNT];
    float m_afInitialWidth[CLASS_COUNT] = {};
    bool m_abInitialVisible[CLASS_COUNT] = {};
    const EKC::EKColor3 m_hiddenColor{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace KVR
