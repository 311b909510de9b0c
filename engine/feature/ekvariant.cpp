/*
 * Holds a value of one of several kinds in 23 bytes plus a tag, and converts it on request.
 * SetNumber and SetText overwrite those bytes without freeing anything, so they suit only a value
 * that owns no heap object, and both assignments call Release first. Each heap object has one
 * owner: CopyFrom clones it, while a move takes the pointer and empties the source. Release and
 * CopyFrom switch on the raw tag, whereas the conversions use GetKind, which hides the inline
 * flag, and reach text through TextData wherever it is stored.
 */
#include "ekvariant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace EKC {

namespace {

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Succeeds only when the whole text is one decimal integer, blanks around it aside, and leaves
// value alone on failure. "42 " gives 42; "42.5" stops at the point and fails, which sends ToInt64
// on to ParseNumber.
bool ParseInteger(const char* text, int64_t& value)
{
    const char* begin = SkipBlanks(text);
    if (!*begin)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an error left by an
    // earlier call would make a good number fail.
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
    // The limit is 2^63, one above the largest int64_t, so equality must saturate too: casting a
    // double outside the range is undefined behaviour.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return (int64_t)value;
}

} // namespace

EKVariant::EKVariant(const char* text)
{
    // A null pointer becomes an empty string value, not an empty variant: its kind is KIND_STRING
    // and IsEmpty() is false.
    SetText(text ? text : "", text ? std::strlen(text) : 0);
}

EKVariant::EKVariant(const EKString& text)
{
    SetText(text.Cstr(), (size_t)text.GetLength());
}

EKVariant::EKVariant(const EKTime& time)
{
    SetNumber(KIND_TIME, new EKTime(time));
}

EKVariant::EKVariant(const void* data, int size)
{
    // With null data or a size of zero or less the value is still binary and owns an empty vector,
    // so Release and CopyFrom always find an object behind KIND_BINARY.
    auto* bytes = new std::vector<unsigned char>();
    if (data && size > 0)
        bytes->assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    SetNumber(KIND_BINARY, bytes);
}

EKVariant::EKVariant(const EKVariant& other)
{
    CopyFrom(other);
}

EKVariant::EKVariant(EKVariant&& other) noexcept
{
    std::memcpy(m_data, other.m_data, sizeof m_data);
    m_tag = other.m_tag;
    // Both values now hold the same pointer; emptying the tag keeps the source's destructor from
    // deleting it as well.
    other.m_tag = KIND_EMPTY;
}

EKVariant& EKVariant::operator=(const EKVariant& other)
{
    // On self-assignment Release would delete the very object that CopyFrom reads next.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

EKVariant& EKVariant::operator=(EKVariant&& other) noexcept
{
    if (this != &other)
    {
        Release();
        std::memcpy(m_data, other.m_data, sizeof m_data);
        m_tag = other.m_tag;
        other.m_tag = KIND_EMPTY;
    }
    return *this;
}

EKVariant::~EKVariant()
{
    Release();
}

// The terminator takes the last of the 23 bytes: text of 22 bytes fills m_data[0] to m_data[21]
// and puts the zero in m_data[22], while 23 bytes go to the heap.
void EKVariant::SetText(const char* text, size_t length)
{
    // Inline text is kept with its terminating zero, so it cannot hold a zero of its own.
    if (length <= kInlineText && std::memchr(text, 0, length) == nullptr)
    {
        std::memcpy(m_data, text, length);
        m_data[length] = 0;
        m_tag = KIND_STRING | kInlineFlag;
        return;
    }
    SetNumber(KIND_STRING, new EKString(std::string(text, length)));
}

// Call only on a string value, since any other content would be read as a pointer. The result
// points into this value and holds until the value is changed or destroyed.
const char* EKVariant::TextData(size_t& length) const
{
    if (m_tag & kInlineFlag)
    {
        const char* text = reinterpret_cast<const char*>(m_data);
        length = std::strlen(text);
        return text;
    }
    const EKString* text = Get<EKString*>();
    length = (size_t)text->GetLength();
    return text->Cstr();
}

void EKVariant::CopyFrom(const EKVariant& other)
{
    m_tag = other.m_tag;
    // Inline text has the tag 0x83 (KIND_STRING is 3, plus the flag 0x80), so it misses the
    // KIND_STRING case and is copied as plain bytes, like numbers.
    switch (m_tag)
    {
    case KIND_STRING: SetNumber(KIND_STRING, new EKString(*other.Get<EKString*>())); break;
    case KIND_BINARY:
        SetNumber(KIND_BINARY, new std::vector<unsigned char>(*other.Get<std::vector<unsigned char>*>()));
        break;
    case KIND_TIME: SetNumber(KIND_TIME, new EKTime(*other.Get<EKTime*>())); break;
    default: std::memcpy(m_data, other.m_data, sizeof m_data); break;
    }
}

void EKVariant::Release()
{
    switch (m_tag)
    {
    case KIND_STRING: delete Get<EKString*>(); break;
    case KIND_BINARY: delete Get<std::vector<unsigned char>*>(); break;
    case KIND_TIME: delete Get<EKTime*>(); break;
    default: break;
    }
    // The stale pointer stays in m_data, but with an empty tag a second Release deletes nothing.
    m_tag = KIND_EMPTY;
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
    // The character filter still lets through text such as "1 2" or "1-2"; strtod stops after the
    // 1, and the check for leftovers refuses it.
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
        return Get<int64_t>();
    case KIND_REAL:
        return TruncateToInt64(Get<double>());
    case KIND_STRING:
    {
        size_t length = 0;
        const char* text = TextData(length);
        // Integers are tried first because a double is exact only up to 2^53: "9007199254740993"
        // would come back one too small. Text that fails, such as "12.7", is read as a real and
        // truncated to 12; "99999999999999999999" overflows the first attempt and saturates in the
        // second.
        int64_t whole = 0;
        if (ParseInteger(text, whole))
            return whole;
        double real = 0.0;
        return ParseNumber(EKString(text), real) ? TruncateToInt64(real) : 0;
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
        return (double)Get<int64_t>();
    case KIND_REAL:
        return Get<double>();
    case KIND_STRING:
    {
        double real = 0.0;
        return ParseNumber(ToString(), real) ? real : 0.0;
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
        std::snprintf(buf, sizeof(buf), "%lld", (long long)Get<int64_t>());
        return EKString(buf);
    case KIND_REAL:
        std::snprintf(buf, sizeof(buf), "%.15g", Get<double>());
        return EKString(buf);
    case KIND_STRING:
    {
        size_t length = 0;
        const char* text = TextData(length);
        return EKString(std::string(text, length));
    }
    case KIND_TIME:
    {
        const EKTime& time = *Get<EKTime*>();
        // Midnight prints as a bare date. ToTime reads that back as midnight, because its hour,
        // minute and second start at 0.
        if (time.GetHour() == 0 && time.GetMinute() == 0 && time.GetSecond() == 0)
            return time.Format("yyyy-MM-dd");
        return time.Format("yyyy-MM-dd hh:mm:ss");
    }
    default:
        return EKString();
    }
}

// Leaves time untouched unless the whole text is accepted. For "2024/3/5T07:30" the date takes 8
// characters, the rest starts at 'T', the clock takes 5 more, and the seconds stay 0.
bool EKVariant::ToTime(EKTime& time) const
{
    if (GetKind() == KIND_TIME)
    {
        time = *Get<EKTime*>();
        return true;
    }
    if (GetKind() != KIND_STRING)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    size_t length = 0;
    const char* text = TextData(length);
    // %n is not counted in the result of sscanf, so 5 means that all parts were read and consumed
    // was set. The count must be tested before the separators, and rest relies on it.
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
        return *Get<std::vector<unsigned char>*>();
    if (GetKind() == KIND_STRING)
    {
        size_t length = 0;
        const char* text = TextData(length);
        return std::vector<unsigned char>(text, text + length);
    }
    return std::vector<unsigned char>();
}

bool operator==(const EKVariant& a, const EKVariant& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case EKVariant::KIND_INTEGER:
        return a.Get<int64_t>() == b.Get<int64_t>();
    case EKVariant::KIND_REAL:
        return a.Get<double>() == b.Get<double>();
    case EKVariant::KIND_STRING:
    {
        size_t na = 0, nb = 0;
        const char* ta = a.TextData(na);
        const char* tb = b.TextData(nb);
        // memcmp over the stored length also compares what follows a zero byte, where strcmp would
        // stop.
        return na == nb && std::memcmp(ta, tb, na) == 0;
    }
    case EKVariant::KIND_BINARY:
        return *a.Get<std::vector<unsigned char>*>() == *b.Get<std::vector<unsigned char>*>();
    case EKVariant::KIND_TIME:
        return a.ToString() == b.ToString();
    default:
        return true;
    }
}

} // namespace EKC
