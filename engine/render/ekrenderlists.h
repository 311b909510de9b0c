// EKRendererList and EKHudControlList: the scene's lists of added renderers and HUD controls.
#pragma once

#include <vector>

#include "ekhudcontrol.h"
#include "ekrenderer.h"

namespace EKC {

// An ordered list of objects of which some are owned (added with own = true) and deleted with
// the list or on removal; the others stay their adder's.
template <class T>
class EKOwningList
{
public:
    EKOwningList() = default;
    ~EKOwningList() { RemoveAll(); }
    EKOwningList(const EKOwningList&) = delete;
    EKOwningList& operator=(const EKOwningList&) = delete;

    // Null and an object already listed are ignored (false).
    bool Add(T* object, bool own)
    {
        if (!object || IndexOf(object) >= 0)
            return false;
        m_aItems.push_back(Item{object, own});
        return true;
    }
    // Add without the search, for a caller that lists each object once (a long list built per frame).
    void Append(T* object, bool own)
    {
        if (object)
            m_aItems.push_back(Item{object, own});
    }
    // Unlinks the object, deleting it when owned; false when it is not listed.
    bool Remove(T* object)
    {
        const int index = IndexOf(object);
        if (index < 0)
            return false;
        const Item item = m_aItems[index];
        m_aItems.erase(m_aItems.begin() + index);
        if (item.own)
            delete item.object;
        return true;
    }
    void RemoveAll()
    {
        std::vector<Item> items;
        items.swap(m_aItems);
        for (const Item& item : items)
            if (item.own)
                delete item.object;
    }
    int GetCount() const { return (int)m_aItems.size(); }
    T* GetAt(int index) const { return index >= 0 && index < GetCount() ? m_aItems[index].object : nullptr; }
    int IndexOf(const T* object) const
    {
        for (int i = 0; i < GetCount(); ++i)
            if (m_aItems[i].object == object)
                return i;
        return -1;
    }

private:
    struct Item
    {
        T* object;
        bool own;
    };
    std::vector<Item> m_aItems;
};

// Renderers added to the scene.
class EKRendererList : public EKOwningList<EKRenderer>
{
};

// HUD controls added to the scene.
class EKHudControlList : public EKOwningList<EKHudControl>
{
};

} // namespace EKC
