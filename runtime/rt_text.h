#pragma once
// Byte-string text operations. A text is a string of bytes in the system's
// ANSI code page; positions count from 1 and lengths are in bytes, so a GBK
// character counts as two.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rt {

// Removes the blanks (0x20 only) at both ends; tabs and other bytes stay.
std::string text_trim(const std::string& s);
// Length in bytes.
std::size_t text_len(const std::string& s);
// The first / last n bytes (all of s when it is shorter; "" for n <= 0).
std::string text_left(const std::string& s, long n);
std::string text_right(const std::string& s, long n);
// n bytes from position start (1-based); the rest of s when n < 0. A start
// below 1 or past the end, or n == 0, gives "".
std::string text_mid(const std::string& s, long start, long n = -1);
// Position (1-based) of the first occurrence of what at or after start; 0 if
// none, when what is empty, or when start is 0 or past the end.
std::size_t text_pos(const std::string& s, const std::string& what, std::size_t start = 1);
// n blanks ("" for n <= 0).
std::string text_space(long n);
// The whole number written in s: blanks (0x20) around it allowed, an optional
// "+" or "-" right before the digits. 0 when s holds anything else (no
// digits, other bytes) or a number that does not fit into 32 bits.
std::int32_t text_to_long(const std::string& s);
// The decimal digits of n, with "-" when negative.
std::string text_format(std::int32_t n);
// Walking a text character by character where the ANSI code page may be a
// double-byte one (a trail byte may look like "\\" or a letter). The caller
// passes the code page's lead-byte test (rt::ansi_lead_byte on Windows);
// without one every byte is a character of its own.
using LeadByteTest = bool (*)(unsigned char);

// Appends the UTF-8 bytes of one code point (up to U+10FFFF) to out.
void utf8_append(std::string& out, std::uint32_t code_point);
// The length in bytes (1 or 2) of the character that starts at byte i; a
// lead byte at the very end stands alone.
std::size_t text_char_bytes(const std::string& s, std::size_t i, LeadByteTest lead);
// The longest start of s, at most limit bytes, that does not end inside a
// double-byte character.
std::size_t text_cut_length(const std::string& s, std::size_t limit, LeadByteTest lead);
// The byte at which the last character of s starts; npos for "".
std::size_t text_last_char(const std::string& s, LeadByteTest lead);

// Fills each '@' of mask with the next byte of s; other mask bytes stand as
// they are; '@' places left over when s runs out stay empty, and bytes of s
// beyond the last '@' are dropped.
std::string text_format_mask(const std::string& s, const std::string& mask);

}  // namespace rt
