#pragma once

#include "dialog/kvrbasedialog.h"

#include "ekglobe3dscene.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace KVR {

class KVRComboBox;
class KVREngine;
class KVREnteredLineEdit;
class KVRLabel;
class KVRPushButton;

// Saves the 3D view as a picture whose size is a whole multiple of the view's.
class KVROutputHighPicture : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The engine's off-screen picture output; the arguments are EKGlobe3DScene::OutputHighPic's.
    using OutputFunc = std::function<bool(EKC::EKViewport* viewport, bool flag, int width, int height,
        const EKC::EKString& path, EKC::EKGlobe3DScene::HighPicProgressFunc progress, int64_t context, int last)>;

    KVROutputHighPicture(KVREngine* engine, QWidget* parent);

    bool BeforeClose() override { return true; }

    // An empty function restores the scene's own output.
    void SetOutputFunc(OutputFunc func);
    // Width "*" height, in decimal without blanks.
    static QString SizeText(int width, int height);

    KVRLabel* m_pCurrentSizeLabel = nullptr;
    KVRLabel* m_pOutputSizeLabel = nullptr;
    KVRComboBox* m_pMultipleCombo = nullptr;
    KVREnteredLineEdit* m_pPathEdit = nullptr;
    KVRPushButton* m_pPathButton = nullptr;
    KVRPushButton* m_pOkButton = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;

private slots:
    void SlotGetSaveDir();
    void SlotOutPutHighPic();
    void SlotOutPutSizeTextChanged(int nIndex);

private:
    KVREngine* m_pEngine;
    QString m_strTargetPath;
    int m_nWidth = 0;
    int m_nHeight = 0;
    OutputFunc m_output;
};

} // namespace KVR
