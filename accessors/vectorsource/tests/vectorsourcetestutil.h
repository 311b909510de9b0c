// Shared pieces of the vector-source tests: the test plug-ins and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ekplugin.h"
#include "ekstring.h"
#include "ekvectorsource.h"

namespace VectorSourceTest {

// A plug-in found by extension as the callers find it, with its vector view (null when the
// plug-in is missing or is no vector source).
struct FoundSource
{
    std::unique_ptr<EKC::EKPlugin> plugin;
    EKC::EKVectorSource* source = nullptr;
};

FoundSource FindSource(const char* ext);

// A value the test reader library exports ("FakeVectorReaderReadCalls", ...); -1 when the
// library is not loaded.
int ReaderCounter(const char* function);

// Points the plug-in manager at the test plug-ins and gives each test an empty folder.
class VectorSourceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path of name in the test's folder.
    EKC::EKString PathOf(const char* name) const;
    // Writes text to name in the test's folder and answers the full path.
    EKC::EKString WriteFile(const char* name, const std::string& text) const;
    static std::string ReadFile(const EKC::EKString& path);

private:
    QTemporaryDir m_dir;
};

} // namespace VectorSourceTest
