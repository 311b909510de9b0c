// Helpers of the feature, model and marker cache tests: features made in code and a look
// into description and tile files.
#pragma once

#include <cmath>
#include <initializer_list>

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekmarkup.h"
#include "eksimplemesh.h"
#include "ekstring.h"

namespace ScTest {

// A loaded model of one triangle whose box is width metres square, standing on (lon, lat).
inline EKC::EKFeature* MakeModelFeature(double lon, double lat, double width)
{
    const float h = (float)(width / 2);
    auto* mesh = new EKC::EKSimpleMesh();
    mesh->SetVertices(new float[9]{-h, -h, 0, h, -h, 0, 0, h, 5}, 3);
    auto* model = new EKC::EKGeoModel();
    model->AddMesh(mesh);
    model->SetBBox(model->ComputeVertexBox());
    model->SetPosition(lon, lat, 0.0);
    model->SetAsynLoaded(true);
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryDirectly(model);
    return feature;
}

inline EKC::EKFeature* MakePointFeature(double lon, double lat)
{
    auto* point = new EKC::EKGeoPoint3D();
    point->SetPosition(lon, lat, 0.0);
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryDirectly(point);
    return feature;
}

// Row or column of a coordinate at a level of the exact 360/2^L grid.
inline int GridIndex(double value, int level)
{
    return (int)std::floor((value + 180.0) / (360.0 / std::ldexp(1.0, level)));
}

// Text of the element at the path of names below the document's root; "<missing>" when absent.
inline EKC::EKString ElementText(const EKC::EKString& file, std::initializer_list<const char*> names)
{
    EKC::EKMarkup xml;
    if (!xml.Load(file) || !xml.FindElem())
        return "<no file>";
    for (const char* name : names)
    {
        xml.IntoElem();
        if (!xml.FindElem(name))
            return "<missing>";
    }
    return xml.GetData();
}

// Features a tile file holds ("Count"), 0 when there is no tile.
inline int TileCount(const EKC::EKString& tile)
{
    return EKC::EKFile::IsExist(tile) ? ElementText(tile, {"Count"}).ToInt() : 0;
}

} // namespace ScTest
