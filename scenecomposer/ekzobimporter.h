// EKZOBImporter: turns a folder tree of scene-graph model tiles into a ZOB model cache.
#pragma once

#include <cstdint>
#include <vector>

#include "ekbbox.h"
#include "ekbuilderdataprocessor.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "ektilestorage.h"
#include "ekzobconversionsettings.h"

namespace EKC {

class EKMarkup;

// Converts every ".osgb"/".osg" file below the source folder through the model plug-in into a
// ".zob" (".zobz" zipped) node file mirrored below the save folder D, or packs the node files
// into D + title + ".cpf" (CompactFile), then writes D/<title>.zfp and its JSON twin, placed by
// the tile set's "metadata.xml". Packed node files are deleted only once the compact file is
// committed; when it cannot be, they stay and the description lists them as files. Runs on the
// caller's thread; SetEscape(true) from any thread stops the walk (the descriptions are still
// written).
class EKZOBImporter : public EKBuilderDataProcessor, public EKZOBConversionSettings
{
public:
    EKZOBImporter() = default;
    ~EKZOBImporter() override = default;
    EKZOBImporter(const EKZOBImporter&) = delete;
    EKZOBImporter& operator=(const EKZOBImporter&) = delete;

    void SetSrcDir(const EKString& folder) { m_strSrcDir = folder; }
    void SetSaveDir(const EKString& folder) { m_strSaveDir = folder; }

    // Converts the source tree and writes the descriptions; the number of model files reached
    // (converted or not). Reports done/total per model and (1.0, "") at the end.
    uint64_t Import();
    // Converts one model file through the plug-in of its extension; false when there is no
    // such plug-in or the conversion failed. In CompactFile storage the node file is packed.
    bool ConvertFile(const EKString& destination, const EKString& source);

    // The box in degrees of a box in metres east, north and up of position (longitude,
    // latitude), each corner's longitude scaled with the cosine of that corner's own latitude.
    static EKBBox CalcBounds(const EKPoint2d& position, const EKBBox& box);

private:
    uint64_t GetFolderFileNum(const EKString& folder);
    void RecurseCovert(const EKString& folder, uint64_t total, uint64_t& done);
    // Packs a converted node file into the compact file (kept on disk until the commit).
    void PackNodeFile(const EKString& nodeFile, const EKString& source);
    // Commits the compact file, then removes the packed node files and the folders made for them.
    void FinishCompactFile();
    void GenerateConfigFile();
    void GenerateJSON(const EKString& configPath);
    void TraversaFile(const EKString& configPath, const EKString& saveFolder, const EKString& sourceFolder,
                      EKMarkup& markup, EKBBox& box);
    bool IsPacking() const { return m_eStorageType == CompactFile && !m_bCompactFailed; }

    EKString m_strSrcDir;
    EKString m_strSaveDir;
    EKTileStorage m_TileStorage;

    // CompactFile bookkeeping of one Import.
    bool m_bCompactFailed = false;
    std::vector<EKString> m_PackedFiles;
    // Folders made below the save folder for node files, in the order they were made.
    std::vector<EKString> m_CreatedFolders;
    // Keys of the packed root nodes and the sources they came from, in walk order.
    std::vector<EKString> m_RootKeys;
    std::vector<EKString> m_RootSources;
};

// Text as a JSON string body: '"', '\\' and control characters escaped.
EKString EscapeJSONText(const EKString& text);

} // namespace EKC
