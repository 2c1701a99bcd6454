// Combining flag words and reading texts out of byte blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commdlg/blob_text.h"

namespace {

using commdlg::combine_flags;
using commdlg::flag_has_bit;
using commdlg::text_from_block;

struct FlagCase {
  std::vector<std::int32_t> values;
  std::int32_t expected;
};

TEST(CombineFlags, CombinesEveryBitOfTheValues) {
  const FlagCase cases[] = {
      {{1, 2}, 3},
      {{65536, 3, 256, 64}, 65859},  // the font dialog's default flags
      {{5, 3}, 7},
      {{6, 1}, 7},
      {{2147483647, 1}, 2147483647},
      {{0, 0}, 0},
      {{0x40000000, 0x00000001, 0x00010000}, 0x40010001},
      {{8, 8, 8}, 8},
      // The lowest value stands for bit 31 alone.
      {{-2147483647 - 1, 1}, -2147483647},
      {{1, -2147483647 - 1}, -2147483647},
      {{-2147483647 - 1, -2147483647 - 1}, -2147483647 - 1},
      // Other negative values hold no bits.
      {{-1, 0}, 0},
      {{-1, -1}, 0},
      {{-3, 4}, 4},
      // A result with bit 31 set keeps its other bits when more values
      // follow, and a value repeated changes nothing.
      {{-2147483647 - 1, 1, 1}, -2147483647},
      {{-2147483647 - 1, 1, 2}, -2147483647 + 2},
      {{2, -2147483647 - 1, 1, 2}, -2147483647 + 2},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto v : c.values) shown += std::to_string(v) + " ";
    EXPECT_EQ(combine_flags(c.values), c.expected) << "values: " << shown;
  }
}

TEST(CombineFlags, FewerThanTwoValuesGiveMinusOne) {
  EXPECT_EQ(combine_flags({}), -1);
  EXPECT_EQ(combine_flags({7}), -1);
  EXPECT_EQ(combine_flags({0}), -1);
}

TEST(CombineFlags, BitRuleOfSingleValues) {
  struct Case {
    std::int32_t v;
    int bit;
    bool has;
  };
  const Case cases[] = {
      {1, 0, true},           {2, 0, false},          {2, 1, true},
      {0x7fffffff, 30, true}, {0x7fffffff, 31, false}, {0x40000000, 30, true},
      {-2147483647 - 1, 31, true}, {-2147483647 - 1, 0, false}, {-2147483647 - 1, 30, false},
      {-1, 0, false},         {-1, 31, false},        {-2147483647, 0, false},
      {-2147483647, 31, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flag_has_bit(c.v, c.bit), c.has) << c.v << " bit " << c.bit;
  }
}

struct BlobCase {
  std::string source;
  long offset;
  std::string expected;
};

TEST(TextFromBlock, ReadsUpToTheFirstNulOrTheEnd) {
  const std::string ab_c("AB\0C", 4);
  const std::string devnames("\x08\x00\x0c\x00\x10\x00\x00\x00" "drv\0" "dev\0" "prt\0", 20);
  const BlobCase cases[] = {
      {ab_c, 1, "AB"},
      {ab_c, 2, "B"},
      {ab_c, 3, ""},   // a NUL right at the offset
      {ab_c, 4, "C"},  // no NUL follows: to the end of the block
      {ab_c, 5, ""},   // past the end
      {ab_c, 200, ""},
      {ab_c, 0, ""},   // below 1
      {ab_c, -3, ""},
      {"", 1, ""},
      {"", 0, ""},
      {"no nul here", 1, "no nul here"},
      {"no nul here", 4, "nul here"},
      {"no nul here", 11, "e"},
      {std::string(3, '\0'), 1, ""},
      {std::string(3, '\0'), 3, ""},
      // Two-byte characters (GBK) come out whole.
      {"\xB4\xED\xCE\xF3" + std::string(1, '\0') + "x", 1, "\xB4\xED\xCE\xF3"},
      // Names out of a DEVNAMES block at their own offsets (offset + 1).
      {devnames, 9, "drv"},
      {devnames, 13, "dev"},
      {devnames, 17, "prt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_from_block(c.source, c.offset), c.expected)
        << "block of " << c.source.size() << " bytes, offset " << c.offset;
  }
}

TEST(TextFromBlock, LongBlockWithoutNul) {
  const std::string big(40000, 'z');
  EXPECT_EQ(text_from_block(big, 1), big);
  EXPECT_EQ(text_from_block(big, 39999), "zz");
  EXPECT_EQ(text_from_block(big, 40001), "");
}

}  // namespace
