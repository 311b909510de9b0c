// A fake cloud with one logged-in user, for the cloud browser's widgets and tools.
#pragma once

#include "tool/kvrcloudservicetool.h"
#include "tool/kvronlinesettings.h"

#include "fakecloud.h"

#include <gtest/gtest.h>

class CloudFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KVR::KVROnlineSettings::SetValueForTest("Servers/WebServer", cloud.BaseUrl());
        KVR::KVROnlineSettings::SetValueForTest("TimeOuts/Request", 5000);
        KVR::KVROnlineSettings::SetValueForTest("TimeOuts/Login", 5000);
        TestSupport::FakeCloudAccount account;
        account.account = "13800000000";
        account.password = "secret";
        user = cloud.AddAccount(account);
        root = cloud.AddNode(user, "KVRRoot", KVR::KVRCloudLayerFolder);
        ASSERT_TRUE(tool.LoginLegacy(account.account, account.password));
    }
    void TearDown() override { KVR::KVROnlineSettings::Reload(); }

    // The user's layer folder, A in it and B in A.
    void AddLayerFolders()
    {
        layers = cloud.AddNode(root, "KVRLayer", KVR::KVRCloudLayerFolder);
        a = cloud.AddNode(layers, "A", KVR::KVRCloudLayerFolder);
        b = cloud.AddNode(a, "B", KVR::KVRCloudLayerFolder);
    }
    // Requests of one cloud action so far.
    int Count(const char* action) const { return cloud.RequestsOf(action).size(); }

    TestSupport::FakeCloud cloud;
    QString user;
    QString root;
    QString layers, a, b; // set by AddLayerFolders
    KVR::KVRCloudServiceTool tool;
};
