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

std::optional<std::string> bytes_exactly(CodePage to, const std::wstring& wide) {
  if (wide.empty()) return std::string();
  // UTF-8 holds every character, and takes neither the flag nor the
  // default-character report.
  if (to == CodePage::utf8) {
    std::string out = bytes_from(to, wide);
    if (out.empty()) return std::nullopt;
    return out;
  }
  const UINT cp = system_code_page(to);
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                      &lost);
  if (lost) return std::nullopt;
  return out;
}

std::string recode(const std::string& bytes, CodePage from, CodePage to) {
  if (bytes.empty() || from == to) return bytes;
  const std::wstring wide = wide_from(from, bytes);
  if (wide.empty()) return bytes;
  std::string out = bytes_from(to, wide);
  if (out.empty()) return bytes;
  return out;
}

}  // namespace rt
