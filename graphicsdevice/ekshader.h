// EKShader: a GPU program of the device (vertex and fragment stage linked into one program).
#pragma once

#include <cstdint>

#include "ekmatrix4d.h"
#include "ekstring.h"

namespace EKC {

class EKShaderParam;

// Handles of the two stages and the program, and whether the program is switched on. The
// operations here do nothing or answer false, 0 or null; the API form implements them.
// Copies name the same GPU objects.
class EKShader
{
public:
    enum Type : int32_t { TYPE_DEFAULT = 0 };

    // Sampler units of the eight layer textures (0 … 7), and per-layer values the engine's
    // layer drawing keeps; the device libraries read none of them.
    static int32_t m_stLayerTexs[8];
    static int32_t m_stTexMaxtrixUsed[8];
    static float m_stLayerOpaque[8];

    EKShader();
    virtual ~EKShader();
    EKShader(const EKShader&) = default;
    EKShader& operator=(const EKShader&) = default;

    virtual Type GetType();
    virtual void Release();
    virtual void EnableShader();
    virtual void DisableShader();
    virtual void Init();
    virtual bool IsEnabled();
    // A program handle above 0.
    virtual bool IsValid();
    virtual bool LoadAndAttachShader(const char** vertexSource, const char** fragmentSource);
    virtual bool LoadAndAttachShader(const EKString& vertexFile, const EKString& fragmentFile);
    virtual bool LinkShader();
    virtual void InstallShader(const char** vertexSource, const char** fragmentSource);
    virtual void InstallShader(const EKString& vertexFile, const EKString& fragmentFile);
    // Uniforms by name; false when the name is not found.
    virtual bool Update1fUniform(const char* name, float v0);
    virtual bool Update1iUniform(const char* name, int v0);
    virtual bool Update2fUniform(const char* name, float v0, float v1);
    virtual bool Update3fUniform(const char* name, float v0, float v1, float v2);
    virtual bool Update4fUniform(const char* name, float v0, float v1, float v2, float v3);
    virtual bool Update1ivUniform(const char* name, int count, const int* values);
    virtual bool Update1fvUniform(const char* name, int count, const float* values);
    virtual void CreateVertexShader(const char** source, char* log);
    virtual void CreateFragmentShader(const char** source, char* log);
    virtual void CreateProgram(unsigned vertexShader, unsigned fragmentShader, char* log);
    // Binds a vertex attribute index to its name.
    virtual void SetLocation(int index, const char* name);
    virtual int GetParamLocation(const char* name);
    // A uniform object the caller frees with Release.
    virtual EKShaderParam* GetParam(const char* name);
    // Uniforms by location.
    virtual void SetMatrix4f(int location, float* values);
    virtual void SetMatrix3f(int location, float* values);
    virtual void SetMatrix4fArray(int location, float* values, int count);
    virtual void SetFloat(int location, float v0);
    virtual void SetFloat2(int location, float* values);
    virtual void SetFloat2(int location, float v0, float v1);
    virtual void SetFloat3(int location, float* values);
    virtual void SetFloat3(int location, float v0, float v1, float v2);
    virtual void SetFloat4(int location, float* values);
    virtual void SetFloat4(int location, float v0, float v1, float v2, float v3);
    virtual void SetFloat1Array(int location, float* values, int count);
    virtual void SetFloat2Array(int location, float* values, int count);
    virtual void SetFloat3Array(int location, float* values, int count);
    virtual void SetFloat4Array(int location, float* values, int count);
    virtual void SetInt(int location, int v0);
    virtual void SetInt2(int location, int* values);
    virtual void SetInt2(int location, int v0, int v1);
    virtual void SetInt3(int location, int* values);
    virtual void SetInt3(int location, int v0, int v1, int v2);
    virtual void SetInt4(int location, int* values);
    virtual void SetInt4(int location, int v0, int v1, int v2, int v3);
    virtual void SetInt1Array(int location, int* values, int count);
    virtual void SetTexture(int location, int unit, int texture);
    virtual void SetTexture(int location, int unit);
    virtual void SetInvModelViewMatrix(float* values);
    virtual void SetInvModelViewMatrix(const EKMatrix4d& matrix);
    virtual void SetModelViewMatrix(float* values);
    virtual void SetModelViewMatrix(const EKMatrix4d& matrix);
    virtual void SetMVPMatrix(float* values);
    virtual void SetMVPMatrix(const EKMatrix4d& matrix);
    // A constant colour attribute.
    virtual void SetColor(float red, float green, float blue, float alpha);

protected:
    int32_t m_nVertexShader = 0;
    int32_t m_nFragmentShader = 0;
    int32_t m_nProgram = 0;
    bool m_bEnabled = false;
};

} // namespace EKC
