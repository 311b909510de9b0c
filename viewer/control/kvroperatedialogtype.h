#pragma once

namespace KVR {

// The operation whose guide panel the main window opens; 0 and 1 only travel with the
// download-dialog request.
enum KVROperateDialogType : int
{
    OperateDataDownload = 0,
    OperateTerrainDownload = 1,
    OperateGetAltitudePoints = 2,
    OperateContours = 3,
    OperateFillAndCut = 4,
    OperateProfile = 5,
    OperateFlood = 6,
    OperateCreateBuffer = 7,
    OperateAlongLineFly = 8,
    OperateVisibility = 9,
    OperateViewArea = 10,
    OperateRadar = 11,
    OperateGroundDistance = 12,
    OperateSpaceDistance = 13,
    OperateTouYingDistance = 14,
    OperateMeasureHeight = 15,
    OperateTriangulation = 16,
    OperateGroundArea = 17,
    OperateSpaceArea = 18,
    OperateTouYingArea = 19,
    OperateAddMarker = 20,
    OperateSelectObject = 21,
    OperateAddRectangle = 22,
    OperateSRTM3Download = 23,
};

} // namespace KVR
