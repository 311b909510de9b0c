// A model plug-in for the ZOB cache tests: ".osgb", ".osg" and ".obj" files read as one box mesh
// (its corners chosen by the test per file name), conversions and saves that write small stub
// files and record what they were given, and saves that fail for paths the test marks.
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "ekfeaturepagelodnode.h"
#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekrenderelement.h"
#include "eksimplemesh.h"
#include "ekspnode.h"
#include "zobpluginhook.h"

using namespace EKC;

namespace {

// Guards the four containers below; the plug-in's methods and the hook's functions hold it only
// while they touch them. It is not recursive, so BoxOf, WriteStub and Record must never be called
// with it held.
std::mutex g_mutex;
// Keyed by what EKFile::GetName returns, so one box serves files of that name in every folder,
// while g_failing holds whole paths.
std::map<std::string, std::vector<double>> g_boxes;
std::set<std::string> g_failing;
std::vector<ZobConvertCall> g_converts;
std::vector<ZobSavedNode> g_saves;

// Twelve triangles over the corner numbers of BoxVertices, two per side: low z, high z, low y,
// high y, low x, high x. Each is wound counter-clockwise seen from outside, as long as the box's
// minimum comes first.
const unsigned kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

// Returns a copy, so the caller goes on using the box after the lock is gone, even if the test
// changes it meanwhile.
std::vector<double> BoxOf(const EKString& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_boxes.find(EKFile::GetName(path).Str());
    return it != g_boxes.end() ? it->second : std::vector<double>{0, 0, 0, 1, 1, 1};
}

// The bits of the corner number choose low or high: 1 for x, 2 for y, 4 for z. Corner 5 (binary
// 101) is thus (b[3], b[1], b[5]). kFaces depends on this numbering.
std::vector<float> BoxVertices(const std::vector<double>& b)
{
    std::vector<float> v;
    for (unsigned i = 0; i < 8; ++i)
    {
        v.push_back(float(i & 1 ? b[3] : b[0]));
        v.push_back(float(i & 2 ? b[4] : b[1]));
        v.push_back(float(i & 4 ? b[5] : b[2]));
    }
    return v;
}

// Writes a small file at path, or nothing (false) when the test marked it failing.
bool WriteStub(const EKString& path, const std::string& text)
{
    {
        // The match is on the exact text of the path, so a test must mark it spelled as the save
        // will pass it. The lock ends with this block, before the file is written.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_failing.count(path.Str()))
            return false;
    }
    std::ofstream out(path.Cstr(), std::ios::binary);
    out << text;
    return bool(out);
}

// The file names, ranges and type of a node of either tree kind.
template <class Node>
ZobSavedNode Describe(Node& node, const EKString& path)
{
    // Fields not set here keep their defaults, so a record from SavePNodeFile has a zero box and
    // no elements; DescribeTree fills those in for SaveNodeFile.
    ZobSavedNode saved;
    saved.path = path.Str();
    saved.type = node.GetNodeType();
    for (EKint i = 0; i < node.GetFileNames().GetSize(); ++i)
        saved.fileNames.push_back(node.GetFileNames()[i].Str());
    for (EKint i = 0; i < node.GetRangeList().GetSize(); ++i)
        saved.ranges.emplace_back(node.GetRangeList()[i].x, node.GetRangeList()[i].y);
    return saved;
}

// Both savers call this after their stub is written, so g_saves lists the successful saves in
// order.
void Record(ZobSavedNode saved)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_saves.push_back(std::move(saved));
}

// Reads build their mesh from BoxOf, and conversions and saves go through WriteStub. All state
// sits in the globals above, so every instance shares it.
class ZobTestPlugin : public EKFeaturePageLODNodeDataAccessor
{
public:
    ZobTestPlugin()
    {
        m_aExtNames.Add(".osgb");
        m_aExtNames.Add(".osg");
        m_aExtNames.Add(".obj");
    }

    unsigned char ReadFileToEntity(EKGeoModel* model, const EKString& path) override
    {
        // A missing file still returns 1; it shows only in that no mesh is added to the model.
        // ReadPNodeFile returns 0 in the same case.
        if (!EKFile::IsExist(path))
            return 1;
        const std::vector<double> b = BoxOf(path);
        const std::vector<float> v = BoxVertices(b);
        auto* mesh = new EKSimpleMesh;
        mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
        // The vector v ends with this method, so the mesh must not keep a pointer into it.
        mesh->SetVertices(const_cast<float*>(v.data()), 8, true);
        auto* indices = new uint32_t[36];
        std::copy(kFaces, kFaces + 36, indices);
        mesh->SetIndexes(indices, 36);
        mesh->SetUseIndex(1);
        model->AddMesh(mesh);
        // Taken from the six numbers themselves, not from the vertices, which were rounded to
        // float.
        model->SetBBox(EKBBox(EKVec3d(b[0], b[1], b[2]), EKVec3d(b[3], b[4], b[5])));
        return 1;
    }

    unsigned char ConvertToZOB(const EKString& target, const EKString& source, int imageSaveType,
                               unsigned char jpgRecompress, float jpgRatio, unsigned char dxt, unsigned char zip,
                               unsigned char indexed) override
    {
        {
            // Recorded before the source is looked for, so conversions that fail are listed too,
            // unlike failed saves. The block releases the mutex before WriteStub locks it again.
            std::lock_guard<std::mutex> lock(g_mutex);
            g_converts.push_back(ZobConvertCall{target.Str(), source.Str(), imageSaveType, jpgRecompress != 0,
                                                jpgRatio, dxt != 0, zip != 0, indexed != 0});
        }
        if (!EKFile::IsExist(source))
            return 0;
        return WriteStub(target, "ZOB stub of " + EKFile::GetName(source).Str()) ? 1 : 0;
    }

    unsigned char ReadPNodeFile(EKSPNode* node, const EKString& path) override
    {
        if (!EKFile::IsExist(path))
            return 0;
        const std::vector<double> b = BoxOf(path);
        auto* mesh = new EKSPNodeMesh;
        mesh->m_nPrimitiveType = 4;
        mesh->m_vertices = BoxVertices(b);
        mesh->SetIndices32(std::vector<uint32_t>(kFaces, kFaces + 36));
        // The mesh hangs on a child, not on the node passed in; the node itself gets the single
        // range entry and the bounding sphere of the box.
        auto* leaf = new EKSPNode;
        leaf->GetMeshes().Add(mesh);
        node->AddChild(leaf);
        node->SetRangeMode(1);
        node->GetRangeList().Add(EKPoint2d(0, 100));
        const EKBBox box(EKVec3d(b[0], b[1], b[2]), EKVec3d(b[3], b[4], b[5]));
        node->SetBoundingSphere(EKBSphere(box.GetCenter(), std::sqrt(box.RadiusSquare())));
        return 1;
    }

    unsigned char SavePNodeFile(EKSPNode* node, const EKString& path) override
    {
        if (!WriteStub(path, "P node"))
            return 0;
        // Describes this node alone; its children are not walked.
        Record(Describe(*node, path));
        return 1;
    }

    unsigned char SaveNodeFile(EKFeaturePageLODNode* node, EKString path) override
    {
        // Describes the whole tree first, but the record is kept only when the stub could be
        // written.
        ZobSavedNode saved = DescribeTree(*node, path);
        if (!WriteStub(path, "page-LOD node"))
            return 0;
        Record(std::move(saved));
        return 1;
    }

private:
    // Adds to what saved already holds, so the counts of several mesh children of one node sum up.
    static void AddElements(const EKFeaturePageLODNode& mesh, ZobSavedNode& saved)
    {
        for (const EKRenderElement* e : mesh.GetRenderElementList().GetElements())
        {
            if (e == nullptr)
                continue;
            ++saved.elements;
            // Counts as external only when all six arrays are; one owned array is enough to leave
            // the element out.
            if (e->IsExternalVertex() && e->IsExternalIndex() && e->IsExternalNormal() && e->IsExternalTexCoord() &&
                e->IsExternalDiffuse() && e->IsExternalMaterial())
                ++saved.externalElements;
            ZobSavedElement element;
            element.drawType = e->m_nPrimitiveType;
            element.vertexCount = e->m_nVertexNum;
            element.flags = e->m_nRenderFlags;
            // The colours are copied, so a test can look at the record after the node is gone. A
            // null pointer leaves the list empty.
            if (e->m_pDiffuseColors)
                element.colours.assign(e->m_pDiffuseColors, e->m_pDiffuseColors + e->m_nDiffuseColorNum);
            if (e->m_pSpecularColours)
                element.secondColours.assign(e->m_pSpecularColours, e->m_pSpecularColours + e->m_nSpecularColourNum);
            saved.meshElements.push_back(std::move(element));
        }
    }

    // Mesh children are folded into their parent's record, and each paged child gets a record of
    // its own with an empty path. With one mesh child and one paged child, childTypes has two
    // entries, but elements counts the mesh child's only. Children of other types appear in
    // childTypes alone.
    static ZobSavedNode DescribeTree(EKFeaturePageLODNode& node, const EKString& path)
    {
        ZobSavedNode saved = Describe(node, path);
        const EKBBox& box = node.GetBBox();
        const double values[6] = {box.GetMinimum().x, box.GetMinimum().y, box.GetMinimum().z,
                                  box.GetMaximum().x, box.GetMaximum().y, box.GetMaximum().z};
        std::copy(values, values + 6, saved.box);
        if (node.GetNodeType() == EKFeaturePageLODNode::EKNT_MESH)
            AddElements(node, saved);
        for (const auto& child : node.GetChildList())
        {
            saved.childTypes.push_back(child->GetNodeType());
            if (child->GetNodeType() == EKFeaturePageLODNode::EKNT_MESH)
                AddElements(*child, saved);
            else if (child->GetNodeType() == EKFeaturePageLODNode::EKNT_PAGEDLOD)
                saved.pagedChildren.push_back(DescribeTree(*child, EKString()));
        }
        return saved;
    }
};

// The functions are matched to the fields of ZobPluginHook by position, so their order must follow
// the struct. They capture nothing, which lets them convert to plain function pointers.
ZobPluginHook g_hook{
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_boxes.clear();
        g_failing.clear();
        g_converts.clear();
        g_saves.clear();
    },
    [](const std::string& fileName, const double box[6]) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_boxes[fileName] = std::vector<double>(box, box + 6);
    },
    [](const std::string& path) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_failing.insert(path);
    },
    [] {
        // The list is returned by value, copied under the lock, so later conversions do not change
        // what the test holds.
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_converts;
    },
    [] {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_saves;
    }};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new ZobTestPlugin();
}

// C linkage keeps the name plain for dlsym. The hook is a static object of this library: callers
// must not delete it, nor use it once the library is unloaded.
extern "C" ZobPluginHook* ZobPluginHookOf()
{
    return &g_hook;
}
