// Fuzzes the reader of saved download tasks.
#include <QByteArray>

#include "model/kvrdownloadtaskfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KVR::KVRDownloadTaskFile task =
        KVR::KVRDownloadTaskFile::Parse(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    // Writing the sum to a volatile keeps the compiler from dropping the getters' results as
    // unused.
    volatile int sink = task.IsTerrain() + task.Level() + task.Type();
    (void)sink;
    return 0;
}
