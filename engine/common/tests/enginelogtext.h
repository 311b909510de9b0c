// Reads the engine log of the current app-data folder, for tests that expect a log line.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "ekfile.h"

namespace CommonTestSupport {

// The whole engine log; empty when nothing was logged yet.
inline std::string EngineLogText()
{
    const EKC::EKString path = EKC::EKFile::GetSystemAppDataPath() + "/Orvanta/LogFile/Engine.log";
    std::ifstream in(path.Cstr(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace CommonTestSupport
