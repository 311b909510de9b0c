/*
 * Turns LAS and text point clouds into one point mesh and hands it to a model. ReadFileToEntity
 * picks the reader by extension; the reader leaves its mesh, box corners and position in members,
 * and GenerateEntity and the box update then move them into the model. The model is written only
 * after a reader has succeeded. LAS points arrive in blocks from EKLasReader, and LasColorScaler
 * settles their colour scale while they stream; text points are geographic and are turned into a
 * local frame. Since the results wait in members, reads on one instance must not overlap.
 */
#include "eklascloudplugin.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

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

// Divides each part by scale, the value of full intensity: 255 for 8-bit parts, 65535 for 16-bit
// ones.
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
    // The option bits must match the colour arrays that are set, so the second-colour bit is added
    // only together with its array.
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

// A vector cannot give up its buffer, while the mesh takes over a new[] array, so the values are
// copied.
template <typename T>
std::unique_ptr<T[]> ToArray(const std::vector<T>& values)
{
    std::unique_ptr<T[]> out(new T[values.size()]);
    std::copy(values.begin(), values.end(), out.get());
    return out;
}

// The first point sets both corners. Growing from a zero box instead would keep (0, 0, 0) inside
// it even when all points lie elsewhere.
void Widen(EKVec3d& upper, EKVec3d& lower, const EKVec3d& v, bool first)
{
    if (first)
        upper = lower = v;
    else
        EKMath::UpdateMaxMin(upper, lower, v);
}

inline void WidenBy(EKVec3d& upper, EKVec3d& lower, const double v[3])
{
    upper.x = std::max(upper.x, v[0]);
    upper.y = std::max(upper.y, v[1]);
    upper.z = std::max(upper.z, v[2]);
    lower.x = std::min(lower.x, v[0]);
    lower.y = std::min(lower.y, v[1]);
    lower.z = std::min(lower.z, v[2]);
}

// The colour byte of every part up to the largest at a scale, as EKColor3 rounds it.
std::vector<uint8_t> PartToByteTable(double scale, size_t largest)
{
    std::vector<uint8_t> table(largest + 1);
    // Only red is set, so the low byte of the RGBA word is the converted part; Pack uses the same
    // table for green and blue.
    for (size_t part = 0; part <= largest; ++part)
        table[part] = uint8_t(ColorRGBA(double(part), 0, 0, scale) & 0xFF);
    return table;
}

const std::vector<uint8_t>& EightBitTable()
{
    static const std::vector<uint8_t> table = PartToByteTable(255.0, 255);
    return table;
}

// Built on the first call and then kept, so the 65536 conversions run once and only if a 16-bit
// file turns up.
const std::vector<uint8_t>& SixteenBitTable()
{
    static const std::vector<uint8_t> table = PartToByteTable(65535.0, 65535);
    return table;
}

// Turns LAS colour parts into RGBA with one scale for the whole file: 16-bit once any part is
// above 255, else 8-bit; (0, 0, 0) is white. While every part seen is at most 255, the colours
// hold the parts themselves (alpha 0 marks black), so the points before the first larger part
// can be rescaled in place without keeping the parts.
class LasColorScaler
{
public:
    explicit LasColorScaler(uint32_t* colors) : m_pColors(colors) {}

    // Calls must come in file order without gaps, since a switch at point first + i rescales
    // everything from index 0 up to it.
    void Add(const uint16_t* rgb, size_t first, size_t count)
    {
        uint32_t* out = m_pColors + first;
        for (size_t i = 0; i < count; ++i, rgb += 3)
        {
            // The OR of the parts exceeds 255 exactly when at least one part does, as only such a
            // part sets a bit above the low eight.
            if (!m_bSixteenBit && (rgb[0] | rgb[1] | rgb[2]) > 255)
            {
                SwitchToSixteenBit(first + i);
            }
            if ((rgb[0] | rgb[1] | rgb[2]) == 0)
                out[i] = m_bSixteenBit ? WhiteRGBA() : 0;
            else if (m_bSixteenBit)
                out[i] = Pack(m_pTable16[rgb[0]], m_pTable16[rgb[1]], m_pTable16[rgb[2]]);
            else
                out[i] = Pack(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]));
        }
    }

    // Gives an 8-bit file its final colours.
    void Finish(size_t count)
    {
        // After a switch the colours are already final, and converting them again would spoil
        // them.
        if (m_bSixteenBit)
            return;
        const std::vector<uint8_t>& table8 = EightBitTable();
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t c = m_pColors[i];
            m_pColors[i] = c == 0 ? WhiteRGBA() : Pack(table8[c & 0xFF], table8[(c >> 8) & 0xFF], table8[(c >> 16) & 0xFF]);
        }
    }

private:
    // Red goes into the low byte: (200, 100, 50) gives 0xFF3264C8. The fixed alpha of 255 keeps
    // every packed colour different from the 0 that stands for black.
    static uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue)
    {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | 0xFF000000u;
    }

    // Points 0 to done - 1 still hold raw parts; Add writes the point that caused the switch
    // afterwards. A second pass would take final bytes for parts, so the flag set here lets it run
    // only once.
    void SwitchToSixteenBit(size_t done)
    {
        m_bSixteenBit = true;
        m_pTable16 = SixteenBitTable().data();
        for (size_t i = 0; i < done; ++i)
        {
            const uint32_t c = m_pColors[i];
            m_pColors[i] = c == 0 ? WhiteRGBA()
                                  : Pack(m_pTable16[c & 0xFF], m_pTable16[(c >> 8) & 0xFF], m_pTable16[(c >> 16) & 0xFF]);
        }
    }

    uint32_t* m_pColors;
    bool m_bSixteenBit = false;
    const uint8_t* m_pTable16 = nullptr;
};

// Large point arrays are written once from start to end; huge pages spare most page faults.
void AdviseHugePages(void* data, size_t bytes)
{
    // Only whole 2 MiB pages inside the array are advised: the start is rounded up, the end down.
    // An array of 10 MiB at address 3 MiB is advised from 4 to 12 MiB; one without a whole page
    // inside is skipped. The call is a hint, so its result does not matter.
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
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
    // Extensions other than .las and .laz go to the text reader. Both readers add their mesh as
    // the last step, so after false the list has gained nothing.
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
    // new[] leaves the values unset, so the arrays are not written before AdviseHugePages has seen
    // them.
    std::unique_ptr<float[]> vertices(new float[capacity * 3]);
    std::unique_ptr<uint32_t[]> colors(new uint32_t[capacity]);
    AdviseHugePages(vertices.get(), capacity * 3 * sizeof(float));
    AdviseHugePages(colors.get(), capacity * sizeof(uint32_t));
    LasColorScaler scaler(colors.get());
    size_t n = 0;
    EKVec3d origin;
    EKLasPointBlock block;
    while (reader.ReadBlock(block, kLasBlockPoints))
    {
        // Cuts the last block when the capacity is reached; the 0 that follows ends the loop.
        const size_t count = std::min(block.Count(), capacity - n);
        if (count == 0)
            break;
        if (n == 0)
        {
            // A float holds about seven digits, so 4000000.10 would become 4000000.0. Subtracting
            // the first point in double keeps such fractions. That point itself becomes (0, 0, 0),
            // so the zero box already contains it.
            origin = EKVec3d(block.xyz[0], block.xyz[1], block.xyz[2]);
            m_vUpper = m_vLower = EKVec3d(0, 0, 0);
        }
        const double* xyz = block.xyz.data();
        float* out = &vertices[3 * n];
        for (size_t i = 0; i < 3 * count; i += 3)
        {
            const double v[3] = {xyz[i] - origin.x, xyz[i + 1] - origin.y, xyz[i + 2] - origin.z};
            WidenBy(m_vUpper, m_vLower, v);
            out[i] = float(v[0]);
            out[i + 1] = float(v[1]);
            out[i + 2] = float(v[2]);
        }
        scaler.Add(block.rgb.data(), n, count);
        n += count;
    }
    scaler.Finish(n);
    // When the file ends early, n is below the capacity and the unset tail of the arrays stays
    // outside the mesh.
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
            // A position of exactly (0, 0, 0) counts as unset and the first point takes its place;
            // otherwise the points are placed around the model's own position.
            if (m_Position.x == 0.0 && m_Position.y == 0.0 && m_Position.z == 0.0)
                m_Position = EKPoint3d(longitude, latitude, altitude);
            // The rotation belongs to the longitude and latitude of the position, converted to
            // radians. Its inverse turns Earth-centred differences into the local axes there, and
            // one matrix serves all points.
            inverse = EKMatrix4d::RotationXYZ(-m_Position.y * kPi / 180.0, m_Position.x * kPi / 180.0, 0).Invert();
            origin = EKMath::SphericalToCartesianD(m_Position.x, m_Position.y, m_Position.z + kEarthRadius);
        }
        // Altitude plus radius is the distance from the Earth's centre. Both vectors are millions
        // of units long, so they are subtracted in double before the cast to float. A point equal
        // to the position gives (0, 0, 0).
        const EKVec3d v =
            (EKMath::SphericalToCartesianD(longitude, latitude, altitude + kEarthRadius) - origin).MultiplyMatrix(inverse);
        Widen(m_vUpper, m_vLower, v, first);
        vertices.insert(vertices.end(), {float(v.x), float(v.y), float(v.z)});

        // Every point gets an entry, 0 without a class field, so this array stays as long as
        // colors.
        int classColor = 0;
        if (fields.GetSize() >= 4)
            m_ColorTable.Lookup(fields[3].ToInt(), classColor);
        classColors.push_back(uint32_t(classColor));
        // A line of five or six fields keeps its class but is white, as its colour is incomplete.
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
    // The old meshes are deleted first, because resizing can drop their pointers.
    meshes.SetSize(m_MeshList.GetCount());
    auto pos = m_MeshList.GetHeadPosition();
    for (EKint i = 0; i < meshes.GetSize(); ++i)
        meshes[i] = m_MeshList.GetNext(pos);
    // The model owns the meshes now, so the list must forget them, or the next read would hand
    // them over again.
    m_MeshList.RemoveAll();
    m_pTarget->SetPosition(m_Position.x, m_Position.y, m_Position.z);
}

} // namespace EKC

// C linkage keeps the name unmangled for lookup in the library. The result is null when the
// object's memory cannot be had; otherwise the caller owns it.
extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new (std::nothrow) EKC::EKLasCloudPlugin();
}
