// EKVariant: one attribute value of a feature, of any field kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ekstring.h"
#include "ektime.h"

namespace EKC {

// A tagged value (integer, real, text, bytes or date and time) that converts to the other kinds
// on request; an empty value converts to 0, empty text, no bytes and no date.
class EKVariant
{
public:
    enum Kind { KIND_EMPTY = 0, KIND_INTEGER, KIND_REAL, KIND_STRING, KIND_BINARY, KIND_TIME };

    EKVariant() = default;
    EKVariant(int value) { SetNumber(KIND_INTEGER, int64_t(value)); }
    EKVariant(int64_t value) { SetNumber(KIND_INTEGER, value); }
    EKVariant(double value) { SetNumber(KIND_REAL, value); }
    EKVariant(const char* text);
    EKVariant(const EKString& text);
    EKVariant(const EKTime& time);
    EKVariant(const void* data, int size);
    EKVariant(const EKVariant& other);
    EKVariant(EKVariant&& other) noexcept;
    EKVariant& operator=(const EKVariant& other);
    // The moved-from value is left empty.
    EKVariant& operator=(EKVariant&& other) noexcept;
    ~EKVariant();

    Kind GetKind() const { return Kind(m_tag & kKindMask); }
    bool IsEmpty() const { return GetKind() == KIND_EMPTY; }

    // Reals truncate toward zero; text is read as a whole number ("12abc" gives 0); a time gives 0.
    int64_t ToInt64() const;
    // Text is read as a whole number; other text gives 0.
    double ToDouble() const;
    // Integers in decimal, reals with up to 15 significant digits, times as "yyyy-MM-dd" or
    // "yyyy-MM-dd hh:mm:ss", bytes as nothing.
    EKString ToString() const;
    // Text is read as "yyyy-MM-dd[ hh:mm[:ss]]" (also with '/' or 'T'); anything else gives no time.
    bool ToTime(EKTime& time) const;
    // The bytes of a binary value, or of the text of a string value.
    std::vector<unsigned char> ToBinary() const;

    // True when the text is a whole number (an optional sign, digits, point and exponent).
    static bool ParseNumber(const EKString& text, double& value);

    friend bool operator==(const EKVariant& a, const EKVariant& b);
    friend bool operator!=(const EKVariant& a, const EKVariant& b) { return !(a == b); }

private:
    // A feature holds one value per field, so a value takes 24 bytes: numbers and text of up to
    // kInlineText bytes (the short names and codes of most attribute tables) inside, longer text,
    // bytes and times on the heap.
    static constexpr unsigned char kKindMask = 0x7f;
    static constexpr unsigned char kInlineFlag = 0x80;
    static constexpr size_t kInlineText = 22;

    template <typename T>
    void SetNumber(Kind kind, T value)
    {
        std::memcpy(m_data, &value, sizeof value);
        m_tag = (unsigned char)kind;
    }
    template <typename T>
    T Get() const
    {
        T value;
        std::memcpy(&value, m_data, sizeof value);
        return value;
    }
    void SetText(const char* text, size_t length);
    // The text of a string value and its length in bytes.
    const char* TextData(size_t& length) const;
    void CopyFrom(const EKVariant& other);
    void Release();

    alignas(8) unsigned char m_data[23] = {};
    unsigned char m_tag = KIND_EMPTY;
};

} // namespace EKC
