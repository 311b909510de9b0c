// EKModelCacheBuilder: files model features into a feature tile cache, one tile per model.
#pragma once

#include "ekbuilderdataprocessor.h"
#include "ekfeaturecachebuilderbase.h"

namespace EKC {

class EKFeature;
class EKFeatureList;
class EKGeoModel;

// Takes models (geometry type 305) from vector datasets or from the caller, numbers them on
// from the description's "MaxID", and appends each to the tile of levels 12 to 18 that its size
// and bottom centre choose. Neither progress nor cancel is used. Tile files are disposable
// cache entries; the description is replaced safely by SaveCacheInfo only.
class EKModelCacheBuilder : public EKBuilderDataProcessor, public EKFeatureCacheBuilderBase
{
public:
    EKModelCacheBuilder() = default;
    explicit EKModelCacheBuilder(const EKString& descriptionPath) : EKFeatureCacheBuilderBase(descriptionPath) {}


    // Opens or creates the description, adds every dataset's models and saves.
    void BuildCacheByDatasets();
    // Sets the description path and opens or creates it; false when it can be neither read
    // nor written (nothing is then added).
    bool OpenCacheForWrite(const EKString& path);

    // Does nothing before a description is open or for a feature without a model. The ID is
    // spent before the tile is chosen. besideTile: linked files are referenced relative to the
    // tile's folder instead of the cache's data folder.
    void AddFeatureToCache(EKFeature* feature, unsigned char besideTile);
    void AddFeaturesToCache(EKFeatureList* list, unsigned char besideTile);

    // fileName inside the row folder of the model's tile; "" when the model has no tile.
    EKString GetModelSavePath(EKGeoModel* model, const EKString& fileName);

private:
    // The tile of the model: Common's proposal clamped to levels 12 … 18, the row and column
    // computed again for a clamped level. False outside the grid.
    bool ComupteLRC(int& level, int& row, int& col, EKGeoModel* model);

};

} // namespace EKC
