// EKColorDictTable: the colours a user assigned to single raster values.
#pragma once

#include <cstdint>
#include <map>

namespace EKC {

// Value → packed EKRGB colour; a value without an entry has no colour.
class EKColorDictTable
{
public:
    void SetColor(double dValue, uint32_t colour) { m_colours[dValue] = colour; }
    void RemoveAll() { m_colours.clear(); }
    bool HasEntries() const { return !m_colours.empty(); }
    // The colour of exactly this value; false when it has none.
    bool GetColor(double dValue, uint32_t& colour) const
    {
        const auto it = m_colours.find(dValue);
        if (it == m_colours.end())
            return false;
        colour = it->second;
        return true;
    }

private:
    std::map<double, uint32_t> m_colours;
};

} // namespace EKC
