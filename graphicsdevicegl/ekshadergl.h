// EKShaderGL: a GPU program of the GL device.
#pragma once

#include <cstdint>

#include "ekshader.h"

namespace EKC {

class EKVBO;

// A GLSL program of a vertex and a fragment stage, made empty by the device's createGpuProgram
// and registered in its program map. Copies name the same GL objects, which the first of them
// to be destroyed deletes.
class EKShaderGL : public EKShader
{
public:
    EKShaderGL() = default;
    ~EKShaderGL() override;
    EKShaderGL(const EKShaderGL&) = default;
    EKShaderGL& operator=(const EKShaderGL&) = default;

    void Release() override;
    // Nothing happens while there is no program.
    void EnableShader() override;
    void DisableShader() override;
    // The names change only on success; the program is not linked yet.
    bool LoadAndAttachShader(const char** vertexSource, const char** fragmentSource) override;
    bool LoadAndAttachShader(const EKString& vertexFile, const EKString& fragmentFile) override;
    // A failed link deletes the stages and the program and clears their names.
    bool LinkShader() override;
    void InstallShader(const char** vertexSource, const char** fragmentSource) override;
    void InstallShader(const EKString& vertexFile, const EKString& fragmentFile) override;
    bool Update1fUniform(const char* name, float v0) override;
    bool Update1iUniform(const char* name, int v0) override;
    bool Update2fUniform(const char* name, float v0, float v1) override;
    bool Update3fUniform(const char* name, float v0, float v1, float v2) override;
    bool Update4fUniform(const char* name, float v0, float v1, float v2, float v3) override;
    bool Update1ivUniform(const char* name, int count, const int* values) override;
    bool Update1fvUniform(const char* name, int count, const float* values) override;
    // Each keeps the object only when it compiled or linked; log is not written.
    void CreateVertexShader(const char** source, char* log) override;
    void CreateFragmentShader(const char** source, char* log) override;
    void CreateProgram(unsigned vertexShader, unsigned fragmentShader, char* log) override;
    // Takes effect at the next link.
    void SetLocation(int index, const char* name) override;
    // -1 while there is no program.
    int GetParamLocation(const char* name) override;
    EKShaderParam* GetParam(const char* name) override;
    void SetMatrix4f(int location, float* values) override;
    void SetMatrix3f(int location, float* values) override;
    void SetMatrix4fArray(int location, float* values, int count) override;
    void SetFloat(int location, float v0) override;
    void SetFloat2(int location, float* values) override;
    void SetFloat2(int location, float v0, float v1) override;
    void SetFloat3(int location, float* values) override;
    void SetFloat3(int location, float v0, float v1, float v2) override;
    void SetFloat4(int location, float* values) override;
    void SetFloat4(int location, float v0, float v1, float v2, float v3) override;
    void SetFloat1Array(int location, float* values, int count) override;
    void SetFloat2Array(int location, float* values, int count) override;
    void SetFloat3Array(int location, float* values, int count) override;
    void SetFloat4Array(int location, float* values, int count) override;
    void SetInt(int location, int v0) override;
    void SetInt2(int location, int* values) override;
    void SetInt2(int location, int v0, int v1) override;
    void SetInt3(int location, int* values) override;
    void SetInt3(int location, int v0, int v1, int v2) override;
    void SetInt4(int location, int* values) override;
    void SetInt4(int location, int v0, int v1, int v2, int v3) override;
    void SetInt1Array(int location, int* values, int count) override;
    void SetTexture(int location, int unit, int texture) override;
    void SetTexture(int location, int unit) override;
    // The constant value of the colour attribute.
    void SetColor(float red, float green, float blue, float alpha) override;
    void SetColor(float* values);

    // Vertex attributes from client arrays, or from the buffers of vbo when useBuffer is set
    // (made on first use, replaced while the array's need-update flag is set).
    void SetVertex(EKVBO* vbo, int count, float* positions, bool useBuffer);
    void SetNormal(EKVBO* vbo, int count, float* normals, bool useBuffer);
    void SetColors(EKVBO* vbo, int count, unsigned* colors, bool useBuffer);
    void SetTextCoords(EKVBO* vbo, int notRead, int count, float* coords, int unit, bool useBuffer);
    void DrawElements(EKVBO* vbo, unsigned mode, unsigned indexType, int count, void* indices, bool useBuffer);

    // Attribute indices the feeders above use; the user of the program assigns them.
    int32_t m_nVertexAttrib = 0;
    int32_t m_nNormalAttrib = 0;
    int32_t m_nColorAttrib = 0;
    int32_t m_nTexCoordAttribs[8] = {};
};

} // namespace EKC
