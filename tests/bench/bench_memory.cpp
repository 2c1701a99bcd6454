// The watchdog's memory against the window it must have, and over a day of
// its work. All are read from outside the process, as the median of a few
// reads at a quiet moment, with eight rows whose programs run. The programs
// are not running when the watchdog starts: its first patrol starts them, so
// at every read it holds what it keeps for each row it started (the process
// and its job), and the day adds only what its work leaves behind.
//
//   controls_floor_private_mb: the bare window class (the 85 controls with
//     their texts and fonts, no settings, no timer), read as long after its
//     start as the watchdog's first read was after the watchdog's;
//   start_private_mb: the watchdog's private memory right after its first
//     patrol (watchdog_day: the real application on a driven clock);
//   private_vs_floor: that against the floor (target <= 1.3);
//   after_day_private_mb: the same right after the first patrol a day
//     later, the day's patrols, restarts and self-restarts done;
//   private_after_day_vs_start: that against start_private_mb (target <= 1.1);
//   start_handles, after_day_handles, handles_after_day_vs_start: the same
//     for the process's handle count (target <= 1.1);
//   day_s, day_patrols, day_restarts, day_self_restarts: how long the day
//     took and what it held;
//   built_controls_floor_private_mb, built_start_private_mb,
//     built_private_vs_floor: the first three read on the programs as the
//     build makes them, debug sections and all (see CMakeLists.txt).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "win/process_support.h"

using namespace benchsupport;
using namespace procsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kReads = 5;
constexpr DWORD kReadEveryMs = 400;
constexpr DWORD kFirstPatrolWithinMs = 120000;
constexpr DWORD kDayWithinMs = 600000;

// One entry of the system's handle table, as x86-64 lays it out.
struct HandleEntry {
  ULONG pid;  // on Windows only the low 16 bits: the rest is another field
  BYTE type, flags;
  USHORT value;
  void* object;
  ACCESS_MASK access;
};
struct HandleTable {
  ULONG count;
  HandleEntry entries[1];
};

// The handles the process holds; -1 when unknown. Wine answers the count
// with 0 and fills the system's handle table, which lists them all.
double handles_of(HANDLE process, DWORD pid) {
  DWORD count = 0;
  if (GetProcessHandleCount(process, &count) && count > 0) return count;
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kLengthMismatch && buffer.size() < (1u << 28)) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  const auto& table = *reinterpret_cast<const HandleTable*>(buffer.data());
  double mine = 0;
  for (ULONG k = 0; k < table.count; ++k)
    if ((table.entries[k].pid & 0xFFFF) == (pid & 0xFFFF)) ++mine;
  return mine > 0 ? mine : -1;
}

struct Reading {
  double private_mb = -1;
  double handles = -1;
};

// The median of kReads reads of the process's private memory and handles.
Reading read_quiet(const Started& s) {
  std::vector<double> mb, handles;
  for (int k = 0; k < kReads; ++k) {
    if (k) Sleep(kReadEveryMs);
    const double m = private_mb_of(s.pi.hProcess);
    if (m > 0) mb.push_back(m);
    const double h = handles_of(s.pi.hProcess, s.pi.dwProcessId);
    if (h > 0) handles.push_back(h);
  }
  return {median(mb), median(handles)};
}

// Eight rows, each restarted twice a day, the watchdog restarting itself
// four times a day; the patrol every 30 minutes keeps the day short (each
// patrol asks the task list eight times).
std::string day_settings(const std::vector<fs::path>& programs) {
  std::string ini = "[Dog_system]\r\nintertime=30\r\nretime_1=0900\r\nretime_2=1400\r\nretime_3=1900\r\n"
                    "retime_4=0100\r\n[Moni_list]\r\n";
  for (std::size_t k = 0; k < programs.size(); ++k)
    ini += "file_" + std::to_string(k + 1) + "=" + ansi(programs[k].wstring()) + "\r\n";
  auto hhmm = [](int h, int m) {
    char t[8];
    std::snprintf(t, sizeof t, "%02d%02d", h % 24, m);
    return std::string(t);
  };
  for (int n = 1; n <= static_cast<int>(programs.size()); ++n) {
    ini += "[file_" + std::to_string(n) + "]\r\nrestart1=" + hhmm(7 + 2 * n, 15) + "\r\nrestart2=" +
           hhmm(15 + 2 * n, 45) + "\r\n";
  }
  return ini;
}

struct DayRun {
  ULONGLONG first_read_ms = 0;  // from the start to the first read; 0 when it never came
  Reading start, after_day;
  double day_s = -1;
};

// Runs the driven watchdog in folder and reads it after its first patrol;
// with whole_day, on through the day and again after its first patrol a
// day later.
DayRun run_watchdog(const std::wstring& exe, const fs::path& folder, bool whole_day) {
  DayRun run;
  const std::wstring name = L"ostr bench day " + std::to_wstring(GetCurrentProcessId());
  HANDLE held = CreateEventW(nullptr, FALSE, FALSE, (name + L" held").c_str());
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, (name + L" go").c_str());
  const ULONGLONG t0 = GetTickCount64();
  Started w = start_in(exe, folder.wstring(), L"\"" + name + L"\"");
  if (w.pi.hProcess && WaitForSingleObject(held, kFirstPatrolWithinMs) == WAIT_OBJECT_0) {
    run.first_read_ms = GetTickCount64() - t0;
    run.start = read_quiet(w);
    if (whole_day) {
      const ULONGLONG day_start = GetTickCount64();
      SetEvent(go);
      if (WaitForSingleObject(held, kDayWithinMs) == WAIT_OBJECT_0) {
        run.day_s = (GetTickCount64() - day_start) / 1000.0;
        run.after_day = read_quiet(w);
      }
      SetEvent(go);
      // It closes its window and ends by itself; stop ends it if not.
      WaitForSingleObject(w.pi.hProcess, 10000);
    }
  }
  stop(w);
  CloseHandle(held);
  CloseHandle(go);
  return run;
}

// The floor's private memory, read as long after its start as the
// watchdog's first read was after the watchdog's.
double floor_private_mb(const std::wstring& exe, const fs::path& folder, ULONGLONG after_ms) {
  if (!after_ms) return -1;
  const ULONGLONG t0 = GetTickCount64();
  Started f = start_and_wait(exe, folder.wstring(), watchdog_title(), window_shown);
  double mb = -1;
  if (f.seconds > 0) {
    const ULONGLONG waited = GetTickCount64() - t0;
    if (waited < after_ms) Sleep(static_cast<DWORD>(after_ms - waited));
    mb = read_quiet(f).private_mb;
  }
  stop(f);
  return mb;
}

// A program of this folder of the build.
std::wstring bench_program(const wchar_t* file) {
  std::wstring path = build_file(std::wstring(L"bench\\") + file);
  return path.empty() ? module_dir() + L"\\" + file : path;
}

}  // namespace

int main() {
  const std::wstring day = bench_program(L"watchdog_day_stripped.exe");
  const std::wstring floor = bench_program(L"controls_floor_stripped.exe");
  const std::wstring built_day = bench_program(L"watchdog_day.exe");
  const std::wstring built_floor = bench_program(L"controls_floor.exe");
  const std::wstring pump = pump_exe();
  if (!is_file(day) || !is_file(floor) || !is_file(built_day) || !is_file(built_floor) || pump.empty()) {
    std::fprintf(stderr, "bench_memory: the driven watchdog, the floor or the fixture is not built\n");
    return 1;
  }
  fs::path folder = fs::temp_directory_path() / ("ostr bench memory " + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder);

  DayRun run, built;
  double floor_mb = -1, built_floor_mb = -1;
  int patrols = -1, restarts = -1, self_restarts = -1;
  {
    Sweeper sweeper;  // ends the eight programs, whoever started them last
    std::vector<fs::path> programs;
    std::vector<std::wstring> images;
    for (int n = 1; n <= 8; ++n) {
      std::wstring image = unique_stem(L"Day") + L".exe";
      fs::copy_file(pump, folder / image, fs::copy_options::overwrite_existing);
      sweeper.watch(image);
      images.push_back(image);
      programs.push_back(folder / image);
    }
    put(folder / "velstrom.ini", day_settings(programs));

    run = run_watchdog(day, folder, true);
    std::ifstream told(folder / "day.txt");
    int whole = 0;
    if (told >> whole >> patrols >> restarts >> self_restarts) {
      if (!whole) patrols = restarts = self_restarts = -1;
    }
    floor_mb = floor_private_mb(floor, folder, run.first_read_ms);
    // Its first patrol starts them too.
    for (const std::wstring& image : images) kill_all(image);
    built = run_watchdog(built_day, folder, false);
    built_floor_mb = floor_private_mb(built_floor, folder, built.first_read_ms);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);

  std::printf("controls_floor_private_mb: %.1f\n", floor_mb);
  std::printf("start_private_mb: %.1f\n", run.start.private_mb);
  std::printf("private_vs_floor: %.2f\n", ratio(run.start.private_mb, floor_mb));
  std::printf("after_day_private_mb: %.1f\n", run.after_day.private_mb);
  std::printf("private_after_day_vs_start: %.2f\n", ratio(run.after_day.private_mb, run.start.private_mb));
  std::printf("start_handles: %.0f\n", run.start.handles);
  std::printf("after_day_handles: %.0f\n", run.after_day.handles);
  std::printf("handles_after_day_vs_start: %.2f\n", ratio(run.after_day.handles, run.start.handles));
  std::printf("day_s: %.1f\n", run.day_s);
  std::printf("day_patrols: %d\n", patrols);
  std::printf("day_restarts: %d\n", restarts);
  std::printf("day_self_restarts: %d\n", self_restarts);
  std::printf("built_controls_floor_private_mb: %.1f\n", built_floor_mb);
  std::printf("built_start_private_mb: %.1f\n", built.start.private_mb);
  std::printf("built_private_vs_floor: %.2f\n", ratio(built.start.private_mb, built_floor_mb));
  return 0;
}
