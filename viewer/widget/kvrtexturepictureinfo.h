#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace EKC {
class EKFeature;
}

namespace KVR {

// Small modal window "纹理参数设置" that sets how an image is laid over a polygon's fill: repeat
// sizes, start offsets, rotation and the image. With a feature each edit goes into the polygon
// style's texture placement at once; OK reports the values; Cancel is the host's.
class KVRTexturePictureInfo : public QDialog
{
    Q_OBJECT

public:
    explicit KVRTexturePictureInfo(QWidget* parent = nullptr);

    // Fills the fields (numbers as fixed-point text with six decimals); a size type box whose
    // index changes applies the window's values to a stored feature.
    void SetTextureValue(int uSizeType, double uSize, int vSizeType, double vSize, double uStart, double vStart,
        double rotation, QString path);

    // Hosts connect their own cancel handling to it.
    QPushButton* GetCancelButton() const;

signals:
    void SignalTexturePictureValueChanged(int hSizeType, float hSizeValue, int vSizeType, float vSizeValue,
        float hOffset, float vOffset, float TextureSpin, QString TextureDir);

public slots:
    // Stores the feature that later edits are applied to (not owned).
    void SlotGetFeature(EKC::EKFeature* feature);

private slots:
    void SlotTexturedirChanged();
    void SlotSaveTexturePictureValue();
    void SlotTexturePictureValueChanged();

private:
    void ReadWidgets();
    void ApplyToFeature();

    EKC::EKFeature* m_pFeature = nullptr;
    int m_nUSizeType = 0;
    float m_fUSize = 0.0f;
    int m_nVSizeType = 0;
    float m_fVSize = 0.0f;
    float m_fUStart = 0.0f;
    float m_fVStart = 0.0f;
    float m_fRotation = 0.0f;
    QString m_strTexturePath;

    QComboBox* m_pUSizeTypeComboBox;
    QLineEdit* m_pUSizeEdit;
    QComboBox* m_pVSizeTypeComboBox;
    QLineEdit* m_pVSizeEdit;
    QLineEdit* m_pUStartEdit;
    QLineEdit* m_pVStartEdit;
    QLineEdit* m_pRotationEdit;
    QPushButton* m_pPathButton;
    QLineEdit* m_pPathEdit;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;
};

} // namespace KVR
