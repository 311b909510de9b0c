/*
 * Supplies the neutral base of a GPU program, in which only the enabled flag and the handle test
 * carry state. Loading, linking and uniform updates are empty or report failure, so a derived
 * class must override what it supports. No graphics call is made here, and the two state checks
 * are independent: a program can be enabled without being valid.
 */
#include "ekshader.h"

namespace EKC {

// Each entry equals its index, so layer 3 samples unit 3. The three arrays are static: a write
// through one shader is seen by all.
int32_t EKShader::m_stLayerTexs[8] = {0, 1, 2, 3, 4, 5, 6, 7};
int32_t EKShader::m_stTexMaxtrixUsed[8] = {};
float EKShader::m_stLayerOpaque[8] = {};

EKShader::EKShader() = default;

// Frees no GPU object, since copies share the same handles and a delete here would pull them from
// under the others.
EKShader::~EKShader() = default;

EKShader::Type EKShader::GetType()
{
    return TYPE_DEFAULT;
}

// Leaves the handles as they are, so IsValid answers the same before and after this base version.
void EKShader::Release()
{
}

void EKShader::EnableShader()
{
    m_bEnabled = true;
}

void EKShader::DisableShader()
{
    m_bEnabled = false;
}

void EKShader::Init()
{
}

bool EKShader::IsEnabled()
{
    return m_bEnabled;
}

bool EKShader::IsValid()
{
    // The handle is signed and starts at 0, so both 0 and negative values count as no program.
    return m_nProgram > 0;
}

// The sources are not read; false tells the caller that nothing was attached.
bool EKShader::LoadAndAttachShader(const char**, const char**)
{
    return false;
}

bool EKShader::LoadAndAttachShader(const EKString&, const EKString&)
{
    return false;
}

bool EKShader::LinkShader()
{
    return false;
}

void EKShader::InstallShader(const char**, const char**)
{
}

void EKShader::InstallShader(const EKString&, const EKString&)
{
}

// The by-name updates answer false here, the same result a caller gets for an unknown name.
bool EKShader::Update1fUniform(const char*, float)
{
    return false;
}

bool EKShader::Update1iUniform(const char*, int)
{
    return false;
}

bool EKShader::Update2fUniform(const char*, float, float)
{
    return false;
}

bool EKShader::Update3fUniform(const char*, float, float, float)
{
    return false;
}

bool EKShader::Update4fUniform(const char*, float, float, float, float)
{
    return false;
}

bool EKShader::Update1ivUniform(const char*, int, const int*)
{
    return false;
}

bool EKShader::Update1fvUniform(const char*, int, const float*)
{
    return false;
}

void EKShader::CreateVertexShader(const char**, char*)
{
}

void EKShader::CreateFragmentShader(const char**, char*)
{
}

void EKShader::CreateProgram(unsigned, unsigned, char*)
{
}

void EKShader::SetLocation(int, const char*)
{
}

// Answers 0 for every name, so this base result does not tell whether the uniform exists.
int EKShader::GetParamLocation(const char*)
{
    return 0;
}

EKShaderParam* EKShader::GetParam(const char*)
{
    return nullptr;
}

// The setters by location return nothing, so a caller cannot notice that the base version dropped
// the value.
void EKShader::SetMatrix4f(int, float*)
{
}

void EKShader::SetMatrix3f(int, float*)
{
}

void EKShader::SetMatrix4fArray(int, float*, int)
{
}

void EKShader::SetFloat(int, float)
{
}

void EKShader::SetFloat2(int, float*)
{
}

void EKShader::SetFloat2(int, float, float)
{
}

void EKShader::SetFloat3(int, float*)
{
}

void EKShader::SetFloat3(int, float, float, float)
{
}

void EKShader::SetFloat4(int, float*)
{
}

void EKShader::SetFloat4(int, float, float, float, float)
{
}

void EKShader::SetFloat1Array(int, float*, int)
{
}

void EKShader::SetFloat2Array(int, float*, int)
{
}

void EKShader::SetFloat3Array(int, float*, int)
{
}

void EKShader::SetFloat4Array(int, float*, int)
{
}

void EKShader::SetInt(int, int)
{
}

void EKShader::SetInt2(int, int*)
{
}

void EKShader::SetInt2(int, int, int)
{
}

void EKShader::SetInt3(int, int*)
{
}

void EKShader::SetInt3(int, int, int, int)
{
}

void EKShader::SetInt4(int, int*)
{
}

void EKShader::SetInt4(int, int, int, int, int)
{
}

void EKShader::SetInt1Array(int, int*, int)
{
}

void EKShader::SetTexture(int, int, int)
{
}

void EKShader::SetTexture(int, int)
{
}

void EKShader::SetInvModelViewMatrix(float*)
{
}

// Does not forward to the float overload, so a derived class must override both. Overriding just
// one also hides the other for calls made through the derived type.
void EKShader::SetInvModelViewMatrix(const EKMatrix4d&)
{
}

void EKShader::SetModelViewMatrix(float*)
{
}

void EKShader::SetModelViewMatrix(const EKMatrix4d&)
{
}

void EKShader::SetMVPMatrix(float*)
{
}

void EKShader::SetMVPMatrix(const EKMatrix4d&)
{
}

void EKShader::SetColor(float, float, float, float)
{
}

} // namespace EKC
