/*
 * Blends a 4-byte overlay onto a 3-byte base in integer arithmetic.
 */
#include "thread/blendannotationtile.h"

#include <cstddef>

namespace KVR {

void BlendAnnotationTile(unsigned char* pBase, const unsigned char* pOverlay, int nSize)
{
    if (!pBase || !pOverlay || nSize <= 0)
        return;
    const size_t pixels = size_t(nSize) * size_t(nSize);
    for (size_t i = 0; i < pixels; ++i, pBase += 3, pOverlay += 4) {
        const unsigned a = pOverlay[3];
        // Overlay 200 over base 100 with alpha 128 gives 100 + 49 = 149.
        for (int c = 0; c < 3; ++c)
            pBase[c] = (unsigned char)(pOverlay[c] * a / 255 + pBase[c] * (255 - a) / 255);
    }
}

} // namespace KVR
