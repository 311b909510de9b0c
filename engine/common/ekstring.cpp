/*
 * Implements the byte-based text operations over std::string and the conversion between UTF-8 and
 * UTF-16. Positions and counts are in bytes, so Mid and Right can cut a multi-byte character in
 * two. Case and blank handling knows ASCII only and ignores the locale. A null text argument
 * counts as empty text or as no match. Case changes, trims and formatting alter the string itself
 * and return it for chaining, while Mid, Right and Split return new strings.
 */
#include "ekstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace EKC {

namespace {

inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(text[i]) != prefix[i])
            return false;
    return true;
}

} // namespace

EKString::EKString(const char* text, EKint nLength)
{
    // nLength is an upper limit, as copying also stops at a zero byte: "abc" with 10 gives 3
    // bytes. The text needs no terminator within the limit.
    if (text && nLength > 0)
        m_str.assign(text, strnlen(text, (size_t)nLength));
}

char EKString::GetAt(EKint nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength())
        return 0;
    return m_str[(size_t)nIndex];
}

EKString EKString::Mid(EKint nStart, EKint nCount) const
{
    // The start is moved without shortening the count: Mid(-2, 3) of "abcde" gives "abc".
    if (nStart < 0)
        nStart = 0;
    if (nStart >= GetLength())
        return EKString();
    // Left passes its count through here, so a negative Left returns the whole text, whereas a
    // negative Right returns nothing.
    if (nCount < 0)
        return EKString(m_str.substr((size_t)nStart));
    return EKString(m_str.substr((size_t)nStart, (size_t)nCount));
}

EKString EKString::Right(EKint nCount) const
{
    if (nCount <= 0)
        return EKString();
    if (nCount >= GetLength())
        return *this;
    return EKString(m_str.substr(m_str.size() - (size_t)nCount));
}

EKint EKString::Find(const char* sub, EKint nStart) const
{
    // A start equal to the length is allowed; an empty sub is found there, so the result can be
    // the length itself.
    if (!sub || nStart < 0 || nStart > GetLength())
        return -1;
    const size_t pos = m_str.find(sub, (size_t)nStart);
    return pos == std::string::npos ? -1 : (EKint)pos;
}

EKint EKString::Find(char ch, EKint nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    const size_t pos = m_str.find(ch, (size_t)nStart);
    return pos == std::string::npos ? -1 : (EKint)pos;
}

EKint EKString::ReverseFind(char ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : (EKint)pos;
}

EKint EKString::ReverseFind(const char* sub) const
{
    if (!sub)
        return -1;
    const size_t pos = m_str.rfind(sub);
    return pos == std::string::npos ? -1 : (EKint)pos;
}

int EKString::Compare(const char* text) const
{
    // Stops at the first zero byte, unlike operator== between two EKStrings, which compares the
    // full contents.
    return std::strcmp(m_str.c_str(), text ? text : "");
}

int EKString::CompareNoCase(const char* text) const
{
    const char* a = m_str.c_str();
    const char* b = text ? text : "";
    for (;; ++a, ++b)
    {
        // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        const unsigned char ca = (unsigned char)AsciiLower(*a);
        const unsigned char cb = (unsigned char)AsciiLower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

EKString& EKString::MakeUpper()
{
    for (char& c : m_str)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return *this;
}

EKString& EKString::MakeLower()
{
    for (char& c : m_str)
        c = AsciiLower(c);
    return *this;
}

EKString& EKString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsBlank(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

EKString& EKString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsBlank(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

EKint EKString::Replace(const char* oldText, const char* newText)
{
    // An empty pattern would match at every position and the loop below would never end.
    if (!oldText || !*oldText)
        return 0;
    // Both texts are copied because the arguments may point into m_str, which the loop rewrites.
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    EKint count = 0;
    size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::string::npos)
    {
        m_str.replace(pos, from.size(), to);
        // Steps over the inserted text so that it is not searched again: replacing "a" with "aa"
        // in "a" stops after one replacement.
        pos += to.size();
        ++count;
    }
    return count;
}

EKString& EKString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    return *this;
}

EKString& EKString::FormatV(const char* format, va_list args)
{
    // Built aside: the format may point into this very string.
    std::string out;
    if (format)
    {
        va_list copy;
        // A va_list can be walked only once, so the measuring pass uses a copy and the writing
        // pass the original.
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // An empty result or a formatting error leaves out empty, and the old content is still
        // replaced.
        if (n > 0)
        {
            // One extra byte holds the terminator that vsnprintf writes, and it is cut off again:
            // for 42 under "%d" the size goes to 3, then back to 2.
            out.resize((size_t)n + 1);
            std::vsnprintf(&out[0], out.size(), format, args);
            out.resize((size_t)n);
        }
    }
    m_str.swap(out);
    return *this;
}

EKStrings EKString::Split(const char* separator, int flag) const
{
    EKStrings parts;
    const std::string sep(separator ? separator : "");
    if (sep.empty())
    {
        // Without a separator the whole text is the only part.
        if (!m_str.empty() || flag != 1)
            parts.Add(*this);
        return parts;
    }
    size_t start = 0;
    for (;;)
    {
        const size_t pos = m_str.find(sep, start);
        const size_t end = pos == std::string::npos ? m_str.size() : pos;
        // "a,,b," split at "," gives "a", "", "b", "" with flag 0, and "a", "b" with flag 1. An
        // empty text with flag 0 still gives one empty part.
        if (end > start || flag != 1)
            parts.Add(EKString(m_str.substr(start, end - start)));
        if (pos == std::string::npos)
            break;
        start = pos + sep.size();
    }
    return parts;
}

double EKString::ToDouble() const
{
    return std::strtod(m_str.c_str(), nullptr);
}

int EKString::ToInt() const
{
    return (int)std::strtol(m_str.c_str(), nullptr, 10);
}

bool EKString::ContainsServerAddress() const
{
    return StartsWithNoCase(m_str, "http://") || StartsWithNoCase(m_str, "https://") ||
           StartsWithNoCase(m_str, "ftp://");
}

EKString EKString::From(long long value, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    const bool negative = value < 0;
    // Through unsigned so that the smallest value negates cleanly.
    unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    std::string digits;
    // Runs at least once so that 0 yields "0". Digits are collected lowest first and reversed at
    // the end: -255 in radix 16 collects "ff-" and returns "-ff".
    do
    {
        digits += "0123456789abcdefghijklmnopqrstuvwxyz"[v % (unsigned)radix];
        v /= (unsigned)radix;
    } while (v);
    if (negative)
        digits += '-';
    return EKString(std::string(digits.rbegin(), digits.rend()));
}

EKStringW EKStringW::FromString(const EKString& text, int /*mode*/)
{
    const std::string& s = text.Str();
    std::u16string out;
    // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = (unsigned char)s[i];
        // These defaults stand for a bad byte: it becomes one U+FFFD and decoding resumes at the
        // very next byte. A text ending in the cut-off sequence E2 82 therefore gives two U+FFFD.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
        {
            cp = c;
        }
        else
        {
            size_t need = 0;
            uint32_t min = 0;
            // min is the smallest code point that needs this length; it rejects overlong forms
            // such as C0 80, which would decode to 0.
            if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; min = 0x80; }
            else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
            else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
            bool ok = need > 0 && i + need < s.size();
            for (size_t k = 1; ok && k <= need; ++k)
            {
                const unsigned char cc = (unsigned char)s[i + k];
                if ((cc & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (cc & 0x3F);
            }
            // Encoded surrogates are refused too, so surrogates in the output come only from the
            // pairs built below.
            if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF))
                len = need + 1;
            else
                cp = 0xFFFD;
        }
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair
            // D83D DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += char16_t(cp);
        }
        i += len;
    }
    return EKStringW(out);
}

EKString EKStringW::ToString() const
{
    std::string out;
    out.reserve(m_str.size());
    for (size_t i = 0; i < m_str.size(); ++i)
    {
        uint32_t cp = m_str[i];
        // A high surrogate joins the next unit only if that is a low one; D83D DE00 gives U+1F600,
        // and the extra increment skips the second unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < m_str.size() && m_str[i + 1] >= 0xDC00 &&
            m_str[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_str[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            out += char(cp);
        }
        else if (cp < 0x800)
        {
            // The lead byte carries the top bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return EKString(std::move(out));
}

char16_t EKStringW::GetAt(EKint nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength())
        return 0;
    return m_str[(size_t)nIndex];
}

} // namespace EKC
