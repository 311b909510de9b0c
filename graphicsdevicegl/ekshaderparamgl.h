// EKShaderParamGL: one uniform location of a GL program.
#pragma once

#include "ekshaderparam.h"

namespace EKC {

// The setters act on the program in use; Release deletes the object.
class EKShaderParamGL : public EKShaderParam
{
public:
    // Takes the location as it is; the program is not stored, so nothing here can tell when the
    // two no longer belong together.
    explicit EKShaderParamGL(int location);

    int GetHandle() override;
    // Ends in delete this: the object must come from new, be released once, and not be touched
    // afterwards.
    void Release() override;
    void SetFloat(float v0) override;
    void SetFloat2(float* values) override;
    void SetFloat2(float v0, float v1) override;
    void SetFloat3(float* values) override;
    void SetFloat3(float v0, float v1, float v2) override;
    void SetFloat4(float* values) override;
    void SetFloat4(float v0, float v1, float v2, float v3) override;
    void SetFloat2Array(float* values, int count) override;
    void SetFloat3Array(float* values, int count) override;
    void SetFloat4Array(float* values, int count) override;
    void SetInt(int v0) override;
    void SetInt2(int* values) override;
    void SetInt2(int v0, int v1) override;
    void SetInt3(int* values) override;
    void SetInt3(int v0, int v1, int v2) override;
    void SetInt4(int* values) override;
    void SetInt4(int v0, int v1, int v2, int v3) override;
    // Carries a 4 x 4 matrix, unlike the vector setters, whose names give their component count.
    void SetMatrix(float* values) override;
    void SetMatrixArray(float* values, int count) override;
    void SetTexture(int unit, int texture) override;
    void SetTexture(int unit) override;

private:
    // Fixed by the constructor; no setter changes it, and GetHandle returns it unchanged.
    int m_nLocation;
};

} // namespace EKC
