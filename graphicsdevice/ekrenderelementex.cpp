/*
 * Frees an element's GPU buffers; the slots are nulled so that a second Release deletes nothing.
 */
#include "ekrenderelementex.h"

#include "bufferobject.h"

namespace EKC {

EKRenderElementEx::~EKRenderElementEx()
{
    Release();
}

void EKRenderElementEx::Release()
{
    for (VertexBuffer*& buffer : m_pVertexBuffers)
    {
        delete buffer;
        buffer = nullptr;
    }
    delete m_pIndexBuffer;
    m_pIndexBuffer = nullptr;
}

} // namespace EKC
