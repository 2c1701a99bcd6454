#include "rules/time_rules.h"

#include <cmath>
#include <limits>

#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"

// A null value (std::nullopt) makes every result it feeds null, and a check
// whose verdict is null lets the caller go on: only a definite "false"
// returns the neutral result. The helpers below carry that through the
// steps of each rule.

namespace {

bool is_false(const std::optional<bool>& v) { return v.has_value() && !*v; }

NullableText left(const NullableText& s, long n) {
  if (!s) return std::nullopt;
  return rt::text_left(*s, n);
}
NullableText right(const NullableText& s, long n) {
  if (!s) return std::nullopt;
  return rt::text_right(*s, n);
}
NullableText mid(const NullableText& s, long start, long n) {
  if (!s) return std::nullopt;
  return rt::text_mid(*s, start, n);
}
NullableText cat(const NullableText& a, const NullableText& b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}
NullableLong to_long(const NullableText& s) {
  if (!s) return std::nullopt;
  return rt::text_to_long(*s);
}

// The date text "yyyy-mm-dd" from a text whose first eight characters
// read yyyymmdd.
NullableText dashed_date(const NullableText& s) {
  return cat(cat(cat(cat(mid(s, 1, 4), std::string("-")), mid(s, 5, 2)), std::string("-")), mid(s, 7, 2));
}

// The time hh:mm:01 from a text "hhmm". Both sides of a difference carry the
// same second, so they differ by whole minutes.
rt::Time minute_time(const std::string& hhmm) {
  return rt::text_to_time(rt::text_left(hhmm, 2) + ":" + rt::text_right(hhmm, 2) + ":01");
}

// Rounds a quotient down to a whole number. Every quotient the rules form
// comes from 32-bit operands divided by at least 60, so it fits.
std::int32_t floor32(double v) { return static_cast<std::int32_t>(std::floor(v)); }

std::int32_t saturate32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::optional<bool> str_is_time(const NullableText& ls_str) {
  if (!ls_str) return std::nullopt;
  // Only the blank counts as white space: a text of blanks is "no time".
  if (rt::text_len(rt::text_trim(*ls_str)) == 0) return true;
  if (rt::text_len(*ls_str) != 4) return false;
  return rt::text_is_time(rt::text_left(*ls_str, 2) + ":" + rt::text_right(*ls_str, 2));
}

std::optional<bool> num_is_date(NullableLong il_num) {
  if (!il_num) return std::nullopt;
  const std::string sl_date = rt::text_format(*il_num);
  if (rt::text_len(sl_date) != 8) return false;
  return rt::text_is_date(*dashed_date(sl_date));
}

std::int32_t minute_after(const NullableText& s_t1, const NullableText& s_t2) {
  const std::string t1_text = s_t1.value_or(std::string());
  const std::string t2_text = s_t2.value_or(std::string());
  if (is_false(str_is_time(t1_text))) return 0;
  if (is_false(str_is_time(t2_text))) return 0;
  const rt::Time t1 = minute_time(t1_text);
  const rt::Time t2 = minute_time(t2_text);
  const std::int32_t i_sec = rt::time_seconds_after(t1, t2);
  std::int32_t i_minu = floor32(i_sec / 60.0);
  // An empty time is no time: it has no distance to anything.
  if (t1_text.empty() || t2_text.empty()) i_minu = 0;
  return i_minu;
}

NullableLong days_after(NullableLong d1, NullableLong d2) {
  if (is_false(num_is_date(d1))) return 0;
  if (is_false(num_is_date(d2))) return 0;
  if (!d1 || !d2) return std::nullopt;
  const rt::Date date1 = rt::text_to_date(*dashed_date(rt::text_format(*d1)));
  const rt::Date date2 = rt::text_to_date(*dashed_date(rt::text_format(*d2)));
  // The true count: dates of years 1000 to 9999 lie at most about 3.3
  // million days apart, well inside 32 bits.
  return rt::date_days_after(date1, date2);
}

std::int32_t day_time_after(const NullableText& s_d_t1, const NullableText& s_d_t2) {
  NullableText a = s_d_t1;
  NullableText b = s_d_t2;
  // The earlier of two well-formed date-times sorts first.
  if (a && b && *a > *b) {
    NullableText s_d_t3 = a;
    a = b;
    b = s_d_t3;
  }
  const NullableLong d1 = to_long(left(a, 8));
  const NullableLong d2 = to_long(left(b, 8));
  if (is_false(num_is_date(d1))) return 0;
  if (is_false(num_is_date(d2))) return 0;
  const std::string s_t1 = right(a, 4).value_or(std::string());
  const std::string s_t2 = right(b, 4).value_or(std::string());
  if (is_false(str_is_time(s_t1))) return 0;
  if (is_false(str_is_time(s_t2))) return 0;
  const NullableLong days = days_after(d1, d2);
  if (days && *days > 0) {
    // Minutes left in the first day, the minutes of the last day and a full
    // day for each day between. Summed wide: dates thousands of years apart
    // hold more minutes than 32 bits can, and then give the largest count.
    const std::int64_t sum = static_cast<std::int64_t>(minute_after(s_t1, std::string("2359"))) + 1 +
                             minute_after(std::string("0000"), s_t2) +
                             (static_cast<std::int64_t>(*days) - 1) * 1440;
    return saturate32(sum);
  }
  return minute_after(s_t1, s_t2);
}

NullableText rela_aft_minute(const NullableText& s_t1, NullableLong aft_minu) {
  const std::string t1_text = s_t1.value_or(std::string());
  if (is_false(str_is_time(t1_text))) return std::string();
  if (!aft_minu) return std::nullopt;
  const rt::Time t1 = minute_time(t1_text);
  const rt::Time t2 = rt::time_add_seconds(t1, static_cast<std::int64_t>(*aft_minu) * 60);
  const std::string s_t2 = rt::text_format(t2, "hhmm");
  return s_t2;
}

NullableText rela_aft_daytime(const NullableText& day_time, NullableLong aft_minu) {
  NullableText get_date = left(day_time, 8);
  if (is_false(num_is_date(to_long(get_date)))) return std::string();
  const std::string s_t1 = right(day_time, 4).value_or(std::string());
  if (is_false(str_is_time(s_t1))) return std::string();

  // A missing count leaves the number of days to add unknown, and with it
  // the date: the whole result is null.
  if (!aft_minu) return std::nullopt;
  // Counts are held wide so that negating the lowest 32-bit count, or
  // taking whole days off it, cannot overflow.
  const std::int64_t minu = *aft_minu;

  // First whole-day count, toward zero from either side.
  std::int32_t days = minu > 0 ? floor32(minu / 60.0 / 24.0) : -floor32(-minu / 60.0 / 24.0);

  NullableText s_t2;
  if (minu > 0) {
    // Forward: minutes up to the midnight that ends the start's day.
    const std::int64_t this_day_minu = minute_after(s_t1, std::string("2359")) + 1;
    const double minu_to_days = (minu - this_day_minu) / 1440.0;
    if (minu_to_days > 0) {
      days = floor32(minu_to_days) + 1;
      const std::int64_t past_midnight = minu - this_day_minu - (static_cast<std::int64_t>(days) - 1) * 1440;
      s_t2 = rela_aft_minute(std::string("0000"), static_cast<std::int32_t>(past_midnight));
    } else if (minu == this_day_minu) {
      // Ending on that midnight itself: it is the first minute of the next
      // day. A time of day cannot hold 24:00, so the day is carried here.
      days = 1;
      s_t2 = std::string("0000");
    } else {
      s_t2 = rela_aft_minute(s_t1, aft_minu);
    }
  } else {
    // Backward (also for 0): minutes back to the midnight that starts the
    // start's day.
    const std::int64_t back = -minu;
    const std::int64_t this_day_minu = minute_after(std::string("0000"), s_t1);
    const double minu_to_days = (back - this_day_minu) / 1440.0;
    if (minu_to_days > 0) {
      days = -floor32(minu_to_days) - 1;
      const std::int64_t beyond = back - this_day_minu + (static_cast<std::int64_t>(days) + 1) * 1440;
      if (beyond == 0) {
        // Back by whole days past that midnight: the shift ends on a
        // midnight, which starts the day after the one counted above.
        days += 1;
        s_t2 = std::string("0000");
      } else {
        s_t2 = rela_aft_minute(std::string("2359"), static_cast<std::int32_t>(1 - beyond));
      }
    } else {
      s_t2 = rela_aft_minute(s_t1, aft_minu);
    }
  }

  get_date = dashed_date(get_date);
  if (!get_date) return std::nullopt;
  const std::string ret_date = rt::text_format(rt::date_add_days(rt::text_to_date(*get_date), days), "yyyymmdd");
  return cat(ret_date, s_t2);
}
