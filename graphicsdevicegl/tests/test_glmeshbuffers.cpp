// Buffer objects of meshes: lazy creation, the byte ceiling, updates, client-array fall-backs.
#include "glmeshfixture.h"

using namespace EKC;

namespace {

// Draws small meshes through the device, then inspects the buffer names in m_VBO, the device's
// running byte count and the pixels. An array gets a buffer object while the count is below the
// ceiling; otherwise it is read from client memory. The tests share the device's count and
// ceiling, so SetUp and UseBuffers are called again inside a body whenever a draw has to start
// from a cleared target and count.
class GlMeshBufferTest : public GlMeshTest
{
};

TEST_F(GlMeshBufferTest, MeshBeyondTheCeilingDrawsFromMemoryWhileOlderMeshesKeepTheirBuffers)
{
    UseBuffers();
    auto first = Triangle(-0.5f, 0.0f, 0.3f);
    Device().Render(*first);
    const uint32_t firstBuffer = first->m_VBO.m_nVertexBufferID;
    ASSERT_NE(firstBuffer, 0u);
    // Three vertices of three 4-byte floats make 36 bytes.
    EXPECT_FLOAT_EQ(Device().GetVBOBytes(), 36.0f);

    // The ceiling now equals the count, and 36 is not below 36, so the next mesh gets no buffer.
    Device().SetMaxVBOBytes(Device().GetVBOBytes());
    auto second = Triangle(0.5f, 0.0f, 0.3f, EKRenderElement::RF_CONSTANT_COLOR, EKColor3(0.0f, 1.0f, 0.0f));
    Device().Render(*second);
    EXPECT_EQ(second->m_VBO.m_nVertexBufferID, 0u);
    EXPECT_EQ(second->m_VBO.IsVexticesNeedUpdate(), 0);
    EXPECT_TRUE(CentroidNear(0.5f, 0.0f, 0.3f, 0, 255, 0));
    EXPECT_FLOAT_EQ(Device().GetVBOBytes(), 36.0f);

    SetUp();
    UseBuffers();
    Device().SetMaxVBOBytes(36.0f);
    // The count was put back to zero, so it is raised to the ceiling by hand: a mesh that already
    // has its buffer must go on using it even when no new one could be made.
    Device().SetVBOBytes(36.0f);
    Device().Render(*first);
    EXPECT_EQ(first->m_VBO.m_nVertexBufferID, firstBuffer);
    EXPECT_TRUE(CentroidNear(-0.5f, 0.0f, 0.3f, 255, 0, 0));
}

TEST_F(GlMeshBufferTest, CeilingIsComparedBeforeAdding)
{
    UseBuffers();
    auto first = Triangle(-0.5f, 0.0f, 0.3f);
    Device().Render(*first);
    // Count 36 against ceiling 37: the check looks only at the count so far, so the 72 bytes are
    // let in and the count ends at 108.
    Device().SetMaxVBOBytes(Device().GetVBOBytes() + 1.0f);
    // Two triangles: 72 bytes, far more than the one byte of room left.
    auto larger = Mesh(4, {0.2f, -0.3f, 0.8f, -0.3f, 0.5f, 0.3f, 0.2f, 0.5f, 0.8f, 0.5f, 0.5f, 0.9f});
    Device().Render(*larger);
    EXPECT_NE(larger->m_VBO.m_nVertexBufferID, 0u);
    EXPECT_EQ(larger->m_VBO.m_nVertexBufferBytes, 72u);
    EXPECT_GT(Device().GetVBOBytes(), Device().GetMaxVBOBytes());
    EXPECT_TRUE(PixelNear(ToPixel(0.5f), ToPixel(-0.1f), 255, 0, 0));

    auto after = Triangle(-0.5f, -0.6f, 0.2f);
    Device().Render(*after);
    EXPECT_EQ(after->m_VBO.m_nVertexBufferID, 0u);
}

// The vertices get the last buffer below the ceiling; the colours of the same draw then come
// from memory and must not be read from the vertex buffer still bound.
TEST_F(GlMeshBufferTest, ArrayOverTheCeilingWithinOneDrawReadsClientMemory)
{
    for (bool entity : {false, true})
    {
        SCOPED_TRACE(entity ? "RenderEntity" : "Render");
        SetUp();
        UseBuffers();
        // An empty count is below 1, so the vertices get a buffer and raise the count to 36; the
        // colours then find 36 against 1 and get none. A GL pointer call takes its address as an
        // offset while an array buffer is bound, so the binding has to be cleared before the
        // colour pointer is set.
        Device().SetMaxVBOBytes(1.0f);
        auto mesh = Triangle(0.0f, 0.0f, 0.5f, EKRenderElement::RF_DIFFUSE_COLORS);
        SetVertexColours(*mesh, kGreen);
        if (entity)
            Device().RenderEntity(mesh.get());
        else
            Device().Render(*mesh);
        EXPECT_NE(mesh->m_VBO.m_nVertexBufferID, 0u);
        EXPECT_EQ(mesh->m_VBO.m_nColorBufferID, 0u);
        EXPECT_EQ(mesh->m_VBO.IsColorsNeedUpdate(), 0);
        EXPECT_TRUE(CentroidNear(0.0f, 0.0f, 0.5f, 0, 255, 0));
    }
}

TEST_F(GlMeshBufferTest, WithoutBufferObjectsEveryDrawUsesClientArrays)
{
    struct Case
    {
        const char* name;
        bool supported;
        bool meshWants;
    };
    // Either GL support or the mesh's own wish is missing; one of them alone is enough to keep all
    // four arrays out of buffers.
    const Case cases[] = {{"unsupported", false, true}, {"mesh declines", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        UseBuffers();
        EKSupportGL* support = Device().GetSupport();
        support->SetLimitsForTest(support->GetMaxTextureSize(), support->GetMaxMaxAnisotropy(), c.supported);
        auto mesh = Triangle(0.0f, 0.0f, 0.5f,
                             EKRenderElement::RF_CONSTANT_COLOR | EKRenderElement::RF_DIFFUSE_COLORS |
                                 EKRenderElement::RF_NORMALS);
        SetVertexColours(*mesh, kRed);
        AddNormals(*mesh);
        mesh->m_bIndexed = 1;
        mesh->SetIndexNum(3);
        for (unsigned i = 0; i < 3; ++i)
            mesh->SetIndexValue(i, (unsigned short)i);
        mesh->m_VBO.SetUseVBO(c.meshWants ? 1 : 0);
        // The lit paths first: without lights they draw dark.
        Device().RenderEntity(mesh.get());
        Device().RenderSmoothNormalElement(mesh.get());
        // Lighting goes off and the dark triangle is wiped, so the red at the end can only come
        // from the two draws below.
        glDisable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT);
        Device().Render(*mesh);
        Device().RenderNormalElement(mesh.get());
        const EKVBO& vbo = mesh->m_VBO;
        EXPECT_EQ(vbo.m_nVertexBufferID + vbo.m_nColorBufferID + vbo.m_nNormalBufferID + vbo.m_nIndexBufferID, 0u);
        EXPECT_FLOAT_EQ(Device().GetVBOBytes(), 0.0f);
        EXPECT_TRUE(CentroidNear(0.0f, 0.0f, 0.5f, 255, 0, 0));
    }

    // Unsupported: FinishVBORender leaves the bindings alone unless forced.
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    // A generated name becomes a buffer object only when it is first bound; without these binds
    // the glIsBuffer checks at the end would pass even with no deletion.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    EKSupportGL* support = Device().GetSupport();
    // The last case left support switched on, so it is turned off again.
    support->SetLimitsForTest(support->GetMaxTextureSize(), support->GetMaxMaxAnisotropy(), false);
    Device().FinishVBORender(0);
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)buffers[0]);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)buffers[1]);
    Device().FinishVBORender(1);
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    Device().DeleteVBO(2, buffers);
    EXPECT_FALSE(glIsBuffer(buffers[0]));
    EXPECT_FALSE(glIsBuffer(buffers[1]));
}

TEST_F(GlMeshBufferTest, ArraysMarkedForUpdateAreRewrittenInPlace)
{
    UseBuffers();
    auto mesh = Triangle(-0.5f, 0.0f, 0.3f, EKRenderElement::RF_DIFFUSE_COLORS);
    SetVertexColours(*mesh, kRed);
    Device().Render(*mesh);
    const uint32_t vertices = mesh->m_VBO.m_nVertexBufferID;
    const uint32_t colours = mesh->m_VBO.m_nColorBufferID;
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(colours, 0u);

    // Moved and recoloured in memory; only the colours are marked.
    for (unsigned i = 0; i < 3; ++i)
    {
        // x moves by 1, from a centre of -0.5 to 0.5. The two places do not overlap, so a pixel
        // tells which vertices were drawn.
        const EKVec3d p = mesh->GetVertexValue(i);
        mesh->SetVertexValue(i, p.x + 1.0, p.y, p.z);
    }
    SetVertexColours(*mesh, kGreen);
    mesh->m_VBO.SetColorsNeedUpdate(1);
    SetUp();
    UseBuffers();
    Device().Render(*mesh);
    EXPECT_TRUE(CentroidNear(-0.5f, 0.0f, 0.3f, 0, 255, 0));
    EXPECT_TRUE(CentroidNear(0.5f, 0.0f, 0.3f, 0, 0, 0));

    mesh->m_VBO.SetVexticesNeedUpdate(1);
    SetUp();
    UseBuffers();
    Device().Render(*mesh);
    EXPECT_TRUE(CentroidNear(0.5f, 0.0f, 0.3f, 0, 255, 0));
    EXPECT_TRUE(CentroidNear(-0.5f, 0.0f, 0.3f, 0, 0, 0));
    EXPECT_EQ(mesh->m_VBO.m_nVertexBufferID, vertices);
    EXPECT_EQ(mesh->m_VBO.m_nColorBufferID, colours);
    // The count started again from zero, and rewriting adds nothing to it because no buffer was
    // created.
    EXPECT_FLOAT_EQ(Device().GetVBOBytes(), 0.0f);
}

TEST_F(GlMeshBufferTest, IndexPackagesEachDrawTheirOwnList)
{
    for (bool smooth : {false, true})
    {
        SCOPED_TRACE(smooth ? "RenderSmoothNormalElement" : "RenderEntity");
        SetUp();
        UseBuffers();
        auto mesh = Mesh(4, {-0.8f, -0.3f, -0.2f, -0.3f, -0.5f, 0.3f, 0.2f, -0.3f, 0.8f, -0.3f, 0.5f, 0.3f});
        mesh->m_bIndexed = 1;
        for (unsigned package = 0; package < 2; ++package)
        {
            auto* list = new EKIndexPackage;
            list->m_nPrimitiveType = GL_TRIANGLES;
            // Type 0 holds 16-bit indices and type 1 holds 32-bit ones, and the writes below have
            // to use the matching width. The first list names vertices 0 to 2, the second 3 to 5.
            list->m_nIndexType = package;
            list->SetIndexNum(3);
            for (unsigned i = 0; i < 3; ++i)
            {
                if (package == 0)
                    static_cast<uint16_t*>(list->m_pIndices)[i] = (uint16_t)i;
                else
                    static_cast<uint32_t*>(list->m_pIndices)[i] = 3 + i;
            }
            mesh->m_IndexPackages.Add(list);
        }
        Device().EndFrame();
        if (smooth)
            Device().RenderSmoothNormalElement(mesh.get());
        else
            Device().RenderEntity(mesh.get());
        EXPECT_TRUE(CentroidNear(-0.5f, 0.0f, 0.3f, 255, 0, 0));
        EXPECT_TRUE(CentroidNear(0.5f, 0.0f, 0.3f, 255, 0, 0));
        // Package lists are drawn from client memory, so no element buffer may be bound:
        // glDrawElements would take the pointer as an offset into it.
        EXPECT_EQ(mesh->m_VBO.m_nIndexBufferID, 0u);
        EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    }
}

TEST_F(GlMeshBufferTest, DeletingABufferLeavesTheByteCount)
{
    UseBuffers();
    auto mesh = Triangle(0.0f, 0.0f, 0.5f);
    Device().Render(*mesh);
    const uint32_t buffer = mesh->m_VBO.m_nVertexBufferID;
    ASSERT_TRUE(glIsBuffer(buffer));
    Device().DeleteVBO(buffer);
    // Name 0 stands for no buffer and has to pass without a GL error.
    Device().DeleteVBO(0u);
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FLOAT_EQ(Device().GetVBOBytes(), 36.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // The mesh still holds the deleted name, which GL may hand out again, so the name is dropped
    // before the mesh goes.
    mesh->m_VBO = EKVBO();
}

} // namespace
