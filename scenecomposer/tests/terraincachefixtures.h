// A raw Int16 terrain tile folder with its description, made in code for the terrain cache tests:
// source level 3 tiles (4.5°) rows 23–25, columns 61–63 of 120 m, the middle one a ramp in
// longitude of one metre per raw sample, and a level-0 tile (36°, row 3, column 7) of 120 m that
// only a description starting at level 0 reaches. Sources fall back only to coarser files, so
// globe levels from 8 on read the level-3 tiles.
#pragma once

#include <QFile>
#include <QString>

#include <cmath>
#include <memory>

#include "ekterraintileserver.h"
#include "rawtileaccessor.h"
#include "scenecomposerfixtures.h"

namespace ScTest {

const int kSourceFileSize = 150;
const double kSourceL0 = 36.0;
const int kSourceLevel = 3;
// The ramp tile (level 3, row 24, column 62): latitudes 18…22.5, longitudes 99…103.5.
const int kRampRow = 24, kRampCol = 62;
const double kRampWest = 99.0, kRampSouth = 18.0, kRampSide = 4.5;

inline double RampHeight(double lon)
{
    return 120.0 + (lon - kRampWest) / (kRampSide / (kSourceFileSize - 1));
}

// The description of a tile folder: children in the writers' order.
inline QString SourceDescription(int levelBegin, int levelEnd, int fileSize = kSourceFileSize,
                                 const QString& localPath = "./", const QString& netPath = QString())
{
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine><Name>dem</Name>"
                   "<FileSize>%1</FileSize><FileExt>raw</FileExt><LocalPath>%2</LocalPath>"
                   "<NetPath>%3</NetPath><L0LatDeg>36</L0LatDeg><L0LonDeg>36</L0LonDeg><Range>"
                   "<west>-180</west><east>180</east><south>-90</south><north>90</north>"
                   "<levelBegin>%4</levelBegin><levelEnd>%5</levelEnd></Range></DataDefine>\n")
        .arg(fileSize)
        .arg(localPath, netPath)
        .arg(levelBegin)
        .arg(levelEnd);
}

inline bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Writes the 3 × 3 tiles and "<folder>/dem.xml" (levels 3–6); answers the description's path.
inline QString WriteSourceFolder(const QString& folder)
{
    EKC::EKTerrainTileServer server("", kSourceL0, kSourceFileSize, "raw", 7, Ek(folder), "Int16", 0, 6, 90, -90,
                                    -180, 180);
    for (int row = kRampRow - 1; row <= kRampRow + 1; ++row)
        for (int col = kRampCol - 1; col <= kRampCol + 1; ++col)
        {
            const bool ramp = row == kRampRow && col == kRampCol;
            if (!WriteRawTile(server, kSourceLevel, row, col,
                              [ramp](double, double lon) { return ramp ? RampHeight(lon) : 120.0; }))
                return QString();
        }
    if (!WriteRawTile(server, 0, 3, 7, [](double, double) { return 120.0; }))
        return QString();
    const QString path = folder + "/dem.xml";
    return WriteText(path, SourceDescription(3, 6)) ? path : QString();
}

} // namespace ScTest
