/*
 * Holds a date and time as separate fields, reads the system clock, and prints the fields by one
 * of two pattern languages. Format chooses by looking for a percent sign: with one, strftime does
 * the work; without, a loop consumes the pattern in runs of equal letters. The constructor stores
 * its values unchecked.
 */
#include "ektime.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace EKC {

namespace {

// Length of the run of ch starting at pattern[i].
size_t RunLength(const char* pattern, size_t i)
{
    // pattern[i] must not be the terminator; given that, the run stops at the terminator at the
    // latest.
    size_t n = 1;
    while (pattern[i + n] == pattern[i])
        ++n;
    return n;
}

void AppendNumber(std::string& out, int value, int width)
{
    char buf[32];
    // The width is a minimum: 5 in width 2 gives "05", while 123 in width 1 still gives "123".
    std::snprintf(buf, sizeof(buf), "%0*d", width, value);
    out += buf;
}

} // namespace

EKTime::EKTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : m_nYear(year), m_nMonth(month), m_nDay(day), m_nHour(hour), m_nMinute(minute), m_nSecond(second),
      m_nMillisecond(millisecond)
{
}

EKTime EKTime::GetCurrentTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    // struct tm counts years from 1900 and months from 0.
    return EKTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, (int)(now.tv_nsec / 1000000));
}

int64_t EKTime::GetMillisecond()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

EKString EKTime::Format(const char* pattern) const
{
    if (!pattern)
        return EKString();
    if (std::strchr(pattern, '%'))
    {
        struct tm t;
        std::memset(&t, 0, sizeof(t));
        t.tm_year = m_nYear - 1900;
        t.tm_mon = m_nMonth - 1;
        t.tm_mday = m_nDay;
        t.tm_hour = m_nHour;
        t.tm_min = m_nMinute;
        t.tm_sec = m_nSecond;
        // Fills the week day and year day for the patterns that print them.
        struct tm normalised = t;
        // timegm rewrites its argument, turning 31 April into 1 May, so it gets a copy and only
        // the two derived days are taken back. It works in UTC, so the local zone cannot shift
        // them.
        if (timegm(&normalised) != (time_t)-1)
        {
            t.tm_wday = normalised.tm_wday;
            t.tm_yday = normalised.tm_yday;
        }
        char buf[512];
        const size_t n = std::strftime(buf, sizeof(buf), pattern, &t);
        // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
        return EKString(std::string(buf, n));
    }

    std::string out;
    for (size_t i = 0; pattern[i];)
    {
        const char c = pattern[i];
        // used is how much of the run one case consumes; the rest is read as a new field. In March
        // "MMM" therefore prints "03" and then "3".
        const size_t run = RunLength(pattern, i);
        size_t used = run;
        switch (c)
        {
        case 'y':
            // Six letters print 2024 as "202424", and a single y is copied as a letter.
            if (run >= 4) { AppendNumber(out, m_nYear, 4); used = 4; }
            else if (run >= 2) { AppendNumber(out, m_nYear % 100, 2); used = 2; }
            else out += c;
            break;
        case 'M': used = run >= 2 ? 2 : 1; AppendNumber(out, m_nMonth, (int)used); break;
        case 'd': used = run >= 2 ? 2 : 1; AppendNumber(out, m_nDay, (int)used); break;
        case 'h':
        case 'H': used = run >= 2 ? 2 : 1; AppendNumber(out, m_nHour, (int)used); break;
        case 'm': used = run >= 2 ? 2 : 1; AppendNumber(out, m_nMinute, (int)used); break;
        case 's': used = run >= 2 ? 2 : 1; AppendNumber(out, m_nSecond, (int)used); break;
        case 'z':
            if (run >= 3) { AppendNumber(out, m_nMillisecond, 3); used = 3; }
            else { AppendNumber(out, m_nMillisecond, 1); used = 1; }
            break;
        case '\'':
        {
            // Quoted text; '' is a quote.
            size_t j = i + 1;
            if (pattern[j] == '\'')
            {
                out += '\'';
                used = 2;
                break;
            }
            while (pattern[j] && pattern[j] != '\'')
                out += pattern[j++];
            // Steps over the closing quote if there is one. An unclosed quote runs to the end of
            // the pattern, and the loop then stops on the terminator.
            used = (pattern[j] ? j + 1 : j) - i;
            break;
        }
        default:
            out += c;
            used = 1;
            break;
        }
        i += used;
    }
    return EKString(std::move(out));
}

} // namespace EKC
