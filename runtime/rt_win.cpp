#include "runtime/rt_win.h"

#include <vector>

#include "runtime/rt_error.h"

namespace rt {
namespace {

std::wstring to_wide(UINT codepage, const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(codepage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codepage, 0, s.data(), static_cast<int>(s.size()), &out[0], n);
  return out;
}

std::string from_wide(UINT codepage, const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(codepage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codepage, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
  return out;
}

void require_window(HWND control, const char* what) {
  if (!control || !IsWindow(control)) throw RuntimeError(std::string(what) + ": the control does not exist");
}

}  // namespace

std::wstring wide_from_utf8(const std::string& utf8) { return to_wide(CP_UTF8, utf8); }
std::wstring wide_from_ansi(const std::string& ansi) { return to_wide(CP_ACP, ansi); }
std::string ansi_from_wide(const std::wstring& wide) { return from_wide(CP_ACP, wide); }
std::string utf8_from_wide(const std::wstring& wide) { return from_wide(CP_UTF8, wide); }

void message_box(const std::wstring& title, const std::wstring& text) {
  message_box(GetActiveWindow(), title, text);
}

void message_box(HWND owner, const std::wstring& title, const std::wstring& text) {
  if (owner && !IsWindow(owner)) owner = nullptr;
  MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
}

void error_box(HWND owner, const std::wstring& text) { message_box(owner, wide_from_utf8(u8"错误"), text); }

std::string control_text(HWND control) {
  require_window(control, "text of a control");
  // The ANSI length of a Unicode window's text is an upper bound; the copy
  // reports what it really wrote.
  int n = GetWindowTextLengthA(control);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowTextA(control, buf.data(), n + 1);
  if (got <= 0) return std::string();
  return std::string(buf.data(), static_cast<std::size_t>(got));
}

void control_set_text(HWND control, const std::string& ansi) {
  require_window(control, "setting the text of a control");
  SetWindowTextW(control, wide_from_ansi(ansi).c_str());
}

void control_set_text_utf8(HWND control, const std::string& utf8) {
  require_window(control, "setting the text of a control");
  SetWindowTextW(control, wide_from_utf8(utf8).c_str());
}

}  // namespace rt
