// Uniforms of GLSL programs: by name, by location, through parameter objects and samplers.
#include <functional>
#include <string>

#include "ekshadergl.h"
#include "ekshaderparam.h"
#include "gldevicefixture.h"
#include "tableshader.h"

using namespace EKC;

namespace {

// One uniform of every kind the setters address, all feeding the output.
const char* kKindsFragment = R"(#version 120
uniform float f;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform int n;
uniform ivec2 i2;
uniform ivec3 i3;
uniform ivec4 i4;
uniform float f1[3];
uniform vec2 f2[2];
uniform vec3 f3[2];
uniform vec4 f4[2];
uniform int n1[3];
uniform mat3 m3;
uniform mat4 m4[2];
void main()
{
    vec4 s = vec4(f + float(n)) + vec4(v2, v3.xy) + v4 + vec4(i2, i3.xy) + vec4(i4) + vec4(m3[0], m3[2].z);
    for (int k = 0; k < 3; ++k)
        s += vec4(f1[k] + float(n1[k]));
    for (int k = 0; k < 2; ++k)
        s += vec4(f2[k], f3[k].xy) + f4[k] + m4[k][0] + m4[k][3];
    gl_FragColor = s;
}
)";

// Shared steps for the uniform tests. A test calls Use first, sets uniforms through m_shader and
// then checks them with Read, which asks GL about the program in use. Without a prior Use, Read
// would have no program to look in.
class GlShaderUniformTest : public GlDeviceTest
{
protected:
    // Runs before the members are destroyed, so the program is no longer current in GL when
    // m_shader goes, and the next test starts with none in use.
    void TearDown() override { glUseProgram(0); }

    // Links vertex + fragment into m_shader and puts it in use.
    void Use(const char* fragment)
    {
        // Errors that earlier tests left would be blamed on the setters.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // InstallShader takes the address of the source pointer, so the vertex text needs a named
        // variable.
        const char* vertex = TableVertexShader();
        m_shader.InstallShader(&vertex, &fragment);
        // ASSERT_TRUE returns from this helper, so a program that failed to link is not put in
        // use.
        ASSERT_TRUE(m_shader.IsValid());
        m_shader.EnableShader();
    }

    // Reads a uniform back from GL itself and not through EKShaderGL, so a setter is checked
    // against an independent source. Integers and samplers come back converted to float, which
    // lets one helper serve them too: 7 reads as 7.0f.
    std::vector<float> Read(const char* name, size_t count)
    {
        GLint program = IntegerOf(GL_CURRENT_PROGRAM);
        GLint location = glGetUniformLocation((GLuint)program, name);
        EXPECT_GE(location, 0) << name;
        // glGetUniformfv takes no buffer size, so there must be room for the largest uniform here,
        // a mat4 of 16 floats. The filler of -99 shows up if GL writes fewer components than the
        // test expects.
        std::vector<float> values(16, -99.0f);
        glGetUniformfv((GLuint)program, location, values.data());
        values.resize(count);
        return values;
    }

    // GoogleTest builds a new fixture for each test, so a program installed here is not shared
    // between tests.
    EKShaderGL m_shader;
};

// Gives count consecutive values, as in Sequence(17, 16) for 17 to 32, which is the second matrix
// in an array that holds 1 to 32.
std::vector<float> Sequence(float first, int count)
{
    std::vector<float> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = first + (float)i;
    return values;
}

} // namespace

// A GLSL linker may drop uniforms that do not affect the output, and their location is then -1.
// Asking for element 7 shows that the two layer arrays are kept up to at least their eighth entry.
TEST_F(GlShaderUniformTest, TableShaderKeepsEveryUniform)
{
    Use(TableFragmentShader());
    const GLuint program = (GLuint)IntegerOf(GL_CURRENT_PROGRAM);
    for (const char* name : {"layerCount", "layerTexs", "layerOpaque", "terrainColor", "bUseColor", "fOpaque",
                             "rasterColor", "layerOpaque[7]", "layerTexs[7]", "showMode", "showLayer", "showAlpha",
                             "testColor", "keepWeight"})
        EXPECT_GE(glGetUniformLocation(program, name), 0) << name;
}

// The setters run first and the reading follows, so a call that overwrote another uniform would be
// noticed. For the arrays the last element is read: n1[2] is 6 only if the whole count of 3 was
// passed on.
TEST_F(GlShaderUniformTest, ByNameSetsTheNamedUniform)
{
    Use(kKindsFragment);
    const int ints[3] = {4, 5, 6};
    const float floats[3] = {0.5f, 1.5f, 2.5f};
    EXPECT_TRUE(m_shader.Update1fUniform("f", 0.25f));
    EXPECT_TRUE(m_shader.Update1iUniform("n", 7));
    EXPECT_TRUE(m_shader.Update2fUniform("v2", 1, 2));
    EXPECT_TRUE(m_shader.Update3fUniform("v3", 3, 4, 5));
    EXPECT_TRUE(m_shader.Update4fUniform("v4", 6, 7, 8, 9));
    EXPECT_TRUE(m_shader.Update1ivUniform("n1", 3, ints));
    EXPECT_TRUE(m_shader.Update1fvUniform("f1", 3, floats));
    EXPECT_EQ(Read("f", 1), std::vector<float>({0.25f}));
    EXPECT_EQ(Read("n", 1), std::vector<float>({7}));
    EXPECT_EQ(Read("v2", 2), std::vector<float>({1, 2}));
    EXPECT_EQ(Read("v3", 3), std::vector<float>({3, 4, 5}));
    EXPECT_EQ(Read("v4", 4), std::vector<float>({6, 7, 8, 9}));
    EXPECT_EQ(Read("n1[2]", 1), std::vector<float>({6}));
    EXPECT_EQ(Read("f1[2]", 1), std::vector<float>({2.5f}));
}

// Two ways to fail are tried for the setters: a linked program that lacks the name, and a shader
// without a program that is given a name the linked one does declare.
TEST_F(GlShaderUniformTest, ByNameFailsForAnUndeclaredNameOrNoProgram)
{
    Use(kKindsFragment);
    // Nothing is installed here, while the program of m_shader stays current in GL. A setter that
    // went by the current program instead of its own would find the name and return true.
    EKShaderGL empty;
    const int ints[1] = {1};
    const float floats[1] = {1};
    using Update = std::function<bool(EKShader&, const char*)>;
    // Pairs a declared name with its setter. The calls go through the base class EKShader, so the
    // overrides are reached by way of the common interface.
    const std::vector<std::pair<const char*, Update>> updates = {
        {"f", [](EKShader& s, const char* n) { return s.Update1fUniform(n, 1); }},
        {"n", [](EKShader& s, const char* n) { return s.Update1iUniform(n, 1); }},
        {"v2", [](EKShader& s, const char* n) { return s.Update2fUniform(n, 1, 2); }},
        {"v3", [](EKShader& s, const char* n) { return s.Update3fUniform(n, 1, 2, 3); }},
        {"v4", [](EKShader& s, const char* n) { return s.Update4fUniform(n, 1, 2, 3, 4); }},
        {"n1", [&](EKShader& s, const char* n) { return s.Update1ivUniform(n, 1, ints); }},
        {"f1", [&](EKShader& s, const char* n) { return s.Update1fvUniform(n, 1, floats); }},
    };
    for (const auto& [declared, update] : updates)
    {
        SCOPED_TRACE(declared);
        EXPECT_FALSE(update(m_shader, "noSuchUniform"));
        EXPECT_FALSE(update(empty, declared));
    }
}

TEST_F(GlShaderUniformTest, ByLocationSettersMapOneToOne)
{
    Use(kKindsFragment);
    // Holds 1 to 32, enough for two mat4. A value tells its own position: the second vec4 starts
    // at offset 4, so f4[1] must read 5, 6, 7, 8.
    float f16[32];
    int i4[4] = {11, 12, 13, 14};
    for (int i = 0; i < 32; ++i)
        f16[i] = (float)(i + 1);
    // The uniform is the one whose location is set, and readName the one read back. They differ
    // for arrays, where a later element proves that the count and the stride were right.
    struct Case
    {
        const char* uniform;
        std::function<void(EKShaderGL&, int)> set;
        const char* readName;
        std::vector<float> expected;
    };
    // Where a uniform has two forms, they use different values, so the second cannot pass on what
    // the first left behind. The matrices are expected in the order they were passed, which means
    // without a transpose. For m4, f16 + 1 gives 2 to 17, and the array form then puts 17 to 32 in
    // m4[1].
    const std::vector<Case> cases = {
        {"f", [](EKShaderGL& s, int l) { s.SetFloat(l, 0.75f); }, "f", {0.75f}},
        {"v2", [&](EKShaderGL& s, int l) { s.SetFloat2(l, f16); }, "v2", {1, 2}},
        {"v2", [](EKShaderGL& s, int l) { s.SetFloat2(l, 3, 4); }, "v2", {3, 4}},
        {"v3", [&](EKShaderGL& s, int l) { s.SetFloat3(l, f16); }, "v3", {1, 2, 3}},
        {"v3", [](EKShaderGL& s, int l) { s.SetFloat3(l, 4, 5, 6); }, "v3", {4, 5, 6}},
        {"v4", [&](EKShaderGL& s, int l) { s.SetFloat4(l, f16); }, "v4", {1, 2, 3, 4}},
        {"v4", [](EKShaderGL& s, int l) { s.SetFloat4(l, 5, 6, 7, 8); }, "v4", {5, 6, 7, 8}},
        {"f1", [&](EKShaderGL& s, int l) { s.SetFloat1Array(l, f16, 3); }, "f1[2]", {3}},
        {"f2", [&](EKShaderGL& s, int l) { s.SetFloat2Array(l, f16, 2); }, "f2[1]", {3, 4}},
        {"f3", [&](EKShaderGL& s, int l) { s.SetFloat3Array(l, f16, 2); }, "f3[1]", {4, 5, 6}},
        {"f4", [&](EKShaderGL& s, int l) { s.SetFloat4Array(l, f16, 2); }, "f4[1]", {5, 6, 7, 8}},
        {"n", [](EKShaderGL& s, int l) { s.SetInt(l, 9); }, "n", {9}},
        // A pointer form sets one vector, not an array.
        {"i2", [&](EKShaderGL& s, int l) { s.SetInt2(l, i4); }, "i2", {11, 12}},
        {"i2", [](EKShaderGL& s, int l) { s.SetInt2(l, 21, 22); }, "i2", {21, 22}},
        {"i3", [&](EKShaderGL& s, int l) { s.SetInt3(l, i4); }, "i3", {11, 12, 13}},
        {"i3", [](EKShaderGL& s, int l) { s.SetInt3(l, 31, 32, 33); }, "i3", {31, 32, 33}},
        {"i4", [&](EKShaderGL& s, int l) { s.SetInt4(l, i4); }, "i4", {11, 12, 13, 14}},
        {"i4", [](EKShaderGL& s, int l) { s.SetInt4(l, 41, 42, 43, 44); }, "i4", {41, 42, 43, 44}},
        {"n1", [&](EKShaderGL& s, int l) { s.SetInt1Array(l, i4, 3); }, "n1[2]", {13}},
        {"m3", [&](EKShaderGL& s, int l) { s.SetMatrix3f(l, f16); }, "m3", Sequence(1, 9)},
        {"m4", [&](EKShaderGL& s, int l) { s.SetMatrix4f(l, f16 + 1); }, "m4[0]", Sequence(2, 16)},
        {"m4", [&](EKShaderGL& s, int l) { s.SetMatrix4fArray(l, f16, 2); }, "m4[1]", Sequence(17, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.readName);
        const int location = m_shader.GetParamLocation(c.uniform);
        // GL silently ignores a set to location -1, so a missing uniform has to stop the test
        // here.
        ASSERT_GE(location, 0);
        c.set(m_shader, location);
        // GL reports GL_INVALID_OPERATION when the setter's type or size does not match the
        // uniform, for example a float call on an ivec2.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(Read(c.readName, c.expected.size()), c.expected);
    }
}

TEST_F(GlShaderUniformTest, ParamObjectsSetTheirLocation)
{
    Use(kKindsFragment);
    EXPECT_EQ(m_shader.GetParam("noSuchUniform"), nullptr);

    // Two matrices of 16 floats, numbered from 1, so SetMatrixArray with a count of 2 reads
    // exactly to the end.
    float f16[32];
    for (int i = 0; i < 32; ++i)
        f16[i] = (float)(i + 1);
    struct Case
    {
        const char* uniform;
        std::function<void(EKShaderParam&)> set;
        const char* readName;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"f", [](EKShaderParam& p) { p.SetFloat(0.5f); }, "f", {0.5f}},
        {"v3", [](EKShaderParam& p) { p.SetFloat3(7, 8, 9); }, "v3", {7, 8, 9}},
        {"f4", [&](EKShaderParam& p) { p.SetFloat4Array(f16, 2); }, "f4[1]", {5, 6, 7, 8}},
        {"i2", [](EKShaderParam& p) { p.SetInt2(3, 4); }, "i2", {3, 4}},
        {"m4", [&](EKShaderParam& p) { p.SetMatrix(f16); }, "m4[0]", Sequence(1, 16)},
        {"m4", [&](EKShaderParam& p) { p.SetMatrixArray(f16, 2); }, "m4[1]", Sequence(17, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.readName);
        // The pointer from GetParam is handed back with Release once the value is set. Reading
        // back goes through GL and does not need the object any more.
        EKShaderParam* param = m_shader.GetParam(c.uniform);
        ASSERT_NE(param, nullptr);
        // The handle of a parameter object is the uniform's location, so both routes address the
        // same uniform.
        EXPECT_EQ(param->GetHandle(), m_shader.GetParamLocation(c.uniform));
        c.set(*param);
        param->Release();
        EXPECT_EQ(Read(c.readName, c.expected.size()), c.expected);
    }
}

TEST_F(GlShaderUniformTest, SamplersTakeTheirUnitAndLeaveUnitZeroActive)
{
    Use(TableFragmentShader());
    GLuint texture = 0;
    // This only reserves a name. The texture needs no image, since the test looks at bindings and
    // does not draw.
    glGenTextures(1, &texture);
    const int location = m_shader.GetParamLocation("layerTexs[3]");
    ASSERT_GE(location, 0);

    // With three arguments the call writes unit 3 into the sampler, binds the texture on that unit
    // and returns to unit 0. Code that binds textures without choosing a unit relies on that last
    // step.
    m_shader.SetTexture(location, 3, (int)texture);
    EXPECT_EQ(Read("layerTexs[3]", 1), std::vector<float>({3}));
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // GL reports the binding of the active unit, so unit 3 has to be selected before asking. The
    // test then unbinds the texture and goes back to unit 0 itself, so that the next check starts
    // from there.
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(IntegerOf(GL_TEXTURE_BINDING_2D), (GLint)texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    // With two arguments the second is the unit, not a texture. Unit 5 differs from the 3 already
    // stored, so the reading shows a new write.
    m_shader.SetTexture(location, 5);
    EXPECT_EQ(Read("layerTexs[3]", 1), std::vector<float>({5}));
    EXPECT_EQ(IntegerOf(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}
