#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrbatchstyleeditor.h"

namespace EKC {
class EKFeatureFolder;
class EKLayer;
} // namespace EKC

class QTabWidget;

namespace KVR {

class KVREngine;
class KVRPushButton;

// "批量设置风格" for every feature below one folder: one style page per geometry kind found.
// Preview applies, OK applies and saves the layer, every other way of closing puts the
// features back as they were when the folder was set.
class KVRFeatureFolderPropertyDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRFeatureFolderPropertyDialog(KVREngine* pEngine, QWidget* parent);
    ~KVRFeatureFolderPropertyDialog() override;

    // The layer that holds the folder: saved on OK and on cancel.
    void SetLayer(EKC::EKLayer* pLayer);
    EKC::EKLayer* GetLayer() const { return m_styles.GetLayer(); }
    // The folder's children become the features to edit, with a deep backup for cancel.
    void SetFeatureFolder(EKC::EKFeatureFolder* pFolder);
    // Templates, pages and their values; call it after SetFeatureFolder.
    void InitStyleWidget();
    // The cancel path; returns true, so the close goes on.
    bool BeforeClose() override;

private slots:
    void SlotPreviewOperate();
    void SlotSaveChanges();
    void SlotCancelOperate();
    void SlotInitAreaTexturePictureValue();
    void SlotCancelTextureParam();
    void SlotTexturePictureValueChanged(int hSizeType, float hSizeValue, int vSizeType, float vSizeValue, float hOffset,
                                        float vOffset, float TextureSpin, QString TextureDir);

private:
    // Engine facade, layer, features, their backup, templates, pages and the texture under edit.
    KVRBatchStyleEditor m_styles;
    QTabWidget* m_pTabWidget;
    KVRPushButton* m_pPreviewButton;
    KVRPushButton* m_pOkButton;
    KVRPushButton* m_pCancelButton;
};

} // namespace KVR
