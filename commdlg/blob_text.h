#pragma once
// The parts of the dialog object that need no Windows: combining flag words
// and reading a zero-ended text out of a block of bytes. Kept apart so that
// they can be checked on any platform.
#include <cstdint>
#include <string>
#include <vector>

namespace commdlg {

// Whether v holds bit `bit` (0 to 31) by the object's arithmetic rule: v
// divided by 2^bit (bit 31 counting as -2147483648), the fraction dropped,
// leaves an odd quotient. For v >= 0 that is the plain bit test; of the
// negative values only -2147483648 holds a bit (bit 31), the others none.
bool flag_has_bit(std::int32_t v, int bit);

// The combination of the values: every bit that one of them holds by
// flag_has_bit, set once. For non-negative values this is their bitwise OR.
// -1 when there are fewer than two values (the caller reports that).
std::int32_t combine_flags(const std::vector<std::int32_t>& values);

// The bytes of source from the 1-based position offset up to, not including,
// the first NUL byte at or after it, or to the end of source when no NUL
// follows. "" for an offset below 1 or past the end.
std::string text_from_block(const std::string& source, long offset);

}  // namespace commdlg
