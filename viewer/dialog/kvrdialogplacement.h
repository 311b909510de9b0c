#pragma once

class QWidget;

namespace KVR {

// Where the small frameless boxes appear: centred across the parent's width and the desktop's
// height (the screen's width when there is no parent).
class KVRDialogPlacement
{
public:
    KVRDialogPlacement() = delete;

    static void PlaceCentred(QWidget* dialog, int nWidth, int nHeight);
};

} // namespace KVR
