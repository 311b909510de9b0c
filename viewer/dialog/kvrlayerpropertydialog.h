#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrbatchstyleeditor.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace EKC {
class EKLayer;
}

class QTabWidget;

namespace KVR {

class KVREngine;
class KVRLayerInfo;
class KVRPushButton;

// "批量设置风格" for a whole layer: the layer's opacity and visible ranges on "图层信息" and one
// style page per geometry kind of its features. Preview applies, OK applies and saves, every
// other way of closing puts the layer and its features back as they were at opening.
class KVRLayerPropertyDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The layer must not be null; its values and a copy of its features are taken now.
    KVRLayerPropertyDialog(KVREngine* pEngine, EKC::EKLayer* pLayer, QWidget* parent);
    ~KVRLayerPropertyDialog() override;

    EKC::EKLayer* GetLayer() const { return m_pLayer; }
    // The cancel path; returns true, so the close goes on.
    bool BeforeClose() override;

signals:
    // The tree checks or unchecks the layer's item.
    void SignalSynItemCheckableByLayerVisibleChanged(bool check);

private slots:
    void SlotPreviewOperate();
    void SlotSaveChanges();
    void SlotCancelOperate();
    void SlotInitAreaTexturePictureValue();
    void SlotCancelTextureParam();
    void SlotTexturePictureValueChanged(int hSizeType, float hSizeValue, int vSizeType, float vSizeValue, float hOffset,
                                        float vOffset, float TextureSpin, QString TextureDir);

private:
    void InitStyleWidget();
    void InitWidgetValue();
    void FillLayerPage();
    void ReadLayerAttribution();
    // The page's values into the layer; fields left as they were shown keep the exact stored value.
    void WriteLayerValues();
    void RestoreLayerValues();

    KVREngine* m_pEngine;
    EKC::EKLayer* m_pLayer;
    // Features, their backup, templates, pages and the texture under edit.
    KVRBatchStyleEditor m_styles;
    KVRLayerInfo* m_pLayerInfo = nullptr;
    bool m_bShapefile = false;
    // Visibility, opacity, maximum and minimum distance, maximum and minimum pixel size.
    QVector<double> m_layerValues;
    // The page's field texts right after filling, as KVRLayerInfo::GetValueTexts lists them.
    QStringList m_shownTexts;
    QTabWidget* m_pTabWidget = nullptr;
    KVRPushButton* m_pPreviewButton = nullptr;
    KVRPushButton* m_pOkButton = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;
};

} // namespace KVR
