// Packing the local files a written document uses into the KMZ archive.
#include "ekkmlsourceplugin.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <kml/engine/kmz_file.h>

#include "ekgeomodel.h"
#include "ekimgutility.h"
#include "ekmaterial.h"
#include "ektgacodec.h"
#include "ektime.h"

namespace EKC {

namespace {

// Works byte by byte, so offsets found in the lowered text are valid in the original, which
// ReMakeImgPathString relies on. The lambda takes unsigned char because std::tolower is undefined
// for negative values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Two records count as one file when both times and the size agree; neither path nor content is
// compared. AddFileToKMZ uses this to tell a repeated reference from another file of the same
// name.
bool SameFile(const EKFile::EKFileStatus& a, const EKFile::EKFileStatus& b)
{
    return a.m_mtime == b.m_mtime && a.m_ctime == b.m_ctime && a.m_size == b.m_size;
}

bool IsImageFile(const EKString& path)
{
    static const char* const kImageExts[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp", ".svg", ".tif", ".tiff"};
    const std::string ext = Lower(EKFile::GetExt(path).Cstr());
    return std::find_if(std::begin(kImageExts), std::end(kImageExts),
                        [&ext](const char* image) { return ext == image; }) != std::end(kImageExts);
}

// The extensions the model loaders read, frame animations and the system's own node files
// included.
bool HasModelExtension(const EKString& path)
{
    static const char* const kModelExts[] = {".ive",  ".3ds",  ".flt",  ".stl",  ".osgt", ".osg", ".osgb",
                                             ".dae",  ".obj",  ".cfa",  ".md2",  ".gcm",  ".zob", ".zobz",
                                             ".zobi", ".zozi", ".zop",  ".zmb"};
    const std::string ext = Lower(EKFile::GetExt(path).Cstr());
    return std::find_if(std::begin(kModelExts), std::end(kModelExts),
                        [&ext](const char* model) { return ext == model; }) != std::end(kModelExts);
}

// The content is tried first, so an image with a wrong extension is still accepted. TGA has no
// signature at its start, hence the extension and a valid header are both needed for it.
bool IsImageContent(const EKString& path, const std::string& bytes)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!EKImgUtility::SniffImageFormat(d, bytes.size()).IsEmpty())
        return true;
    return Lower(EKFile::GetExt(path).Cstr()) == ".tga" && EKTgaCodec::IsHeaderValid(d, bytes.size());
}

bool IsAbsoluteReference(const std::string& value)
{
    return (!value.empty() && (value[0] == '/' || value[0] == '\\')) || (value.size() >= 2 && value[1] == ':') ||
           value.find("://") != std::string::npos;
}

} // namespace

// Puts a relative path below strFolder: tex/./a.png with folder files becomes files/tex/a.png.
// When the path is empty, starts with a slash or climbs out, a file keeps just its name directly
// in the folder and a directory becomes the folder itself.
EKString EKKmlSourcePlugin::AddOneFolderToPath(const EKString& strPath, const EKString& strFolder, bool bIsFile)
{
    std::string path = strPath.Cstr();
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string folder = strFolder.Cstr();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::string folded;
    const bool bEscaped = path.empty() || path[0] == '/' || !FoldRelativePath(path, folded);
    std::string result = folder + "/";
    if (bEscaped) {
        // Above the folder: an entry there would land outside wherever the archive is unpacked.
        if (bIsFile)
            result += EKFile::GetName(EKString(path)).Cstr();
        return EKString(result);
    }
    result += folded;
    if (!bIsFile && !folded.empty())
        result += "/";
    return EKString(result);
}

// Resolves the path with a stack of parts: a name is pushed, .. pops one, and empty parts and .
// are dropped, so a//b/../c gives a/c. A .. with nothing left to pop returns false and leaves
// strFolded as it was. Backslashes are not separators here, so callers convert them first.
bool EKKmlSourcePlugin::FoldRelativePath(const std::string& strPath, std::string& strFolded)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= strPath.size()) {
        size_t end = strPath.find('/', start);
        if (end == std::string::npos)
            end = strPath.size();
        const std::string part = strPath.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    strFolded.clear();
    for (const std::string& part : parts)
        strFolded += (strFolded.empty() ? "" : "/") + part;
    return true;
}

// Returns the reference to write into the document: the path inside the archive when the file is
// packed, or the given path, trimmed on the left, when it is not.
EKString EKKmlSourcePlugin::AddFileToKMZ(const EKString& strFile, const EKString& strFolderInArchive,
                                         const EKString& strNameInArchive, PackRule eRule)
{
    if (strFile.IsEmpty())
        return EKString();
    EKString file = strFile;
    file.TrimLeft();
    const std::string head = Lower(file.Left(6).Cstr());
    if (head.find("http:") != std::string::npos || head.find("https:") != std::string::npos)
        return file;
    // A path refused earlier comes back at once whatever the rule of this call, so it is neither
    // read nor logged again.
    if (!m_pKmzFile || m_setRefusedFiles.count(file) != 0)
        return file;
    // Refuses a file the rule does not allow, once per file and save.
    auto refuse = [&](const char* why) {
        m_setRefusedFiles.insert(file);
        EKFile::WriteLogInfo("KMZ: %s is not %s, reference kept and the file not packed", file.Cstr(), why);
        return file;
    };
    if (eRule == PackRule::Model && !HasModelExtension(file))
        return refuse("a model file");

    std::string folder = strFolderInArchive.Cstr();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string inside = folder + (strNameInArchive.IsEmpty() ? EKFile::GetName(file) : strNameInArchive).Cstr();

    // Only plain files: a device or pipe named by the document would never end or never open.
    EKFile::EKFileStatus status;
    std::error_code ec;
    std::ifstream in;
    if (EKFile::GetStatus(file, status) && std::filesystem::is_regular_file(file.Str(), ec))
        in.open(file.Cstr(), std::ios::binary);
    if (!in.is_open()) {
        EKFile::WriteLogInfo("KMZ: cannot read %s, reference kept", file.Cstr());
        return file;
    }
    // The map is keyed by archive path and holds the status of the file packed there, so a second
    // reference to the same file reuses its entry.
    auto registered = m_mapPackedFiles.find(EKString(inside));
    if (registered != m_mapPackedFiles.end()) {
        if (SameFile(registered->second, status))
            return registered->first;
        // A different file of a packed name: look for its earlier copy under a derived name.
        const std::string title = std::string(EKFile::GetDir(EKString(inside)).Cstr()) +
                                  EKFile::GetTitle(EKString(inside)).Cstr() + "_";
        for (const auto& entry : m_mapPackedFiles)
            if (std::string(entry.first.Cstr()).rfind(title, 0) == 0 && SameFile(entry.second, status))
                return entry.first;
        const std::string ext = EKFile::GetExt(EKString(inside)).Cstr();
        const std::string stamp = title + std::to_string(EKTime::GetMillisecond());
        inside = stamp + ext;
        // Two clashes within one millisecond would get the same stamp; the counter then appends
        // _1, _2 and so on until the name is free in the map.
        for (int k = 1; m_mapPackedFiles.count(EKString(inside)) != 0; ++k)
            inside = stamp + "_" + std::to_string(k) + ext;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The Image rule needs the content, so unlike the Model rule it is judged after the file has
    // been read. The Companion rule has no test of its own here.
    if (!in.bad() && eRule == PackRule::Image && !IsImageContent(file, bytes))
        return refuse("an image");
    if (in.bad() || !m_pKmzFile->AddFile(bytes, inside)) {
        EKFile::WriteLogInfo("KMZ: cannot pack %s, reference kept", file.Cstr());
        return file;
    }
    // Registered after the archive has accepted the bytes, so a failed attempt does not reserve
    // the name.
    m_mapPackedFiles[EKString(inside)] = status;
    return EKString(inside);
}

// Rewrites the quoted src values of img tags to archive paths. The offset copied marks how far the
// original text has been taken over and search where the next tag is looked for, so a skipped tag
// is carried along unchanged with the next piece.
EKString EKKmlSourcePlugin::ReMakeImgPathString(const EKString& strDescription)
{
    const int nWay = EKFile::m_nKMZCopyInfoFileWay;
    const std::string text = strDescription.Cstr();
    if (nWay != 1 && nWay != 2)
        return strDescription;
    const std::string lower = Lower(text);
    std::string result;
    size_t copied = 0;
    size_t search = 0;
    while (true) {
        const size_t tag = lower.find("<img", search);
        if (tag == std::string::npos)
            break;
        const size_t close = lower.find('>', tag);
        if (close == std::string::npos)
            break;
        search = close + 1;
        const size_t src = lower.find("src", tag);
        if (src == std::string::npos || src >= close)
            continue;
        const size_t open = text.find('"', src);
        if (open == std::string::npos || open >= close)
            continue;
        const size_t end = text.find('"', open + 1);
        if (end == std::string::npos || end >= close)
            continue;
        const std::string value = text.substr(open + 1, end - open - 1);
        // Way 2 leaves absolute references alone; way 1 tries to pack them too.
        if (nWay == 2 && IsAbsoluteReference(value))
            continue;
        const EKString resolved = EKFile::GetAbsolutePath(m_strDataRelDir, EKString(value));
        if (!IsImageFile(resolved))
            continue;
        const EKString packed = AddFileToKMZ(resolved, "files", "", PackRule::Companion);
        // An unchanged path means nothing was packed; the text then keeps its original reference
        // rather than the resolved path.
        if (packed == resolved)
            continue;
        // With quotes at positions 9 and 15, characters 0 to 9 are copied, the new path replaces
        // 10 to 14, and copying resumes at 15 with the closing quote.
        result += text.substr(copied, open + 1 - copied);
        result += packed.Cstr();
        copied = end;
    }
    result += text.substr(copied);
    return EKString(result);
}

// The model keeps its textures' folders relative to the deepest folder it shares with all of
// them, so its material file still finds them once unpacked.
EKString EKKmlSourcePlugin::AddModelToKMZ(EKGeoModel* pModel)
{
    const EKString& path = pModel->GetFilePath();
    if (!HasModelExtension(path))
        return AddFileToKMZ(path, "files", "", PackRule::Model);
    // Only materials in memory name the textures: a model that holds none is read from its
    // file into a private copy, leaving the caller's model as it was.
    const EKGeoModel* pSource = pModel;
    EKGeoModel loaded;
    if (pModel->GetMaterialArray().GetSize() == 0) {
        loaded.SetFilePath(path);
        if (loaded.LoadDirectly(path))
            pSource = &loaded;
    }
    std::vector<EKString> textures;
    EKString base;
    for (int i = 0; i < pSource->GetMaterialArray().GetSize(); ++i) {
        const EKMaterial* pMaterial = pSource->GetMaterial(i);
        if (!pMaterial || pMaterial->GetTexPath().IsEmpty())
            continue;
        const EKString texture = EKFile::GetAbsolutePath(pSource->GetTexRelativePath(), pMaterial->GetTexPath());
        // A texture missing on disk must not influence the base folder.
        if (!EKFile::IsExist(texture))
            continue;
        textures.push_back(texture);
        const EKString shared = EKFile::GetSamePreDir(path, texture);
        // Each shared folder is a leading part of the model's own path, so the shortest one also
        // contains the longer ones.
        if (!shared.IsEmpty() && (base.IsEmpty() || shared.GetLength() < base.GetLength()))
            base = shared;
    }
    if (base.IsEmpty())
        return AddFileToKMZ(path, "files", "", PackRule::Model);
    // With a base of D:/m, a texture D:/m/tex/b.png goes to files/tex and a model D:/m/obj/a.obj
    // to files/obj, so the way from one to the other is unchanged. A texture that cannot be packed
    // does not stop the model.
    for (const EKString& texture : textures)
        AddFileToKMZ(texture, EKFile::GetDir(AddOneFolderToPath(EKFile::GetRelativePath(base, texture, true), "files", true)), "",
                     PackRule::Image);
    return AddFileToKMZ(path, EKFile::GetDir(AddOneFolderToPath(EKFile::GetRelativePath(base, path, true), "files", true)), "",
                        PackRule::Model);
}

} // namespace EKC
