#pragma once

#include <QMap>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace KVR {

class KVREnteredLineEdit;
struct KVRPaintSceneParam;

// The scene painting panel: name, width or height, textures and their repeat sizes, the height
// mode and the tool's guide; only the controls of the current paint type are shown.
class KVRPaintSceneWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRPaintSceneWidget(QWidget* parent);

    void SetPaintType(int nType);
    int GetPaintType() const { return m_nPaintType; }
    void GetPaintSceneParam(KVRPaintSceneParam& param) const;

    KVREnteredLineEdit* GetNameEdit() const { return m_pNameEdit; }
    KVREnteredLineEdit* GetSizeEdit(int nType) const { return m_pSizeEdits[nType]; }
    // Texture buttons: road, ground, facade, roof, wall.
    QPushButton* GetTextureButton(int nIndex) const { return m_pTextureButtons[nIndex]; }
    // Repeat sizes of the road, ground, facade, roof and wall textures: across (0) and along (1).
    KVREnteredLineEdit* GetRepeatEdit(int nIndex, int nAxis) const { return m_pRepeatEdits[nIndex][nAxis]; }
    QComboBox* GetHeightModeCombo() const { return m_pHeightModeCombo; }
    QTextEdit* GetGuideText() const { return m_pGuideText; }

private slots:
    void SlotSelectTexture();

private:
    enum TextureIndex { RoadTexture, GroundTexture, FacadeTexture, RoofTexture, WallTexture, TextureCount };

    QString TexturePath(int nIndex) const;
    float Repeat(int nIndex, int nAxis) const;

    int m_nPaintType = 0;
    KVREnteredLineEdit* m_pNameEdit;
    // Road width, facade height and building height rows (edit, label, unit), by paint type 0, 2, 3.
    KVREnteredLineEdit* m_pSizeEdits[4] = {};
    QList<QWidget*> m_sizeRows[4];
    QPushButton* m_pTextureButtons[TextureCount] = {};
    KVREnteredLineEdit* m_pRepeatEdits[TextureCount][2] = {};
    QList<QWidget*> m_repeatRows[TextureCount];
    QLabel* m_pHeightModeLabel;
    QComboBox* m_pHeightModeCombo;
    QTextEdit* m_pGuideText;
    QMap<QAbstractButton*, QString> m_textures;
};

} // namespace KVR
