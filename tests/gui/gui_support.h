#pragma once
// Driving the real window from a test on its own thread: running the queue
// as the program's loop does, typing, pressing keys.
#include <windows.h>

#include <functional>
#include <string>

namespace guitest {

// Runs what is waiting in the thread's queue, as the program's loop does. A
// quit message (from a closed window or a restart) is noted, not acted on.
inline bool& quit_seen() {
  static bool seen = false;
  return seen;
}

inline void pump(HWND dialog = nullptr) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_seen() = true;
      continue;
    }
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline bool pump_until(const std::function<bool()>& done, HWND dialog = nullptr, DWORD ms = 3000) {
  ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    pump(dialog);
  }
  return true;
}

// Types text into an edit as keystrokes do (the edit marks itself changed).
inline void type(HWND h, const std::wstring& s) {
  for (wchar_t c : s) SendMessageW(h, WM_CHAR, c, 1);
}

// Replaces an edit's whole text by typing.
inline void retype(HWND h, const std::wstring& s) {
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
  if (s.empty())
    SendMessageW(h, WM_CHAR, VK_BACK, 1);
  else
    type(h, s);
}

// One key press handed to the window's dialog handling as the program's
// loop does; whether the dialog handling took it.
inline bool press_key(HWND dialog, WPARAM key) {
  MSG msg{};
  msg.hwnd = GetFocus();
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  msg.lParam = 1;
  return IsDialogMessageW(dialog, &msg) != FALSE;
}

}  // namespace guitest
