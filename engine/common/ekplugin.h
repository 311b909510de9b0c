// EKPlugin: the root of every accessor plug-in.
#pragma once

#include "ekstring.h"

namespace EKC {

// Root of the accessor plug-ins: the file extensions a plug-in serves and its kind tests.
// A plug-in library exports extern "C" EKPlugin* CreatePluginInstance(); callers own the
// objects it returns and delete them through the virtual destructor.
class EKPlugin
{
public:
    // Lower-case extensions with their leading dot; filled by each plug-in's constructor.
    EKStrings m_aExtNames;

    enum Type
    {
        UnknownPlugin = 0,
        VectorSourcePlugin = 1,
        RasterSourcePlugin = 2,
        FeatureDataAccessorPlugin = 3
    };

    EKPlugin() = default;
    EKPlugin(const EKPlugin&) = default;
    EKPlugin& operator=(const EKPlugin&) = default;

    // The virtual order below is part of every plug-in's binary interface; do not reorder.
    virtual EKString GetPuginName();
    virtual Type GetPluginType() const;
    virtual unsigned char IsDataSourcePlugin();
    virtual unsigned char IsVectorSourcePlugin();
    virtual unsigned char IsRasterSourcePlugin();
    virtual unsigned char IsFeatureDataAccessorPlugin();
    virtual ~EKPlugin();
};

// The factory every plug-in library exports.
typedef EKPlugin* (*EKCreatePluginInstanceFunc)();

} // namespace EKC
