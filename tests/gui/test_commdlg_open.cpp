// The dialog object and its open-file dialog, with the real dialogs answered
// from inside the process, and the browse button's click end to end.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "commdlg/browse.h"
#include "commdlg/nvo_commdlg.h"
#include "gui/dialog_driver.h"
#include "gui/gui_support.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_win.h"
#include "support/test_support.h"
#include "support/working_dir.h"
#include "watchdog/w_main_watchdog.h"

namespace {

// Runs the open-file dialog and the browse button's click against real windows in the test's own
// process. A DialogDriver is built with its answers first, because opendialog and browse_clicked
// return only once their dialog has closed; the returned string, the object's fields and the
// driver's list of dialogs seen are then compared. RecordSpy and AllocFault reach into the dialog
// code from outside, to copy what the dialog is handed and to make a chosen allocation fail. The
// browse button is tried first on FakeRow, which logs what is done to it, then on a real
// WatchdogWindow with its settings file on disk.
constexpr int kFileTypeCombo = 0x470;  // the file dialog's file-type list

using guitest::AllocFault;
using guitest::browse_then_cancel;
using guitest::choose_file;
using guitest::DialogDriver;
using guitest::press;
using testsupport::current_directory;
using testsupport::InDirectory;
using testsupport::without_separator;

// A folder of the test's own with some files in it.
struct Folder {
  testsupport::TempDir tmp{"ostr dlg"};
  // Members are initialised in the order they are declared, so tmp has to stay above path. The
  // trailing separator is dropped so that make() can add exactly one, and so that path compares
  // equal to the object's pathname.
  std::string path = without_separator(tmp.path().string());
  std::string make(const std::string& name) {
    std::string full = path + "\\" + name;
    testsupport::write_bytes(full, "x");
    return full;
  }
};

// Files made in the root of the Windows drive for one test.
class RootFiles {
 public:
  // The first two characters of the Windows directory are the drive letter and its colon. drive_
  // therefore has no separator, and a test that wants the root itself appends one.
  explicit RootFiles(const std::vector<std::string>& names) {
    char windir[MAX_PATH] = {};
    GetWindowsDirectoryA(windir, MAX_PATH);
    drive_ = std::string(windir, 2);  // e.g. C:
    for (const auto& n : names) {
      std::string full = drive_ + "\\" + n;
      testsupport::write_bytes(full, "x");
      made_.push_back(full);
    }
  }
  ~RootFiles() {
    for (const auto& f : made_) DeleteFileA(f.c_str());
  }
  const std::string& drive() const { return drive_; }

 private:
  std::string drive_;
  std::vector<std::string> made_;
};

// What the dialog was handed, copied at the moment it was shown.
struct Handed {
  // Tells a hook that never ran from one that was handed empty strings.
  bool called = false;
  // Copying the structure copies its pointers, not the text they point to. That is why the three
  // strings below are held separately and only the plain values of record are compared afterwards.
  OPENFILENAMEA record{};
  std::string filter;  // the filter block up to its closing empty string
  std::string initialdir;
  std::string title;
};

// The hook is reached through a static function, so it is shared by the instances of nvo_commdlg:
// a second spy would replace the first, and whichever ended first would clear the hook for both.
// The Handed is captured by reference and has to outlive the spy, so declare it before.
class RecordSpy {
 public:
  explicit RecordSpy(Handed& out) {
    nvo_commdlg::test_hooks().before_file_dialog = [&out](const OPENFILENAMEA& ofn) {
      out.called = true;
      out.record = ofn;
      const char* p = ofn.lpstrFilter;
      std::size_t n = 0;
      while (p[n] != '\0' || p[n + 1] != '\0') ++n;  // up to the double NUL
      // The length is given because the block has NULs inside it. For "A\0*.a\0\0" the scan stops
      // at n = 5, the first of the two closing NULs, and 7 bytes are kept. An empty block stops at
      // n = 0 and keeps 2.
      out.filter.assign(p, n + 2);
      out.initialdir = ofn.lpstrInitialDir;
      out.title = ofn.lpstrTitle;
    };
  }
  ~RecordSpy() { nvo_commdlg::test_hooks().before_file_dialog = nullptr; }
  // A copy would clear the hook in its destructor while the first spy still counted on it.
  RecordSpy(const RecordSpy&) = delete;
  RecordSpy& operator=(const RecordSpy&) = delete;
};

// ---------------------------------------------------------------------------

TEST(DialogObject, NewInstanceStartValues) {
  nvo_commdlg d;
  EXPECT_EQ(d.flags, 0);
  EXPECT_EQ(d.hwndparent, nullptr);
  EXPECT_EQ(d.filter, "");
  EXPECT_EQ(d.filterindex, 1);
  EXPECT_EQ(d.initialdir, "");
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(d.filename, "");
  EXPECT_EQ(d.pathname, "");
  EXPECT_TRUE(d.files.empty());
  EXPECT_EQ(d.filecount, 0);
  EXPECT_EQ(d.frompage, 1);
  EXPECT_EQ(d.topage, 1);
  EXPECT_EQ(d.minpage, 1);
  EXPECT_EQ(d.maxpage, 0);
  EXPECT_EQ(d.copies, 1);
  EXPECT_EQ(d.rgbcolors, 0);
  EXPECT_EQ(d.fonttype, 0);
  EXPECT_EQ(d.sizemin, 0);
  EXPECT_EQ(d.sizemax, 0);
  EXPECT_EQ(d.facename, "");
  EXPECT_EQ(d.height, 0);
  EXPECT_EQ(d.weight, 0);
  EXPECT_FALSE(d.italic);
  EXPECT_FALSE(d.underline);
  EXPECT_FALSE(d.strikeout);
  EXPECT_EQ(d.bif_returnonlyfsdirs, 1u);
  EXPECT_FALSE(d.memoryerror);

  const CHOOSECOLORA& cc = d.istr_choosecolor;
  EXPECT_EQ(cc.lStructSize, sizeof(CHOOSECOLORA));
  // CC_RGBINIT makes the colour dialog start on rgbResult, so that field has to be filled before a
  // dialog is shown.
  EXPECT_EQ(cc.Flags, static_cast<DWORD>(CC_RGBINIT));
  EXPECT_EQ(cc.hwndOwner, nullptr);
  EXPECT_EQ(cc.hInstance, nullptr);
  EXPECT_EQ(cc.rgbResult, 0u);
  EXPECT_EQ(cc.lCustData, 0);
  EXPECT_EQ(cc.lpfnHook, nullptr);
  EXPECT_EQ(cc.lpTemplateName, nullptr);
  // The custom colours: 16 zero entries in a block of the object's own.
  ASSERT_EQ(cc.lpCustColors, d.ibl_customcolors.data());
  // 16 COLORREF values of 4 bytes each. The size also shows that the colours lie inside the object
  // itself and not behind a pointer, so lpCustColors points into its own instance.
  EXPECT_EQ(sizeof d.ibl_customcolors, 64u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(cc.lpCustColors[i], 0u) << i;
}

TEST(DialogObject, ConstantAliasesAndValues) {
  struct Case {
    const char* what;
    // The values are widened to one type so that a single loop can compare them.
    // simulated_fonttype goes through uint16_t first: the bits 0x8000 in a signed 16-bit type
    // would widen to -32768 and not to 32768.
    long long value;
    long long expected;
  };
  using c = nvo_commdlg;
  const Case cases[] = {
      {"cf_scriptsonly", c::cf_scriptsonly, 1024},
      {"cf_ansionly", c::cf_ansionly, 1024},
      {"cf_nooemfonts", c::cf_nooemfonts, 2048},
      {"cf_novectorfonts", c::cf_novectorfonts, 2048},
      {"pd_usedevmodecopies", c::pd_usedevmodecopies, 262144},
      {"pd_usedevmodecopiesandcollate", c::pd_usedevmodecopiesandcollate, 262144},
      {"printer_enum_favorite", c::printer_enum_favorite, 4},
      {"printer_enum_connections", c::printer_enum_connections, 4},
      {"psd_defaultminmargins", c::psd_defaultminmargins, 0},
      {"psd_inwininiintlmeasure", c::psd_inwininiintlmeasure, 0},
      {"simulated_fonttype (bits)", static_cast<std::uint16_t>(c::simulated_fonttype), 32768},
      {"dmpaper_user", c::dmpaper_user, 256},
      {"dmpaper_a3_extra_transverse", c::dmpaper_a3_extra_transverse, 68},
      {"ofn_allowmultiselect", c::ofn_allowmultiselect, 0x200},
      {"ofn_explorer", c::ofn_explorer, 0x80000},
      {"dm_out_default", c::dm_out_default, 1},
      {"lmem_zeroinit", c::lmem_zeroinit, 64},
      {"maxfiles * maxpathname", c::maxfiles * c::maxpathname, 26000},
  };
  for (const auto& k : cases) EXPECT_EQ(k.value, k.expected) << k.what;
}

// TABs become NULs and two more NULs are added, so the block is 2 bytes longer than the filter
// whatever it holds. Even an empty filter gives a properly closed list. The s suffix on the
// expected blocks keeps their embedded NULs, where a plain literal would be cut at the first one.
TEST(DialogObject, FilterBlock) {
  using namespace std::string_literals;
  struct Case {
    std::string filter, block;
  };
  const Case cases[] = {
      {"", "\0\0"s},
      {"A\t*.a\tB\t*.b", "A\0*.a\0B\0*.b\0\0"s},  // 11 bytes give 13
      {"Programs\t*.exe\t", "Programs\0*.exe\0\0\0"s},  // a TAB at the end: three NULs
      {"\t", "\0\0\0"s},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(nvo_commdlg::filter_block(k.filter), k.block) << k.filter;
    EXPECT_EQ(nvo_commdlg::filter_block(k.filter).size(), k.filter.size() + 2) << k.filter;
  }
}

// One byte of the block is kept for the NUL, so a block of 8 holds at most 7 characters and a
// block of 1 holds an empty string.
TEST(DialogObject, CopyIntoBlockNeverWritesPastTheBlock) {
  struct Case {
    std::size_t block_size;
    std::string text, kept;
  };
  const Case cases[] = {
      {8, "abc", "abc"},
      {8, "abcdefg", "abcdefg"},    // exactly fills the block with its NUL
      {8, "abcdefgh", "abcdefg"},   // one too many: cut
      {8, std::string(500, 'x'), std::string(7, 'x')},
      {1, "abc", ""},
  };
  for (const auto& k : cases) {
    std::vector<char> mem(k.block_size + 16, '#');  // guard bytes after the block
    nvo_commdlg::copy_into_block(mem.data(), k.block_size, k.text);
    EXPECT_EQ(std::string(mem.data()), k.kept) << k.text.size();
    // The memory starts out full of '#', so for "abc" in a block of 8 this shows that byte 7 was
    // written too, not just the NUL straight after the text.
    EXPECT_EQ(mem[k.block_size - 1], '\0') << "block ends with NUL";
    for (std::size_t i = k.block_size; i < mem.size(); ++i) ASSERT_EQ(mem[i], '#') << i;
  }
  // With a size of 0 there is no room even for the NUL. Working out size - 1 without a check would
  // wrap round to the largest size_t.
  char untouched = '#';
  nvo_commdlg::copy_into_block(&untouched, 0, "abc");
  EXPECT_EQ(untouched, '#');
}

// ---------------------------------------------------------------------------

TEST(OpenDialog, SingleFile) {
  Folder tools;
  std::string app = tools.make("app.exe");
  Handed handed;
  RecordSpy spy(handed);
  nvo_commdlg d;
  d.filter = "Programs\t*.exe\tAll files\t*.*";
  d.title = "Pick a program";
  std::string initstr = tools.path + "\\old.exe";  // a path field holds a file's path
  std::vector<std::string> file_types;
  // The list of file types is read before the file is chosen, while the dialog still has its
  // controls. file_types is captured by reference because the test reads it after the dialog has
  // gone.
  DialogDriver driver({[&file_types, app](HWND dlg) {
    file_types = guitest::combo_items(dlg, kFileTypeCombo);
    choose_file(app)(dlg);
  }});
  std::string got = d.opendialog(initstr);
  ASSERT_FALSE(driver.timed_out());
  ASSERT_EQ(driver.seen().size(), 1u);

  EXPECT_EQ(got, app);
  EXPECT_EQ(d.pathname, tools.path);
  EXPECT_EQ(d.filename, "app.exe");
  EXPECT_EQ(d.files, std::vector<std::string>{"app.exe"});
  EXPECT_EQ(d.filecount, 1);
  EXPECT_EQ(d.initialdir, initstr);
  EXPECT_FALSE(d.memoryerror);
  EXPECT_EQ(d.flags, 0) << "the caller's flag word stays as it was";

  // What the dialog was handed.
  ASSERT_TRUE(handed.called);
  EXPECT_EQ(handed.record.lStructSize, sizeof(OPENFILENAMEA));
  EXPECT_EQ(handed.record.hwndOwner, nullptr);
  // The same product, maxfiles * maxpathname, that the constants test pins at 26000.
  EXPECT_EQ(handed.record.nMaxFile, 26000u);
  EXPECT_EQ(handed.record.nMaxFileTitle, 260u);
  EXPECT_EQ(handed.record.nFilterIndex, 1u);
  // OFN_NOCHANGEDIR is in the record although d.flags is still 0: the flag is added on the way to
  // the dialog and not stored in the object.
  EXPECT_NE(handed.record.Flags & OFN_NOCHANGEDIR, 0u);
  // The filter has 28 characters and the block adds two NULs, which makes 30. Without the explicit
  // length the string would end after "Programs".
  EXPECT_EQ(handed.filter, std::string("Programs\0*.exe\0All files\0*.*\0\0", 30));
  EXPECT_EQ(handed.initialdir, initstr) << "the field's text reaches the dialog unchanged";
  EXPECT_EQ(handed.title, "Pick a program");
  // And what the user saw.
  EXPECT_EQ(driver.seen()[0].caption, "Pick a program");
  // The list shows the descriptions; the patterns paired with them stay hidden from the user.
  EXPECT_EQ(file_types, (std::vector<std::string>{"Programs", "All files"}));
}

TEST(OpenDialog, FileInTheRootOfADrive) {
  RootFiles root({"ostr_root_pick.txt"});
  nvo_commdlg d;
  DialogDriver driver({choose_file(root.drive() + "\\ostr_root_pick.txt")});
  std::string got = d.opendialog("");
  ASSERT_FALSE(driver.timed_out());
  // A file in the root is the edge case for cutting the path at its last backslash: "C:\name"
  // leaves "C:", and joining that to the name with one backslash gives the full path back.
  EXPECT_EQ(d.pathname, root.drive()) << "the drive letter and its colon only";
  EXPECT_EQ(got, root.drive() + "\\ostr_root_pick.txt");
}

TEST(OpenDialog, MultipleSelection) {
  Folder data;
  data.make("one.txt");
  data.make("two.txt");
  data.make("three.txt");
  nvo_commdlg d;
  d.flags = nvo_commdlg::ofn_allowmultiselect | nvo_commdlg::ofn_explorer;
  // Several names go into the dialog's name field in quotes, separated by spaces. The order typed
  // is neither the order the files were made in nor the alphabetical one, so the check on d.files
  // shows which order is kept.
  DialogDriver driver({choose_file("\"two.txt\" \"one.txt\" \"three.txt\"")});
  std::string got = d.opendialog(data.path);
  ASSERT_FALSE(driver.timed_out());
  EXPECT_EQ(d.pathname, data.path);
  EXPECT_EQ(d.files, (std::vector<std::string>{"two.txt", "one.txt", "three.txt"}));
  EXPECT_EQ(d.filecount, 3);
  // For several files filename is the first of the list, and the returned path is built from
  // pathname and that name alone. The others have to be taken from files.
  EXPECT_EQ(d.filename, "two.txt");
  EXPECT_EQ(got, data.path + "\\two.txt");
}

TEST(OpenDialog, MultipleSelectionInADriveRootHasOneSeparator) {
  RootFiles root({"ostr_multi_a.txt", "ostr_multi_b.txt"});
  nvo_commdlg d;
  d.flags = nvo_commdlg::ofn_allowmultiselect | nvo_commdlg::ofn_explorer;
  DialogDriver driver({choose_file("\"ostr_multi_a.txt\" \"ostr_multi_b.txt\"")});
  std::string got = d.opendialog(root.drive() + "\\");
  ASSERT_FALSE(driver.timed_out());
  // A drive root ends with a backslash of its own, unlike other folders. It has to be dropped from
  // pathname, or joining would give "C:\\" with two separators before the name.
  EXPECT_EQ(d.pathname, root.drive());
  EXPECT_EQ(d.filecount, 2);
  EXPECT_EQ(got, root.drive() + "\\ostr_multi_a.txt");
}

// A cancel hands back the argument, so the returned string alone cannot tell it from choosing that
// same file again. The empty files and the filecount of 0 do.
TEST(OpenDialog, CancelReturnsTheArgument) {
  for (std::string initstr : {std::string(), std::string("D:\\tools\\app.exe")}) {
    nvo_commdlg d;
    DialogDriver driver({press(IDCANCEL)});
    std::string got = d.opendialog(initstr);
    ASSERT_FALSE(driver.timed_out());
    ASSERT_EQ(driver.seen().size(), 1u) << "the dialog was shown";
    EXPECT_EQ(got, initstr);
    EXPECT_EQ(d.filename, "");
    EXPECT_EQ(d.pathname, "");
    EXPECT_TRUE(d.files.empty());
    EXPECT_EQ(d.filecount, 0);
    EXPECT_FALSE(d.memoryerror);
  }
}

TEST(OpenDialog, CancelOnAReusedObjectForgetsTheEarlierChoice) {
  Folder tools;
  std::string app = tools.make("app.exe");
  nvo_commdlg d;
  {
    DialogDriver driver({choose_file(app)});
    ASSERT_EQ(d.opendialog(""), app);
  }
  DialogDriver driver({press(IDCANCEL)});
  // A cancel clears the results of the earlier choice, whereas a failed allocation leaves them as
  // they were.
  EXPECT_EQ(d.opendialog("C:\\kept.exe"), "C:\\kept.exe");
  EXPECT_EQ(d.pathname, "");
  EXPECT_EQ(d.filename, "");
  EXPECT_TRUE(d.files.empty());
  EXPECT_EQ(d.filecount, 0);
}

TEST(OpenDialog, WorkingDirectoryStaysAfterOkAndCancel) {
  Folder home;   // where the watchdog runs and keeps its settings
  Folder other;  // where the user browses
  std::string picked = other.make("prog.exe");
  // Declared after both folders and so destroyed before them: Windows does not remove a folder
  // that is still a process's current directory.
  InDirectory in(home.path);
  ASSERT_TRUE(in.ok());
  // Read back from the system and not taken from home.path, so that a different spelling of the
  // same folder cannot upset the comparison.
  const std::string before = current_directory();
  struct Case {
    const char* what;
    DialogDriver::Action action;
    bool chosen;
  };
  const Case cases[] = {
      {"ok", choose_file(picked), true},
      {"cancel after browsing", browse_then_cancel(other.path), false},
  };
  for (const auto& k : cases) {
    nvo_commdlg d;
    DialogDriver driver({k.action});
    std::string got = d.opendialog(home.path);
    ASSERT_FALSE(driver.timed_out()) << k.what;
    EXPECT_EQ(got, k.chosen ? picked : home.path) << k.what;
    EXPECT_EQ(current_directory(), before) << k.what;
  }
}

TEST(OpenDialog, LongInitialDirectoryAndTitleAreCut) {
  Handed handed;
  RecordSpy spy(handed);
  nvo_commdlg d;
  d.title = std::string(300, 'T');
  const std::string initstr = "C:\\" + std::string(400, 'd');
  DialogDriver driver({press(IDCANCEL)});
  std::string got = d.opendialog(initstr);
  ASSERT_FALSE(driver.timed_out());
  EXPECT_EQ(got, initstr);
  // The cut is made in the block handed to the dialog. The object and the returned value keep all
  // 403 characters.
  EXPECT_EQ(d.initialdir, initstr);
  ASSERT_TRUE(handed.called);
  EXPECT_EQ(handed.initialdir, initstr.substr(0, 259)) << "260-byte block ending with NUL";
  EXPECT_EQ(handed.title, std::string(254, 'T')) << "255-byte block ending with NUL";
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(driver.seen()[0].caption, std::string(254, 'T'));
}

TEST(OpenDialog, NoMemoryForAnyBlockShowsTheBoxAndNoDialog) {
  // opendialog allocates five blocks, and each pass makes a different one fail, so the clean-up is
  // tried with none to four blocks already allocated.
  for (int fail_at = 1; fail_at <= 5; ++fail_at) {
    nvo_commdlg d;
    // Stand for the results of an earlier call, so that the checks at the end can see they were
    // not cleared.
    d.files = {"earlier.exe"};
    d.filecount = 1;
    d.pathname = "D:\\earlier";
    AllocFault fault(fail_at);
    DialogDriver driver({press(IDOK)});
    std::string got = d.opendialog("C:\\tools\\app.exe");
    ASSERT_FALSE(driver.timed_out()) << fail_at;
    EXPECT_EQ(fault.count(), fail_at) << "nothing allocated after the failure";
    // An empty string, not the argument as after a cancel. memoryerror lets a caller tell the two
    // apart.
    EXPECT_EQ(got, "") << fail_at;
    EXPECT_TRUE(d.memoryerror) << fail_at;
    ASSERT_EQ(driver.seen().size(), 1u) << "the box, and no file dialog: " << fail_at;
    EXPECT_EQ(driver.seen()[0].caption, "错误");
    EXPECT_EQ(driver.seen()[0].text, "分配内存失败!");
    // Only the initial directory has changed.
    EXPECT_EQ(d.initialdir, "C:\\tools\\app.exe");
    EXPECT_EQ(d.files, std::vector<std::string>{"earlier.exe"});
    EXPECT_EQ(d.filecount, 1);
    EXPECT_EQ(d.pathname, "D:\\earlier");
  }
}

// The window's one-second timer keeps running while the dialog is open: the
// dialog has no owner, and the other windows of the program stay usable.
int g_ticks = 0;
// These are globals because a timer callback gets no pointer of the caller's own.
HWND g_open_dialog = nullptr;
bool g_closed_after_ticks = false;

void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// Closes the dialog once the other window's timer has fired a few times.
void CALLBACK close_after_ticks(HWND, UINT, UINT_PTR, DWORD) {
  // Waits for three ticks of the other timer, then forgets the handle so that the cancel is posted
  // just once.
  if (g_open_dialog && g_ticks >= 3) {
    g_closed_after_ticks = true;
    PostMessageW(g_open_dialog, WM_COMMAND, IDCANCEL, 0);
    g_open_dialog = nullptr;
  }
}

TEST(OpenDialog, OtherWindowsKeepWorkingWhileItIsOpen) {
  // Globals keep their values when the test is repeated in the same process.
  g_ticks = 0;
  g_open_dialog = nullptr;
  g_closed_after_ticks = false;
  HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(main, nullptr);
  // Nothing in the test pumps messages while opendialog runs, so count_tick is called only if the
  // dialog's own message loop dispatches the timers of other windows as well.
  SetTimer(main, 1, 30, &count_tick);
  // Without a window the id passed in is ignored and the system picks one, so the returned id has
  // to be kept for KillTimer.
  UINT_PTR closer = SetTimer(nullptr, 0, 20, &close_after_ticks);
  nvo_commdlg d;
  {
    // This action does not close the dialog; it only hands its handle to close_after_ticks. The
    // main window must still be enabled, as a modal dialog disables its owner.
    DialogDriver driver({[main](HWND dlg) {
      g_open_dialog = dlg;
      EXPECT_TRUE(IsWindowEnabled(main));
      EXPECT_EQ(GetWindow(dlg, GW_OWNER), nullptr);
    }});
    EXPECT_EQ(d.opendialog("C:\\x.exe"), "C:\\x.exe");
    EXPECT_FALSE(driver.timed_out());
  }
  KillTimer(nullptr, closer);
  KillTimer(main, 1);
  EXPECT_TRUE(g_closed_after_ticks);
  EXPECT_GE(g_ticks, 3);
  EXPECT_TRUE(IsWindowEnabled(main));
  DestroyWindow(main);
}

// ---------------------------------------------------------------------------

// A path field and its modified script, as a browse button sees them.
struct FakeRow {
  std::string text;
  bool alive = true;
  std::vector<std::string> calls;  // "set:<text>" and "modified", in order

  // The callbacks capture this, so the FakeRow must stay where it is and outlive any row made from
  // it. Rows from the same field share its text and its log.
  BrowseRow row() {
    BrowseRow r;
    r.path_text = [this] { return text; };
    r.set_path_text = [this](const std::string& t) {
      text = t;
      calls.push_back("set:" + t);
    };
    r.run_modified = [this] { calls.push_back("modified"); };
    r.window_alive = [this] { return alive; };
    return r;
  }
};

TEST(BrowseButton, ChosenFileGoesIntoTheFieldAndIsSaved) {
  Folder tools;
  std::string app = tools.make("app.exe");
  FakeRow field;
  field.text = "C:\\old\\prog.exe";
  Handed handed;
  RecordSpy spy(handed);
  DialogDriver driver({choose_file(app)});
  browse_clicked(field.row());
  ASSERT_FALSE(driver.timed_out());
  EXPECT_EQ(handed.initialdir, "C:\\old\\prog.exe");
  EXPECT_EQ(handed.record.hwndOwner, nullptr);
  EXPECT_EQ(field.text, app);
  // The order matters: the modified script has to find the new text already in the field.
  EXPECT_EQ(field.calls, (std::vector<std::string>{"set:" + app, "modified"}));
}

TEST(BrowseButton, CancelLeavesTheFieldAsItIsThen) {
  // The dialog has no owner: while it is open the field may be edited.
  struct Case {
    std::string at_open;
    std::string while_open;  // the field's text when the dialog closes
  };
  const Case cases[] = {
      {"C:\\old\\prog.exe", "C:\\old\\prog.exe"},
      {"", ""},
      {"C:\\old\\prog.exe", "D:\\typed\\meanwhile.exe"},
      {"C:\\old\\prog.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.at_open + "\" then \"" + c.while_open + "\"");
    FakeRow field;
    field.text = c.at_open;
    DialogDriver driver({[&field, &c](HWND dlg) {
      // Set directly and not through set_path_text, so the log stays empty unless browse_clicked
      // itself writes. On cancel opendialog returns the text from when it opened; putting that
      // back would undo an edit made meanwhile, as in the last two cases.
      field.text = c.while_open;
      PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    }});
    browse_clicked(field.row());
    ASSERT_FALSE(driver.timed_out());
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(field.text, c.while_open);
    EXPECT_TRUE(field.calls.empty()) << "neither set nor saved again";
  }
}

// opendialog returns an empty string here, and writing that into the field would wipe the user's
// path. IDOK answers the error box; no file dialog appears.
TEST(BrowseButton, MemoryErrorLeavesTheFieldAlone) {
  for (std::string start : {std::string("C:\\old\\prog.exe"), std::string()}) {
    FakeRow field;
    field.text = start;
    AllocFault fault(1);
    DialogDriver driver({press(IDOK)});
    browse_clicked(field.row());
    ASSERT_FALSE(driver.timed_out());
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].text, "分配内存失败!");
    EXPECT_EQ(field.text, start);
    EXPECT_TRUE(field.calls.empty());
  }
}

TEST(BrowseButton, WindowClosedDuringTheDialogIsNotTouched) {
  Folder tools;
  std::string app = tools.make("app.exe");
  FakeRow field;
  field.text = "C:\\old\\prog.exe";
  FakeRow successor;  // the row of the window that a self-restart opens
  successor.text = "C:\\new\\prog.exe";
  // While the dialog is open a self-restart closes the window, and the new
  // window's row takes the place where the old one was held.
  auto held = std::make_unique<BrowseRow>(field.row());
  DialogDriver driver({[&](HWND dlg) {
    field.alive = false;
    *held = successor.row();
    choose_file(app)(dlg);
  }});
  // If browse_clicked went on reading *held after the dialog, window_alive would answer for
  // successor, which is alive, and the chosen path would land in the new window. It has to work on
  // the row as it was at the click, find that window gone and write nothing.
  browse_clicked(*held);
  ASSERT_FALSE(driver.timed_out());
  EXPECT_EQ(field.text, "C:\\old\\prog.exe");
  EXPECT_TRUE(field.calls.empty());
  EXPECT_EQ(successor.text, "C:\\new\\prog.exe");
  EXPECT_TRUE(successor.calls.empty());
}

// ---------------------------------------------------------------------------

// The browse button of the real window, its settings file on disk.
class BrowseOnTheWindow : public ::testing::Test {
 protected:
  // Called by the test itself between its cases and again by the framework at the end, so it has
  // to cope with w already being null.
  void TearDown() override {
    if (w) {
      w->close();
      guitest::pump();
      MSG msg;
      // Takes any WM_QUIT off the queue. One left behind would end the next message loop on this
      // thread, and with it a later test's window or dialog.
      while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
      w.reset();
    }
    gs_app_path.reset();
    gs_ini.reset();
  }
  // The settings are written before the window is opened, because the fields are filled from them.
  // The driver has no answers to give: it is there to show that opening brings up no dialog.
  void open_window(const std::string& settings) {
    testsupport::write_bytes(ini_path(), settings);
    gs_app_path = dir.dir();
    gs_ini = ini_path();
    DialogDriver driver({}, 10000);
    w = std::make_unique<WatchdogWindow>(WatchdogPaths{gs_app_path, gs_ini});
    ASSERT_TRUE(w->open());
    guitest::pump(w->hwnd());
    ASSERT_TRUE(driver.seen().empty());
  }
  std::string ini_path() const { return dir.file("velstrom.ini"); }
  std::string ini() const { return testsupport::read_bytes(ini_path()); }
  std::string text(const char* name) { return rt::control_text(w->control(name)); }

  testsupport::TempDir dir{"ostr browse"};
  std::unique_ptr<WatchdogWindow> w;
};

// Cancel leaves the row's field and its stored path as they are when the
// dialog closes: an edit of the field finished while the dialog was open,
// and a change made to the settings file by hand meanwhile, both stay.
TEST_F(BrowseOnTheWindow, CancelKeepsWhatChangedWhileTheDialogWasOpen) {
  const std::string old_path = "C:\\old\\prog.exe";
  const std::string typed = "D:\\typed\\meanwhile.exe";
  const std::string by_hand = "E:\\by\\hand.exe";
  struct Case {
    const char* what;
    bool edit_field;  // else the settings file is changed by hand
  };
  const Case cases[] = {{"field edited", true}, {"file changed by hand", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_window("[Moni_list]\r\nfile_3=" + old_path + "\r\n");
    ASSERT_EQ(text("sle_file_3"), old_path);
    std::string written;  // the file as the hand left it
    WatchdogWindow* window = w.get();
    DialogDriver driver({[&](HWND dlg) {
      if (c.edit_field) {
        // Typed into the field and left: its script saves the new path.
        guitest::retype(window->control("sle_file_3"), rt::wide_from_ansi(typed));
        SetFocus(window->control("cb_1"));
      } else {
        // Starts from the file as it is now and replaces one entry, so that the rest stays as the
        // window left it.
        written = ini();
        const std::string key = "file_3=" + old_path;
        const std::size_t at = written.find(key);
        ASSERT_NE(at, std::string::npos) << written;
        written.replace(at, key.size(), "file_3=" + by_hand);
        testsupport::write_bytes(ini_path(), written);
      }
      PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    }});
    // Sent and not posted: the click's handler, dialog included, has finished when this returns.
    SendMessageW(w->control("cb_3"), BM_CLICK, 0, 0);
    guitest::pump(w->hwnd());
    ASSERT_FALSE(driver.timed_out());
    ASSERT_EQ(driver.seen().size(), 1u);
    if (c.edit_field) {
      EXPECT_EQ(text("sle_file_3"), typed);
      // The typed path has to agree in three places: the control, the window's own state and the
      // settings file.
      EXPECT_EQ(w->state.is_process[3], typed);
      EXPECT_EQ(rt::profile_read(ini_path(), "Moni_list", "file_3", "<none>"), typed);
    } else {
      // The field goes on showing the old path, since the window does not reload a file changed
      // behind its back. Comparing the whole file catches a write to any entry, not just to
      // file_3.
      EXPECT_EQ(text("sle_file_3"), old_path);
      EXPECT_EQ(ini(), written) << "the file was not written again";
    }
    // Closes this case's window so that the next case opens a fresh one on its own settings.
    TearDown();
  }
}

}  // namespace
