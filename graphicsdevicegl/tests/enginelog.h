// EngineLog: what the engine log of this test process holds so far.
#pragma once

#include <string>

std::string ReadEngineLog();
size_t CountInEngineLog(const std::string& part);
