/*
 * Converts text through UTF-16, which is the middle step of each conversion between two byte
 * encodings. A lenient pair of helpers accepts substitutes for what it cannot map, while a strict
 * pair reports failure instead. The conversions ask the system twice: once for the length, once to
 * fill a buffer of that size. An empty text is answered before the system is asked, because there
 * a length of 0 means failure.
 */
#include "runtime/rt_codepage.h"

#include <windows.h>

namespace rt {
namespace {

UINT system_code_page(CodePage cp) {
  switch (cp) {
    case CodePage::oem: return CP_OEMCP;
    case CodePage::utf8: return CP_UTF8;
    case CodePage::ansi: break;
  }
  return CP_ACP;
}

}  // namespace

bool ansi_lead_byte(unsigned char b) { return IsDBCSLeadByte(b) != 0; }

std::wstring wide_from(CodePage from, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const UINT cp = system_code_page(from);
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  // The length is counted in UTF-16 units, not characters: the two UTF-8 bytes of an accented
  // Latin letter give 1, a four-byte sequence gives 2.
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

std::string bytes_from(CodePage to, const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const UINT cp = system_code_page(to);
  int n = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
  return out;
}

namespace {

// The flag is needed because an empty result is also the right answer for empty bytes.
std::wstring wide_exactly(UINT cp, const std::string& bytes, bool* ok) {
  *ok = true;
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) {
    *ok = false;
    return std::wstring();
  }
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

std::optional<std::string> narrow_exactly(UINT cp, const std::wstring& wide) {
  if (wide.empty()) return std::string();
  // UTF-8 holds every character, and takes neither the flag nor the
  // default-character report.
  const bool utf8 = cp == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              utf8 ? nullptr : &lost);
  // The measuring call already reports a default character, so a lossy text stops before the
  // buffer is made. For UTF-8, an unpaired surrogate gives n = 0.
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                      utf8 ? nullptr : &lost);
  if (lost) return std::nullopt;
  // A system that maps a character to a look-alike without saying so is
  // caught by the way back.
  bool ok = false;
  // The comparison stands first because its call sets ok, which the right-hand side then reads.
  if (wide_exactly(cp, out, &ok) != wide || !ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> bytes_exactly(CodePage to, const std::wstring& wide) {
  return narrow_exactly(system_code_page(to), wide);
}

std::string recode(const std::string& bytes, CodePage from, CodePage to) {
  if (bytes.empty() || from == to) return bytes;
  const std::wstring wide = wide_from(from, bytes);
  // Falling back to the input keeps a failed conversion from turning a text into an empty one.
  if (wide.empty()) return bytes;
  std::string out = bytes_from(to, wide);
  if (out.empty()) return bytes;
  return out;
}

std::optional<std::string> recode_exactly(const std::string& bytes, unsigned from, unsigned to) {
  bool ok = false;
  // There is no shortcut for equal code pages: the bytes are still checked, and unreadable ones
  // give nothing.
  const std::wstring wide = wide_exactly(from, bytes, &ok);
  if (!ok) return std::nullopt;
  return narrow_exactly(to, wide);
}

std::optional<std::string> recode_exactly(const std::string& bytes, CodePage from, CodePage to) {
  return recode_exactly(bytes, system_code_page(from), system_code_page(to));
}

}  // namespace rt
