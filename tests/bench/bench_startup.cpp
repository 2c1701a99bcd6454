// The watchdog's start-up and memory, measured on the real program:
//
//   startup_s: from the process's start to the loaded window with its
//     timer running (the window shows only once its open event has loaded
//     the settings and started the timer);
//   startup_vs_empty: that against an empty window program started the
//     same way (target <= 1.5);
//   controls_floor_s: a program that creates and shows the window's frame
//     with the same 85 controls, texts and fonts, without settings, scripts
//     or timer: what the window cannot do without;
//   startup_vs_floor: startup_s against that floor (target <= 1.2);
//   private_mb: the watchdog's private memory while it runs with eight
//     rows whose programs run;
//   empty_private_mb: the empty window's private memory, read the same way,
//     which holds what the system itself puts into every process (under
//     Wine a large share);
//   private_vs_empty: private_mb against it (target <= 1.3).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "win/process_support.h"

using namespace procsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 6;

struct Found {
  DWORD pid;
  const wchar_t* title;
  HWND window;
};

BOOL CALLBACK find_top(HWND h, LPARAM lp) {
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

HWND window_of(DWORD pid, const wchar_t* title) {
  Found f{pid, title, nullptr};
  EnumWindows(find_top, reinterpret_cast<LPARAM>(&f));
  return f.window;
}

// The clock label shows "yyyy-mm-dd hh:mm:ss" once the first tick has run.
BOOL CALLBACK find_clock(HWND h, LPARAM lp) {
  wchar_t text[64] = {};
  GetWindowTextW(h, text, 64);
  std::wstring t = text;
  if (t.size() == 19 && t[4] == L'-' && t[13] == L':') {
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
  }
  return TRUE;
}

bool clock_shown(HWND w) {
  bool shown = false;
  EnumChildWindows(w, find_clock, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

struct Started {
  PROCESS_INFORMATION pi{};
  double seconds = -1;
};

// Starts exe in folder and waits until ready(window) holds.
template <typename Ready>
Started start_and_wait(const std::wstring& exe, const std::wstring& folder, const wchar_t* title, Ready ready) {
  Started s;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring line = L"\"" + exe + L"\"";
  auto t0 = std::chrono::steady_clock::now();
  if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &s.pi))
    return s;
  for (int i = 0; i < 30000; ++i) {
    HWND w = window_of(s.pi.dwProcessId, title);
    if (w && ready(w)) {
      s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      break;
    }
    Sleep(1);
  }
  return s;
}

void stop(Started& s) {
  if (!s.pi.hProcess) return;
  TerminateProcess(s.pi.hProcess, 0);
  WaitForSingleObject(s.pi.hProcess, 5000);
  CloseHandle(s.pi.hProcess);
  CloseHandle(s.pi.hThread);
  s.pi = {};
}

// The private memory of a running process, in MB; -1 when unknown.
double private_mb_of(const Started& s) {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  if (!s.pi.hProcess ||
      !GetProcessMemoryInfo(s.pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
    return -1;
  // Windows counts the private bytes in both; some systems fill only one.
  return static_cast<double>(pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage) / (1024.0 * 1024.0);
}

double ratio(double a, double b) { return (a > 0 && b > 0) ? a / b : -1.0; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main() {
  std::wstring watchdog = build_file(L"app\\ostrevane.exe");
  if (watchdog.empty()) watchdog = build_file(L"..\\app\\ostrevane.exe");
  std::wstring empty = build_file(L"bench\\empty_window.exe");
  if (empty.empty()) empty = module_dir() + L"\\empty_window.exe";
  std::wstring floor = build_file(L"bench\\controls_floor.exe");
  if (floor.empty()) floor = module_dir() + L"\\controls_floor.exe";
  std::wstring pump = pump_exe();
  if (watchdog.empty() || !is_file(empty) || !is_file(floor) || pump.empty()) {
    std::fprintf(stderr, "bench_startup: the watchdog, the empty window, the floor or the fixture is not built\n");
    return 1;
  }
  fs::path folder = fs::temp_directory_path() / ("ostr bench " + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder);

  // The first round is a first start (no settings file: 44 keys are
  // written); the others load the file it left, as every later start does.
  std::vector<double> watchdog_s, empty_s, floor_s;
  double first_start_s = -1;
  for (int round = 0; round < kRounds; ++round) {
    if (round == 0) fs::remove(folder / "velstrom.ini");
    Started a = start_and_wait(watchdog, folder.wstring(), L"Ostrevane V1.0", [](HWND) { return true; });
    stop(a);
    Started b = start_and_wait(empty, folder.wstring(), L"Ostrevane empty", [](HWND) { return true; });
    stop(b);
    Started c = start_and_wait(floor, folder.wstring(), L"Ostrevane floor", [](HWND) { return true; });
    stop(c);
    if (round == 0)
      first_start_s = a.seconds;
    else if (a.seconds > 0)
      watchdog_s.push_back(a.seconds);
    if (b.seconds > 0) empty_s.push_back(b.seconds);
    if (c.seconds > 0) floor_s.push_back(c.seconds);
  }

  // Eight rows whose programs run: the memory is read while the watchdog
  // idles with its eight rows loaded.
  std::string ini = "[Dog_system]\r\nintertime=5\r\n[Moni_list]\r\n";
  std::vector<std::wstring> images;
  for (int n = 1; n <= 8; ++n) {
    std::wstring image = unique_stem(L"Mem") + L".exe";
    fs::copy_file(pump, folder / image, fs::copy_options::overwrite_existing);
    start_program((folder / image).wstring());
    images.push_back(image);
    ini += "file_" + std::to_string(n) + "=" + ansi((folder / image).wstring()) + "\r\n";
  }
  {
    FILE* f = _wfopen((folder / L"velstrom.ini").c_str(), L"wb");
    if (f) {
      std::fwrite(ini.data(), 1, ini.size(), f);
      std::fclose(f);
    }
  }
  Started m = start_and_wait(watchdog, folder.wstring(), L"Ostrevane V1.0", clock_shown);
  Sleep(3000);
  const double private_mb = private_mb_of(m);
  stop(m);
  // The empty window, read after the same wait.
  Started e = start_and_wait(empty, folder.wstring(), L"Ostrevane empty", [](HWND) { return true; });
  Sleep(3000);
  const double empty_private_mb = private_mb_of(e);
  stop(e);
  for (const auto& image : images) kill_all(image);
  std::error_code ec;
  fs::remove_all(folder, ec);

  double ws = median(watchdog_s), es = median(empty_s), cs = median(floor_s);
  std::printf("startup_s: %.3f\n", ws);
  std::printf("first_startup_s: %.3f\n", first_start_s);
  std::printf("empty_window_startup_s: %.3f\n", es);
  std::printf("startup_vs_empty: %.2f\n", ratio(ws, es));
  std::printf("controls_floor_s: %.3f\n", cs);
  std::printf("startup_vs_floor: %.2f\n", ratio(ws, cs));
  std::printf("private_mb: %.1f\n", private_mb);
  std::printf("empty_private_mb: %.1f\n", empty_private_mb);
  std::printf("private_vs_empty: %.2f\n", ratio(private_mb, empty_private_mb));
  return 0;
}
