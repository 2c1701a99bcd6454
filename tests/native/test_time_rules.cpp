// The time rules on times of day "hhmm", dates yyyymmdd and date-times
// "yyyymmddhhmm", with null arguments standing for missing values.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "rules/time_rules.h"

namespace {

const std::nullopt_t null = std::nullopt;
const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

std::string show(const NullableText& v) { return v ? "\"" + *v + "\"" : "null"; }
std::string show(const NullableLong& v) { return v ? std::to_string(*v) : "null"; }

TEST(TimeRules, StrIsTime) {
  struct Row {
    NullableText s;
    std::optional<bool> want;
  } rows[] = {
      // Blank texts of any length stand for "no time" and pass.
      {"", true},
      {" ", true},
      {"    ", true},
      {"          ", true},
      // The two constants the other rules rely on.
      {"0000", true},
      {"2359", true},
      {"0930", true},
      {"1200", true},
      // Not four characters.
      {"930", false},
      {"09300", false},
      {"09:30", false},
      {"12", false},
      // Four characters that do not read as hh:mm.
      {"09:3", false},
      {"0960", false},
      {"2400", false},
      {" 930", false},
      {"930 ", false},
      {"12a4", false},
      {"\t\t\t\t", false},
      {" \t  ", false},
      {"\xB9\xFA\xBC\xD2", false},  // two GBK characters, four bytes
      {null, null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.s));
    EXPECT_EQ(str_is_time(r.s), r.want);
  }
}

TEST(TimeRules, NumIsDate) {
  struct Row {
    NullableLong n;
    std::optional<bool> want;
  } rows[] = {
      {20240229, true},  {20230229, false}, {20000229, true},  {19000229, false},
      {20240101, true},  {20241231, true},  {10000101, true},  {99991231, true},
      {20241301, false}, {20240431, false}, {20240100, false}, {2024011, false},
      {0, false},        {202401011, false}, {-1234567, false}, {9990101, false},
      {kMax, false},     {kMin, false},     {null, null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.n));
    EXPECT_EQ(num_is_date(r.n), r.want);
  }
}

TEST(TimeRules, MinuteAfter) {
  struct Row {
    NullableText t1, t2;
    std::int32_t want;
  } rows[] = {
      {"0000", "2359", 1439},
      {"2359", "0000", -1439},
      {"1200", "1200", 0},
      {"0930", "1015", 45},
      {"1015", "0930", -45},
      {"0000", "0001", 1},
      // The same day on both sides: no wrap around midnight.
      {"2330", "0030", -1380},
      // Empty, null or invalid on either side gives 0.
      {"", "1200", 0},
      {"1200", "", 0},
      {"", "", 0},
      {null, "1200", 0},
      {"1200", null, 0},
      {null, null, 0},
      {"1260", "1200", 0},
      {"1200", "1260", 0},
      {"930", "1200", 0},
      {"1200", "930", 0},
      {"2400", "0000", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.t1) + " to " + show(r.t2));
    EXPECT_EQ(minute_after(r.t1, r.t2), r.want);
  }
}

TEST(TimeRules, DaysAfter) {
  struct Row {
    NullableLong d1, d2, want;
  } rows[] = {
      {20240101, 20240102, 1},
      {20240102, 20240101, -1},
      {20240101, 20240101, 0},
      {20231231, 20240101, 1},
      {20240228, 20240301, 2},
      {20230228, 20230301, 1},
      {20240101, 20250101, 366},
      // The true count, also beyond what 16 bits hold.
      {19000101, 20000101, 36524},
      {20000101, 19000101, -36524},
      {10000101, 99991231, 3287181},
      // An invalid date on either side gives 0, before any null is looked at.
      {20241301, 20240101, 0},
      {20240101, 20241301, 0},
      {2024011, 20240101, 0},
      {20240101, 2024011, 0},
      {null, 20241301, 0},
      {20241301, null, 0},
      // A null date makes the count null.
      {null, 20240101, null},
      {20240101, null, null},
      {null, null, null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.d1) + " to " + show(r.d2));
    EXPECT_EQ(days_after(r.d1, r.d2), r.want);
  }
}

TEST(TimeRules, DayTimeAfter) {
  struct Row {
    NullableText a, b;
    std::int32_t want;
  } rows[] = {
      {"202401011200", "202401011200", 0},
      {"202401012359", "202401020000", 1},
      {"202401020000", "202401012359", 1},
      {"202401011200", "202401031130", 2850},
      {"202402281200", "202403011200", 2880},
      {"202302281200", "202303011200", 1440},
      {"202312312330", "202401010030", 60},
      {"202401011200", "202401011159", 1},
      {"202401011159", "202401011200", 1},
      // Bad date or time parts.
      {"202413011200", "202401011200", 0},
      {"202401011200", "202413011200", 0},
      {"202401011260", "202401011200", 0},
      {"202401011200", "202401011260", 0},
      {"202401011200", "", 0},
      {"", "", 0},
      // A null side gives 0.
      {null, "202401011200", 0},
      {"202401011200", null, 0},
      {null, null, 0},
      // Eight characters: date 20240101 and time 0101 overlap.
      {"20240101", "202401010102", 1},
      {"20240101", "202401010101", 0},
      {"20240101", "202401020101", 1440},
      // More than 32767 days apart: the true count of minutes.
      {"190001011200", "199001011200", 47335680},
      {"199001011200", "190001011200", 47335680},
      // More minutes than 32 bits hold: the largest count.
      {"100001010000", "999912312359", kMax},
      {"999912312359", "100001010000", kMax},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.a) + " and " + show(r.b));
    EXPECT_EQ(day_time_after(r.a, r.b), r.want);
  }
}

TEST(TimeRules, RelaAftMinute) {
  struct Row {
    NullableText t;
    NullableLong minutes;
    NullableText want;
  } rows[] = {
      {"1200", 30, "1230"},
      {"1200", -30, "1130"},
      {"0000", 0, "0000"},
      {"2359", 0, "2359"},
      {"0000", 1439, "2359"},
      {"2359", -1439, "0000"},
      {"0959", 1, "1000"},
      // The time stays inside its day.
      {"2330", 60, "2359"},
      {"0010", -60, "0000"},
      {"1200", kMax, "2359"},
      {"1200", kMin, "0000"},
      // Bad times give the empty text, whatever the count.
      {"1260", 30, ""},
      {"930", 30, ""},
      {"1260", null, ""},
      // An empty or null time is no time: counted from midnight.
      {"", 30, "0030"},
      {null, 30, "0030"},
      {"1200", null, null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.t) + " + " + show(r.minutes));
    EXPECT_EQ(rela_aft_minute(r.t, r.minutes), r.want);
  }
}

TEST(TimeRules, RelaAftDaytime) {
  struct Row {
    NullableText dt;
    NullableLong minutes;
    NullableText want;
  } rows[] = {
      {"202401011200", 30, "202401011230"},
      {"202401011200", 0, "202401011200"},
      {"202401012330", 60, "202401020030"},
      {"202412312330", 60, "202501010030"},
      {"202402282330", 60, "202402290030"},
      {"202302282330", 60, "202303010030"},
      {"202401011200", 1440, "202401021200"},
      {"202401011200", 4320, "202401041200"},
      {"202401011200", 100000, "202403102240"},
      {"202401010030", -60, "202312312330"},
      {"202401011200", -720, "202401010000"},
      {"202401011200", -721, "202312312359"},
      {"202403010000", -1, "202402292359"},
      {"202401011200", -1440, "202312311200"},
      // Ending exactly on a midnight: the first minute of the day it starts,
      // forward onto the midnight after the start, or back by whole days
      // past the start's own midnight.
      {"202401011200", 720, "202401020000"},
      {"202401010000", 1440, "202401020000"},
      {"202401012359", 1, "202401020000"},
      {"202412311200", 720, "202501010000"},
      {"202402281200", 720, "202402290000"},
      {"202401011200", -2160, "202312310000"},
      {"202401010000", -1440, "202312310000"},
      {"202401010000", -2880, "202312300000"},
      {"202403011200", -2160, "202402290000"},
      {"202401010000", 2880, "202401030000"},
      // Shifts of more than 32767 days are exact.
      {"202401011200", 32768 * 1440, "211309191200"},
      {"202401011200", -40000 * 1440 - 30, "191406271130"},
      {"202401011200", kMax, "610701241407"},
      // The lowest count: the date stops at the calendar's start, the time
      // of day is still exact.
      {"202401011200", kMin, "000101010952"},
      // Bad input.
      {"202413011200", 30, ""},
      {"202401011260", 30, ""},
      {"", 30, ""},
      {"", null, ""},
      {"2024", 30, ""},
      // Null count or null date-time.
      {"202401011200", null, null},
      {null, 30, null},
      {null, null, null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(show(r.dt) + " + " + show(r.minutes));
    EXPECT_EQ(rela_aft_daytime(r.dt, r.minutes), r.want);
  }
}

// Shifting and measuring agree, also where a shift ends on a midnight: the
// minutes between a date-time and its shift are the shift, and shifting back
// returns to the start.
TEST(TimeRules, ShiftAndDistanceAgree) {
  const char* starts[] = {"202401010000", "202401011200", "202402282330", "202312312359", "202403010001",
                          "209912311159"};
  const std::int32_t shifts[] = {-100000, -5000, -2880, -2160, -1441, -1440, -1439, -720, -61, -1,
                                 1,       59,    720,   1439,  1440,  1441,  2879,  2880, 525600};
  for (const char* start : starts) {
    const std::string s = start;
    for (std::int32_t shift : shifts) {
      SCOPED_TRACE(s + " + " + std::to_string(shift));
      const NullableText moved = rela_aft_daytime(s, shift);
      ASSERT_TRUE(moved.has_value());
      ASSERT_EQ(moved->size(), 12u);
      EXPECT_EQ(day_time_after(s, moved), shift < 0 ? -shift : shift);
      EXPECT_EQ(rela_aft_daytime(moved, -shift), s);
    }
  }
}

}  // namespace
