#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTextEdit;

namespace KVR {

class KVREngine;

// The "图层信息" page of the layer batch style dialog: what the layer is (name, reference address,
// extent, type) and its opacity and visible ranges. It only holds values; the dialog fills it
// from the layer and reads it back.
class KVRLayerInfo : public QWidget
{
    Q_OBJECT

public:
    // The engine is not used by the page.
    KVRLayerInfo(KVREngine* engine, QWidget* parent);
    ~KVRLayerInfo() override;

    // The slider takes the percentage truncated toward zero; 0 sends no change, so the opacity
    // field stays empty.
    void SetLayerInfo(QString name, QString typeText, QString extentText, double opacityPercent, bool visible);
    // Each value with six significant digits.
    void SetVisibleRange(double maxDistance, double minDistance, double maxPixel, double minPixel);
    // Shows the "引用地址：" row. Both texts come from a file: they are escaped, and only an http or
    // https address becomes a link; anything else shows the caption as plain text.
    void SetAttribution(QString link, QString caption);

    // Each field's text as a number; 0 when it is none.
    double GetOpacity() const;
    double GetMaxVisibleDistance() const;
    double GetMinVisibleDistance() const;
    double GetMaxVisiblePixel() const;
    double GetMinVisiblePixel() const;
    bool IsLayerVisible() const;
    // Texts of the opacity, maximum and minimum distance, maximum and minimum pixel fields, in
    // that order, so the dialog can tell which ones the user changed.
    QStringList GetValueTexts() const;

    // The dialog hides both for the layer types that have no rotation or scale.
    QGroupBox* GetRotationBox() const { return m_pRotationBox; }
    QGroupBox* GetScaleBox() const { return m_pScaleBox; }

    // A layer name as the page shows it: every "\" turned into "/".
    static QString ShownName(const QString& layerName);
    // The link label's text for an attribution (see SetAttribution).
    static QString AttributionText(const QString& link, const QString& caption);

private slots:
    void SlotLayerOpacityChanged(int val);

private:
    QGroupBox* m_pRotationBox;
    QGroupBox* m_pScaleBox;
    QTextEdit* m_pNameEdit;
    QLabel* m_pTypeLabel;
    QLabel* m_pExtentLabel;
    QLabel* m_pLinkLabel;
    QLabel* m_pLinkTitleLabel;
    QSlider* m_pOpacitySlider;
    QLineEdit* m_pOpacityEdit;
    // Never shown: it carries the visibility from the fill to the write-back.
    std::unique_ptr<QCheckBox> m_pVisibleBox;
    QLineEdit* m_pMaxDistanceEdit;
    QLineEdit* m_pMinDistanceEdit;
    QLineEdit* m_pMaxPixelEdit;
    QLineEdit* m_pMinPixelEdit;
    QLineEdit* m_pRotateEdits[3];
    QLineEdit* m_pScaleEdits[3];
};

} // namespace KVR
