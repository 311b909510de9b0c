// The fixture of the globe data tests: the fake accessor plug-ins and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "ekstring.h"
#include "tempappdata.h"

namespace GlobeTest {

// Points the plug-in manager at build/bin/testplugins-globe/ (".fakevec"/".kml" features,
// ".fakeras" rasters) and the engine log at a fresh app-data folder.
class GlobeDataFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path of name in the test's folder.
    EKC::EKString PathOf(const std::string& name) const;
    // Writes text to name (folders created) and answers the full path.
    EKC::EKString WriteFile(const std::string& name, const std::string& text) const;
    static std::string ReadFile(const EKC::EKString& path);

    // Files the fake vector writer has written in this process.
    static int FakeVectorWrites();

private:
    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
};

} // namespace GlobeTest
