// What a patrol of eight rows costs: eight process queries with the eight
// programs running, against eight bare runs of the same batch files (each
// waited for) and against the same patrol with a fixed one-second pause in
// each query.
//
//   patrol_s, floor_s, patrol_vs_floor (target <= 1.2),
//   fixed_pause_patrol_s, patrol_vs_fixed_pause (target <= 0.2)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/rt_codepage.h"
#include "runtime/rt_files.h"
#include "watchdog/process_text.h"
#include "watchdog/w_main_process.h"
#include "win/process_support.h"

using namespace procsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 8;
constexpr int kRounds = 3;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool fixed_pause() {
  Sleep(1000);
  return true;
}


// One bare run of a batch file through the command interpreter, waited for.
bool run_batch_and_wait(const std::wstring& batch) {
  wchar_t dir[MAX_PATH];
  GetSystemDirectoryW(dir, MAX_PATH);
  std::wstring cmd = std::wstring(dir) + L"\\cmd.exe";
  // The interpreter's switches as the query passes them: the floor is the
  // batch run alone, without the query's file work and waiting around it.
  std::wstring line = L"cmd.exe /d /q /v:off /s /c \"\"" + batch + L"\"\"";
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(cmd.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    return false;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

int measure(const fs::path& root) {
  const fs::path apps = root / L"apps", watch = root / L"watch";
  fs::create_directories(apps);
  fs::create_directories(watch);
  const std::string app_path = ansi(watch.wstring()) + "\\";

  std::vector<std::string> paths;
  std::vector<std::wstring> images;
  for (int k = 0; k < kRows; ++k) {
    std::wstring image = unique_stem(L"Bp") + std::to_wstring(k + 1) + L".exe";
    fs::copy_file(pump_exe(), apps / image);
    images.push_back(image);
    paths.push_back(ansi((apps / image).wstring()));
    if (!start_program((apps / image).wstring())) {
      std::fprintf(stderr, "cannot start %s\n", paths.back().c_str());
      return 1;
    }
  }

  auto patrol = [&](bool (*pause)()) -> double {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRows; ++k) {
      std::string answer = pause ? wf_find_process_paused_by(paths[k], app_path, pause) : wf_find_process(paths[k], app_path);
      if (answer != ansi(images[k])) {
        std::fprintf(stderr, "query of %s answered \"%s\"\n", paths[k].c_str(), answer.c_str());
        return -1;
      }
    }
    return seconds_since(start);
  };

  patrol(nullptr);  // warm: the interpreter and the commands loaded once
  std::vector<double> patrols, floors;
  for (int round = 0; round < kRounds; ++round) {
    double t = patrol(nullptr);
    if (t < 0) return 1;
    patrols.push_back(t);
  }

  // The same batch files, run bare.
  std::vector<std::wstring> batches;
  for (int k = 0; k < kRows; ++k) {
    std::string image = ansi(images[k]);
    std::string base = process_text::base_name(image, rt::ansi_lead_byte);
    std::string bat = process_text::batch_file_path(app_path, base);
    int f = rt::file_open(bat, rt::FileMode::write_replace);
    rt::file_write_line(f, process_text::batch_line(ansi(rt::system_program(L"tasklist.exe")),
                                                    process_text::list_file_path(app_path, base)));
    rt::file_close(f);
    batches.push_back(wide(bat));
  }
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (const std::wstring& bat : batches) {
      if (!run_batch_and_wait(bat)) return 1;
    }
    floors.push_back(seconds_since(start));
  }

  double fixed = patrol(fixed_pause);
  if (fixed < 0) return 1;

  double patrol_s = median(patrols), floor_s = median(floors);
  std::printf("patrol_s: %.3f\n", patrol_s);
  std::printf("floor_s: %.3f\n", floor_s);
  std::printf("patrol_vs_floor: %.3f\n", patrol_s / floor_s);
  std::printf("fixed_pause_patrol_s: %.3f\n", fixed);
  std::printf("patrol_vs_fixed_pause: %.3f\n", patrol_s / fixed);
  return 0;
}

}  // namespace

int main() {
  if (pump_exe().empty()) {
    std::fprintf(stderr, "fixture program pump.exe not found beside the benchmark\n");
    return 1;
  }
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path root = fs::path(temp) / (L"ostr-bench-" + unique_stem(L""));
  fs::create_directories(root);
  int rc = 1;
  try {
    rc = measure(root);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  // Every program of the benchmark lives under root.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root / L"apps", ec)) kill_all(e.path().filename().wstring());
  fs::remove_all(root, ec);
  std::fflush(stdout);
  return rc;
}
