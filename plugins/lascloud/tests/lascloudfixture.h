// The fixture of the point-cloud tests: a temporary folder and app-data folder (for the log).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ekgeomodel.h"
#include "eklascloudplugin.h"
#include "eksimplemesh.h"
#include "tempappdata.h"

class LasCloudTest : public testing::Test
{
protected:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    // The model's first mesh, or null.
    static const EKC::EKSimpleMesh* PointMesh(const EKC::EKGeoModel& model) { return model.GetMesh(0); }
    // The RGBA value the plug-in stores for a colour.
    static uint32_t Rgba(float red, float green, float blue)
    {
        return EKC::EKColor3(red, green, blue, 1.0f).GetAsRGBA();
    }

    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
    EKC::EKLasCloudPlugin m_plugin;
};
