/*
 * Sorts coloured rectangles into a grid of cells and writes each cell as one or more model files.
 * SetSize lays out the cells, and AddRectangle picks one by the centre of the rectangle's box and
 * appends two triangles to its mesh. A cell that has reached the face limit is written and
 * restarted with the next file number; Save writes what remains. Vertices are gathered relative to
 * the data centre and moved to the model's own centre or local frame just before writing.
 */
#include "eknoisemodelgrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ekgeomodel.h"
#include "eklocalframe.h"
#include "ekmath.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

// Room for six rectangles, at two triangles or six vertices each.
constexpr uint32_t kGrowStep = 36;
constexpr double kEarthRadius = 6378137.0;
// Converts the result of the inverse projection, which is in radians, to degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Cell of a coordinate along one axis: truncated, clamped to 0 … count − 1; an axis of no
// extent (or a coordinate that is not a number) gives 0.
int AxisIndex(double value, double start, double cellSize, int count)
{
    if (!(cellSize > 0.0) || std::isinf(cellSize))
        return 0;
    // With start 0, cell size 10 and 10 cells, 37 gives cell 3, while the upper edge 100 gives 10
    // and is clamped to 9, so data on the far border stays in the grid.
    const double q = (value - start) / cellSize;
    // Negated so that NaN is caught here together with everything below the second cell, including
    // values before the start.
    if (!(q >= 1.0))
        return 0;
    if (q >= double(count))
        return count - 1;
    return std::min(int(q), count - 1);
}

// Capacity and count are in vertices, components in values per vertex: 72 vertices of 3 components
// make 216 floats. The slots after count stay uninitialised until AddPoint fills them, and old is
// not freed here.
template <class T>
T* Grown(const T* old, uint32_t count, uint32_t capacity, size_t components)
{
    T* bigger = new T[size_t(capacity) * components];
    if (old != nullptr && count > 0)
        std::memcpy(bigger, old, sizeof(T) * size_t(count) * components);
    return bigger;
}

// Starts with allocated arrays but counts of 0, so AddPoint can write the first 36 vertices
// without growing. The triangles are unindexed: neighbouring rectangles share no vertices, and
// each keeps its own normals and colour.
std::unique_ptr<EKSimpleMesh> NewCellMesh()
{
    auto mesh = std::make_unique<EKSimpleMesh>();
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
    mesh->SetVertexOptions(EKSimpleMesh::VO_NORMALS | EKSimpleMesh::VO_COLORS);
    mesh->SetPolygonFrontFace(1);
    mesh->SetUseIndex(0);
    mesh->SetVertices(new float[3 * kGrowStep], 0);
    mesh->SetNormals(new float[3 * kGrowStep], 0);
    mesh->SetColors(new uint32_t[kGrowStep], 0);
    return mesh;
}

} // namespace

EKNoiseModelGridItem::~EKNoiseModelGridItem()
{
    delete pModel;
    pModel = nullptr;
    nFileCounter = 0;
}

EKNoiseModelGrid::~EKNoiseModelGrid()
{
    Release();
}

void EKNoiseModelGrid::Release()
{
    for (EKint i = 0; i < m_aCells.GetSize(); ++i)
        delete m_aCells[i];
    m_aCells.RemoveAll();
}

void EKNoiseModelGrid::SetSize(int columns, int rows, int layers, const EKRect2d& bounds, double topHeight,
                               double bottomHeight, int faceLimit)
{
    // Old cells are dropped first because their indices only make sense with the old column and
    // row counts.
    Release();
    m_nNumX = columns;
    m_nNumY = rows;
    m_nNumZ = layers;
    m_Bounds = bounds;
    m_dTopHeight = topHeight;
    m_dBottomHeight = bottomHeight;
    m_nMaxFaceNum = faceLimit;
    // Without cells GetCellIndex answers -1 and AddRectangle returns early, so an unusable size
    // produces no files.
    if (columns < 1 || rows < 1 || layers < 1) {
        m_dCellWidth = m_dCellDepth = m_dCellHeight = 0.0;
        return;
    }
    m_dCellWidth = bounds.Width() / columns;
    m_dCellDepth = bounds.Height() / rows;
    m_dCellHeight = (topHeight - bottomHeight) / layers;
    m_aCells.SetSize(EKint(int64_t(columns) * rows * layers));
    // Null marks a cell that has received no rectangle; AddRectangle creates items on demand and
    // Save skips the rest.
    for (EKint i = 0; i < m_aCells.GetSize(); ++i)
        m_aCells[i] = nullptr;
}

int EKNoiseModelGrid::GetCellIndex(const EKPoint3d& point) const
{
    if (m_aCells.GetSize() == 0)
        return -1;
    const int x = AxisIndex(point.x, m_Bounds.left, m_dCellWidth, m_nNumX);
    const int y = AxisIndex(point.y, m_Bounds.bottom, m_dCellDepth, m_nNumY);
    const int z = AxisIndex(point.z, m_dBottomHeight, m_dCellHeight, m_nNumZ);
    // Columns run fastest, then rows, then layers: with 10 columns and 10 rows, x 3, y 2, z 1 is
    // cell 123. FileName undoes this, so both have to change together.
    return (z * m_nNumY + y) * m_nNumX + x;
}

EKString EKNoiseModelGrid::FileName(int cell, int counter) const
{
    const int x = cell % m_nNumX;
    const int y = (cell / m_nNumX) % m_nNumY;
    const int z = cell / (m_nNumX * m_nNumY);
    EKString name;
    name.Format("%s/%d_%d_%d_%d.gcm", m_strSaveDir.Cstr(), x, y, z, counter);
    return name;
}

void EKNoiseModelGrid::WriteModel(int cell, EKNoiseModelGridItem& item, int altitudeMode,
                                  const EKPoint3d& dataCentre, bool useOrigin, const EKPoint3d& origin,
                                  int projectId) const
{
    // Moves the vertices in place, so a model may pass through here only once and must take no
    // more rectangles afterwards.
    CalcOrgModelCoord(altitudeMode, dataCentre, useOrigin, origin, item.pModel, projectId);
    item.pModel->SaveAs(FileName(cell, item.nFileCounter));
}

void EKNoiseModelGrid::AddRectangle(const EKArray<EKPoint3d>& points, const EKColor3& color, int altitudeMode,
                                    const EKPoint3d& dataCentre, const EKPoint3d& origin, bool useOrigin,
                                    int projectId)
{
    if (points.GetSize() == 0)
        return;
    if (points.GetSize() < 4 || m_aCells.GetSize() == 0)
        return;
    EKVec3d lo(points[0].x, points[0].y, points[0].z), hi = lo;
    for (EKint i = 1; i < points.GetSize(); ++i) {
        lo = EKVec3d(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y), std::min(lo.z, points[i].z));
        hi = EKVec3d(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y), std::max(hi.z, points[i].z));
    }
    // The centre of the box over all points, the fifth included, decides the cell. A rectangle is
    // never split, so its triangles may reach into neighbouring cells.
    const EKVec3d m = (lo + hi) * 0.5;
    const int cell = GetCellIndex(EKPoint3d(m.x, m.y, m.z));

    // A reference to the array slot, so that a new item is stored in the grid itself.
    EKNoiseModelGridItem*& item = m_aCells[cell];
    if (item == nullptr)
        item = new EKNoiseModelGridItem;
    bool fresh = false;
    if (item->pModel == nullptr) {
        item->pModel = new EKGeoModel;
        fresh = true;
    }
    const EKSimpleMesh* first = item->pModel->GetMesh(0);
    // Checked before adding: a limit of 10000 faces is 30000 vertices, reached after 5000
    // rectangles. With an odd limit such as 3 the model is written with 4 faces, since rectangles
    // add two at a time.
    if (first != nullptr && first->GetVerticesCount() >= uint32_t(3u * uint32_t(m_nMaxFaceNum))) {
        WriteModel(cell, *item, altitudeMode, dataCentre, useOrigin, origin, projectId);
        delete item->pModel;
        item->pModel = new EKGeoModel;
        // The counter is part of the file name; without the step the next model of this cell would
        // overwrite the one just written.
        ++item->nFileCounter;
        fresh = true;
    }
    EKSimpleMesh* mesh = item->pModel->GetMesh(0);
    if (fresh || mesh == nullptr) {
        // Released from the unique_ptr, which would otherwise destroy the mesh at the end of this
        // statement while the model still refers to it.
        mesh = NewCellMesh().release();
        item->pModel->AddMesh(mesh);
    }

    const EKVec3d c(dataCentre.x, dataCentre.y, dataCentre.z);
    const EKVec3d p0 = EKVec3d(points[0]), p1 = EKVec3d(points[1]), p2 = EKVec3d(points[2]),
                  p3 = EKVec3d(points[3]);
    // One normal per triangle, as four corners need not lie in a plane. The operands follow the
    // vertex order below: corners (0,0), (1,0), (1,1), (0,1) at one height give a normal of (0, 0,
    // -1).
    const EKVec3d n1 = (p3 - p0).CrossProduct(p2 - p0).NormalisedCopy();
    const EKVec3d n2 = (p2 - p0).CrossProduct(p1 - p0).NormalisedCopy();
    for (const EKVec3d* p : {&p0, &p3, &p2})
        AddPoint(mesh, *p - c, n1, color);
    for (const EKVec3d* p : {&p0, &p2, &p1})
        AddPoint(mesh, *p - c, n2, color);
    // Kept relative to the data centre like the vertices, because CalcOrgModelCoord takes the
    // model's centre and base height from this box.
    item->pModel->GetBBox().Merge(lo - c, hi - c);
}

void EKNoiseModelGrid::AddPoint(EKSimpleMesh* mesh, const EKPoint3d& position, const EKVec3d& normal,
                                const EKColor3& color)
{
    const uint32_t count = mesh->GetVerticesCount();
    // Capacities run 36, 72, 144, …: growing by a constant step would copy a cell's arrays
    // once every 36 vertices, quadratic in its size.
    const bool full = count != 0 && count % kGrowStep == 0 && EKMath::IsPowerOfTwo(count / kGrowStep);
    // Correct only while vertices arrive one at a time, so that the count meets each capacity
    // exactly: at 72 the arrays double to 144, at 108 there is still room.
    if (full || (count == 0 && (mesh->GetVertices() == nullptr || mesh->GetNormals() == nullptr ||
                                mesh->GetColors() == nullptr))) {
        const uint32_t capacity = count == 0 ? kGrowStep : 2 * count;
        mesh->SetVertices(Grown(mesh->GetVertices(), count, capacity, 3), count);
        mesh->SetNormals(Grown(mesh->GetNormals(), count, capacity, 3), count);
        mesh->SetColors(Grown(mesh->GetColors(), count, capacity, 1), count);
    }
    // Callers subtract the data centre before this narrowing: around 500000 a float moves in steps
    // of 1/32, too coarse for fine detail.
    float* v = mesh->GetVertices() + 3 * size_t(count);
    v[0] = float(position.x);
    v[1] = float(position.y);
    v[2] = float(position.z);
    float* n = mesh->GetNormals() + 3 * size_t(count);
    n[0] = float(normal.x);
    n[1] = float(normal.y);
    n[2] = float(normal.z);
    mesh->GetColors()[count] = color.GetAsRGBA();
    // Handing back the held arrays only moves the counts.
    mesh->SetVertices(mesh->GetVertices(), count + 1);
    mesh->SetNormals(mesh->GetNormals(), count + 1);
    mesh->SetColors(mesh->GetColors(), count + 1);
}

void EKNoiseModelGrid::CalcOrgModelCoord(int altitudeMode, const EKPoint3d& dataCentre, bool useOrigin,
                                         const EKPoint3d& origin, EKGeoModel* model, int projectId)
{
    // A copy, so the minimum read further down is still the base height from before the model was
    // moved.
    const EKBBox box = model->GetBBox();
    EKVec3d lo = box.GetMinimum(), hi = box.GetMaximum();
    // Zero height keeps the shift horizontal. With a data centre x of 500000 and a box centre x of
    // 120, P.x is 500120 and a vertex at 130 moves to 10.
    const EKVec3d c(box.GetCenter().x, box.GetCenter().y, 0.0);
    const EKPoint3d P(c.x + dataCentre.x, c.y + dataCentre.y, lo.z);

    if (useOrigin || projectId < 1) {
        for (EKint m = 0; m < model->GetMeshArray().GetSize(); ++m) {
            EKSimpleMesh* mesh = model->GetMesh(m);
            if (mesh == nullptr || mesh->GetVertices() == nullptr)
                continue;
            float* v = mesh->GetVertices();
            for (uint32_t i = 0; i < mesh->GetVerticesCount(); ++i, v += 3) {
                v[0] = float(v[0] - c.x);
                v[1] = float(v[1] - c.y);
            }
        }
        lo = lo - c;
        hi = hi - c;
    } else {
        // The frame stands on the globe, or at the base height for the other modes; the
        // heights count from the base in the first case.
        const EKLocalFrame frame(EKPoint2d(P.x, P.y), altitudeMode == 0 ? kEarthRadius : kEarthRadius + lo.z);
        frame.Place(*model, EKPoint2d(dataCentre.x, dataCentre.y),
                    altitudeMode == 0 ? kEarthRadius - lo.z : kEarthRadius, lo, hi);
    }
    model->SetBBox(EKBBox(lo, hi));

    const EKPoint3d O = useOrigin ? EKPoint3d(origin.x, origin.y, box.GetMinimum().z) : P;
    // Zero without a shared origin, since O is then P. With an origin x of 500000 in the example
    // above it is 120, which keeps the models in place relative to each other.
    const EKPoint3d offset(P.x - O.x, P.y - O.y, 0.0);
    // Without a projection there is no longitude or latitude, so only the base height is stored
    // and the coordinate info is marked invalid.
    if (projectId < 1) {
        model->SetGeoCoordPos(EKPoint3d(0.0, 0.0, box.GetMinimum().z));
        model->SetProCoordPos(O);
        model->SetGCMOffsetMeters(offset);
        model->SetCoordInfoValid(false);
        model->SetOffsetMeters(offset, true);
        model->SetAltitudeMode(altitudeMode);
        return;
    }
    // Inverse is given no project id, so the builder's projection has to be the current one at
    // this point.
    const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(EKPoint2d(O.x, O.y));
    const EKPoint3d geographic(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, EKPoint3d().z);
    model->SetProCoordPos(O);
    model->SetGeoCoordPos(geographic);
    model->SetGCMOffsetMeters(offset);
    model->SetCoordInfoValid(true);
    model->SetOffsetMeters(offset, true);
    model->SetPosition(geographic);
    model->SetAltitudeMode(altitudeMode);
}

void EKNoiseModelGrid::Save(int altitudeMode, const EKPoint3d& dataCentre, bool useOrigin, const EKPoint3d& origin,
                            int projectId)
{
    // Call once, after the last AddRectangle: the models stay in their cells with moved vertices,
    // and a second call would compute their positions from those.
    for (EKint i = 0; i < m_aCells.GetSize(); ++i) {
        EKNoiseModelGridItem* item = m_aCells[i];
        if (item != nullptr && item->pModel != nullptr)
            WriteModel(int(i), *item, altitudeMode, dataCentre, useOrigin, origin, projectId);
    }
}

} // namespace EKC
