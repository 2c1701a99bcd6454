/*
 * Message boxes and control texts go through the wide Windows calls, except reading, which asks
 * for ANSI bytes directly. Each control function first checks its handle and throws before
 * touching the window.
 */
#include "runtime/rt_win.h"

#include <vector>

#include "runtime/rt_error.h"

namespace rt {
namespace {

void require_window(HWND control, const char* what) {
  if (!control || !IsWindow(control)) throw RuntimeError(std::string(what) + ": the control does not exist");
}

}  // namespace

void message_box(const std::wstring& title, const std::wstring& text) {
  message_box(GetActiveWindow(), title, text);
}

void message_box(HWND owner, const std::wstring& title, const std::wstring& text) {
  // MessageBoxW fails without showing anything when its owner is a destroyed window, so a stale
  // handle becomes null and the text still appears.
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
  // The size passed counts the closing zero, the result does not: for 5 bytes of text, n + 1 is 6
  // and got is 5.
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
