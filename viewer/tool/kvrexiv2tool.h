#pragma once

#include <QString>

#include "model/kvrpicinfo.h"

namespace Exiv2 {
class ExifData;
}

namespace KVR {

// Reads and writes the GPS position and reads the time of photos through exiv2. Stateless and
// safe to call from several threads at once, each on its own photo; nothing is thrown, failures
// are logged at debug level.
class KVRExiv2Tool
{
public:
    KVRExiv2Tool() = delete;

    // Writes the non-empty ones of longitude, latitude and altitude into the photo at
    // info.strPath; a photo without EXIF data also gets "Exif.Image.Software". The file is
    // replaced only by a complete new one. False (file untouched) when it cannot be read or
    // written, or when a non-empty text is not a number the tags can hold.
    static bool ModifyImageGPSInfo(const KVRPicInfo& info);
    // Sets latitude, longitude and altitude from the photo ("" where a tag is missing or
    // unreadable). On an error the fields not reached yet keep their contents.
    static void ReadImageGPSInfo(KVRPicInfo& info);
    // Sets the time, in EXIF form, from "Exif.Photo.DateTimeOriginal", else "Exif.Image.DateTime".
    static void ReadImageTimeInfo(KVRPicInfo& info);

    // Decimal degrees with 10 decimals from a degrees/minutes/seconds rational triple; the
    // degree rational counts only by its integer quotient. "" when the tag is missing or holds
    // fewer than three rationals, or one without "/" or with denominator 0.
    static QString ReadGPSValue(const Exiv2::ExifData& data, const QString& key);
    // Metres with 2 decimals from the tag's first rational; "" as for ReadGPSValue.
    static QString ReadAltitudeValue(const Exiv2::ExifData& data, const QString& key);
    // The tag's value as text; "" when missing.
    static QString ReadDateTime(const Exiv2::ExifData& data, const QString& key);
    static QString ReadRefDirection(const Exiv2::ExifData& data, const QString& key);

    // Set the value tag and its reference tag from decimal text (degrees, negative west or
    // south; metres, negative below sea level). False, nothing set, when the text is not a
    // finite number whose whole degrees or ten-thousandths of metres fit the tag's 32 bits.
    static bool WriteLongitudeValue(Exiv2::ExifData& data, const QString& value);
    static bool WriteLatitudeValue(Exiv2::ExifData& data, const QString& value);
    static bool WriteAltitudeValue(Exiv2::ExifData& data, const QString& value);
};

} // namespace KVR
