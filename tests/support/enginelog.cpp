/*
 * Reads the engine's log file afresh on each call and counts text in it, so a count covers what is
 * on disk at that moment.
 */
#include "enginelog.h"

#include "ekfile.h"

namespace TestSupport {

std::string EngineLogText()
{
    const EKC::EKString path = EKC::EKFile::GetSystemAppDataPath() + "/Orvanta/LogFile/Engine.log";
    std::string text;
    EKC::EKFile::ReadAll(path, text);
    return text;
}

size_t CountInEngineLog(const std::string& part)
{
    const std::string text = EngineLogText();
    size_t count = 0;
    // Advancing by one character counts overlapping matches: "aa" occurs three times in "aaaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

} // namespace TestSupport
