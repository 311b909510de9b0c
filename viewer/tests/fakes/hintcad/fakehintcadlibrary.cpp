// The road-design library's eight exports over a script the test writes: the file named by
// ORV_FAKE_HINTCAD_SCRIPT holds the record count (int32) and the record bytes GetResultData
// copies. Each call is appended as one line to the file named by ORV_FAKE_HINTCAD_CALLS.
#include "dialog/kvrhintcadentrypoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::vector<char> ReadScript()
{
    std::vector<char> bytes;
    const char* path = std::getenv("ORV_FAKE_HINTCAD_SCRIPT");
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return bytes;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

void Record(const std::string& line)
{
    const char* path = std::getenv("ORV_FAKE_HINTCAD_CALLS");
    FILE* file = path ? std::fopen(path, "ab") : nullptr;
    if (!file)
        return;
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
}

} // namespace

extern "C" {

void InitPmFileEx(EKC::EKString path)
{
    Record("InitPmFileEx " + path.Str());
}

void InitPrjFileEx(EKC::EKString path)
{
    Record("InitPrjFileEx " + path.Str());
}

void InitSqxFileEx(EKC::EKString path)
{
    Record("InitSqxFileEx " + path.Str());
}

void CalculateStation(float interval)
{
    char text[64];
    std::snprintf(text, sizeof text, "CalculateStation %.9g", static_cast<double>(interval));
    Record(text);
}

void CalculatePlaneCoordinate()
{
    Record("CalculatePlaneCoordinate");
}

void CalculateHeight()
{
    Record("CalculateHeight");
}

void GetResultLength(int32_t* count)
{
    Record("GetResultLength");
    const std::vector<char> script = ReadScript();
    *count = 0;
    if (script.size() >= sizeof(int32_t))
        std::memcpy(count, script.data(), sizeof(int32_t));
}

// Copies every scripted record, whatever count was reported: as a library that miscounts would.
void GetResultData(void* buffer)
{
    Record("GetResultData");
    const std::vector<char> script = ReadScript();
    if (script.size() > sizeof(int32_t))
        std::memcpy(buffer, script.data() + sizeof(int32_t), script.size() - sizeof(int32_t));
}

} // extern "C"

static_assert(std::is_same<decltype(&InitPmFileEx), KVR::HintCADInitFileFunc>::value, "InitPmFileEx");
static_assert(std::is_same<decltype(&CalculateStation), KVR::HintCADCalculateStationFunc>::value, "CalculateStation");
static_assert(std::is_same<decltype(&CalculateHeight), KVR::HintCADCalculateFunc>::value, "CalculateHeight");
static_assert(std::is_same<decltype(&GetResultLength), KVR::HintCADGetResultLengthFunc>::value, "GetResultLength");
static_assert(std::is_same<decltype(&GetResultData), KVR::HintCADGetResultDataFunc>::value, "GetResultData");
