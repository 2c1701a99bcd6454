#include "commdlg/blob_text.h"

#include <cstring>

namespace commdlg {

bool flag_has_bit(std::int32_t v, int bit) {
  if (bit < 0 || bit > 31) return false;
  // 2^31 does not fit a signed 32-bit number: its place value is the
  // number's lowest value, as the flag words are held.
  const double place = bit == 31 ? -2147483648.0 : static_cast<double>(std::int64_t{1} << bit);
  // The quotient's magnitude is at most 2^31, so it fits 64 bits; the cast
  // drops the fraction toward zero and % keeps the dividend's sign.
  const auto quotient = static_cast<std::int64_t>(static_cast<double>(v) / place);
  return quotient % 2 > 0;
}

std::int32_t combine_flags(const std::vector<std::int32_t>& values) {
  if (values.size() < 2) return -1;
  std::uint32_t bits = 0;
  for (std::int32_t v : values) {
    for (int bit = 0; bit < 32; ++bit) {
      if (flag_has_bit(v, bit)) bits |= std::uint32_t{1} << bit;
    }
  }
  std::int32_t result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

std::string text_from_block(const std::string& source, long offset) {
  if (offset < 1 || static_cast<unsigned long>(offset) > source.size()) return "";
  const std::size_t start = static_cast<std::size_t>(offset) - 1;
  const std::size_t end = source.find('\0', start);
  return source.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace commdlg
