// EKTileFeatureParser: the XML tile files of feature caches, one feature appended at a time.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKDataPumpAssistant;
class EKFeature;
class EKFeatureList;

// A tile file is an XML document with the root "Features", whose first child "Count" holds
// the number of "Feature" children that follow. Each "Feature" holds "ID", "Name",
// "GeoType", "Position" ("lon,lat,h"), "AltitudeMode" and, by kind, "FilePath", "Scale" and
// "Rotate" (models) or "Text" and "IconPath" (markers). Points (300), markers (301) and models
// (305) are stored. A model's file is referenced where it lies, by a path relative to the
// linked-data folder (see AddToTileXML), never copied.
class EKTileFeatureParser
{
public:
    // Appends the feature to the tile at tilePath, creating the file (or replacing one that is
    // not a tile) when needed, and updates "Count". A model's "FilePath" is relative to the
    // assistant's data folder when it has one; else relative to
    // EKFile::GetDefaultLinkDataDir() when that is set; otherwise absolute. False for a
    // feature without a storable geometry or when the file cannot be written. disposable:
    // the tile is a cache entry, renamed into place without a sync (a crash may leave it short).
    static bool AddToTileXML(const EKFeature* feature, const EKString& tilePath, const EKDataPumpAssistant* assistant,
                             bool disposable = false);

    // Appends the tile's features to list, in file order; a relative "FilePath" is resolved
    // against dataDir when given, else against the tile's folder. Features of unknown kind
    // are skipped. False when the file cannot be read or is not a tile.
    static bool ReadTileXML(const EKString& tilePath, EKFeatureList& list, const EKString& dataDir = EKString());
};

} // namespace EKC
