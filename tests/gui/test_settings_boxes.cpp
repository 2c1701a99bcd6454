// The real window against a settings file that Windows users have: one held
// open by another program, one that takes no write, and the boxes of the
// loading, which hold up nothing while they are open.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "bench/bench_support.h"
#include "gui/dialog_driver.h"
#include "gui/gui_support.h"
#include "gui/window_fixture.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_win.h"
#include "support/test_support.h"
#include "watchdog/w_main_scripts.h"
#include "watchdog/w_main_watchdog.h"
#include "win/folder_watch.h"
#include "win/hold_support.h"
#include "win/process_support.h"

namespace {

using guitest::DialogDriver;
using guitest::pump;
using guitest::pump_until;

const std::string kErrorTitle = u8"错误";
const std::string kNotRead = u8"无法读取设置文件";
const std::string kNotWritten = u8"无法写入设置文件";

class SettingsBoxes : public guitest::WindowTest {
 protected:
  void SetUp() override {
    // A folder named in Chinese: the boxes show its path as it is, whatever
    // the ANSI code page.
    folder = rt::wide_from_utf8(dir.dir()) + L"\x8BBE\x7F6E \x76D1\x63A7";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ini_w = folder + L"\\velstrom.ini";
    ini_utf8 = rt::utf8_from_wide(ini_w);
  }
  void TearDown() override {
    WindowTest::TearDown();
    SetFileAttributesW(ini_w.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ini_w.c_str());
    RemoveDirectoryW(folder.c_str());
  }

  // Opens the window on the folder, answering the boxes with the actions
  // given (OK for the others) and noting them.
  void open_window(std::vector<DialogDriver::Action> actions = {}, DWORD give_up_ms = 10000) {
    open_window_on(dir.dir(), ini_utf8, std::move(actions), give_up_ms);
  }
  void write_ini(const std::string& bytes) {
    FILE* f = _wfopen(ini_w.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string ini() {
    std::string out;
    FILE* f = _wfopen(ini_w.c_str(), L"rb");
    if (!f) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  void read_only(bool on) { SetFileAttributesW(ini_w.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL); }
  std::string text(const char* name) { return rt::control_text(w->control(name)); }

  testsupport::TempDir dir{"ostr settings"};
  std::wstring folder, ini_w;
  std::string ini_utf8;
};

TEST_F(SettingsBoxes, FileHeldByAnotherProgramAtOpening) {
  const std::string stored = "[Dog_system]\r\nretime_1=0300\r\n[Moni_list]\r\nfile_1= C:\\a.exe\r\n";
  // Let go within the wait: read at once, no box.
  write_ini(stored);
  {
    holdsupport::Holder holder(ini_w, 400);
    ASSERT_TRUE(holder.held());
    open_window();
  }
  EXPECT_TRUE(load_boxes.empty());
  EXPECT_EQ(text("sle_sys_restart1"), "0300");
  EXPECT_EQ(text("sle_file_1"), "C:\\a.exe");
  EXPECT_NE(ini(), stored) << "the loading wrote its keys back";
}

// A file held longer than the wait, by a backup or a scanner: one box, and
// once it is let go the loading runs as at any opening and the watch begins.
// A fast clock (a minute a reading) lets the first patrol come a few ticks
// after the loading.
std::int64_t g_minutes = 0;
rt::DateTime minute_a_reading() {
  std::int64_t m = 2 * 60 + ++g_minutes;
  return rt::DateTime{rt::make_date(2024, 3, 5), rt::make_time(static_cast<int>(m / 60 % 24), static_cast<int>(m % 60), 0)};
}

TEST_F(SettingsBoxes, FileHeldLongerThanTheWaitIsLoadedOnceLetGo) {
  std::wstring pump_exe = procsupport::pump_exe();
  ASSERT_FALSE(pump_exe.empty()) << "the fixture program is not built";
  struct Case {
    const char* what;
    DWORD hold_ms;
    bool box_left_open;  // the user does not answer it before the file is let go
  };
  const Case cases[] = {{"held 3 s, the box answered at once", 3000, false},
                        {"held 10 s, the box left open", 10000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring image = procsupport::unique_stem(L"Held") + L".exe";
    const std::wstring program = rt::wide_from_utf8(dir.dir()) + image;
    ASSERT_TRUE(CopyFileW(pump_exe.c_str(), program.c_str(), FALSE));
    procsupport::Sweeper sweeper;
    sweeper.watch(image);
    const std::string stored = "[Dog_system]\r\nretime_1=2300\r\nintertime=5\r\n[Moni_list]\r\nfile_1=" +
                               rt::ansi_from_wide(program) + "\r\n[file_1]\r\nrestart1=2200\r\n";
    write_ini(stored);
    g_minutes = 0;
    rt::clock_replace(minute_a_reading);
    folderwatch::FolderWatch changes(folder);
    ASSERT_TRUE(changes.watching());
    ULONGLONG let_go_at = 0;
    std::string shown_at_box = "<no box>";
    bool started_at_box = true;
    {
      holdsupport::Holder holder(ini_w, c.hold_ms);
      ASSERT_TRUE(holder.held());
      // The holder lets go hold_ms after it took the file, a little before now.
      let_go_at = GetTickCount64() + c.hold_ms - 100;
      const bool left_open = c.box_left_open;
      auto at_box = [&](HWND box) {
        shown_at_box = text("sle_file_1") + "|" + text("sle_sys_restart1");
        started_at_box = !procsupport::pids_of(image).empty();
        if (!left_open) PostMessageW(box, WM_COMMAND, IDOK, 0);
      };
      // A box left open is closed by the driver 14 s on, after the release.
      open_window({at_box}, c.box_left_open ? 14000 : 10000);
      ASSERT_TRUE(holder.wait_released(c.hold_ms + 5000));
    }
    const bool loaded = pump_until([&] { return text("sle_sys_restart1") == "2300"; }, w->hwnd(), 10000);
    const bool patrolled = pump_until([&] { return !procsupport::pids_of(image).empty(); }, w->hwnd(), 15000);
    pump_until([&] { return !rt::profile_read(ini_utf8, "file_1", "lasttime", "").empty(); }, w->hwnd(), 5000);
    rt::clock_replace(nullptr);

    ASSERT_EQ(load_boxes.size(), 1u) << "one box for the whole wait";
    EXPECT_EQ(load_boxes[0].text, kNotRead + ini_utf8);
    EXPECT_EQ(shown_at_box, "|") << "nothing loaded while the file was held";
    EXPECT_FALSE(started_at_box);
    EXPECT_TRUE(loaded) << "the stored values come once the file is let go";
    // The loading's one write tells when it ran.
    const auto writes = changes.of(L"velstrom.ini");
    ASSERT_FALSE(writes.empty());
    EXPECT_LE(writes.front().at_ms, let_go_at + 10000) << "the watch goes on within 10 s of the release";
    EXPECT_EQ(text("sle_file_1"), rt::ansi_from_wide(program));
    EXPECT_EQ(text("sle_restart_11"), "2200");
    EXPECT_EQ(text("sle_cha_intertime"), "5");
    EXPECT_EQ(w->state.is_process_restar[1][1], "2200");
    EXPECT_TRUE(patrolled) << "the missing program is started after the release";
    EXPECT_EQ(rt::profile_read(ini_utf8, "file_1", "lasttime", "").substr(0, 11), "2024-03-05 ");
    EXPECT_EQ(rt::profile_read(ini_utf8, "Dog_system", "retime_1", ""), "2300") << "nothing lost";
    EXPECT_EQ(rt::profile_read(ini_utf8, "file_1", "restart1", ""), "2200");
    EXPECT_TRUE(changes.of(L"velstrom.ini", let_go_at).empty()) << "nothing written while the file was held";
    EXPECT_TRUE(changes.of(L"velstrom.ini.tmp", let_go_at).empty()) << "nor tried";
    close_window();
    DeleteFileW(program.c_str());
  }
}

// The 44 keys of the fields and the interval, as a first start leaves them,
// with row 1's path given (wide, to be written in a Unicode form).
std::wstring all_keys(const std::wstring& path_1) {
  std::wstring t = L"[Dog_system]\r\nretime_1=\r\nretime_2=\r\nretime_3=\r\nretime_4=\r\nintertime=5\r\n[Moni_list]\r\n";
  for (int n = 1; n <= 8; ++n) t += L"file_" + std::to_wstring(n) + L"=" + (n == 1 ? path_1 : L"") + L"\r\n";
  for (int n = 1; n <= 8; ++n) t += L"[file_" + std::to_wstring(n) + L"]\r\nrestart1=\r\nrestart2=\r\nrestart3=\r\nrestart4=\r\n";
  return t;
}

TEST_F(SettingsBoxes, AProgramPathTheCodePageCannotHoldIsNeverRewritten) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs the Western code page, which cannot hold the Chinese path";
  const std::wstring path = L"C:\\\x6CF5\x7AD9 \x4E8C\x53F7.exe";
  struct Encoding {
    const char* what;
    std::string bytes;
  };
  std::string utf16 = "\xFF\xFE";
  for (wchar_t u : L"; \x8BBE\x7F6E\r\n" + all_keys(path)) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  const Encoding encodings[] = {{"UTF-16 LE", utf16},
                                {"UTF-8 with its mark", "\xEF\xBB\xBF" + rt::utf8_from_wide(all_keys(path))}};
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.what);
    write_ini(e.bytes);
    g_minutes = 0;
    rt::clock_replace(minute_a_reading);
    open_window();
    const std::string load_minute = w->state.is_dog_lastcha;
    // The first patrol asks for the row's program (which its ANSI path cannot
    // name, as before) and moves the patrol's minute on.
    const bool patrolled = pump_until([&] { return w->state.is_dog_lastcha != load_minute; }, w->hwnd(), 15000);
    rt::clock_replace(nullptr);
    EXPECT_TRUE(patrolled);
    EXPECT_TRUE(load_boxes.empty());
    EXPECT_EQ(text("sle_file_1"), "C:\\?? ??.exe") << "the row holds what the code page makes of it";
    EXPECT_EQ(ini(), e.bytes) << "the path stays as the user wrote it, byte for byte";
    close_window();
  }
}

TEST_F(SettingsBoxes, AFirstStartReplacesTheFileOnce) {
  struct Case {
    const char* what;
    bool file_there;
    std::string before;
  };
  const Case cases[] = {{"no file yet", false, ""},
                        {"an old file without the 44 keys", true, "; mine\r\n[Dog_system]\r\nintertime=30\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(ini_w.c_str());
    if (c.file_there) write_ini(c.before);
    {
      folderwatch::FolderWatch changes(folder);
      ASSERT_TRUE(changes.watching());
      open_window();
      ASSERT_TRUE(pump_until([&] { return !text("st_system_time").empty(); }, w->hwnd(), 5000)) << "the timer runs";
      EXPECT_EQ(changes.replacements_of(L"velstrom.ini"), 1) << "the loading's keys reach the file as one write";
      EXPECT_TRUE(load_boxes.empty());
    }
    // Every key where the writes one by one put it.
    std::string expected = c.before;
    const std::string scratch = dir.file("one by one.ini");
    testsupport::write_bytes(scratch, expected);
    if (!c.file_there) DeleteFileA(scratch.c_str());
    for (int k = 1; k <= 4; ++k) rt::profile_write(scratch, "Dog_system", "retime_" + std::to_string(k), "");
    for (int n = 1; n <= 8; ++n) {
      rt::profile_write(scratch, "Moni_list", "file_" + std::to_string(n), "");
      for (int k = 1; k <= 4; ++k) rt::profile_write(scratch, "file_" + std::to_string(n), "restart" + std::to_string(k), "");
    }
    EXPECT_EQ(ini(), testsupport::read_bytes(scratch));
    DeleteFileA(scratch.c_str());
    close_window();
  }
}

TEST_F(SettingsBoxes, AFirstStartKilledBeforeItsWriteLeavesTheOldFile) {
  std::wstring exe = procsupport::build_file(L"app\\ostrevane.exe");
  if (exe.empty()) exe = procsupport::build_file(L"..\\app\\ostrevane.exe");
  ASSERT_FALSE(exe.empty()) << "the watchdog is not built";
  // An old file with a 20 MB log pasted in and none of the 44 keys: long
  // enough a loading that kills land inside it.
  std::string old = "[Dog_system]\r\nintertime=30\r\n[Moni_list]\r\n";
  old.reserve(21u << 20);
  for (int i = 0; old.size() < (20u << 20); ++i)
    old += "2024-05-01 03:00:" + std::to_string(i % 60) + " pump[" + std::to_string(i) + "] state=running\r\n";
  auto start = [&](PROCESS_INFORMATION& pi) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring line = L"\"" + exe + L"\"";
    return CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != 0;
  };
  auto end = [](PROCESS_INFORMATION& pi) {
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  };
  // What a whole first start leaves.
  write_ini(old);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(start(pi));
  const bool ran = pump_until([&] { return benchsupport::window_of(pi.dwProcessId, benchsupport::watchdog_title()) != nullptr; },
                              nullptr, 60000);
  end(pi);
  ASSERT_TRUE(ran);
  const std::string whole = ini();
  ASSERT_NE(whole, old);
  int inside_loading = 0;
  for (DWORD delay : {100u, 300u, 500u, 700u, 900u, 1200u, 1600u}) {
    SCOPED_TRACE(delay);
    write_ini(old);
    ASSERT_TRUE(start(pi));
    Sleep(delay);
    const bool shown = benchsupport::window_of(pi.dwProcessId, benchsupport::watchdog_title()) != nullptr;
    end(pi);
    if (!shown) ++inside_loading;
    const std::string left = ini();
    EXPECT_TRUE(left == old || left == whole) << "a kill left " << left.size() << " bytes, neither the old file ("
                                              << old.size() << ") nor the whole first start (" << whole.size() << ")";
    if (shown) EXPECT_EQ(left, whole);
    DeleteFileW((ini_w + L".tmp").c_str());
  }
  EXPECT_GT(inside_loading, 0) << "no kill came before the window was shown";
}

TEST_F(SettingsBoxes, TypedValueThatTheFileDoesNotTake) {
  open_window();  // a first start: the 44 keys
  close_window();
  read_only(true);
  const std::string before = ini();
  open_window();
  EXPECT_TRUE(load_boxes.empty()) << "the stored values need no write";
  struct Case {
    const char* field;
    std::wstring typed;
  };
  const Case cases[] = {{"sle_restart_11", L"0700"}, {"sle_cha_intertime", L"30"}, {"sle_file_2", L"C:\\x.exe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    DialogDriver driver({});
    guitest::retype(w->control(c.field), c.typed);
    SetFocus(w->control("cb_1"));
    pump(w->hwnd());
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].caption, kErrorTitle);
    EXPECT_EQ(driver.seen()[0].text, kNotWritten + ini_utf8);
    EXPECT_EQ(driver.seen()[0].owner, w->hwnd()) << "owned by the main window";
  }
  EXPECT_EQ(ini(), before);
  // In force for this run all the same.
  EXPECT_EQ(w->state.is_process_restar[1][1], "0700");
  EXPECT_EQ(w->state.ii_dog_cha, 30);
  EXPECT_EQ(w->state.is_process[2], "C:\\x.exe");
}

TEST_F(SettingsBoxes, OneBoxForAnOpeningWhoseWritesAllFail) {
  // A file that holds none of the 44 keys and takes no write: the first
  // failed write gives the one box, before the box of a bad stored time.
  write_ini("[Dog_system]\r\nretime_3=2500\r\n");
  read_only(true);
  open_window();
  ASSERT_EQ(load_boxes.size(), 2u);
  EXPECT_EQ(load_boxes[0].text, kNotWritten + ini_utf8);
  EXPECT_EQ(load_boxes[1].text, "2500" + std::string(reason_not_time));
  for (const auto& b : load_boxes) EXPECT_EQ(b.owner, w->hwnd());
  EXPECT_EQ(ini(), "[Dog_system]\r\nretime_3=2500\r\n");
}

// The real window's loading, over the real settings file and boxes, with one
// control that a runtime error makes unreachable.
class LoadingThatFails final : public WMain, private ScriptHost {
 public:
  LoadingThatFails(std::string ini, std::string fails_at) : ini_(std::move(ini)), fails_at_(std::move(fails_at)) {}
  int ticks = 0;
  std::vector<std::string> errors;
  void ev_open() override { w_main_open_event(state, *this); }
  void ev_timer() override { ++ticks; }

 protected:
  void report_error(const std::exception& e) override { errors.push_back(e.what()); }

 private:
  std::string text(const std::string& c) override {
    if (c == fails_at_) throw rt::RuntimeError("no control " + c);
    return rt::control_text(control(c));
  }
  void set_text(const std::string& c, const std::string& t) override { rt::control_set_text(control(c), t); }
  void error_box(const std::string& entered, const std::string& reason) override {
    rt::error_box(hwnd(), rt::wide_from_ansi(entered) + rt::wide_from_utf8(reason));
  }
  void file_error_box(const std::string& reason) override {
    rt::error_box(hwnd(), rt::wide_from_utf8(reason) + rt::wide_from_utf8(ini_));
  }
  std::string profile_read(const std::string& s, const std::string& k) override { return view_->read(s, k, ""); }
  bool profile_save(const std::string& s, const std::string& k, const std::string& v) override {
    return view_->write(s, k, v);
  }
  std::string find_process(const std::string&) override { return ""; }
  void timer_set(double seconds) override { SetTimer(hwnd(), 1, static_cast<UINT>(seconds * 1000), nullptr); }
  bool loading_begin(bool wait_if_held) override {
    view_ = std::make_unique<rt::ProfileFile>(ini_, wait_if_held);
    return view_->state() != rt::ProfileFile::State::unreadable;
  }
  bool loading_end() override {
    bool written = view_->commit();
    view_.reset();
    return written;
  }
  void loading_wait(double seconds) override { timer_set(seconds); }
  bool window_running() override { return hwnd() && IsWindow(hwnd()); }
  std::string handed_self_restart_minute() override { return std::string(); }

  std::string ini_, fails_at_;
  std::unique_ptr<rt::ProfileFile> view_;
};

TEST_F(SettingsBoxes, ARuntimeErrorEndingTheLoadingStillShowsItsBoxesAndStartsNoTimer) {
  // Two bad stored times before the error, one after it.
  const std::string stored = "[Dog_system]\r\nretime_3=2500\r\n[file_2]\r\nrestart1=99\r\n[file_5]\r\nrestart1=77\r\n";
  write_ini(stored);
  DialogDriver driver({});
  LoadingThatFails window(ini_utf8, "sle_restart_31");
  window.open();  // the error ends the open event, and with it the window
  pump();
  ASSERT_EQ(driver.seen().size(), 2u);
  EXPECT_EQ(driver.seen()[0].text, "2500" + std::string(reason_not_time));
  EXPECT_EQ(driver.seen()[1].text, "99" + std::string(reason_not_time));
  EXPECT_EQ(window.errors, std::vector<std::string>{"no control sle_restart_31"});
  pump_until([] { return false; }, nullptr, 1500);
  EXPECT_EQ(window.ticks, 0) << "no timer after a loading that an error ended";
  // What the scripts wrote before the error reached the file, in one write.
  EXPECT_EQ(rt::profile_read(ini_utf8, "Moni_list", "file_2", "<none>"), "");
  EXPECT_EQ(rt::profile_read(ini_utf8, "file_3", "restart1", "<none>"), "<none>");
  EXPECT_EQ(rt::profile_read(ini_utf8, "file_5", "restart1", ""), "77");
  window.close();
}

// A box of the loading stays open while the patrol starts a program that
// is not running.
struct Watch {
  std::wstring image;
  HWND box = nullptr;
  bool started_while_open = false;
  ULONGLONG until = 0;
};
Watch* g_watch = nullptr;
std::int64_t g_reads = 0;

rt::DateTime fake_now() {
  // From 02:59:35, 15 s a reading: a tick reads twice, so a minute takes two.
  std::int64_t s = 2 * 3600 + 59 * 60 + 35 + ++g_reads * 15;
  return rt::DateTime{rt::make_date(2024, 3, 5), rt::make_time(static_cast<int>(s / 3600 % 24),
                                                               static_cast<int>(s / 60 % 60), static_cast<int>(s % 60))};
}

void CALLBACK look_for_program(HWND, UINT, UINT_PTR id, DWORD) {
  Watch& wt = *g_watch;
  bool running = !procsupport::pids_of(wt.image).empty();
  if (running || GetTickCount64() > wt.until) {
    KillTimer(nullptr, id);
    wt.started_while_open = running && IsWindow(wt.box) && IsWindowVisible(wt.box);
    PostMessageW(wt.box, WM_COMMAND, IDOK, 0);
  }
}

TEST_F(SettingsBoxes, PatrolStartsAProgramWhileABoxOfTheLoadingIsOpen) {
  std::wstring pump_exe = procsupport::pump_exe();
  ASSERT_FALSE(pump_exe.empty()) << "the fixture program is not built";
  Watch wt;
  wt.image = procsupport::unique_stem(L"Boxed") + L".exe";
  // The program in a folder the ANSI code page can name, as its path is kept.
  std::wstring program = rt::wide_from_utf8(dir.dir()) + wt.image;
  ASSERT_TRUE(CopyFileW(pump_exe.c_str(), program.c_str(), FALSE));
  procsupport::Sweeper sweeper;
  sweeper.watch(wt.image);
  write_ini("[Dog_system]\r\nretime_3=2500\r\nintertime=5\r\n[Moni_list]\r\nfile_1=" + rt::ansi_from_wide(program) +
            "\r\n");
  g_watch = &wt;
  g_reads = 0;
  rt::clock_replace(fake_now);
  open_window({[](HWND box) {
                g_watch->box = box;
                g_watch->until = GetTickCount64() + 40000;
                SetTimer(nullptr, 0, 100, look_for_program);
              }},
              60000);
  rt::clock_replace(nullptr);
  g_watch = nullptr;
  DeleteFileW(program.c_str());  // fails while it runs; the sweeper ends it first
  ASSERT_EQ(load_boxes.size(), 1u);
  EXPECT_EQ(load_boxes[0].text, "2500" + std::string(reason_not_time));
  EXPECT_EQ(load_boxes[0].owner, w->hwnd()) << "owned by the main window, though it is not shown yet";
  EXPECT_FALSE(driver_timed_out);
  EXPECT_TRUE(wt.started_while_open) << "the patrol ran while the box was open";
  EXPECT_EQ(rt::profile_read(ini_utf8, "file_1", "lasttime", "").substr(0, 11), "2024-03-05 ");
}

}  // namespace
