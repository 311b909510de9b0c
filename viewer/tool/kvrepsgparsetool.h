#pragma once

#include "tool/kvrprojectioninfo.h"

#include <QString>

namespace KVR {

// Lookups in the EPSG table "Resource/SRID.csv" beside the program and the ".prj" files made
// from it. The table holds one "code;WKT" line per coordinate system; an entry's name is the
// quoted name of its WKT. Lookups by name and writing a ".prj" by code stop at the first empty
// line; the plain lookup by code reads the whole file. The first matching line wins.
class KVREPSGParseTool
{
public:
    KVREPSGParseTool() = delete;

    // The table every reader opens: the program folder's "Resource/SRID.csv" unless redirected.
    static QString GetTablePath();
    // Redirects the readers to another table (tests); an empty path restores the default.
    static void SetTablePath(const QString& strPath);

    // The WKT of the first line whose code equals strCode exactly; "" when none or unreadable.
    static QString GetProjectionByEPSG(const QString& strCode);
    // The WKT of the first entry whose name equals strName, case ignored; "" when none.
    static QString UpdateProjection(const QString& strName);
    // Writes the WKT of the code (or of the name, case ignored) and one "\n" into strPrjPath.
    // False without touching the file when nothing matches or it cannot be written; a missing
    // table is reported to the user.
    static bool CreatePrjFileByEPSG(const QString& strCode, const QString& strPrjPath);
    static bool CreatePrjFileByName(const QString& strName, const QString& strPrjPath);

    // Splits a WKT text into its name halves and first five PARAMETER values.
    static void ParseProjection(const QString& strWkt, KVRProjectionInfo& info);
    // Parses the whole file into info; false with info untouched when it cannot be opened.
    static bool ParsePrjFile(const QString& strPrjPath, KVRProjectionInfo& info);
    // The whole text of the file, "" when it cannot be opened.
    static QString ReadPrjFile(const QString& strPrjPath);

    // The name of a table entry: the WKT text before its first ",", less its first 8
    // characters and its last one.
    static QString EntryName(const QString& strWkt);
};

} // namespace KVR
