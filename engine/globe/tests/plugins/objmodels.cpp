// A model plug-in for the model-file tests: reads the "v" and "f" lines of an OBJ file into one
// mesh of triangles, coloured by a "# colour R G B" line (bytes).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ekfeaturedataaccessor.h"
#include "ekgeomodel.h"
#include "eksimplemesh.h"

using namespace EKC;

namespace {

class ObjModels : public EKFeatureDataAccessor
{
public:
    ObjModels() { m_aExtNames.Add(".obj"); }

    // Collects the whole file first, then builds one mesh. The answer is 1 with or without a mesh,
    // so a caller has to look at the model to learn whether anything was read.
    unsigned char ReadFileToEntity(EKGeoModel* model, const EKString& path) override
    {
        std::ifstream in(path.Cstr());
        std::vector<float> vertices;
        std::vector<uint32_t> faces;
        EKColor3 colour(1.0f, 1.0f, 1.0f, 1.0f);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "v") {
                float x = 0, y = 0, z = 0;
                words >> x >> y >> z;
                vertices.insert(vertices.end(), {x, y, z});
            } else if (kind == "f") {
                uint32_t a = 0, b = 0, c = 0;
                // OBJ counts vertices from 1, so "f 1 2 3" becomes 0, 1, 2. A 0 is refused because
                // 0 - 1 would wrap to 4294967295. Corners written as "1/1/1" fail to parse and the
                // face is skipped; corners after the third are ignored.
                if (words >> a >> b >> c && a && b && c)
                    faces.insert(faces.end(), {a - 1, b - 1, c - 1});
            } else if (kind == "#") {
                std::string word;
                int r = 0, g = 0, b = 0;
                // Ordinary comments fail this test and leave the colour alone. If several lines
                // match, the last one wins.
                if (words >> word >> r >> g >> b && word == "colour")
                    colour = EKColor3(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
            }
        }
        if (vertices.empty() || faces.empty())
            return 1;
        auto* mesh = new EKSimpleMesh;
        auto* v = new float[vertices.size()];
        std::copy(vertices.begin(), vertices.end(), v);
        // Takes vertices, not floats: 24 floats are 8 vertices. The index count below isn't
        // divided: 12 triangles pass 36.
        mesh->SetVertices(v, (uint32_t)(vertices.size() / 3));
        auto* f = new uint32_t[faces.size()];
        std::copy(faces.begin(), faces.end(), f);
        mesh->SetIndexes(f, (uint32_t)faces.size());
        mesh->SetUseIndex(1);
        mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
        mesh->SetSingleColor(colour);
        model->AddMesh(mesh);
        return 1;
    }
};

} // namespace

extern "C" EKPlugin* CreatePluginInstance()
{
    return new ObjModels();
}
