// Vertex attributes and indexed drawing of GLSL programs, from client arrays and from buffers.
#include <cstring>
#include <functional>

#include "ekshadergl.h"
#include "ekvbo.h"
#include "gldevicefixture.h"
#include "tableshader.h"

using namespace EKC;

namespace {

class GlShaderAttributeTest : public GlDeviceTest
{
protected:
    void TearDown() override
    {
        for (GLuint index = 0; index < 8; ++index)
            glDisableVertexAttribArray(index);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
        const GLuint buffers[] = {m_vbo.m_nVertexBufferID, m_vbo.m_nNormalBufferID, m_vbo.m_nColorBufferID,
                                  m_vbo.m_nTexCoordBufferID, m_vbo.m_nIndexBufferID};
        glDeleteBuffers(5, buffers);
    }

    static std::vector<unsigned char> BufferBytes(GLuint buffer, int size)
    {
        std::vector<unsigned char> bytes(size);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
        return bytes;
    }

    EKShaderGL m_shader;
    EKVBO m_vbo;
};

} // namespace

TEST_F(GlShaderAttributeTest, FeedersDescribeTheirArrays)
{
    m_shader.m_nVertexAttrib = 1;
    m_shader.m_nNormalAttrib = 2;
    m_shader.m_nColorAttrib = 3;
    m_shader.m_nTexCoordAttribs[2] = 4;
    float floats[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    unsigned colors[3] = {0x11223344u, 0x55667788u, 0x99aabbccu};
    struct Case
    {
        const char* name;
        std::function<void(EKVBO*, bool)> feed;
        GLuint index;
        GLint components;
        GLenum type;
        int bytesPerItem;
        uint32_t EKVBO::*buffer;
        unsigned char EKVBO::*needUpdate;
        const void* data;
    };
    const std::vector<Case> cases = {
        {"vertex", [&](EKVBO* v, bool b) { m_shader.SetVertex(v, 3, floats, b); }, 1, 3, GL_FLOAT, 12,
         &EKVBO::m_nVertexBufferID, &EKVBO::m_bVexticesNeedUpdate, floats},
        {"normal", [&](EKVBO* v, bool b) { m_shader.SetNormal(v, 3, floats, b); }, 2, 3, GL_FLOAT, 12,
         &EKVBO::m_nNormalBufferID, &EKVBO::m_bNormalsNeedUpdate, floats},
        {"colours", [&](EKVBO* v, bool b) { m_shader.SetColors(v, 3, colors, b); }, 3, 4, GL_UNSIGNED_BYTE, 4,
         &EKVBO::m_nColorBufferID, &EKVBO::m_bColorsNeedUpdate, colors},
        {"coords", [&](EKVBO* v, bool b) { m_shader.SetTextCoords(v, 0, 3, floats, 2, b); }, 4, 2, GL_FLOAT, 8,
         &EKVBO::m_nTexCoordBufferID, &EKVBO::m_bTexCoordsNeedUpdate, floats},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.feed(&m_vbo, true);
        const GLuint buffer = m_vbo.*c.buffer;
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(m_vbo.*c.needUpdate, 0);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), c.components);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), (GLint)c.type);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), (GLint)buffer);
        const std::vector<unsigned char> uploaded = BufferBytes(buffer, 3 * c.bytesPerItem);
        EXPECT_EQ(std::memcmp(uploaded.data(), c.data, uploaded.size()), 0);
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, 3 * c.bytesPerItem);

        // The client form points at the data itself, with no buffer behind it.
        c.feed(nullptr, false);
        EXPECT_EQ(AttribOf(c.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), 0);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(c.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(pointer, c.data);
    }
}

TEST_F(GlShaderAttributeTest, ExistingBufferIsReplacedOnlyWhenFlagged)
{
    m_shader.m_nColorAttrib = 3;
    unsigned first[4] = {0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u};
    m_shader.SetColors(&m_vbo, 4, first, true);
    const GLuint buffer = m_vbo.m_nColorBufferID;
    ASSERT_NE(buffer, 0u);

    // Two colours replace exactly the first 8 bytes.
    unsigned second[4] = {0xa0a0a0a0u, 0xb0b0b0b0u, 0xc0c0c0c0u, 0xd0d0d0d0u};
    m_vbo.SetColorsNeedUpdate(1);
    m_shader.SetColors(&m_vbo, 2, second, true);
    EXPECT_EQ(m_vbo.m_nColorBufferID, buffer);
    EXPECT_EQ(m_vbo.IsColorsNeedUpdate(), 0);
    unsigned expected[4] = {second[0], second[1], first[2], first[3]};
    std::vector<unsigned char> bytes = BufferBytes(buffer, 16);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0);

    // Unflagged, the buffer is only bound again.
    m_shader.SetColors(&m_vbo, 4, first, true);
    bytes = BufferBytes(buffer, 16);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0);
}

TEST_F(GlShaderAttributeTest, NoBufferIsMadeForAnEmptyArray)
{
    m_shader.m_nNormalAttrib = 2;
    float normals[3] = {0, 0, 1};
    m_shader.SetNormal(&m_vbo, 0, normals, true);
    EXPECT_EQ(m_vbo.m_nNormalBufferID, 0u);
    EXPECT_EQ(m_vbo.IsNormalsNeedUpdate(), 1);
    EXPECT_EQ(AttribOf(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);

    unsigned short indices[3] = {0, 1, 2};
    m_shader.DrawElements(&m_vbo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 0, indices, true);
    EXPECT_EQ(m_vbo.m_nIndexBufferID, 0u);
}

TEST_F(GlShaderAttributeTest, ConstantColourGoesToTheColourAttribute)
{
    m_shader.m_nColorAttrib = 3;
    m_shader.SetColor(0.25f, 0.5f, 0.75f, 1.0f);
    std::vector<GLfloat> current(4);
    glGetVertexAttribfv(3, GL_CURRENT_VERTEX_ATTRIB, current.data());
    EXPECT_EQ(current, std::vector<GLfloat>({0.25f, 0.5f, 0.75f, 1.0f}));
    float values[4] = {1, 0.5f, 0.25f, 0};
    m_shader.SetColor(values);
    glGetVertexAttribfv(3, GL_CURRENT_VERTEX_ATTRIB, current.data());
    EXPECT_EQ(current, std::vector<GLfloat>(values, values + 4));
}

TEST_F(GlShaderAttributeTest, DrawsFromBuffersThenFromClientArrays)
{
    const char* vertex = TableVertexShader();
    const char* fragment = TableFragmentShader();
    m_shader.InstallShader(&vertex, &fragment);
    ASSERT_TRUE(m_shader.IsValid());
    m_shader.EnableShader();
    ASSERT_TRUE(m_shader.Update1iUniform("showMode", 2));
    ASSERT_TRUE(m_shader.Update4fUniform("testColor", 1, 0, 0, 1));
    ASSERT_TRUE(m_shader.Update1fUniform("showAlpha", 1));
    LoadIdentityMatrices();
    unsigned short indices[6] = {0, 1, 2, 0, 2, 3};

    // Attribute 0 is gl_Vertex in the compatibility profile. Left half from buffers.
    float left[12] = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0};
    m_shader.SetVertex(&m_vbo, 4, left, true);
    m_shader.DrawElements(&m_vbo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, indices, true);
    EXPECT_EQ(IntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), (GLint)m_vbo.m_nIndexBufferID);
    EXPECT_TRUE(PixelNear(kSize / 4, kSize / 2, 255, 0, 0));
    EXPECT_TRUE(PixelNear(3 * kSize / 4, kSize / 2, 0, 0, 0));

    // The right half from client arrays, with the buffers of the first draw still bound.
    float right[12] = {0, -1, 0, 1, -1, 0, 1, 1, 0, 0, 1, 0};
    m_shader.SetVertex(nullptr, 4, right, false);
    m_shader.DrawElements(nullptr, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, indices, false);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_TRUE(PixelNear(3 * kSize / 4, kSize / 2, 255, 0, 0));
}
