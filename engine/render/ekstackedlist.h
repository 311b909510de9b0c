// EKStackedList: the owned, top-first entries of the scene's layer and terrain lists.
#pragma once

#include <memory>
#include <vector>

#include "ekstring.h"

namespace EKC {

// Entries owned in drawing order, index 0 on top; T has GetName() (the path it was added with).
template <class T>
class EKStackedList
{
public:
    int Count() const { return (int)m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T* Front() const { return m_items.empty() ? nullptr : m_items.front().get(); }

    // Null outside 0..count-1.
    T* At(int index) const { return index >= 0 && index < Count() ? m_items[index].get() : nullptr; }

    // The first entry added with that path, or null.
    T* Find(const EKString& path) const
    {
        for (const auto& item : m_items)
            if (item->GetName() == path)
                return item.get();
        return nullptr;
    }

    // -1 when the entry is not in the list.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return (int)i;
        return -1;
    }

    T* PushFront(std::unique_ptr<T> item)
    {
        m_items.insert(m_items.begin(), std::move(item));
        return m_items.front().get();
    }

    // False when either index is outside the list.
    bool Move(int from, int to)
    {
        if (!At(from) || !At(to))
            return false;
        std::unique_ptr<T> moving = std::move(m_items[from]);
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(moving));
        return true;
    }

    // Takes the entry out of the list; the caller deletes it.
    std::unique_ptr<T> Take(int index)
    {
        std::unique_ptr<T> item = std::move(m_items[index]);
        m_items.erase(m_items.begin() + index);
        return item;
    }

    template <class F>
    void ForEach(F f) const
    {
        for (const auto& item : m_items)
            f(item.get());
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace EKC
