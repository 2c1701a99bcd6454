#pragma once
// The common dialogs' own library, loaded on the first dialog shown instead
// of at the program's start: the watchdog's window opens without it, and
// most runs never show a dialog at all.
//
// Each function here takes the same record and gives the same result as the
// system function it stands for. The library comes from the system
// directory only (a copy of it beside the program or in the working folder
// is never taken) and is loaded, and its functions looked up, once, on the
// first call of any of them; it then stays loaded for the process. When it
// or one of its functions cannot be had, the call shows nothing and fails
// as the system function reports a failure (FALSE), and extended_error()
// then gives CDERR_INITIALIZATION.
#include <windows.h>
#include <commdlg.h>

#include <functional>

namespace commdlg {

BOOL WINAPI get_open_file_name(LPOPENFILENAMEA ofn);
BOOL WINAPI get_save_file_name(LPOPENFILENAMEA ofn);
BOOL WINAPI choose_font(LPCHOOSEFONTA cf);
BOOL WINAPI choose_color(LPCHOOSECOLORA cc);
BOOL WINAPI print_dialog(LPPRINTDLGA pd);
BOOL WINAPI page_setup_dialog(LPPAGESETUPDLGA psd);
// The error of the calling thread's last dialog call: CDERR_INITIALIZATION
// when that call found no function to run, else what the library reports.
DWORD WINAPI extended_error();

// Tests may make functions count as missing: a function given here that
// returns true for a function's name (as "GetOpenFileNameA") makes the
// calls of that function fail as if the library lacked it. Empty in the
// program.
std::function<bool(const char* name)>& missing_dialog_function();

}  // namespace commdlg
