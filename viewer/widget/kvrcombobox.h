#pragma once

#include <QComboBox>

namespace KVR {

// Combo box in the kit style; its list-view pop-up honours the sheet's item height.
class KVRComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit KVRComboBox(QWidget* parent = nullptr);

    // Greys out the item of the row; it stays visible but cannot be chosen.
    void DisableItem(int nRow);
};

} // namespace KVR
