// Milliseconds per page-LOD tile read through ReadNode (100 osgb tiles of 50,000 vertices), on
// a local and on an EPSG:32650 layer, against the bare registry read of the same bytes.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>
#include <osgDB/Registry>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekmemstream.h"
#include "ekpagelodfeaturelayer.h"
#include "ekprojmanager.h"
#include "ekscenegraphplugin.h"

namespace {

constexpr int kTiles = 100;
// 250 x 200 gives 50,000 vertices, so the highest index, 49,999, still fits the unsigned short
// indices of TileBytes. A grid of more than 65,536 vertices would wrap them.
constexpr int kColumns = 250;
constexpr int kRows = 200;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plug-in directory has to be on the search path before the lookup, because the registry loads
// the osgb library on demand. The result is null when it cannot be loaded, which main checks.
osgDB::ReaderWriter* Osgb()
{
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    paths.push_back(OSG_PLUGIN_DIR);
    return osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
}

// A paged tile of one 250 x 200 vertex grid (two metres apart), shifted per tile.
std::string TileBytes(osgDB::ReaderWriter* osgb, int tile)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> coords = new osg::Vec2Array;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            // Tile 0 spans x from -250 to 248 and y from -200 to 198; each further tile moves one
            // unit along x, so no two tiles hold the same bytes. Heights run from 0 to 12.
            vertices->push_back(osg::Vec3(-250.0f + 2.0f * c + tile, -200.0f + 2.0f * r, float((c * 7 + r) % 13)));
            normals->push_back(osg::Vec3(0, 0, 1));
            coords->push_back(osg::Vec2(float(c) / kColumns, float(r) / kRows));
        }
    osg::ref_ptr<osg::DrawElementsUShort> triangles = new osg::DrawElementsUShort(GL_TRIANGLES);
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            // a is the quad's first corner and d the one a row further on. The first quad gives
            // triangles 0, 1, 250 and 250, 1, 251, both counter-clockwise seen from above.
            const unsigned short a = static_cast<unsigned short>(r * kColumns + c);
            const unsigned short d = static_cast<unsigned short>(a + kColumns);
            for (unsigned short i : {a, static_cast<unsigned short>(a + 1), d, d, static_cast<unsigned short>(a + 1),
                                     static_cast<unsigned short>(d + 1)})
                triangles->push_back(i);
        }
    geometry->setVertexArray(vertices);
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(0, coords);
    geometry->addPrimitiveSet(triangles);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    // Child 0 is stored in the tile itself, with no file name. Child 1 has only a range and a
    // name, as in a real paged tile: reading the node does not fetch it, so "next.osgb" need not
    // exist.
    lod->addChild(geode, 0.0f, 100.0f, "");
    lod->setRange(1, 100.0f, 1e30f);
    lod->setFileName(1, "next.osgb");
    std::ostringstream out(std::ios::binary);
    osgb->writeNode(*lod, out);
    return out.str();
}

// Returns the seconds for all tiles, or -1 as soon as one cannot be read; a real duration is not
// negative, so main can test the sign.
double TimeBare(osgDB::ReaderWriter* osgb, const std::vector<std::string>& tiles)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& bytes : tiles)
    {
        std::istringstream in(bytes, std::ios::binary);
        osg::ref_ptr<osg::Node> node = osgb->readNode(in, nullptr).getNode();
        if (!node.valid())
            return -1.0;
    }
    return Seconds(start);
}

double TimeReadNode(const std::vector<std::string>& tiles, int projectID)
{
    EKC::EKSceneGraphPlugin plugin;
    EKC::EKPageLODFeatureLayer layer(nullptr, "bench");
    // The project and origin are set before the clock starts, so only reading is timed. In UTM an
    // easting of 500,000 lies on the central meridian, which puts the projected tiles in the
    // middle of zone 50.
    layer.GetFeaturePageLOD()->SetProjectID(projectID);
    layer.GetFeaturePageLOD()->SetMetaOrg(EKC::EKVec3d(500000.0, 4400000.0, 0.0));
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& bytes : tiles)
    {
        // Open takes a writable pointer, so each reading gets its own copy and the shared tiles
        // stay as they are. TimeBare's string stream copies the bytes too, which keeps the
        // comparison even. The copy is declared before the stream and the node, and therefore
        // outlives both.
        std::string copy = bytes;
        EKC::EKMemStream stream;
        stream.Open(&copy[0], copy.size(), 2);
        EKC::EKFeaturePageLODNode node;
        node.SetFeaturePageLOD(layer.GetFeaturePageLOD());
        node.SetDataPath("/bench/root.osgb");
        plugin.ReadNode(&node, stream);
        // A node that reports itself loaded but has no children counts as a failure as well.
        if (!node.IsLoaded() || node.GetChildList().empty())
            return -1.0;
    }
    return Seconds(start);
}

} // namespace

int main()
{
    osgDB::ReaderWriter* osgb = Osgb();
    if (osgb == nullptr)
    {
        std::printf("no osgb reader\n");
        return 1;
    }
    std::vector<std::string> tiles;
    for (int i = 0; i < kTiles; ++i)
        tiles.push_back(TileBytes(osgb, i));
    // The definition is UTM zone 50 on WGS84 in metres, which is EPSG:32650. The returned number
    // is what the layer takes as its project.
    const int utm = EKC::EKProjManager::Instance()->AddProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");

    // A first pass of each warms the reader and the caches.
    TimeBare(osgb, tiles);
    TimeReadNode(tiles, 0);
    const double bare = TimeBare(osgb, tiles);
    const double local = TimeReadNode(tiles, 0);
    const double projected = TimeReadNode(tiles, utm);
    if (bare < 0 || local < 0 || projected < 0)
    {
        std::printf("a tile was not read\n");
        return 1;
    }
    // Turns total seconds into milliseconds per tile: with 100 tiles the factor is 10, so 0.25 s
    // becomes 2.5 ms.
    const double perTile = 1000.0 / kTiles;
    std::printf("bare registry osgb read: %.2f ms per tile\n", bare * perTile);
    std::printf("ReadNode, local layer: %.2f ms per tile\n", local * perTile);
    // The share is the extra time over the local layer: 0.3 s local and 0.4 s projected would
    // print 25 %.
    std::printf("ReadNode, EPSG:32650 layer: %.2f ms per tile (%.0f %% of it in PROJ and the geo-reference)\n",
                projected * perTile, 100.0 * (projected - local) / projected);
    // The targets are only printed; a missed one does not change the exit code.
    std::printf("ratio local/bare: %.2f (target <= 1.3)\n", local / bare);
    std::printf("ratio projected/bare: %.2f\n", projected / bare);
    return 0;
}
