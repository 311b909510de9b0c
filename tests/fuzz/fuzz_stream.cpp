// Fuzzes the binary stream readers (numbers, strings, byte arrays, materials) over a memory
// stream and a file stream of the same bytes, which must read alike, and the text line reader.
// Input: a count c, c operation bytes, then the stream's bytes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ekfstdio.h"
#include "ekfstream.h"
#include "ekmaterial.h"
#include "ekmemstream.h"
#include "fuzztempfile.h"

using namespace EKC;

namespace {

// One number read from the stream, as text after its tag.
template <typename T>
std::string Number(EKStream& stream, char tag)
{
    T v{};
    stream >> v;
    return tag + std::to_string(v);
}

// What the operations read, one line each, failures included.
std::string Run(EKStream& stream, const uint8_t* ops, size_t nOps)
{
    std::string seen;
    for (size_t i = 0; i < nOps; ++i)
    {
        const int arg = ops[i] >> 3;
        switch (ops[i] & 7)
        {
        case 0:
        {
            EKString s;
            stream >> s;
            seen += "s" + s.Str();
            break;
        }
        case 1:
            seen += Number<unsigned char>(stream, 'b');
            break;
        case 2:
            seen += Number<short>(stream, 'h');
            break;
        case 3:
            seen += Number<unsigned long long>(stream, 'q');
            break;
        case 4:
            seen += Number<double>(stream, 'd');
            break;
        case 5:
        {
            std::vector<unsigned char> bytes(size_t(arg) * 3 + 1);
            const uint64_t n = stream.Load(bytes.data(), bytes.size());
            seen += "a" + std::string(bytes.begin(), bytes.begin() + n);
            break;
        }
        case 6:
        {
            const uint64_t length = stream.GetLength();
            const uint64_t position = length == 0 ? 0 : (uint64_t(arg) * 7) % (length + 1);
            seen += "p" + std::to_string(stream.SetPosition(position)) + std::to_string(stream.GetPosition());
            break;
        }
        default:
        {
            EKMaterial material;
            seen += "m" + std::to_string(material.Load(stream));
            break;
        }
        }
        seen += stream.IsFailed() ? "!\n" : "\n";
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("stream.bin");
    if (size == 0)
        return 0;
    const size_t nOps = std::min<size_t>(data[0], size - 1);
    const uint8_t* ops = data + 1;
    std::vector<uint8_t> bytes(data + 1 + nOps, data + size);
    if (bytes.empty() || !file.Write(bytes.data(), bytes.size()))
        return 0;

    EKMemStream memory;
    EKFStream disk;
    if (!disk.Open(EKString(file.Path()), EKStreamRead))
        return 0;
    if (!memory.Open(bytes.data(), bytes.size(), EKStreamRead) || Run(memory, ops, nOps) != Run(disk, ops, nOps))
        std::abort();

    EKFStdio text;
    if (text.Open(EKString(file.Path()), EKStreamRead))
    {
        // Every line takes at least one byte.
        for (size_t line = 0; !text.IsEOF(); ++line)
        {
            if (line > bytes.size())
                std::abort();
            text.ReadLine();
        }
    }
    return 0;
}
