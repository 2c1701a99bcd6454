#pragma once
// The runtime's edge to the Windows user interface: the message box and a
// control's text (the conversions they use are in rt_codepage.h).
#include <windows.h>

#include <string>

#include "runtime/rt_codepage.h"

namespace rt {

// A modal box with one OK button, owned by the thread's active window (none
// when the thread has no active window); returns when it is closed.
void message_box(const std::wstring& title, const std::wstring& text);
// The same box owned by the given window (none when it is null or no longer
// a window), which it disables while it is open.
void message_box(HWND owner, const std::wstring& title, const std::wstring& text);
// The program's error box: the same box, titled "错误".
void error_box(HWND owner, const std::wstring& text);

// A control's text as a byte string in the ANSI code page. A handle that is
// no window is a missing object: a runtime error.
std::string control_text(HWND control);
// Sets a control's text from a byte string in the ANSI code page.
void control_set_text(HWND control, const std::string& ansi);
// Sets a fixed text written in the program as UTF-8.
void control_set_text_utf8(HWND control, const std::string& utf8);

}  // namespace rt
