// EKList: the engine's doubly linked list, walked with explicit positions.
#pragma once

#include <algorithm>
#include <iterator>
#include <list>
#include <stdexcept>
#include <utility>

#include "ekassert.h"
#include "ektypes.h"

// Each library decides with EK_CONTAINER_CHECKS whether its copies report bad positions; the
// members stay inline (hidden per shared object) so one library's choice never leaks into another.
#if defined(EK_CONTAINER_CHECKS) && EK_CONTAINER_CHECKS
#define EKLIST_CHECK(expr) ((expr) ? (void)0 : EKC::ekassert(#expr, "include/common/eklist", __LINE__))
#else
#define EKLIST_CHECK(expr) ((void)0)
#endif

namespace EKC {

// Doubly linked list of values whose positions can walk forward to the end and back to the start.
template <class T>
class EKList
{
    typedef typename std::list<T>::iterator Node;

public:
    // One node of the list; the list's end node means "end", bBOF marks a walk gone before the first.
    struct POSITION
    {
        Node node{};
        bool bBOF = false;
    };

    EKList() = default;
    EKList(const EKList& src) = default;
    EKList(EKList&& src) noexcept = default;
    ~EKList() = default;

    EKList& operator=(const EKList& src) = default;

    EKList& operator=(EKList&& src) noexcept
    {
        if (this != &src)
        {
            m_list.clear();
            m_list.swap(src.m_list);
        }
        return *this;
    }

    EKint GetCount() const { return (EKint)m_list.size(); }
    bool IsEmpty() const { return m_list.empty(); }

    POSITION AddHead(const T& value) { return POSITION{m_list.insert(m_list.begin(), value)}; }
    POSITION AddTail(const T& value) { return POSITION{m_list.insert(m_list.end(), value)}; }

    POSITION InsertBefore(const POSITION& pos, const T& value)
    {
        return POSITION{m_list.insert(pos.node, value)};
    }

    POSITION InsertAfter(POSITION pos, const T& value)
    {
        // After the end node comes the head.
        const Node where = pos.node == m_list.end() ? m_list.begin() : std::next(pos.node);
        return POSITION{m_list.insert(where, value)};
    }

    POSITION GetHeadPosition() const { return POSITION{Mutable().begin()}; }

    POSITION GetTailPosition() const
    {
        if (m_list.empty())
            return POSITION{Mutable().end(), true};
        return POSITION{std::prev(Mutable().end())};
    }

    T& GetNext(POSITION& pos)
    {
        EKLIST_CHECK(!(IsEOF(pos) || IsBOF(pos)));
        T& value = ElementOf(pos);
        ++pos.node;
        return value;
    }

    const T& GetNext(POSITION& pos) const { return const_cast<EKList*>(this)->GetNext(pos); }

    T& GetPrev(POSITION& pos)
    {
        EKLIST_CHECK(!(IsEOF(pos) || IsBOF(pos)));
        T& value = ElementOf(pos);
        if (pos.node == m_list.begin())
            pos.bBOF = true;
        else
            --pos.node;
        return value;
    }

    T& GetHead()
    {
        if (m_list.empty())
            throw std::out_of_range("EKList::GetHead on an empty list");
        return m_list.front();
    }

    T& GetTail()
    {
        EKLIST_CHECK(!IsEmpty());
        if (m_list.empty())
            throw std::out_of_range("EKList::GetTail on an empty list");
        return m_list.back();
    }

    void SetAt(const POSITION& pos, const T& value)
    {
        if (pos.node != m_list.end())
            *pos.node = value;
    }

    void RemoveAt(const POSITION& pos)
    {
        EKLIST_CHECK(!(IsEOF(pos) || IsBOF(pos)));
        if (pos.node != m_list.end())
            m_list.erase(pos.node);
    }

    T RemoveTail()
    {
        EKLIST_CHECK(!IsEmpty());
        if (m_list.empty())
            throw std::out_of_range("EKList::RemoveTail on an empty list");
        T value(std::move(m_list.back()));
        m_list.pop_back();
        return value;
    }

    void RemoveAll() { m_list.clear(); }

    bool IsEOF(const POSITION& pos) const { return pos.node == m_list.end(); }

    // Only the end node has the head as its successor.
    bool IsBOF(POSITION pos) const { return pos.bBOF || pos.node == m_list.end(); }

    POSITION Find(const T& value) const
    {
        return POSITION{std::find(Mutable().begin(), Mutable().end(), value)};
    }

    bool IsExist(const T& value) const { return !IsEOF(Find(value)); }

private:
    // Positions name nodes that may be changed through them, even when handed out by a const list.
    std::list<T>& Mutable() const { return const_cast<std::list<T>&>(m_list); }

    // The end node holds no element: reaching it is a caller's error that must not touch memory.
    T& ElementOf(const POSITION& pos)
    {
        if (pos.node == m_list.end())
            throw std::out_of_range("EKList position at the end");
        return *pos.node;
    }

    std::list<T> m_list;
};

} // namespace EKC

#undef EKLIST_CHECK
