// EKString (8-bit text, UTF-8 on this platform), its UTF-16 twin EKStringW and EKStrings.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "ekarray.h"
#include "ektypes.h"

namespace EKC {

class EKString;
typedef EKArray<EKString> EKStrings;

// The engine's 8-bit string in the local code page (UTF-8 here); indices and lengths count bytes.
class EKString
{
public:
    EKString() = default;
    EKString(const char* text) : m_str(text ? text : "") {}
    EKString(const char* text, EKint nLength);
    EKString(const std::string& text) : m_str(text) {}
    EKString(std::string&& text) : m_str(std::move(text)) {}

    const char* Cstr() const { return m_str.c_str(); }
    const std::string& Str() const { return m_str; }

    EKint GetLength() const { return (EKint)m_str.size(); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The byte at nIndex, or 0 outside the text.
    char GetAt(EKint nIndex) const;
    char operator[](EKint nIndex) const { return GetAt(nIndex); }

    // nCount < 0 takes the rest; positions outside the text are clipped.
    EKString Mid(EKint nStart, EKint nCount = -1) const;
    EKString Left(EKint nCount) const { return Mid(0, nCount); }
    EKString Right(EKint nCount) const;

    // Byte index of the first match at or after nStart, or -1.
    EKint Find(const char* sub, EKint nStart = 0) const;
    EKint Find(char ch, EKint nStart = 0) const;
    // Byte index of the last match, or -1.
    EKint ReverseFind(char ch) const;
    EKint ReverseFind(const char* sub) const;

    int Compare(const char* text) const;
    // 0 when equal ignoring ASCII case; negative or positive like strcmp otherwise.
    int CompareNoCase(const char* text) const;

    // ASCII letters only; other bytes (multi-byte characters) are left alone.
    EKString& MakeUpper();
    EKString& MakeLower();

    EKString& TrimLeft();
    EKString& TrimRight();
    EKString& Trim() { return TrimRight().TrimLeft(); }

    // Replaces every occurrence of oldText; answers the number replaced.
    EKint Replace(const char* oldText, const char* newText);

    // printf-style; replaces the content.
    EKString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    EKString& FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Parts between separators; flag 1 drops empty parts, 0 keeps them.
    EKStrings Split(const char* separator, int flag = 0) const;

    // Leading number of the text (0 when there is none), as strtod/strtol read it.
    double ToDouble() const;
    int ToInt() const;

    // True for a web address: the text starts with http://, https:// or ftp:// (any case).
    bool ContainsServerAddress() const;

    // Digits of value in radix 2..36 (10 otherwise), with a minus sign for negative values.
    static EKString From(long long value, int radix = 10);

    EKString& operator+=(const EKString& other) { m_str += other.m_str; return *this; }
    EKString& operator+=(const char* text) { if (text) m_str += text; return *this; }
    EKString& operator+=(char ch) { m_str += ch; return *this; }

    friend EKString operator+(const EKString& a, const EKString& b) { return EKString(a.m_str + b.m_str); }
    friend EKString operator+(const EKString& a, const char* b) { EKString r(a); r += b; return r; }
    friend EKString operator+(const char* a, const EKString& b) { EKString r(a); r += b; return r; }
    friend EKString operator+(const EKString& a, char b) { EKString r(a); r += b; return r; }

    friend bool operator==(const EKString& a, const EKString& b) { return a.m_str == b.m_str; }
    friend bool operator!=(const EKString& a, const EKString& b) { return a.m_str != b.m_str; }
    friend bool operator<(const EKString& a, const EKString& b) { return a.m_str < b.m_str; }
    friend bool operator>(const EKString& a, const EKString& b) { return a.m_str > b.m_str; }
    friend bool operator==(const EKString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator!=(const EKString& a, const char* b) { return !(a == b); }

private:
    std::string m_str;
};

// UTF-16 text, used where glyphs are looked up code unit by code unit.
class EKStringW
{
public:
    EKStringW() = default;
    explicit EKStringW(const std::u16string& text) : m_str(text) {}

    // Decodes 8-bit text of the local code page (every mode reads UTF-8 here); bytes that are
    // not UTF-8 become U+FFFD.
    static EKStringW FromString(const EKString& text, int mode = 1);
    EKString ToString() const;

    EKint GetLength() const { return (EKint)m_str.size(); }
    bool IsEmpty() const { return m_str.empty(); }
    char16_t GetAt(EKint nIndex) const;
    char16_t operator[](EKint nIndex) const { return GetAt(nIndex); }
    const char16_t* Cstr() const { return m_str.c_str(); }

    friend bool operator==(const EKStringW& a, const EKStringW& b) { return a.m_str == b.m_str; }
    friend bool operator!=(const EKStringW& a, const EKStringW& b) { return a.m_str != b.m_str; }

private:
    std::u16string m_str;
};

} // namespace EKC
