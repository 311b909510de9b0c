// CommonSmoke: proves the engine's Common library loads and knows where it lives.
#include <cstdio>

#include "ekfile.h"

int main()
{
    using EKC::EKFile;
    std::printf("Orvanta engine %s\n", EKFile::GetProductVersion().Cstr());
    std::printf("Common module folder: %s\n", EKFile::GetModulePath("Common").Cstr());
    std::printf("App data folder: %s\n", EKFile::GetSystemAppDataPath().Cstr());
    return 0;
}
