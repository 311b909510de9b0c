// Writes the seed inputs of the ".zrp" fuzz target into the folder named on the command line:
// small whole pyramids of each tile type and damaged ones. Run by hand when the layout changes.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "zrpwriter.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

// The colour carries the item's indices, so neighbouring blobs differ. Levels 4 and 5 give red 160
// and 200, which still fit in a byte.
Bytes SmallPng(int level, int row, int col)
{
    return PngTile((unsigned char)(level * 40), (unsigned char)row, (unsigned char)col, 4);
}

Bytes SmallZmq(int level, int row, int col)
{
    return ZmqTile(4, [=](int x, int y, unsigned char bgra[4]) {
        bgra[0] = (unsigned char)(x + col);
        bgra[1] = (unsigned char)(y + row);
        bgra[2] = (unsigned char)level;
        // An alpha below 255 makes the encoder keep the PNG inside the tile.
        bgra[3] = 128;
    });
}

// All samples of a tile share one height. The scale of 4 turns the half steps into whole numbers
// for the 16-bit samples: tile (3, 5) has height 5.5 and is stored as 22.
Bytes FlatBag(int level, int bagRow, int bagCol)
{
    return TerrainBag(level, bagRow, bagCol, 4, 4, 4.0f, [](int, int row, int col, int, int) { return row + col * 0.5; });
}

} // namespace

// Returns 2 for a wrong command line, 1 when a file could not be written and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const ZrpWriter png(EKTFT_PNG, 1, 1, EKRect2d(100.0, 32.0, 112.0, 20.0), 4, 5);
    const ZrpWriter zmq(EKTFT_ZMQ, 1, 1, EKRect2d(100.0, 32.0, 112.0, 20.0), 5, 5);
    const ZrpWriter terrain(EKTFT_ZBZ, 4, 4, EKRect2d(100.0, 40.0, 130.0, 20.0), 3, 4);

    ZrpDamage shortIndex;
    // The stored index size is 12 bytes too small, while the index itself is still written in
    // full.
    shortIndex.indexEntriesDelta = -1;
    ZrpDamage cut;
    // Ends the file 40 bytes into the blobs, leaving the index complete.
    cut.truncateTo = int64_t(png.IndexEnd()) + 40;
    ZrpDamage pastEnd;
    pastEnd.editEntry = [](int, int, int, uint64_t& offset, uint32_t&) { offset += 1u << 20; };
    ZrpDamage hugeLength;
    hugeLength.editEntry = [](int, int, int, uint64_t&, uint32_t& length) { length = 0xFFFFFFFFu; };
    ZrpDamage shiftedBags;
    shiftedBags.editEntry = [](int, int, int, uint64_t& offset, uint32_t& length) {
        // The length is unsigned, so taking 8 from an empty entry would wrap to 4,294,967,288.
        if (length > 8)
        {
            offset += 8;
            length -= 8;
        }
    };
    // Only the header bytes are replaced, over a finished file. Setting the end level on the
    // writer instead would make it lay out an index for all those levels.
    Bytes badLevels = png.Make(SmallPng);
    {
        EKZRPHeader header = png.Header();
        header.SetEndLevel(1000000);
        const Bytes head = HeaderBytes(header);
        std::memcpy(badLevels.data(), head.data(), head.size());
    }

    // The chain stops at the first failed write, so later seeds are then not written.
    bool ok = png.Write(dir + "png.zrp", SmallPng) && zmq.Write(dir + "zmq.zrp", SmallZmq) &&
              terrain.Write(dir + "terrain.zrp", FlatBag) &&
              png.Write(dir + "short-index.zrp", SmallPng, shortIndex) &&
              png.Write(dir + "cut-blobs.zrp", SmallPng, cut) &&
              png.Write(dir + "entries-past-end.zrp", SmallPng, pastEnd) &&
              terrain.Write(dir + "huge-lengths.zrp", FlatBag, hugeLength) &&
              terrain.Write(dir + "shifted-bags.zrp", FlatBag, shiftedBags) &&
              WriteBytes(dir + "end-level-1000000.zrp", badLevels);
    return ok ? 0 : 1;
}
