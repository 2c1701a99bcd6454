// A whole unattended run of the real application under Windows: the
// settings file on disk names a real program and restart times a few
// minutes ahead of a fast clock; the watchdog starts, patrols and starts the
// program, restarts it at its time, restarts itself in the same process and
// does not act a second time in that minute.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_loop.h"
#include "app/quenbrodal.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_profile.h"
#include "support/test_support.h"
#include "watchdog/w_main.h"
#include "win/process_support.h"

namespace {

// The watchdog's clock runs this many times as fast as the real one, from
// 02:59:50: two ticks of the one-second timer fall in each of its minutes.
constexpr int kSpeed = 30;

struct Road {
  ULONGLONG started_ms = 0;
  std::wstring image;
  std::string ini;
  int startups = 0;
  HWND window = nullptr;
  std::vector<std::string> log;  // what the test saw, for a failure's message
  bool gave_up = false;
  std::string last_lasttime;
  std::vector<DWORD> pids_seen;
  int most_copies = 0;
  std::vector<std::string> startup_minutes;
};

Road* road = nullptr;

rt::DateTime fake_now() {
  ULONGLONG elapsed_ms = GetTickCount64() - road->started_ms;
  std::int64_t seconds = 2 * 3600 + 59 * 60 + 50 + static_cast<std::int64_t>(elapsed_ms) * kSpeed / 1000;
  return rt::DateTime{rt::make_date(2024, 3, 5), rt::make_time(static_cast<int>(seconds / 3600),
                                                               static_cast<int>(seconds / 60 % 60),
                                                               static_cast<int>(seconds % 60))};
}

std::string fake_minute() { return rt::text_format(fake_now(), "hhmm"); }

// Watches from a thread timer (it keeps running across the restarts) and
// closes the window once the clock has passed 03:09.
void CALLBACK watch(HWND, UINT, UINT_PTR, DWORD) {
  auto pids = procsupport::pids_of(road->image);
  road->most_copies = std::max<int>(road->most_copies, static_cast<int>(pids.size()));
  for (DWORD pid : pids)
    if (std::find(road->pids_seen.begin(), road->pids_seen.end(), pid) == road->pids_seen.end())
      road->pids_seen.push_back(pid);
  std::string lasttime = rt::profile_read(road->ini, "file_1", "lasttime", "");
  if (lasttime != road->last_lasttime) {
    road->last_lasttime = lasttime;
    road->log.push_back(fake_minute() + " lasttime " + lasttime);
  }
  bool late = GetTickCount64() - road->started_ms > 60000;
  if (fake_minute() >= "0310" || late) {
    road->gave_up = late;
    if (road->window && IsWindow(road->window)) PostMessageW(road->window, WM_CLOSE, 0, 0);
  }
}

TEST(Unattended, PatrolRestartAndSelfRestartFromTheSettingsFile) {
  std::wstring pump = procsupport::pump_exe();
  ASSERT_FALSE(pump.empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road");
  Road r;
  r.image = procsupport::unique_stem(L"Road") + L".exe";
  std::filesystem::path program = dir.path() / r.image;
  std::filesystem::copy_file(pump, program);
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini,
                           "[Dog_system]\r\nretime_2=0308\r\nintertime=5\r\n"
                           "[Moni_list]\r\nfile_1=" +
                               procsupport::ansi(program.wstring()) +
                               "\r\n"
                               "[file_1]\r\nrestart3=0307\r\n");
  road = &r;
  rt::clock_replace(fake_now);
  char old_dir[4096];
  GetCurrentDirectoryA(sizeof old_dir, old_dir);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.dir().c_str()));

  r.started_ms = GetTickCount64();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, watch);
  run_application([&](quenbrodal& app) {
    ++r.startups;
    r.window = app.w_main()->hwnd();
    r.startup_minutes.push_back(fake_minute());
  });
  KillTimer(nullptr, timer);

  SetCurrentDirectoryA(old_dir);
  rt::clock_replace(nullptr);
  road = nullptr;
  procsupport::kill_all(r.image);

  std::string seen;
  for (const auto& line : r.log) seen += line + "\n";
  EXPECT_FALSE(r.gave_up) << seen;
  // The start, the restart at 03:07, nothing more: one program, two PIDs.
  EXPECT_EQ(r.pids_seen.size(), 2u) << seen;
  EXPECT_EQ(r.most_copies, 1) << "never a second copy\n" << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "file_1", "lasttime", ""), "2024-03-05 03:07") << seen;
  ASSERT_GE(r.log.size(), 2u) << seen;
  EXPECT_EQ(r.log[0].substr(5), "lasttime 2024-03-05 03:05") << "the first patrol, six minutes after 02:59";
  // The self-restart at 03:08 reopened the window once, in this process.
  ASSERT_EQ(r.startups, 2) << seen;
  EXPECT_EQ(r.startup_minutes[1], "0308");
  EXPECT_EQ(rt::profile_read(r.ini, "Dog_system", "lastrestartime", ""), "0308");
  EXPECT_EQ(rt::profile_read(r.ini, "Dog_system", "intertime", ""), "5");
}

}  // namespace
