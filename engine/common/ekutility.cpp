/*
 * Mostly self-contained helpers. The display dpi is the one shared state, held in atomics so that
 * it can be updated while other threads scale sizes.
 */
#include "ekutility.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "ekfile.h"

namespace EKC {

namespace {
std::atomic<double> g_dpiX{96.0};
std::atomic<double> g_dpiY{96.0};
const char kXmlHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
} // namespace

double EKUtility::ComputeDevSize(double v, int axis)
{
    // At 144 dpi a size of 10 becomes 15. An axis other than 1 counts as horizontal.
    return v * (axis == 1 ? g_dpiY.load() : g_dpiX.load()) / 96.0;
}

void EKUtility::UpdateDevDPIScale(float dpiX, float dpiY)
{
    // Each axis is tested alone, so a bad value for one keeps its old dpi while the other is
    // updated.
    if (dpiX > 0.0f)
        g_dpiX = dpiX;
    if (dpiY > 0.0f)
        g_dpiY = dpiY;
}

EKString EKUtility::GetValidHashKey(const EKString& text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (EKint i = 0; i < text.GetLength(); ++i)
    {
        // Without the cast, a signed char above 127 would be sign-extended and disturb the upper
        // bits of the hash.
        hash ^= (unsigned char)text.GetAt(i);
        hash *= 0x100000001b3ULL;
    }
    char buf[17];
    std::snprintf(buf, sizeof(buf), "%016llx", (unsigned long long)hash);
    return EKString(buf);
}

EKString EKUtility::GetKMZFileTempDir(const EKString& kmzPath)
{
    // Hashing the whole path keeps files of the same name from different folders apart.
    return EKFile::GetSystemAppDataPath() + "/Orvanta/Temp/KMZ/" + GetValidHashKey(kmzPath) + "/" +
           EKFile::GetTitle(kmzPath);
}

EKString EKUtility::GetDefaultXmlFileHeader()
{
    return EKString(kXmlHeader);
}

EKString EKUtility::GetXmlFileHeader()
{
    return EKString(kXmlHeader);
}

EKString EKUtility::DefaultToCharsetString(const EKString& text, int /*charset*/)
{
    return text;
}

EKString EKUtility::UTF8ToDefaultString(const EKString& text)
{
    return text;
}

EKString EKUtility::DefaultToUTF8String(const EKString& text)
{
    return text;
}

EKString EKUtility::DeleteCDATATag(const EKString& text)
{
    EKString out(text);
    out.Replace("<![CDATA[", "");
    out.Replace("]]>", "");
    return out;
}

uint64_t EKUtility::GetTickCount()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000ULL + (uint64_t)ts.tv_nsec / 1000000ULL;
}

} // namespace EKC
