/*
 * Holds the GL names of one program and its two stages and hands most work to the static functions
 * of EKShaderGLTookit, adding its own names, enabled flag and attribute indices. A program is
 * built either by LoadAndAttachShader and then LinkShader, which InstallShader runs in one go, or
 * by CreateVertexShader, CreateFragmentShader and CreateProgram. Uniform setters write to
 * whichever program GL has in use, so EnableShader has to come before them. Vertex data is fed
 * through the attribute index members, and DrawElements comes last.
 */
#include "ekshadergl.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "ekfile.h"
#include "ekshadergltookit.h"

namespace EKC {

namespace {

// Runs set with the location of name in program; false for no program or an undeclared name.
template <typename Set>
bool UpdateUniform(int program, const char* name, Set set)
{
    if (program == 0)
        return false;
    // The lookup asks the given program, but the glUniform call inside set writes to the program
    // in use. The two must be the same, or the value lands elsewhere or is refused.
    const GLint location = glGetUniformLocation((GLuint)program, name);
    // GL also answers -1 for a uniform that is declared but has no effect in the linked program,
    // so false need not mean a misspelt name.
    if (location < 0)
        return false;
    set(location);
    // True says that the name was found; GL errors raised by set are not looked at.
    return true;
}

// The stage's name when it compiled; a stage that did not is deleted.
int CompiledStage(GLenum stage, const char** source)
{
    const GLuint shader = glCreateShader(stage);
    // The null length array makes GL read the source up to its NUL, so the string must be
    // terminated.
    glShaderSource(shader, 1, source, nullptr);
    glCompileShader(shader);
    // Starting from GL_FALSE makes a query that fails, and so leaves status untouched, count as a
    // failed compile.
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_FALSE)
        return (int)shader;
    glDeleteShader(shader);
    return 0;
}

} // namespace

EKShaderGL::~EKShaderGL()
{
    Release();
}

void EKShaderGL::Release()
{
    // Without a current context the objects went with the contexts; GL must not be called.
    if (!glXGetCurrentContext())
    {
        // The names are cleared even here, so that later calls see an object without a program.
        m_nVertexShader = m_nFragmentShader = m_nProgram = 0;
        return;
    }
    // A stage still attached to the program is only marked by this call; GL frees it once the
    // program lets go of it.
    if (m_nVertexShader > 0)
        glDeleteShader((GLuint)m_nVertexShader);
    if (m_nFragmentShader > 0)
        glDeleteShader((GLuint)m_nFragmentShader);
    // A program that is in use stays alive in GL until it is no longer current.
    if (m_nProgram > 0)
        glDeleteProgram((GLuint)m_nProgram);
    m_nVertexShader = m_nFragmentShader = m_nProgram = 0;
}

void EKShaderGL::EnableShader()
{
    EKShaderGLTookit::EnableShader(m_nProgram, &m_bEnabled);
}

void EKShaderGL::DisableShader()
{
    EKShaderGLTookit::DisableShader(m_nProgram, &m_bEnabled);
}

bool EKShaderGL::LoadAndAttachShader(const char** vertexSource, const char** fragmentSource)
{
    // The toolkit zeroes its outputs before it starts, so it is given locals; passing the members
    // would lose the present names when a load fails.
    int vertexShader, fragmentShader, program;
    if (!EKShaderGLTookit::LoadAndAttachShaderGL1(vertexSource, fragmentSource, vertexShader, fragmentShader, program))
        return false;
    m_nVertexShader = vertexShader;
    m_nFragmentShader = fragmentShader;
    m_nProgram = program;
    return true;
}

bool EKShaderGL::LoadAndAttachShader(const EKString& vertexFile, const EKString& fragmentFile)
{
    int vertexShader, fragmentShader, program;
    if (!EKShaderGLTookit::LoadAndAttachShaderGL2(vertexFile, fragmentFile, vertexShader, fragmentShader, program))
        return false;
    m_nVertexShader = vertexShader;
    m_nFragmentShader = fragmentShader;
    m_nProgram = program;
    return true;
}

bool EKShaderGL::LinkShader()
{
    // The members go in by reference, which is how a failed link sets all three to 0.
    return EKShaderGLTookit::LinkShader(m_nVertexShader, m_nFragmentShader, m_nProgram);
}

void EKShaderGL::InstallShader(const char** vertexSource, const char** fragmentSource)
{
    if (LoadAndAttachShader(vertexSource, fragmentSource))
        LinkShader();
    if (!IsValid())
        EKFile::WriteLogInfo("装载Shader失败");
}

void EKShaderGL::InstallShader(const EKString& vertexFile, const EKString& fragmentFile)
{
    // A link failure is logged by the toolkit, whereas a file that does not open or a stage that
    // does not compile ends here without a message from this code.
    if (LoadAndAttachShader(vertexFile, fragmentFile))
        LinkShader();
}

bool EKShaderGL::Update1fUniform(const char* name, float v0)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform1f(location, v0); });
}

bool EKShaderGL::Update1iUniform(const char* name, int v0)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform1i(location, v0); });
}

bool EKShaderGL::Update2fUniform(const char* name, float v0, float v1)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform2f(location, v0, v1); });
}

bool EKShaderGL::Update3fUniform(const char* name, float v0, float v1, float v2)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform3f(location, v0, v1, v2); });
}

bool EKShaderGL::Update4fUniform(const char* name, float v0, float v1, float v2, float v3)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform4f(location, v0, v1, v2, v3); });
}

bool EKShaderGL::Update1ivUniform(const char* name, int count, const int* values)
{
    // count is the number of array elements, not bytes, and values must hold that many. GL ignores
    // elements beyond the end of the declared array.
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform1iv(location, count, values); });
}

bool EKShaderGL::Update1fvUniform(const char* name, int count, const float* values)
{
    return UpdateUniform(m_nProgram, name, [&](GLint location) { glUniform1fv(location, count, values); });
}

void EKShaderGL::CreateVertexShader(const char** source, char*)
{
    // A failed compile leaves the member as it was. The stage is not attached to anything here;
    // the caller passes its name to CreateProgram.
    if (const int shader = CompiledStage(GL_VERTEX_SHADER, source))
        m_nVertexShader = shader;
}

void EKShaderGL::CreateFragmentShader(const char** source, char*)
{
    if (const int shader = CompiledStage(GL_FRAGMENT_SHADER, source))
        m_nFragmentShader = shader;
}

void EKShaderGL::CreateProgram(unsigned vertexShader, unsigned fragmentShader, char*)
{
    const GLuint program = glCreateProgram();
    // A stage of 0 is left out, so CreateProgram(5, 0) links a program from vertex stage 5 alone.
    if (vertexShader != 0)
        glAttachShader(program, vertexShader);
    if (fragmentShader != 0)
        glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    // When the link fails only the new program is deleted. The stages and the present m_nProgram
    // stay, unlike in LinkShader, which drops all three.
    if (status != GL_FALSE)
        m_nProgram = (int32_t)program;
    else
        glDeleteProgram(program);
}

void EKShaderGL::SetLocation(int index, const char* name)
{
    // The same index has to be stored in the matching member, such as m_nVertexAttrib, or the
    // feeders below will fill another attribute.
    EKShaderGLTookit::SetLocation(m_nProgram, index, name);
}

int EKShaderGL::GetParamLocation(const char* name)
{
    // The toolkit would answer 0 without a program, and 0 is also a location GL can hand out, so
    // this case is settled here.
    return m_nProgram == 0 ? -1 : EKShaderGLTookit::GetParamLocation(m_nProgram, name);
}

EKShaderParam* EKShaderGL::GetParam(const char* name)
{
    // A found parameter is a new object on each call and no pointer to it is kept here, so the
    // caller has to delete it. Null means no program or no such uniform.
    return EKShaderGLTookit::GetParam(m_nProgram, name);
}

void EKShaderGL::SetMatrix4f(int location, float* values)
{
    // This setter and the location-based ones below do not look at m_nProgram. A location of -1
    // makes GL ignore the call, so the result of a failed lookup can be passed on.
    EKShaderGLTookit::SetMatrix4f(location, values);
}

void EKShaderGL::SetMatrix3f(int location, float* values)
{
    EKShaderGLTookit::SetMatrix3f(location, values);
}

void EKShaderGL::SetMatrix4fArray(int location, float* values, int count)
{
    EKShaderGLTookit::SetMatrix4fArray(location, values, count);
}

void EKShaderGL::SetFloat(int location, float v0)
{
    EKShaderGLTookit::SetFloat(location, v0);
}

void EKShaderGL::SetFloat2(int location, float* values)
{
    EKShaderGLTookit::SetFloat2(location, values);
}

void EKShaderGL::SetFloat2(int location, float v0, float v1)
{
    EKShaderGLTookit::SetFloat2(location, v0, v1);
}

void EKShaderGL::SetFloat3(int location, float* values)
{
    EKShaderGLTookit::SetFloat3(location, values);
}

void EKShaderGL::SetFloat3(int location, float v0, float v1, float v2)
{
    EKShaderGLTookit::SetFloat3(location, v0, v1, v2);
}

void EKShaderGL::SetFloat4(int location, float* values)
{
    EKShaderGLTookit::SetFloat4(location, values);
}

void EKShaderGL::SetFloat4(int location, float v0, float v1, float v2, float v3)
{
    EKShaderGLTookit::SetFloat4(location, v0, v1, v2, v3);
}

void EKShaderGL::SetFloat1Array(int location, float* values, int count)
{
    EKShaderGLTookit::SetFloat1Array(location, values, count);
}

void EKShaderGL::SetFloat2Array(int location, float* values, int count)
{
    EKShaderGLTookit::SetFloat2Array(location, values, count);
}

void EKShaderGL::SetFloat3Array(int location, float* values, int count)
{
    EKShaderGLTookit::SetFloat3Array(location, values, count);
}

void EKShaderGL::SetFloat4Array(int location, float* values, int count)
{
    EKShaderGLTookit::SetFloat4Array(location, values, count);
}

void EKShaderGL::SetInt(int location, int v0)
{
    EKShaderGLTookit::SetInt(location, v0);
}

void EKShaderGL::SetInt2(int location, int* values)
{
    EKShaderGLTookit::SetInt2(location, values);
}

void EKShaderGL::SetInt2(int location, int v0, int v1)
{
    EKShaderGLTookit::SetInt2(location, v0, v1);
}

void EKShaderGL::SetInt3(int location, int* values)
{
    EKShaderGLTookit::SetInt3(location, values);
}

void EKShaderGL::SetInt3(int location, int v0, int v1, int v2)
{
    EKShaderGLTookit::SetInt3(location, v0, v1, v2);
}

void EKShaderGL::SetInt4(int location, int* values)
{
    EKShaderGLTookit::SetInt4(location, values);
}

void EKShaderGL::SetInt4(int location, int v0, int v1, int v2, int v3)
{
    EKShaderGLTookit::SetInt4(location, v0, v1, v2, v3);
}

void EKShaderGL::SetInt1Array(int location, int* values, int count)
{
    EKShaderGLTookit::SetInt1Array(location, values, count);
}

void EKShaderGL::SetTexture(int location, int unit, int texture)
{
    EKShaderGLTookit::SetTexture(location, unit, texture);
}

void EKShaderGL::SetTexture(int location, int unit)
{
    EKShaderGLTookit::SetTexture(location, unit);
}

void EKShaderGL::SetColor(float red, float green, float blue, float alpha)
{
    // GL uses this constant only while the array at m_nColorAttrib is disabled. SetColors enables
    // that array, so it must be disabled again before the constant shows.
    EKShaderGLTookit::SetColor(m_nColorAttrib, red, green, blue, alpha);
}

void EKShaderGL::SetColor(float* values)
{
    EKShaderGLTookit::SetColor(m_nColorAttrib, values);
}

void EKShaderGL::SetVertex(EKVBO* vbo, int count, float* positions, bool useBuffer)
{
    // count is the number of vertices, each of three floats. vbo is touched only when useBuffer is
    // set.
    EKShaderGLTookit::SetVertex(m_nVertexAttrib, vbo, count, positions, useBuffer);
}

void EKShaderGL::SetNormal(EKVBO* vbo, int count, float* normals, bool useBuffer)
{
    EKShaderGLTookit::SetNormal(m_nNormalAttrib, vbo, count, normals, useBuffer);
}

void EKShaderGL::SetColors(EKVBO* vbo, int count, unsigned* colors, bool useBuffer)
{
    EKShaderGLTookit::SetColors(m_nColorAttrib, vbo, count, colors, useBuffer);
}

void EKShaderGL::SetTextCoords(EKVBO* vbo, int notRead, int count, float* coords, int unit, bool useBuffer)
{
    // unit indexes the eight entries of m_nTexCoordAttribs and must lie between 0 and 7.
    EKShaderGLTookit::SetTextCoords(m_nTexCoordAttribs, vbo, notRead, count, coords, unit, useBuffer);
}

void EKShaderGL::DrawElements(EKVBO* vbo, unsigned mode, unsigned indexType, int count, void* indices, bool useBuffer)
{
    // The attributes must have been fed before this call, since the draw reads them through the
    // pointers set at that time.
    EKShaderGLTookit::DrawElements(vbo, mode, indexType, count, indices, useBuffer);
}

} // namespace EKC
