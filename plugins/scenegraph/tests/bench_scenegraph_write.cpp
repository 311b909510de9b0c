// Seconds for the plug-in's writes against outside tools in the same run: ConvertToZOB and
// SaveNodeFile of a 500,000-triangle textured model against osgconv writing it as zlib osgb, and
// SpliteModel of a model with a 4096 x 4096 texture at 1024 pixels against gdal_retile.py.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>
#include <osgDB/WriteFile>

#include <unistd.h>

#include "benchgrid.h"
#include "ekfeaturepagelodnode.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"
#include "ekscenegraphplugin.h"
#include "ekspnode.h"

using namespace SceneGraphBench;

namespace {

// 1001 x 251 vertices enclose 1000 x 250 quads, which are the 500,000 triangles named in the
// report. main passes kRows - 1 to WriteTexturedGrid, which counts quads, so that both models have
// the same size.
constexpr int kColumns = 1001;
constexpr int kRows = 251;

// The grid of WriteTexturedGrid (250 rows) as one page-LOD mesh leaf textured by ground0.png.
std::unique_ptr<EKC::EKFeaturePageLODNode> GridNode(const std::string& dir)
{
    auto element = std::make_unique<EKC::EKRenderElement>();
    element->m_nPrimitiveType = 4;
    // The arrays are sized before the coordinate pointer is taken and before any vertex is set.
    element->SetTexVertexNum(kColumns * kRows, 2);
    float* uv = element->GetTexCoordUnitDataPointer(0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            const unsigned i = unsigned(r * kColumns + c);
            element->SetVertexValue(i, c, r, ((c * 7 + r * 3) % 11) * 0.1);
            // Dividing by the count less one makes the last column and row land exactly on 1, so
            // the texture covers the whole grid.
            uv[2 * i] = float(c) / (kColumns - 1);
            uv[2 * i + 1] = float(r) / (kRows - 1);
        }
    // Six indices per quad, 1,500,000 in all, which is exactly how far n counts below. With
    // 251,251 vertices the indices do not fit 16 bits.
    element->SetBigIndexNum(unsigned(6 * (kColumns - 1) * (kRows - 1)));
    unsigned n = 0;
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            // a and b lie on one row, d and e on the next. The first quad has the corners 0, 1,
            // 1001 and 1002 and gives the triangles 0, 1, 1002 and 0, 1002, 1001.
            const unsigned a = unsigned(r * kColumns + c), b = a + 1, d = a + kColumns, e = d + 1;
            for (unsigned index : {a, b, e, a, e, d})
                element->SetBigIndexValue(n++, index);
        }
    element->m_bIndexed = 1;
    element->m_pMaterial = new EKC::EKMaterial;
    element->m_pMaterial->SetTexPath((dir + "/ground0.png").c_str());
    auto node = std::make_unique<EKC::EKFeaturePageLODNode>();
    node->SetNodeType(EKC::EKFeaturePageLODNode::EKNT_MESH);
    // The list receives the bare pointer, so the unique_ptr must release the element.
    node->GetRenderElementList().AddTail(element.release());
    return node;
}

// "big.osgb": one textured quad over a 4096 x 4096 "big.png".
bool WriteBigTextureModel(const std::string& dir)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(4096, 4096, 1, GL_RGB, GL_UNSIGNED_BYTE);
    // A row has 4096 * 3 = 12288 bytes, so i / 3 % 4096 is the column and i / 12288 the row. Each
    // byte is the low 8 bits of column XOR row: column 5 in row 3 gives 6 in all three channels, a
    // grey pattern that differs from tile to tile less simply than a flat colour.
    for (unsigned i = 0; i < image->getTotalSizeInBytes(); ++i)
        image->data()[i] = static_cast<unsigned char>((i / 3 % 4096) ^ (i / 12288));
    if (!osgDB::writeImageFile(*image, dir + "/big.png"))
        return false;
    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> coords = new osg::Vec2Array;
    for (const osg::Vec2& corner : {osg::Vec2(0, 0), osg::Vec2(1, 0), osg::Vec2(1, 1), osg::Vec2(0, 1)})
    {
        vertices->push_back(osg::Vec3(corner * 100.0f, 0));
        coords->push_back(corner);
    }
    quad->setVertexArray(vertices);
    quad->setTexCoordArray(0, coords);
    const GLushort triangles[] = {0, 1, 2, 0, 2, 3};
    // The primitive set copies the six indices, so the local array may go out of scope.
    quad->addPrimitiveSet(new osg::DrawElementsUShort(GL_TRIANGLES, 6, triangles));
    quad->getOrCreateStateSet()->setTextureAttribute(0, new osg::Texture2D(image));
    // Set after the PNG is written and before the model is, so the model names its texture without
    // the temporary directory.
    image->setFileName("big.png");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(quad);
    root->addChild(geode);
    const bool written = osgDB::writeNodeFile(*root, dir + "/big.osgb");
    // Flushes the fixtures to disk now, so that their delayed writing does not fall into the
    // timings.
    sync();
    return written;
}

// A ratio below 1 means the plug-in was faster; the target is printed for the reader and not
// enforced.
void Report(const char* what, double ours, double tool, const char* toolName, double target)
{
    std::printf("%s: %.2f s; %s: %.2f s; ratio %.2f (target <= %.1f)\n", what, ours, toolName, tool, ours / tool,
                target);
}

} // namespace

int main()
{
    const std::string dir = MakeTempDir();
    // The order matters: with no directory the fixtures are not attempted, as their paths would
    // then start at the root.
    if (dir.empty() || !WriteTexturedGrid(dir, 1, kRows - 1) || !WriteBigTextureModel(dir))
    {
        std::printf("cannot write the fixtures\n");
        return 1;
    }
    EKC::EKSceneGraphPlugin plugin;
    const std::string obj = dir + "/grid.obj";

    // The first conversion of a process also grows its heap by the size of the parsed model; a
    // cache builder converts many files in one process, so the second one is the one compared.
    double zobCold = 0.0, zobSeconds = 0.0;
    bool zob = true;
    for (double* seconds : {&zobCold, &zobSeconds})
    {
        const auto start = std::chrono::steady_clock::now();
        // After a failed first conversion the second is skipped and its time means nothing, but
        // main then stops before printing any ratio.
        zob = zob && plugin.ConvertToZOB((dir + "/grid.zob").c_str(), obj.c_str(), EKC::EKSPNode::IMAGE_ENCODED, 0,
                                         0.9f, 0, 1, 0) == 1;
        *seconds = Seconds(start);
    }

    // The node is built before the clock starts, so the time covers SaveNodeFile alone.
    const std::unique_ptr<EKC::EKFeaturePageLODNode> node = GridNode(dir);
    auto start = std::chrono::steady_clock::now();
    const bool saved = plugin.SaveNodeFile(node.get(), (dir + "/saved.osgb").c_str()) == 1;
    const double saveSeconds = Seconds(start);

    // This one run is the yardstick for both ConvertToZOB and SaveNodeFile.
    const double osgconv = TimeOsgconv(obj, dir + "/grid.osgb", {"-O", "Compressor=zlib"});

    start = std::chrono::steady_clock::now();
    const bool split = plugin.SpliteModel((dir + "/big.osgb").c_str(), (dir + "/split_").c_str(), 1024) == 1;
    const double splitSeconds = Seconds(start);
    const std::string retileDir = dir + "/retile";
    std::filesystem::create_directory(retileDir);
    // Uses the same tile size as the split above and the 5-pixel overlap of kOverlap, so both cut
    // the image alike.
    const double retile = TimeProgram({"/usr/bin/python3", "/usr/bin/gdal_retile.py", "-q", "-ps", "1024", "1024",
                                       "-overlap", "5", "-of", "JPEG", "-targetDir", retileDir, dir + "/big.png"});

    // The tool timings are negative on failure. Everything is checked before a ratio is formed,
    // and the directory is removed on either way out.
    if (!zob || !saved || !split || osgconv < 0 || retile < 0)
    {
        std::printf("a write failed: ZOB %d, osgb %d, split %d, osgconv %d, gdal_retile %d\n", zob, saved, split,
                    osgconv >= 0, retile >= 0);
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    std::printf("ConvertToZOB, first in the process: %.2f s\n", zobCold);
    Report("ConvertToZOB (500,000 triangles)", zobSeconds, osgconv, "osgconv -O Compressor=zlib", 1.0);
    Report("SaveNodeFile (500,000 triangles)", saveSeconds, osgconv, "osgconv -O Compressor=zlib", 1.2);
    Report("SpliteModel (4096 x 4096 at 1024)", splitSeconds, retile, "gdal_retile.py", 1.0);
    return 0;
}
