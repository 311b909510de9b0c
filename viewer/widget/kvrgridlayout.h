#pragma once

#include <QGridLayout>

namespace KVR {

// Grid layout of the kit.
class KVRGridLayout : public QGridLayout
{
    Q_OBJECT

public:
    KVRGridLayout();

    // Sets the four contents margins of the layout to 0.
    static void ClearMargins(QLayout* pLayout);
};

} // namespace KVR
