// The real program's start-up with a 20 MB settings file (a log pasted into
// it by mistake) against the same settings in a small file:
//
//   startup_large_vs_small: from the process's start to the loaded window
//     with its timer running, large file against small (target <= 2).
//   first_start_large_vs_small: the same for a first start, the 20 MB file
//     and the small one both without the 44 keys, which the loading then
//     writes (target <= 2).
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

constexpr int kRounds = 5;

// Seconds from the start of the watchdog in folder to its window showing its
// clock; a 20 MB file may take a while, so it is given a minute.
double start_once(const std::wstring& exe, const std::wstring& folder) {
  Started s = start_and_wait(exe, folder, watchdog_title(), clock_shown, 60000);
  stop(s);
  return s.seconds;
}

}  // namespace

int main() {
  std::wstring watchdog = build_file(L"app\\ostrevane.exe");
  if (watchdog.empty()) watchdog = build_file(L"..\\app\\ostrevane.exe");
  if (watchdog.empty()) {
    std::fprintf(stderr, "bench_startup_large: the watchdog is not built\n");
    return 1;
  }
  fs::path base = fs::temp_directory_path() / ("ostr bench large " + std::to_string(GetCurrentProcessId()));
  fs::path small = base / "small", large = base / "large";
  fs::create_directories(small);
  fs::create_directories(large);

  // The 44 keys a first start leaves, with a few values: nothing to write
  // back at load, in either file.
  std::string keys = "[Dog_system]\r\nretime_1=0300\r\nretime_2=\r\nretime_3=\r\nretime_4=\r\nintertime=30\r\n";
  std::string rows;
  for (int n = 1; n <= 8; ++n) {
    std::string sec = "file_" + std::to_string(n);
    rows += "[" + sec + "]\r\nrestart1=0" + std::to_string(n) + "00\r\nrestart2=\r\nrestart3=\r\nrestart4=\r\n";
  }
  std::string moni = "[Moni_list]\r\n";
  for (int n = 1; n <= 8; ++n) moni += "file_" + std::to_string(n) + "=\r\n";
  put(small / "velstrom.ini", keys + moni + rows);
  // The log pasted in the middle of the program list, lines with '=' in them.
  std::string log;
  log.reserve(21u << 20);
  for (int i = 0; log.size() < (20u << 20); ++i)
    log += "2024-05-01 03:00:" + std::to_string(i % 60) + " pump[" + std::to_string(i) +
           "] state=running queue=" + std::to_string(i * 7 % 1000) + " note=nothing to report\r\n";
  put(large / "velstrom.ini", keys + moni + log + rows);

  std::vector<double> small_s, large_s;
  for (int round = 0; round < kRounds; ++round) {
    double a = start_once(watchdog, small.wstring());
    double b = start_once(watchdog, large.wstring());
    if (a > 0) small_s.push_back(a);
    if (b > 0) large_s.push_back(b);
  }

  // A first start: the interval alone is set, so the loading adds the 44
  // keys; each round starts from the file without them.
  const std::string old_small = "[Dog_system]\r\nintertime=30\r\n";
  const std::string old_large = old_small + "[Moni_list]\r\n" + log;
  std::vector<double> first_small_s, first_large_s;
  for (int round = 0; round < kRounds; ++round) {
    put(small / "velstrom.ini", old_small);
    put(large / "velstrom.ini", old_large);
    double a = start_once(watchdog, small.wstring());
    double b = start_once(watchdog, large.wstring());
    if (a > 0) first_small_s.push_back(a);
    if (b > 0) first_large_s.push_back(b);
  }
  std::error_code ec;
  fs::remove_all(base, ec);

  double s = median(small_s), l = median(large_s);
  std::printf("startup_small_settings_s: %.3f\n", s);
  std::printf("startup_large_settings_s: %.3f\n", l);
  std::printf("startup_large_vs_small: %.2f\n", ratio(l, s));
  double fs_ = median(first_small_s), fl = median(first_large_s);
  std::printf("first_start_small_settings_s: %.3f\n", fs_);
  std::printf("first_start_large_settings_s: %.3f\n", fl);
  std::printf("first_start_large_vs_small: %.2f\n", ratio(fl, fs_));
  return 0;
}
