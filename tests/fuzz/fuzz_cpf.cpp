// Fuzzes compact file opening and entry reading.
#include "ektilestorage.h"
#include "fuzztempfile.h"

using namespace EKC;

// Opens the input as a compact file and reads entries from it only if it opened; input that does
// not open ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("input.cpf");
    if (!file.Write(data, size))
        return 0;
    EKTileStorage storage;
    if (!storage.Open(file.Path().c_str()))
        return 0;
    EKTileContent content;
    // The same content object takes all four reads, so a later read also meets whatever an earlier
    // one left in it.
    for (const char* name : {"a.zob", "b.zob", "", "root.zobi"})
        storage.ReadData(name, content);
    return 0;
}
