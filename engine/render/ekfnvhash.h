// EKFnvHash: a 64-bit FNV-1a hash fed value by value, for "has this changed" keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ekcolor3.h"
#include "ekpoint.h"

namespace EKC {

class EKFnvHash
{
public:
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_nHash ^= bytes[i];
            m_nHash *= 1099511628211ull;
        }
    }
    void Add(double value) { Add(&value, sizeof value); }
    // Many values a word at a time (a long coordinate list would take a step per byte).
    void AddWords(const double* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            uint64_t word;
            std::memcpy(&word, values + i, sizeof word);
            m_nHash ^= word;
            m_nHash *= 1099511628211ull;
        }
    }
    void Add(float value) { Add(&value, sizeof value); }
    void Add(int value) { Add(&value, sizeof value); }
    void Add(const EKPoint3d& p)
    {
        Add(p.x);
        Add(p.y);
        Add(p.z);
    }
    void Add(const EKColor3& c)
    {
        for (float v : {c.r, c.g, c.b, c.a})
            Add(v);
    }
    // The text and its end, so "ab" + "c" differs from "a" + "bc".
    void Add(const char* text) { Add(text, std::strlen(text) + 1); }
    uint64_t Get() const { return m_nHash; }

private:
    uint64_t m_nHash = 1469598103934665603ull;
};

} // namespace EKC
