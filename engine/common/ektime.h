// EKTime: a calendar date and time of day, and the engine's wall clock.
#pragma once

#include <cstdint>

#include "ekstring.h"

namespace EKC {

// Local date and time to the millisecond; a default one is 1970-01-01 00:00:00.000.
class EKTime
{
public:
    EKTime() = default;
    EKTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    // The current local time.
    static EKTime GetCurrentTime();
    // Wall-clock milliseconds since 1970-01-01 UTC.
    static int64_t GetMillisecond();

    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int GetSecond() const { return m_nSecond; }

    // A pattern with "%" is read as strftime ("%Y-%m-%d"); otherwise as Qt's date-time
    // pattern ("yyyy-MM-dd hh:mm:ss.zzz", text in single quotes copied as it is).
    EKString Format(const char* pattern) const;

private:
    int m_nYear = 1970;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nMillisecond = 0;
};

} // namespace EKC
