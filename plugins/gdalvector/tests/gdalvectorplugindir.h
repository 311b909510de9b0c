// Points the plug-in manager at the test plug-in folder for one test.
#pragma once

#include <gtest/gtest.h>

#include "ekfile.h"
#include "ekpluginmanager.h"

namespace GdalVectorTest {

// The fake ".kml", ".zgd" and ".dwg" writers and a link to the real plug-in.
class WithTestPlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "testplugins-gdalvector/");
    }
    void TearDown() override { EKC::m_gPluginManager.SetPluginDir(""); }
};

} // namespace GdalVectorTest
