#pragma once

class QComboBox;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace KVR {

// The height-mode row that the batch dialogs show on the style pages: a label "高度模式:" and a
// box with 0 "紧贴地表", 1 "相对地表", 2 "海拔高度" (the geometry's altitude mode), hidden until
// a dialog asks for it. The pages never read it themselves.
class KVRHeightModeRow
{
public:
    void SetHeightModeIndex(int index);
    void SetHeightModeVisible(bool visible);
    // Batch dialogs read the height mode from the box itself.
    QComboBox* GetHeightModeBox() const;

protected:
    KVRHeightModeRow() = default;
    ~KVRHeightModeRow() = default;

    // Makes the hidden label and box on the page and returns the row: a stretch, then both.
    QHBoxLayout* CreateHeightModeRow(QWidget* page);

private:
    QLabel* m_pHeightModeLabel = nullptr;
    QComboBox* m_pHeightModeComboBox = nullptr;
};

} // namespace KVR
