// Fuzzes the ZXQ package import: any bytes as a package, its gcm models written into a folder
// of this process that is emptied after every input (no cache description there).
#include <string>

#include "ekbacheimportzxqtocache.h"
#include "ekfile.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile package("pkg.zxq");
    static const EKC::EKString out = EKC::EKString(package.Path()) + ".out/";
    if (!package.Write(data, size))
        return 0;
    EKC::EKList<EKC::EKString> list;
    list.AddTail(EKC::EKString(package.Path()));
    EKC::EKBacheImportZXQToCache importer;
    importer.SetSrcPathList(&list);
    // The description's folder does not exist, so no cache is opened.
    importer.SetDestCacheFilePath(out + "none/c.gft");
    importer.Process();
    EKC::EKFile::RmDir(out);
    return 0;
}
