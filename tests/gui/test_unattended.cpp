// A whole unattended run of the real application under Windows: the
// settings file on disk names a real program and restart times a few
// minutes ahead of a fast clock; the watchdog starts, patrols and starts the
// program, restarts it at its time, restarts itself in the same process and
// does not act a second time in that minute.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_loop.h"
#include "app/quenbrodal.h"
#include "gui/dialog_driver.h"
#include "runtime/rt_codepage.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_win.h"
#include "support/test_support.h"
#include "support/working_dir.h"
#include "watchdog/w_main.h"
#include "win/hold_support.h"
#include "win/process_support.h"

namespace {

struct Road {
  // The watchdog's clock starts `start_s` seconds after midnight of
  // 2024-03-05 and moves `step_s` seconds at each reading. A tick reads it
  // twice, so every minute gets the same number of ticks however slowly the
  // machine runs them: no minute is skipped because the test machine is busy.
  std::int64_t start_s = 0;
  int step_s = 15;
  std::int64_t reads = 0;
  std::string close_at = "0310";  // the test closes the window in this minute
  ULONGLONG started_ms = 0;
  std::wstring image;
  std::string ini;
  int startups = 0;
  HWND window = nullptr;
  WMain* w_main = nullptr;
  std::vector<std::string> log;  // what the test saw, for a failure's message
  bool gave_up = false;
  std::string last_lasttime;
  std::vector<DWORD> pids_seen;
  int most_copies = 0;
  std::vector<std::string> startup_minutes;
  std::function<void(const std::string& minute)> each_look;  // what a test adds to each look
  bool file_held = false;  // another program holds the settings file
};

Road* road = nullptr;

rt::DateTime fake_at(std::int64_t seconds) {
  return rt::DateTime{rt::make_date(2024, 3, 5), rt::make_time(static_cast<int>(seconds / 3600),
                                                               static_cast<int>(seconds / 60 % 60),
                                                               static_cast<int>(seconds % 60))};
}

rt::DateTime fake_now() { return fake_at(road->start_s + ++road->reads * road->step_s); }

// The watchdog's current minute, without moving its clock.
std::string fake_minute() { return rt::text_format(fake_at(road->start_s + road->reads * road->step_s), "hhmm"); }

// Watches from a thread timer (it keeps running across the restarts) and
// closes the window once the clock has reached close_at.
void CALLBACK watch(HWND, UINT, UINT_PTR, DWORD) {
  auto pids = procsupport::pids_of(road->image);
  road->most_copies = std::max<int>(road->most_copies, static_cast<int>(pids.size()));
  for (DWORD pid : pids)
    if (std::find(road->pids_seen.begin(), road->pids_seen.end(), pid) == road->pids_seen.end())
      road->pids_seen.push_back(pid);
  if (road->each_look) road->each_look(fake_minute());
  // A read of a file that another program holds waits: not while it does.
  std::string lasttime = road->file_held ? road->last_lasttime : rt::profile_read(road->ini, "file_1", "lasttime", "");
  if (lasttime != road->last_lasttime) {
    road->last_lasttime = lasttime;
    road->log.push_back(fake_minute() + " lasttime " + lasttime);
  }
  bool late = GetTickCount64() - road->started_ms > 90000;
  if (fake_minute() >= road->close_at || late) {
    road->gave_up = late;
    if (road->window && IsWindow(road->window)) PostMessageW(road->window, WM_CLOSE, 0, 0);
  }
}

// Runs the whole application in dir (its settings already there) under the
// road's clock until the clock reaches close_at; on_start runs after each
// start-up. Returns what the test saw, for failure messages.
std::string run_road(Road& r, const testsupport::TempDir& dir,
                     const std::function<void(quenbrodal&)>& on_start = {}) {
  road = &r;
  rt::clock_replace(fake_now);
  const std::string old_dir = testsupport::current_directory();
  EXPECT_TRUE(SetCurrentDirectoryA(dir.dir().c_str()));
  r.started_ms = GetTickCount64();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, watch);
  run_application([&](quenbrodal& app) {
    ++r.startups;
    r.window = app.w_main()->hwnd();
    r.w_main = app.w_main();
    r.startup_minutes.push_back(fake_minute());
    if (on_start) on_start(app);
  });
  KillTimer(nullptr, timer);
  SetCurrentDirectoryA(old_dir.c_str());
  rt::clock_replace(nullptr);
  road = nullptr;
  procsupport::kill_all(r.image);
  std::string seen;
  for (const auto& line : r.log) seen += line + "\n";
  for (const auto& m : r.startup_minutes) seen += "start-up at " + m + "\n";
  return seen;
}

// The road's program: a copy of the fixture program under a name no other
// test picks, in the road's folder.
std::filesystem::path road_program(Road& r, const testsupport::TempDir& dir, const std::wstring& pump,
                                   const wchar_t* stem) {
  r.image = procsupport::unique_stem(stem) + L".exe";
  std::filesystem::path program = dir.path() / r.image;
  std::filesystem::copy_file(pump, program);
  return program;
}

namespace fs = std::filesystem;

// A batch file of the fixture program: its path; the program's image name
// is the road's.
fs::path batch_row(Road& r, const testsupport::TempDir& dir, const wchar_t* stem) {
  const fs::path program = road_program(r, dir, procsupport::pump_exe(), stem);
  const fs::path batch = dir.path() / (procsupport::unique_stem(L"Feed") + L".bat");
  testsupport::write_bytes(batch, "@\"" + procsupport::ansi(program.wstring()) + "\"\r\n");
  return batch;
}

TEST(Unattended, PatrolRestartAndSelfRestartFromTheSettingsFile) {
  std::wstring pump = procsupport::pump_exe();
  ASSERT_FALSE(pump.empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road");
  Road r;
  // The open event's reading gives 02:59:50; then two ticks in each minute.
  r.start_s = 2 * 3600 + 59 * 60 + 35;
  std::filesystem::path program = road_program(r, dir, pump, L"Road");
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini,
                           "[Dog_system]\r\nretime_2=0308\r\nintertime=5\r\n"
                           "[Moni_list]\r\nfile_1=" +
                               procsupport::ansi(program.wstring()) +
                               "\r\n"
                               "[file_1]\r\nrestart3=0307\r\n");
  std::string seen = run_road(r, dir);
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

// The window's timer keeps running while a field's error box is open; a
// self-restart at that moment ends the box and restarts the application
// without touching a destroyed window.
Road* typing_road = nullptr;
void CALLBACK type_bad_time(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  WMain* w = typing_road->w_main;
  HWND edit = w->control("sle_restart_11");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t ch : std::wstring(L"99")) SendMessageW(edit, WM_CHAR, ch, 1);
  SetFocus(w->control("cb_1"));  // the box opens here and stays open
  typing_road->log.push_back(fake_minute() + " box closed");
}

TEST(Unattended, SelfRestartWhileAnErrorBoxIsOpen) {
  testsupport::TempDir dir("ostr road box");
  Road r;
  // From 03:07:30: the open event's reading gives 03:07:45, the first tick
  // 03:08, while the box typed at once is open.
  r.start_s = 3 * 3600 + 7 * 60 + 30;
  r.close_at = "0309";
  r.image = L"none.exe";
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini, "[Dog_system]\r\nretime_1=0308\r\n");
  typing_road = &r;
  // Leaves every box open; only a box still open after 20 s is cancelled.
  guitest::DialogDriver driver({[](HWND) {}, [](HWND) {}}, 20000);
  std::string seen = run_road(r, dir, [&](quenbrodal&) {
    if (r.startups == 1) SetTimer(nullptr, 0, 200, type_bad_time);
  });
  typing_road = nullptr;
  EXPECT_FALSE(driver.timed_out()) << "the restart closed the box\n" << seen;
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(driver.seen()[0].text, "99" + std::string(u8"输入的数据非时间值"));
  ASSERT_EQ(r.startups, 2) << seen;
  EXPECT_EQ(r.startup_minutes[1], "0308");
  EXPECT_FALSE(r.gave_up) << seen;
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log[0], "0308 box closed");
  EXPECT_EQ(rt::profile_read(r.ini, "Dog_system", "lastrestartime", ""), "0308");
  EXPECT_EQ(rt::profile_read(r.ini, "file_1", "restart1", "<none>"), "") << "the rejected text is not stored";
}

TEST(Unattended, ASettingsFileThatTakesNoWriteGivesOneSelfRestartAndOneProgramRestart) {
  std::wstring pump = procsupport::pump_exe();
  ASSERT_FALSE(pump.empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road ro");
  Road r;
  // Two ticks a minute from 03:06; the watchdog and the program are both due
  // at 03:08, and the tick that restarts the watchdog reads 03:08:00, so the
  // new run has ticks left in that minute.
  r.start_s = 3 * 3600 + 5 * 60 + 45;
  r.close_at = "0311";
  std::filesystem::path program = road_program(r, dir, pump, L"Ro");
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini, "[Dog_system]\r\nretime_1=0308\r\nintertime=30\r\n[Moni_list]\r\nfile_1=" +
                                      procsupport::ansi(program.wstring()) + "\r\n[file_1]\r\nrestart1=0308\r\n");
  const std::string before = testsupport::read_bytes(r.ini);
  const std::wstring ini_w = procsupport::wide(r.ini);
  ASSERT_TRUE(SetFileAttributesW(ini_w.c_str(), FILE_ATTRIBUTE_READONLY));
  DWORD first = procsupport::start_program(program.wstring());
  ASSERT_NE(first, 0u);

  guitest::DialogDriver driver({});  // the box that the file takes no write is closed at once
  std::string seen = run_road(r, dir);
  SetFileAttributesW(ini_w.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_FALSE(r.gave_up) << seen;
  EXPECT_EQ(testsupport::read_bytes(r.ini), before) << "the read-only file was written";
  ASSERT_EQ(r.startups, 2) << "one self-restart at 03:08\n" << seen;
  EXPECT_EQ(r.startup_minutes[1], "0308");
  // The program was running at the start and was restarted once: two PIDs.
  EXPECT_EQ(r.pids_seen.size(), 2u) << seen;
  EXPECT_EQ(r.most_copies, 1) << seen;
}

TEST(Unattended, ABatchFileRowRunsOnceAndItsRestartEndsWhatItStarted) {
  std::wstring pump = procsupport::pump_exe();
  ASSERT_FALSE(pump.empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road bat");
  Road r;
  // One tick a minute from 03:00: patrols at 03:06, 03:12 and 03:18 (after
  // the self-restart at 03:13, the next at 03:19 lies past the close), the
  // batch file's restart at 03:10. Row 2 names a file that is not there.
  r.start_s = 2 * 3600 + 59 * 60 + 30;
  r.step_s = 30;
  r.close_at = "0320";
  const std::filesystem::path batch = batch_row(r, dir, L"Bt");
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini, "[Dog_system]\r\nretime_3=0313\r\nintertime=5\r\n[Moni_list]\r\nfile_1=" +
                                      procsupport::ansi(batch.wstring()) + "\r\nfile_2=" + dir.file("gone.exe") +
                                      "\r\n[file_1]\r\nrestart2=0310\r\n[file_2]\r\nrestart1=0307\r\n");

  std::string seen = run_road(r, dir);

  EXPECT_FALSE(r.gave_up) << seen;
  ASSERT_EQ(r.startups, 2) << seen;
  // Started by the first patrol, restarted at 03:10, and never a second copy,
  // before the self-restart or after it.
  EXPECT_EQ(r.most_copies, 1) << seen;
  EXPECT_EQ(r.pids_seen.size(), 2u) << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "file_1", "lasttime", ""), "2024-03-05 03:10") << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "file_2", "lasttime", "<none>"), "<none>") << "a missing file is never started";
}

TEST(Unattended, ABatchFileRowWhoseFileIsAwayAtItsRestartMinuteKeepsRunning) {
  ASSERT_FALSE(procsupport::pump_exe().empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road away");
  Road r;
  // One tick a minute from 03:00: patrols at 03:06 and 03:12, the restart
  // at 03:10, while the file is renamed away from 03:08 to 03:11 (a drive
  // that is away, a file being replaced).
  r.start_s = 2 * 3600 + 59 * 60 + 30;
  r.step_s = 30;
  r.close_at = "0314";
  const fs::path batch = batch_row(r, dir, L"Aw");
  const fs::path away = batch.wstring() + L".away";
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini, "[Dog_system]\r\nintertime=5\r\n[Moni_list]\r\nfile_1=" +
                                      procsupport::ansi(batch.wstring()) + "\r\n[file_1]\r\nrestart1=0310\r\n");
  bool ran_after = false;
  r.each_look = [&](const std::string& minute) {
    std::error_code ec;
    if (minute >= "0308" && minute < "0311" && fs::exists(batch, ec)) {
      fs::rename(batch, away, ec);
      r.log.push_back(minute + " file away");
    } else if (minute >= "0311" && fs::exists(away, ec)) {
      fs::rename(away, batch, ec);
      r.log.push_back(minute + " file back");
    }
    // After the restart minute, before the next patrol could start it again.
    if (minute == "0311") ran_after = ran_after || !procsupport::pids_of(r.image).empty();
  };

  std::string seen = run_road(r, dir);

  EXPECT_FALSE(r.gave_up) << seen;
  EXPECT_TRUE(ran_after) << "the batch file's program did not outlive its restart minute\n" << seen;
  // Started once by the first patrol and neither ended nor started again.
  EXPECT_EQ(r.pids_seen.size(), 1u) << seen;
  EXPECT_EQ(r.most_copies, 1) << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "file_1", "lasttime", ""), "2024-03-05 03:06") << seen;
}

// Types a text into a field and leaves it, as a user does.
Road* typing_path_road = nullptr;
std::string typed_path;
void CALLBACK type_path(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  WMain* w = typing_path_road->w_main;
  HWND edit = w->control("sle_file_1");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t ch : procsupport::wide(typed_path)) SendMessageW(edit, WM_CHAR, ch, 1);
  SetFocus(w->control("cb_1"));
  typing_path_road->log.push_back(fake_minute() + " path typed");
}

TEST(Unattended, ABatchFileRowTypedWithBlanksRunsOnceAcrossASelfRestartAndItsRestartEndsIt) {
  ASSERT_FALSE(procsupport::pump_exe().empty()) << "the fixture program is not built";
  testsupport::TempDir dir("ostr road typed");
  Road r;
  // One tick a minute from 03:00: the path typed at once, with blanks
  // after it; the first patrol at 03:06, the self-restart at 03:08, the
  // row's restart at 03:11 and the new run's patrol at 03:14.
  r.start_s = 2 * 3600 + 59 * 60 + 30;
  r.step_s = 30;
  r.close_at = "0316";
  const fs::path batch = batch_row(r, dir, L"Ty");
  typed_path = procsupport::ansi(batch.wstring()) + "   ";
  r.ini = dir.file("velstrom.ini");
  testsupport::write_bytes(r.ini, "[Dog_system]\r\nretime_1=0308\r\nintertime=5\r\n[file_1]\r\nrestart1=0311\r\n");
  typing_path_road = &r;
  std::string seen = run_road(r, dir, [&](quenbrodal&) {
    if (r.startups == 1) SetTimer(nullptr, 0, 200, type_path);
  });
  typing_path_road = nullptr;

  EXPECT_FALSE(r.gave_up) << seen;
  ASSERT_EQ(r.startups, 2) << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "Moni_list", "file_1", ""), procsupport::ansi(batch.wstring()));
  // Started by the first patrol, ended and started again at 03:11 by the
  // new run, and never a second copy.
  EXPECT_EQ(r.most_copies, 1) << seen;
  EXPECT_EQ(r.pids_seen.size(), 2u) << seen;
  EXPECT_EQ(rt::profile_read(r.ini, "file_1", "lasttime", ""), "2024-03-05 03:11") << seen;
}

TEST(Unattended, ASettingsFileHeldOverASelfRestartIsLoadedOnceLetGo) {
  std::wstring pump = procsupport::pump_exe();
  ASSERT_FALSE(pump.empty()) << "the fixture program is not built";
  // Held from just before the self-restart: the old run's write of the
  // restart minute and the new run's reading both wait in vain, and the new
  // run shows its box. A few seconds more, or ten.
  for (DWORD hold_ms : {4500u, 10000u}) {
    SCOPED_TRACE(hold_ms);
    testsupport::TempDir dir("ostr road held");
    Road r;
    // As the first road: the first patrol at 03:05, the self-restart at 03:08.
    r.start_s = 2 * 3600 + 59 * 60 + 35;
    r.close_at = "0317";
    std::filesystem::path program = road_program(r, dir, pump, L"Hd");
    r.ini = dir.file("velstrom.ini");
    const std::string path = procsupport::ansi(program.wstring());
    testsupport::write_bytes(r.ini, "[Dog_system]\r\nretime_2=0308\r\nintertime=5\r\n[Moni_list]\r\nfile_1=" + path +
                                        "\r\n[file_1]\r\nrestart4=2300\r\n");
    std::unique_ptr<holdsupport::Holder> holder;
    ULONGLONG released_at = 0, loaded_at = 0;
    std::size_t pids_before_release = 0;
    bool running_at_release = true;
    r.each_look = [&](const std::string&) {
      const std::int64_t now_s = r.start_s + r.reads * r.step_s;
      if (!holder && now_s >= 3 * 3600 + 7 * 60 + 30) {
        procsupport::kill_all(r.image);  // so the new run has a program to start
        holder = std::make_unique<holdsupport::Holder>(procsupport::wide(r.ini), hold_ms);
        r.log.push_back("held at " + std::to_string(GetTickCount64() - r.started_ms) + " ms");
        r.file_held = true;
      }
      if (holder && !released_at && holder->wait_released(0)) {
        released_at = GetTickCount64();
        r.file_held = false;
        pids_before_release = r.pids_seen.size();
        running_at_release = !procsupport::pids_of(r.image).empty();
        r.log.push_back(fake_minute() + " let go at " + std::to_string(GetTickCount64() - r.started_ms) + " ms");
      }
      if (r.startups == 2 && !loaded_at && r.w_main && rt::control_text(r.w_main->control("sle_file_1")) == path)
        loaded_at = GetTickCount64();
    };
    guitest::DialogDriver driver({}, 120000);  // the box is dismissed at once
    std::string seen = run_road(r, dir, [&](quenbrodal&) {
      r.log.push_back("start-up done at " + std::to_string(GetTickCount64() - r.started_ms) + " ms, row 1 " +
                      rt::control_text(r.w_main->control("sle_file_1")) + ", boxes " + std::to_string(driver.seen().size()));
    });
    ASSERT_TRUE(holder && holder->held()) << seen;

    EXPECT_FALSE(r.gave_up) << seen;
    ASSERT_EQ(r.startups, 2) << "one self-restart, not another after the late loading\n" << seen;
    EXPECT_EQ(r.startup_minutes[1], "0308");
    ASSERT_EQ(driver.seen().size(), 1u) << "one box for the whole wait\n" << seen;
    EXPECT_EQ(driver.seen()[0].text, u8"无法读取设置文件" + rt::utf8_from_wide(procsupport::wide(r.ini)));
    ASSERT_NE(released_at, 0u) << seen;
    EXPECT_FALSE(running_at_release) << "nothing started while the file was held\n" << seen;
    ASSERT_NE(loaded_at, 0u) << "the stored values come once the file is let go\n" << seen;
    EXPECT_LE(loaded_at - released_at, 10000u) << seen;
    // The program, killed while the file was held, is started by the new
    // run's patrol: two PIDs in all, never two at once.
    EXPECT_EQ(pids_before_release, 1u) << seen;
    EXPECT_EQ(r.pids_seen.size(), 2u) << seen;
    EXPECT_EQ(r.most_copies, 1) << seen;
    EXPECT_GE(rt::profile_read(r.ini, "file_1", "lasttime", ""), "2024-03-05 03:10") << seen;
    EXPECT_EQ(rt::profile_read(r.ini, "Dog_system", "retime_2", ""), "0308") << "nothing lost";
    EXPECT_EQ(rt::profile_read(r.ini, "Moni_list", "file_1", ""), path);
    EXPECT_EQ(rt::profile_read(r.ini, "file_1", "restart4", ""), "2300");
  }
}

}  // namespace
