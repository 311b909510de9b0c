// EKShaderGLTookit: the GLSL program work of the GL device as static functions on caller-kept handles.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKShaderParam;
class EKVBO;

// Compiles, links and switches programs, sets uniforms by location and feeds vertex attributes
// from client arrays or from the buffers of an EKVBO. Handles with value 0 name nothing.
class EKShaderGLTookit
{
public:
    // The outputs are 0 first and are set only on success; the program is not linked yet.
    static bool LoadAndAttachShaderGL1(const char** vertexSource, const char** fragmentSource, int& vertexShader,
                                       int& fragmentShader, int& program);
    // The same from two files; compile failures are not logged.
    static bool LoadAndAttachShaderGL2(const EKString& vertexFile, const EKString& fragmentFile, int& vertexShader,
                                       int& fragmentShader, int& program);
    // Two programs sharing one vertex stage.
    static bool LoadAndAttachShaderGL3(const char** vertexSource, const char** firstFragmentSource,
                                       const char** secondFragmentSource, int& vertexShader,
                                       int& firstFragmentShader, int& secondFragmentShader, int& firstProgram,
                                       int& secondProgram);
    // On failure every object is deleted and every handle set to 0.
    static bool LinkShader(int& vertexShader, int& fragmentShader, int& program);
    static bool LinkShader3(int& vertexShader, int& firstFragmentShader, int& secondFragmentShader,
                            int& firstProgram, int& secondProgram);

    static void EnableShader(const int& program, bool* enabled);
    static void DisableShader(const int& program, bool* enabled);
    // 0 for program 0.
    static int GetParamLocation(int program, const char* name);
    // Null when the name is not declared; the caller frees the result with Release.
    static EKShaderParam* GetParam(int program, const char* name);
    static void SetLocation(int program, int index, const char* name);

    static void SetColor(int index, float red, float green, float blue, float alpha);
    static void SetColor(int index, float* values);
    static void SetVertex(int index, EKVBO* vbo, int count, float* positions, bool useBuffer);
    static void SetNormal(int index, EKVBO* vbo, int count, float* normals, bool useBuffer);
    static void SetColors(int index, EKVBO* vbo, int count, unsigned* colors, bool useBuffer);
    // Feeds the attribute indices[unit].
    static void SetTextCoords(int* indices, EKVBO* vbo, int notRead, int count, float* coords, int unit,
                              bool useBuffer);
    static void DrawElements(EKVBO* vbo, unsigned mode, unsigned indexType, int count, void* indices,
                             bool useBuffer);

    // Uniforms by location, on the program in use.
    static void SetMatrix4f(int location, float* values);
    static void SetMatrix3f(int location, float* values);
    static void SetMatrix4fArray(int location, float* values, int count);
    static void SetFloat(int location, float v0);
    static void SetFloat2(int location, float* values);
    static void SetFloat2(int location, float v0, float v1);
    static void SetFloat3(int location, float* values);
    static void SetFloat3(int location, float v0, float v1, float v2);
    static void SetFloat4(int location, float* values);
    static void SetFloat4(int location, float v0, float v1, float v2, float v3);
    static void SetFloat1Array(int location, float* values, int count);
    static void SetFloat2Array(int location, float* values, int count);
    static void SetFloat3Array(int location, float* values, int count);
    static void SetFloat4Array(int location, float* values, int count);
    static void SetInt(int location, int v0);
    static void SetInt2(int location, int* values);
    static void SetInt2(int location, int v0, int v1);
    static void SetInt3(int location, int* values);
    static void SetInt3(int location, int v0, int v1, int v2);
    static void SetInt4(int location, int* values);
    static void SetInt4(int location, int v0, int v1, int v2, int v3);
    static void SetInt1Array(int location, int* values, int count);
    // Sets the sampler to unit, binding texture to GL_TEXTURE_2D there first; unit 0 is active
    // afterwards.
    static void SetTexture(int location, int unit, int texture);
    static void SetTexture(int location, int unit);
};

} // namespace EKC
