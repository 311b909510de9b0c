// EKRenderElementList: the meshes of a model node, with area and ray picking over them.
#pragma once

#include <cstdint>
#include <list>

#include "ekarray.h"
#include "ekvec.h"

namespace EKC {

class EKMatrix4d;
class EKRenderElement;

// Owns its elements; null entries may stand in the list and are skipped. Picking is a linear
// scan over every triangle of every pickable mesh (triangles, strips and fans), with each
// mesh's origin added to its vertices; the list culls by each mesh's entity front face.
class EKRenderElementList
{
public:
    EKRenderElementList() = default;
    // Appends a copy of every non-null element.
    EKRenderElementList(const EKRenderElementList& other);
    EKRenderElementList& operator=(const EKRenderElementList& other);
    ~EKRenderElementList();

    // The list takes ownership.
    void AddHead(EKRenderElement* element);
    void AddTail(EKRenderElement* element);
    int32_t GetCount() const;
    // Exchanges the elements of the two lists (no copies).
    void Swap(EKRenderElementList& other) { m_Elements.swap(other.m_Elements); }
    // The elements in list order (null entries included), for drawing them.
    const std::list<EKRenderElement*>& GetElements() const { return m_Elements; }
    // Deletes every element and empties the list.
    void Release();

    double ComputeArea() const;
    // The hit nearest to origin; distance is -1 when there is none. Ties keep the hit found
    // first. The matrix is not applied: vertices plus origins meet the ray as they are.
    unsigned char IntersectNearest(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit, double& distance,
                                   const EKMatrix4d& matrix, unsigned char cull) const;
    // Every triangle's hit in list order, then triangle order (not sorted by distance).
    EKArray<EKVec3d> IntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, unsigned char cull) const;
    // The first hit of the first element, in list order, that the ray meets.
    unsigned char IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit,
                                     unsigned char cull) const;

private:
    void AppendCopies(const EKRenderElementList& other);

    std::list<EKRenderElement*> m_Elements;
};

} // namespace EKC
