// The extension device: buffer objects, attribute declarations and drawing from buffers.
#include <cstring>

#include "ekgraphicsdeviceex.h"
#include "ekrenderelementex.h"
#include "gldevicefixture.h"

using namespace EKC;

namespace {

// The GL name that results when the buffer id -1, which stands for having no GL buffer, is cast to
// GLuint.
constexpr GLuint kMinusOne = 0xFFFFFFFFu;

// Two-float positions in normalised device coordinates: quad A (two triangles, indices 0-5)
// on the left, then four small triangles (indices 6-17) in the four corners on the right.
const float kPositions[] = {
    -0.9f, -0.9f, -0.5f, -0.9f, -0.5f, 0.9f, -0.9f, 0.9f, // quad A: 0-3
    0.1f,  0.1f,  0.5f,  0.1f,  0.1f,  0.5f,             // top left: 4-6
    0.5f,  0.5f,  0.9f,  0.5f,  0.5f,  0.9f,             // top right: 7-9
    0.1f,  -0.5f, 0.5f,  -0.5f, 0.1f,  -0.1f,            // bottom left: 10-12
    0.5f,  -0.9f, 0.9f,  -0.9f, 0.5f,  -0.5f,            // bottom right: 13-15
};
// The first six indices share vertices 0 and 2 between the two triangles of the quad. From index 6
// on, vertices are used once each and in order, so index position i names vertex i - 2.
const uint16_t kIndices[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Reads the usage through the array target, which also works for index buffers because a buffer
// object may be bound to either target. The former binding is put back, so a binding check made
// after this call still sees what the device left.
GLint BufferUsageOf(GLuint name)
{
    GLint previous = 0, usage = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previous);
    return usage;
}

// Copies the first bytes of a buffer and restores the array binding. The buffer must be at least
// that long and must not be mapped, or GL refuses the read and the vector stays zero.
std::vector<char> ContentOf(GLuint name, int bytes)
{
    std::vector<char> content(bytes);
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, content.data());
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previous);
    return content;
}

} // namespace

// With identity matrices kPositions are clip coordinates as they stand. Lighting, texturing,
// blending, culling and the depth test are off, so a covered pixel is plain red whatever was drawn
// before or however the triangle is wound.
class GlExtTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        LoadIdentityMatrices();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // GL may hold several error flags and returns one per call, so the loop empties them all.
        // The error checks in the tests then report only what the tests caused.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    static EKGraphicsDeviceEx& Ext() { return *Device().GetExt(); }

    // The positions above as attribute 0.
    static VertexBuffer* PositionBuffer()
    {
        // Sixteen vertices of 8 bytes each, which is exactly the 32 floats of kPositions.
        VertexBuffer* buffer =
            Ext().CreateVertexBuffer(2 * sizeof(float), 16, BU_STATIC, reinterpret_cast<const char*>(kPositions));
        // The fields are attribute index, byte offset in the vertex and number of floats.
        // Attribute 0 takes the place of the fixed-function vertex position, so no shader is
        // needed to draw.
        const AttribDecl position{0, 0, 2};
        buffer->SetAttribDecl(&position, 1);
        return buffer;
    }

    // A buffer of one byte, bound to both targets, that Render must leave bound.
    static GLuint BindScratchBuffers()
    {
        // A non-zero name is used so that a device which merely resets the bindings to 0 is told
        // apart from one that restores them. The caller deletes the buffer.
        GLuint scratch = 0;
        glGenBuffers(1, &scratch);
        glBindBuffer(GL_ARRAY_BUFFER, scratch);
        glBufferData(GL_ARRAY_BUFFER, 1, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch);
        return scratch;
    }

    // Centroid of triangle (a, b, c) of kPositions is red, or stays black.
    static testing::AssertionResult TriangleIs(int a, int b, int c, int red)
    {
        // Vertex v has its x at 2v and its y at 2v + 1. For vertices 4, 5 and 6 both means are
        // (0.1 + 0.1 + 0.5) / 3, about 0.233. The centroid lies well inside the triangle, so edge
        // rounding cannot change the result.
        const float x = (kPositions[2 * a] + kPositions[2 * b] + kPositions[2 * c]) / 3.0f;
        const float y = (kPositions[2 * a + 1] + kPositions[2 * b + 1] + kPositions[2 * c + 1]) / 3.0f;
        return PixelNear(ToPixel(x), ToPixel(y), red, 0, 0);
    }
};

TEST_F(GlExtTest, CreationMakesFilledBuffersAndKeepsTheBinding)
{
    const GLuint scratch = BindScratchBuffers();
    // Each usage is created, read back and released in turn, so a mapping that is right for only
    // one of them fails here.
    const struct
    {
        BufferUsage usage;
        GLenum expected;
    } cases[] = {{BU_STREAM, GL_STREAM_DRAW}, {BU_DYNAMIC, GL_DYNAMIC_DRAW}, {BU_STATIC, GL_STATIC_DRAW}};
    for (const auto& c : cases)
    {
        // Vertex buffers take the vertex size and then the count: 8 × 4 gives 32 bytes. Index
        // buffers take only a count, and 5 indices of 2 bytes give 10.
        VertexBuffer* vertices =
            Ext().CreateVertexBuffer(8, 4, c.usage, reinterpret_cast<const char*>(kPositions));
        IndexBuffer* indices = Ext().CreateIndexBuffer(5, c.usage, reinterpret_cast<const char*>(kIndices));
        // The id is signed, and -1 means there is no GL buffer; going on with it would make the
        // checks below meaningless.
        ASSERT_GT(vertices->GetBufferId(), 0);
        ASSERT_GT(indices->GetBufferId(), 0);
        EXPECT_EQ(BufferUsageOf(vertices->GetBufferId()), (GLint)c.expected);
        EXPECT_EQ(BufferUsageOf(indices->GetBufferId()), (GLint)c.expected);
        EXPECT_EQ(vertices->GetSizeInBytes(), 32);
        EXPECT_EQ(vertices->GetVertexSize(), 8);
        EXPECT_EQ(vertices->GetCount(), 4);
        EXPECT_EQ(indices->GetSizeInBytes(), 10);
        EXPECT_EQ(indices->GetIndexSize(), 2);
        EXPECT_EQ(indices->GetCount(), 5);
        EXPECT_EQ(ContentOf(vertices->GetBufferId(), 32),
                  std::vector<char>((const char*)kPositions, (const char*)kPositions + 32));
        EXPECT_EQ(ContentOf(indices->GetBufferId(), 10),
                  std::vector<char>((const char*)kIndices, (const char*)kIndices + 10));
        // The read-back helpers restore whatever binding they find, so one that was changed by the
        // creation calls would still show here.
        EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);

        // The names are copied first because the objects must not be asked for them after Release.
        const GLuint names[] = {(GLuint)vertices->GetBufferId(), (GLuint)indices->GetBufferId()};
        vertices->Release();
        indices->Release();
        for (GLuint name : names)
            EXPECT_FALSE(glIsBuffer(name));
    }

    // Nothing to hold: no GL buffer at all.
    IndexBuffer* noIndices = Ext().CreateIndexBuffer(0, BU_STATIC, nullptr);
    // A count of zero is enough for this, even where the vertex size is not zero, as for the
    // vertex buffer below.
    EXPECT_EQ(noIndices->GetBufferId(), -1);
    VertexBuffer* noVertices = Ext().CreateVertexBuffer(12, 0, BU_STATIC, nullptr);
    EXPECT_EQ(noVertices->GetBufferId(), -1);
    noIndices->Release();
    noVertices->Release();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Deleting a buffer that is bound also unbinds it, so both targets fall back to 0 for the next
    // test.
    glDeleteBuffers(1, &scratch);
}

TEST_F(GlExtTest, WritingAndMappingRestoreTheirTargetsBinding)
{
    const GLuint scratch = BindScratchBuffers();
    // Created without data: 4 vertices of 4 bytes, so the buffer holds 16 bytes, the first four
    // floats of kPositions.
    VertexBuffer* vertices = Ext().CreateVertexBuffer(4, 4, BU_DYNAMIC, nullptr);
    IndexBuffer* indices = Ext().CreateIndexBuffer(8, BU_DYNAMIC, nullptr);

    // 0 bytes: the whole buffer.
    vertices->WriteData(kPositions, 0, 0);
    EXPECT_EQ(ContentOf(vertices->GetBufferId(), 16),
              std::vector<char>((const char*)kPositions, (const char*)kPositions + 16));
    indices->WriteData(kIndices, 0, 0);
    // The arguments after the data are a byte count and a byte offset. Four bytes at offset 6
    // replace the fourth and fifth index, so 0, 1, 2, 0, 2, 3, 4, 5 becomes 0, 1, 2, 4, 5, 3, 4,
    // 5.
    indices->WriteData(kIndices + 6, 4, 6);
    std::vector<char> expected((const char*)kIndices, (const char*)kIndices + 16);
    std::memcpy(expected.data() + 6, kIndices + 6, 4);
    EXPECT_EQ(ContentOf(indices->GetBufferId(), 16), expected);
    // Both targets are checked, since the vertex buffer writes through one and the index buffer
    // through the other.
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)scratch);

    // Access value 1 gives a pointer that can be written. The buffer stays bound to its target
    // while it is mapped, and only Unmap brings back the former binding.
    auto* written = static_cast<uint16_t*>(indices->Map(1));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), indices->GetBufferId());
    for (int i = 0; i < 8; ++i)
        written[i] = (uint16_t)(100 + i);
    // Must come before the contents are read back below, because GL rejects glGetBufferSubData on
    // a mapped buffer.
    indices->Unmap();
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)scratch);
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);

    // Access value 0 gives a readable pointer. The bytes are those written at the start of the
    // test, so the mapping must not have discarded them.
    const auto* read = static_cast<const float*>(vertices->Map(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), vertices->GetBufferId());
    EXPECT_EQ(std::memcmp(read, kPositions, 16), 0);
    vertices->Unmap();
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);

    const std::vector<char> mapped = ContentOf(indices->GetBufferId(), 16);
    uint16_t values[8];
    // Copied out rather than cast, which avoids reading a char buffer through a pointer to another
    // type.
    std::memcpy(values, mapped.data(), 16);
    EXPECT_EQ(values[0], 100);
    EXPECT_EQ(values[7], 107);

    // Map answers 3 with a null pointer, and the next check shows that no GL error is raised on
    // the way.
    EXPECT_EQ(indices->Map(3), nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    vertices->Release();
    indices->Release();
    glDeleteBuffers(1, &scratch);
}

TEST_F(GlExtTest, DeclarationsAreEnabledByAttributeIndex)
{
    VertexBuffer* vertices = Ext().CreateVertexBuffer(40, 3, BU_STATIC, nullptr);
    // The three attributes fill the 40-byte vertex: floats at bytes 0 to 11, 12 to 23 and 24 to
    // 39. They are listed out of order and index 2 is left out, so using the position in the list
    // instead of the declared index would fail.
    const AttribDecl decls[] = {{3, 24, 4}, {0, 0, 3}, {1, 12, 3}};
    vertices->SetAttribDecl(decls, 3);
    // An empty list keeps the declarations.
    vertices->SetAttribDecl(decls, 0);

    // An attribute pointer records the buffer bound to the array target when it is set, so the
    // vertex buffer has to be bound before its attributes are enabled.
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)vertices->GetBufferId());
    vertices->EnableAttributes();
    const struct
    {
        GLuint index;
        GLint enabled, size, offset;
    } expected[] = {{0, 1, 3, 0}, {1, 1, 3, 12}, {2, 0, -1, -1}, {3, 1, 4, 24}};
    // Attribute 2 was not declared and must stay disabled. Its -1 values are placeholders that are
    // never compared, because the loop skips the rest for disabled attributes.
    for (const auto& e : expected)
    {
        EXPECT_EQ(AttribOf(e.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), e.enabled) << "attribute " << e.index;
        if (!e.enabled)
            continue;
        EXPECT_EQ(AttribOf(e.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), e.size) << "attribute " << e.index;
        EXPECT_EQ(AttribOf(e.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 40) << "attribute " << e.index;
        EXPECT_EQ(AttribOf(e.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT) << "attribute " << e.index;
        EXPECT_EQ(AttribOf(e.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), vertices->GetBufferId());
        void* pointer = nullptr;
        // With a buffer bound, GL keeps the pointer as a byte offset, so it compares directly with
        // the declared offset.
        glGetVertexAttribPointerv(e.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ((intptr_t)pointer, e.offset) << "attribute " << e.index;
    }
    vertices->DisableAttributes();
    for (GLuint index : {0u, 1u, 3u})
        EXPECT_EQ(AttribOf(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0) << "attribute " << index;

    // Without declarations there is nothing to enable.
    VertexBuffer* bare = Ext().CreateVertexBuffer(40, 3, BU_STATIC, nullptr);
    // A real buffer is bound here, so attributes that stay off do so for want of declarations and
    // not for want of a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)bare->GetBufferId());
    bare->EnableAttributes();
    for (GLuint index : {0u, 1u, 2u, 3u})
        EXPECT_EQ(AttribOf(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0) << "attribute " << index;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertices->Release();
    bare->Release();
}

TEST_F(GlExtTest, IndexedDrawStartsAtTheFirstIndexAndRestoresBindings)
{
    const GLuint scratch = BindScratchBuffers();
    EKRenderElementEx element;
    element.m_pVertexBuffers[0] = PositionBuffer();
    element.m_nVertexBufferNum = 1;
    element.m_pIndexBuffer = Ext().CreateIndexBuffer(18, BU_STATIC, reinterpret_cast<const char*>(kIndices));
    element.m_nPrimitiveType = 4;
    // The start counts indices, not bytes: 6 lies 12 bytes into the 16-bit index buffer. Twelve
    // indices from there give the four separate triangles made of vertices 4 to 15.
    element.m_nStart = 6;
    element.m_nCount = 12;
    Ext().Render(element);

    // Indices 6-17 are drawn; 0-5, the quad on the left, are not.
    EXPECT_TRUE(TriangleIs(0, 1, 2, 0));
    EXPECT_TRUE(TriangleIs(0, 2, 3, 0));
    // The triangles on the right begin at vertices 4, 7, 10 and 13, and each must be covered, so a
    // count taken as too few indices is noticed.
    for (int first : {4, 7, 10, 13})
        EXPECT_TRUE(TriangleIs(first, first + 1, first + 2, 255)) << "triangle from vertex " << first;
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)scratch);
    // An attribute left enabled would make later draws read from a buffer that may be gone by
    // then.
    EXPECT_EQ(AttribOf(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // Destroying the element gives the GL buffers back.
    const GLuint names[] = {(GLuint)element.m_pVertexBuffers[0]->GetBufferId(),
                            (GLuint)element.m_pIndexBuffer->GetBufferId()};
    element.Release();
    for (GLuint name : names)
        EXPECT_FALSE(glIsBuffer(name));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &scratch);
}

TEST_F(GlExtTest, ArraysDrawFromTheFirstVertexOnlyForKindsWithAPrimitive)
{
    EKRenderElementEx element;
    element.m_pVertexBuffers[0] = PositionBuffer();
    element.m_nVertexBufferNum = 1;
    // Kinds 1, 0, 7 and 11 draw nothing, nor does kind 4 with a negative start or a count of zero.
    // Kinds 4 and 6 draw; with start 4 and count 3 both cover the triangle of vertices 4 to 6.
    const struct
    {
        int kind, start, count;
        bool draws;
    } cases[] = {{1, 4, 3, false}, {0, 4, 3, false}, {7, 4, 3, false}, {11, 4, 3, false},
                 {4, -1, 3, false}, {4, 4, 0, false}, {4, 4, 3, true}, {6, 4, 3, true}};
    for (const auto& c : cases)
    {
        // The element is reused, so without the clear a red triangle from one case would still be
        // there in the next.
        glClear(GL_COLOR_BUFFER_BIT);
        element.m_nPrimitiveType = c.kind;
        element.m_nStart = c.start;
        element.m_nCount = c.count;
        Ext().Render(element);
        EXPECT_TRUE(TriangleIs(4, 5, 6, c.draws ? 255 : 0)) << "kind " << c.kind << ", start " << c.start;
        // Vertices 0-3 are left out.
        EXPECT_TRUE(TriangleIs(0, 1, 2, 0)) << "kind " << c.kind;
    }
    // Checked after the loop, so it also covers the rejected cases: they must be skipped without
    // raising a GL error.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlExtTest, BuffersWithoutAGlNameAreNeverBound)
{
    const GLuint scratch = BindScratchBuffers();
    EKRenderElementEx element;
    // A count of zero gives a buffer with id -1. It sits in the first slot with the real positions
    // in the second, so Render has to go on past it. The primitive kind is left at the element's
    // default.
    element.m_pVertexBuffers[0] = Ext().CreateVertexBuffer(8, 0, BU_STATIC, nullptr);
    element.m_pVertexBuffers[1] = PositionBuffer();
    element.m_nVertexBufferNum = 2;
    element.m_nStart = 4;
    element.m_nCount = 3;

    // A vertex buffer without a name is skipped.
    Ext().Render(element);
    EXPECT_TRUE(TriangleIs(4, 5, 6, 255));

    // An index buffer without a name draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    // The element now has an index buffer, though one with no GL name. Render must not fall back
    // to drawing plain vertices, which with start 0 and count 3 would cover vertices 0 to 2.
    element.m_pIndexBuffer = Ext().CreateIndexBuffer(0, BU_STATIC, nullptr);
    element.m_nStart = 0;
    element.m_nCount = 3;
    Ext().Render(element);
    EXPECT_TRUE(TriangleIs(0, 1, 2, 0));
    EXPECT_TRUE(TriangleIs(4, 5, 6, 0));

    VertexBuffer* unnamed = element.m_pVertexBuffers[0];
    // Mapping, writing and unmapping must all do nothing without a GL buffer; the scratch bindings
    // and the error flag are checked afterwards.
    EXPECT_EQ(unnamed->Map(2), nullptr);
    EXPECT_EQ(element.m_pIndexBuffer->Map(2), nullptr);
    unnamed->WriteData(kPositions, 0, 0);
    unnamed->Unmap();
    element.m_pIndexBuffer->WriteData(kIndices, 0, 0);
    element.m_pIndexBuffer->Unmap();
    EXPECT_EQ(IntegerOf(GL_ARRAY_BUFFER_BINDING), (GLint)scratch);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)scratch);
    // Binding the cast id could have brought a buffer of that name into being, so its absence
    // shows that nothing bound it.
    EXPECT_FALSE(glIsBuffer(kMinusOne));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // A buffer that happens to be named 0xFFFFFFFF is not theirs to delete.
    glBindBuffer(GL_ARRAY_BUFFER, kMinusOne);
    ASSERT_TRUE(glIsBuffer(kMinusOne));
    element.m_pIndexBuffer->Release();
    // Cleared because the element would otherwise keep a pointer to a released buffer.
    element.m_pIndexBuffer = nullptr;
    unnamed->Release();
    element.m_pVertexBuffers[0] = nullptr;
    EXPECT_TRUE(glIsBuffer(kMinusOne));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const GLuint names[] = {kMinusOne, scratch};
    glDeleteBuffers(2, names);
}
