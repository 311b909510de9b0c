// Reads ".cube" files as a 2 m cube centred on the origin; ".none" files as nothing (answering 1).
#include "ekfeaturedataaccessor.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "eksimplemesh.h"

namespace {

class TestModelPlugin : public EKC::EKFeatureDataAccessor
{
public:
    TestModelPlugin()
    {
        m_aExtNames.SetSize(2);
        m_aExtNames[0] = ".cube";
        m_aExtNames[1] = ".none";
    }

    EKC::EKString GetPuginName() override { return "TestModelPlugin"; }

    unsigned char ReadFileToEntity(EKC::EKGeoModel* model, const EKC::EKString& path) override
    {
        // A null model or another extension also answers 1, with the model unchanged; a caller can
        // tell the cases apart only by whether a mesh was added.
        if (model == nullptr || EKC::EKFile::GetExt(path).CompareNoCase(".cube") != 0)
            return 1;
        auto* vertices = new float[24];
        for (int i = 0; i < 8; ++i)
        {
            // The three low bits of i pick the signs of x, y and z, which yields each corner once:
            // i = 5 (binary 101) gives (1, -1, 1).
            vertices[3 * i] = (i & 1) ? 1.0f : -1.0f;
            vertices[3 * i + 1] = (i & 2) ? 1.0f : -1.0f;
            vertices[3 * i + 2] = (i & 4) ? 1.0f : -1.0f;
        }
        auto* mesh = new EKC::EKSimpleMesh;
        mesh->SetVertices(vertices, 8);
        model->AddMesh(mesh);
        return 1;
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by this exact string.
extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new TestModelPlugin;
}
