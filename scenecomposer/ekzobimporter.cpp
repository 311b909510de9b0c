/*
 * Walks a source folder tree, has a plug-in turn the model files it finds into node files at
 * mirrored places under the save folder, and describes the result in a .zfp and a .json. Import
 * drives the steps: it counts the models, lets RecurseCovert convert them, settles the compact
 * file and then writes the descriptions. The steps share m_bCompactFailed: once it is set,
 * IsPacking turns false, later nodes stay plain files and the description lists files instead of
 * keys. FinishCompactFile therefore has to run before GenerateConfigFile, and GenerateJSON reads
 * back the .zfp saved just before it.
 */
#include "ekzobimporter.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekmarkup.h"
#include "ekmodelaccessorlookup.h"
#include "ekmodelposition.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Metres along half the equator, that is 180 degrees, so one degree is about 111319.49 m;
// CalcBounds uses the ratio to turn metres into degrees.
constexpr double kHalfEquator = 20037508.342789244;
// The order is a priority: TraversaFile lists the first of these that exists and ignores the
// others.
const char* const kNodeExts[] = {".zob", ".zobz", ".zobi", ".zozi"};

// Lets callers append exactly one "/" whether or not the folder was given with one. A path made of
// separators alone becomes empty.
EKString WithoutTrailingSeparators(const EKString& path)
{
    std::string s = path.Str();
    while (!s.empty() && (s.back() == '/' || s.back() == '\\'))
        s.pop_back();
    return EKString(s);
}

bool IsModelExt(const EKString& ext)
{
    return ext.CompareNoCase(".osgb") == 0 || ext.CompareNoCase(".osg") == 0;
}

void Report(EKProgressInfoFunc func, int64_t userData, double fraction)
{
    if (func != nullptr)
        func(userData, fraction, EKString());
}

// The child's text, searched from the first child of the current level.
bool FindChild(EKMarkup& markup, const char* name, EKString& text)
{
    // FindElem moves on from the current element, so without the reset a child that lies before
    // the last one found would be missed. On failure text keeps its old value.
    markup.ResetMainPos();
    if (!markup.FindElem(name))
        return false;
    text = markup.GetData();
    return true;
}

} // namespace

EKString EscapeJSONText(const EKString& text)
{
    std::string out;
    for (const char c : text.Str())
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
            // hence below 0x20, and would be escaped instead of copied through.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += code;
            }
            else
                out += c;
        }
    }
    return EKString(out);
}

uint64_t EKZOBImporter::Import()
{
    const EKString source = WithoutTrailingSeparators(m_strSrcDir);
    const EKString title = EKFile::GetTitle(source);
    // The bookkeeping belongs to one run; leftovers of an earlier Import would list its root nodes
    // again and delete its files.
    m_bCompactFailed = false;
    m_PackedFiles.clear();
    m_CreatedFolders.clear();
    m_RootKeys.clear();
    m_RootSources.clear();
    if (m_eStorageType == CompactFile)
    {
        // This overwrites the option itself, so the setting stays 0 for later runs as well.
        m_nImgSaveType = 0;
        if (!EKFile::IsExist(m_strSaveDir))
            EKFile::MkDir(m_strSaveDir);
        // A failed Create is not fatal: IsPacking is then false from the start and the models are
        // converted to plain node files. FinishCompactFile builds this same path again, so the two
        // must change together.
        m_bCompactFailed = !m_TileStorage.Create(m_strSaveDir + title + ".cpf", EKString());
    }

    // Counted before the walk because each progress report needs the total as its divisor.
    const uint64_t total = GetFolderFileNum(m_strSrcDir);
    uint64_t done = 0;
    RecurseCovert(source, total, done);
    if (m_eStorageType == CompactFile)
        FinishCompactFile();
    GenerateConfigFile();
    Report(m_pProgressFunc, m_nUserData, 1.0);
    return done;
}

// Recognises folders and models by the same tests as RecurseCovert. The two must stay alike, or
// the progress fraction would not end at 1.
uint64_t EKZOBImporter::GetFolderFileNum(const EKString& folder)
{
    uint64_t count = 0;
    const EKStrings entries = EKFile::FindFileExtPaths(WithoutTrailingSeparators(folder) + "/", "*.*");
    for (EKint i = 0; i < entries.GetSize(); ++i)
    {
        const EKString ext = EKFile::GetExt(entries[i]);
        // An entry without an extension is taken for a folder.
        if (ext.IsEmpty())
            count += GetFolderFileNum(entries[i]);
        else if (IsModelExt(ext))
            ++count;
    }
    return count;
}

void EKZOBImporter::RecurseCovert(const EKString& folder, uint64_t total, uint64_t& done)
{
    const EKStrings entries = EKFile::FindFileExtPaths(WithoutTrailingSeparators(folder) + "/", "*.*");
    for (EKint i = 0; i < entries.GetSize(); ++i)
    {
        // Checked before every entry, so a stop takes effect after the current model. A nested
        // call that returns here leaves its caller to meet the same check at its next entry.
        if (IsEscape())
            return;
        const EKString& entry = entries[i];
        const EKString ext = EKFile::GetExt(entry);
        if (ext.IsEmpty())
        {
            RecurseCovert(WithoutTrailingSeparators(entry) + "/", total, done);
            continue;
        }
        if (!IsModelExt(ext))
            continue;
        // The relative path carries the folder structure over: Tile_1/Tile_1.osgb below the source
        // becomes Tile_1/Tile_1.zob below the save folder.
        const EKString relative = EKFile::GetRelativePath(m_strSrcDir, entry, true);
        const EKString absolute = EKFile::GetAbsolutePath(m_strSaveDir, relative);
        const EKString destination = EKFile::ChangeExt(absolute, m_bZipCompress ? ".zobz" : ".zob");
        const EKString destFolder = WithoutTrailingSeparators(EKFile::GetDir(destination));
        if (IsPacking())
        {
            // Remembered deepest last, so that they can be removed deepest first after packing.
            std::vector<EKString> missing;
            // Climbs from the destination until a folder exists, which must happen before MkDir
            // creates them. If Data and Data/Tile_1 are both missing, the climb meets Data/Tile_1
            // first, and inserting at the front yields Data, Data/Tile_1.
            for (EKString f = destFolder; !f.IsEmpty() && !EKFile::IsExist(f);
                 f = WithoutTrailingSeparators(EKFile::GetDir(f)))
                missing.insert(missing.begin(), f);
            m_CreatedFolders.insert(m_CreatedFolders.end(), missing.begin(), missing.end());
        }
        EKFile::MkDir(destFolder);
        // The result is not looked at: a model that fails still counts as reached and the walk
        // goes on.
        ConvertFile(destination, entry);
        ++done;
        Report(m_pProgressFunc, m_nUserData, double(done) / double(total));
    }
}

bool EKZOBImporter::ConvertFile(const EKString& destination, const EKString& source)
{
    std::unique_ptr<EKFeatureDataAccessor> plugin = FindModelAccessor(EKFile::GetExt(source));
    if (!plugin)
        return false;
    const bool converted = plugin->ConvertToZOB(destination, source, m_nImgSaveType, m_bJPGRecompress, m_fJPGRecRatio,
                                                m_bDXTCompress, m_bZipCompress, m_bIndexCreated) != 0;
    // A packing failure does not change the result, since the node file itself exists; it is
    // passed on through m_bCompactFailed.
    if (converted && IsPacking())
        PackNodeFile(destination, source);
    return converted;
}

// Reads the whole node file into memory and stores it under its file name. The file stays on disk,
// because the compact file can still fail later.
void EKZOBImporter::PackNodeFile(const EKString& nodeFile, const EKString& source)
{
    EKFStream stream;
    EKTileContent content;
    bool packed = stream.Open(nodeFile, 3, 8192);
    if (packed)
    {
        const uint64_t length = stream.GetLength();
        content.GetBytes().resize(size_t(length));
        // A short read counts as a failure, so a truncated node never enters the compact file.
        packed = stream.Load(content.GetBytes().data(), length) == length;
        stream.Close();
    }
    const EKString key = EKFile::GetName(nodeFile);
    if (!packed || !m_TileStorage.SaveData(key, content))
    {
        EKFile::WriteLogInfo("EKZOBImporter: %s could not be packed", nodeFile.Cstr());
        // Ends packing for the rest of the run, as ConvertFile asks IsPacking before each node.
        m_bCompactFailed = true;
        return;
    }
    // Noted only after SaveData succeeded; FinishCompactFile deletes exactly the files in this
    // list.
    m_PackedFiles.push_back(nodeFile);
    // A tile's root node is named after its folder.
    if (EKFile::GetTitle(nodeFile) == EKFile::GetName(WithoutTrailingSeparators(EKFile::GetDir(nodeFile))))
    {
        // Key and source are pushed together, so the same index in both lists means the same node.
        // Tile_1/Tile_1.zob is a root node, Tile_1/Tile_1_0.zob is not.
        m_RootKeys.push_back(key);
        m_RootSources.push_back(source);
    }
}

void EKZOBImporter::FinishCompactFile()
{
    const EKString compactPath = m_strSaveDir + EKFile::GetTitle(WithoutTrailingSeparators(m_strSrcDir)) + ".cpf";
    // The commit comes before any deletion: until Close succeeds, the node files are the only
    // complete copy.
    const bool committed = m_TileStorage.Close();
    if (m_bCompactFailed || !committed)
    {
        // A partly packed file would only hide the node files that stay.
        if (m_bCompactFailed && committed)
            EKFile::Delete(compactPath);
        // Also covers a failed Close, so that GenerateConfigFile sees IsPacking as false and lists
        // the node files.
        m_bCompactFailed = true;
        EKFile::WriteLogInfo("EKZOBImporter: the compact file %s could not be written; the node files stay",
                             compactPath.Cstr());
        return;
    }
    // Files go before folders, since a folder that still holds one cannot be removed.
    for (const EKString& file : m_PackedFiles)
        EKFile::Delete(file);
    // With an error code, remove reports a folder that is not empty instead of throwing, and the
    // loop carries on.
    std::error_code error;
    for (auto it = m_CreatedFolders.rbegin(); it != m_CreatedFolders.rend(); ++it)
        std::filesystem::remove(it->Str(), error); // only an empty folder goes
}

EKBBox EKZOBImporter::CalcBounds(const EKPoint2d& position, const EKBBox& box)
{
    const auto convert = [&](const EKVec3d& corner) {
        // Latitude comes first because the longitude scale depends on it. At latitude 60 the
        // cosine is 0.5, so 111319.49 m east is 2 degrees rather than 1. Height passes through in
        // metres.
        const double latitude = corner.y * 180.0 / kHalfEquator + position.y;
        const double longitude = corner.x * 180.0 / (std::cos(latitude * M_PI / 180.0) * kHalfEquator) + position.x;
        return EKVec3d(longitude, latitude, corner.z);
    };
    // The corners are scaled with different cosines, so their order in longitude can flip; the
    // minimum and maximum are therefore taken anew.
    const EKVec3d a = convert(box.GetMinimum());
    const EKVec3d b = convert(box.GetMaximum());
    return EKBBox(EKVec3d(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                  EKVec3d(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
}

// Looks in each folder v for a node named v/v. If there is one, it is listed and the search goes
// no deeper, which leaves the finer nodes below it out; otherwise the folder is searched in turn.
void EKZOBImporter::TraversaFile(const EKString& configPath, const EKString& saveFolder, const EKString& sourceFolder,
                                 EKMarkup& markup, EKBBox& box)
{
    const EKStrings names = EKFile::ListFiles(saveFolder, "*", 0);
    for (EKint i = 0; i < names.GetSize(); ++i)
    {
        const EKString& v = names[i];
        const EKString stem = saveFolder + "/" + v + "/" + v;
        EKString candidate;
        for (const char* ext : kNodeExts)
            if (EKFile::IsExist(stem + ext))
            {
                candidate = stem + ext;
                break;
            }
        if (candidate.IsEmpty())
        {
            TraversaFile(configPath, saveFolder + "/" + v + "/", sourceFolder + "/" + v + "/", markup, box);
            continue;
        }
        // The box comes from the source model, found at the mirrored place in the source tree, and
        // is still in metres.
        MergeModelFileBox(sourceFolder + "/" + v + "/" + v + ".osgb", box);
        // Written relative to the folder of the .zfp, so the cache can be moved as a whole.
        markup.AddElem("Node", EKFile::GetRelativePath(EKFile::GetDir(configPath), candidate, true));
        // Ends the listing of this level; a calling level goes on with its next entry.
        if (v.CompareNoCase("MergeRoot") == 0)
            return;
    }
}

void EKZOBImporter::GenerateConfigFile()
{
    const EKString source = WithoutTrailingSeparators(m_strSrcDir);
    const EKString title = EKFile::GetTitle(source);
    const EKPoint2d position = ReadModelPosition(source);
    const EKString configPath = m_strSaveDir + "/" + title + ".zfp";

    EKMarkup markup;
    markup.SetDoc(EKUtility::GetDefaultXmlFileHeader());
    markup.AddElem("DataDefine");
    markup.IntoElem();
    markup.AddElem("Version", "0.00000");
    markup.AddElem("Name", "model");
    EKString text;
    // Longitude first, then latitude. Nine decimals of a degree are about 0.1 mm. GenerateJSON
    // splits this text at the commas and needs all three parts.
    markup.AddElem("Position", text.Format("%0.9f,%0.9f,0.0", position.x, position.y));
    markup.AddElem("AltitudeMode", "1");
    markup.AddElem("NodeList");
    markup.IntoElem();
    EKBBox box;
    if (IsPacking())
    {
        // A compact cache lists the packed root nodes by their keys.
        for (size_t i = 0; i < m_RootKeys.size(); ++i)
        {
            markup.AddElem("Node", m_RootKeys[i]);
            MergeModelFileBox(EKFile::ChangeExt(m_RootSources[i], ".osgb"), box);
        }
    }
    else
        TraversaFile(configPath, m_strSaveDir, m_strSrcDir, markup, box);
    markup.OutOfElem();

    // Converted once, after the boxes of all listed nodes are merged in metres. That is why Range
    // is added after NodeList, by going back to AltitudeMode.
    box = CalcBounds(position, box);
    markup.ResetMainPos();
    markup.FindElem("AltitudeMode");
    markup.AddElem("Range");
    markup.IntoElem();
    // Same order as names below; the two arrays are paired by index.
    const double values[6] = {box.GetMinimum().x, box.GetMaximum().x, box.GetMinimum().y,
                              box.GetMaximum().y, box.GetMinimum().z, box.GetMaximum().z};
    const char* const names[6] = {"West", "East", "South", "North", "MinZ", "MaxZ"};
    for (int i = 0; i < 6; ++i)
        markup.AddElem(names[i], text.Format("%f", values[i]));
    markup.OutOfElem();
    markup.OutOfElem();

    // With plain node files and no model found, nothing has created the save folder yet.
    if (!EKFile::IsExist(EKFile::GetDir(configPath)))
        EKFile::MkDir(EKFile::GetDir(configPath));
    if (!markup.Save(configPath))
        EKFile::WriteLogInfo("EKZOBImporter: %s could not be written", configPath.Cstr());
    GenerateJSON(configPath);
}

// Builds the JSON text by hand from the saved .zfp, so both descriptions hold the same values. If
// the .zfp cannot be loaded, no JSON is written.
void EKZOBImporter::GenerateJSON(const EKString& configPath)
{
    EKMarkup markup;
    if (!markup.Load(configPath))
        return;
    std::string json;
    const auto quoted = [](const EKString& value) { return std::string(EscapeJSONText(value).Str()); };
    if (markup.FindElem("DataDefine"))
    {
        json += "{\n \"DataDefine\": ";
        markup.IntoElem();
        EKString text;
        if (FindChild(markup, "Version", text))
            json += "{ \n \"Version\": \"" + quoted(text) + " \",";
        if (FindChild(markup, "Name", text))
            json += "\n \"Name\": \"" + quoted(text) + " \",";
        if (FindChild(markup, "Position", text))
        {
            const EKStrings parts = text.Split(",");
            if (parts.GetSize() >= 3)
                json += "\n \"Position\": { \n \"x\" : \"" + quoted(parts[0]) + " \"," + "\n \"y\": \"" +
                        quoted(parts[1]) + " \"," + "\n \"z\": \"" + quoted(parts[2]) + " \"" + "\n},";
        }
        if (FindChild(markup, "AltitudeMode", text))
            json += "\n \"AltitudeMode\": \"" + quoted(text) + " \",";
        // Written only when both options are on; either one alone leaves the entry out.
        if (m_bZipCompress && m_bDXTCompress)
            json += "\n \"compress\": \"true\",";
        markup.ResetMainPos();
        if (markup.FindElem("Range"))
        {
            markup.IntoElem();
            // A bound missing from the .zfp is written as 0.
            double v[6] = {0, 0, 0, 0, 0, 0};
            const char* const names[6] = {"West", "East", "South", "North", "MinZ", "MaxZ"};
            for (int i = 0; i < 6; ++i)
                if (FindChild(markup, names[i], text))
                    v[i] = std::atof(text.Cstr());
            // Back to the children of DataDefine, where NodeList is searched next.
            markup.OutOfElem();
            json += text.Format("\n\"Range\": {\n \"West\": \"%f\",\n \"East\": \"%f\",\n \"South\": \"%f\",\n "
                                "\"North\": \"%f\",\n\t\"MinZ\": \"%f\",\n\t\"MaxZ\": \"%f\"\n},",
                                v[0], v[1], v[2], v[3], v[4], v[5])
                        .Str();
        }
        markup.ResetMainPos();
        if (markup.FindElem("NodeList"))
        {
            json += "\n \"NodeList\": {\n\t\t\"Node\": [";
            markup.IntoElem();
            while (markup.FindElem("Node"))
            {
                EKString node = markup.GetData();
                json += "\n\t\t\"" + quoted(node.Trim()) + "\",";
            }
            markup.OutOfElem();
            // JSON allows no comma after the last element. With an empty list the text ends in "["
            // and nothing is removed.
            while (!json.empty() && json.back() == ',')
                json.pop_back();
            // The members before it end in a comma and this one does not, so NodeList has to stay
            // the last.
            json += "\n ]\n}";
        }
        json += "\n\t} \t\t\t\t\t\t\n}";
    }
    const EKString jsonPath = EKFile::ChangeExt(configPath, ".json");
    if (!EKFile::WriteReplacing(jsonPath, json.data(), json.size()))
        EKFile::WriteLogInfo("EKZOBImporter: %s could not be written", jsonPath.Cstr());
}

} // namespace EKC
