/*
 * Reads scene-graph files into the engine's model kinds and writes them back through osgDB, as a
 * plugin. A read opens a code-page bracket, loads the graph with ReadModelFile or from a stream,
 * and passes it to the converter for the wanted model; a save builds the graph first and ends in
 * WriteGraph. Bin and SP models are read in two steps that share a state-set list. The ZOB and ZMB
 * conversions join such a read with the model's own save.
 */
#include "ekscenegraphplugin.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <algorithm>
#include <fstream>
#include <istream>
#include <memory>
#include <new>
#include <vector>

#include "ekanimationconversion.h"
#include "ekbinmodelnode.h"
#include "ekbone.h"
#include "ekbonetree.h"
#include "ekbinnodeconverter.h"
#include "ekcodepagebracket.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekgeomodelconverter.h"
#include "ekgraphwriting.h"
#include "ekmatrix4d.h"
#include "eknodebuf.h"
#include "eknodematerials.h"
#include "ekpagelodwriter.h"
#include "ekpagelodconverter.h"
#include "ekprojmanager.h"
#include "ekskeletonanimationrenderer.h"
#include "ekspnode.h"
#include "ekspnodeconverter.h"
#include "ekspnodewriter.h"
#include "ektexturesplitter.h"
#include "ekstatesetlist.h"
#include "ekstream.h"
#include "ekworkspace.h"

namespace EKC {

// Path of the geo-model last asked for; ReadFileToEntity sets it before the read, so it changes
// even when the read fails. All threads share it.
EKString m_gCurModelPath;

namespace {

// Run when the library is unloaded; the engine's singletons need nothing from this library.
[[maybe_unused]] EKProjManagerCleaner g_ProjManagerCleaner;
[[maybe_unused]] EKProjManagerCleaner g_ProjManagerCleaner2;
[[maybe_unused]] EKWorkSpaceCleaner g_WorkSpaceCleaner;

constexpr int kLoaded = EKFeaturePageLODNode::EKLS_LOADED;

// Called inside the bracket, before the registry looks for a reader.
void FindSystemReaders()
{
    // The list belongs to the registry and outlives the call, so the folder is added only when
    // missing; otherwise repeated calls would lengthen it.
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    if (std::find(paths.begin(), paths.end(), ORV_OSG_READER_DIR) == paths.end())
        paths.push_back(ORV_OSG_READER_DIR);
}

// Gives null when the registry finds no osgb reader, so callers test the result. The registry
// keeps ownership of the reader.
osgDB::ReaderWriter* OsgbReader()
{
    FindSystemReaders();
    return osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
}

// The registry's read of a model file. ".zop" tiles hold osgb bytes under a name the registry
// does not know, so the osgb reader reads them from the file's bytes.
osg::ref_ptr<osg::Node> ReadModelFile(const EKString& path)
{
    FindSystemReaders();
    if (EKFile::GetExt(path).CompareNoCase(".zop") != 0)
        return osgDB::readRefNodeFile(path.Str(), osgDB::Registry::instance()->getOptions());
    osgDB::ReaderWriter* reader = OsgbReader();
    std::ifstream in(path.Str(), std::ios::binary);
    if (reader == nullptr || !in)
        return nullptr;
    // The options are copied because the tile's folder is added to them, and the registry's own
    // options must not gather folders from read to read. The stream carries no file name, so this
    // folder is what lets relative names in the tile be found.
    osg::ref_ptr<osgDB::Options> options = osgDB::Registry::instance()->getOptions() != nullptr
                                               ? new osgDB::Options(*osgDB::Registry::instance()->getOptions())
                                               : new osgDB::Options;
    options->getDatabasePathList().push_front(EKFile::GetDir(path).Str());
    // The read result is a temporary that holds the node; the returned ref_ptr takes its own
    // reference before the temporary goes.
    return reader->readNode(in, options.get()).getNode();
}

// Reads the file and hands its graph, with an empty state-set list, to convert; false when
// nothing was read.
template <class Convert>
bool ConvertModelFile(const EKString& path, Convert convert)
{
    const osg::ref_ptr<osg::Node> graph = ReadModelFile(path);
    if (!graph.valid())
        return false;
    EKStateSetList stateSets;
    convert(graph.get(), stateSets);
    return true;
}

// Read with the registry's default options, as every other reading here, so an OBJ model has
// the same orientation in geo-models, ZMB files and split tiles. False when nothing was read.
bool ReadBinModel(EKBinModelNode* node, const EKString& path)
{
    return node != nullptr && ConvertModelFile(path, [node, &path](osg::Node* graph, EKStateSetList& stateSets) {
        // The node pass collects the state sets that the material pass then reads, so the two
        // cannot change places.
        ReadNodeToBinModelNode(graph, node, EKMatrix4d::IDENTITY, stateSets);
        ReadStateSetsToBinMats(EKFile::GetDir(path), stateSets, node->m_materials, node->m_images);
    });
}

// Below this the 5-pixel overlap leaves tiles almost nothing of their own.
constexpr int kSmallestTile = 8;

// "image_<title>/" beside path, or "image_<title>_<n>/" with the first free n when that exists.
EKString FreshImageFolder(const EKString& path)
{
    // SavePNodeFile deletes this folder with its contents at the end, so it must be one that did
    // not exist before. For the title car it is image_car/, or image_car_1/ when that is there,
    // then image_car_2/.
    const EKString base = EKFile::GetDir(path) + "image_" + EKFile::GetTitle(path);
    EKString folder = base + "/";
    for (int n = 1; EKFile::IsExist(folder); ++n)
        folder.Format("%s_%d/", base.Cstr(), n);
    return folder;
}

bool WriteGraph(osg::Node* graph, const EKString& path)
{
    if (graph == nullptr)
        return false;
    FindSystemReaders();
    return WriteGraphReplacing(*graph, path);
}

} // namespace

// The list does not limit reading: ReadModelFile takes other names too, among them .zop.
EKSceneGraphPlugin::EKSceneGraphPlugin()
{
    m_aExtNames.Add(".osg");
    m_aExtNames.Add(".osgb");
    m_aExtNames.Add(".dae");
    m_aExtNames.Add(".obj");
}

EKSceneGraphPlugin::EKSceneGraphPlugin(const EKSceneGraphPlugin& other) = default;

EKSceneGraphPlugin& EKSceneGraphPlugin::operator=(const EKSceneGraphPlugin& other) = default;

EKSceneGraphPlugin::~EKSceneGraphPlugin() = default;

EKString EKSceneGraphPlugin::GetPuginName()
{
    return "OsgDataAccessor";
}

// Returns 1 even when nothing was read; the model is then left as it was.
unsigned char EKSceneGraphPlugin::ReadFileToEntity(EKGeoModel* model, const EKString& path)
{
    const EKCodePageBracket bracket;
    m_gCurModelPath = path;
    const osg::ref_ptr<osg::Node> graph = ReadModelFile(path);
    if (graph.valid())
        ReadNodeToGeoModel(model, graph.get());
    return 1;
}

// A failed read also returns 1. The load status tells the difference, as it is set to kLoaded only
// after the conversion.
unsigned char EKSceneGraphPlugin::ReadNodeFile(EKFeaturePageLODNode* node, EKString path, unsigned char flag)
{
    const EKCodePageBracket bracket;
    if (node == nullptr)
        return 1;
    const osg::ref_ptr<osg::Node> graph = ReadModelFile(path);
    if (!graph.valid())
        return 1;
    ReadNodeToPageLODNode(graph.get(), node, node->GetRoot(), EKMatrix4d::IDENTITY, EKString(), flag);
    node->SetLoadStatus(kLoaded);
    return 1;
}

unsigned char EKSceneGraphPlugin::ReadNodeFile(EKSkeletonAnimationRenderer* renderer, const EKString& path)
{
    const EKCodePageBracket bracket;
    if (renderer == nullptr)
        return 1;
    const osg::ref_ptr<osg::Node> graph = ReadModelFile(path);
    if (!graph.valid())
        return 1;
    // Animations come first because the bone conversion takes them as input.
    const EKArray<EKAnimation*> animations = ReadAnimations(graph.get());
    renderer->setAnimations(animations);
    // Assigning the new root destroys the one from an earlier read.
    renderer->m_pRootBone = std::make_unique<EKBone>();
    ReadNodeToBone(graph.get(), renderer->m_pRootBone.get(), animations, path);
    return 1;
}

unsigned char EKSceneGraphPlugin::ReadNode(EKFeaturePageLODNode* node, EKStream& stream)
{
    const EKCodePageBracket bracket;
    osgDB::ReaderWriter* reader = OsgbReader();
    if (reader == nullptr || node == nullptr)
        return 1;
    // The inner block ends before the conversion, so the tile's bytes are freed by the time the
    // graph is turned into the node's contents.
    osg::ref_ptr<osg::Node> graph;
    {
        const uint64_t space = stream.GetSpace();
        std::vector<char> block;
        // A size that memory cannot hold ends the read with a log line and leaves the node as it
        // was.
        try
        {
            block.resize(size_t(space));
        }
        catch (const std::bad_alloc&)
        {
            EKFile::WriteLogInfo("SceneGraphPlugin: no memory for a tile of %llu bytes", (unsigned long long)space);
            return 1;
        }
        const uint64_t loaded = block.empty() ? 0 : stream.Load(block.data(), block.size());
        // Load may deliver fewer bytes than asked, and the buffer must end where the filled part
        // ends; the min also keeps a larger return value from reaching past the block.
        NodeBuf buffer(block.data(), size_t(std::min<uint64_t>(loaded, block.size())));
        std::istream in(&buffer);
        graph = reader->readNode(in, nullptr).getNode();
    }
    if (!graph.valid())
        return 1;
    ReadNodeToPageLODNode(graph.get(), node, node->GetRoot(), EKMatrix4d::IDENTITY, EKString(), 0);
    node->SetLoadStatus(kLoaded);
    return 1;
}

// Returns 0 for a node without a scene-graph form as well, since WriteGraph refuses the null
// graph.
unsigned char EKSceneGraphPlugin::SaveNodeFile(EKFeaturePageLODNode* node, EKString path)
{
    const EKCodePageBracket bracket;
    return WriteGraph(WritePageLODNodeToNode(node).get(), path) ? 1 : 0;
}

unsigned char EKSceneGraphPlugin::SavePNodeFile(EKSPNode* node, const EKString& path)
{
    const EKCodePageBracket bracket;
    if (node == nullptr)
        return 0;
    const EKString imageFolder = FreshImageFolder(path);
    EKStateSetList stateSets;
    // The state sets and their image files are made first, because building the graph needs the
    // finished list.
    WriteSPNodeMatsToStateSets(node, stateSets, imageFolder, EKFile::GetTitle(path));
    const osg::ref_ptr<osg::Node> graph = WriteSPNodeToNode(node, stateSets);
    stateSets.clear();
    // The images are inside the written file by now (or the write failed).
    const bool written = WriteGraph(graph.get(), path);
    EKFile::RecurseDelete(imageFolder);
    EKFile::RmDir(imageFolder);
    return written ? 1 : 0;
}

// Unlike ReadNodeFile, returns 0 when nothing was read, which ConvertToZOB relies on to stop
// before saving.
unsigned char EKSceneGraphPlugin::ReadPNodeFile(EKSPNode* node, const EKString& path)
{
    const EKCodePageBracket bracket;
    return node != nullptr && ConvertModelFile(path, [node, &path](osg::Node* graph, EKStateSetList& stateSets) {
        ReadNodeToSPNode(graph, node, EKMatrix4d::IDENTITY, stateSets);
        ReadStateSetsToSPNodeMats(EKFile::GetDir(path), stateSets, node->GetMaterials());
    });
}

// Returns 1 for any outcome; SpliteModel calls ReadBinModel itself because it needs the result.
unsigned char EKSceneGraphPlugin::ReadBinNodeFile(EKBinModelNode* node, EKString path)
{
    const EKCodePageBracket bracket;
    ReadBinModel(node, path);
    return 1;
}

unsigned char EKSceneGraphPlugin::SpliteModel(const EKString& source, const EKString& prefix, int tileSize)
{
    const EKCodePageBracket bracket;
    if (tileSize < kSmallestTile)
    {
        EKFile::WriteLogInfo("SceneGraphPlugin: tiles of %d pixels are too small to split %s", tileSize, source.Cstr());
        return 0;
    }
    EKBinModelNode node;
    if (!ReadBinModel(&node, source))
        return 0;
    const auto writeTile = [](EKFeaturePageLODNode& tile, const EKString& path) {
        return WriteGraph(WritePageLODNodeToNode(&tile).get(), path);
    };
    return SplitModelTextures(node, source, prefix, tileSize, writeTile) ? 1 : 0;
}

// No bracket is opened here: ReadPNodeFile has its own, which has closed again by the time of the
// save. A non-zero indexed selects Save2 instead of Save.
unsigned char EKSceneGraphPlugin::ConvertToZOB(const EKString& target, const EKString& source, int imageSaveType,
                                               unsigned char jpegRecompress, float jpegRatio, unsigned char dxtCompress,
                                               unsigned char zipCompress, unsigned char indexed)
{
    EKSPNode node;
    if (ReadPNodeFile(&node, source) == 0)
        return 0;
    if (indexed != 0)
        return node.Save2(target, 0, 0, imageSaveType, jpegRecompress != 0, jpegRatio, dxtCompress != 0,
                          zipCompress != 0);
    return node.Save(target, imageSaveType, jpegRecompress != 0, jpegRatio, dxtCompress != 0, zipCompress != 0);
}

unsigned char EKSceneGraphPlugin::ConvertToZMB(const EKString& target, const EKString& source, const EKVec3d& point,
                                               int value1, const EKString& textureFolder, int value2,
                                               unsigned char flag, float ratio)
{
    EKBinModelNode node;
    ReadBinNodeFile(&node, source);
    // The folder is resolved against the target's and made before Save, which gets the same name.
    // An empty name creates nothing.
    if (!textureFolder.IsEmpty())
        EKFile::MkDirEx(EKFile::GetAbsolutePath(EKFile::GetDir(target), textureFolder));
    return node.Save(target, point, value1, textureFolder, value2, flag, ratio);
}

} // namespace EKC

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    // The caller gets a plain pointer that this library does not keep. When memory for the object
    // cannot be had, the result is null instead of an exception.
    return new (std::nothrow) EKC::EKSceneGraphPlugin();
}
