// EKVariant: one attribute value of a feature, of any field kind.
#pragma once

#include <cstdint>
#include <variant>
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
    EKVariant(int value) : m_value(int64_t(value)) {}
    EKVariant(int64_t value) : m_value(value) {}
    EKVariant(double value) : m_value(value) {}
    EKVariant(const char* text) : m_value(EKString(text)) {}
    EKVariant(const EKString& text) : m_value(text) {}
    EKVariant(const EKTime& time) : m_value(time) {}
    EKVariant(const void* data, int size);

    Kind GetKind() const { return Kind(m_value.index()); }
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
    // One alternative per Kind, in the same order; a feature holds one per field, so only the
    // value of its kind takes room.
    std::variant<std::monostate, int64_t, double, EKString, std::vector<unsigned char>, EKTime> m_value;
};

} // namespace EKC
