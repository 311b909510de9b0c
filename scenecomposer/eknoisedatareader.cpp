#include "eknoisedatareader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace EKC {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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
    length = std::min(length, kTokenChars);
    size_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (length > 0 && (text[0] == '+' || text[0] == '-'))
        ++i;
    const size_t mantissa = i;
    // The digits as an integer while it stays exact, and the decimals among them.
    uint64_t whole = 0;
    int significant = 0, decimals = 0, digits = 0;
    bool point = false;
    for (; i < length; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            ++digits;
            if (whole != 0 || c != '0')
                ++significant;
            if (significant <= 15)
                whole = whole * 10 + uint64_t(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t exponent = j;
        while (j < length && IsDigit(text[j]))
            ++j;
        if (j > exponent)
            end = j;
    }
    double value = 0.0;
    if (end == i && significant <= 15 && decimals <= 22) {
        // An exact integer over an exact power of ten: one correctly rounded division.
        value = double(whole) / kExactPowers[decimals];
    } else {
        // from_chars takes no sign of its own here.
        const auto result = std::from_chars(text + mantissa, text + end, value, std::chars_format::general);
        if (result.ec != std::errc() || !std::isfinite(value))
            return 0.0;
    }
    return negative ? -value : value;
}

} // namespace EKC
