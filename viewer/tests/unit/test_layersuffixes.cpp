/*
 * Pins three static lookups of the layer tool: the type number for a file suffix, the filter text
 * of the open dialog, and the test for a local project path. They are called directly, with no
 * fixture or files on disk.
 */
#include "tool/kvrlayertool.h"

#include <gtest/gtest.h>

using KVR::KVRLayerTool;

TEST(LayerSuffixes, SuffixGivesLayerType)
{
    // Case is ignored, but the dot is required: ".shp" gives 2 and "shp" gives 0. Since 0 is also
    // the fallback, it does not prove that a suffix is known.
    const struct
    {
        const char* suffix;
        int type;
    } cases[] = {{".img", 0}, {".grd", 0}, {".dem", 0}, {".adf", 0}, {".idr", 0}, {".sid", 0}, {".xyz", 0},
                 {".TIF", 0}, {".zrc", 0}, {".hgt", 3}, {".asc", 3},  {".raw", 3}, {".e00", 3}, {".shp", 2},
                 {".ECW", 2}, {".kmz", 2}, {".zfp", 2}, {".obj", 29}, {".3DS", 29}, {"", 0},    {"shp", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(KVRLayerTool::GetLayerTypeBySuffix(c.suffix), c.type);
    }
}

TEST(LayerSuffixes, OpenFilterListsTheGroups)
{
    // The text is compared whole, so the order of groups and patterns matters; ";;" is Qt's
    // separator between filters.
    EXPECT_EQ(KVRLayerTool::GetSupportedFileFilter(),
              QString::fromUtf8(
                  "支持格式(*.zrp *.zfp *.tif *.tiff *.img *.dem *.adf *.idr *.sid *.ecw *.ers *.hdr *.grd *.zrc "
                  "*.kml *.kmz *.gpx *.gft *.zgd *.shp *.dwg *.dxf *.mif *.tab *.vec *.mbtiles *.zpc *.jpg *.png);;"
                  "谷歌矢量(*.kml *.kmz);;SHP数据(*.shp);;CAD数据(*.dxf *.dwg);;GPS数据(*.gpx);;"
                  "其他矢量(*.zgd *.mif *.tab *.vec);;栅格数据(*.tif *.tiff *.img *.zrp *.mbtiles *.jpg *.png);;"
                  "在线地图(*.zrc);;倾斜模型(*.zfp);;其它格式(*.*)"));
}

TEST(LayerSuffixes, LocalProjectFiles)
{
    // The suffix has to end the path, and a web scheme rules it out in either case.
    const struct
    {
        const char* path;
        bool local;
    } cases[] = {{"/data/city.zfp", true},        {"/data/CITY.ZFP", true},        {"/data/city.zfp.bak", false},
                 {"http://host/city.zfp", false}, {"HTTPS://host/city.zfp", false}, {"/data/city.osgb", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KVRLayerTool::IsLocalZfpFile(c.path), c.local);
    }
}
