// Render elements: deep copies and shared data, external bits, texture layers and coordinate
// arrays, release, memory and texture-density measures, and the vertex-buffer release.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "bufferobject.h"
#include "coredoubles.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "ekrenderelementex.h"
#include "ekrenderelementparray.h"

using namespace EKC;

// Release and the destructor both delete the buffers an Ex element points to, so a member-wise
// copy would have the same buffers deleted twice. The build stops here if a change makes copying
// possible again.
static_assert(!std::is_copy_constructible<EKRenderElementEx>::value, "an Ex element owns its buffers");
static_assert(!std::is_copy_assignable<EKRenderElementEx>::value, "an Ex element owns its buffers");

namespace {

const EKVec3d kOne(1.0, 1.0, 1.0);
const EKVec3d kZero;

// A quad of four vertices with 2-component coordinates (0,0) (1,0) (1,1) (0,1).
void FillQuad(EKRenderElement& element)
{
    // The positions equal the coordinates, so one unit of length covers exactly one unit of
    // texture. The density test relies on that ratio of 1.0.
    element.SetTexVertexNum(4, 2);
    element.SetTexVertexValue(0, 0, 0, 0, 0, 0, 0);
    element.SetTexVertexValue(1, 1, 0, 0, 1, 0, 0);
    element.SetTexVertexValue(2, 1, 1, 0, 1, 1, 0);
    element.SetTexVertexValue(3, 0, 1, 0, 0, 1, 0);
}

// A vertex buffer that only counts its destruction.
class CountingVertexBuffer : public VertexBuffer
{
public:
    // The counter belongs to the test and must outlive the buffer, since the destructor writes
    // through this pointer.
    explicit CountingVertexBuffer(int* deaths) : m_pDeaths(deaths) {}
    ~CountingVertexBuffer() override { ++*m_pDeaths; }
    // The buffer deletes itself, so it has to be created with new. The count rises the same way
    // whether an owner calls Release or uses delete.
    void Release() override { delete this; }
    bool IsValid() override { return true; }
    int GetBufferId() override { return -1; }
    int GetVertexSize() override { return 12; }
    int GetCount() override { return 0; }
    int GetSizeInBytes() override { return 0; }
    void* Map(int) override { return nullptr; }
    void Unmap() override {}
    void WriteData(const void*, int, int) override {}
    void SetAttribDecl(const AttribDecl*, int) override {}
    void EnableAttributes() override {}
    void DisableAttributes() override {}

private:
    int* m_pDeaths;
};

class CountingIndexBuffer : public IndexBuffer
{
public:
    // A test may pass the same counter to vertex and index buffers, so one total covers both
    // kinds.
    explicit CountingIndexBuffer(int* deaths) : m_pDeaths(deaths) {}
    ~CountingIndexBuffer() override { ++*m_pDeaths; }
    void Release() override { delete this; }
    bool IsValid() override { return true; }
    int GetBufferId() override { return -1; }
    int GetIndexSize() override { return 2; }
    int GetCount() override { return 0; }
    int GetSizeInBytes() override { return 0; }
    void* Map(int) override { return nullptr; }
    void Unmap() override {}
    void WriteData(const void*, int, int) override {}

private:
    int* m_pDeaths;
};

} // namespace

TEST(RenderElement, ConstructionValues)
{
    const EKRenderElement plain;
    EXPECT_EQ(plain.m_nPrimitiveType, 2);
    EXPECT_EQ(plain.m_nVertexNum, 0u);
    EXPECT_EQ(plain.m_bIndexed, 0);
    EXPECT_EQ(plain.m_dTexResolution, -1.0);

    const EKRenderElement given(1, 4, 0x1a5, 99);
    EXPECT_EQ(given.m_bIndexed, 1);
    EXPECT_EQ(given.m_nPrimitiveType, 4);
    EXPECT_EQ(given.m_nRenderFlags, 0x1a5u);
    // The third argument, 0x1a5, is wider than a byte: m_nRenderFlags keeps all of it, while the
    // entity flags hold only the low eight bits, 0xa5.
    EXPECT_EQ(given.m_nEntityFlags, 0xa5);
    EXPECT_EQ(given.m_nEntityFrontFace, 3);
    EXPECT_EQ(given.m_nEntityPolygonMode, 3);
}

TEST(RenderElement, CopySharesExternalVerticesAndReleasingItKeepsThem)
{
    std::vector<float> shared = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    EKRenderElement source;
    source.m_pVertices = shared.data();
    source.m_nVertexNum = 3;
    // The bit marks the array as borrowed. Without it the element would treat the vector's memory
    // as its own, and both the copy and Release would act on it accordingly.
    source.SetExternalVertex(1);
    {
        EKRenderElement copy(source);
        EXPECT_EQ(copy.m_pVertices, shared.data());
        // Release drops the borrowed pointer but must not free it; the checks after this block
        // read the vector again through source and directly.
        copy.Release();
        EXPECT_EQ(copy.m_pVertices, nullptr);
    }
    EXPECT_EQ(source.m_pVertices, shared.data());
    EXPECT_EQ(shared[3], 1.0f);
    // The element is destroyed before the vector, because it was declared later. Taking the
    // pointer out leaves its destructor nothing of the vector to deal with.
    source.m_pVertices = nullptr;
}

TEST(RenderElement, AssignmentDeepCopiesOwnedArrays)
{
    EKRenderElement source(1, 4, 0x85, 0);
    source.SetNormalVertexNum(3);
    for (unsigned i = 0; i < 3; ++i)
    {
        // Vertex i is (i, 2i, 3i), so a correct copy has z = 3 * 2 = 6 at vertex 2.
        source.SetVertexValue(i, i, 2.0 * i, 3.0 * i);
        source.SetNormalValue(i, EKVec3d::UNIT_Z);
    }
    source.SetIndexNum(3);
    // The indices run 2, 1, 0, so the first entry differs from that of a zeroed or freshly
    // numbered list.
    for (unsigned i = 0; i < 3; ++i)
        source.SetIndexValue(i, static_cast<unsigned short>(2 - i));
    source.SetSpecularColourNum(3);
    source.m_nSpecularColourStride = 4;
    for (unsigned i = 0; i < 3; ++i)
        source.m_pSpecularColours[i] = 0x11223300u + i;
    source.m_pMaterial = new EKMaterial();
    source.m_pMaterial->SetShininess(7.0f);
    source.m_vOrigin = EKVec3d(10.0, 20.0, 30.0);
    // The source gets buffer names, cleared update flags and an index package, all different from
    // a new element's state, so that anything wrongly carried over shows up in the checks after
    // the assignment.
    source.m_VBO.m_nVertexBufferID = 5;
    source.m_VBO.m_nIndexBufferID = 6;
    source.m_VBO.m_bVexticesNeedUpdate = 0;
    source.m_VBO.m_bColorsNeedUpdate = 0;
    source.m_IndexPackages.Add(new EKIndexPackage());

    EKRenderElement target;
    // The target already owns eight vertices, so the assignment has to replace an existing array
    // and its count, not merely fill an empty element.
    target.SetVertexNum(8);
    target = source;

    ASSERT_NE(target.m_pIndices16, nullptr);
    // A different address together with equal contents is what proves a deep copy. Either check
    // alone would also pass for a shared pointer or for an uninitialised array.
    EXPECT_NE(target.m_pIndices16, source.m_pIndices16);
    EXPECT_EQ(target.m_nIndexNum, 3u);
    EXPECT_EQ(target.m_pIndices16[0], 2);
    EXPECT_NE(target.m_pVertices, source.m_pVertices);
    EXPECT_EQ(target.GetVertexValue(2).z, 6.0);
    EXPECT_NE(target.m_pNormals, source.m_pNormals);
    EXPECT_EQ(target.m_nSpecularColourNum, 3u);
    EXPECT_EQ(target.m_nSpecularColourStride, 4u);
    ASSERT_NE(target.m_pSpecularColours, nullptr);
    EXPECT_NE(target.m_pSpecularColours, source.m_pSpecularColours);
    EXPECT_EQ(target.m_pSpecularColours[2], 0x11223302u);
    ASSERT_NE(target.m_pMaterial, nullptr);
    EXPECT_NE(target.m_pMaterial, source.m_pMaterial);
    EXPECT_EQ(target.m_pMaterial->GetShininess(), 7.0f);
    EXPECT_EQ(target.m_vOrigin.y, 20.0);
    EXPECT_EQ(target.m_nEntityFlags, 0x85);

    // A copy starts without GPU buffers or index packages.
    EXPECT_EQ(target.m_VBO.m_nVertexBufferID, 0u);
    EXPECT_EQ(target.m_VBO.m_nIndexBufferID, 0u);
    // The source cleared the vertex and colour flags, so a copied flag would read 0. They must all
    // be 1, because the copy has no buffers and everything still has to be uploaded.
    for (unsigned char flag : {target.m_VBO.m_bVexticesNeedUpdate, target.m_VBO.m_bNormalsNeedUpdate,
                               target.m_VBO.m_bTexCoordsNeedUpdate, target.m_VBO.m_bIndexesNeedUpdate,
                               target.m_VBO.m_bColorsNeedUpdate, target.m_VBO.m_bUseVBO})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(target.m_IndexPackages.GetSize(), 0);

    // An assignment that freed the target's arrays before reading the source would lose the
    // indices here, since both are the same object.
    target = target;
    EXPECT_EQ(target.m_nIndexNum, 3u);
}

TEST(RenderElement, ExternalSettersTouchOnlyTheirBit)
{
    EKRenderElement element;
    // 0x7d is binary 1111101, with only bit 0x02 of the low seven clear. Setting the normal bit
    // must give 0x7f, and clearing it must return exactly 0x7d.
    element.SetExternalDataFlag(0x7d);
    element.SetExternalNormal(1);
    EXPECT_EQ(element.GetExternalDataFlag(), 0x7f);
    EXPECT_NE(element.IsExternalNormal(), 0);
    element.SetExternalNormal(0);
    EXPECT_EQ(element.GetExternalDataFlag(), 0x7d);
    EXPECT_EQ(element.IsExternalNormal(), 0);
    EXPECT_NE(element.IsExternalSpecularColours(), 0);
    // The element holds no borrowed arrays, so the flags go back to 0 before it is destroyed.
    element.SetExternalDataFlag(0);
}

TEST(RenderElement, SetIndexNumDropsSharedListAndClearsItsBit)
{
    std::vector<uint16_t> shared = {0, 1, 2};
    EKRenderElement element;
    element.m_pIndices16 = shared.data();
    element.m_nIndexNum = 3;
    element.SetExternalIndex(1);
    // The borrowed 16-bit list is let go without being freed, and the new list lives behind the
    // 32-bit pointer. The external bit has to be cleared as well, or the element would take its
    // own new list for a borrowed one and not free it.
    element.SetBigIndexNum(6);
    EXPECT_EQ(element.IsExternalIndex(), 0);
    EXPECT_EQ(element.m_pIndices16, nullptr);
    EXPECT_NE(element.m_pIndices32, nullptr);
    EXPECT_EQ(element.m_nIndexNum, 6u);
    EXPECT_EQ(shared[2], 2);
}

TEST(RenderElementLayers, SetTextureUnitFillsOnlySlotZero)
{
    GDTest::RegistryTextureManager manager;
    EKTexture* texture = manager.GetTextureAndAddRef("layer.png");

    struct Case
    {
        uint32_t count;
        int slot;
        bool filled;
    };
    // Only a count of exactly 1 with slot 0 is filled. Slot 1 stays empty even with a count of 2,
    // where it lies inside the count, and a negative slot is ignored.
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {2, 1, false}, {0, 0, false}, {3, -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " slot " << c.slot);
        EKRenderElement element;
        // The count is written directly, so no unit exists yet. The slot can only become non-null
        // through SetTextureUnit itself.
        element.m_nTextureUnitNum = c.count;
        element.SetTextureUnit(c.slot, texture, EKLevelTextureUnit::SCALE, kOne, kZero, kZero, 0.5f, 0);
        if (c.filled)
        {
            ASSERT_NE(element.GetTextureUnit(c.slot), nullptr);
            EXPECT_EQ(element.GetTextureUnitDataPointer(c.slot), texture);
            EXPECT_TRUE(element.GetTextureUnit(c.slot)->HasScale());
            // One reference comes from GetTextureAndAddRef and one from the filled unit.
            EXPECT_EQ(texture->GetRef(), 2);
        }
        // Every slot up to the maximum is checked, not just those below the count, so a unit
        // written to the wrong place is noticed.
        for (int i = 0; i < EKRenderElement::kMaxUnits; ++i)
        {
            if (!(c.filled && i == c.slot))
            {
                EXPECT_EQ(element.GetTextureUnit(i), nullptr);
            }
        }
        element.Release();
        // Release gives back the unit's reference in the filled case. In the other cases none was
        // taken, so the count is 1 either way.
        EXPECT_EQ(texture->GetRef(), 1);
    }
    manager.RemoveTexture(texture);
}

TEST(RenderElementLayers, CountsAreBoundedAndReleased)
{
    GDTest::RegistryTextureManager manager;
    EKTexture* texture = manager.GetTextureAndAddRef("layer.png");

    EKRenderElement element;
    // A request for 9 units is cut to the limit of 8, and each of those slots gets a unit at once.
    element.SetTextureUnitNum(9);
    EXPECT_EQ(element.GetTextureUnitNum(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(element.GetTextureUnit(i), nullptr);
    // With all slots in use the call changes nothing. It must not take a reference either, because
    // no unit would be there to give it back.
    element.AddTextureUnit(texture, 0, kOne, kZero, kZero, 1.0f, 0);
    EXPECT_EQ(element.GetTextureUnitNum(), 8u);
    EXPECT_EQ(texture->GetRef(), 1);

    element.ReleaseTextureUnits();
    element.AddTextureUnit(nullptr, 0, kOne, kZero, kZero, 1.0f, 0);
    element.AddTextureUnit(EKLevelTextureUnit());
    EXPECT_EQ(element.GetTextureUnitNum(), 0u);
    // A coordinate unit that was given no array is not added, so the count stays 0.
    element.AddTexCoordUnit(EKLevelTexCoordUnit(2));
    EXPECT_EQ(element.m_nTexCoordUnitNum, 0u);

    // The element now gets vertices, coordinates, both colour arrays and a texture, so the single
    // Release below has each kind of data to drop and each count to reset.
    FillQuad(element);
    element.SetDiffuseColorNum(4);
    element.SetSpecularColourNum(4);
    element.AddTextureUnit(texture, 0, kOne, kZero, kZero, 1.0f, 0);
    element.Release();
    EXPECT_EQ(element.m_nTextureUnitNum, 0u);
    EXPECT_EQ(element.m_nTexCoordUnitNum, 0u);
    EXPECT_EQ(element.m_nDiffuseColorNum, 0u);
    EXPECT_EQ(element.m_nSpecularColourNum, 0u);
    EXPECT_EQ(element.m_nVertexNum, 0u);
    EXPECT_EQ(texture->GetRef(), 1);
    // Nothing is left for a stale count to reach.
    element.SetTextureUnit(1, texture, 0, kOne, kZero, kZero, 1.0f, 0);
    EXPECT_EQ(element.GetTextureUnitDataPointer(0), nullptr);
    manager.RemoveTexture(texture);
}

TEST(RenderElementLayers, ClearKeepsReferencesReleaseGivesThemBack)
{
    // Declared before the manager and so destroyed after it, because textures deleted by the
    // manager's destructor still report their deaths here.
    GDTest::TextureDeaths deaths;
    GDTest::RegistryTextureManager manager(&deaths);
    EKTexture* first = manager.GetTextureAndAddRef("first.png");
    EKTexture* second = manager.GetTextureAndAddRef("second.png");

    EKRenderElement element;
    element.AddTextureUnit(first, 0, kOne, kZero, kZero, 1.0f, 0);
    // The temporary is gone when the statement ends, so the second reference counted below is the
    // one held by the element's own unit.
    element.AddTextureUnit(EKLevelTextureUnit(second, 0, kOne, kZero, kZero, 1.0f, 1));
    EXPECT_EQ(first->GetRef(), 2);
    EXPECT_EQ(second->GetRef(), 2);

    EKRenderElement copy(element);
    EXPECT_EQ(first->GetRef(), 3);
    // Clearing sets the count to 0 without a DecRef, so the three references (manager's caller,
    // element, copy) all remain. Use it only where the references are accounted for elsewhere;
    // ReleaseTextureUnits is the call that gives them back.
    copy.ClearTextureUnits();
    EXPECT_EQ(copy.GetTextureUnitNum(), 0u);
    EXPECT_EQ(first->GetRef(), 3);
    EXPECT_EQ(second->GetRef(), 3);

    // This returns only the element's own reference, 3 to 2. The one the copy dropped without
    // giving back is still counted.
    element.ReleaseTextureUnits();
    EXPECT_EQ(first->GetRef(), 2);
    EXPECT_EQ(second->GetRef(), 2);
    EXPECT_EQ(deaths.Total(), 0);
    first->RemoveSelfFromManager();
    second->RemoveSelfFromManager();
}

TEST(RenderElementCoordinates, OwnedUnitsCopyDeepSharedOnesShare)
{
    std::vector<float> shared = {0.25f, 0.5f};
    EKRenderElement element;
    // The third argument tells who owns the array: 0 here leaves it with the vector, while 1 on
    // the next line hands the new array to the element, which then has to free it.
    element.AddTexCoordUnit(shared.data(), 1, 0, 0, 2);
    element.AddTexCoordUnit(new float[2]{0.75f, 1.0f}, 1, 1, 0, 2);

    EKRenderElement copy(element);
    EXPECT_EQ(copy.GetTexCoordUnitDataPointer(0), shared.data());
    ASSERT_NE(copy.GetTexCoordUnitDataPointer(1), nullptr);
    EXPECT_NE(copy.GetTexCoordUnitDataPointer(1), element.GetTexCoordUnitDataPointer(1));
    EXPECT_EQ(copy.GetTexCoordUnitDataPointer(1)[0], 0.75f);
    EXPECT_EQ(copy.GetTexCoordUnitDataPointer(2), nullptr);
}

TEST(RenderElementMeasures, TextureResolutionIsCachedUntilMeasured)
{
    EKRenderElement element;
    FillQuad(element);
    EXPECT_EQ(element.CalcTextureResolution(0, 256), -1.0);
    element.CalcTextureResolutionParam(1);
    // A zero width gives -1 and must not be stored as the result, otherwise the next call would
    // return it instead of calculating.
    EXPECT_EQ(element.CalcTextureResolution(0, 256), -1.0);
    // With one unit of texture per unit of length, 256 by 128 gives 256 texels along u and 128
    // along v; the larger one is expected. The next call passes 512 by 512 and still gets 256,
    // because the first result is kept.
    EXPECT_DOUBLE_EQ(element.CalcTextureResolution(256, 128), 256.0);
    EXPECT_DOUBLE_EQ(element.CalcTextureResolution(512, 512), 256.0);
    EXPECT_DOUBLE_EQ(element.GetTexRatioResolution(), 1.0);
}

TEST(RenderElementMeasures, CoordinatesWrapWithRepeatAndClampWithout)
{
    struct Case
    {
        double u;
        unsigned char repeat;
        double span;
    };
    // With repeat, 2.25 wraps to 0.25 and -0.25 to 0.75, but exactly 1.0 must stay 1.0, or a
    // full-width texture would measure as no span at all. Without repeat, values are clamped to
    // the range 0 to 1.
    const Case cases[] = {{1.0, 1, 1.0},   {2.25, 1, 0.25}, {-0.25, 1, 0.75},
                          {2.25, 0, 1.0},  {-0.25, 0, 0.0}, {0.5, 0, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "u " << c.u << " repeat " << int(c.repeat));
        EKRenderElement element;
        element.SetTexVertexNum(2, 2);
        element.SetTexVertexValue(0, 0, 0, 0, 0.0, 0.0, 0);
        // The only edge runs from x = 0 to x = 2, so its length is 2, and the spans are simply the
        // adjusted end values, since the start is at (0, 0).
        element.SetTexVertexValue(1, 2, 0, 0, c.u, 0.5, 0);
        element.CalcTextureResolutionParam(c.repeat);
        EXPECT_NEAR(element.m_dTexSpanU, c.span, 1e-6);
        EXPECT_NEAR(element.m_dTexSpanV, 0.5, 1e-6);
        EXPECT_DOUBLE_EQ(element.m_dEdgeLength, 2.0);
        // Measuring the spans resets the kept resolution to -1, so the next CalcTextureResolution
        // calculates afresh.
        EXPECT_EQ(element.m_dTexResolution, -1.0);
    }
}

TEST(RenderElementMeasures, IndexedEdgesBeyondTheCoordinatesAreSkipped)
{
    EKRenderElement element(1, 4, 0, 0);
    element.SetVertexNum(4);
    for (unsigned i = 0; i < 4; ++i)
        element.SetVertexValue(i, i, 0, 0);
    // Only two coordinate entries for four vertices, as a damaged model may have.
    element.AddTexCoordUnit(new float[4]{0.0f, 0.0f, 0.5f, 0.0f}, 2, 1, 0, 2);
    element.SetIndexNum(4);
    // Of the neighbouring pairs, 3-2 and 2-0 use vertices without coordinates and have to be
    // skipped; reading them would run past the four floats. Only 0-1 remains, with a u span of 0.5
    // over a length of 1, hence the ratio 0.5.
    const unsigned short indices[] = {3, 2, 0, 1};
    for (unsigned i = 0; i < 4; ++i)
        element.SetIndexValue(i, indices[i]);

    element.CalcTextureResolutionParam(0);
    EXPECT_NEAR(element.m_dTexSpanU, 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(element.m_dEdgeLength, 1.0);
    EXPECT_NEAR(element.GetTexRatioResolution(), 0.5, 1e-6);
}

TEST(RenderElementMeasures, NoCoordinatesNoMeasure)
{
    EKRenderElement element;
    element.SetVertexNum(2);
    element.CalcTextureResolutionParam(1);
    EXPECT_EQ(element.GetTexRatioResolution(), -1.0);
    // Nothing measured: both spans are 0.
    EXPECT_EQ(element.CalcTextureResolution(256, 256), 0.0);
}

TEST(RenderElementMeasures, MemoryCountsOwnedArrays)
{
    EKRenderElement element(1, 4, 0, 0);
    element.SetNormalVertexNum(4);
    element.SetIndexNum(6);
    element.m_pMaterial = new EKMaterial();
    element.AddTexCoordUnit(new float[8](), 4, 1, 0, 2);
    // Four vertices and four normals take 4 * 3 * 4 = 48 bytes each, six 16-bit indices 12, the
    // material 168 and eight coordinate floats 32.
    EXPECT_EQ(element.CalcMemUsed(), 48.0 + 48.0 + 12.0 + 168.0 + 32.0);
    EXPECT_EQ(element.CalcTextureMemCurFrame(), 0.0);

    // Shared arrays belong to someone else.
    element.SetExternalNormal(1);
    element.SetExternalMaterial(1);
    EXPECT_EQ(element.CalcMemUsed(), 48.0 + 12.0 + 32.0);
    // The element really owns both, so the bits are cleared again before its destructor runs; left
    // set, the normals and the material would not be freed.
    element.SetExternalNormal(0);
    element.SetExternalMaterial(0);
}

TEST(RenderElementMeasures, SmoothNormalsOfAFlatTriangle)
{
    EKRenderElement element(0, 4, 0, 0);
    element.SetVertexNum(3);
    element.SetVertexValue(0, 0, 0, 0);
    element.SetVertexValue(1, 1, 0, 0);
    element.SetVertexValue(2, 0, 1, 0);
    // No normals were allocated before, so the call has to create the array itself, one normal per
    // vertex. The triangle lies in the xy plane and runs counter-clockwise, which makes each
    // normal +z.
    element.ComputeSmoothNormals();
    ASSERT_EQ(element.m_nNormalNum, 3u);
    EXPECT_NEAR(element.GetNormalValue(1).z, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(element.ComputeArea(), 0.5);
}

TEST(RenderElementVBO, ReleaseGivesBuffersBackInOrder)
{
    GDTest::DeviceDouble device;
    // The buffers below add up to 100 + 50 + 25 + 10 + 5 = 190 bytes, so 810 must be left after
    // the release.
    device.SetVBOBytes(1000.0f);
    EKRenderElement element;
    EKVBO& vbo = element.m_VBO;
    vbo.SetGraphicsDevice(&device);
    vbo.m_nVertexBufferID = 1;
    vbo.m_nVertexBufferBytes = 100;
    vbo.m_nNormalBufferID = 2;
    vbo.m_nNormalBufferBytes = 50;
    vbo.m_nTexCoordBufferID = 3;
    vbo.m_nTexCoordBufferBytes = 25;
    vbo.m_nIndexBufferID = 4;
    vbo.m_nIndexBufferBytes = 10;
    vbo.m_nColorBufferID = 5;
    vbo.m_nColorBufferBytes = 5;
    vbo.m_nDisplayListID = 6;
    // Cleared on purpose, so that the reset to 1 by Release can be seen.
    vbo.SetIndexesNeedUpdate(0);

    element.Release();
    const std::vector<std::string> expected = {"DeleteVBO 1", "DeleteVBO 2", "DeleteVBO 3",
                                               "DeleteVBO 4", "DeleteVBO 5", "DeleteList 6"};
    EXPECT_EQ(device.m_Deletions, expected);
    EXPECT_EQ(device.GetVBOBytes(), 810.0f);
    // The device pointer is dropped as well, so a later use of these buffers needs
    // SetGraphicsDevice again.
    EXPECT_EQ(vbo.GetGraphicsDevice(), nullptr);
    EXPECT_EQ(vbo.m_nVertexBufferID, 0u);
    EXPECT_EQ(vbo.IsIndexesNeedUpdate(), 1);

    // Without a device only the state is reset.
    vbo.m_nColorBufferID = 9;
    vbo.Release();
    EXPECT_EQ(vbo.m_nColorBufferID, 0u);
    EXPECT_EQ(device.m_Deletions.size(), expected.size());
}

TEST(RenderElementCompanions, IndexPackageCopiesItsList)
{
    EKIndexPackage source;
    // The type is set before SetIndexNum because the cast below relies on the list having been
    // made with 32-bit entries.
    source.m_nIndexType = 1;
    source.m_nPrimitiveType = 5;
    source.SetIndexNum(3);
    // 70000 does not fit in 16 bits, so a copy that took the entries for short ones would not
    // reproduce it.
    static_cast<uint32_t*>(source.m_pIndices)[2] = 70000;

    const EKIndexPackage copy(source);
    EXPECT_EQ(copy.m_nIndexNum, 3);
    EXPECT_EQ(copy.m_nPrimitiveType, 5u);
    ASSERT_NE(copy.m_pIndices, source.m_pIndices);
    EXPECT_EQ(static_cast<const uint32_t*>(copy.m_pIndices)[2], 70000u);

    EKIndexPackage empty;
    // Assigning an empty package must also drop the old list, not only set the count to 0.
    source = empty;
    EXPECT_EQ(source.m_nIndexNum, 0);
    EXPECT_EQ(source.m_pIndices, nullptr);
}

TEST(RenderElementCompanions, ArrayCopiesAreDeepAndOwned)
{
    EKRenderElementPArray array;
    auto* element = new EKRenderElement();
    element->SetVertexNum(3);
    // The array takes the element over; nothing in this test deletes it.
    array.Add(element);
    array.Add(nullptr);

    EKRenderElementPArray copy(array);
    ASSERT_EQ(copy.GetSize(), 2);
    ASSERT_NE(copy.GetRenderElement(0), nullptr);
    EXPECT_NE(copy.GetRenderElement(0), element);
    EXPECT_EQ(copy.GetRenderElement(0)->m_nVertexNum, 3u);
    EXPECT_EQ(copy.GetRenderElement(1), nullptr);
    // An index outside the array gives null, just as the stored null at index 1 does, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(copy.GetRenderElement(2), nullptr);
    EXPECT_EQ(copy.GetRenderElement(-1), nullptr);
    // The copy already has two entries. The assignment replaces them; appending would give a size
    // of 4.
    copy = array;
    EXPECT_EQ(copy.GetSize(), 2);
}

TEST(RenderElementCompanions, ExElementDeletesItsBuffers)
{
    int deaths = 0;
    {
        EKRenderElementEx element;
        element.m_pVertexBuffers[0] = new CountingVertexBuffer(&deaths);
        // Slot 3 lies beyond the count of 2 set below and slots 1 and 2 are empty, so Release has
        // to go through the slots themselves and skip the null ones to reach three deaths.
        element.m_pVertexBuffers[3] = new CountingVertexBuffer(&deaths);
        element.m_pIndexBuffer = new CountingIndexBuffer(&deaths);
        element.m_nVertexBufferNum = 2;
        element.Release();
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(element.m_pIndexBuffer, nullptr);
        // Added after Release, this buffer is left for the destructor, which brings the total to
        // 4.
        element.m_pVertexBuffers[1] = new CountingVertexBuffer(&deaths);
    }
    EXPECT_EQ(deaths, 4);
}
