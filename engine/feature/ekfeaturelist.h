// EKFeatureList: an ordered list of features holding a reference to each.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ekarray.h"
#include "eklist.h"
#include "ekstring.h"

namespace EKC {

class EKFeature;
class EKFeatureArray;
class EKGeoPolygon3D;

// The features of a data set, layer or folder. Storing a feature sinks it (the list takes a
// floating feature's reference, or adds one to a feature held elsewhere); the list lets go of
// its reference when a feature is removed with release, when it is released and when it is
// destroyed. Copies are deep.
class EKFeatureList
{
public:
    typedef EKList<EKFeature*>::POSITION POSITION;

    EKFeatureList();
    // Deep copies of the other list's features, in order.
    EKFeatureList(const EKFeatureList& other);
    EKFeatureList& operator=(const EKFeatureList& other);
    // Releases like Release(false).
    virtual ~EKFeatureList();

    // Appends the feature; own is kept for callers' sake: the list always holds a reference.
    // False for null.
    bool Add(EKFeature* feature, bool own = true);
    POSITION AddTail(EKFeature* feature, bool own = true);

    // Empties the list. detach false drops the list's reference to each feature (freeing the
    // unshared ones); true lets each go as a removal without release does.
    void Release(bool detach = false);

    POSITION GetHeadPosition() const { return m_list.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_list.GetTailPosition(); }
    EKFeature* GetNext(POSITION& pos) const { return m_list.GetNext(pos); }
    EKFeature* GetPrev(POSITION& pos) const { return const_cast<EKList<EKFeature*>&>(m_list).GetPrev(pos); }
    bool IsEOF(const POSITION& pos) const { return m_list.IsEOF(pos); }
    bool IsBOF(const POSITION& pos) const { return m_list.IsBOF(pos); }

    int GetCount() const { return m_list.GetCount(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    // Null when the list is empty or the index is out of range.
    EKFeature* GetHead() const;
    EKFeature* GetTail() const;
    EKFeature* GetAt(int64_t index) const;

    // Removals search folders too (except by index, which counts the top level). release
    // true drops the list's reference; false detaches: a feature nobody else holds floats
    // again and belongs to the caller. False when nothing matched.
    bool RemoveFeature(EKFeature* feature, bool release);
    bool RemoveFeatureByID(int64_t id, bool release);
    bool RemoveFeatureByCustomID(int64_t id, bool release);
    bool RemoveFeatureByIndex(int64_t index, bool release);

    // Appends to out: recursive false gives the direct elements (folders included); true
    // every feature below that is not a folder, depth first.
    void GetAllFeature(EKFeatureArray& out, bool recursive) const;
    void GetAllFeature(EKFeatureList& out, bool recursive) const;

    // Lookups search folders too (except by index); null when nothing matches.
    EKFeature* GetFeatureByID(int64_t id) const;
    EKFeature* GetFeatureByCustomID(int64_t id) const;
    EKFeature* GetFeatureByIndex(int64_t index) const { return GetAt(index); }

    // Queries append the matches among GetAllFeature(recursive) to out, which shares them.
    // Names compare exactly; field values by their text (field name in any case); the
    // description matches when it contains the text.
    void GetFeatureByName(EKFeatureList& out, const EKString& name, bool recursive) const;
    void GetFeatureByFieldValue(EKFeatureList& out, const EKString& field, const EKString& value,
                                bool recursive) const;
    void GetFeatureByDescription(EKFeatureList& out, const EKString& text, bool recursive) const;
    // Every feature below (not folders) that satisfies where: terms FIELD op value joined by
    // AND, op one of = != < > <= >= LIKE (% any text), values numbers or 'quoted' text; a
    // clause that does not parse matches nothing.
    void Query(EKFeatureList& out, const EKString& where) const;
    // The features with the given IDs, in the order of the IDs; unknown IDs are skipped.
    void GetFeaturesByIDs(EKFeatureList& out, const EKArray<int>& ids) const;
    // Features whose geometry shares at least one point with the polygon (longitude and
    // latitude); nothing for a null polygon.
    void FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* polygon, bool recursive) const;

private:
    // Removes the first feature (depth first) that matches; folders are searched when deep.
    bool RemoveFirst(const std::function<bool(const EKFeature&)>& match, bool deep, bool release);
    EKFeature* FindFirst(const std::function<bool(const EKFeature&)>& match) const;
    void Collect(std::vector<EKFeature*>& out, bool recursive) const;
    void AppendMatches(EKFeatureList& out, bool recursive, const std::function<bool(const EKFeature&)>& match) const;

    EKList<EKFeature*> m_list;
};

} // namespace EKC
