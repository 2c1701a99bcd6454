// The watchdog's memory against the window it must have, and over a day of
// its work. All are read from outside the process, as the median of a few
// reads at a quiet moment, with eight rows whose programs run:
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
//     took and what it held.
#include <windows.h>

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

struct Reading {
  double private_mb = -1;
  double handles = -1;
};

// The median of kReads reads of the process's private memory and handles.
Reading read_quiet(HANDLE process) {
  std::vector<double> mb, handles;
  for (int k = 0; k < kReads; ++k) {
    if (k) Sleep(kReadEveryMs);
    const double m = private_mb_of(process);
    if (m > 0) mb.push_back(m);
    DWORD count = 0;
    if (GetProcessHandleCount(process, &count) && count > 0) handles.push_back(count);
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

}  // namespace

int main() {
  std::wstring day = build_file(L"bench\\watchdog_day.exe");
  if (day.empty()) day = module_dir() + L"\\watchdog_day.exe";
  std::wstring floor = build_file(L"bench\\controls_floor.exe");
  if (floor.empty()) floor = module_dir() + L"\\controls_floor.exe";
  std::wstring pump = pump_exe();
  if (!is_file(day) || !is_file(floor) || pump.empty()) {
    std::fprintf(stderr, "bench_memory: the driven watchdog, the floor or the fixture is not built\n");
    return 1;
  }
  fs::path folder = fs::temp_directory_path() / ("ostr bench memory " + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder);

  Reading start, after_day;
  double floor_mb = -1, day_s = -1;
  int patrols = -1, restarts = -1, self_restarts = -1;
  {
    Sweeper sweeper;  // ends the eight programs, whoever started them last
    std::vector<fs::path> programs;
    for (int n = 1; n <= 8; ++n) {
      std::wstring image = unique_stem(L"Day") + L".exe";
      fs::copy_file(pump, folder / image, fs::copy_options::overwrite_existing);
      sweeper.watch(image);
      start_program((folder / image).wstring());
      programs.push_back(folder / image);
    }
    put(folder / "velstrom.ini", day_settings(programs));

    const std::wstring name = L"ostr bench day " + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, FALSE, FALSE, (name + L" held").c_str());
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, (name + L" go").c_str());
    const ULONGLONG t0 = GetTickCount64();
    Started w = start_in(day, folder.wstring(), L"\"" + name + L"\"");
    ULONGLONG first_read_ms = 0;
    if (w.pi.hProcess && WaitForSingleObject(held, kFirstPatrolWithinMs) == WAIT_OBJECT_0) {
      first_read_ms = GetTickCount64() - t0;
      start = read_quiet(w.pi.hProcess);
      const ULONGLONG day_start = GetTickCount64();
      SetEvent(go);
      if (WaitForSingleObject(held, kDayWithinMs) == WAIT_OBJECT_0) {
        day_s = (GetTickCount64() - day_start) / 1000.0;
        after_day = read_quiet(w.pi.hProcess);
      }
      SetEvent(go);
      // It closes its window and ends by itself; stop ends it if not.
      WaitForSingleObject(w.pi.hProcess, 10000);
    }
    stop(w);
    CloseHandle(held);
    CloseHandle(go);
    std::ifstream told(folder / "day.txt");
    int whole = 0;
    if (told >> whole >> patrols >> restarts >> self_restarts) {
      if (!whole) patrols = restarts = self_restarts = -1;
    }

    // The floor, read as long after its start as the watchdog was.
    if (first_read_ms) {
      const ULONGLONG f0 = GetTickCount64();
      Started f = start_and_wait(floor, folder.wstring(), watchdog_title(), window_shown);
      const ULONGLONG waited = GetTickCount64() - f0;
      if (f.seconds > 0) {
        if (waited < first_read_ms) Sleep(static_cast<DWORD>(first_read_ms - waited));
        floor_mb = read_quiet(f.pi.hProcess).private_mb;
      }
      stop(f);
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);

  std::printf("controls_floor_private_mb: %.1f\n", floor_mb);
  std::printf("start_private_mb: %.1f\n", start.private_mb);
  std::printf("private_vs_floor: %.2f\n", ratio(start.private_mb, floor_mb));
  std::printf("after_day_private_mb: %.1f\n", after_day.private_mb);
  std::printf("private_after_day_vs_start: %.2f\n", ratio(after_day.private_mb, start.private_mb));
  std::printf("start_handles: %.0f\n", start.handles);
  std::printf("after_day_handles: %.0f\n", after_day.handles);
  std::printf("handles_after_day_vs_start: %.2f\n", ratio(after_day.handles, start.handles));
  std::printf("day_s: %.1f\n", day_s);
  std::printf("day_patrols: %d\n", patrols);
  std::printf("day_restarts: %d\n", restarts);
  std::printf("day_self_restarts: %d\n", self_restarts);
  return 0;
}
