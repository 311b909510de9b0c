/*
 * Keeps features in order with one reference held for each entry, and searches and edits the tree
 * that folders form through their own lists. Adding sinks the feature, and letting it go either
 * drops that reference or detaches it. Removals share RemoveFirst, single lookups share FindFirst,
 * and the condition queries share AppendMatches, which gathers candidates through Collect before
 * it filters them. Result lists hold references to the same features, not copies.
 */
#include "ekfeaturelist.h"

#include <utility>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefilter.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekgeopolygon3d.h"
#include "ekgeoscontext.h"

namespace EKC {

namespace {

// With release the list's reference is dropped, which may delete the feature. Without it a feature
// held only by this list floats again and belongs to the caller.
void LetGo(EKFeature* feature, bool release)
{
    if (release)
        feature->DecRef();
    else
        feature->Detach();
}

// The cast rests on GetType alone, so a class that answers TYPE_FOLDER must derive from
// EKFeatureFolder.
const EKFeatureList* ChildrenOf(const EKFeature* feature)
{
    return feature->GetType() == EKFeature::TYPE_FOLDER ? static_cast<const EKFeatureFolder*>(feature)->GetFeatureList()
                                                        : nullptr;
}

} // namespace

EKFeatureList::EKFeatureList() = default;

EKFeatureList::EKFeatureList(const EKFeatureList& other)
{
    // Each clone arrives floating and Add sinks it, so this list holds its only reference. Folders
    // clone their children in turn.
    for (POSITION pos = other.GetHeadPosition(); !other.IsEOF(pos);)
        Add(other.GetNext(pos)->Clone());
}

EKFeatureList& EKFeatureList::operator=(const EKFeatureList& other)
{
    if (this == &other)
        return *this;
    // Copies first: other may be held (and freed) by this list.
    EKFeatureList copy(other);
    // After the swap copy holds the old entries, and its destructor drops their references.
    std::swap(m_list, copy.m_list);
    return *this;
}

EKFeatureList::~EKFeatureList()
{
    // False means no detaching: the flag has the opposite sense to LetGo's release.
    Release(false);
}

bool EKFeatureList::Add(EKFeature* feature, bool)
{
    if (!feature)
        return false;
    // A floating feature hands over its first reference here, and a stored one gains another.
    // Adding the same feature twice makes two entries with a reference each.
    feature->Sink();
    m_list.AddTail(feature);
    return true;
}

EKFeatureList::POSITION EKFeatureList::AddTail(EKFeature* feature, bool)
{
    if (!feature)
    {
        // The end position: walking from it yields nothing.
        POSITION end = m_list.GetTailPosition();
        // In an empty list the tail position is the end already; otherwise one step beyond the
        // tail reaches it.
        if (!m_list.IsEOF(end))
            m_list.GetNext(end);
        return end;
    }
    feature->Sink();
    return m_list.AddTail(feature);
}

void EKFeatureList::Release(bool detach)
{
    // Emptied before any feature goes, so nothing freed is reachable through the list.
    EKList<EKFeature*> held(std::move(m_list));
    // Makes the list empty whatever the move left in it.
    m_list.RemoveAll();
    for (POSITION pos = held.GetHeadPosition(); !held.IsEOF(pos);)
        LetGo(held.GetNext(pos), !detach);
}

EKFeature* EKFeatureList::GetHead() const
{
    POSITION pos = m_list.GetHeadPosition();
    return m_list.IsEOF(pos) ? nullptr : m_list.GetNext(pos);
}

EKFeature* EKFeatureList::GetTail() const
{
    POSITION pos = m_list.GetTailPosition();
    return m_list.IsEOF(pos) ? nullptr : m_list.GetNext(pos);
}

EKFeature* EKFeatureList::GetAt(int64_t index) const
{
    // The bounds are checked first because the walk below doesn't test for the end. It starts at
    // the head, so a loop over all indexes takes quadratic time.
    if (index < 0 || index >= GetCount())
        return nullptr;
    POSITION pos = m_list.GetHeadPosition();
    for (int64_t i = 0; i < index; ++i)
        m_list.GetNext(pos);
    return m_list.GetNext(pos);
}

bool EKFeatureList::RemoveFirst(const std::function<bool(const EKFeature&)>& match, bool deep, bool release)
{
    for (POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
    {
        // GetNext moves pos on, so the entry's own position is kept for RemoveAt.
        const POSITION at = pos;
        EKFeature* feature = m_list.GetNext(pos);
        if (match(*feature))
        {
            // Unlinked before it is let go, since DecRef may delete the feature. The folder itself
            // is tested before its children, so a matching folder leaves with its whole subtree.
            m_list.RemoveAt(at);
            LetGo(feature, release);
            return true;
        }
        if (deep && feature->GetType() == EKFeature::TYPE_FOLDER &&
            static_cast<EKFeatureFolder*>(feature)->GetFeatureList()->RemoveFirst(match, deep, release))
            return true;
    }
    return false;
}

bool EKFeatureList::RemoveFeature(EKFeature* feature, bool release)
{
    if (!feature)
        return false;
    // Only addresses are compared. A feature stored in several places loses just the first entry
    // in document order.
    return RemoveFirst([feature](const EKFeature& f) { return &f == feature; }, true, release);
}

bool EKFeatureList::RemoveFeatureByID(int64_t id, bool release)
{
    return RemoveFirst([id](const EKFeature& f) { return f.GetID() == id; }, true, release);
}

bool EKFeatureList::RemoveFeatureByCustomID(int64_t id, bool release)
{
    return RemoveFirst([id](const EKFeature& f) { return f.GetCustomID() == id; }, true, release);
}

bool EKFeatureList::RemoveFeatureByIndex(int64_t index, bool release)
{
    const EKFeature* target = GetAt(index);
    if (!target)
        return false;
    // The index counts this list's own entries, so folders are not searched.
    return RemoveFirst([target](const EKFeature& f) { return &f == target; }, false, release);
}

void EKFeatureList::Collect(std::vector<EKFeature*>& out, bool recursive) const
{
    for (POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
    {
        EKFeature* feature = m_list.GetNext(pos);
        const EKFeatureList* children = ChildrenOf(feature);
        // For a list of A and a folder F holding B and C, the recursive walk gives A, B, C and the
        // flat one gives A, F. Recursive queries therefore never return a folder, and an empty
        // folder adds nothing.
        if (!recursive)
            out.push_back(feature);
        else if (children)
            children->Collect(out, true);
        else
            out.push_back(feature);
    }
}

void EKFeatureList::GetAllFeature(EKFeatureArray& out, bool recursive) const
{
    std::vector<EKFeature*> found;
    Collect(found, recursive);
    // The array takes no references, so its pointers last only as long as something else holds the
    // features.
    for (EKFeature* feature : found)
        out.Add(feature);
}

void EKFeatureList::GetAllFeature(EKFeatureList& out, bool recursive) const
{
    AppendMatches(out, recursive, [](const EKFeature&) { return true; });
}

EKFeature* EKFeatureList::FindFirst(const std::function<bool(const EKFeature&)>& match) const
{
    for (POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
    {
        EKFeature* feature = m_list.GetNext(pos);
        // Folders are tested too, before their children, so an ID lookup can return a folder
        // although the recursive queries can't.
        if (match(*feature))
            return feature;
        if (const EKFeatureList* children = ChildrenOf(feature))
            if (EKFeature* found = children->FindFirst(match))
                return found;
    }
    return nullptr;
}

EKFeature* EKFeatureList::GetFeatureByID(int64_t id) const
{
    return FindFirst([id](const EKFeature& f) { return f.GetID() == id; });
}

EKFeature* EKFeatureList::GetFeatureByCustomID(int64_t id) const
{
    return FindFirst([id](const EKFeature& f) { return f.GetCustomID() == id; });
}

void EKFeatureList::AppendMatches(EKFeatureList& out, bool recursive,
                                  const std::function<bool(const EKFeature&)>& match) const
{
    // Gathered first: out may be this very list.
    std::vector<EKFeature*> found;
    Collect(found, recursive);
    for (EKFeature* feature : found)
        if (match(*feature))
            out.Add(feature);
}

void EKFeatureList::GetFeatureByName(EKFeatureList& out, const EKString& name, bool recursive) const
{
    AppendMatches(out, recursive, [&name](const EKFeature& f) { return f.GetName() == name; });
}

void EKFeatureList::GetFeatureByFieldValue(EKFeatureList& out, const EKString& field, const EKString& value,
                                           bool recursive) const
{
    AppendMatches(out, recursive, [&field, &value](const EKFeature& f) {
        const int index = f.GetFieldIndex(field);
        // The index test keeps a feature without the field from matching through the default that
        // GetString answers.
        return index >= 0 && f.GetString(index) == value;
    });
}

void EKFeatureList::GetFeatureByDescription(EKFeatureList& out, const EKString& text, bool recursive) const
{
    // Find gives an offset, so a match at the very start is 0 and still counts.
    AppendMatches(out, recursive, [&text](const EKFeature& f) { return f.GetDescription().Find(text.Cstr()) >= 0; });
}

void EKFeatureList::Query(EKFeatureList& out, const EKString& where) const
{
    const EKFeatureFilter filter(where);
    // An invalid clause leaves out unchanged and skips the walk.
    if (filter.IsValid())
        AppendMatches(out, true, [&filter](const EKFeature& f) { return filter.Matches(f); });
}

void EKFeatureList::GetFeaturesByIDs(EKFeatureList& out, const EKArray<int>& ids) const
{
    std::vector<EKFeature*> found;
    // Results follow the order of ids: unknown IDs are skipped and a repeated ID gives a repeated
    // entry. Each ID costs its own search of the tree.
    for (EKint i = 0; i < ids.GetSize(); ++i)
        if (EKFeature* feature = GetFeatureByID(ids[i]))
            found.push_back(feature);
    for (EKFeature* feature : found)
        out.Add(feature);
}

void EKFeatureList::FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* polygon, bool recursive) const
{
    if (!polygon)
        return;
    // Longitude and latitude serve as plane coordinates.
    const EKGeosContext::Transform lonLat = [](const EKPoint3d& p, EKPoint2d& plane) {
        plane.x = p.x;
        plane.y = p.y;
        return true;
    };
    const EKGeosContext::GeometryPtr area = EKGeosContext::FromGeometry(*polygon, lonLat);
    if (!area)
        return;
    GEOSContextHandle_t handle = EKGeosContext::Get();
    // Preparing the polygon once makes the repeated tests below cheaper. The prepared form refers
    // to area, which must outlive it.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(handle, area.get());
    if (!prepared)
        return;
    AppendMatches(out, recursive, [&](const EKFeature& f) {
        const EKGeometry* geometry = f.GetGeometry();
        if (!geometry)
            return false;
        const EKGeosContext::GeometryPtr shape = EKGeosContext::FromGeometry(*geometry, lonLat);
        // Touching or overlapping the polygon is enough; the shape needn't lie inside. GEOS
        // answers 2 on an error, so comparing with 1 counts that as no match.
        return shape && GEOSPreparedIntersects_r(handle, prepared, shape.get()) == 1;
    });
    // Freed by hand while area still exists; area goes when the function returns.
    GEOSPreparedGeom_destroy_r(handle, prepared);
}

} // namespace EKC
