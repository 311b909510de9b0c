#pragma once

#include <QColor>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

namespace EKC {
class EKEntityStyle3D;
}

namespace KVR {

class KVRClickedLineEdit;

// The style tab of model features: a style of its own or none, one colour with its opacity,
// drawing mode, two-sided rendering, lighting and textures. It converts between its widgets
// and an entity style; the host decides when.
class KVRModelStyleInfo : public QWidget
{
    Q_OBJECT

public:
    explicit KVRModelStyleInfo(QWidget* parent = nullptr);

    // Page to style; a null style is ignored.
    void ApplyToEntityStyle(EKC::EKEntityStyle3D* style);
    // Style to page; a null style leaves the page as it is.
    void SetModelStyleValue(EKC::EKEntityStyle3D* style);

    QColor GetColor() const { return m_color; }

    // What hosts reach directly.
    QGroupBox* GetCustomStyleGroup() const { return m_pCustomStyleGroup; }
    QGroupBox* GetSingleColorGroup() const { return m_pSingleColorGroup; }
    KVRClickedLineEdit* GetColorEdit() const { return m_pColorEdit; }
    QSpinBox* GetOpacityBox() const { return m_pOpacitySpinBox; }
    QComboBox* GetDrawModeBox() const { return m_pDrawModeComboBox; }
    QCheckBox* GetBothFaceCheckBox() const { return m_pBothFaceCheckBox; }
    QCheckBox* GetLightCheckBox() const { return m_pLightCheckBox; }
    QCheckBox* GetTextureCheckBox() const { return m_pTextureCheckBox; }

private slots:
    // Asks for a colour and shows it; a cancelled choice keeps the previous colour.
    void SlotColorLineEditChanged();

private:
    QColor m_color;

    QGroupBox* m_pCustomStyleGroup;
    QGroupBox* m_pSingleColorGroup;
    KVRClickedLineEdit* m_pColorEdit;
    QSpinBox* m_pOpacitySpinBox;
    QComboBox* m_pDrawModeComboBox;
    QCheckBox* m_pBothFaceCheckBox;
    QCheckBox* m_pLightCheckBox;
    QCheckBox* m_pTextureCheckBox;
};

} // namespace KVR
