/*
 * Holds one in-memory feature list that is read from a file once, edited and queried, and then
 * written by a second plug-in chosen by the target's extension. Open stores what the virtual Read
 * returns, while AddFeature and AddFeatures create an empty list when none is held. The queries
 * and removals check that list for null and forward to it, so a source without a list finds
 * nothing. Field definitions are kept in the source and mirrored onto the top-level features,
 * which therefore have to change together. A derived plug-in supplies Read to load and
 * SaveFeaturesAs to write; the versions here do neither.
 */
#include "ekvectorsource.h"

#include <vector>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekpluginmanager.h"

namespace EKC {

namespace {

const char* const kAccessorCategory = "AccessorPlugin";

} // namespace

// The extension list is left for the derived constructor to fill; the other members take their
// defaults from the header.
EKVectorSource::EKVectorSource() = default;

EKVectorSource::~EKVectorSource()
{
    // Not the override: a derived part is already gone here.
    EKVectorSource::Release();
}

EKString EKVectorSource::GetPuginName()
{
    return "VectorSource";
}

EKPlugin::Type EKVectorSource::GetPluginType() const
{
    return VectorSourcePlugin;
}

// FindWriter tests this answer before it casts, so a derived source that returned 0 here could no
// longer be picked as a writer.
unsigned char EKVectorSource::IsVectorSourcePlugin()
{
    return 1;
}

EKString EKVectorSource::GetProjectionRef()
{
    return EKString();
}

EKString EKVectorSource::ExportProjectionRefToWkt()
{
    return EKString();
}

EKString EKVectorSource::ExportProjToEsriPrj()
{
    return EKString();
}

EKString EKVectorSource::ExportToEsriPrjFromDataFile(const EKString&)
{
    return EKString();
}

bool EKVectorSource::ExportProjToEsriPrjFile(const EKString&)
{
    return false;
}

bool EKVectorSource::ExportToEsriPrjFileFromDataFile(const EKString&, const EKString&)
{
    return false;
}

EKString EKVectorSource::EsriPrjFileToProj4(const EKString&)
{
    return EKString();
}

bool EKVectorSource::Proj4ToEsriPrjFile(const EKString&, const EKString&)
{
    return false;
}

EKString EKVectorSource::EPSGToProj4(int)
{
    return EKString();
}

EKString EKVectorSource::ExportProjectionRefToProj4()
{
    return EKString();
}

EKString EKVectorSource::ExportToProj4FromDataFile(const EKString&)
{
    return EKString();
}

bool EKVectorSource::LoadProjectionFromZPrjFile(const EKString&, int)
{
    return false;
}

bool EKVectorSource::LoadProjectionFromESRIFile(const EKString&)
{
    return false;
}

bool EKVectorSource::ImportProjectionRefFromWkt(const char*)
{
    return false;
}

bool EKVectorSource::ImportProjectionRefFromESRI(const char*)
{
    return false;
}

bool EKVectorSource::ImportProjectionRefFromProj4(const char*)
{
    return false;
}

// To switch to another file, call Release first: while the opened flag is set, the new path is
// stored but the other Open returns before it reaches Read.
bool EKVectorSource::Open(const EKString& strPath, const EKString& strProjection)
{
    m_strFilePath = strPath;
    return Open(strProjection);
}

bool EKVectorSource::Open(const EKString& strProjection)
{
    if (m_bOpened)
        return m_pFeatureList != nullptr;
    // Set before the path check and the read, so a failed attempt is not repeated. For example,
    // after a failure on an empty path, AddFeature creates a list, and the next Open then returns
    // true without reading anything.
    m_bOpened = true;
    if (m_strFilePath.IsEmpty())
        return false;
    EKFeatureList* pList = Read(m_strFilePath, strProjection);
    // Features added before the first Open would otherwise be lost without being freed.
    delete m_pFeatureList;
    // The source owns the list from here on. A null result is stored too, which is how a failed
    // read shows up in the return value and in later Open calls.
    m_pFeatureList = pList;
    // Adding features before this Open may have set the flag, but those features have just been
    // replaced by the file's content.
    SetModified(false);
    return m_pFeatureList != nullptr;
}

// Clearing the pointer matters because the destructor runs this again after any earlier call, and
// deleting null does nothing. The file path, the field definitions and the ID counter are kept, so
// Open(strProjection) can read the same file again.
void EKVectorSource::Release()
{
    delete m_pFeatureList;
    m_pFeatureList = nullptr;
    m_bOpened = false;
}

EKFeatureList* EKVectorSource::Read(const EKString&, const EKString&)
{
    return nullptr;
}

void EKVectorSource::SetDataRelDir(const EKString& strFolder)
{
    m_strDataRelDir = strFolder;
}

// The returned pointer owns the plug-in and writer only points into it, so the caller must keep
// the result alive for as long as it uses writer. A plug-in of another kind is still returned, but
// writer stays null, and that is what callers have to test.
std::unique_ptr<EKPlugin> EKVectorSource::FindWriter(const EKString& strPath, EKVectorSource*& writer)
{
    writer = nullptr;
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt(kAccessorCategory, EKFile::GetExt(strPath)));
    if (plugin && plugin->IsVectorSourcePlugin())
        writer = dynamic_cast<EKVectorSource*>(plugin.get());
    return plugin;
}

bool EKVectorSource::Save()
{
    SetModified(false);
    EKVectorSource* pWriter = nullptr;
    // Kept in a local although it is not used by name: dropping the result would destroy the
    // plug-in before pWriter is called.
    const std::unique_ptr<EKPlugin> plugin = FindWriter(m_strFilePath, pWriter);
    return pWriter && pWriter->SaveFeaturesAs(m_pFeatureList, &m_aFieldAttrs, m_strFilePath, nullptr, nullptr);
}

bool EKVectorSource::SaveAs(const EKString& strPath, const EKString& strProjection, int nProjectionType,
                            EKVectorProgressFunc pfnProgress, void* pUserData)
{
    EKVectorSource* pWriter = nullptr;
    const std::unique_ptr<EKPlugin> plugin = FindWriter(strPath, pWriter);
    return pWriter && pWriter->SaveFeaturesAs(m_pFeatureList, &m_aFieldAttrs, strPath, strProjection,
                                              nProjectionType, pfnProgress, pUserData);
}

bool EKVectorSource::SaveAs(const EKString& strPath, EKVectorProgressFunc pfnProgress, void* pUserData)
{
    EKVectorSource* pWriter = nullptr;
    const std::unique_ptr<EKPlugin> plugin = FindWriter(strPath, pWriter);
    return pWriter && pWriter->SaveFeaturesAs(m_pFeatureList, &m_aFieldAttrs, strPath, pfnProgress, pUserData);
}

bool EKVectorSource::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* pFields, const EKString& strPath,
                                    const EKString&, int, EKVectorProgressFunc pfnProgress, void* pUserData)
{
    // This is a virtual call, so a writer that overrides only the short form is still reached from
    // the SaveAs that takes a projection.
    return SaveFeaturesAs(pList, pFields, strPath, pfnProgress, pUserData);
}

bool EKVectorSource::SaveFeaturesAs(EKFeatureList*, EKFieldAttrs*, const EKString&, EKVectorProgressFunc, void*)
{
    return false;
}

bool EKVectorSource::IsModified() const
{
    return m_bModified;
}

void EKVectorSource::SetModified(bool bModified)
{
    m_bModified = bModified;
}

bool EKVectorSource::IsAllFeatureVisible()
{
    const EKFeature* pFirst = m_pFeatureList ? m_pFeatureList->GetHead() : nullptr;
    return pFirst == nullptr || pFirst->IsVisible();
}

void EKVectorSource::AddFeature(EKFeature* pFeature)
{
    if (!pFeature)
        return;
    if (!m_pFeatureList)
        m_pFeatureList = new EKFeatureList();
    // The ID lookups reject anything above m_nMaxID, so a feature numbered by other means might
    // not be found by ID.
    pFeature->GenID(m_nMaxID);
    EKFeatureList* pTarget = m_pFeatureList;
    EKFeature* pLast = m_pFeatureList->GetTail();
    // Only the last top-level element is examined. With a list of A and folder F, adding B and
    // then C puts both inside F, and the top level stays at two elements. The cast relies on
    // TYPE_FOLDER being used for EKFeatureFolder objects alone.
    if (pLast && pLast->GetType() == EKFeature::TYPE_FOLDER)
        pTarget = static_cast<EKFeatureFolder*>(pLast)->GetFeatureList();
    pTarget->AddTail(pFeature, true);
    SetModified(true);
}

void EKVectorSource::AddFeatures(const EKFeatureArray& features)
{
    // Done even for an empty array, so afterwards GetAllFeature() returns a list instead of null.
    if (!m_pFeatureList)
        m_pFeatureList = new EKFeatureList();
    AddEach(features);
}

void EKVectorSource::AddFeatures(EKFeatureList* pList)
{
    if (!pList)
        return;
    if (!m_pFeatureList)
        m_pFeatureList = new EKFeatureList();
    // Taken first: the given list may be the held one, which grows while we add.
    EKFeatureArray elements;
    // Top-level elements only: a folder is added as one element with its children inside, and
    // collecting the children as well would add them twice.
    pList->GetAllFeature(elements, false);
    AddEach(elements);
}

// Because each element goes through AddFeature, a folder in the batch takes in what follows it.
// Adding A, folder F and B to an empty list leaves A and F at the top level and B inside F.
void EKVectorSource::AddEach(const EKFeatureArray& features)
{
    for (EKint i = 0; i < features.GetSize(); ++i)
    {
        if (features[i])
            AddFeature(features[i]);
    }
}

bool EKVectorSource::RemoveFeature(EKFeature* pFeature)
{
    return m_pFeatureList && m_pFeatureList->RemoveFeature(pFeature, false);
}

bool EKVectorSource::RemoveFeatureByID(int64_t nID)
{
    // Answers without a search when the ID cannot have been given out: with m_nMaxID at 3, both 0
    // and 4 are refused here.
    if (!m_pFeatureList || nID <= 0 || nID > m_nMaxID)
        return false;
    return m_pFeatureList->RemoveFeatureByID(nID, false);
}

bool EKVectorSource::RemoveFeatureByCustomID(int64_t nCustomID)
{
    return m_pFeatureList && m_pFeatureList->RemoveFeatureByCustomID(nCustomID, false);
}

bool EKVectorSource::RemoveFeatureByIndex(int64_t nIndex)
{
    return m_pFeatureList && m_pFeatureList->RemoveFeatureByIndex(nIndex, false);
}

void EKVectorSource::GetAllFeature(EKFeatureArray& out, bool bRecursive)
{
    if (m_pFeatureList)
        m_pFeatureList->GetAllFeature(out, bRecursive);
}

void EKVectorSource::GetAllFeature(EKFeatureList& out, bool bRecursive)
{
    if (m_pFeatureList)
        m_pFeatureList->GetAllFeature(out, bRecursive);
}

EKFeatureList* EKVectorSource::GetAllFeature()
{
    return m_pFeatureList;
}

// Unlike Release, this keeps the list object and the opened flag, so a later Open does not bring
// the file's features back.
void EKVectorSource::RemoveAllFeature()
{
    if (!m_pFeatureList)
        return;
    m_pFeatureList->Release(false);
    SetModified(true);
}

// Returns the first match, so "POP" finds a field named "pop". The -1 for no match can be passed
// straight to DeleteField(int), whose range check turns it down.
int EKVectorSource::FindField(const EKString& strName) const
{
    for (EKint i = 0; i < m_aFieldAttrs.GetSize(); ++i)
    {
        if (m_aFieldAttrs[i].GetName().CompareNoCase(strName.Cstr()) == 0)
            return int(i);
    }
    return -1;
}

bool EKVectorSource::AddField(const EKFieldAttr& attr)
{
    if (FindField(attr.GetName()) >= 0)
        return false;
    m_aFieldAttrs.Add(attr);
    if (m_pFeatureList)
    {
        // Each top-level element must receive the field, because DeleteFieldFromFeatures looks up
        // the index on the first one and applies it to the rest. Features inside folders are not
        // visited by this loop.
        for (EKFeatureList::POSITION pos = m_pFeatureList->GetHeadPosition(); !m_pFeatureList->IsEOF(pos);)
            m_pFeatureList->GetNext(pos)->AddFieldAttr(attr);
    }
    return true;
}

bool EKVectorSource::AddField(const EKString& strName, EKFieldAttr::FieldType eType, int nWidth, int nPrecision)
{
    return AddField(EKFieldAttr(strName, eType, nWidth, nPrecision));
}

// True is returned even when a field was skipped because its name exists, so the result does not
// tell whether all of them were added.
bool EKVectorSource::AddFields(const EKFieldAttrs& attrs)
{
    for (EKint i = 0; i < attrs.GetSize(); ++i)
        AddField(attrs[i]);
    return true;
}

bool EKVectorSource::DeleteField(const EKString& strName)
{
    // Qualified: an override of the index form must not change what the name form does.
    return EKVectorSource::DeleteField(FindField(strName));
}

bool EKVectorSource::DeleteField(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_aFieldAttrs.GetSize())
        return false;
    // The name has to be copied before the removal. With fields A, B and C, deleting index 1 moves
    // C into that place, and reading the name afterwards would strip C from the features.
    const EKString strName = m_aFieldAttrs[nIndex].GetName();
    m_aFieldAttrs.RemoveAt(nIndex, 1);
    DeleteFieldFromFeatures(strName);
    return true;
}

void EKVectorSource::DeleteFieldFromFeatures(const EKString& strName)
{
    // The empty check protects the GetHead() call below, which is dereferenced without a test of
    // its own.
    if (!m_pFeatureList || m_pFeatureList->IsEmpty())
        return;
    // The top-level elements share one field layout, so the first one's index serves all.
    const int nFieldIndex = m_pFeatureList->GetHead()->GetFieldIndex(strName);
    for (EKFeatureList::POSITION pos = m_pFeatureList->GetHeadPosition(); !m_pFeatureList->IsEOF(pos);)
        m_pFeatureList->GetNext(pos)->DelFieldAttr(nFieldIndex);
}

EKFeature* EKVectorSource::GetFeatureByID(int64_t nID)
{
    if (!m_pFeatureList || nID <= 0 || nID > m_nMaxID)
        return nullptr;
    return m_pFeatureList->GetFeatureByID(nID);
}

EKFeature* EKVectorSource::GetFeatureByCustomID(int64_t nCustomID)
{
    return m_pFeatureList ? m_pFeatureList->GetFeatureByCustomID(nCustomID) : nullptr;
}

EKFeature* EKVectorSource::GetFeatureByIndex(int64_t nIndex)
{
    return m_pFeatureList ? m_pFeatureList->GetFeatureByIndex(nIndex) : nullptr;
}

// Without a held list, out is left exactly as the caller passed it. The same goes for the other
// queries below that fill a list.
void EKVectorSource::GetFeatureByName(EKFeatureList& out, const EKString& strName, bool bRecursive)
{
    if (m_pFeatureList)
        m_pFeatureList->GetFeatureByName(out, strName, bRecursive);
}

void EKVectorSource::GetFeatureByFieldValue(EKFeatureList& out, const EKString& strField, const EKString& strValue,
                                            bool bRecursive)
{
    if (m_pFeatureList)
        m_pFeatureList->GetFeatureByFieldValue(out, strField, strValue, bRecursive);
}

void EKVectorSource::GetFeatureByDescription(EKFeatureList& out, const EKString& strText, bool bRecursive)
{
    if (m_pFeatureList)
        m_pFeatureList->GetFeatureByDescription(out, strText, bRecursive);
}

void EKVectorSource::Query(EKFeatureList& out, const EKString& strWhere)
{
    if (m_pFeatureList)
        m_pFeatureList->Query(out, strWhere);
}

void EKVectorSource::GetFeaturesByIDs(EKFeatureList& out, const EKArray<int>& ids)
{
    if (m_pFeatureList)
        m_pFeatureList->GetFeaturesByIDs(out, ids);
}

void EKVectorSource::FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* pPolygon, bool bRecursive)
{
    if (m_pFeatureList && pPolygon)
        m_pFeatureList->FindFeaturesInPolygon(out, pPolygon, bRecursive);
}

// The base leaves pOut and nCount untouched, here and in the three operations that follow, so a
// caller should set nCount before the call.
void EKVectorSource::EKLineClipPolygon(EKGeoPolyline3D*, EKGeoPolygon3D*, EKFeatureList*, int&)
{
}

void EKVectorSource::EKPolygonClipPolygon(EKGeoPolygon3D*, EKGeoPolygon3D*, int, EKFeatureList*, int&)
{
}

void EKVectorSource::PolygonUnionPolygon(EKGeoPolygon3D*, EKGeoPolygon3D*, EKFeatureList*, int&)
{
}

void EKVectorSource::EKPolygonClipLine(EKGeoPolyline3D*, EKGeoPolygon3D*, EKFeatureList*, int&)
{
}

// fProgress is not written here, so a thread polling it sees no change when the source is not a
// plug-in that overrides this.
void EKVectorSource::EKGenerateContourFromDem(EKString, EKString, float&, float)
{
}

EKString EKVectorSource::WrittenName(const EKFeature* pFeature)
{
    if (!pFeature)
        return EKString();
    const EKGeometry* pGeometry = pFeature->GetGeometry();
    // The type check comes first because the cast to EKGeoMarker is valid only for markers. A
    // marker with text "Peak" on a feature named "P1" gives "Peak"; with empty text it falls
    // through and gives "P1".
    if (pGeometry && pGeometry->GetType() == EKGeometry::GEO_MARKER &&
        !static_cast<const EKGeoMarker*>(pGeometry)->GetText().IsEmpty())
        return static_cast<const EKGeoMarker*>(pGeometry)->GetText();
    // Without a geometry the feature's name is returned even when empty, which keeps the last line
    // from dereferencing null.
    if (!pFeature->GetName().IsEmpty() || !pGeometry)
        return pFeature->GetName();
    return pGeometry->GetName();
}

} // namespace EKC
