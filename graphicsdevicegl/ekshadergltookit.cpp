/*
 * Carries out the GL calls behind shader objects: compiling and linking programs, setting
 * uniforms, feeding vertex attributes and drawing. It keeps no state of its own; names and flags
 * come in as arguments, often by reference so that a failure can clear them. Loading compiles and
 * attaches but does not link, which leaves room for SetLocation before LinkShader. Attributes and
 * indices share one buffer scheme, in which a buffer of the EKVBO is made on first use and
 * refilled when its flag is set. All of it needs a current GL context.
 */
#include "ekshadergltookit.h"

#include <epoxy/gl.h>

#include <memory>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekshaderparamgl.h"
#include "ekvbo.h"

namespace EKC {

namespace {

// Room for 1023 characters and the NUL; GL cuts longer messages.
constexpr GLsizei kInfoLogSize = 1024;

// Compiles the stages in order, the first being the vertex stage; on a failure the stage's
// message goes to the engine log (when asked) and every stage is deleted, compiled or not.
bool CompileStages(const GLuint* shaders, int count, bool logFailure)
{
    // The loop ends at the first failure, so one broken stage is reported even when later ones are
    // broken too.
    for (int i = 0; i < count; ++i)
    {
        glCompileShader(shaders[i]);
        GLint status = GL_FALSE;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status != GL_FALSE)
            continue;
        if (logFailure)
        {
            char log[kInfoLogSize] = {};
            glGetShaderInfoLog(shaders[i], kInfoLogSize, nullptr, log);
            // The message is passed as an argument and not as the format, so percent signs in it
            // are harmless.
            if (i == 0)
                EKFile::WriteLogInfo("Error compiling vert shader '%s'\n", log);
            else
                EKFile::WriteLogInfo("Error compiling Frag shader '%s'\n", log);
        }
        for (int j = 0; j < count; ++j)
            glDeleteShader(shaders[j]);
        return false;
    }
    return true;
}

GLuint NewShader(GLenum stage, const char** source)
{
    const GLuint shader = glCreateShader(stage);
    // GL copies the text during this call, so the caller may free it as soon as the call returns.
    glShaderSource(shader, 1, source, nullptr);
    return shader;
}

GLuint NewProgram(GLuint vertexShader, GLuint fragmentShader)
{
    // The program is left unlinked on purpose of order: attribute locations bound from now until
    // the link take effect with it.
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    return program;
}

bool CompileAndAttach(const char** vertexSource, const char** fragmentSource, bool logFailure, int& vertexShader,
                      int& fragmentShader, int& program)
{
    const GLuint shaders[2] = {NewShader(GL_VERTEX_SHADER, vertexSource),
                               NewShader(GL_FRAGMENT_SHADER, fragmentSource)};
    // On failure the stages are already deleted and the outputs are untouched, so they keep the
    // zeros their callers set.
    if (!CompileStages(shaders, 2, logFailure))
        return false;
    vertexShader = (int)shaders[0];
    fragmentShader = (int)shaders[1];
    program = (int)NewProgram(shaders[0], shaders[1]);
    return true;
}

// The whole file with a NUL after it; null when it does not open.
std::unique_ptr<char[]> ReadText(const EKString& path)
{
    EKFStream stream;
    if (!stream.Open(path, EKStreamRead, 8192))
    {
        stream.Close();
        return nullptr;
    }
    const uint64_t length = stream.GetLength();
    // One char more than the file leaves room for the NUL. With a length of 300 the buffer holds
    // 301, and when Load returns 300 the NUL goes into the last one. An empty file gives an empty
    // text, not null.
    std::unique_ptr<char[]> text(new char[length + 1]);
    text[stream.Load(text.get(), length)] = '\0';
    stream.Close();
    return text;
}

bool Linked(int program)
{
    glLinkProgram((GLuint)program);
    GLint status = GL_FALSE;
    glGetProgramiv((GLuint)program, GL_LINK_STATUS, &status);
    return status != GL_FALSE;
}

void LogLinkFailure(int program)
{
    char log[kInfoLogSize] = {};
    glGetProgramInfoLog((GLuint)program, kInfoLogSize, nullptr, log);
    EKFile::WriteLogInfo("Error link  shader '%s'\n", log);
}

void DeleteShader(int& shader)
{
    // Takes the name by reference so that the caller's copy cannot outlive the object.
    glDeleteShader((GLuint)shader);
    shader = 0;
}

void DeleteProgram(int& program)
{
    glDeleteProgram((GLuint)program);
    program = 0;
}

// Binds the buffer of one array of vbo to target, making it on first use and refreshing it when
// its flag is set; false when there is none to bind.
bool BindBuffer(GLenum target, uint32_t& name, unsigned char& needUpdate, int count, int bytesPerItem,
                const void* data)
{
    // The cast comes before the product so that it is computed at pointer width: 200000000 items
    // of 12 bytes make 2400000000, which a 32-bit int cannot hold.
    const GLsizeiptr bytes = (GLsizeiptr)count * bytesPerItem;
    if (name == 0)
    {
        // An empty array makes no buffer, so a later call with data still counts as the first use.
        if (count <= 0)
            return false;
        GLuint made = 0;
        glGenBuffers(1, &made);
        // The upload below carries the current data, so a pending refresh would only repeat it.
        needUpdate = 0;
        if (made == 0)
            return false;
        glBindBuffer(target, made);
        glBufferData(target, bytes, data, GL_STATIC_DRAW);
        name = made;
        return true;
    }
    // Without the flag, data and count are not used for an existing buffer; a changed array
    // reaches GL only after its flag is set.
    glBindBuffer(target, name);
    if (needUpdate)
    {
        // This writes into the storage sized on first use and cannot enlarge it. A buffer made for
        // 100 items of 12 bytes has 1200 bytes, so a refresh may bring at most 100 items; GL
        // refuses more and keeps the old contents.
        glBufferSubData(target, 0, bytes, data);
        needUpdate = 0;
    }
    return true;
}

// The two member pointers choose which buffer and flag of vbo belong to this attribute, so one
// function serves positions, normals, colours and texture coordinates.
void FeedAttribute(int index, GLint components, GLenum type, int bytesPerItem, EKVBO* vbo,
                   uint32_t EKVBO::*bufferName, unsigned char EKVBO::*needUpdate, int count, const void* data,
                   bool useBuffer)
{
    if (!useBuffer)
    {
        // A buffer left bound by an earlier call would turn data into an offset.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // GL keeps the pointer and reads the array at the draw, so data must stay alive and
        // unmoved until then. The stride of 0 means that items lie back to back.
        glVertexAttribPointer((GLuint)index, components, type, GL_FALSE, 0, data);
        glEnableVertexAttribArray((GLuint)index);
        return;
    }
    // With nothing to bind, the attribute keeps the pointer and enabled state it had.
    if (!BindBuffer(GL_ARRAY_BUFFER, vbo->*bufferName, vbo->*needUpdate, count, bytesPerItem, data))
        return;
    // With a buffer bound the last argument is an offset, so null means its first byte.
    glVertexAttribPointer((GLuint)index, components, type, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray((GLuint)index);
}

} // namespace

bool EKShaderGLTookit::LoadAndAttachShaderGL1(const char** vertexSource, const char** fragmentSource,
                                              int& vertexShader, int& fragmentShader, int& program)
{
    // Clearing first means that every failure path hands back zeros.
    vertexShader = fragmentShader = program = 0;
    return CompileAndAttach(vertexSource, fragmentSource, true, vertexShader, fragmentShader, program);
}

bool EKShaderGLTookit::LoadAndAttachShaderGL2(const EKString& vertexFile, const EKString& fragmentFile,
                                              int& vertexShader, int& fragmentShader, int& program)
{
    vertexShader = fragmentShader = program = 0;
    // Both files are read before any GL object is made, so an early return has nothing to delete.
    std::unique_ptr<char[]> vertexText = ReadText(vertexFile);
    if (!vertexText)
        return false;
    std::unique_ptr<char[]> fragmentText = ReadText(fragmentFile);
    if (!fragmentText)
        return false;
    // The compile helper wants the address of a text pointer, hence these locals; the buffers
    // behind them live until the function returns.
    const char* vertexSource = vertexText.get();
    const char* fragmentSource = fragmentText.get();
    return CompileAndAttach(&vertexSource, &fragmentSource, false, vertexShader, fragmentShader, program);
}

bool EKShaderGLTookit::LoadAndAttachShaderGL3(const char** vertexSource, const char** firstFragmentSource,
                                              const char** secondFragmentSource, int& vertexShader,
                                              int& firstFragmentShader, int& secondFragmentShader,
                                              int& firstProgram, int& secondProgram)
{
    vertexShader = firstFragmentShader = secondFragmentShader = firstProgram = secondProgram = 0;
    const GLuint shaders[3] = {NewShader(GL_VERTEX_SHADER, vertexSource),
                               NewShader(GL_FRAGMENT_SHADER, firstFragmentSource),
                               NewShader(GL_FRAGMENT_SHADER, secondFragmentSource)};
    if (!CompileStages(shaders, 3, true))
        return false;
    vertexShader = (int)shaders[0];
    firstFragmentShader = (int)shaders[1];
    secondFragmentShader = (int)shaders[2];
    // The vertex stage is attached to both programs, which differ only in their fragment stage.
    firstProgram = (int)NewProgram(shaders[0], shaders[1]);
    secondProgram = (int)NewProgram(shaders[0], shaders[2]);
    return true;
}

bool EKShaderGLTookit::LinkShader(int& vertexShader, int& fragmentShader, int& program)
{
    if (Linked(program))
        return true;
    // The log must be read before the deletions below, as it belongs to the program.
    LogLinkFailure(program);
    DeleteShader(vertexShader);
    DeleteShader(fragmentShader);
    DeleteProgram(program);
    return false;
}

bool EKShaderGLTookit::LinkShader3(int& vertexShader, int& firstFragmentShader, int& secondFragmentShader,
                                   int& firstProgram, int& secondProgram)
{
    // Both links run before either result is tested, so both programs have a log to read below.
    // One failure gives up the whole set: if only the second fails, the first is deleted as well.
    const bool firstLinked = Linked(firstProgram);
    const bool secondLinked = Linked(secondProgram);
    if (firstLinked && secondLinked)
        return true;
    LogLinkFailure(firstProgram);
    LogLinkFailure(secondProgram);
    DeleteShader(vertexShader);
    DeleteShader(firstFragmentShader);
    DeleteShader(secondFragmentShader);
    DeleteProgram(firstProgram);
    DeleteProgram(secondProgram);
    return false;
}

void EKShaderGLTookit::EnableShader(const int& program, bool* enabled)
{
    // The flag is left alone here, so it keeps its earlier value when there is no program.
    if (program <= 0)
        return;
    glUseProgram((GLuint)program);
    *enabled = true;
}

void EKShaderGLTookit::DisableShader(const int& program, bool* enabled)
{
    // Program 0 takes out whichever program is in use, not just this one. The flag is cleared even
    // when there was no program.
    if (program > 0)
        glUseProgram(0);
    *enabled = false;
}

int EKShaderGLTookit::GetParamLocation(int program, const char* name)
{
    return program == 0 ? 0 : glGetUniformLocation((GLuint)program, name);
}

EKShaderParam* EKShaderGLTookit::GetParam(int program, const char* name)
{
    if (program <= 0)
        return nullptr;
    // A location holds only until the program is linked again, so parameters have to be fetched
    // anew after a relink.
    const GLint location = glGetUniformLocation((GLuint)program, name);
    return location == -1 ? nullptr : new EKShaderParamGL(location);
}

void EKShaderGLTookit::SetLocation(int program, int index, const char* name)
{
    glBindAttribLocation((GLuint)program, (GLuint)index, name);
}

void EKShaderGLTookit::SetColor(int index, float red, float green, float blue, float alpha)
{
    // The value belongs to the context's attribute slot and not to a program, so it stays in force
    // when another program is enabled.
    glVertexAttrib4f((GLuint)index, red, green, blue, alpha);
}

void EKShaderGLTookit::SetColor(int index, float* values)
{
    glVertexAttrib4f((GLuint)index, values[0], values[1], values[2], values[3]);
}

void EKShaderGLTookit::SetVertex(int index, EKVBO* vbo, int count, float* positions, bool useBuffer)
{
    // Three floats of 4 bytes make the 12 bytes per vertex.
    FeedAttribute(index, 3, GL_FLOAT, 12, vbo, &EKVBO::m_nVertexBufferID, &EKVBO::m_bVexticesNeedUpdate, count,
                  positions, useBuffer);
}

void EKShaderGLTookit::SetNormal(int index, EKVBO* vbo, int count, float* normals, bool useBuffer)
{
    FeedAttribute(index, 3, GL_FLOAT, 12, vbo, &EKVBO::m_nNormalBufferID, &EKVBO::m_bNormalsNeedUpdate, count,
                  normals, useBuffer);
}

void EKShaderGLTookit::SetColors(int index, EKVBO* vbo, int count, unsigned* colors, bool useBuffer)
{
    // Each unsigned is read as four bytes in memory order, so on a little-endian machine the
    // lowest byte is the first component. Values are not normalised: a byte of 255 reaches the
    // shader as 255.0.
    FeedAttribute(index, 4, GL_UNSIGNED_BYTE, 4, vbo, &EKVBO::m_nColorBufferID, &EKVBO::m_bColorsNeedUpdate, count,
                  colors, useBuffer);
}

void EKShaderGLTookit::SetTextCoords(int* indices, EKVBO* vbo, int, int count, float* coords, int unit,
                                     bool useBuffer)
{
    // unit only picks the attribute index; the buffer and its flag are the same for every unit of
    // vbo. Two floats make the 8 bytes.
    FeedAttribute(indices[unit], 2, GL_FLOAT, 8, vbo, &EKVBO::m_nTexCoordBufferID, &EKVBO::m_bTexCoordsNeedUpdate,
                  count, coords, useBuffer);
}

void EKShaderGLTookit::DrawElements(EKVBO* vbo, unsigned mode, unsigned indexType, int count, void* indices,
                                    bool useBuffer)
{
    if (!useBuffer)
    {
        // As for attributes: a bound index buffer would turn indices into an offset.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Takes one recorded error out of GL, so that a query after the draw does not get that
        // older one.
        glGetError();
        glDrawElements(mode, count, indexType, indices);
        return;
    }
    // Indices are sized at 2 bytes, so 36 of them fill 72 bytes, and indexType has to be
    // GL_UNSIGNED_SHORT on this path. The path above accepts whatever type matches the client
    // array.
    if (BindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo->m_nIndexBufferID, vbo->m_bIndexesNeedUpdate, count, 2, indices))
        glDrawElements(mode, count, indexType, nullptr);
}

void EKShaderGLTookit::SetMatrix4f(int location, float* values)
{
    // values holds 16 floats column by column, as GL is told not to transpose; a translation
    // therefore sits in values[12] to values[14].
    glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

void EKShaderGLTookit::SetMatrix3f(int location, float* values)
{
    glUniformMatrix3fv(location, 1, GL_FALSE, values);
}

void EKShaderGLTookit::SetMatrix4fArray(int location, float* values, int count)
{
    // count is the number of matrices, so 16 floats are read for each.
    glUniformMatrix4fv(location, count, GL_FALSE, values);
}

void EKShaderGLTookit::SetFloat(int location, float v0)
{
    glUniform1f(location, v0);
}

void EKShaderGLTookit::SetFloat2(int location, float* values)
{
    glUniform2fv(location, 1, values);
}

void EKShaderGLTookit::SetFloat2(int location, float v0, float v1)
{
    glUniform2f(location, v0, v1);
}

void EKShaderGLTookit::SetFloat3(int location, float* values)
{
    glUniform3fv(location, 1, values);
}

void EKShaderGLTookit::SetFloat3(int location, float v0, float v1, float v2)
{
    glUniform3f(location, v0, v1, v2);
}

void EKShaderGLTookit::SetFloat4(int location, float* values)
{
    glUniform4fv(location, 1, values);
}

void EKShaderGLTookit::SetFloat4(int location, float v0, float v1, float v2, float v3)
{
    glUniform4f(location, v0, v1, v2, v3);
}

void EKShaderGLTookit::SetFloat1Array(int location, float* values, int count)
{
    glUniform1fv(location, count, values);
}

void EKShaderGLTookit::SetFloat2Array(int location, float* values, int count)
{
    // count is the number of vectors and not of floats: a count of 4 reads 8 floats here, 12 in
    // SetFloat3Array and 16 in SetFloat4Array.
    glUniform2fv(location, count, values);
}

void EKShaderGLTookit::SetFloat3Array(int location, float* values, int count)
{
    glUniform3fv(location, count, values);
}

void EKShaderGLTookit::SetFloat4Array(int location, float* values, int count)
{
    glUniform4fv(location, count, values);
}

void EKShaderGLTookit::SetInt(int location, int v0)
{
    glUniform1i(location, v0);
}

void EKShaderGLTookit::SetInt2(int location, int* values)
{
    glUniform2iv(location, 1, values);
}

void EKShaderGLTookit::SetInt2(int location, int v0, int v1)
{
    glUniform2i(location, v0, v1);
}

void EKShaderGLTookit::SetInt3(int location, int* values)
{
    glUniform3iv(location, 1, values);
}

void EKShaderGLTookit::SetInt3(int location, int v0, int v1, int v2)
{
    glUniform3i(location, v0, v1, v2);
}

void EKShaderGLTookit::SetInt4(int location, int* values)
{
    glUniform4iv(location, 1, values);
}

void EKShaderGLTookit::SetInt4(int location, int v0, int v1, int v2, int v3)
{
    glUniform4i(location, v0, v1, v2, v3);
}

void EKShaderGLTookit::SetInt1Array(int location, int* values, int count)
{
    glUniform1iv(location, count, values);
}

void EKShaderGLTookit::SetTexture(int location, int unit, int texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    // A sampler uniform takes the unit number, not the texture name: for unit 2 the texture is
    // bound to GL_TEXTURE2 and the uniform is set to 2.
    glUniform1i(location, unit);
    // Unit 0 is made active again so that code which binds textures without choosing a unit does
    // not change this one.
    glActiveTexture(GL_TEXTURE0);
}

void EKShaderGLTookit::SetTexture(int location, int unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    // Only the sampler is pointed at the unit; the texture already bound there stays and is the
    // one that gets sampled.
    glUniform1i(location, unit);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace EKC
