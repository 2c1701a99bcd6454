/*
 * Text helpers on byte strings that keep no state between calls. The text_mid and text_pos
 * functions count positions from 1, with 0 meaning not found, while the character helpers use
 * offsets from 0. Out-of-range counts and positions give an empty or shortened result instead of
 * an exception. Walks over double-byte text take their step from text_char_bytes, and number
 * parsing trims through text_trim first.
 */
#include "runtime/rt_text.h"

#include <limits>

namespace rt {

// Only blanks are stripped; tabs and line ends stay.
std::string text_trim(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

std::size_t text_len(const std::string& s) { return s.size(); }

std::string text_left(const std::string& s, long n) {
  if (n <= 0) return std::string();
  return s.substr(0, static_cast<std::size_t>(n));
}

std::string text_right(const std::string& s, long n) {
  if (n <= 0) return std::string();
  std::size_t count = static_cast<std::size_t>(n);
  if (count >= s.size()) return s;
  return s.substr(s.size() - count);
}

// A negative n takes everything from start on; a count past the end is cut by substr. For
// "abcdef", start 3 and n 2 give "cd".
std::string text_mid(const std::string& s, long start, long n) {
  if (start < 1 || n == 0) return std::string();
  std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= s.size()) return std::string();
  if (n < 0) return s.substr(from);
  return s.substr(from, static_cast<std::size_t>(n));
}

std::size_t text_pos(const std::string& s, const std::string& what, std::size_t start) {
  if (what.empty() || start == 0 || start > s.size()) return 0;
  std::size_t at = s.find(what, start - 1);
  return at == std::string::npos ? 0 : at + 1;
}

std::string text_space(long n) {
  if (n <= 0) return std::string();
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The whole trimmed text must be an optional sign and digits; anything else, or a value outside 32
// bits, gives 0.
std::int32_t text_to_long(const std::string& s) {
  const std::string t = text_trim(s);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  if (i == t.size()) return 0;
  // Accumulate as a negative number so that the lowest 32-bit value, whose
  // magnitude has no positive counterpart, still fits.
  const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 - (c - '0');
    // Checked at each digit, so the 64-bit value cannot overflow however long the text is.
    if (value < lowest) return 0;
  }
  if (!negative) {
    value = -value;
    // "2147483648" passes the check in the loop and is caught only here.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::string text_format(std::int32_t n) { return std::to_string(n); }

// Each '@' takes the next byte of s, or vanishes once s is used up; surplus bytes of s are
// dropped. "123" with "@@-@@" gives "12-3".
std::string text_format_mask(const std::string& s, const std::string& mask) {
  std::string out;
  out.reserve(mask.size());
  std::size_t next = 0;
  for (char m : mask) {
    if (m != '@') {
      out += m;
    } else if (next < s.size()) {
      out += s[next++];
    }
  }
  return out;
}

std::size_t text_char_bytes(const std::string& s, std::size_t i, LeadByteTest lead) {
  // A lead byte at the very end counts as one byte, so a walk never steps past the string.
  if (lead && i + 1 < s.size() && lead(static_cast<unsigned char>(s[i]))) return 2;
  return 1;
}

std::size_t text_cut_length(const std::string& s, std::size_t limit, LeadByteTest lead) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t step = text_char_bytes(s, i, lead);
    // A pair that would straddle the limit is left out whole: a single byte, then a pair, with
    // limit 2 gives 1.
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

// Walks from the front because a trail byte may look like a lead byte when read backwards. Empty
// text gives npos.
std::size_t text_last_char(const std::string& s, LeadByteTest lead) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < s.size(); i += text_char_bytes(s, i, lead)) last = i;
  return last;
}

void utf8_append(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace rt
