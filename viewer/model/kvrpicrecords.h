#pragma once

#include "ekarray.h"
#include "ekfeaturearray.h"
#include "ekpoint.h"
#include "model/kvrpicinfo.h"

#include <QList>
#include <QMetaType>

namespace KVR {

// What a photo scan reads from each photo, and which photos it keeps; any other value acts as
// FileInfoNone.
enum FileInfoType {
    FileInfoGpsAndTime = 0, // position, and the time of placed photos; keeps placed photos
    FileInfoGps = 1,        // position; keeps placed photos
    FileInfoTime = 2,       // time; keeps timed photos
    FileInfoNone = 3,       // nothing; keeps every photo
};

// The choices of a photo track build.
struct KVRGenerateTrackParameter
{
    bool bThumbnail = false;
    bool bTrackLine = false;
    bool bPackPhotos = false;
    bool bWriteGPS = false;
    bool bAbsoluteAltitude = false;
};
using GenerateTrackParameter = KVRGenerateTrackParameter;

// Matching photos to a track: seconds added to every track time (camera clock minus logger
// clock) and the largest gap in seconds between a photo and a track point used for it.
struct MatchTrackParameter
{
    int nClockOffset = 0;
    int nTimeThreshold = 0;
};

// The result of a track build: one marker feature per photo in track order (not owned: copies
// of the record free nothing), the extent of the photo positions, and the positions of the
// timed photos.
struct KVRPicTrackInfo
{
    EKC::EKFeatureArray arrFeature;
    double dMinLon = 0;
    double dMaxLon = 0;
    double dMinLat = 0;
    double dMaxLat = 0;
    EKC::EKArray<EKC::EKPoint3d> arrTrackPoint;
};
using PicTrackInfo = KVRPicTrackInfo;

// Registers the records that cross threads between the photo dialogs and the photo model;
// safe to call again.
void RegisterPicModelMetaTypes();

} // namespace KVR

Q_DECLARE_METATYPE(KVR::KVRPicInfo)
Q_DECLARE_METATYPE(QList<KVR::KVRPicInfo>)
Q_DECLARE_METATYPE(KVR::FileInfoType)
Q_DECLARE_METATYPE(KVR::KVRGenerateTrackParameter)
Q_DECLARE_METATYPE(KVR::MatchTrackParameter)
Q_DECLARE_METATYPE(KVR::KVRPicTrackInfo)
