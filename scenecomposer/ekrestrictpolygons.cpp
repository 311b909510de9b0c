/*
 * The two overloads call each other: the list walk hands over single features, and a folder sends
 * its own list back to the walk, so nested polygons reach the same list and rectangle.
 */
#include "ekrestrictpolygons.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeometry.h"

namespace EKC {

void EKRestrictPolygons::Collect(EKFeatureList* pFrom, EKFeatureList& polygons, EKRect2d& bounds)
{
    if (!pFrom)
        return;
    for (auto pos = pFrom->GetHeadPosition(); !pFrom->IsEOF(pos);)
        Collect(pFrom->GetNext(pos), polygons, bounds);
}

void EKRestrictPolygons::Collect(EKFeature* pFeature, EKFeatureList& polygons, EKRect2d& bounds)
{
    if (!pFeature)
        return;
    if (pFeature->GetType() == EKFeature::TYPE_FOLDER)
    {
        Collect(static_cast<EKFeatureFolder*>(pFeature)->GetFeatureList(), polygons, bounds);
        return;
    }
    const EKGeometry* pGeometry = pFeature->GetGeometry();
    if (!pGeometry || pGeometry->GetType() != EKGeometry::GEO_POLYGON)
        return;
    polygons.Add(pFeature, true);
    // The rectangle is extended, not reset, so whatever it covers on entry stays in the result.
    bounds.Union(pGeometry->GetGeoBounds());
}

} // namespace EKC
