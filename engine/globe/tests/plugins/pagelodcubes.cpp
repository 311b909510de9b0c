// A model plug-in for the page-LOD tests: ".tlod" text files describe nodes of coloured cubes.
// Lines: "sphere X Y Z R" (bounding sphere), "mode M" (range mode), "range MIN MAX FILE|-" (one
// child slot: a file, or "-" for the next own child), "cube X Y Z SIZE R G B" (a cube in the
// node), "child X Y Z SIZE R G B" (an own child holding that cube). Reads are counted, can be
// held, and widen their model's box and node count as the model plug-in's reads do.
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekrenderelement.h"
#include "pagelodcubeshook.h"

using namespace EKC;

namespace {

std::atomic<int> g_reads{0};
std::atomic<int> g_active{0};
std::mutex g_mutex;
std::condition_variable g_released;
std::thread::id g_lastReader;
bool g_hold = false;
int g_held = 0;
std::vector<const EKFeaturePageLOD*> g_models;

void AddCube(EKFeaturePageLODNode& node, double x, double y, double z, double size, int r, int g, int b)
{
    auto* e = new EKRenderElement;
    e->m_nPrimitiveType = 4;
    e->m_nFrontFace = 1;
    e->m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    e->m_Color = EKColor3(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    const double h = size / 2;
    e->SetVertexNum(8);
    for (unsigned i = 0; i < 8; ++i)
        e->SetVertexValue(i, x + (i & 1 ? h : -h), y + (i & 2 ? h : -h), z + (i & 4 ? h : -h));
    const unsigned faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    e->m_bIndexed = 1;
    e->SetBigIndexNum(36);
    for (unsigned i = 0; i < 36; ++i)
        e->SetBigIndexValue(i, faces[i]);
    node.GetRenderElementList().AddTail(e);
    EKBBox box = node.GetBBox();
    box.Merge(EKVec3d(x - h, y - h, z - h), EKVec3d(x + h, y + h, z + h));
    node.SetBBox(box);
}

class PageLODCubes : public EKFeaturePageLODNodeDataAccessor
{
public:
    PageLODCubes() { m_aExtNames.Add(".tlod"); }

    unsigned char ReadNodeFile(EKFeaturePageLODNode* node, EKString path, unsigned char) override
    {
        ++g_reads;
        ++g_active;
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            g_lastReader = std::this_thread::get_id();
            g_models.push_back(node->GetFeaturePageLOD());
            ++g_held;
            g_released.wait(lock, [] { return !g_hold; });
            --g_held;
        }
        if (EKFeaturePageLOD* model = node->GetFeaturePageLOD())
        {
            model->UpdateBBox(EKVec3d(-1, -1, -1), EKVec3d(1, 1, 1));
            model->AddNodeCount(1);
        }
        std::ifstream in(path.Cstr());
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            double x = 0, y = 0, z = 0, s = 0;
            int r = 0, g = 0, b = 0;
            if (kind == "sphere" && words >> x >> y >> z >> s)
                node->SetBoundingSphere(EKVec3d(x, y, z), s);
            else if (kind == "mode" && words >> r)
                node->SetRangeMode(r);
            else if (kind == "range")
            {
                std::string file;
                words >> x >> y >> file;
                node->GetRangeList().Add(EKPoint2d(x, y));
                node->GetFileNames().Add(file == "-" ? EKString() : EKString(file.c_str()));
                node->SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
            }
            else if ((kind == "cube" || kind == "child") && words >> x >> y >> z >> s >> r >> g >> b)
            {
                if (kind == "cube")
                {
                    AddCube(*node, x, y, z, s, r, g, b);
                    continue;
                }
                auto* child = new EKFeaturePageLODNode;
                child->SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
                AddCube(*child, x, y, z, s, r, g, b);
                node->AddChild(child);
            }
        }
        --g_active;
        // Like the real plug-in: 1 even when nothing was read.
        return 1;
    }
};

std::thread::id LastReader()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastReader;
}

void Hold(bool on)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_hold = on;
    }
    g_released.notify_all();
}

int Held()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_held;
}

std::vector<const EKFeaturePageLOD*> Models()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_models;
}

PageLODCubesHook g_hook{[] { return g_reads.load(); }, &LastReader, &Hold, &Held, [] { return g_active.load(); },
                        &Models};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new PageLODCubes();
}

extern "C" PageLODCubesHook* PageLODCubesHookOf()
{
    return &g_hook;
}
