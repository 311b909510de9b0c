// A paged ZOB model layer drawn and picked on the real OpenGL device: the level shown by
// distance, the close-up child read on a worker (from its file or the compact file), unloading,
// picking and moving the model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ekbsphere.h"
#include "ekdeviceclock.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekglobe3dscene.h"
#include "ekhittestitem.h"
#include "eklayers.h"
#include "ekfile.h"
#include "ekpagelodfeaturelayer.h"
#include "ekspnode.h"
#include "ektilestorage.h"
#include "globeglwindow.h"

using namespace EKC;

namespace {

// Writes small paged models to disk, adds them as layers and checks by pixels, picking and node
// state which level is in use. AddModel gives the root a grey cube for far views and a reference
// to a red cube for near ones, so the colour at a projected point tells which was drawn. Tests
// move the camera, render until idle and then project again, since a projected point holds just
// for the current view. The device clock runs on two functions that add this shared offset to the
// steady clock, so a test can pass the unloading time without waiting.
std::atomic<int64_t> g_pagelodClockOffset{0};

int64_t PageLODMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_pagelodClockOffset.load();
}

// Applies the same offset as the millisecond clock, scaled by a million, so both jump together:
// 31000 ms becomes 31,000,000,000 ns.
uint64_t PageLODNanoseconds()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() +
           (uint64_t)g_pagelodClockOffset.load() * 1000000u;
}

bool IsRed(const EKColor3& c)
{
    return c.r > 0.7f && c.g < 0.3f && c.b < 0.3f;
}

// Cannot hold together with IsRed, which needs a red channel above 0.7. The grey cube's 0.5 lies
// in the middle of the range, leaving room for shading on either side.
bool IsGrey(const EKColor3& c)
{
    return std::fabs(c.r - c.g) < 0.05f && std::fabs(c.g - c.b) < 0.05f && c.r > 0.3f && c.r < 0.7f;
}

class PageLODGl : public GlobeTest::GlobeGlFixture
{
protected:
    void SetUp() override
    {
        GlobeGlFixture::SetUp();
        // The offset is global and outlives a test, so a jump made by an earlier one is undone
        // here.
        g_pagelodClockOffset = 0;
        // Set before the window is made, so that the scene runs on this clock from its start.
        EKDeviceClock::SetClock(&PageLODMilliseconds, &PageLODNanoseconds);
        MakeWindow(512, 512);
    }
    void TearDown() override
    {
        GlobeGlFixture::TearDown();
        // Taken out after the base class has torn down, so the scene ends on the clock it ran on.
        EKDeviceClock::SetClock(nullptr, nullptr);
    }

    // A ZOB leaf holding a 10 m cube of that colour standing on (0, 0, 0).
    static EKSPNode* MakeCube(float r, float g, float b)
    {
        auto* node = new EKSPNode;
        auto* material = new EKSPNodeMat;
        const float diffuse[4] = {r, g, b, 1.0f};
        std::copy(diffuse, diffuse + 4, material->m_diffuse);
        node->GetMaterials().Add(material);
        auto* mesh = new EKSPNodeMesh;
        mesh->m_nMatIndex = 0;
        mesh->m_nPrimitiveType = 4;
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is thus
        // (5, −5, 10). The twelve triangles below rely on this numbering.
        for (int i = 0; i < 8; ++i)
            mesh->m_vertices.insert(mesh->m_vertices.end(),
                                    {i & 1 ? 5.0f : -5.0f, i & 2 ? 5.0f : -5.0f, i & 4 ? 10.0f : 0.0f});
        mesh->SetIndices16({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
        node->GetMeshes().Add(mesh);
        // Centred at half the height, every corner is √75 ≈ 8.66 m away, so a radius of 8.7 just
        // encloses the cube.
        node->SetBoundingSphere(EKBSphere(EKVec3d(0, 0, 5), 8.7));
        return node;
    }

    // The paged ZOB model at (116.3, 39.9) in folder: red close up (a file of its own, or an
    // entry of the model's compact file), grey from afar (held in the root file).
    EKPageLODFeatureLayer* AddModel(const std::string& folder, bool compact)
    {
        EKSPNode root;
        root.SetRangeMode(0);
        root.SetBoundingSphere(EKBSphere(EKVec3d(0, 0, 5), 8.7));
        // Ranges and children pair up by order: 0 to 100 belongs to the first child, red, and 100
        // upwards to the second, grey. Adding either list in another order would swap the levels.
        root.GetRangeList().Add(EKPoint2d(0.0, 100.0));
        root.GetRangeList().Add(EKPoint2d(100.0, 1e30));
        // The child is an empty node with a file name, so the red cube has to be read from storage
        // before it can be drawn.
        root.AddChild(new EKSPNode, "red.zob");
        root.AddChild(MakeCube(0.5f, 0.5f, 0.5f));
        // The "x" stands for a file in the folder, so that GetDir returns the folder itself, ready
        // to have file names appended.
        const EKString dir = EKFile::GetDir(PathOf(folder + "/x"));
        EKFile::MkDir(dir);
        EXPECT_TRUE(root.Save(dir + "root.zob", 0, false, 0.9f, false, false));
        // This cube is saved by itself and given to no parent, so it is owned here, unlike the
        // children added to the root.
        std::unique_ptr<EKSPNode> red(MakeCube(1.0f, 0.0f, 0.0f));
        EXPECT_TRUE(red->Save(dir + "red.zob", 0, false, 0.9f, false, false));
        if (compact)
        {
            std::vector<unsigned char> bytes;
            EXPECT_TRUE(EKFile::ReadAll(dir + "red.zob", bytes));
            EKTileStorage storage;
            EKTileContent content;
            content.SetData(bytes.data(), bytes.size());
            // The entry keeps the file name that the root refers to. Each step runs if the one
            // before succeeded, and the storage is closed before the layer is added.
            EXPECT_TRUE(storage.Create(dir + "model.cpf", "") && storage.SaveData("red.zob", content) &&
                        storage.Close());
            // Without the loose file, the red cube can come from the compact file alone.
            EKFile::Delete(dir + "red.zob");
        }
        const EKString zfp = WriteFile(folder + "/model.zfp", "<DataDefine><Position>116.3,39.9,0</Position>"
                                                              "<NodeList><Node>root.zob</Node></NodeList>"
                                                              "</DataDefine>");
        // The cast gives null when no layer was added or it has another type; callers check this
        // before use.
        return dynamic_cast<EKPageLODFeatureLayer*>(Scene()->GetLayers()->AddLayer(zfp, "", 0));
    }

    // Centroid of the red pixels; false when there are none.
    bool RedCentroid(double& x, double& y) const
    {
        double sx = 0, sy = 0;
        int n = 0;
        // Reads every second pixel in both directions, a quarter of the window, which is enough
        // for a centroid. Without red pixels x and y keep their old values.
        for (int py = 0; py < m_nHeight; py += 2)
            for (int px = 0; px < m_nWidth; px += 2)
                if (IsRed(Pixel(px, py)))
                {
                    sx += px;
                    sy += py;
                    ++n;
                }
        if (n == 0)
            return false;
        x = sx / n;
        y = sy / n;
        return true;
    }
};

TEST_F(PageLODGl, LevelsByDistancePickingMovingAndUnloading)
{
    EKPageLODFeatureLayer* layer = AddModel("m", false);
    ASSERT_NE(nullptr, layer);
    EKFeaturePageLOD* model = layer->GetFeaturePageLOD();
    int x = 0, y = 0;

    LookAt(116.3, 39.9, 1000.0);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 10.0, x, y));
    EXPECT_TRUE(IsGrey(Pixel(x, y)));

    LookAt(116.3, 39.9, 50.0);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 10.0, x, y));
    EXPECT_TRUE(IsRed(Pixel(x, y)));

    // Picking the top face: the model and a point on it.
    EKHitTestItem item;
    ASSERT_TRUE(Scene()->HitTest(EKPoint2i(x, y), item, false, true, true, false, 0));
    EXPECT_EQ(static_cast<EKRenderer*>(model), item.GetRenderer());
    // Subtracting the world origin and applying the inverse transform brings the hit back to the
    // model's own metres, where the cube's top is at z = 10 and its sides are at ±5.
    const EKMatrix4d toLocal = model->GetViewTransform().Invert();
    const EKVec3d local = (item.GetWorldPos() - model->GetWorldOrigin()).MultiplyMatrix(toLocal);
    EXPECT_NEAR(10.0, local.z, 0.1);
    EXPECT_LE(std::fabs(local.x), 5.0);
    EXPECT_LE(std::fabs(local.y), 5.0);

    // Moving the position moves the whole model east, to the right.
    double before = 0, after = 0, row = 0;
    ASSERT_TRUE(RedCentroid(before, row));
    EKPoint3d position = model->GetPosition();
    // At this latitude 0.0001° of longitude is about 8.5 m, less than the cube's width of 10 m.
    position.x += 0.0001;
    model->SetPosition(position);
    RenderFrame();
    ASSERT_TRUE(RedCentroid(after, row));
    EXPECT_GT(after - before, 50.0);

    // Turned away for over 30 s: the nodes read from files are emptied.
    LookAt(-63.7, -39.9, 1000.0);
    // The view is now on the opposite side of the globe. This frame runs before the clock jumps,
    // so the model has been out of view for 31 s by the clock when the next frame comes.
    RenderFrame();
    g_pagelodClockOffset += 31000;
    RenderFrame();
    // The root node stays in the list; its content and children are what must be gone.
    EXPECT_FALSE(model->GetNodes()[0]->IsLoaded());
    EXPECT_TRUE(model->GetNodes()[0]->GetChildList().empty());
}

TEST_F(PageLODGl, TheCloseUpChildComesFromItsFileOrTheCompactFile)
{
    struct Case
    {
        const char* folder;
        bool compact;
    };
    const Case cases[] = {{"files", false}, {"compact", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        EKPageLODFeatureLayer* layer = AddModel(c.folder, c.compact);
        ASSERT_NE(nullptr, layer);
        // Confirms the setup: the loose file must be absent in the compact case and present in the
        // other, or both cases would test the same path.
        EXPECT_EQ(c.compact, !EKFile::IsExist(PathOf(std::string(c.folder) + "/red.zob")));
        int x = 0, y = 0;
        LookAt(116.3, 39.9, 1000.0);
        ASSERT_TRUE(RenderUntilIdle());
        ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 10.0, x, y));
        EXPECT_TRUE(IsGrey(Pixel(x, y)));
        LookAt(116.3, 39.9, 50.0);
        ASSERT_TRUE(RenderUntilIdle());
        ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 10.0, x, y));
        EXPECT_TRUE(IsRed(Pixel(x, y)));
        // Both models stand at the same position, so the first has to go before the second is
        // judged by its pixels.
        Scene()->GetLayers()->RemoveLayer(layer);
    }
}

} // namespace
