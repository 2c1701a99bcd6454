#pragma once
// Dates, times of day and the clock.
#include <cstdint>
#include <functional>
#include <string>

namespace rt {

// A calendar day (proleptic Gregorian, years 1 to 9999) as a day number.
struct Date {
  std::int32_t day = 0;  // days since 0001-01-01
  bool operator==(const Date& o) const { return day == o.day; }
};
// A time of day, 00:00:00 to 23:59:59.
struct Time {
  std::int32_t second = 0;  // seconds since midnight
  bool operator==(const Time& o) const { return second == o.second; }
};
struct DateTime {
  Date date;
  Time time;
};

// "hh:mm" with hh 00-23 and mm 00-59, nothing else.
bool text_is_time(const std::string& s);
// "yyyy-mm-dd": a four-digit year (0001-9999), two-digit month and day
// naming a real day (Gregorian leap years), nothing else.
bool text_is_date(const std::string& s);
// "yyyy-mm-dd" to a date; a text that is not a date gives 1900-01-01.
Date text_to_date(const std::string& s);
// "hh:mm:ss" (or "hh:mm") to a time; a text that is not a time gives 00:00:00.
Time text_to_time(const std::string& s);
// A date from its parts; parts that name no real day give 1900-01-01.
Date make_date(int year, int month, int day);
// A time from its parts; parts out of range give 00:00:00.
Time make_time(int hour, int minute, int second);

// Signed days from a to b / signed seconds from a to b.
std::int32_t date_days_after(Date a, Date b);
std::int32_t time_seconds_after(Time a, Time b);
// The date moved by days (kept within 0001-01-01 to 9999-12-31).
Date date_add_days(Date d, std::int32_t days);
// The time moved by seconds within its day: a result past 23:59:59 gives
// 23:59:59, one before 00:00:00 gives 00:00:00.
Time time_add_seconds(Time t, std::int64_t seconds);

// Masks: "yyyy", "mm" (month, or minutes right after "hh" or before "ss"),
// "dd", "hh" (24-hour), "ss", all zero-padded and in lower case; every other
// byte stands as it is. Used with "yyyymmddhhmm", "yyyy-mm-dd hh:mm:ss",
// "yyyymmdd" and "hhmm". A date alone formats with the time 00:00:00, a time
// alone with the date 1900-01-01.
std::string text_format(const DateTime& v, const std::string& mask);
std::string text_format(Date d, const std::string& mask);
std::string text_format(Time t, const std::string& mask);

// The current local date and time. Tests may replace the clock; an empty
// function puts the system clock back.
DateTime clock_now();
void clock_replace(std::function<DateTime()> clock);

}  // namespace rt
