/*
 * Turns a model description, or a single scene-graph file, into a list of node paths plus the
 * values that place the model. Open reads the description's elements first, then the
 * "metadata.xml" of the index folder and, when LocalPath leads elsewhere, that of the node folder,
 * and last derives a position from the projected origin. The steps share m_bHasPosition: whichever
 * source sets a position first keeps it, so the order of the calls is the order of precedence.
 */
#include "ekfeaturepageloddataset.h"

#include <cmath>
#include <cstdlib>

#include "ekfile.h"
#include "ekmarkup.h"
#include "ekmodelmetadata.h"
#include "ekprojmanager.h"

namespace EKC {

namespace {

// 180 / π; the longitude and latitude that Inverse returns are multiplied by it to become degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Up to three numbers of a "a,b,c" text; missing ones keep their value.
void ReadTriple(const EKString& text, double& a, double& b, double& c)
{
    const EKStrings parts = text.Split(",", 1);
    double* out[3] = {&a, &b, &c};
    for (int i = 0; i < parts.GetSize() && i < 3; ++i)
        *out[i] = std::atof(parts[i].Cstr());
}

// The next child of that name after the last one found; the position stays when none.
bool Next(EKMarkup& markup, const char* name, EKString& text)
{
    if (!markup.FindElem(name))
        return false;
    text = markup.GetData();
    text.Trim();
    return true;
}

} // namespace

EKFeaturePageLODDataset::EKFeaturePageLODDataset(const EKString& dataPath) : EKDataset(dataPath)
{
    // A provisional name; a non-empty Name element replaces it in ReadElements.
    SetName(EKFile::GetTitle(dataPath));
}

EKString EKFeaturePageLODDataset::GetCompactPath() const
{
    // For "data/city.zfp" this is "data/city.cpf"; the directory already ends with its slash.
    return EKFile::GetDir(GetDataPath()) + EKFile::GetTitle(GetDataPath()) + ".cpf";
}

bool EKFeaturePageLODDataset::Open(const EKString& path, const EKString&)
{
    EKString ext = EKFile::GetExt(path);
    ext.MakeLower();
    m_bPointCloud = ext == ".zpc";
    // Emptied so that opening again does not append to the former list.
    m_NodePaths.RemoveAll();
    const EKString folder = EKFile::GetDir(path);
    // Set before ReadElements, which replaces it only when a LocalPath is given and resolves the
    // nodes against it.
    m_strLocalFolder = folder;
    if (ext == ".osgb" || ext == ".osg")
    {
        if (!EKFile::IsExist(path))
        {
            EKFile::WriteLogInfo("EKFeaturePageLODDataset: %s does not exist", path.Cstr());
            return false;
        }
        m_NodePaths.Add(path);
    }
    else
    {
        EKMarkup markup;
        if (!markup.Load(path))
        {
            EKFile::WriteLogInfo("EKFeaturePageLODDataset: cannot read %s", path.Cstr());
            return false;
        }
        if (!markup.FindElem("DataDefine") || !markup.IntoElem())
        {
            EKFile::WriteLogInfo("EKFeaturePageLODDataset: %s is no model description", path.Cstr());
            return false;
        }
        ReadElements(markup);
    }
    // Runs after the elements so that an ENU position cannot displace an explicit Position.
    ReadMetadata(folder);
    // The node folder's file is read second, so its projection and origin replace those of the
    // index folder, while an ENU position already taken stays.
    if (m_strLocalFolder != folder)
        ReadMetadata(m_strLocalFolder);
    // Last, because it needs the projection and the origin of both metadata reads.
    PlaceAtMetaOrigin();

    const EKPoint3d& p = m_DataPosition;
    EKGeoBBox box;
    // The box is a single point, with equal minimum and maximum on each axis; the description's
    // Range goes to the geo box instead.
    box.SetValue(p.x, p.x, p.y, p.y, p.z, p.z);
    SetLatLonBBox(box);
    return true;
}

// Each search continues from the last element found, so these blocks must stay in the order in
// which the elements are written. An absent element leaves its member unchanged and does not
// disturb the searches after it.
void EKFeaturePageLODDataset::ReadElements(EKMarkup& markup)
{
    EKString text;
    if (Next(markup, "Version", text))
        m_strVersion = text;
    if (Next(markup, "Name", text) && !text.IsEmpty())
        SetName(text);
    if (Next(markup, "Position", text))
    {
        ReadTriple(text, m_DataPosition.x, m_DataPosition.y, m_DataPosition.z);
        m_bHasPosition = true;
    }
    if (Next(markup, "AltitudeMode", text))
        m_nAltitudeMode = std::atoi(text.Cstr());
    if (Next(markup, "OffsetMeters", text))
        ReadTriple(text, m_vOffsetMeters.x, m_vOffsetMeters.y, m_vOffsetMeters.z);
    if (Next(markup, "Rotation", text))
    {
        // Fewer than three numbers count as one turn about z: "90" gives (0, 0, 90), and "10,20"
        // gives (0, 0, 10) because atof stops at the comma.
        if (text.Split(",", 1).GetSize() >= 3)
            ReadTriple(text, m_vRotation.x, m_vRotation.y, m_vRotation.z);
        else
            m_vRotation = EKVec3d(0.0, 0.0, std::atof(text.Cstr()));
    }
    if (Next(markup, "Scale", text))
        ReadTriple(text, m_vScale.x, m_vScale.y, m_vScale.z);
    if (Next(markup, "LocalPath", text) && !text.IsEmpty())
    {
        m_strLocalFolder = EKFile::GetFttpAbsolutePath(EKFile::GetDir(GetDataPath()), text);
        // The slash is needed because ReadMetadata appends "metadata.xml" directly to this folder.
        if (m_strLocalFolder.Right(1) != "/")
            m_strLocalFolder += "/";
    }
    if (markup.FindElem("NetPath"))
    {
        // Url is read as a child, so the main position stays on NetPath and the search for Range
        // goes on from there.
        if (markup.FindChildElem("Url"))
            m_strNetUrl = markup.GetChildData().Trim();
    }
    else if (Next(markup, "UrlType", text))
        m_strNetUrl.Empty();
    if (markup.FindElem("Range"))
    {
        // The range's children may stand in any order.
        double v[6] = {0, 0, 0, 0, 0, 0};
        const char* names[6] = {"West", "East", "South", "North", "MinZ", "MaxZ"};
        for (int i = 0; i < 6; ++i)
        {
            // Starts each search at the first child again; a bound that is absent stays 0.
            markup.ResetChildPos();
            if (markup.FindChildElem(names[i]))
                v[i] = std::atof(markup.GetChildData().Cstr());
        }
        EKGeoBBox range;
        range.SetValue(v[0], v[1], v[2], v[3], v[4], v[5]);
        SetGeoBBox(range);
    }
    if (markup.FindElem("NodeList"))
    {
        markup.IntoElem();
        while (markup.FindElem("Node"))
        {
            EKString node = markup.GetData();
            node.Trim();
            if (!node.IsEmpty())
                m_NodePaths.Add(EKFile::GetFttpAbsolutePath(m_strLocalFolder, node));
        }
        // Returns to the level of NodeList, undoing IntoElem.
        markup.OutOfElem();
    }
}

void EKFeaturePageLODDataset::PlaceAtMetaOrigin()
{
    // An id of 0 means no usable projection or an ENU one, so there is nothing to convert from.
    if (m_bHasPosition || m_nMetaProjectID <= 0)
        return;
    const EKPoint2d lonLat =
        EKProjManager::Instance()->Inverse(m_nMetaProjectID, EKPoint2d(m_vMetaOrg.x, m_vMetaOrg.y));
    // A failed conversion leaves the position and its flag as they were.
    if (!std::isfinite(lonLat.x) || !std::isfinite(lonLat.y))
    {
        EKFile::WriteLogInfo("EKFeaturePageLODDataset: the SRSOrigin of %s cannot be placed", GetDataPath().Cstr());
        return;
    }
    // An x of 2.0 radians becomes about 114.59 degrees; the height is the origin's z, taken over
    // without conversion.
    m_DataPosition = EKPoint3d(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, m_vMetaOrg.z);
    m_bHasPosition = true;
}

void EKFeaturePageLODDataset::ReadMetadata(const EKString& folder)
{
    const EKString path = folder + "metadata.xml";
    EKModelMetadata metadata;
    // A missing or unreadable file changes nothing, so values from an earlier folder survive.
    if (!EKFile::IsExist(path) || !metadata.Read(path))
        return;
    if (metadata.GetKind() == EKModelMetadata::SRS_EPSG)
    {
        m_nMetaProjectID = metadata.RegisterProjection();
        if (m_nMetaProjectID <= 0)
            EKFile::WriteLogInfo("EKFeaturePageLODDataset: the SRS of %s is not usable", path.Cstr());
    }
    else if (metadata.GetKind() == EKModelMetadata::SRS_ENU)
    {
        // Clears an id that an earlier folder's file may have set, which keeps PlaceAtMetaOrigin
        // from acting.
        m_nMetaProjectID = 0;
        if (metadata.HasENUPosition() && !m_bHasPosition)
        {
            m_DataPosition.x = metadata.GetENULongitude();
            m_DataPosition.y = metadata.GetENULatitude();
            m_bHasPosition = true;
        }
    }
    if (metadata.HasOrigin())
        m_vMetaOrg = metadata.GetOrigin();
}

} // namespace EKC
