#include "eknoisedatareader.h"

#include <charconv>
#include <cmath>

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
    // Only the characters that count are kept, so a huge token costs no memory.
    m_token.clear();
    for (;;) {
        const size_t start = m_pos;
        while (m_pos < m_end && !IsSpace(m_buffer[m_pos]))
            ++m_pos;
        if (m_token.size() < kTokenChars)
            m_token.append(m_buffer.data() + start, std::min(m_pos - start, kTokenChars - m_token.size()));
        if (m_pos < m_end || !Fill())
            break;
    }
    value = ParseNumber(m_token.data(), m_token.size());
    return true;
}

double EKNoiseDataReader::ParseNumber(const char* text, size_t length)
{
    length = std::min(length, kTokenChars);
    size_t i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < length && IsDigit(text[i]))
        ++i, ++digits;
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && IsDigit(text[i]))
            ++i, ++digits;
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
    // from_chars takes no '+'; the sign is put back by hand.
    const bool negative = text[0] == '-';
    double value = 0.0;
    const auto result = std::from_chars(text + mantissa, text + end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

} // namespace EKC
