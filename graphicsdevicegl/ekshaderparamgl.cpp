/*
 * Turns each uniform write into a call on EKShaderGLTookit with the location stored at
 * construction. Values and pointers pass straight through: nothing is cached, checked or reported
 * back here. A location has meaning just for the program it was looked up in, so a setter called
 * while another program is in use would address that program's uniform of the same number.
 */
#include "ekshaderparamgl.h"

#include "ekshadergltookit.h"

namespace EKC {

EKShaderParamGL::EKShaderParamGL(int location) : m_nLocation(location)
{
}

int EKShaderParamGL::GetHandle()
{
    return m_nLocation;
}

void EKShaderParamGL::Release()
{
    // The location belongs to the linked program and needs no freeing of its own; just this
    // wrapper goes.
    delete this;
}

void EKShaderParamGL::SetFloat(float v0)
{
    EKShaderGLTookit::SetFloat(m_nLocation, v0);
}

void EKShaderParamGL::SetFloat2(float* values)
{
    EKShaderGLTookit::SetFloat2(m_nLocation, values);
}

void EKShaderParamGL::SetFloat2(float v0, float v1)
{
    EKShaderGLTookit::SetFloat2(m_nLocation, v0, v1);
}

void EKShaderParamGL::SetFloat3(float* values)
{
    EKShaderGLTookit::SetFloat3(m_nLocation, values);
}

void EKShaderParamGL::SetFloat3(float v0, float v1, float v2)
{
    EKShaderGLTookit::SetFloat3(m_nLocation, v0, v1, v2);
}

void EKShaderParamGL::SetFloat4(float* values)
{
    EKShaderGLTookit::SetFloat4(m_nLocation, values);
}

void EKShaderParamGL::SetFloat4(float v0, float v1, float v2, float v3)
{
    EKShaderGLTookit::SetFloat4(m_nLocation, v0, v1, v2, v3);
}

void EKShaderParamGL::SetFloat2Array(float* values, int count)
{
    EKShaderGLTookit::SetFloat2Array(m_nLocation, values, count);
}

void EKShaderParamGL::SetFloat3Array(float* values, int count)
{
    EKShaderGLTookit::SetFloat3Array(m_nLocation, values, count);
}

void EKShaderParamGL::SetFloat4Array(float* values, int count)
{
    EKShaderGLTookit::SetFloat4Array(m_nLocation, values, count);
}

void EKShaderParamGL::SetInt(int v0)
{
    EKShaderGLTookit::SetInt(m_nLocation, v0);
}

void EKShaderParamGL::SetInt2(int* values)
{
    EKShaderGLTookit::SetInt2(m_nLocation, values);
}

void EKShaderParamGL::SetInt2(int v0, int v1)
{
    EKShaderGLTookit::SetInt2(m_nLocation, v0, v1);
}

void EKShaderParamGL::SetInt3(int* values)
{
    EKShaderGLTookit::SetInt3(m_nLocation, values);
}

void EKShaderParamGL::SetInt3(int v0, int v1, int v2)
{
    EKShaderGLTookit::SetInt3(m_nLocation, v0, v1, v2);
}

void EKShaderParamGL::SetInt4(int* values)
{
    EKShaderGLTookit::SetInt4(m_nLocation, values);
}

void EKShaderParamGL::SetInt4(int v0, int v1, int v2, int v3)
{
    EKShaderGLTookit::SetInt4(m_nLocation, v0, v1, v2, v3);
}

// Goes to the 4 x 4 upload, so values must hold 16 floats; the toolkit's 3 x 3 variant has no
// counterpart in this class.
void EKShaderParamGL::SetMatrix(float* values)
{
    EKShaderGLTookit::SetMatrix4f(m_nLocation, values);
}

void EKShaderParamGL::SetMatrixArray(float* values, int count)
{
    EKShaderGLTookit::SetMatrix4fArray(m_nLocation, values, count);
}

void EKShaderParamGL::SetTexture(int unit, int texture)
{
    EKShaderGLTookit::SetTexture(m_nLocation, unit, texture);
}

// No texture is passed, so the sampler reads whatever the caller has bound to that unit.
void EKShaderParamGL::SetTexture(int unit)
{
    EKShaderGLTookit::SetTexture(m_nLocation, unit);
}

} // namespace EKC
