#include "ekvariant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace EKC {

namespace {

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

bool ParseInteger(const EKString& text, int64_t& value)
{
    const char* begin = SkipBlanks(text.Cstr());
    if (!*begin)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    if (errno != 0 || end == begin || *SkipBlanks(end))
        return false;
    value = parsed;
    return true;
}

bool ValidTime(int y, int mo, int d, int h, int mi, int s)
{
    return y >= 1 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 &&
           s >= 0 && s <= 60;
}

// Truncates toward zero and saturates instead of overflowing.
int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return (int64_t)value;
}

} // namespace

EKVariant::EKVariant(const void* data, int size) : m_eKind(KIND_BINARY)
{
    if (data && size > 0)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_binValue.assign(bytes, bytes + size);
    }
}

bool EKVariant::ParseNumber(const EKString& text, double& value)
{
    const char* begin = SkipBlanks(text.Cstr());
    // Only plain decimal notation: strtod would also take "inf", "nan" and hexadecimal.
    const char* p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return false;
    for (const char* q = p; *q; ++q)
    {
        const char c = *q;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || c == ' ' ||
              c == '\t'))
            return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || *SkipBlanks(end))
        return false;
    value = parsed;
    return true;
}

int64_t EKVariant::ToInt64() const
{
    switch (m_eKind)
    {
    case KIND_INTEGER:
        return m_nValue;
    case KIND_REAL:
        return TruncateToInt64(m_dValue);
    case KIND_STRING:
    {
        int64_t whole = 0;
        if (ParseInteger(m_strValue, whole))
            return whole;
        double real = 0.0;
        return ParseNumber(m_strValue, real) ? TruncateToInt64(real) : 0;
    }
    default:
        return 0;
    }
}

double EKVariant::ToDouble() const
{
    switch (m_eKind)
    {
    case KIND_INTEGER:
        return (double)m_nValue;
    case KIND_REAL:
        return m_dValue;
    case KIND_STRING:
    {
        double real = 0.0;
        return ParseNumber(m_strValue, real) ? real : 0.0;
    }
    default:
        return 0.0;
    }
}

EKString EKVariant::ToString() const
{
    char buf[64];
    switch (m_eKind)
    {
    case KIND_INTEGER:
        std::snprintf(buf, sizeof(buf), "%lld", (long long)m_nValue);
        return EKString(buf);
    case KIND_REAL:
        std::snprintf(buf, sizeof(buf), "%.15g", m_dValue);
        return EKString(buf);
    case KIND_STRING:
        return m_strValue;
    case KIND_TIME:
        if (m_time.GetHour() == 0 && m_time.GetMinute() == 0 && m_time.GetSecond() == 0)
            return m_time.Format("yyyy-MM-dd");
        return m_time.Format("yyyy-MM-dd hh:mm:ss");
    default:
        return EKString();
    }
}

bool EKVariant::ToTime(EKTime& time) const
{
    if (m_eKind == KIND_TIME)
    {
        time = m_time;
        return true;
    }
    if (m_eKind != KIND_STRING)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    const char* text = m_strValue.Cstr();
    if (std::sscanf(text, " %d%c%d%c%d%n", &y, &sep1, &mo, &sep2, &d, &consumed) < 5 || sep1 != sep2 ||
        (sep1 != '-' && sep1 != '/'))
        return false;
    const char* rest = text + consumed;
    if (*rest == ' ' || *rest == 'T')
    {
        int more = 0;
        if (std::sscanf(rest + 1, "%d:%d%n", &h, &mi, &more) < 2)
            return false;
        rest += 1 + more;
        if (*rest == ':')
        {
            if (std::sscanf(rest + 1, "%d%n", &s, &more) < 1)
                return false;
            rest += 1 + more;
        }
    }
    while (*rest == ' ')
        ++rest;
    if (*rest || !ValidTime(y, mo, d, h, mi, s))
        return false;
    time = EKTime(y, mo, d, h, mi, s);
    return true;
}

std::vector<unsigned char> EKVariant::ToBinary() const
{
    if (m_eKind == KIND_BINARY)
        return m_binValue;
    if (m_eKind == KIND_STRING)
        return std::vector<unsigned char>(m_strValue.Cstr(), m_strValue.Cstr() + m_strValue.GetLength());
    return std::vector<unsigned char>();
}

bool operator==(const EKVariant& a, const EKVariant& b)
{
    if (a.m_eKind != b.m_eKind)
        return false;
    switch (a.m_eKind)
    {
    case EKVariant::KIND_INTEGER:
        return a.m_nValue == b.m_nValue;
    case EKVariant::KIND_REAL:
        return a.m_dValue == b.m_dValue;
    case EKVariant::KIND_STRING:
        return a.m_strValue == b.m_strValue;
    case EKVariant::KIND_BINARY:
        return a.m_binValue == b.m_binValue;
    case EKVariant::KIND_TIME:
        return a.ToString() == b.ToString();
    default:
        return true;
    }
}

} // namespace EKC
