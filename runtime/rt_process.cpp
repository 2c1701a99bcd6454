#include "runtime/rt_process.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "runtime/rt_codepage.h"
#include "runtime/rt_scoped.h"

namespace rt {

namespace {

// The process this thread started last and has not waited for yet.
struct LastStarted {
  UniqueHandle process;
  void forget() { process.reset(); }
  void keep(HANDLE h) { process.reset(h); }
  UniqueHandle take() { return std::move(process); }
};

thread_local LastStarted last_started;

// Which started processes get a job of their own.
enum class Job {
  always,            // a command and everything it runs, to be ended together
  under_other_name,  // a program only when it runs under another image name
                     // than its file's (a batch file runs as the interpreter)
};

// The file name at the end of a path.
std::wstring file_part(const std::wstring& path) {
  std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring image_path(HANDLE process) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = static_cast<DWORD>(buffer.size());
  if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &n) || n == 0) return std::wstring();
  return std::wstring(buffer.data(), n);
}

bool runs_under_name_of(HANDLE process, const wchar_t* application) {
  if (!application) return false;
  const std::wstring running = file_part(image_path(process)), file = file_part(application);
  return !running.empty() && CompareStringOrdinal(running.c_str(), -1, file.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A job for the process, from which a process it starts may break away when
// it asks to (CREATE_BREAKAWAY_FROM_JOB), as it may from the shell's; null
// where the system makes or nests none.
HANDLE job_for(HANDLE process) {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  // Ignored when refused: the job still holds what the process starts.
  (void)SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  if (!AssignProcessToJobObject(job.get(), process)) return nullptr;
  return job.release();
}

// Starts a process; with `kept` it is started suspended and, where `job`
// asks for one, put into a job of its own before its first instruction, so
// that nothing it starts escapes the job; then resumed. Without `kept` it
// becomes the thread's last started process.
bool start(const wchar_t* application, std::wstring command_line, WindowState state,
           const wchar_t* directory = nullptr, StartedProcess* kept = nullptr, Job job = Job::always) {
  if (kept)
    kept->reset();
  else
    last_started.forget();
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  DWORD flags = kept ? CREATE_SUSPENDED : 0;
  switch (state) {
    case WindowState::normal: si.wShowWindow = SW_SHOWNORMAL; break;
    case WindowState::no_activate: si.wShowWindow = SW_SHOWNOACTIVATE; break;
    case WindowState::hidden:
      si.wShowWindow = SW_HIDE;
      flags |= CREATE_NO_WINDOW;
      break;
  }
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  buffer.push_back(L'\0');
  if (!CreateProcessW(application, buffer.data(), nullptr, nullptr, FALSE, flags, nullptr, directory, &si, &pi)) {
    return false;
  }
  const UniqueHandle thread(pi.hThread);
  if (kept) {
    // A program that runs under its own name is found and ended by that
    // name, and a job would only stand in its way: its children could not
    // break away, and where jobs do not nest (Windows 7) it could not put
    // them into jobs of its own.
    const bool needs_job = job == Job::always || !runs_under_name_of(pi.hProcess, application);
    HANDLE own_job = needs_job ? job_for(pi.hProcess) : nullptr;
    ResumeThread(thread.get());
    kept->adopt(pi.hProcess, own_job);
    return true;
  }
  last_started.keep(pi.hProcess);
  return true;
}

}  // namespace

std::wstring system_program(const wchar_t* file) {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  std::wstring path(dir, n);
  if (path.back() != L'\\') path += L'\\';
  return path + file;
}

bool command_run(const std::string& command_line, WindowState state) {
  if (command_line.empty()) {
    last_started.forget();
    return false;
  }
  return start(nullptr, wide_from_ansi(command_line), state);
}

namespace {

bool run_program(const std::string& full_path, WindowState state, StartedProcess* kept) {
  if (full_path.empty() || full_path.find('"') != std::string::npos) {
    if (kept)
      kept->reset();
    else
      last_started.forget();
    return false;
  }
  std::wstring path = wide_from_ansi(full_path);
  return start(path.c_str(), L"\"" + path + L"\"", state, nullptr, kept, Job::under_other_name);
}

}  // namespace

bool command_run(const std::string& command_line, WindowState state, StartedProcess& kept) {
  if (command_line.empty()) {
    kept.reset();
    return false;
  }
  return start(nullptr, wide_from_ansi(command_line), state, nullptr, &kept);
}

bool program_run(const std::string& full_path, WindowState state) { return run_program(full_path, state, nullptr); }

bool program_run(const std::string& full_path, WindowState state, StartedProcess& kept) {
  return run_program(full_path, state, &kept);
}

StartedProcess::~StartedProcess() { reset(); }

StartedProcess::StartedProcess(StartedProcess&& other) noexcept : process_(other.process_), job_(other.job_) {
  other.process_ = nullptr;
  other.job_ = nullptr;
}

StartedProcess& StartedProcess::operator=(StartedProcess&& other) noexcept {
  if (this != &other) {
    reset();
    process_ = other.process_;
    job_ = other.job_;
    other.process_ = nullptr;
    other.job_ = nullptr;
  }
  return *this;
}

void StartedProcess::adopt(void* process, void* job) {
  reset();
  process_ = process;
  job_ = job;
}

void StartedProcess::reset() {
  if (job_) CloseHandle(static_cast<HANDLE>(job_));
  if (process_) CloseHandle(static_cast<HANDLE>(process_));
  job_ = nullptr;
  process_ = nullptr;
}

bool StartedProcess::running() const {
  return process_ && WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

std::string StartedProcess::image_name() const {
  if (!process_) return std::string();
  const std::wstring path = image_path(static_cast<HANDLE>(process_));
  if (path.empty()) return std::string();
  return ansi_from_wide(file_part(path));
}

bool StartedProcess::wait(unsigned long milliseconds) const {
  return !process_ || WaitForSingleObject(static_cast<HANDLE>(process_), milliseconds) == WAIT_OBJECT_0;
}

void StartedProcess::end_all() {
  if (job_) TerminateJobObject(static_cast<HANDLE>(job_), 1);
  if (process_) {
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    WaitForSingleObject(static_cast<HANDLE>(process_), 2000);
  }
  if (job_) {
    // The job's other processes end asynchronously; wait until none is left.
    for (int k = 0; k < 40; ++k) {
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
      if (!QueryInformationJobObject(static_cast<HANDLE>(job_), JobObjectBasicAccountingInformation, &info,
                                     sizeof info, nullptr) ||
          info.ActiveProcesses == 0)
        break;
      Sleep(50);
    }
  }
}

namespace {

bool run_batch(std::wstring path, WindowState state, StartedProcess* kept, bool in_its_folder) {
  auto refuse = [&] {
    if (kept)
      kept->reset();
    else
      last_started.forget();
    return false;
  };
  std::wstring interpreter = system_program(L"cmd.exe");
  if (path.empty() || path.find(L'"') != std::wstring::npos || interpreter.empty()) return refuse();
  // Inside the quotes the interpreter takes blanks, "&", "|", "<", ">",
  // "^" and parentheses as they are; /v:off keeps "!" so whatever the
  // registry says, /d skips the user's AutoRun commands, and /q spares the
  // echo of each command to a console nobody sees. Only "%" would
  // still expand: a path with "%" in its folder runs by its bare name from
  // that folder, and a file name with "%" is not run at all.
  std::wstring folder;
  std::size_t cut = path.find_last_of(L"\\/");
  if (path.find(L'%', cut == std::wstring::npos ? 0 : cut) != std::wstring::npos) return refuse();
  if (in_its_folder || path.find(L'%') != std::wstring::npos) {
    if (cut == std::wstring::npos) return refuse();
    folder = path.substr(0, cut + 1);
    path = path.substr(cut + 1);
  }
  std::wstring line = L"cmd.exe /d /q /v:off /s /c \"\"" + path + L"\"\"";
  return start(interpreter.c_str(), line, state, folder.empty() ? nullptr : folder.c_str(), kept);
}

}  // namespace

bool batch_run(const std::string& batch_path, WindowState state) {
  return run_batch(wide_from_ansi(batch_path), state, nullptr, false);
}

bool batch_run(const std::wstring& batch_path, WindowState state, StartedProcess& kept, bool in_its_folder) {
  return run_batch(batch_path, state, &kept, in_its_folder);
}

bool thread_pause(long seconds) {
  const UniqueHandle process = last_started.take();
  if (!process) {
    if (seconds > 0) Sleep(static_cast<DWORD>(std::min<long>(seconds, 24L * 3600L) * 1000L));
    return false;
  }
  long limit = std::max(seconds, kPauseWaitLimitSeconds);
  limit = std::min<long>(limit, 24L * 3600L);
  return WaitForSingleObject(process.get(), static_cast<DWORD>(limit * 1000L)) == WAIT_OBJECT_0;
}

bool thread_pause(long seconds, StartedProcess& kept) {
  if (!kept) return false;
  long limit = std::min<long>(std::max(seconds, kPauseWaitLimitSeconds), 24L * 3600L);
  if (kept.wait(static_cast<DWORD>(limit * 1000L))) return true;
  kept.end_all();
  return false;
}

}  // namespace rt
