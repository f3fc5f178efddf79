// A date and time of day as the tests write them (day of week 0 for
// Sunday), as SYSTEMTIME, and shown as a line that compares all of it.
#pragma once

#include <cstdio>
#include <string>

#include <windows.h>

namespace support {

struct CivilTime {
    int year, month, day, weekday, hour, minute, second, ms = 0;
};

inline SYSTEMTIME ToSystemTime(const CivilTime& c) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(c.year);
    st.wMonth = static_cast<WORD>(c.month);
    st.wDay = static_cast<WORD>(c.day);
    st.wDayOfWeek = static_cast<WORD>(c.weekday);
    st.wHour = static_cast<WORD>(c.hour);
    st.wMinute = static_cast<WORD>(c.minute);
    st.wSecond = static_cast<WORD>(c.second);
    st.wMilliseconds = static_cast<WORD>(c.ms);
    return st;
}

inline std::string Show(const CivilTime& c) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d (%d) %02d:%02d:%02d.%03d", c.year, c.month,
                  c.day, c.weekday, c.hour, c.minute, c.second, c.ms);
    return text;
}

inline std::string Show(const SYSTEMTIME& st) {
    return Show(CivilTime{st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute,
                          st.wSecond, st.wMilliseconds});
}

}  // namespace support
