// The watchdog's real window under Windows: every field checks and saves
// itself as the user leaves it, and every opening loads the window from the
// settings file on disk through the same scripts.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "gui/dialog_driver.h"
#include "gui/gui_support.h"
#include "gui/window_fixture.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_win.h"
#include "support/test_support.h"
#include "support/working_dir.h"
#include "watchdog/w_main_layout.h"
#include "watchdog/w_main_watchdog.h"

namespace {

using guitest::DialogDriver;
using guitest::pump;
using guitest::pump_until;

// The expected box text is the rejected entry followed by this message, as in "2500" + kNotTime.
const std::string kNotTime = u8"输入的数据非时间值";
const std::string kBadInterval = u8"输入的间隔数据不在5-999之间";
const std::string kErrorTitle = u8"错误";

// Works on a velstrom.ini in the test's own folder. A test that needs stored values calls
// write_ini before open_window, because the window reads the file as it opens. After that, ini()
// gives the raw bytes and stored() a single key, while text() shows what the user would see and
// w->state what the watchdog works with.
class Fields : public guitest::WindowTest {
 protected:
  // Opens the window on the test's folder, answering every box it shows
  // with OK and noting it.
  void open_window() { open_window_on(dir.dir(), dir.file("velstrom.ini")); }
  void write_ini(const std::string& text) { testsupport::write_bytes(dir.file("velstrom.ini"), text); }
  std::string ini() { return testsupport::read_bytes(dir.file("velstrom.ini")); }
  std::string stored(const char* section, const char* key) { return rt::profile_read(gs_ini, section, key, "<none>"); }
  HWND c(const char* name) { return w->control(name); }
  std::string text(const char* name) { return rt::control_text(c(name)); }

  // Types into a field and leaves it (by moving the focus, or by Enter);
  // returns the boxes its script showed.
  std::vector<DialogDriver::Seen> edit(const char* field, const std::string& typed, bool by_enter = false) {
    // Created before the typing so that every box the field's script shows is noted. It has no
    // scripted actions of its own.
    DialogDriver driver({}, 10000);
    guitest::retype(c(field), rt::wide_from_ansi(typed));
    if (by_enter) {
      // Here Enter alone has to finish the edit, so the helper does not move the focus.
      EXPECT_TRUE(guitest::press_key(w->hwnd(), VK_RETURN));
    } else {
      SetFocus(c("cb_1"));
    }
    // Messages still waiting are handled first, so that the boxes and the file are read after the
    // script has finished.
    pump(w->hwnd());
    std::vector<DialogDriver::Seen> boxes = driver.seen();
    std::string file = ini();
    // Back into the field and out again: a finished edit runs once only,
    // and it has run already when the edit finished.
    SetFocus(c(field));
    // The second visit changes no text, so it must add no box and leave the file byte for byte the
    // same.
    SetFocus(c("cb_1"));
    pump(w->hwnd());
    EXPECT_EQ(driver.seen().size(), boxes.size());
    EXPECT_EQ(ini(), file);
    return boxes;
  }

  // A new fixture is built for each test, so no test finds settings left by another.
  testsupport::TempDir dir{"ostr fields"};
};

TEST_F(Fields, FirstStartWritesTheEmptyKeysAndShowsNoBox) {
  open_window();
  EXPECT_TRUE(load_boxes.empty());
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(stored("Dog_system", ("retime_" + std::to_string(k)).c_str()), "");
  // Each row has five empty keys, its path and four times. Eight rows make 40, and the four system
  // times bring the total to 44. The ten sections are Dog_system, Moni_list and file_1 to file_8.
  for (int n = 1; n <= 8; ++n) {
    std::string section = "file_" + std::to_string(n);
    EXPECT_EQ(stored("Moni_list", section.c_str()), "");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(stored(section.c_str(), ("restart" + std::to_string(k)).c_str()), "");
    EXPECT_EQ(stored(section.c_str(), "lasttime"), "<none>");
  }
  EXPECT_EQ(stored("Dog_system", "intertime"), "<none>");
  EXPECT_EQ(stored("Dog_system", "lastrestartime"), "<none>");
  // 44 keys, ten section lines.
  std::string file = ini();
  int lines = 0;
  // Adds 1 for each line feed. Blank lines would count too, so the file must have none.
  for (char ch : file) lines += ch == '\n';
  EXPECT_EQ(lines, 44 + 10) << file;

  // Every field and display box is empty, the interval field too.
  for (const auto& row : layout::controls()) {
    std::string name(row.name);
    // rfind with position 0 matches only at the start of the name, which makes it a test for a
    // prefix.
    if (row.kind == layout::Kind::sle || name.rfind("st_restart_", 0) == 0 || name == "st_sys_lastrestart_time") {
      EXPECT_EQ(text(name.c_str()), "") << name;
    }
  }
  // An interval of 5 is in force although the field is empty and no key is stored.
  EXPECT_EQ(w->state.ii_dog_cha, 5);
  // The timer runs: the clock shows up.
  EXPECT_TRUE(pump_until([&] { return !text("st_system_time").empty(); }, w->hwnd(), 3000));
  EXPECT_EQ(text("st_system_time").size(), 19u);
}

TEST_F(Fields, StoredValuesLoadThroughTheScripts) {
  // Mixes good values with two bad times, one among the system times and one in row 2, to show
  // that a bad value does not stop the rest from loading.
  write_ini(
      "; kept as it is\r\n"
      "[Dog_system]\r\nretime_1=0300\r\nretime_3=2500\r\nintertime=30\r\nlastrestartime=0300\r\n"
      "[Moni_list]\r\nfile_5=D:\\Apps\\Pump.exe\r\n"
      "[file_2]\r\nrestart1=99\r\n"
      "[file_5]\r\nrestart2=0705\r\nlasttime=2024-05-01 03:00\r\n");
  open_window();
  // The order matters below: the system times are checked before those of the rows. The count is
  // asserted because both boxes are then read by index.
  ASSERT_EQ(load_boxes.size(), 2u);
  EXPECT_EQ(load_boxes[0].caption, kErrorTitle);
  EXPECT_EQ(load_boxes[0].text, "2500" + kNotTime);
  EXPECT_EQ(load_boxes[1].text, "99" + kNotTime);
  EXPECT_EQ(text("sle_sys_restart3"), "");
  EXPECT_EQ(text("sle_restart_21"), "");
  EXPECT_EQ(stored("Dog_system", "retime_3"), "2500") << "a rejected value stays stored";
  EXPECT_EQ(stored("file_2", "restart1"), "99");
  EXPECT_EQ(text("sle_sys_restart1"), "0300");
  EXPECT_EQ(text("sle_file_5"), "D:\\Apps\\Pump.exe");
  EXPECT_EQ(w->state.is_process[5], "D:\\Apps\\Pump.exe");
  // The first index is the row and the second the time within it, both counted from 1. The control
  // names follow the same order, so sle_restart_21 is row 2, time 1.
  EXPECT_EQ(w->state.is_process_restar[5][2], "0705");
  EXPECT_EQ(text("sle_cha_intertime"), "30");
  EXPECT_EQ(w->state.ii_dog_cha, 30) << "the stored interval is in force";
  EXPECT_EQ(text("st_sys_lastrestart_time"), "0300");
  EXPECT_EQ(text("st_restart_5time"), "2024-05-01 03:00");
  EXPECT_EQ(w->state.is_process_lasthhmm[5], "202405010300");  // the full minute of the stored last start
  // The comment line must still be the very start of the file after the window has loaded.
  EXPECT_EQ(ini().rfind("; kept as it is\r\n", 0), 0u);
}

TEST_F(Fields, BadStoredIntervalIsShownButNotInForceAndNotRewritten) {
  // One value below 5, one that is not a number and one above 999.
  const char* cases[] = {"2", "abc", "1000"};
  for (const char* v : cases) {
    SCOPED_TRACE(v);
    write_ini(std::string("[Dog_system]\r\nintertime=") + v + "\r\n");
    open_window();
    // A bad interval loads without a box, unlike a bad time in the file and unlike the same
    // interval typed by the user.
    EXPECT_TRUE(load_boxes.empty());
    EXPECT_EQ(text("sle_cha_intertime"), v);
    EXPECT_EQ(w->state.ii_dog_cha, 5);
    EXPECT_EQ(stored("Dog_system", "intertime"), v);
    // Closed here so that the next value is read by a newly opened window.
    close_window();
  }
}

TEST_F(Fields, TypedEntriesAreCheckedAndSaved) {
  struct Case {
    const char* field;
    std::string typed;
    // The typed text stands in front of the message, except for sle_restart_22, whose box holds
    // the message alone.
    std::string box;  // "" when accepted
    const char* section;
    const char* key;
    std::string stored;  // afterwards
    // Can differ from what is stored: sle_file_3 keeps its outer blanks on screen, while the file
    // gets the path without them.
    std::string shown;   // the field's text afterwards
    bool by_enter;
  };
  const Case cases[] = {
      {"sle_restart_53", "0830", "", "file_5", "restart3", "0830", "0830", false},
      {"sle_restart_11", "930", "930" + kNotTime, "file_1", "restart1", "", "", false},
      {"sle_restart_22", "930", kNotTime, "file_2", "restart2", "", "", false},
      {"sle_restart_84", "2400", "2400" + kNotTime, "file_8", "restart4", "", "", true},
      {"sle_sys_restart1", "0300", "", "Dog_system", "retime_1", "0300", "0300", true},
      {"sle_restart_31", "    ", "", "file_3", "restart1", "", "    ", false},
      {"sle_cha_intertime", "4", "4" + kBadInterval, "Dog_system", "intertime", "<none>", "10", false},
      {"sle_cha_intertime", "", kBadInterval, "Dog_system", "intertime", "<none>", "10", false},
      {"sle_cha_intertime", "30", "", "Dog_system", "intertime", "30", "30", true},
      {"sle_file_3", "  C:\\Program Files\\p.exe ", "", "Moni_list", "file_3", "C:\\Program Files\\p.exe",
       "  C:\\Program Files\\p.exe ", false},
  };
  open_window();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " <- '" + k.typed + "'");
    auto boxes = edit(k.field, k.typed, k.by_enter);
    if (k.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u) << "one box per finished edit";
      EXPECT_EQ(boxes[0].caption, kErrorTitle);
      EXPECT_EQ(boxes[0].text, k.box);
    }
    EXPECT_EQ(stored(k.section, k.key), k.stored);
    EXPECT_EQ(text(k.field), k.shown);
  }
  EXPECT_EQ(w->state.ii_dog_cha, 30);
  EXPECT_EQ(w->state.is_process[3], "C:\\Program Files\\p.exe") << "the row works with the stored path";
  EXPECT_EQ(w->state.is_process_restar[5][3], "0830");
  // The four blanks are accepted and kept in the state, although the stored key reads back as
  // empty.
  EXPECT_EQ(w->state.is_process_restar[3][1], "    ");
  EXPECT_EQ(w->state.is_dog_restar[1], "0300");
}

TEST_F(Fields, RejectionPutsBackTheLastAcceptedText) {
  open_window();
  EXPECT_TRUE(edit("sle_restart_42", "0700").empty());
  // Two digits are no time. The field has an accepted text to return to here, where a rejected
  // first entry leaves it empty.
  auto boxes = edit("sle_restart_42", "07");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text("sle_restart_42"), "0700");
  EXPECT_EQ(stored("file_4", "restart2"), "0700");
  EXPECT_EQ(w->state.is_process_restar[4][2], "0700");
  // The shown "10" after a rejected interval is not in force.
  edit("sle_cha_intertime", "2");
  // The interval field does not go back to its earlier text, which was empty: it shows 10.
  EXPECT_EQ(text("sle_cha_intertime"), "10");
  EXPECT_EQ(w->state.ii_dog_cha, 5);
}

TEST_F(Fields, TextSetFromCodeRunsNoScript) {
  open_window();
  // Taken after opening, because opening itself writes the empty keys.
  std::string before = ini();
  // "99" would bring up a box and be replaced if the script ran, so the value is chosen to make an
  // unwanted run show.
  rt::control_set_text(c("sle_restart_12"), "99");
  rt::control_set_text(c("sle_file_2"), "C:\\new.exe");
  SetFocus(c("sle_restart_12"));
  SetFocus(c("sle_file_2"));
  SetFocus(c("cb_1"));
  pump(w->hwnd());
  EXPECT_EQ(ini(), before);
  EXPECT_EQ(w->state.is_process[2], "");
}

TEST_F(Fields, ClickOnRowOnesLastStartStoresIt) {
  // The stored time differs from the one set below, so the final check can pass only if the click
  // has saved the new text.
  write_ini("[file_1]\r\nlasttime=2024-05-01 03:00\r\n");
  open_window();
  HWND label = c("st_restart_1time");
  RECT r;
  GetClientRect(label, &r);
  // Mouse messages carry client coordinates, so the middle of the client area is a point inside
  // the label.
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  // The click goes where the user's would: a plain static passes it on.
  rt::control_set_text(label, " 2024-06-01 04:00 ");
  SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(label, WM_LBUTTONUP, 0, at);
  pump(w->hwnd());
  // The blanks set around the text are not stored.
  EXPECT_EQ(stored("file_1", "lasttime"), "2024-06-01 04:00");
}

TEST_F(Fields, ReopeningLoadsWhatWasTyped) {
  open_window();
  edit("sle_file_7", "C:\\tools\\pump.exe");
  edit("sle_restart_73", "2200");
  edit("sle_cha_intertime", "45");
  // The second window can know the values only from the file, which shows that each edit was saved
  // when it was made.
  close_window();
  open_window();
  EXPECT_TRUE(load_boxes.empty());
  EXPECT_EQ(text("sle_file_7"), "C:\\tools\\pump.exe");
  EXPECT_EQ(w->state.is_process[7], "C:\\tools\\pump.exe");
  EXPECT_EQ(w->state.is_process_restar[7][3], "2200");
  EXPECT_EQ(w->state.ii_dog_cha, 45);
}

TEST_F(Fields, BrowseButtonPutsTheChosenFileIntoItsRowAndSavesIt) {
  std::string program = dir.file("pick me.exe");
  // The file is only chosen and never run, so its content does not matter.
  testsupport::write_bytes(program, "MZ");
  open_window();
  const std::string before = testsupport::current_directory();
  {
    DialogDriver driver({guitest::choose_file(program)});
    // SendMessageW returns only after the button's script is done, dialog included, so the driver
    // must already be waiting.
    SendMessageW(c("cb_2"), BM_CLICK, 0, 0);
    pump(w->hwnd());
    ASSERT_EQ(driver.seen().size(), 1u);
  }
  EXPECT_EQ(text("sle_file_2"), program);
  EXPECT_EQ(stored("Moni_list", "file_2"), program);
  EXPECT_EQ(w->state.is_process[2], program);
  EXPECT_EQ(testsupport::current_directory(), before) << "the dialog must not move the working directory";

  // Cancel: the row keeps its path and saves it again.
  {
    DialogDriver driver({guitest::press(IDCANCEL)});
    SendMessageW(c("cb_2"), BM_CLICK, 0, 0);
    pump(w->hwnd());
  }
  // An empty result from the cancelled dialog must not replace the path chosen before.
  EXPECT_EQ(text("sle_file_2"), program);
  EXPECT_EQ(stored("Moni_list", "file_2"), program);
}

// The dialog has no owner: the window's timer keeps ticking while it is open.
std::string g_clock_at_open, g_clock_later;
HWND g_open_dialog = nullptr;
// Timer callbacks are plain functions and cannot capture, so the test passes them the window and
// the dialog through globals. This pointer does not own the window; it is valid only while the
// test's w is.
WatchdogWindow* g_window = nullptr;
void CALLBACK look_again(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed. The id comes from the call because SetTimer without a
  // window picks its own.
  KillTimer(nullptr, id);
  g_clock_later = rt::control_text(g_window->control("st_system_time"));
  // Cancelling lets the click in the test return.
  PostMessageW(g_open_dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(Fields, ClockRunsWhileTheFileDialogIsOpen) {
  open_window();
  // Waits for the first clock text, so that the value noted when the dialog opens is not empty.
  ASSERT_TRUE(pump_until([&] { return !text("st_system_time").empty(); }, w->hwnd(), 3000));
  g_window = w.get();
  DialogDriver driver({[](HWND dlg) {
    g_open_dialog = dlg;
    g_clock_at_open = rt::control_text(g_window->control("st_system_time"));
    // The delay gives the clock time to change. The timer belongs to the thread, and the dialog's
    // own message loop delivers it.
    SetTimer(nullptr, 0, 2200, look_again);
  }});
  SendMessageW(c("cb_5"), BM_CLICK, 0, 0);
  pump(w->hwnd());
  EXPECT_FALSE(g_clock_at_open.empty());
  // Two different texts show that the window's timer was served while the dialog was open.
  EXPECT_NE(g_clock_later, g_clock_at_open);
  EXPECT_TRUE(IsWindowEnabled(w->hwnd()));
  g_window = nullptr;
}

}  // namespace
