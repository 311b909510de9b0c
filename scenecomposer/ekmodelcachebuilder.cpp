/*
 * Gives each model an ID and appends it to the XML tile chosen from its bottom centre and bounding
 * box. The description must be open before features are added: BuildCacheByDatasets opens it, adds
 * and saves in one go, while a caller adding features itself opens it first and calls
 * SaveCacheInfo at the end. AddFeatureToCache and GetModelSavePath both choose the tile through
 * ComupteLRC, so they agree on the row folder.
 */
#include "ekmodelcachebuilder.h"

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmath.h"
#include "ektilefeatureparser.h"
#include "ekutility.h"

namespace EKC {

namespace {

const int kFinestLevel = 18;
const int kCoarsestLevel = 12;
const double kEarthRadius = 6378137.0;

} // namespace

void EKModelCacheBuilder::BuildCacheByDatasets()
{
    m_description.Open(EKUtility::GetDefaultXmlFileHeader());
    m_datasets.ReadEach([this](EKFeatureList& list) { AddFeaturesToCache(&list, false); });
    SaveCacheInfo();
}

bool EKModelCacheBuilder::OpenCacheForWrite(const EKString& path)
{
    m_description.SetPath(path);
    return m_description.Open(EKUtility::GetDefaultXmlFileHeader());
}

void EKModelCacheBuilder::AddFeaturesToCache(EKFeatureList* list, unsigned char besideTile)
{
    EKFeatureCacheDatasets::Walk(list, [&](EKFeature* feature) { AddFeatureToCache(feature, besideTile); });
}

void EKModelCacheBuilder::AddFeatureToCache(EKFeature* feature, unsigned char besideTile)
{
    EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!m_description.IsOpen() || !geometry || geometry->GetType() != EKGeometry::GEO_MODEL)
        return;
    const int id = m_description.NextID();
    geometry->SetID(id);
    feature->SetID(id);
    EKGeoModel* model = static_cast<EKGeoModel*>(geometry);
    // A model built in memory is already loaded; reloading it from its not yet written file
    // would empty it.
    if (!model->IsAsynLoaded())
        model->Load();
    // The tile depends on the model's box, so this has to come after loading.
    int level = 0, row = 0, col = 0;
    if (!ComupteLRC(level, row, col, model))
        return;
    const EKBBox& box = model->GetBBox();
    const double height = box.GetMaximum().z - box.GetMinimum().z;
    // The model's own z counts only in a non-zero altitude mode. In mode 0, a box from z = 5 to 25
    // is recorded with base 0 and height 20.
    const double base = model->GetAltitudeMode() != 0 ? model->GetPosition().z : 0.0;
    m_description.RecordTile(level, row, col, base, height);
    const EKString tilePath = m_description.MakeTilePath(level, row, col);
    if (besideTile)
    {
        // This directory is a setting shared beyond this object, so it is changed for one call and
        // then put back.
        const EKString previous = EKFile::GetDefaultLinkDataDir();
        EKFile::SetDefaultRelativeDir(m_description.RowFolder(level, row));
        EKTileFeatureParser::AddToTileXML(feature, tilePath, nullptr, true);
        EKFile::SetDefaultRelativeDir(previous);
    }
    else
    {
        EKTileFeatureParser::AddToTileXML(feature, tilePath, &m_description.GetAssistant(), true);
    }
}

EKString EKModelCacheBuilder::GetModelSavePath(EKGeoModel* model, const EKString& fileName)
{
    int level = 0, row = 0, col = 0;
    if (!model || !ComupteLRC(level, row, col, model))
        return EKString();
    return m_description.RowFolder(level, row) + fileName;
}

bool EKModelCacheBuilder::ComupteLRC(int& level, int& row, int& col, EKGeoModel* model)
{
    const EKPoint3d position = model->ComputeBottomCenterPos(kEarthRadius);
    EKMath::ComputeTileByPos(level, row, col, EKVec3d(position.x, position.y, position.z), model->GetBBox());
    if (row < 0 || col < 0)
        return false;
    // Row and column belong to one level, so a clamped level needs new ones. Level 20 becomes 18,
    // whose tiles are 360 / 262144, about 0.00137 degrees wide.
    if (level > kFinestLevel || level < kCoarsestLevel)
    {
        level = level > kFinestLevel ? kFinestLevel : kCoarsestLevel;
        const double size = 360.0 / (double)(1 << level);
        row = EKMath::GetRowFromLatitudeD(position.y, size);
        col = EKMath::GetColFromLongitudeD(position.x, size);
    }
    return row >= 0 && col >= 0;
}

} // namespace EKC
