#include "core/data/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace kestrel {

namespace {

// Days from 1 January of year 0 of the proleptic Gregorian calendar (civil-from-days inverse).
long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;  // days since 0000-03-01
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const long kEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

DateTime DateTime::Make(int y, int m, int d, int hh, int mm, int ss) {
    DateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = hh;
    t.minute = mm;
    t.second = ss;
    return t;
}

DateTime DateTime::Now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return Make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool DateTime::IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool DateTime::IsValid() const {
    return !isNull && year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60;
}

std::optional<DateTime> DateTime::FromIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &y, &mo, &d, &sep, &h, &mi, &s);
    if (n != 3 && n != 7 && n != 6)
        return std::nullopt;
    if (n >= 6 && sep != ' ' && sep != 'T')
        return std::nullopt;
    DateTime t = Make(y, mo, d, h, mi, s);
    if (!t.IsValid())
        return std::nullopt;
    return t;
}

std::optional<DateTime> DateTime::FromIsoDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int part[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, length[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = from[p]; i < from[p] + length[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            part[p] = part[p] * 10 + (text[i] - '0');
        }
    const DateTime day = Make(part[0], part[1], part[2]);
    if (!day.IsValid())
        return std::nullopt;
    return day;
}

double DateTime::ToDays() const {
    const double days = static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
    const double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the fraction counts away from zero (day -1.25 is 29 Dec 1899, 06:00).
    return days >= 0 ? days + frac : days - frac;
}

DateTime DateTime::FromDays(double v) {
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    long seconds = std::lround(frac * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += v >= 0 ? 1 : -1;
    }
    DateTime t;
    CivilFromDays(static_cast<long>(whole) + kEpoch, t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

std::string DateTime::ToIso() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

int DateTime::DayOfWeek() const {
    long z = DaysFromCivil(year, month, day);  // 0000-03-01 was a Wednesday
    return static_cast<int>(((z + 3) % 7 + 7) % 7);
}

std::string DateTime::Format(const std::string& format) const {
    if (format.empty())
        return ToIso();
    std::string out;
    char buf[16];
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        char f = format[++i];
        switch (f) {
            case 'Y':
                std::snprintf(buf, sizeof buf, "%04d", year);
                break;
            case 'y':
                std::snprintf(buf, sizeof buf, "%02d", year % 100);
                break;
            case 'm':
                std::snprintf(buf, sizeof buf, "%02d", month);
                break;
            case 'd':
                std::snprintf(buf, sizeof buf, "%02d", day);
                break;
            case 'H':
                std::snprintf(buf, sizeof buf, "%02d", hour);
                break;
            case 'M':
                std::snprintf(buf, sizeof buf, "%02d", minute);
                break;
            case 'S':
                std::snprintf(buf, sizeof buf, "%02d", second);
                break;
            case '%':
                std::snprintf(buf, sizeof buf, "%%");
                break;
            default:
                std::snprintf(buf, sizeof buf, "%%%c", f);
                break;
        }
        out += buf;
    }
    return out;
}

}  // namespace kestrel
