#pragma once
// Helpers for tests and measurements with real processes (Windows only):
// the fixture program and the stand-in commands beside the test program,
// starting, listing and killing processes by image name, and running a
// console program with its input and output in pipes.
#include <windows.h>
#include <tlhelp32.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/rt_codepage.h"

namespace procsupport {

inline std::string ansi(const std::wstring& w) { return rt::ansi_from_wide(w); }
inline std::wstring wide(const std::string& a) { return rt::wide_from_ansi(a); }

// Whether the ANSI code page holds every character of w.
inline bool ansi_can_hold(const std::wstring& w) { return rt::bytes_exactly(rt::CodePage::ansi, w).has_value(); }

inline std::wstring module_dir() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, n);
  return path.substr(0, path.find_last_of(L"\\/"));
}

inline bool is_file(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A file of the build beside the running program: in relative (as
// "fixtures\pump.exe") of its folder or of the folder above; "" if neither.
inline std::wstring build_file(const std::wstring& relative) {
  std::wstring here = module_dir();
  for (const std::wstring& candidate : {here + L"\\" + relative, here + L"\\..\\" + relative}) {
    if (is_file(candidate)) return candidate;
  }
  return L"";
}

inline std::wstring pump_exe() { return build_file(L"fixtures\\pump.exe"); }

// Letters no other test picks, so tests that run at the same time never
// see each other's processes.
inline std::wstring unique_stem(const wchar_t* prefix = L"Pq") {
  static std::mt19937 random{std::random_device{}() ^ GetCurrentProcessId()};
  std::wstring s = prefix;
  for (int k = 0; k < 6; ++k) s += static_cast<wchar_t>(L'a' + random() % 26);
  return s;
}

struct ProcessEntry {
  DWORD pid = 0, parent = 0;
  std::wstring image;
};

// Every process the system lists, with its parent and image name.
inline std::vector<ProcessEntry> processes() {
  std::vector<ProcessEntry> all;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return all;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    all.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  CloseHandle(snapshot);
  return all;
}

inline std::vector<DWORD> pids_of(const std::wstring& image) {
  std::vector<DWORD> pids;
  for (const ProcessEntry& e : processes()) {
    if (CompareStringOrdinal(e.image.c_str(), -1, image.c_str(), -1, TRUE) == CSTR_EQUAL) pids.push_back(e.pid);
  }
  return pids;
}

// The processes that the given processes started.
inline std::vector<ProcessEntry> children_of(const std::vector<DWORD>& parents) {
  std::vector<ProcessEntry> found;
  for (const ProcessEntry& e : processes()) {
    for (DWORD parent : parents) {
      if (e.parent == parent) found.push_back(e);
    }
  }
  return found;
}

// Whether the process still runs.
inline bool alive(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

// Ends every process of the image name and waits until each has gone.
inline void kill_all(const std::wstring& image) {
  for (DWORD pid : pids_of(image)) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) continue;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }
}

// Waits until the process has ended; whether it did within ms.
inline bool wait_gone(DWORD pid, DWORD ms = 5000) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;
  DWORD r = WaitForSingleObject(h, ms);
  CloseHandle(h);
  return r == WAIT_OBJECT_0;
}

// Starts a program by its path; its process number, 0 on failure.
inline DWORD start_program(const std::wstring& exe, const std::wstring& arguments = L"") {
  std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

// Kills, when it goes, every process of the image names it was given:
// a failing test leaves nothing running. Declare it after the folder the
// programs live in, so the programs end before the folder is removed.
class Sweeper {
 public:
  Sweeper() = default;
  Sweeper(const Sweeper&) = delete;
  Sweeper& operator=(const Sweeper&) = delete;
  ~Sweeper() {
    for (const std::wstring& image : images_) kill_all(image);
  }
  void watch(const std::wstring& image) { images_.push_back(image); }

 private:
  std::vector<std::wstring> images_;
};

struct RunResult {
  bool started = false;
  DWORD exit_code = 0;
  std::string out, err;
};

// Runs a console program without a window, input from in, output and
// errors collected; waits for its end.
inline RunResult run_captured(const std::wstring& command_line, const std::string& in = std::string()) {
  RunResult r;
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!CreatePipe(&in_read, &in_write, &sa, 0)) return r;
  CreatePipe(&out_read, &out_write, &sa, 0);
  CreatePipe(&err_read, &err_write, &sa, 0);
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi;
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  buffer.push_back(L'\0');
  r.started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi) != 0;
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  // Read what the pipes hold until the program has ended and nothing is
  // left: waiting for the pipes' end instead would also wait for any
  // background process of the system that inherited them.
  auto take = [](HANDLE h, std::string* into) {
    DWORD avail = 0;
    while (PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
      char chunk[4096];
      DWORD got = 0;
      if (!ReadFile(h, chunk, avail < sizeof chunk ? avail : static_cast<DWORD>(sizeof chunk), &got, nullptr) ||
          got == 0)
        break;
      into->append(chunk, got);
    }
  };
  if (r.started) {
    DWORD written = 0;
    if (!in.empty()) WriteFile(in_write, in.data(), static_cast<DWORD>(in.size()), &written, nullptr);
  }
  CloseHandle(in_write);
  if (r.started) {
    while (WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT) {
      take(out_read, &r.out);
      take(err_read, &r.err);
    }
    take(out_read, &r.out);
    take(err_read, &r.err);
    GetExitCodeProcess(pi.hProcess, &r.exit_code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out_read);
  CloseHandle(err_read);
  return r;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace procsupport
