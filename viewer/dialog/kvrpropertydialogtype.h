#pragma once

namespace KVR {

// Which form of the feature property dialog to open. New-feature types: 2, 4, 6, 8, 9, 11.
enum KVRPropertyDialogType : int
{
    PropertyMarker = 1,
    PropertyNewLine = 2,
    PropertyLine = 3,
    PropertyNewPolygon = 4,
    PropertyPolygon = 5,
    PropertyNewModel = 6,
    PropertyModel = 7,
    PropertyDroppedModel = 8,
    PropertyNewMarkerAtPoint = 9,
    PropertyNewRectangle = 11,
};

} // namespace KVR
