#pragma once

#include "widget/kvrheightmoderow.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;
class QSpinBox;

namespace EKC {
class EKFeature;
class EKSimplePolygonStyle3D;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVRClickedLineEdit;
class KVRLineStyleInfo;
class KVRTexturePictureInfo;

// Edits the polygon style of one feature: a style of its own or none, fill colour and opacity,
// fill and outline switches, the outline's line style and the fill texture. With a feature the
// changes go into the polygon's style at once and the globe is redrawn. The widget slots act
// only after ConnectSignals, so hosts can fill the page silently first.
class KVRAreaStyleInfo : public QDialog, public KVRHeightModeRow
{
    Q_OBJECT

public:
    // The engine is not owned; its scene is refreshed after writes.
    KVRAreaStyleInfo(KVREngine* engine, QWidget* parent = nullptr);

    // Connects the six widget signals; every call connects them once more.
    void ConnectSignals();

    void SetAreaStyleValue(QColor fillColour, int opacity, bool fill, bool outline, QColor lineColour,
        int lineOpacity, double lineWide, int lineStyle);

    QColor GetAreaColor() const;
    int GetAreaOpacity() const;
    bool IsAreaFill() const;
    bool IsOutlineVisible() const;
    QColor GetOutlineColor() const;
    int GetOutlineOpacity() const;
    double GetOutlineWide() const;
    int GetOutlineStyle() const;

    // Shows or hides the custom-style switch with the line below it (batch dialogs have no switch).
    void SetCustomStyleSwitchVisible(bool visible);

    // What hosts reach directly: the custom-style switch, the outline page and the texture window.
    QCheckBox* GetCustomStyleCheckBox() const;
    KVRLineStyleInfo* GetOutlinePage() const;
    KVRTexturePictureInfo* GetTexturePictureInfo() const;

signals:
    void SignalAreaStyleVauleChanged(QColor areaColor, int areaOpacity, bool outline, bool areafill);
    void SignalNeedBackUpTextureParam();
    void SignalIsCustomStyleCheckedChanged();

public slots:
    // Enables or disables the editing widgets with the custom-style switch.
    void SlotCustomStyleCheckedChanged(int areaStyleChecked);
    // Stores the feature that later changes are written into (not owned).
    void SlotGetFeature(EKC::EKFeature* pFeature);

private slots:
    void SlotAreaColorChanged();
    void SlotAreaOpacityChanged(int opacity);
    void SlotTexturePictureChanged();
    void SlotOutLineIsVisibleCheckedChanged(int outlineChecked);
    void SlotAreaIsFillCheckedChanged(int areafillChecked);
    void SlotUpdateAreaFeatureByValue(QColor areaColor, int areaOpacity, bool outline, bool areafill);
    void SlotIsCustomStyleCheckeChange(int stylechecked);
    void SlotUpDateAreaOutLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide, int lineStyle);

private:
    KVREngine* m_pEngine;
    EKC::EKFeature* m_pFeature = nullptr;
    QColor m_areaColor;
    bool m_bOutline = false;
    bool m_bFill = false;

    QCheckBox* m_pCustomStyleCheckBox;
    QFrame* m_pSwitchLine;
    KVRClickedLineEdit* m_pColorEdit;
    QSpinBox* m_pOpacitySpinBox;
    QPushButton* m_pTextureButton;
    QCheckBox* m_pFillCheckBox;
    QCheckBox* m_pOutlineCheckBox;
    KVRLineStyleInfo* m_pOutlinePage;
    KVRTexturePictureInfo* m_pTexturePictureInfo;
};

} // namespace KVR
