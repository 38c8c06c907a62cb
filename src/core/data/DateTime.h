#pragma once
// Calendar date and time of day as the database keeps them.
//
// The stored form is ISO text "YYYY-MM-DD HH:MM:SS", which any SQLite tool reads and which
// orders correctly as text. Reads as a number give the day count from 30 December 1899
// (fraction = time of day), the form older files and reports compute with.
#include <optional>
#include <string>

namespace kestrel {

struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    bool isNull = false;  // a date read from a null column

    static DateTime Null() {
        DateTime d;
        d.isNull = true;
        return d;
    }
    static DateTime Make(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0);
    static DateTime Now();  // local time, whole seconds

    // Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (also 'T' as separator, one-digit fields).
    static std::optional<DateTime> FromIso(const std::string& text);
    // Exactly "YYYY-MM-DD" (four, two and two digits) naming a real day, as files and options
    // give a day; nullopt for anything else ("2026-1-5", "2026-01-05 ", "2026-02-30").
    static std::optional<DateTime> FromIsoDay(const std::string& text);
    static DateTime FromDays(double days);

    bool IsValid() const;  // a real calendar date and time
    double ToDays() const;
    std::string ToIso() const;  // "YYYY-MM-DD HH:MM:SS"
    // strftime-style format (%Y %m %d %H %M %S %y and literal text); empty format = ISO form.
    std::string Format(const std::string& format) const;
    int DayOfWeek() const;  // 0 = Sunday

    static bool IsLeap(int year);
    static int DaysInMonth(int year, int month);

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime& a, const DateTime& b) {
        return a.ToIso() <=> b.ToIso();
    }
};

}  // namespace kestrel
