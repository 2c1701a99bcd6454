#pragma once
// Starting processes and pausing for them (Windows only). Command lines and
// paths are byte strings in the ANSI code page.
#include <string>

namespace rt {

// How the window of a started process is shown.
enum class WindowState {
  normal = 0,       // the default: shown and activated (SW_SHOWNORMAL)
  no_activate = 1,  // shown without taking the focus (SW_SHOWNOACTIVATE)
  hidden = 2,       // a console command that must never appear on the
                    // desktop: no console window at all (CREATE_NO_WINDOW)
};

// Starts a command line as Windows does (the first word names the program)
// and returns at once; whether the process started. The process becomes
// this thread's last started one (see thread_pause).
bool command_run(const std::string& command_line, WindowState state = WindowState::normal);

// Starts the program file full_path itself, its command line the quoted
// path, so that no other file can run in its place (an unquoted
// "C:\Program Files\..." would first try C:\Program.exe). Returns at once;
// whether it started; becomes this thread's last started process.
bool program_run(const std::string& full_path, WindowState state = WindowState::normal);

// Runs a batch file through the system's command interpreter without
// letting the interpreter read anything in its path (blanks, "&", "|",
// "^", parentheses, "!", "%") as part of the command. Returns at once;
// whether the interpreter started; it becomes this thread's last started
// process. A file name (not folder) holding "%" is not run: false.
bool batch_run(const std::string& batch_path, WindowState state = WindowState::hidden);

// Upper bound of a pause that waits for a started process.
constexpr long kPauseWaitLimitSeconds = 5;

// The pause after a command: when this thread's last started process has
// not been waited for yet, blocks until it has ended, however soon that is,
// and for at most the larger of `seconds` and kPauseWaitLimitSeconds, so
// the steps after the pause do not run before its work is done. Returns
// true when the process ended within that time. With no such process
// (none started, or its start failed) it sleeps `seconds` seconds and
// returns false. Either way the process is not waited for again.
bool thread_pause(long seconds);

}  // namespace rt
