// EKEAction: what the mouse does in a 3D window.
#pragma once

namespace EKC {

// Window actions; 0 is plain navigation.
enum EKEAction : int {
    EKEA_NONE = 0,
    EKEA_MEASURE_DISTANCE = 2,
    EKEA_MEASURE_AREA = 3,
    EKEA_MEASURE_HEIGHT = 4,
    EKEA_SELECT = 5,
    EKEA_MOVE_FEATURE = 6,
    EKEA_SCALE_MODEL = 7,
    EKEA_RAISE_MODEL = 8,
    EKEA_ROTATE_MODEL = 9,
    EKEA_DRAW_LINE = 10,
    EKEA_DRAW_POLYGON = 11,
    EKEA_VIEWSHED = 13,
    EKEA_VIEW_ENVELOPE = 14,
    EKEA_LINE_OF_SIGHT = 15,
    EKEA_TRACK_POLYLINE = 16,
    EKEA_TRACK_POLYGON = 17,
    EKEA_TRACK_RECT = 18,
    EKEA_INSERT_NODE = 33,
};

} // namespace EKC
