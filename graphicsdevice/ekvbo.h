// EKVBO: the GPU buffers and display list a device made for one render element.
#pragma once

#include <cstdint>

namespace EKC {

class EKGraphicsDevice;

// Buffer names and uploaded byte counts per array, the device that made them, and flags that
// tell the device which arrays changed since their upload. Copies copy every field.
class EKVBO
{
public:
    EKVBO() = default;

    unsigned char IsUseVBO() const { return m_bUseVBO; }
    void SetUseVBO(unsigned char use) { m_bUseVBO = use; }
    unsigned char IsVexticesNeedUpdate() const { return m_bVexticesNeedUpdate; }
    void SetVexticesNeedUpdate(unsigned char update) { m_bVexticesNeedUpdate = update; }
    unsigned char IsNormalsNeedUpdate() const { return m_bNormalsNeedUpdate; }
    void SetNormalsNeedUpdate(unsigned char update) { m_bNormalsNeedUpdate = update; }
    unsigned char IsTexCoordsNeedUpdate() const { return m_bTexCoordsNeedUpdate; }
    void SetTexCoordsNeedUpdate(unsigned char update) { m_bTexCoordsNeedUpdate = update; }
    unsigned char IsIndexesNeedUpdate() const { return m_bIndexesNeedUpdate; }
    void SetIndexesNeedUpdate(unsigned char update) { m_bIndexesNeedUpdate = update; }
    unsigned char IsColorsNeedUpdate() const { return m_bColorsNeedUpdate; }
    void SetColorsNeedUpdate(unsigned char update) { m_bColorsNeedUpdate = update; }
    // The device records itself before it binds buffers.
    void SetGraphicsDevice(EKGraphicsDevice* device) { m_pGraphicsDevice = device; }
    EKGraphicsDevice* GetGraphicsDevice() const { return m_pGraphicsDevice; }

    // Gives the buffers and the display list back to the device that made them (lowering its
    // VBO byte total) and returns to the construction state.
    void Release();

    uint32_t m_nVertexBufferID = 0;
    uint32_t m_nVertexBufferBytes = 0;
    uint32_t m_nTexCoordBufferID = 0;
    uint32_t m_nTexCoordBufferBytes = 0;
    uint32_t m_nNormalBufferID = 0;
    uint32_t m_nNormalBufferBytes = 0;
    uint32_t m_nIndexBufferID = 0;
    uint32_t m_nIndexBufferBytes = 0;
    uint32_t m_nColorBufferID = 0;
    uint32_t m_nColorBufferBytes = 0;
    uint32_t m_nDisplayListID = 0;
    EKGraphicsDevice* m_pGraphicsDevice = nullptr;
    unsigned char m_bUseVBO = 1;
    unsigned char m_bVexticesNeedUpdate = 1;
    unsigned char m_bNormalsNeedUpdate = 1;
    unsigned char m_bTexCoordsNeedUpdate = 1;
    unsigned char m_bIndexesNeedUpdate = 1;
    unsigned char m_bColorsNeedUpdate = 1;
};

} // namespace EKC
