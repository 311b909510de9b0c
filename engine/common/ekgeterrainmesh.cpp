/*
 * Turns the triangle mesh into a square grid of float heights. BuildHeightGrid walks the index
 * triples and asks InterpolateHeight, for each grid point in a triangle's box, whether the point
 * lies in the triangle and how high the plane is there.
 */
#include "ekgeterrainmesh.h"

#include <algorithm>

#include "ekmath.h"
#include "ekrect.h"
#include "ekvec.h"

namespace EKC {

bool EKGeTerrainMesh::InterpolateHeight(int x, int y, const Vertex& q1, const Vertex& q2, const Vertex& q3, float& h)
{
    const EKRect2i box(std::min({q1.x, q2.x, q3.x}), std::max({q1.y, q2.y, q3.y}), std::max({q1.x, q2.x, q3.x}),
                       std::min({q1.y, q2.y, q3.y}));
    if (!box.PtInRectBigTop(EKPoint2i(x, y)))
        return false;
    // Twice the signed area; the sign tells which way round the corners run. Corners q2 (0,0), q3
    // (4,0), q1 (0,4) give 16.
    const int area = (q1.y - q2.y) * (q3.x - q2.x) - (q1.x - q2.x) * (q3.y - q2.y);
    if (!EKMath::IsPointInTrangleAndEdge(area, x, y, q2.x, q2.y, q3.x, q3.y, q1.x, q1.y))
        return false;
    // Heights scaled down so the plane's normal is not dominated by them.
    const EKVec3f e1(float(q3.x - q2.x), float(q3.y - q2.y), (q3.z - q2.z) / 100.0f);
    const EKVec3f e2(float(q1.x - q2.x), float(q1.y - q2.y), (q1.z - q2.z) / 100.0f);
    EKVec3f n = e2.CrossProduct(e1);
    n.Normalize();
    // The plane is n·p = d, solved for z below, where the factor 100 undoes the scaling. With q2
    // (0,0,0), q3 (4,0,40) and q1 (0,4,0), the point (2,0) gets height 20.
    const float d = n.DotProduct(EKVec3f(q2.x, q2.y, q2.z / 100.0f));
    // A normal with almost no z means a triangle without area in x and y; dividing by it would
    // blow up, so q2's height stands in.
    if (n.z > -1e-10f && n.z < 1e-10f)
        h = q2.z;
    else
        h = (d - x * n.x - y * n.y) * 100.0f / n.z;
    return true;
}

void EKGeTerrainMesh::BuildHeightGrid()
{
    const int n = GRID_SIZE;
    // The trailing parentheses zero the array, so cells that no triangle covers stay at height 0.
    float* pHeights = new float[size_t(n) * n]();
    const size_t vertexCount = m_vertices.size();
    // Triangle by triangle over its own box: the same cells in the same order as testing every
    // triangle at every cell, so the last triangle holding a cell still wins.
    for (size_t k = 0; k + 2 < m_indices.size(); k += 3)
    {
        const uint16_t i1 = m_indices[k], i2 = m_indices[k + 1], i3 = m_indices[k + 2];
        // A bad index drops only its own triangle, and the loop condition ignores an incomplete
        // triple at the end.
        if (i1 >= vertexCount || i2 >= vertexCount || i3 >= vertexCount)
            continue;
        const Vertex& q1 = m_vertices[i1];
        const Vertex& q2 = m_vertices[i2];
        const Vertex& q3 = m_vertices[i3];
        // Cut at the last column, as a larger x would land in the next row of the array.
        const int x0 = std::min({q1.x, q2.x, q3.x}), x1 = std::min<int>(n - 1, std::max({q1.x, q2.x, q3.x}));
        const int y0 = std::min({q1.y, q2.y, q3.y}), y1 = std::min<int>(n - 1, std::max({q1.y, q2.y, q3.y}));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                float h = 0.0f;
                if (InterpolateHeight(x, y, q1, q2, q3, h))
                    pHeights[size_t(y) * n + x] = h;
            }
    }
    m_pHeightGrid = std::make_unique<EKTerrainData>();
    m_pHeightGrid->SetDataFormat(4);
    m_pHeightGrid->SetWidth(n);
    m_pHeightGrid->SetHeight(n);
    m_pHeightGrid->SetData(pHeights);
}

} // namespace EKC
