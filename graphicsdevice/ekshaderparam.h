// EKShaderParam: one uniform of a GPU program, handed out by EKShader::GetParam.
#pragma once

namespace EKC {

// The API form holds the uniform's location; the caller frees it with Release.
class EKShaderParam
{
public:
    virtual ~EKShaderParam();

    virtual int GetHandle() = 0;
    virtual void Release() = 0;
    virtual void SetFloat(float v0) = 0;
    virtual void SetFloat2(float* values) = 0;
    virtual void SetFloat2(float v0, float v1) = 0;
    virtual void SetFloat3(float* values) = 0;
    virtual void SetFloat3(float v0, float v1, float v2) = 0;
    virtual void SetFloat4(float* values) = 0;
    virtual void SetFloat4(float v0, float v1, float v2, float v3) = 0;
    virtual void SetFloat2Array(float* values, int count) = 0;
    virtual void SetFloat3Array(float* values, int count) = 0;
    virtual void SetFloat4Array(float* values, int count) = 0;
    virtual void SetInt(int v0) = 0;
    virtual void SetInt2(int* values) = 0;
    virtual void SetInt2(int v0, int v1) = 0;
    virtual void SetInt3(int* values) = 0;
    virtual void SetInt3(int v0, int v1, int v2) = 0;
    virtual void SetInt4(int* values) = 0;
    virtual void SetInt4(int v0, int v1, int v2, int v3) = 0;
    virtual void SetMatrix(float* values) = 0;
    virtual void SetMatrixArray(float* values, int count) = 0;
    virtual void SetTexture(int unit, int texture) = 0;
    virtual void SetTexture(int unit) = 0;
};

} // namespace EKC
