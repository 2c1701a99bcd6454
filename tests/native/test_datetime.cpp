// Dates, times of day, their masks and the replaceable clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "runtime/rt_datetime.h"

namespace {

// Dates and times are compared as text so that a failure shows a readable value. This also sends
// those checks through text_format, so a broken mask fails them too.
std::string ymd(rt::Date d) { return rt::text_format(d, "yyyy-mm-dd"); }
std::string hms(rt::Time t) { return rt::text_format(t, "hh:mm:ss"); }

// Shape and range both count: five characters, hours 00 to 23, minutes 00 to 59. Rows like "09: 3"
// and "+9:30" have the right length but a blank or a sign where a digit belongs, which a lenient
// number parser would let through.
TEST(DateTimeOps, TextIsTimeTakesExactlyTwoDigitsColonTwoDigits) {
  struct Row {
    std::string s;
    bool want;
  } rows[] = {
      {"00:00", true},  {"23:59", true},  {"09:30", true},   {"12:00", true},
      {"24:00", false}, {"23:60", false}, {"99:99", false},  {"9:30", false},
      {" 9:30", false}, {"09: 3", false}, {"09::3", false},  {"93:0 ", false},
      {"0930", false},  {"09:30:00", false}, {"09:30 ", false}, {" 09:30", false},
      {"ab:cd", false}, {"12:3a", false}, {"-1:30", false},  {"+9:30", false},
      {"12.30", false}, {"", false},      {":", false},      {"  :  ", false},
  };
  for (const Row& r : rows) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE("\"" + r.s + "\"");
    EXPECT_EQ(rt::text_is_time(r.s), r.want);
  }
}

// Century years are leap only when 400 divides them, so 1600 and 2000 have a February 29 while
// 1900 and 2100 do not. Years run from 0001 to 9999. "+202-01-01" has the full ten characters, so
// a length check alone would not turn it down.
TEST(DateTimeOps, TextIsDateNamesARealGregorianDay) {
  struct Row {
    std::string s;
    bool want;
  } rows[] = {
      {"2024-02-29", true},  {"2023-02-29", false}, {"2000-02-29", true},
      {"1900-02-29", false}, {"2100-02-29", false}, {"1600-02-29", true},
      {"2024-04-30", true},  {"2024-04-31", false}, {"2024-01-31", true},
      {"2024-12-31", true},  {"2024-13-01", false}, {"2024-00-10", false},
      {"2024-01-00", false}, {"2024-01-32", false}, {"0001-01-01", true},
      {"0000-01-01", false}, {"9999-12-31", true},  {"2024-1-01", false},
      {"24-01-01", false},   {"+202-01-01", false}, {"-123-45-67", false},
      {"2024/01/01", false}, {"2024-01-01 ", false}, {" 2024-01-01", false},
      {"20240101", false},   {"2024-0a-01", false}, {"", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("\"" + r.s + "\"");
    EXPECT_EQ(rt::text_is_date(r.s), r.want);
  }
}

// The neutral day 1900-01-01 is also a real date, so the result alone does not tell a failed
// reading from a true one; text_is_date does.
TEST(DateTimeOps, TextToDateReadsBackWhatItWrites) {
  const char* dates[] = {"0001-01-01", "0400-02-29", "1600-02-29", "1899-12-31", "1900-01-01",
                         "1900-03-01", "1970-01-01", "2000-02-29", "2023-12-31", "2024-03-01",
                         "2100-03-01", "9999-12-31"};
  for (const char* s : dates) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ymd(rt::text_to_date(s)), s);
  }
  // Whatever is not a date reads as the neutral day.
  for (const char* s : {"", "2023-02-29", "2024-13-01", "garbage", "0000-01-01"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ymd(rt::text_to_date(s)), "1900-01-01");
  }
  // The stored number is checked as well as the text: 0 is the valid day 0001-01-01, not a mark
  // for a missing date.
  EXPECT_EQ(rt::make_date(1, 1, 1).day, 0);
  EXPECT_EQ(ymd(rt::make_date(2024, 2, 29)), "2024-02-29");
  // Parts that name no real day give the neutral day; February 29 of 2023 does not roll over to
  // March 1.
  EXPECT_EQ(ymd(rt::make_date(2023, 2, 29)), "1900-01-01");
  EXPECT_EQ(ymd(rt::make_date(10000, 1, 1)), "1900-01-01");
}

// The result is the second date minus the first. From 1900-01-01 to 2000-01-01 it is 100 * 365
// plus the 24 leap days of 1904 to 1996, which makes 36524; counting 1900 as a leap year would
// give one more.
TEST(DateTimeOps, DaysBetweenDatesFollowTheCalendar) {
  struct Row {
    const char *from, *to;
    std::int32_t want;
  } rows[] = {
      {"2024-01-01", "2024-01-02", 1},         {"2024-01-02", "2024-01-01", -1},
      {"2024-01-01", "2024-01-01", 0},         {"2023-12-31", "2024-01-01", 1},
      {"2024-02-28", "2024-03-01", 2},         {"2023-02-28", "2023-03-01", 1},
      {"1900-02-28", "1900-03-01", 1},         {"2000-02-28", "2000-03-01", 2},
      {"2024-01-01", "2025-01-01", 366},       {"2023-01-01", "2024-01-01", 365},
      {"1970-01-01", "2000-01-01", 10957},     {"1900-01-01", "2000-01-01", 36524},
      {"0001-01-01", "9999-12-31", 3652058},   {"9999-12-31", "0001-01-01", -3652058},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " to " + r.to);
    EXPECT_EQ(rt::date_days_after(rt::text_to_date(r.from), rt::text_to_date(r.to)), r.want);
  }
}

TEST(DateTimeOps, AddingDaysCrossesMonthsYearsAndLeapDays) {
  // 2024-01-01 is day 738885, so adding the largest 32-bit value to it overflows 32 bits. The sum
  // has to be formed wider, or limited first, for the date to stop at 9999-12-31.
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  struct Row {
    const char* from;
    std::int32_t days;
    const char* want;
  } rows[] = {
      {"2024-02-28", 1, "2024-02-29"},    {"2024-02-28", 2, "2024-03-01"},
      {"2023-02-28", 1, "2023-03-01"},    {"2024-03-01", -1, "2024-02-29"},
      {"2100-02-28", 1, "2100-03-01"},    {"2000-02-28", 1, "2000-02-29"},
      {"2024-01-31", 1, "2024-02-01"},    {"2024-04-30", 1, "2024-05-01"},
      {"2023-12-31", 1, "2024-01-01"},    {"2024-01-01", -1, "2023-12-31"},
      {"2024-01-01", 366, "2025-01-01"},  {"2024-01-01", 0, "2024-01-01"},
      {"2024-01-01", 32768, "2113-09-19"}, {"2024-01-01", -40000, "1914-06-27"},
      {"9999-12-30", 1, "9999-12-31"},    {"0001-01-02", -1, "0001-01-01"},
      // Beyond the calendar's ends the date stays at the end.
      {"9999-12-31", 1, "9999-12-31"},    {"0001-01-01", -1, "0001-01-01"},
      {"2024-01-01", max, "9999-12-31"},  {"2024-01-01", min, "0001-01-01"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " + " + std::to_string(r.days));
    EXPECT_EQ(ymd(rt::date_add_days(rt::text_to_date(r.from), r.days)), r.want);
  }
}

// A time is held as seconds since midnight: 12:34:56 is 12 * 3600 + 34 * 60 + 56 = 45296. The
// seconds may be left out, but a malformed part spoils the whole text: "12:34:5" gives 0, not
// 12:34. That 0 is also midnight, so it does not reveal a failed reading.
TEST(DateTimeOps, TextToTimeReadsHoursMinutesAndSeconds) {
  struct Row {
    std::string s;
    std::int32_t want;
  } rows[] = {
      {"12:34:56", 45296}, {"12:34", 45240}, {"00:00:01", 1},  {"23:59:59", 86399},
      {"23:59:01", 86341}, {"00:00", 0},     {"24:00:01", 0},  {"12:60:00", 0},
      {"12:00:60", 0},     {"  :  :01", 0},  {"::01", 0},      {"12:34:5", 0},
      {"12-34-56", 0},     {"12:34:56 ", 0}, {"1234", 0},      {"", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("\"" + r.s + "\"");
    EXPECT_EQ(rt::text_to_time(r.s).second, r.want);
  }
  EXPECT_EQ(rt::make_time(23, 59, 59).second, 86399);
  EXPECT_EQ(rt::make_time(24, 0, 0).second, 0);
  // A part out of range gives midnight and is not carried; with a carry this would be 11:59.
  EXPECT_EQ(rt::make_time(12, -1, 0).second, 0);
}

// The second time minus the first, within one day and without wrapping at midnight: 00:00:00 to
// 23:59:59 is 86399, not -1.
TEST(DateTimeOps, SecondsBetweenTimesAreSigned) {
  const rt::Time a = rt::text_to_time("09:30:01"), b = rt::text_to_time("10:15:01");
  EXPECT_EQ(rt::time_seconds_after(a, b), 2700);
  EXPECT_EQ(rt::time_seconds_after(b, a), -2700);
  EXPECT_EQ(rt::time_seconds_after(a, a), 0);
  EXPECT_EQ(rt::time_seconds_after(rt::text_to_time("00:00:00"), rt::text_to_time("23:59:59")), 86399);
}

// Nothing carries into another day: 23:59:01 is second 86341, and 60 more would be 86401, so the
// result is held at 86399. With the largest 64-bit value even the sum would overflow, so the limit
// must be applied before adding.
TEST(DateTimeOps, AddingSecondsStaysInsideTheDay) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  struct Row {
    const char* from;
    std::int64_t seconds;
    const char* want;
  } rows[] = {
      {"12:00:01", 60, "12:01:01"},      {"12:00:01", -60, "11:59:01"},
      {"12:00:00", 0, "12:00:00"},       {"00:00:00", 86399, "23:59:59"},
      {"23:59:59", -86399, "00:00:00"},  {"00:00:01", 86340, "23:59:01"},
      // One minute past the end of the day, or before its start, is held at
      // the day's edge.
      {"23:59:01", 60, "23:59:59"},      {"00:00:01", 86400, "23:59:59"},
      {"00:00:01", -60, "00:00:00"},     {"12:00:00", max, "23:59:59"},
      {"12:00:00", min, "00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " + " + std::to_string(r.seconds));
    EXPECT_EQ(hms(rt::time_add_seconds(rt::text_to_time(r.from), r.seconds)), r.want);
  }
}

TEST(DateTimeOps, MasksWriteZeroPaddedFields) {
  // Month, day, hour, minute and second all differ here, so a mask that mixes up two fields shows
  // in the text. The field at risk is "mm", which is the month or the minute depending on its
  // neighbours: in "yyyymmddhhmm" the first gives 03 and the second 08, and before "ss" it gives
  // the minute even without hours.
  const rt::DateTime v{rt::make_date(2024, 3, 5), rt::make_time(7, 8, 9)};
  const rt::DateTime late{rt::make_date(1, 12, 31), rt::make_time(23, 59, 58)};
  struct Row {
    const char* what;
    std::string got, want;
  } rows[] = {
      {"minute stamp", rt::text_format(v, "yyyymmddhhmm"), "202403050708"},
      {"long form", rt::text_format(v, "yyyy-mm-dd hh:mm:ss"), "2024-03-05 07:08:09"},
      {"date", rt::text_format(v, "yyyymmdd"), "20240305"},
      {"time of day", rt::text_format(v, "hhmm"), "0708"},
      {"minutes before seconds", rt::text_format(v, "mm:ss"), "08:09"},
      {"month alone", rt::text_format(v, "mm"), "03"},
      {"literal bytes stand", rt::text_format(v, "at hh.mm!"), "at 07.08!"},
      {"upper case is literal", rt::text_format(v, "YYYY-MM"), "YYYY-MM"},
      {"24-hour, year padded", rt::text_format(late, "yyyy-mm-dd hh:mm:ss"), "0001-12-31 23:59:58"},
      {"date alone is midnight", rt::text_format(rt::make_date(2024, 2, 29), "yyyy-mm-dd hh:mm:ss"),
       "2024-02-29 00:00:00"},
      {"time alone", rt::text_format(rt::make_time(15, 30, 0), "hhmm"), "1530"},
      {"empty mask", rt::text_format(v, ""), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.got, r.want);
  }
}

// Puts the system clock back whatever a test did.
class Clock : public ::testing::Test {
 protected:
  // An empty function brings the system clock back. The replacements below capture locals of their
  // test by reference, so none may stay installed once the test is over.
  void TearDown() override { rt::clock_replace({}); }
};

TEST_F(Clock, ReplacedClockIsReadUntilPutBack) {
  const rt::DateTime fixed{rt::make_date(2024, 2, 29), rt::make_time(23, 59, 30)};
  rt::clock_replace([&] { return fixed; });
  EXPECT_EQ(rt::text_format(rt::clock_now(), "yyyy-mm-dd hh:mm:ss"), "2024-02-29 23:59:30");

  int calls = 0;
  rt::clock_replace([&] {
    ++calls;
    return rt::DateTime{rt::make_date(2024, 3, 1), rt::make_time(0, 0, calls)};
  });
  // The mask drops the seconds, so this reading only has to show the right minute. The next one
  // must see second 2, which holds only if each clock_now calls the function exactly once and
  // keeps no earlier value.
  EXPECT_EQ(rt::text_format(rt::clock_now(), "yyyymmddhhmm"), "202403010000");
  EXPECT_EQ(rt::clock_now().time.second, 2);
}

TEST_F(Clock, SystemClockIsTheLocalTime) {
  // A clock fixed in the year 2000 goes in first, so the test also proves that the empty function
  // removes it; the year check at the end would fail if it stayed.
  rt::clock_replace([] { return rt::DateTime{rt::make_date(2000, 1, 1), rt::Time{}}; });
  rt::clock_replace({});
  // Compare with the universal time of the standard library, as seconds
  // since 0001-01-01: local time differs from it by a zone offset, which is
  // a whole number of quarter hours between -12 and +14 hours. (The C
  // library's own local time is no reference: under an emulated Windows it
  // may read the zone differently from the system.)
  auto utc_seconds = [] {
    const std::time_t now = std::time(nullptr);
    const std::tm tm = *std::gmtime(&now);
    // The C library counts years from 1900 and months from 0, while make_date takes calendar
    // numbers.
    const rt::Date d = rt::make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // The day number is widened before multiplying, as the product is near 64 thousand million and
    // does not fit in 32 bits.
    return static_cast<std::int64_t>(d.day) * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  };
  // The universal time is read on both sides of the tested clock, so the local reading, less its
  // zone offset, must fall between the two.
  const std::int64_t before = utc_seconds();
  const rt::DateTime now = rt::clock_now();
  const std::int64_t after = utc_seconds();
  const std::int64_t seen = static_cast<std::int64_t>(now.date.day) * 86400 + now.time.second;
  const std::int64_t quarter = 15 * 60;
  // Rounding to quarter hours removes the delay between the readings. At one hour behind, read a
  // second late, the difference is -3599; divided by 900 it is about -3.999, which rounds to -4
  // and gives -3600. Integer division would cut it to -3 and give -2700, hence the double.
  const std::int64_t offset = std::llround(static_cast<double>(seen - before) / quarter) * quarter;
  EXPECT_GE(offset, -12 * 3600);
  EXPECT_LE(offset, 14 * 3600);
  // The second of slack on either side allows for the two clocks turning to a new second at
  // slightly different moments.
  EXPECT_GE(seen - offset, before - 1);
  EXPECT_LE(seen - offset, after + 1);
  // Four-digit years sort as text in the same order as numbers.
  EXPECT_GE(rt::text_format(now, "yyyy"), "2020");
}

}  // namespace
