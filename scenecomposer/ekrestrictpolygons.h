// EKRestrictPolygons: gathers the restriction polygons out of a feature list.
#pragma once

#include "ekrect.h"

namespace EKC {

class EKFeature;
class EKFeatureList;

// Walks features, entering folders to any depth, and keeps the polygons (geometry type 303):
// each is added to the target list and its bounds united into the rectangle. Other features
// are skipped; null lists and features are ignored.
class EKRestrictPolygons
{
public:
    static void Collect(EKFeatureList* pFrom, EKFeatureList& polygons, EKRect2d& bounds);
    static void Collect(EKFeature* pFeature, EKFeatureList& polygons, EKRect2d& bounds);
};

} // namespace EKC
