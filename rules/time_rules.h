#pragma once
// The time rules: stateless tests of times of day ("hhmm") and dates
// (yyyymmdd held as a number), and minute and day arithmetic on them and on
// date-times ("yyyymmddhhmm"). Bad input gives a neutral result (false, 0 or
// ""), never an error. A missing value (std::nullopt) stands for "null": it
// passes the checks undecided and makes a combined result null.
#include <cstdint>
#include <optional>
#include <string>

using NullableText = std::optional<std::string>;
using NullableLong = std::optional<std::int32_t>;

// Blank text (empty or blanks only) or four characters forming hh:mm.
std::optional<bool> str_is_time(const NullableText& ls_str);
// Eight decimal digits forming a real date yyyymmdd.
std::optional<bool> num_is_date(NullableLong il_num);

// Signed minutes from s_t1 to s_t2 on one day; 0 for bad input.
std::int32_t minute_after(const NullableText& s_t1, const NullableText& s_t2);
// Signed days from d1 to d2; 0 for bad input; null when a date is null.
NullableLong days_after(NullableLong d1, NullableLong d2);
// Minutes between two date-times, in either order; 0 for bad input. Dates
// thousands of years apart hold more minutes than 32 bits: the count then
// stays at the largest 32-bit value.
std::int32_t day_time_after(const NullableText& s_d_t1, const NullableText& s_d_t2);

// The time of day aft_minu minutes after s_t1, "hhmm"; "" for a bad time.
NullableText rela_aft_minute(const NullableText& s_t1, NullableLong aft_minu);
// The date-time aft_minu minutes after day_time, "yyyymmddhhmm"; "" for bad input.
NullableText rela_aft_daytime(const NullableText& day_time, NullableLong aft_minu);
