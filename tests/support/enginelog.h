// What the engine log of the current app-data folder holds, for tests that expect a log line.
#pragma once

#include <cstddef>
#include <string>

namespace TestSupport {

// The whole engine log; empty when nothing was logged yet.
std::string EngineLogText();

// How often part occurs in the engine log.
size_t CountInEngineLog(const std::string& part);

} // namespace TestSupport
