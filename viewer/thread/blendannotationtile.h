// Alpha blend of an annotation tile over an image tile.
#pragma once

namespace KVR {

// In place over pBase (nSize × nSize pixels of 3 bytes, row-major, no padding), with pOverlay
// nSize × nSize pixels of 4 bytes in the same channel order: every channel becomes
// overlay × a / 255 + base × (255 − a) / 255, each quotient truncated, a the overlay's alpha.
// Null buffers change nothing.
void BlendAnnotationTile(unsigned char* pBase, const unsigned char* pOverlay, int nSize);

} // namespace KVR
