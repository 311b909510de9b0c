// EKMap: the engine's ordered associative container over a standard map.
#pragma once

#include <functional>
#include <map>

#include "ekassert.h"
#include "ektypes.h"

// Each library decides with EK_CONTAINER_CHECKS whether its copies report bad positions; the
// members stay inline (hidden per shared object) so one library's choice never leaks into another.
#if defined(EK_CONTAINER_CHECKS) && EK_CONTAINER_CHECKS
#define EKMAP_CHECK(expr) ((expr) ? (void)0 : EKC::ekassert(#expr, "include/common/ekmap", __LINE__))
#else
#define EKMAP_CHECK(expr) ((void)0)
#endif

namespace EKC {

// Map of unique keys kept in key order, walked with a read-only position.
template <class K, class V, class Compare = std::less<K>>
class EKMap
{
public:
    typedef typename std::map<K, V, Compare>::const_iterator POSITION;

    EKMap() = default;
    EKMap(const EKMap& src) = default;
    EKMap(EKMap&& src) noexcept = default;
    ~EKMap() = default;

    EKMap& operator=(const EKMap& src) = default;

    EKMap& operator=(EKMap&& src) noexcept
    {
        if (this != &src)
        {
            m_map.clear();
            m_map.swap(src.m_map);
        }
        return *this;
    }

    EKint GetCount() const { return (EKint)m_map.size(); }

    // An absent key is added with a value-initialised value (null, 0, empty).
    V& operator[](const K& key) { return m_map[key]; }

    void SetAt(const K& key, const V& value) { m_map[key] = value; }

    bool Lookup(const K& key, V& rValue) const
    {
        const auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        rValue = it->second;
        return true;
    }

    const V* Lookup(const K& key) const
    {
        const auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }

    bool RemoveKey(const K& key) { return m_map.erase(key) != 0; }

    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const { return m_map.begin(); }

    bool IsEOF(POSITION pos) const { return pos == m_map.end(); }

    // At the end position the out arguments are left alone: the end holds no pair.
    void GetNextAssoc(POSITION& rNextPosition, K& rKey, V& rValue) const
    {
        EKMAP_CHECK(!IsEOF(rNextPosition));
        if (IsEOF(rNextPosition))
            return;
        rKey = rNextPosition->first;
        rValue = rNextPosition->second;
        ++rNextPosition;
    }

private:
    std::map<K, V, Compare> m_map;
};

} // namespace EKC

#undef EKMAP_CHECK
