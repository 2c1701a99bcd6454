#pragma once
// Starting processes and pausing for them (Windows only). Command lines and
// paths are byte strings in the ANSI code page.
#include <string>

namespace rt {

// A process the watchdog started, kept where it needs it together with
// every process it starts in turn (a Windows job object), so that all of
// them can be ended at once: a command interpreter and the commands it runs,
// or a batch file run as a program and what it launched. A program that
// runs under its own file's name gets no job: it is ended by that name, and
// runs as the shell would start it. A job lets a process that asks to
// (CREATE_BREAKAWAY_FROM_JOB) start its children outside it. Letting go of
// it (destruction, reset) ends nothing. Where no job can be made (an older
// system, a process already in a job that refuses nesting) only the process
// itself is kept and ended.
class StartedProcess {
 public:
  StartedProcess() = default;
  ~StartedProcess();
  StartedProcess(StartedProcess&& other) noexcept;
  StartedProcess& operator=(StartedProcess&& other) noexcept;
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  // Whether a process is kept.
  explicit operator bool() const { return process_ != nullptr; }
  // Whether the process itself still runs (not what it started).
  bool running() const;
  // The file name of the process's program, as the task list shows it
  // (ANSI code page); "" when nothing is kept or it cannot be asked.
  std::string image_name() const;
  // Waits at most `milliseconds` for the process itself to end; whether it did.
  bool wait(unsigned long milliseconds) const;
  // Ends the process and everything it started, and waits a little for them
  // to be gone, so that a start right after finds nothing of them.
  void end_all();
  // Forgets the process without ending it.
  void reset();

  // Takes over a started process and its job (either may be null).
  void adopt(void* process, void* job);

 private:
  void* process_ = nullptr;
  void* job_ = nullptr;
};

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
// The same, keeping the started process and whatever it starts in `kept`
// (which first lets go of what it held); it does not become the thread's
// last started one.
bool command_run(const std::string& command_line, WindowState state, StartedProcess& kept);

// Starts the program file full_path itself, its command line the quoted
// path, so that no other file can run in its place (an unquoted
// "C:\Program Files\..." would first try C:\Program.exe). Returns at once;
// whether it started; becomes this thread's last started process.
bool program_run(const std::string& full_path, WindowState state = WindowState::normal);
// The same, keeping the started program in `kept` (which first lets go of
// what it held, without ending it); whatever the program starts is kept
// with it only when it runs under another image name than its file's, as a
// batch file runs under the interpreter's. Unlike the form above, the
// process does not become the thread's last started one.
bool program_run(const std::string& full_path, WindowState state, StartedProcess& kept);

// The full path of a program file in the system directory, so that nothing
// in a working folder or on the path is run in its place; "" when the
// directory cannot be read.
std::wstring system_program(const wchar_t* file);

// Runs a batch file through the system's command interpreter without
// letting the interpreter read anything in its path (blanks, "&", "|",
// "^", parentheses, "!", "%") as part of the command. Returns at once;
// whether the interpreter started; it becomes this thread's last started
// process. A file name (not folder) holding "%" is not run: false.
bool batch_run(const std::string& batch_path, WindowState state = WindowState::hidden);
// The same for a batch file named by its full Unicode path, keeping the
// interpreter and every command it runs in `kept` (not the thread's last
// started process). With in_its_folder the interpreter works in the batch
// file's folder, so that the file can name its neighbours by their bare
// names.
bool batch_run(const std::wstring& batch_path, WindowState state, StartedProcess& kept, bool in_its_folder = false);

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
// The pause after a command kept in `kept`: waits until its process has
// ended, for at most the larger of `seconds` and kPauseWaitLimitSeconds.
// One that has not ended by then is ended, with everything it started,
// before the pause returns, so nothing of it works on afterwards. Returns
// true when the process ended by itself in time; false also when nothing
// is kept.
bool thread_pause(long seconds, StartedProcess& kept);

}  // namespace rt
