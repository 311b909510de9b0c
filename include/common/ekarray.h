// EKArray: the engine's growable array over a standard vector.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "ekassert.h"
#include "ektypes.h"

// Each library decides with EK_CONTAINER_CHECKS whether its copies report bad indices; the
// members stay inline (hidden per shared object) so one library's choice never leaks into another.
#if defined(EK_CONTAINER_CHECKS) && EK_CONTAINER_CHECKS
#define EKARRAY_CHECK(expr) ((expr) ? (void)0 : EKC::ekassert(#expr, "include/common/ekarray", __LINE__))
#else
#define EKARRAY_CHECK(expr) ((void)0)
#endif

namespace EKC {

// Dynamic array of values with 32-bit sizes, an optional grow-by step and reported index checks.
template <class T>
class EKArray
{
public:
    EKArray() : m_nGrowBy(0) {}
    EKArray(const EKArray& src) = default;
    EKArray(EKArray&& src) noexcept = default;
    ~EKArray() = default;

    EKArray& operator=(const EKArray& src) = default;

    EKArray& operator=(EKArray&& src) noexcept
    {
        if (this != &src)
        {
            std::vector<T>().swap(m_array);
            m_array.swap(src.m_array);
        }
        m_nGrowBy = src.m_nGrowBy;
        return *this;
    }

    EKint GetSize() const { return (EKint)m_array.size(); }

    EKint Add(const T& value)
    {
        if (m_array.size() >= m_array.capacity() && m_nGrowBy > 0)
        {
            // The value may be one of our own elements, which the reserve is about to move.
            T copy(value);
            m_array.reserve(m_array.capacity() + (size_t)m_nGrowBy);
            m_array.push_back(std::move(copy));
        }
        else
        {
            m_array.push_back(value);
        }
        return (EKint)m_array.size() - 1;
    }

    void SetSize(EKint nNewSize)
    {
        EKARRAY_CHECK(nNewSize>=0);
        if (nNewSize > (EKint)m_array.capacity() && m_nGrowBy > 0)
        {
            // Adds the next multiple of the step strictly above the new size to the capacity.
            const int64_t nRounded = (int64_t)nNewSize + m_nGrowBy - nNewSize % m_nGrowBy;
            m_array.reserve(m_array.capacity() + (size_t)nRounded);
        }
        // A negative size converts to one beyond max_size(): the resize throws length_error.
        m_array.resize((size_t)nNewSize);
    }

    T& operator[](EKint nIndex)
    {
        EKARRAY_CHECK(nIndex>=0 && nIndex<(EKint)m_array.size());
        return m_array.at((size_t)nIndex);
    }

    const T& operator[](EKint nIndex) const
    {
        EKARRAY_CHECK(nIndex>=0 && nIndex<(EKint)m_array.size());
        return m_array.at((size_t)nIndex);
    }

    T GetAt(EKint nIndex) const
    {
        EKARRAY_CHECK(nIndex>=0 && nIndex<(EKint)m_array.size());
        return m_array.at((size_t)nIndex);
    }

    T& ElementAt(EKint nIndex) { return m_array.at((size_t)nIndex); }

    void SetAt(EKint nIndex, const T& value) { m_array.at((size_t)nIndex) = value; }

    T* GetData() { return m_array.empty() ? nullptr : m_array.data(); }

    // Removes up to nCount elements from nIndex on; returns how many went. A negative index
    // removes nothing.
    EKint RemoveAt(EKint nIndex, EKint nCount)
    {
        const EKint nSize = GetSize();
        if (nCount <= 0 || nIndex >= nSize || nIndex < 0)
            return 0;
        const EKint nEnd = (EKint)std::min<int64_t>(nSize, (int64_t)nIndex + nCount);
        m_array.erase(m_array.begin() + nIndex, m_array.begin() + nEnd);
        return nEnd - nIndex;
    }

    void RemoveAll()
    {
        m_array.clear();
        FreeExtra();
    }

    void FreeExtra()
    {
        if (m_array.size() < m_array.capacity())
            std::vector<T>(m_array.begin(), m_array.end()).swap(m_array);
    }

    void Copy(const EKArray& src) { *this = src; }

    void Sort(const std::function<bool(const T&, const T&)>& pred)
    {
        std::sort(m_array.begin(), m_array.end(), pred);
    }

    std::vector<T>& Inner() { return m_array; }

private:
    std::vector<T> m_array;

public:
    // The only way to set the grow-by step; 0 leaves growth to the vector.
    EKint m_nGrowBy;
};

} // namespace EKC

#undef EKARRAY_CHECK
