#include "eknoisedatareader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace EKC {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(char c)
{
    return c == ' ' || (unsigned char)(c - '\t') <= '\r' - '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};


} // namespace

void EKNoiseDataReader::FileCloser::operator()(FILE* file) const
{
    std::fclose(file);
}

EKNoiseDataReader::EKNoiseDataReader() = default;

EKNoiseDataReader::~EKNoiseDataReader() = default;

bool EKNoiseDataReader::Open(const EKString& path)
{
    Close();
    m_file.reset(std::fopen(path.Cstr(), "rb"));
    if (!m_file)
        return false;
    m_buffer.resize(kBufferBytes);
    return true;
}

void EKNoiseDataReader::Close()
{
    m_file.reset();
    m_pos = m_end = 0;
}

bool EKNoiseDataReader::Fill()
{
    if (!m_file)
        return false;
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file.get());
    return m_end > 0;
}

bool EKNoiseDataReader::Next(double& value)
{
    for (;;) {
        while (m_pos < m_end && IsSpace(m_buffer[m_pos]))
            ++m_pos;
        if (m_pos < m_end)
            break;
        if (!Fill())
            return false;
    }
    // A token inside the buffer is read in place; one that runs past it is gathered, keeping
    // only the characters that count, so a huge token costs no memory.
    const size_t start = m_pos;
    while (m_pos < m_end && !IsSpace(m_buffer[m_pos]))
        ++m_pos;
    if (m_pos < m_end) {
        value = ParseNumber(m_buffer.data() + start, m_pos - start);
        return true;
    }
    m_token.assign(m_buffer.data() + start, std::min(m_pos - start, kTokenChars));
    while (Fill()) {
        const size_t from = m_pos;
        while (m_pos < m_end && !IsSpace(m_buffer[m_pos]))
            ++m_pos;
        if (m_token.size() < kTokenChars)
            m_token.append(m_buffer.data() + from, std::min(m_pos - from, kTokenChars - m_token.size()));
        if (m_pos < m_end)
            break;
    }
    value = ParseNumber(m_token.data(), m_token.size());
    return true;
}

double EKNoiseDataReader::ParseNumber(const char* text, size_t length)
{
    const char* p = text;
    const char* const end = text + std::min(length, kTokenChars);
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* const mantissa = p;
    // The digits as one integer (exact while at most 15 of them count) and the decimals.
    uint64_t whole = 0;
    while (p < end && *p == '0')
        ++p;
    const char* const first = p;
    while (p < end && IsDigit(*p))
        whole = whole * 10 + uint64_t(*p++ - '0');
    ptrdiff_t significant = p - first, decimals = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && IsDigit(*p))
            whole = whole * 10 + uint64_t(*p++ - '0');
        decimals = p - fraction;
        significant += decimals;
    }
    if (p == mantissa || (p == mantissa + 1 && *mantissa == '.'))
        return 0.0;
    const char* numberEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char* const exponent = q;
        while (q < end && IsDigit(*q))
            ++q;
        if (q > exponent)
            numberEnd = q;
    }
    double value = 0.0;
    if (numberEnd == p && significant <= 15 && decimals <= 22) {
        // An exact integer over an exact power of ten: one correctly rounded division.
        value = double(whole) / kExactPowers[decimals];
    } else {
        // from_chars takes no sign of its own here.
        const auto result = std::from_chars(mantissa, numberEnd, value, std::chars_format::general);
        if (result.ec != std::errc() || !std::isfinite(value))
            return 0.0;
    }
    return negative ? -value : value;
}

} // namespace EKC
