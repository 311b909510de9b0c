#pragma once

#include "widget/kvrheightmoderow.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVREngine;
class KVRClickedLineEdit;
class KVRMarkIconSelectDialog;

// Edits how one marker looks: its icon (path, scale, colour, opacity) and its label (colours,
// opacities, font size, alignment, weights, face). With a feature each change is written into
// the marker's style at once and the globe redrawn; without one (batch dialogs) it only holds
// values, read through the getters.
class KVRPointPropertyStyleInfo : public QWidget, public KVRHeightModeRow
{
    Q_OBJECT

public:
    // The engine is not owned; its scene is refreshed after each write.
    KVRPointPropertyStyleInfo(KVREngine* engine, QWidget* parent = nullptr);

    // The setters go through the widgets: each value that changes emits and is written.
    void SetIconStyleValue(QString iconPath, double iconScale, QColor iconColor, int iconOpacity);
    void SetMarkStyleValue(QColor markColor, int markOpacity, QColor markOutlineColor, int markOutlineOpacity,
        double markFontSize, int markAlign, int markFontHoudu, int markOutLineHoudDu, QString markFontStyle);

    QString GetIconPath();
    double GetIconScale();
    QColor GetIconColor();
    int GetIconOpacity();
    QColor GetMarkColor();
    int GetMarkOpacity();
    QColor GetMarkOutlineColor();
    int GetMarkOutlineOpacity();
    double GetMarkFontSize();
    // Index into "左上" … "右下" (0-8), the engine's align code.
    int GetMarkAlign();
    int GetMarkFontHoudu();
    int GetMarkFontOutlineHoudu();
    QString GetMarkFontStyle();

signals:
    void SignalIconStyleValueChanged(QString iconPath, double iconScale, QColor iconColor, int iconOpacity);
    void SignalMarkStyleValueChanged(QColor markColor, int markOpacity, QColor markOutlineColor,
        int markOutlineOpacity, double markFontSize, int markAlign, int markFontHoudu, int markOutLineHoudDu,
        QString markFontStyle);

public slots:
    // Stores the feature that later changes are written into (not owned).
    void SlotGetFeature(EKC::EKFeature* feature);
    void SlotIconChanged();
    void SlotIconScaleChanged(double iconScale);
    void SlotIconColorChanged();
    void SlotIconOpacityChanged(int iconOpacity);
    void SlotMarkColorChanged();
    void SlotMarkOpacityChanged(int markOpacity);
    void SlotMarkOutLineColorChanged();
    void SlotMarkOutlineOpacityChanged(int markOutlineOpacity);
    void SlotMarkFontSizeChanged(double markFontSize);
    void SlotMarkAlignChanged(int markAlign);
    void SlotMarkFontHouduChanged(QString qmarkFontHoudu);
    void SlotMarkFontOutlineHouduChanged(QString qmarkFontOutlineHoudu);
    void SlotMarkFontStyleChanged(QString markFontStyle);
    void SlotUpDateMarkerIconFeatureByValue(QString iconPath, double iconScale, QColor iconColor, int iconOpacity);
    void SlotUpDateMarkerTextFeatureByValue(QColor markColor, int markOpacity, QColor markOutlineColor,
        int markOutlineOpacity, double markFontSize, int markAlign, int markFontHoudu, int markOutLineHoudDu,
        QString markFontStyle);

private:
    // The nine label values as the widgets and members hold them now.
    struct MarkValues
    {
        QColor color;
        int opacity;
        QColor outlineColor;
        int outlineOpacity;
        double fontSize;
        int align;
        int fontHoudu;
        int outlineHoudu;
        QString fontStyle;
    };

    void BuildWidgets();
    void ConnectWidgets();
    void PaintColorField(KVRClickedLineEdit* field, const QColor& color);
    // Asks for a colour starting at initial; a cancel keeps current. The field shows the result.
    QColor PickColor(KVRClickedLineEdit* field, const QColor& initial, const QColor& current);
    // Shows the picture at 25 x 25; a null one empties the preview.
    void ShowIconPreview(const QImage& image);
    MarkValues CurrentMarkValues();
    void EmitMarkValues(const MarkValues& values);

    EKC::EKFeature* m_pFeature = nullptr;
    KVREngine* m_pEngine;
    KVRMarkIconSelectDialog* m_pIconSelectDialog = nullptr;
    QPalette m_palette;

    QString m_strIconPath;
    double m_dIconScale = 0.0;
    QColor m_iconColor{255, 255, 255, 255};
    int m_nIconOpacity = 0;
    QColor m_markColor{255, 255, 255, 255};
    int m_nMarkOpacity = 0;
    QColor m_markOutlineColor{0, 0, 0, 255};
    int m_nMarkOutlineOpacity = 0;
    double m_dMarkFontSize = 0.0;
    int m_nMarkAlign = 0;
    int m_nMarkFontHoudu = 0;
    int m_nMarkOutlineHoudu = 0;
    QString m_strMarkFontStyle;

    QLabel* m_pIconPreviewLabel = nullptr;
    QPushButton* m_pIconButton = nullptr;
    QDoubleSpinBox* m_pIconScaleSpinBox = nullptr;
    KVRClickedLineEdit* m_pIconColorEdit = nullptr;
    QSpinBox* m_pIconOpacitySpinBox = nullptr;
    KVRClickedLineEdit* m_pMarkColorEdit = nullptr;
    QSpinBox* m_pMarkOpacitySpinBox = nullptr;
    KVRClickedLineEdit* m_pMarkOutlineColorEdit = nullptr;
    QSpinBox* m_pMarkOutlineOpacitySpinBox = nullptr;
    QDoubleSpinBox* m_pMarkFontSizeSpinBox = nullptr;
    QComboBox* m_pMarkAlignComboBox = nullptr;
    QLineEdit* m_pMarkFontHouduEdit = nullptr;
    QLineEdit* m_pMarkOutlineHouduEdit = nullptr;
    QComboBox* m_pMarkFontStyleComboBox = nullptr;
};

} // namespace KVR
