// EKBatchZOBImporter: ZOB model caches for a list of tile folders, and LOD model descriptions.
#pragma once

#include <cstdint>
#include <mutex>

#include "ekbuilderdataprocessor.h"
#include "ekstring.h"
#include "ekzobimporter.h"

namespace EKC {

class EKFeaturePageLODNodeDataAccessor;
class EKGeoModel;
class EKMarkup;

// Import runs one EKZOBImporter per source folder E with the batch's conversion settings, writing
// below <save>/<title of E>/, with an overall progress of its own and the item progress handed
// to each writer; a cancel reaches the writer at work. ObjConverterToZob turns a description of nested "folder" levels, each
// naming a model file, into one page-LOD ".zob" per level. Runs on the caller's thread;
// SetEscape may come from any thread.
class EKBatchZOBImporter : public EKBuilderDataProcessor, public EKZOBConversionSettings
{
public:
    EKBatchZOBImporter() = default;
    ~EKBatchZOBImporter() override = default;
    EKBatchZOBImporter(const EKBatchZOBImporter&) = delete;
    EKBatchZOBImporter& operator=(const EKBatchZOBImporter&) = delete;

    void AddSrcDir(const EKString& folder) { m_SrcDirs.Add(folder); }
    void RemoveAllSrcDir() { m_SrcDirs.RemoveAll(); }
    EKStrings& GetSrcDir() { return m_SrcDirs; }
    void SetSaveDir(const EKString& folder) { m_strSaveDir = folder; }
    EKString& GetSaveDir() { return m_strSaveDir; }

    // The progress function and user value of each writer.
    void SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData);

    // Sets the batch's flag and passes it to the writer at work.
    void SetEscape(unsigned char escape) override;

    // One cache per source folder; the sum of the writers' counts. Reports i/n with
    // "正在导入第<i+1>个数据..." before folder i and (1.0, "所有数据处理完成！") unless cancelled.
    uint64_t Import();

    // Converts a model description into page-LOD node files below destination (joined with
    // each model's path without a separator: pass it with a trailing "/"). False when no model
    // plug-in serves ".osgb", the description does not load, or a level's save failed.
    bool ObjConverterToZob(const EKString& description, const EKString& destination);
    // One "folder" level (the document on it) and its descendants; false when a save failed.
    bool FindModel(EKMarkup& document, EKFeaturePageLODNodeDataAccessor* plugin, const EKString& sourceBase,
                   double baseResolution, double baseRadius, const EKString& destinationBase);
    // Writes the level's page-LOD node as path (".osgb") through the plug-in, converts it to a
    // ".zob" beside it and deletes the ".osgb". False (nothing converted) when the save failed.
    bool SaveToZob(EKGeoModel* model, const EKString& path, EKFeaturePageLODNodeDataAccessor* plugin,
                   const EKStrings& childPaths, double, double threshold);

private:
    EKStrings m_SrcDirs;
    EKString m_strSaveDir;
    // Guards the pointer against a SetEscape from another thread while Import replaces writers.
    std::mutex m_writerMutex;
    EKZOBImporter* m_pCurrentWriter = nullptr;
    int64_t m_nItemUserData = 0;
    EKProgressInfoFunc m_pItemProgressFunc = nullptr;
};

} // namespace EKC
