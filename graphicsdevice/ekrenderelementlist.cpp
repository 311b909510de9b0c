/*
 * Owns a node's meshes and answers area and ray queries by walking them in list order. The
 * nearest-hit and collect-all queries run the same triangle walk of each element and differ only
 * in the sink that receives the points. The yes-or-no query instead leaves the test to the
 * element, which culls by its m_nFrontFace rather than the entity front face.
 */
#include "ekrenderelementlist.h"

#include "ekrenderelement.h"

namespace EKC {

EKRenderElementList::EKRenderElementList(const EKRenderElementList& other)
{
    AppendCopies(other);
}

EKRenderElementList& EKRenderElementList::operator=(const EKRenderElementList& other)
{
    // Without this test, Release would delete the very elements about to be copied.
    if (this == &other)
        return *this;
    Release();
    AppendCopies(other);
    return *this;
}

EKRenderElementList::~EKRenderElementList()
{
    Release();
}

void EKRenderElementList::AppendCopies(const EKRenderElementList& other)
{
    for (const EKRenderElement* element : other.m_Elements)
    {
        // Nulls are dropped, so a list of three entries with one null copies to two.
        if (element)
            m_Elements.push_back(new EKRenderElement(*element));
    }
}

void EKRenderElementList::AddHead(EKRenderElement* element)
{
    m_Elements.push_front(element);
}

void EKRenderElementList::AddTail(EKRenderElement* element)
{
    m_Elements.push_back(element);
}

int32_t EKRenderElementList::GetCount() const
{
    return static_cast<int32_t>(m_Elements.size());
}

void EKRenderElementList::Release()
{
    for (EKRenderElement* element : m_Elements)
        delete element;
    m_Elements.clear();
}

double EKRenderElementList::ComputeArea() const
{
    double area = 0.0;
    for (const EKRenderElement* element : m_Elements)
    {
        if (element)
            area += element->ComputeArea();
    }
    return area;
}

unsigned char EKRenderElementList::IntersectNearest(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit,
                                                    double& distance, const EKMatrix4d&, unsigned char cull) const
{
    class Nearest : public EKRenderElement::RayHitSink
    {
    public:
        Nearest(const EKVec3d& origin, EKVec3d& hit, double& distance)
            : m_Origin(origin), m_Hit(hit), m_dDistance(distance)
        {
        }
        bool OnHit(const EKVec3d& point) override
        {
            const double d = (point - m_Origin).Length();
            // A negative distance means no hit yet, so the first point is taken. With distances 5,
            // 3, 3 the second replaces the first and the strict comparison rejects the third.
            if (m_dDistance < 0.0 || d < m_dDistance)
            {
                m_dDistance = d;
                m_Hit = point;
            }
            // Triangles do not come sorted by distance, so the walk must go on to the end.
            return false;
        }

    private:
        const EKVec3d& m_Origin;
        EKVec3d& m_Hit;
        double& m_dDistance;
    } nearest(origin, hit, distance);

    // The sink compares against the caller's variable, so a leftover 2.0 would reject farther
    // hits; hit stays untouched when nothing is met.
    distance = -1.0;
    for (const EKRenderElement* element : m_Elements)
    {
        if (element && element->IsPickable())
            element->WalkRayHits(origin, direction, cull, element->m_nEntityFrontFace, nearest);
    }
    return distance >= 0.0 ? 1 : 0;
}

EKArray<EKVec3d> EKRenderElementList::IntersectWithRay(const EKVec3d& origin, const EKVec3d& direction,
                                                       unsigned char cull) const
{
    class Collect : public EKRenderElement::RayHitSink
    {
    public:
        bool OnHit(const EKVec3d& point) override
        {
            m_Hits.Add(point);
            return false;
        }
        EKArray<EKVec3d> m_Hits;
    } collect;

    for (const EKRenderElement* element : m_Elements)
    {
        if (element && element->IsPickable())
            element->WalkRayHits(origin, direction, cull, element->m_nEntityFrontFace, collect);
    }
    return collect.m_Hits;
}

unsigned char EKRenderElementList::IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit,
                                                      unsigned char cull) const
{
    for (const EKRenderElement* element : m_Elements)
    {
        // No closer mesh is sought: with hits at 10 and then 2, the one at 10 is returned.
        if (element && element->IsIntersectWithRay(origin, direction, hit, cull))
            return 1;
    }
    return 0;
}

} // namespace EKC
