// A ".fcfake" vector reader for the feature cache tests: every existing file reads as the same
// list, built here: a point, then a folder of two models, then a null entry the list refuses.
// The models are held in memory (one triangle each, loaded), 10 m wide, near Beijing.
#include <memory>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "eksimplemesh.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

EKFeature* MakeModel(const char* name, double lon, double lat)
{
    auto* mesh = new EKSimpleMesh();
    mesh->SetVertices(new float[9]{-5, -5, 0, 5, -5, 0, 0, 5, 10}, 3);
    auto* model = new EKGeoModel();
    model->AddMesh(mesh);
    model->SetBBox(model->ComputeVertexBox());
    model->SetPosition(lon, lat, 0.0);
    model->SetAsynLoaded(true);
    auto* feature = new EKFeature();
    feature->SetGeometryDirectly(model);
    feature->SetName(name);
    return feature;
}

class FeatureCacheReader : public EKVectorSource
{
public:
    FeatureCacheReader()
    {
        m_aExtNames.SetSize(1);
        m_aExtNames[0] = ".fcfake";
    }

    EKFeatureList* Read(const EKString& path, const EKString&) override
    {
        if (!EKFile::IsExist(path))
            return nullptr;
        auto list = std::make_unique<EKFeatureList>();
        auto* point = new EKGeoPoint3D();
        point->SetPosition(116.0, 39.0, 0.0);
        auto* pointFeature = new EKFeature();
        pointFeature->SetGeometryDirectly(point);
        list->Add(pointFeature);
        auto* folder = new EKFeatureFolder();
        folder->GetFeatureList()->Add(MakeModel("a", 116.391, 39.907));
        folder->GetFeatureList()->Add(MakeModel("b", 116.402, 39.915));
        list->Add(folder);
        list->Add(nullptr);
        return list.release();
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new FeatureCacheReader();
}
