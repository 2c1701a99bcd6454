/*
 * Holds a date as a day count from 0001-01-01 and a time as seconds since midnight, so differences
 * and shifts are plain integer arithmetic. Text and separate parts pass a range check before they
 * become counts, and what fails it becomes a fixed default value. Formatting goes the other way:
 * it splits the counts into calendar parts and writes them through a mask. The current time comes
 * from a replaceable function when one is set, otherwise from the system's local clock.
 */
#include "runtime/rt_datetime.h"

#include <algorithm>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace rt {
namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

constexpr bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int days_in_month(int y, int m) {
  if (m == 2) return is_leap(y) ? 29 : 28;
  return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
}

bool valid_ymd(int y, int m, int d) {
  // The month is tested before the day because days_in_month gives 31 for a number that is no
  // month.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, m);
}

// Days since 0001-01-01 of a valid date: whole years before it (with their
// leap days), then whole months of its year, then the day.
constexpr std::int32_t day_number(int y, int m, int d) {
  const std::int32_t py = y - 1;
  // For 1900-01-01, py is 1899: 693135 + 474 - 18 + 4 = 693595 days. The leap day of year y itself
  // is not in here; the month loop adds it.
  std::int32_t n = py * 365 + py / 4 - py / 100 + py / 400;
  for (int k = 1; k < m; ++k) n += days_in_month(y, k);
  return n + d - 1;
}

// The inverse of day_number, for n from 0 up. Day 693595 skips 4 cycles to year 1601 with 109207
// days left, which the year loop uses up exactly on reaching 1900, giving 1900-01-01.
void civil_from_day(std::int32_t n, int& y, int& m, int& d) {
  // 400 Gregorian years hold exactly 146097 days; inside a cycle walk by
  // years and months, which is at most 400 + 12 small steps.
  y = 1 + 400 * (n / 146097);
  n %= 146097;
  for (;;) {
    const int len = is_leap(y) ? 366 : 365;
    if (n < len) break;
    n -= len;
    ++y;
  }
  m = 1;
  while (n >= days_in_month(y, m)) {
    n -= days_in_month(y, m);
    ++m;
  }
  // n is now the count of days before this one in its month, hence the 1.
  d = n + 1;
}

constexpr std::int32_t kFirstDay = 0;                        // 0001-01-01
constexpr std::int32_t kLastDay = day_number(9999, 12, 31);  // 9999-12-31
constexpr std::int32_t kDefaultDay = day_number(1900, 1, 1);

bool digit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at s[i], or -1 when those are not two digits.
int two_digits(const std::string& s, std::size_t i) {
  // Reads two characters without a length check, so callers test the size of s first.
  if (!digit(s[i]) || !digit(s[i + 1])) return -1;
  return (s[i] - '0') * 10 + (s[i + 1] - '0');
}

// "hh:mm" at the start of s with hh 00-23 and mm 00-59.
bool parse_hh_mm(const std::string& s, int& h, int& mi) {
  if (s.size() < 5 || s[2] != ':') return false;
  h = two_digits(s, 0);
  mi = two_digits(s, 3);
  // The -1 of a failed two_digits falls outside both ranges, so it needs no test of its own. On
  // false, h and mi may hold unusable numbers.
  return h >= 0 && h <= 23 && mi >= 0 && mi <= 59;
}

bool parse_date(const std::string& s, int& y, int& m, int& d) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  const int hi = two_digits(s, 0);
  const int lo = two_digits(s, 2);
  m = two_digits(s, 5);
  d = two_digits(s, 8);
  // The halves of the year must be tested before they are joined: "20x5" gives 20 and -1, which
  // would add up to the valid year 1999.
  if (hi < 0 || lo < 0 || m < 0 || d < 0) return false;
  y = hi * 100 + lo;
  return valid_ymd(y, m, d);
}

std::function<DateTime()>& replaced_clock() {
  // Created on first use, so a clock can be set even while other static objects are being built.
  // It starts empty, meaning the system clock.
  static std::function<DateTime()> clock;
  return clock;
}

DateTime system_now() {
#ifdef _WIN32
  SYSTEMTIME st;
  // One reading supplies both date and time, so the pair cannot straddle midnight.
  GetLocalTime(&st);
  return DateTime{make_date(st.wYear, st.wMonth, st.wDay),
                  make_time(st.wHour, st.wMinute, std::min<int>(st.wSecond, 59))};
#else
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  return DateTime{make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                  make_time(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59))};
#endif
}

// Appends v (0 <= v < 10^width) zero-padded to width digits.
void put_digits(std::string& out, int v, int width) {
  std::string digits(static_cast<std::size_t>(width), '0');
  // Fills from the right and stops when v runs out; the zeros already there are the padding, so 7
  // in width 2 gives "07".
  for (int i = width - 1; i >= 0 && v > 0; --i, v /= 10) digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  out += digits;
}

}  // namespace

bool text_is_time(const std::string& s) {
  int h = 0, mi = 0;
  // parse_hh_mm looks only at the start, so the size test is what rejects "12:30:01" here.
  return s.size() == 5 && parse_hh_mm(s, h, mi);
}

bool text_is_date(const std::string& s) {
  int y = 0, m = 0, d = 0;
  return parse_date(s, y, m, d);
}

Date text_to_date(const std::string& s) {
  int y = 0, m = 0, d = 0;
  if (!parse_date(s, y, m, d)) return Date{kDefaultDay};
  return Date{day_number(y, m, d)};
}

Time text_to_time(const std::string& s) {
  int h = 0, mi = 0, sec = 0;
  if (s.size() == 5) {
    if (!parse_hh_mm(s, h, mi)) return Time{};
  } else if (s.size() == 8 && s[5] == ':') {
    if (!parse_hh_mm(s, h, mi)) return Time{};
    sec = two_digits(s, 6);
    if (sec < 0 || sec > 59) return Time{};
  } else {
    return Time{};
  }
  // "12:30:01" gives 43200 + 1800 + 1 = 45001.
  return Time{h * 3600 + mi * 60 + sec};
}

Date make_date(int year, int month, int day) {
  if (!valid_ymd(year, month, day)) return Date{kDefaultDay};
  return Date{day_number(year, month, day)};
}

Time make_time(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return Time{};
  return Time{hour * 3600 + minute * 60 + second};
}

std::int32_t date_days_after(Date a, Date b) { return b.day - a.day; }

std::int32_t time_seconds_after(Time a, Time b) { return b.second - a.second; }

Date date_add_days(Date d, std::int32_t days) {
  // Widened before adding, so that even the largest shift reaches the clamp without overflowing.
  const std::int64_t n = static_cast<std::int64_t>(d.day) + days;
  return Date{static_cast<std::int32_t>(std::clamp<std::int64_t>(n, kFirstDay, kLastDay))};
}

Time time_add_seconds(Time t, std::int64_t seconds) {
  // Saturating add: a shift of any size stays inside the day.
  const std::int64_t limit = kSecondsPerDay;
  const std::int64_t s = std::clamp<std::int64_t>(seconds, -limit, limit);
  // The time stops at the day's edge and does not wrap: 23:30:00 plus 3600 seconds is 88200, held
  // at 86399, which is 23:59:59.
  const std::int64_t r = std::clamp<std::int64_t>(t.second + s, 0, kSecondsPerDay - 1);
  return Time{static_cast<std::int32_t>(r)};
}

std::string text_format(const DateTime& v, const std::string& mask) {
  int y = 0, mo = 0, d = 0;
  // The day and second fields can be set directly, so both are brought into range first;
  // civil_from_day relies on a day that is not negative.
  civil_from_day(std::clamp(v.date.day, kFirstDay, kLastDay), y, mo, d);
  const int sec_of_day = std::clamp(v.time.second, 0, kSecondsPerDay - 1);
  const int h = sec_of_day / 3600, mi = sec_of_day / 60 % 60, s = sec_of_day % 60;

  // Cut the mask into fields and literal bytes first, so that "mm" can look
  // at its neighbouring fields to tell minutes from months.
  enum Kind { literal, year, month_or_minute, day, hour, second };
  std::vector<std::pair<Kind, char>> parts;
  for (std::size_t i = 0; i < mask.size();) {
    // Near the end of the mask compare sees a shorter piece, which simply does not match, so no
    // length test is needed.
    if (mask.compare(i, 4, "yyyy") == 0) {
      parts.push_back({year, 0});
      i += 4;
    } else if (mask.compare(i, 2, "mm") == 0) {
      parts.push_back({month_or_minute, 0});
      i += 2;
    } else if (mask.compare(i, 2, "dd") == 0) {
      parts.push_back({day, 0});
      i += 2;
    } else if (mask.compare(i, 2, "hh") == 0) {
      parts.push_back({hour, 0});
      i += 2;
    } else if (mask.compare(i, 2, "ss") == 0) {
      parts.push_back({second, 0});
      i += 2;
    } else {
      parts.push_back({literal, mask[i]});
      ++i;
    }
  }

  std::string out;
  Kind previous_field = literal;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Kind k = parts[i].first;
    switch (k) {
      case literal:
        out += parts[i].second;
        // Goes to the next part without updating previous_field, so in "hh:mm" the colon does not
        // hide the hour from the "mm" after it.
        continue;
      case year:
        put_digits(out, y, 4);
        break;
      case month_or_minute: {
        Kind next_field = literal;
        // Looks past literals to the next real field. In "yyyymmddhhmm" the first "mm" lies
        // between year and day and is the month; the second follows the hour and is the minutes.
        for (std::size_t j = i + 1; j < parts.size() && next_field == literal; ++j) next_field = parts[j].first;
        put_digits(out, previous_field == hour || next_field == second ? mi : mo, 2);
        break;
      }
      case day:
        put_digits(out, d, 2);
        break;
      case hour:
        put_digits(out, h, 2);
        break;
      case second:
        put_digits(out, s, 2);
        break;
    }
    previous_field = k;
  }
  return out;
}

std::string text_format(Date d, const std::string& mask) { return text_format(DateTime{d, Time{}}, mask); }

std::string text_format(Time t, const std::string& mask) {
  return text_format(DateTime{Date{kDefaultDay}, t}, mask);
}

DateTime clock_now() {
  const std::function<DateTime()>& clock = replaced_clock();
  // The replacement is looked up on each call, so a change takes effect at once.
  return clock ? clock() : system_now();
}

void clock_replace(std::function<DateTime()> clock) { replaced_clock() = std::move(clock); }

}  // namespace rt
