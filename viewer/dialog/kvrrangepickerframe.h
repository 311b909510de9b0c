#pragma once

class QString;

namespace KVR {

class KVRBaseDialog;
class KVRSelectPolygonWidget;

// The small panel around a range picker that stays open beside the 3D view while the user
// draws or picks there: picker on top, fixed size, below and right of the main window.
class KVRRangePickerFrame
{
public:
    KVRRangePickerFrame() = delete;

    // Lays the picker out in the dialog and titles, sizes and places the dialog.
    static void Frame(KVRBaseDialog* dialog, KVRSelectPolygonWidget* picker, const QString& title);
};

} // namespace KVR
