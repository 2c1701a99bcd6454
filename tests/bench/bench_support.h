#pragma once
// What the benchmarks of whole programs share: starting a program in a
// folder, timing it until its window is ready, reading its private memory,
// stopping it, and the median of the rounds.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// The watchdog's window, and the floor's, which is the same frame.
inline const wchar_t* watchdog_title() { return L"Ostrevane V1.0"; }

struct Found {
  DWORD pid;
  const wchar_t* title;
  HWND window;
};

inline BOOL CALLBACK find_top(HWND h, LPARAM lp) {
  auto& f = *reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t title[256] = {};
  GetWindowTextW(h, title, 256);
  if (pid == f.pid && std::wstring(title) == f.title && IsWindowVisible(h)) {
    f.window = h;
    return FALSE;
  }
  return TRUE;
}

// The visible top-level window of that title of process pid; null when none.
inline HWND window_of(DWORD pid, const wchar_t* title) {
  Found f{pid, title, nullptr};
  EnumWindows(find_top, reinterpret_cast<LPARAM>(&f));
  return f.window;
}

// The clock label shows "yyyy-mm-dd hh:mm:ss" once the first tick has run.
inline BOOL CALLBACK find_clock(HWND h, LPARAM lp) {
  wchar_t text[64] = {};
  GetWindowTextW(h, text, 64);
  std::wstring t = text;
  if (t.size() == 19 && t[4] == L'-' && t[13] == L':') {
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
  }
  return TRUE;
}

inline bool clock_shown(HWND w) {
  bool shown = false;
  EnumChildWindows(w, find_clock, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

inline bool window_shown(HWND) { return true; }

struct Started {
  PROCESS_INFORMATION pi{};
  double seconds = -1;  // -1 when it did not start or never got ready
};

// Starts exe in folder, with arguments when given; pi stays empty when it
// cannot start.
inline Started start_in(const std::wstring& exe, const std::wstring& folder, const std::wstring& arguments = L"") {
  Started s;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &s.pi))
    s.pi = {};
  return s;
}

// Starts exe in folder and waits, trying about once a millisecond for at
// most `tries` times, until its window of that title is shown and
// ready(window) holds.
template <typename Ready>
Started start_and_wait(const std::wstring& exe, const std::wstring& folder, const wchar_t* title, Ready ready,
                       int tries = 30000) {
  auto t0 = std::chrono::steady_clock::now();
  Started s = start_in(exe, folder);
  if (!s.pi.hProcess) return s;
  for (int i = 0; i < tries; ++i) {
    HWND w = window_of(s.pi.dwProcessId, title);
    if (w && ready(w)) {
      s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      break;
    }
    Sleep(1);
  }
  return s;
}

inline void stop(Started& s) {
  if (!s.pi.hProcess) return;
  TerminateProcess(s.pi.hProcess, 0);
  WaitForSingleObject(s.pi.hProcess, 5000);
  CloseHandle(s.pi.hProcess);
  CloseHandle(s.pi.hThread);
  s.pi = {};
}

// The private memory of a running process, in MB; -1 when unknown.
inline double private_mb_of(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  if (!process || !GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
    return -1;
  // Windows counts the private bytes in both; some systems fill only one.
  return static_cast<double>(pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage) / (1024.0 * 1024.0);
}

inline double ratio(double a, double b) { return (a > 0 && b > 0) ? a / b : -1.0; }

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// Writes bytes as the whole file at p.
inline void put(const std::filesystem::path& p, const std::string& bytes) {
  FILE* f = _wfopen(p.c_str(), L"wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace benchsupport
