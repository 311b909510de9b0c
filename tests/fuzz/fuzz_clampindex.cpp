// Fuzzes the page-LOD clamp index: the bytes as the index file beside a small two-level model
// made here, then a plane and a sphere query. Heights must come highest first.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ekfile.h"
#include "ekpointclamppagelod.h"
#include "fuzztempfile.h"
#include "pointclampfixtures.h"

using namespace EKC;

namespace {

// The model in a folder of its own, removed at exit.
class Model
{
public:
    Model() : m_name("clamp-model")
    {
        m_folder = m_name.Path() + "/";
        EKFile::MkDir(m_folder.c_str());
        m_path = ScTest::WriteClampModel(m_folder);
    }
    ~Model() { EKFile::RmDir(m_folder.c_str()); }
    const std::string& Folder() const { return m_folder; }
    const std::string& Path() const { return m_path; }

private:
    FuzzTempFile m_name;
    std::string m_folder;
    std::string m_path;
};

void CheckOrder(const EKArray<EKPoint3d>& points)
{
    for (EKint i = 1; i < points.GetSize(); ++i)
        if (points[i - 1].z < points[i].z)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Model model;
    if (model.Path().empty())
        return 0;
    FILE* out = std::fopen((model.Folder() + "model.xml").c_str(), "wb");
    if (!out)
        return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written)
        return 0;
    EKPointClampPageLod clamp;
    clamp.SetBaseModel(model.Path().c_str());
    CheckOrder(clamp.GetHeight(1, 1));
    CheckOrder(clamp.GetAltutide(116.3, 39.9));
    return 0;
}
