/*
 * Keeps the XML description of a tile cache in step with the values in memory and derives the tile
 * paths from them. Open loads the file or creates it, then passes the local path to the assistant.
 * Feature IDs and the level table afterwards change in memory alone; Save reads the file again and
 * replaces the elements it manages, so other elements stay. Paths are joined by plain formatting,
 * which relies on the local path ending in a slash.
 */
#include "ekfeaturecachedescription.h"

#include <algorithm>
#include <filesystem>

#include "ekfile.h"
#include "ekmarkup.h"

namespace EKC {

namespace {

EKString Decimal(int value)
{
    EKString text;
    text.Format("%d", value);
    return text;
}

// Six decimals are kept: 0.1234567 is stored as 0.123457.
EKString Fixed(double value)
{
    EKString text;
    text.Format("%f", value);
    return text;
}

// Finds a child of the current level wherever it stands among its siblings.
bool FindAnywhere(EKMarkup& xml, const char* name)
{
    // FindElem searches onwards from the current position, so without the reset an element before
    // it would be missed.
    xml.ResetMainPos();
    return xml.FindElem(name);
}

// Sets the text of the element when the level has one.
void SetIfPresent(EKMarkup& xml, const char* name, const EKString& value)
{
    if (FindAnywhere(xml, name))
        xml.SetData(value);
}

EKString WithSlash(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
        return EKString(folder);
    return EKString(folder + "/");
}

} // namespace

EKFeatureCacheDescription::EKFeatureCacheDescription() : m_strFileExt("xft"), m_strVersion("1.0")
{
    // The whole globe at height zero; a description created before anything is loaded records this
    // range.
    m_box.SetValue(-180.0, 180.0, -90.0, 90.0, 0.0, 0.0);
}

// For a description in /data/cache, the text "..\tiles" becomes "../tiles", is joined to
// /data/cache/../tiles and tidied to /data/tiles/.
EKString EKFeatureCacheDescription::ResolveLocalPath(const EKString& text, const EKString& descriptionPath)
{
    std::string folder = text.Str();
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t' || folder.back() == '\r' ||
                               folder.back() == '\n'))
        folder.pop_back();
    // Done before the test for a leading slash, so "\tiles" counts as absolute too.
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // An absolute folder is returned without tidying; ".." parts in it stay.
    if (!folder.empty() && folder.front() == '/')
        return WithSlash(folder);
    const std::filesystem::path base(EKFile::GetDir(descriptionPath).Str());
    const std::string resolved = (base / folder).lexically_normal().generic_string();
    return WithSlash(resolved);
}

bool EKFeatureCacheDescription::Open(const EKString& header)
{
    // Existence alone decides: a file that is there but cannot be loaded makes Open fail and is
    // not overwritten by a new one.
    m_bOpen = EKFile::IsExist(m_strPath) ? Load() : Create(header);
    if (m_bOpen)
        m_assistant.SetDataDir(m_strLocalPath);
    return m_bOpen;
}

bool EKFeatureCacheDescription::Create(const EKString& header)
{
    // The file gets the relative "./" while memory holds the resolved folder. Load resolves the
    // text again, so a cache moved together with its description is still found.
    EKString localText = m_strLocalPath;
    if (m_strLocalPath.IsEmpty())
    {
        m_strLocalPath = ResolveLocalPath("./", m_strPath);
        localText = "./";
    }
    EKMarkup xml(header);
    xml.AddElem("DataDefine");
    xml.IntoElem();
    xml.AddElem("Type", "FeatureCache");
    xml.AddElem("Name", m_strName);
    xml.AddElem("Version", m_strVersion);
    xml.AddElem("MaxID", Decimal(m_nMaxID));
    xml.AddElem("FileExt", m_strFileExt);
    xml.AddElem("LocalPath", localText);
    xml.AddElem("NetPath", m_strNetPath);
    xml.AddElem("Range");
    xml.IntoElem();
    for (const auto& child : RangeTexts())
        xml.AddElem(child.first, child.second);
    xml.OutOfElem();
    xml.OutOfElem();
    return xml.Save(m_strPath);
}

bool EKFeatureCacheDescription::Load()
{
    // Emptied first, so that loading twice does not list the levels twice. A failed load therefore
    // leaves the table empty.
    m_levels.Release();
    EKMarkup xml;
    if (!xml.Load(m_strPath) || !xml.FindElem("DataDefine"))
        return false;
    xml.IntoElem();
    // NextID counts on from here: with 41 in the file the next feature gets 42, so new IDs
    // continue after the recorded ones.
    if (FindAnywhere(xml, "MaxID"))
        m_nMaxID = xml.GetData().ToInt();
    if (FindAnywhere(xml, "LocalPath"))
        m_strLocalPath = ResolveLocalPath(xml.GetData(), m_strPath);
    else if (m_strLocalPath.IsEmpty())
        m_strLocalPath = ResolveLocalPath("./", m_strPath);

    if (FindAnywhere(xml, "Range"))
    {
        xml.IntoElem();
        EKRect2d bounds;
        const struct
        {
            const char* name;
            double* value;
        } edges[] = {{"West", &bounds.left}, {"East", &bounds.right}, {"South", &bounds.bottom}, {"North", &bounds.top}};
        for (const auto& edge : edges)
            if (FindAnywhere(xml, edge.name))
                *edge.value = xml.GetData().ToDouble();
        m_box.SetGeoBounds(bounds);
        if (FindAnywhere(xml, "MinZ"))
            m_box.SetMinZ(xml.GetData().ToDouble());
        if (FindAnywhere(xml, "MaxZ"))
            m_box.SetMaxZ(xml.GetData().ToDouble());
        // Levels set before opening survive when they widen the recorded range.
        if (FindAnywhere(xml, "BeginLevel"))
            m_nBeginLevel = std::min(m_nBeginLevel, xml.GetData().ToInt());
        // The initial levels 100 and -1 give way to file values such as 3 and 8. With 5 and 10 set
        // before opening, the same file gives 3 and 10.
        if (FindAnywhere(xml, "EndLevel"))
            m_nEndLevel = std::max(m_nEndLevel, xml.GetData().ToInt());
        xml.OutOfElem();
    }

    if (FindAnywhere(xml, "Levels"))
    {
        xml.IntoElem();
        xml.ResetMainPos();
        // Plain FindElem, because FindAnywhere would reset the position and find the first entry
        // again and again. "Count" is not read; the table grows by the entries found.
        while (xml.FindElem("LevelInfo"))
        {
            xml.IntoElem();
            EKGridLevelInfo info;
            const struct
            {
                const char* name;
                int* value;
            } fields[] = {{"Level", &info.level},
                          {"BeginCol", &info.beginCol},
                          {"EndCol", &info.endCol},
                          {"BeginRow", &info.beginRow},
                          {"EndRow", &info.endRow}};
            for (const auto& field : fields)
                if (FindAnywhere(xml, field.name))
                    *field.value = xml.GetData().ToInt();
            xml.OutOfElem();
            m_levels.Add(info);
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
    // The position is back on "DataDefine" here. Save calls the path manager from the same
    // position, so the two must stay alike.
    m_assistant.GetDataPathManager().LoadFromChildElem(xml);
    return true;
}

bool EKFeatureCacheDescription::Save()
{
    EKMarkup xml;
    if (!xml.Load(m_strPath) || !xml.FindElem("DataDefine"))
        return false;
    xml.IntoElem();
    SetIfPresent(xml, "MaxID", Decimal(m_nMaxID));
    if (FindAnywhere(xml, "Range"))
    {
        // Has to run before RangeTexts, which formats the members passed here.
        m_levels.ComputeGeoRange(m_box, m_nBeginLevel, m_nEndLevel);
        xml.IntoElem();
        for (const auto& child : RangeTexts())
            SetIfPresent(xml, child.first, child.second);
        xml.OutOfElem();
    }

    // Loops so that no older element survives beside the new one.
    while (FindAnywhere(xml, "Levels"))
        xml.RemoveElem();
    // Right after Range, or last when there is none.
    if (!FindAnywhere(xml, "Range"))
        while (xml.FindElem())
        {
        }
    // The new element goes in after the current one, so the search for "Range" above is run for
    // the position it leaves behind.
    xml.AddElem("Levels");
    xml.IntoElem();
    xml.AddElem("Count", Decimal(m_levels.GetCount()));
    for (const EKGridLevelInfo& info : m_levels)
    {
        xml.AddElem("LevelInfo");
        xml.IntoElem();
        xml.AddElem("Level", Decimal(info.level));
        xml.AddElem("BeginCol", Decimal(info.beginCol));
        xml.AddElem("EndCol", Decimal(info.endCol));
        xml.AddElem("BeginRow", Decimal(info.beginRow));
        xml.AddElem("EndRow", Decimal(info.endRow));
        xml.OutOfElem();
    }
    xml.OutOfElem();
    xml.OutOfElem();
    m_assistant.GetDataPathManager().SaveToChildElem(xml);
    return xml.Save(m_strPath);
}

// Create and Save both take names and formats from here. Load has its own list of names, which
// must be changed along with this one.
std::vector<std::pair<const char*, EKString>> EKFeatureCacheDescription::RangeTexts() const
{
    const EKRect2d& bounds = m_box.GetGeoBounds();
    return {{"West", Fixed(bounds.left)},        {"East", Fixed(bounds.right)},
            {"South", Fixed(bounds.bottom)},     {"North", Fixed(bounds.top)},
            {"MinZ", Fixed(m_box.GetMinZ())},    {"MaxZ", Fixed(m_box.GetMaxZ())},
            {"BeginLevel", Decimal(m_nBeginLevel)}, {"EndLevel", Decimal(m_nEndLevel)}};
}

EKString EKFeatureCacheDescription::RowFolder(int level, int row) const
{
    EKString folder;
    folder.Format("%s%d/%d/", m_strLocalPath.Cstr(), level, row);
    return folder;
}

// With the local path /data/c/, level 3, row 5, column 7 and extension xft, the result is
// /data/c/3/5/7.xft.
EKString EKFeatureCacheDescription::TilePath(int level, int row, int col) const
{
    EKString path;
    path.Format("%s%d/%d/%d.%s", m_strLocalPath.Cstr(), level, row, col, m_strFileExt.Cstr());
    return path;
}

EKString EKFeatureCacheDescription::MakeTilePath(int level, int row, int col)
{
    const EKString folder = RowFolder(level, row);
    // A folder is remembered after its creation succeeded, so after a failure the next tile of
    // that row tries again. The path is returned either way.
    if (m_madeFolders.count(folder.Str()) == 0 && EKFile::MkDir(folder))
        m_madeFolders.insert(folder.Str());
    return TilePath(level, row, col);
}

} // namespace EKC
