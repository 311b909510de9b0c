/*
 * Returns a render element's GPU names to the device that made them and corrects that device's
 * byte total.
 */
#include "ekvbo.h"

#include "ekgraphicsdevice.h"

namespace EKC {

void EKVBO::Release()
{
    // The final reset clears the device pointer too, so a second call deletes nothing.
    if (m_pGraphicsDevice)
    {
        m_pGraphicsDevice->DeleteVBO(m_nVertexBufferID);
        m_pGraphicsDevice->DeleteVBO(m_nNormalBufferID);
        m_pGraphicsDevice->DeleteVBO(m_nTexCoordBufferID);
        m_pGraphicsDevice->DeleteVBO(m_nIndexBufferID);
        m_pGraphicsDevice->DeleteVBO(m_nColorBufferID);
        // Converting each count before adding keeps the sum from wrapping at 32 bits.
        const float bytes = static_cast<float>(m_nVertexBufferBytes) + static_cast<float>(m_nNormalBufferBytes) +
                            static_cast<float>(m_nTexCoordBufferBytes) + static_cast<float>(m_nIndexBufferBytes) +
                            static_cast<float>(m_nColorBufferBytes);
        m_pGraphicsDevice->SetVBOBytes(m_pGraphicsDevice->GetVBOBytes() - bytes);
        m_pGraphicsDevice->DeleteList(static_cast<int>(m_nDisplayListID));
    }
    *this = EKVBO();
}

} // namespace EKC
