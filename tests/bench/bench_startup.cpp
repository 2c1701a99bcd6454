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

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "win/process_support.h"

using namespace benchsupport;
using namespace procsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 6;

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
    Started a = start_and_wait(watchdog, folder.wstring(), watchdog_title(), window_shown);
    stop(a);
    Started b = start_and_wait(empty, folder.wstring(), L"Ostrevane empty", window_shown);
    stop(b);
    Started c = start_and_wait(floor, folder.wstring(), watchdog_title(), window_shown);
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
  put(folder / "velstrom.ini", ini);
  Started m = start_and_wait(watchdog, folder.wstring(), watchdog_title(), clock_shown);
  Sleep(3000);
  const double private_mb = private_mb_of(m.pi.hProcess);
  stop(m);
  // The empty window, read after the same wait.
  Started e = start_and_wait(empty, folder.wstring(), L"Ostrevane empty", window_shown);
  Sleep(3000);
  const double empty_private_mb = private_mb_of(e.pi.hProcess);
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
