#include "eklascloudplugin.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ekcolor3.h"
#include "ekfile.h"
#include "ekfstdio.h"
#include "ekgeomodel.h"
#include "eklasreader.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

constexpr int kReadDirection = 2;
constexpr int kLineBuffer = 8192;
constexpr double kEarthRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;
// Points taken from the file at a time.
constexpr size_t kLasBlockPoints = 1 << 16;

uint32_t WhiteRGBA()
{
    return EKColor3::White.GetAsRGBA();
}

uint32_t ColorRGBA(double red, double green, double blue, double scale)
{
    EKColor3 color;
    color.SetValue4f(float(red / scale), float(green / scale), float(blue / scale), 1.0f);
    return color.GetAsRGBA();
}

// A point mesh of n points over the arrays it takes over; second colours only when given.
EKSimpleMesh* MakePointMesh(uint32_t n, std::unique_ptr<float[]> vertices, std::unique_ptr<uint32_t[]> colors,
                            std::unique_ptr<uint32_t[]> secondColors)
{
    auto mesh = std::make_unique<EKSimpleMesh>();
    mesh->SetOpType(EKSimpleMesh::OP_POINTS);
    mesh->SetUseIndex(0);
    int options = EKSimpleMesh::VO_COLORS;
    mesh->SetVertices(vertices.release(), n);
    mesh->SetColors(colors.release(), n);
    if (secondColors)
    {
        mesh->SetSecondColors(secondColors.release(), n);
        options |= EKSimpleMesh::VO_SECOND_COLORS;
    }
    mesh->SetVertexOptions(options);
    return mesh.release();
}

template <typename T>
std::unique_ptr<T[]> ToArray(const std::vector<T>& values)
{
    std::unique_ptr<T[]> out(new T[values.size()]);
    std::copy(values.begin(), values.end(), out.get());
    return out;
}

void Widen(EKVec3d& upper, EKVec3d& lower, const EKVec3d& v, bool first)
{
    if (first)
        upper = lower = v;
    else
        EKMath::UpdateMaxMin(upper, lower, v);
}

} // namespace

EKLasCloudPlugin::EKLasCloudPlugin()
{
    LoadColorTable(EKFile::GetModulePath("Common") + "Resource/ColorTable.txt");
    m_aExtNames.Add(".las");
    m_aExtNames.Add(".laz");
    m_aExtNames.Add(".txt");
}

EKLasCloudPlugin::~EKLasCloudPlugin() = default;

EKString EKLasCloudPlugin::GetPuginName()
{
    return "LidarDataAccessor";
}

void EKLasCloudPlugin::LoadColorTable(const EKString& path)
{
    m_ColorTable.RemoveAll();
    EKFStdio file;
    if (!file.Open(path, kReadDirection, kLineBuffer))
        return;
    while (!file.IsEOF())
    {
        const EKStrings fields = file.ReadLine().Split(" ", 1);
        if (fields.GetSize() < 4)
            continue;
        m_ColorTable.SetAt(fields[0].ToInt(),
                           int(ColorRGBA(fields[1].ToDouble(), fields[2].ToDouble(), fields[3].ToDouble(), 255.0)));
    }
}

unsigned char EKLasCloudPlugin::ReadFileToEntity(EKGeoModel* model, const EKString& path)
{
    if (path.IsEmpty() || model == nullptr)
        return 0;
    EKString ext = EKFile::GetExt(path);
    ext.MakeLower();
    if (ext == ".laz")
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s is compressed LAS, which cannot be read", path.Cstr());
        return 0;
    }
    // Nothing of an earlier read carries over.
    m_pTarget = model;
    m_Position = model->GetPosition();
    m_vUpper = m_vLower = EKVec3d(0, 0, 0);
    const bool read = ext == ".las" ? ReadLasModel(path) : ReadModel(path);
    if (!read)
        return 0;
    GenerateEntity();
    EKBBox box = model->GetBBox();
    box.SetExtents(m_vLower, m_vUpper);
    model->SetBBox(box);
    return 1;
}

bool EKLasCloudPlugin::ReadLasModel(const EKString& path)
{
    EKLasReader reader;
    if (!reader.Open(path))
        return false;
    // Bounded by the file's size, not by the header's word alone; a mesh counts in 32 bits.
    const size_t capacity = size_t(std::min<uint64_t>(reader.GetPointCount(), UINT32_MAX));
    std::unique_ptr<float[]> vertices(new float[capacity * 3]);
    std::unique_ptr<uint16_t[]> parts(new uint16_t[capacity * 3]);
    size_t n = 0;
    EKVec3d origin;
    uint16_t largestPart = 0;
    EKLasPointBlock block;
    while (reader.ReadBlock(block, kLasBlockPoints))
    {
        const size_t count = std::min(block.Count(), capacity - n);
        if (count == 0)
            break;
        for (size_t i = 0; i < count; ++i, ++n)
        {
            const EKVec3d point(block.xyz[3 * i], block.xyz[3 * i + 1], block.xyz[3 * i + 2]);
            if (n == 0)
                origin = point;
            const EKVec3d v = point - origin;
            Widen(m_vUpper, m_vLower, v, n == 0);
            float* out = &vertices[3 * n];
            out[0] = float(v.x);
            out[1] = float(v.y);
            out[2] = float(v.z);
        }
        const uint16_t* rgb = block.rgb.data();
        std::copy(rgb, rgb + 3 * count, &parts[3 * (n - count)]);
        largestPart = std::max(largestPart, *std::max_element(rgb, rgb + 3 * count));
    }
    // One scale for the whole file, so dark points of 16-bit files stay dark.
    const double scale = largestPart > 255 ? 65535.0 : 255.0;
    std::unique_ptr<uint32_t[]> colors(new uint32_t[n]);
    for (size_t i = 0; i < n; ++i)
    {
        const uint16_t* rgb = &parts[3 * i];
        colors[i] = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0 ? WhiteRGBA() : ColorRGBA(rgb[0], rgb[1], rgb[2], scale);
    }
    m_MeshList.AddTail(MakePointMesh(uint32_t(n), std::move(vertices), std::move(colors), nullptr));
    return true;
}

bool EKLasCloudPlugin::ReadModel(const EKString& path)
{
    EKFStdio file;
    if (!file.Open(path, kReadDirection, kLineBuffer))
    {
        EKFile::WriteLogInfo("LasCloudPlugin: %s cannot be opened", path.Cstr());
        return false;
    }
    EKMatrix4d inverse;
    EKVec3d origin;
    std::vector<float> vertices;
    std::vector<uint32_t> colors;
    std::vector<uint32_t> classColors;
    while (!file.IsEOF())
    {
        const EKStrings fields = file.ReadLine().Split(" ", 1);
        if (fields.GetSize() < 3)
            continue;
        const double longitude = fields[0].ToDouble();
        const double latitude = fields[1].ToDouble();
        const double altitude = fields[2].ToDouble();
        const bool first = vertices.empty();
        if (first)
        {
            if (m_Position.x == 0.0 && m_Position.y == 0.0 && m_Position.z == 0.0)
                m_Position = EKPoint3d(longitude, latitude, altitude);
            inverse = EKMatrix4d::RotationXYZ(-m_Position.y * kPi / 180.0, m_Position.x * kPi / 180.0, 0).Invert();
            origin = EKMath::SphericalToCartesianD(m_Position.x, m_Position.y, m_Position.z + kEarthRadius);
        }
        const EKVec3d v =
            (EKMath::SphericalToCartesianD(longitude, latitude, altitude + kEarthRadius) - origin).MultiplyMatrix(inverse);
        Widen(m_vUpper, m_vLower, v, first);
        vertices.insert(vertices.end(), {float(v.x), float(v.y), float(v.z)});

        int classColor = 0;
        if (fields.GetSize() >= 4)
            m_ColorTable.Lookup(fields[3].ToInt(), classColor);
        classColors.push_back(uint32_t(classColor));
        colors.push_back(fields.GetSize() >= 7
                             ? ColorRGBA(fields[4].ToDouble(), fields[5].ToDouble(), fields[6].ToDouble(), 255.0)
                             : WhiteRGBA());
    }
    const uint32_t n = uint32_t(colors.size());
    m_MeshList.AddTail(MakePointMesh(n, ToArray(vertices), ToArray(colors),
                                     classColors.empty() ? nullptr : ToArray(classColors)));
    return true;
}

void EKLasCloudPlugin::GenerateEntity()
{
    EKArray<EKSimpleMesh*>& meshes = m_pTarget->GetMeshArray();
    // The model owns the meshes it held; they make way for the new ones.
    for (EKint i = 0; i < meshes.GetSize(); ++i)
        delete meshes[i];
    meshes.SetSize(m_MeshList.GetCount());
    auto pos = m_MeshList.GetHeadPosition();
    for (EKint i = 0; i < meshes.GetSize(); ++i)
        meshes[i] = m_MeshList.GetNext(pos);
    m_MeshList.RemoveAll();
    m_pTarget->SetPosition(m_Position.x, m_Position.y, m_Position.z);
}

} // namespace EKC

extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new (std::nothrow) EKC::EKLasCloudPlugin();
}
