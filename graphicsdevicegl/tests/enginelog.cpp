/*
 * Rereads the whole log file for each query; a file that cannot be opened reads as empty text.
 */
#include "enginelog.h"

#include <fstream>
#include <sstream>

#include "ekfile.h"

std::string ReadEngineLog()
{
    std::ifstream in(EKC::EKFile::GetSystemAppDataPath().Str() + "/Orvanta/LogFile/Engine.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountInEngineLog(const std::string& part)
{
    std::string text = ReadEngineLog();
    size_t count = 0;
    // Advancing by one counts overlaps: "aa" is found twice in "aaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}
