// Byte-string operations: blanks only are trimmed, everything counts bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "runtime/rt_text.h"

namespace {

// "国家" in GBK: two characters, four bytes.
const std::string kGbk = "\xB9\xFA\xBC\xD2";
// The GBK ideographic space: two bytes that are not a blank.
const std::string kGbkSpace = "\xA1\xA1";

// The calls under test run while the table is built, so got already holds the result when check
// sees the row.
struct TextCase {
  const char* what;
  std::string got;
  std::string want;
};

// Compares with EXPECT, so a row that differs does not stop the rows after it.
void check(const TextCase* rows, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(rows[i].got, rows[i].want);
  }
}

TEST(TextOps, TrimRemovesOnlyBlanksAtBothEnds) {
  // Trimming stops at the first byte that is not a blank, so " \t1200 " loses one blank at each
  // end and keeps its tab.
  const TextCase rows[] = {
      {"blanks both ends", rt::text_trim("  ab  "), "ab"},
      {"inner blanks stay", rt::text_trim(" a  b "), "a  b"},
      {"blanks only", rt::text_trim("     "), ""},
      {"empty", rt::text_trim(""), ""},
      {"tabs stay", rt::text_trim("\tab\t"), "\tab\t"},
      {"tab behind blank stays", rt::text_trim(" \t1200 "), "\t1200"},
      {"CR LF stay", rt::text_trim("ab\r\n"), "ab\r\n"},
      {"GBK space is not a blank", rt::text_trim(kGbkSpace + "x "), kGbkSpace + "x"},
      {"GBK text kept whole", rt::text_trim(" " + kGbk + " "), kGbk},
  };
  check(rows, sizeof rows / sizeof rows[0]);
}

TEST(TextOps, LengthCountsBytes) {
  EXPECT_EQ(rt::text_len(""), 0u);
  EXPECT_EQ(rt::text_len("1200"), 4u);
  EXPECT_EQ(rt::text_len(kGbk), 4u);
  EXPECT_EQ(rt::text_len("a" + kGbk + "b"), 6u);
  // The explicit 3 keeps the NUL: built from the literal alone, the string would end at it and
  // hold one byte.
  EXPECT_EQ(rt::text_len(std::string("a\0b", 3)), 3u);
}

// For left and right, a count past the end gives the whole text and one below 1 gives nothing.
// text_mid counts from 1, so 5, 2 on "20240229" takes bytes 5 and 6, "02". A start below 1 gives
// the empty text and is not moved up to 1; a missing or negative length means the rest.
TEST(TextOps, LeftRightMidAtTheirEdges) {
  const TextCase rows[] = {
      {"left 2", rt::text_left("abcd", 2), "ab"},
      {"left all", rt::text_left("abcd", 4), "abcd"},
      {"left beyond", rt::text_left("abcd", 9), "abcd"},
      {"left 0", rt::text_left("abcd", 0), ""},
      {"left negative", rt::text_left("abcd", -1), ""},
      {"left of empty", rt::text_left("", 3), ""},
      {"left cuts GBK bytes", rt::text_left(kGbk, 1), "\xB9"},
      {"right 2", rt::text_right("abcd", 2), "cd"},
      {"right all", rt::text_right("abcd", 4), "abcd"},
      {"right beyond", rt::text_right("abcd", 9), "abcd"},
      {"right 0", rt::text_right("abcd", 0), ""},
      {"right negative", rt::text_right("abcd", -3), ""},
      {"right cuts GBK bytes", rt::text_right(kGbk, 3), "\xFA\xBC\xD2"},
      {"mid from 2 for 2", rt::text_mid("abcdef", 2, 2), "bc"},
      {"mid from 1", rt::text_mid("abcdef", 1, 3), "abc"},
      {"mid rest", rt::text_mid("abcdef", 3), "cdef"},
      {"mid rest by negative", rt::text_mid("abcdef", 5, -7), "ef"},
      {"mid beyond end", rt::text_mid("abcdef", 5, 10), "ef"},
      {"mid at last byte", rt::text_mid("abcdef", 6, 1), "f"},
      {"mid past end", rt::text_mid("abcdef", 7, 1), ""},
      {"mid start 0", rt::text_mid("abcdef", 0, 2), ""},
      {"mid start negative", rt::text_mid("abcdef", -1), ""},
      {"mid length 0", rt::text_mid("abcdef", 2, 0), ""},
      {"mid of date digits", rt::text_mid("20240229", 5, 2), "02"},
      {"space 3", rt::text_space(3), "   "},
      {"space 0", rt::text_space(0), ""},
      {"space negative", rt::text_space(-2), ""},
  };
  check(rows, sizeof rows / sizeof rows[0]);
}

// The result counts from the start of the text, not from where the search began: "bc" in "abcabc"
// from 3 is at 5. A match may begin at the start position itself. Zero also answers a start of 0
// and an empty search text.
TEST(TextOps, PositionIsOneBasedAndZeroWhenMissing) {
  struct Row {
    std::string s, what;
    std::size_t start, want;
  } rows[] = {
      {"abcabc", "bc", 1, 2},
      {"abcabc", "bc", 2, 2},
      {"abcabc", "bc", 3, 5},
      {"abcabc", "bc", 6, 0},
      {"abcabc", "c", 6, 6},
      {"abcabc", "c", 7, 0},
      {"abcabc", "x", 1, 0},
      {"abcabc", "", 1, 0},
      {"abcabc", "a", 0, 0},
      {"", "a", 1, 0},
      {"ab", "abc", 1, 0},
      {"C:\\a\\b.exe", "\\", 4, 5},
      {kGbk + ":", ":", 1, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.s + " / " + r.what + " from " + std::to_string(r.start));
    EXPECT_EQ(rt::text_pos(r.s, r.what, r.start), r.want);
  }
  EXPECT_EQ(rt::text_pos("x.y.z", "."), 2u);
}

// Zero is both a value and the answer for a refused text, so the result alone cannot tell "0" from
// "12a". Size is judged by value, not by digit count: "00000000002147483647" has 20 digits and
// still fits.
TEST(TextOps, ToLongTakesOnlyAWholeNumberThatFits) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  // The lowest value lies one further from zero than the highest, so "-2147483648" is read while
  // "2147483648" is refused.
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  struct Row {
    std::string s;
    std::int32_t want;
  } rows[] = {
      {"123", 123},
      {"0", 0},
      {"007", 7},
      {"20240101", 20240101},
      {"  42  ", 42},
      {"-17", -17},
      {"+8", 8},
      {" -5 ", -5},
      {"-0", 0},
      {"2147483647", max},
      {"-2147483648", min},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"00000000002147483647", max},
      {"12a", 0},
      {"a12", 0},
      {"1 2", 0},
      {"1.5", 0},
      {"- 5", 0},
      {"--5", 0},
      {"-", 0},
      {"+", 0},
      {"", 0},
      {"   ", 0},
      {"\t5", 0},
      {kGbk, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("\"" + r.s + "\"");
    EXPECT_EQ(rt::text_to_long(r.s), r.want);
  }
}

TEST(TextOps, FormatOfANumberIsItsDigits) {
  // The lowest value has no positive counterpart in 32 bits, so negating it as a 32-bit number
  // before writing its digits would overflow.
  const TextCase rows[] = {
      {"zero", rt::text_format(0), "0"},
      {"date", rt::text_format(20240229), "20240229"},
      {"negative", rt::text_format(-1234567), "-1234567"},
      {"lowest", rt::text_format(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
      {"highest", rt::text_format(std::numeric_limits<std::int32_t>::max()), "2147483647"},
  };
  check(rows, sizeof rows / sizeof rows[0]);
}

// Each @ takes the next byte and other mask bytes are copied. Once the text runs out, an @ gives
// nothing but the copying goes on: "20240101" fills 4, 2 and 2 places, then only the blank and the
// colon follow.
TEST(TextOps, MaskFillsAtPlacesByteByByte) {
  const std::string mask = "@@@@-@@-@@ @@:@@";
  const TextCase rows[] = {
      {"date-time", rt::text_format_mask("202401011230", mask), "2024-01-01 12:30"},
      {"extra bytes dropped", rt::text_format_mask("2024010112305959", mask), "2024-01-01 12:30"},
      {"short text leaves places empty", rt::text_format_mask("20240101", mask), "2024-01-01 :"},
      {"empty text", rt::text_format_mask("", mask), "-- :"},
      {"blanks are bytes too", rt::text_format_mask("2024010     ", mask), "2024-01-0    :  "},
      {"GBK bytes split", rt::text_format_mask(kGbk, "@-@@-@"), "\xB9-\xFA\xBC-\xD2"},
      {"no places", rt::text_format_mask("abc", "--"), "--"},
      {"empty mask", rt::text_format_mask("abc", ""), ""},
  };
  check(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

// Walking a double-byte text: a cut never splits a character, and a trail
// byte that looks like "\" is not a character of its own.
namespace {
// Holds only for a byte that starts a character: trail bytes can lie in the same range, as 0xFA in
// kGbk does, so a walk must go from the front.
bool gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
}  // namespace

TEST(TextOps, DoubleByteWalkKeepsCharactersWhole) {
  // "\x95\x5C" is one character whose trail byte is "\".
  const std::string trail_slash = "A\x95\x5C";
  // cut is a count of bytes, last a zero-based offset with npos for an empty text. The limit bears
  // on cut alone.
  struct Case {
    const char* what;
    std::string text;
    std::size_t limit;
    rt::LeadByteTest lead;
    std::size_t cut, last;
  };
  // For kGbk and limit 3 the first character ends at 2 and the second would end at 4, so the cut
  // is 2.
  const Case cases[] = {
      {"empty", "", 5, gbk_lead, 0, std::string::npos},
      {"single bytes", "abc", 2, gbk_lead, 2, 2},
      {"a cut inside a character stops before it", kGbk, 3, gbk_lead, 2, 2},
      {"a cut after a character keeps it", kGbk, 4, gbk_lead, 4, 2},
      {"the trail byte is no character", trail_slash, 2, gbk_lead, 1, 1},
      {"a lead byte at the end stands alone", "ab\x81", 3, gbk_lead, 3, 2},
      {"without a test every byte counts", trail_slash, 2, nullptr, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::text_cut_length(c.text, c.limit, c.lead), c.cut);
    EXPECT_EQ(rt::text_last_char(c.text, c.lead), c.last);
  }
  // Offset 1, counted from zero, is the lead byte 0x95; with no test it counts as a single byte.
  EXPECT_EQ(rt::text_char_bytes(trail_slash, 1, gbk_lead), 2u);
  EXPECT_EQ(rt::text_char_bytes(trail_slash, 1, nullptr), 1u);
}
