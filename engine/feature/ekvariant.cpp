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

EKVariant::EKVariant(const void* data, int size) : m_value(std::vector<unsigned char>())
{
    if (data && size > 0)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        std::get<std::vector<unsigned char>>(m_value).assign(bytes, bytes + size);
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
    switch (GetKind())
    {
    case KIND_INTEGER:
        return std::get<int64_t>(m_value);
    case KIND_REAL:
        return TruncateToInt64(std::get<double>(m_value));
    case KIND_STRING:
    {
        int64_t whole = 0;
        if (ParseInteger(std::get<EKString>(m_value), whole))
            return whole;
        double real = 0.0;
        return ParseNumber(std::get<EKString>(m_value), real) ? TruncateToInt64(real) : 0;
    }
    default:
        return 0;
    }
}

double EKVariant::ToDouble() const
{
    switch (GetKind())
    {
    case KIND_INTEGER:
        return (double)std::get<int64_t>(m_value);
    case KIND_REAL:
        return std::get<double>(m_value);
    case KIND_STRING:
    {
        double real = 0.0;
        return ParseNumber(std::get<EKString>(m_value), real) ? real : 0.0;
    }
    default:
        return 0.0;
    }
}

EKString EKVariant::ToString() const
{
    char buf[64];
    switch (GetKind())
    {
    case KIND_INTEGER:
        std::snprintf(buf, sizeof(buf), "%lld", (long long)std::get<int64_t>(m_value));
        return EKString(buf);
    case KIND_REAL:
        std::snprintf(buf, sizeof(buf), "%.15g", std::get<double>(m_value));
        return EKString(buf);
    case KIND_STRING:
        return std::get<EKString>(m_value);
    case KIND_TIME:
        if (std::get<EKTime>(m_value).GetHour() == 0 && std::get<EKTime>(m_value).GetMinute() == 0 && std::get<EKTime>(m_value).GetSecond() == 0)
            return std::get<EKTime>(m_value).Format("yyyy-MM-dd");
        return std::get<EKTime>(m_value).Format("yyyy-MM-dd hh:mm:ss");
    default:
        return EKString();
    }
}

bool EKVariant::ToTime(EKTime& time) const
{
    if (GetKind() == KIND_TIME)
    {
        time = std::get<EKTime>(m_value);
        return true;
    }
    if (GetKind() != KIND_STRING)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    const char* text = std::get<EKString>(m_value).Cstr();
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
    if (GetKind() == KIND_BINARY)
        return std::get<std::vector<unsigned char>>(m_value);
    if (GetKind() == KIND_STRING)
        return std::vector<unsigned char>(std::get<EKString>(m_value).Cstr(), std::get<EKString>(m_value).Cstr() + std::get<EKString>(m_value).GetLength());
    return std::vector<unsigned char>();
}

bool operator==(const EKVariant& a, const EKVariant& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case EKVariant::KIND_INTEGER:
        return std::get<int64_t>(a.m_value) == std::get<int64_t>(b.m_value);
    case EKVariant::KIND_REAL:
        return std::get<double>(a.m_value) == std::get<double>(b.m_value);
    case EKVariant::KIND_STRING:
        return std::get<EKString>(a.m_value) == std::get<EKString>(b.m_value);
    case EKVariant::KIND_BINARY:
        return std::get<std::vector<unsigned char>>(a.m_value) == std::get<std::vector<unsigned char>>(b.m_value);
    case EKVariant::KIND_TIME:
        return a.ToString() == b.ToString();
    default:
        return true;
    }
}

} // namespace EKC
