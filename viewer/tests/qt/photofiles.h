// Small photos written by the tests, with an EXIF shooting time and GPS position where given.
#pragma once

#include "model/kvrpicinfo.h"
#include "tool/kvrexiv2tool.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

// A 120 x 90 JPEG at path; tagged with the time ("yyyy:MM:dd HH:mm:ss") and the position where
// they are given. Returns the path.
inline QString WritePhoto(const QString& path, const QString& time = QString(), const QString& longitude = QString(),
                          const QString& latitude = QString(), const QString& altitude = QStringLiteral("12.5"))
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    EXPECT_TRUE(image.save(path, "JPG"));
    if (!time.isEmpty()) {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        file->exifData()["Exif.Photo.DateTimeOriginal"] = time.toStdString();
        file->writeMetadata();
    }
    if (!longitude.isEmpty()) {
        KVR::KVRPicInfo info;
        info.strPath = path;
        info.strLongitude = longitude;
        info.strLatitude = latitude;
        info.strAltitude = altitude;
        EXPECT_TRUE(KVR::KVRExiv2Tool::ModifyImageGPSInfo(info));
    }
    return path;
}
