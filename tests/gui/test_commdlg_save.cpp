// The save-file dialog, answered from inside the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "gui/dialog_driver.h"
#include "support/test_support.h"
#include "support/working_dir.h"

namespace {

using guitest::browse_then_cancel;
using guitest::choose_file;
using guitest::DialogDriver;
using guitest::kFileNameBox;
using testsupport::current_directory;
using testsupport::without_separator;

// Two file types: "Text files (*.txt)" with *.txt, "All files (*.*)" with *.*.
const std::string kTwoTypes = "Text files (*.txt)\t*.txt\tAll files (*.*)\t*.*";

// Letter case is ignored, as it is in Windows paths, so a dialog that reports a folder in another
// case still matches.
bool same_path(const std::string& a, const std::string& b) {
  return lstrcmpiA(without_separator(a).c_str(), without_separator(b).c_str()) == 0;
}

// What the dialog was handed, copied out of its record while it was valid.
struct Handed {
  // Stays false until the hook runs, so a test can tell "no dialog was asked for" from a record
  // full of zeros.
  bool called = false;
  DWORD struct_size = 0;
  DWORD flags = 0;
  DWORD filter_index = 0;
  DWORD max_file = 0;
  std::string filter_block;
  std::string file;
  std::string initial_dir;
  std::string title;
  bool file_ends_in_block = false;
  bool dir_ends_in_block = false;
  bool title_ends_in_block = false;
  // Starts as true so that a check for false passes only after the hook has seen a null default
  // extension.
  bool has_def_ext = true;
};

// Puts a callback into the process-wide test hooks and keeps what it receives. Declare it before
// the call to savedialog and let it outlive that call. Two at once do not work: the later one
// replaces the callback, and whichever ends first clears it for both.
class RecordSpy {
 public:
  // filter_bytes: how many bytes of the filter block to keep (its size).
  explicit RecordSpy(std::size_t filter_bytes = 0) {
    // filter_bytes is captured by value because the callback runs after the constructor has
    // returned. The captured this is why copying is deleted below.
    nvo_commdlg::test_hooks().before_file_dialog = [this, filter_bytes](const OPENFILENAMEA& ofn) {
      h_.called = true;
      h_.struct_size = ofn.lStructSize;
      h_.flags = ofn.Flags;
      h_.filter_index = ofn.nFilterIndex;
      h_.max_file = ofn.nMaxFile;
      // The filter holds NULs between its parts, so the length must be given. Without it the copy
      // would stop after the first description, at 18 characters for kTwoTypes.
      h_.filter_block.assign(ofn.lpstrFilter, filter_bytes);
      // strnlen gives 260 when it meets no NUL in the block, so a smaller result means the text
      // ends inside it.
      h_.file_ends_in_block = strnlen(ofn.lpstrFile, 260) < 260;
      h_.file = ofn.lpstrFile;
      h_.dir_ends_in_block = strnlen(ofn.lpstrInitialDir, 260) < 260;
      h_.initial_dir = ofn.lpstrInitialDir;
      // The title block is shorter than the other two: 255 bytes, so at most 254 characters and
      // the NUL.
      h_.title_ends_in_block = strnlen(ofn.lpstrTitle, 255) < 255;
      h_.title = ofn.lpstrTitle;
      h_.has_def_ext = ofn.lpstrDefExt != nullptr;
    };
  }
  // The hook outlives this object, and a later dialog would otherwise call into a destroyed spy.
  ~RecordSpy() { nvo_commdlg::test_hooks().before_file_dialog = nullptr; }
  RecordSpy(const RecordSpy&) = delete;
  RecordSpy& operator=(const RecordSpy&) = delete;
  const Handed& handed() const { return h_; }

 private:
  Handed h_;
};

struct Folder {
  testsupport::TempDir tmp{"ostr save"};
  // Must stay below tmp: members are initialised in the order of declaration, and this one reads
  // the folder that tmp has made.
  std::string path = without_separator(tmp.path().string());
};

TEST(SaveDialog, HandsTheDialogItsBlocks) {
  Folder folder;
  // 46 is 18 + 5 + 15 + 3 characters of text, a NUL after each of the four parts, and the closing
  // NUL.
  RecordSpy spy(46);
  nvo_commdlg dlg;
  dlg.filter = kTwoTypes;
  dlg.filterindex = 2;
  dlg.initialdir = folder.path;
  dlg.title = "Save the report";
  dlg.filename = "proposed.txt";
  // The driver has to exist before savedialog is called, because that call returns only once the
  // dialog has been answered.
  DialogDriver driver({guitest::press(IDCANCEL)});
  EXPECT_FALSE(dlg.savedialog());
  ASSERT_FALSE(driver.timed_out());
  ASSERT_TRUE(spy.handed().called);
  const Handed& h = spy.handed();
  EXPECT_EQ(h.struct_size, sizeof(OPENFILENAMEA));
  // Each token followed by its NUL where the TAB stood, then one more NUL:
  // 46 bytes for this filter.
  const std::string expected_filter("Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0\0", 46);
  EXPECT_EQ(h.filter_block, expected_filter);
  EXPECT_EQ(h.filter_index, 2u);
  EXPECT_EQ(h.max_file, 260u);
  EXPECT_EQ(h.file, "proposed.txt");
  EXPECT_EQ(h.initial_dir, folder.path);
  EXPECT_EQ(h.title, "Save the report");
  // The dialog is given no extension to add, so the one expected in the typed-name cases has to
  // come from the selected type's pattern.
  EXPECT_FALSE(h.has_def_ext);
  EXPECT_TRUE(h.flags & OFN_NOCHANGEDIR);
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(driver.seen()[0].caption, "Save the report");
}

TEST(SaveDialog, EmptyFilterGivesTwoNuls) {
  RecordSpy spy(2);
  nvo_commdlg dlg;
  DialogDriver driver({guitest::press(IDCANCEL)});
  EXPECT_FALSE(dlg.savedialog());
  ASSERT_TRUE(spy.handed().called);
  // Built by count, since a plain "\0\0" literal would turn into an empty string.
  EXPECT_EQ(spy.handed().filter_block, std::string(2, '\0'));
  EXPECT_EQ(spy.handed().file, "");
}

TEST(SaveDialog, TypedNamesAndTheDefaultExtension) {
  struct Case {
    std::string filter;
    // Counts the pairs from 1: with kTwoTypes, 1 selects *.txt and 2 selects *.*.
    std::int16_t filterindex;
    std::string typed;
    std::string filename;  // expected
  };
  const Case cases[] = {
      {kTwoTypes, 1, "report", "report.txt"},  // no extension typed: the type's
      {kTwoTypes, 1, "notes.log", "notes.log"},  // an extension of its own
      {kTwoTypes, 1, "archive.tar.gz", "archive.tar.gz"},
      {kTwoTypes, 1, "report.", "report."},  // a name ending with a dot: as typed
      {kTwoTypes, 2, "report", "report"},  // "*.*" names no extension to add
      {"Logs\t*.log;*.txt", 1, "report", "report"},  // nor do two patterns
      {"", 1, "plain", "plain"},  // no file types at all
      // A pair the filter does not have: the dialog shows its first type and
      // reports that one as selected.
      {"Data\t*.dat", 5, "report", "report.dat"},
      // A description without its pattern: no extension to add.
      {"Data", 1, "report", "report"},
  };
  // Each case gets a new folder and a new object, so no name, path or index carries over from the
  // case before.
  for (const auto& c : cases) {
    Folder folder;
    nvo_commdlg dlg;
    dlg.filter = c.filter;
    dlg.filterindex = c.filterindex;
    dlg.initialdir = folder.path;
    DialogDriver driver({choose_file(c.typed)});
    const bool chosen = dlg.savedialog();
    SCOPED_TRACE("filter \"" + c.filter + "\", typed " + c.typed);
    ASSERT_FALSE(driver.timed_out());
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(same_path(dlg.pathname, folder.path)) << dlg.pathname;
    EXPECT_NE(dlg.pathname.back(), '\\');
    EXPECT_EQ(dlg.filename, c.filename);
    // In the "Data" case with index 5 the extension comes from the first type, yet the field must
    // still read 5 afterwards.
    EXPECT_EQ(dlg.filterindex, c.filterindex);  // not written back
    EXPECT_FALSE(dlg.memoryerror);
    // Only a name was chosen: no file was made.
    EXPECT_FALSE(std::filesystem::exists(folder.path + "\\" + dlg.filename));
  }
}

TEST(SaveDialog, FileInTheRootOfADrive) {
  char windir[MAX_PATH] = {};
  GetWindowsDirectoryA(windir, MAX_PATH);
  // Two characters take the drive without its backslash: "C:\Windows" gives "C:".
  const std::string drive(windir, 2);  // e.g. C:
  nvo_commdlg dlg;
  dlg.filter = kTwoTypes;
  DialogDriver driver({choose_file(drive + "\\ostr-root-report")});
  EXPECT_TRUE(dlg.savedialog());
  // The root is reported without a separator too: "C:\ostr-root-report" splits into "C:" and the
  // name, to which the first type adds ".txt".
  EXPECT_EQ(dlg.pathname, drive);
  EXPECT_EQ(dlg.filename, "ostr-root-report.txt");
}

TEST(SaveDialog, ProposedNameIsTheDialogsInitialName) {
  Folder folder;
  nvo_commdlg dlg;
  dlg.filter = kTwoTypes;
  dlg.initialdir = folder.path;
  dlg.filename = "proposed.txt";
  std::string shown;
  // Runs while the dialog is open. It reads the name box before anything is typed, then posts OK,
  // so the action can return before the dialog closes.
  DialogDriver driver({[&shown](HWND d) {
    char buf[MAX_PATH] = {};
    GetDlgItemTextA(d, kFileNameBox, buf, MAX_PATH);
    shown = buf;
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_TRUE(dlg.savedialog());
  EXPECT_EQ(shown, "proposed.txt");
  EXPECT_TRUE(same_path(dlg.pathname, folder.path)) << dlg.pathname;
  EXPECT_EQ(dlg.filename, "proposed.txt");
}

TEST(SaveDialog, CancelKeepsTheDirectoryAndEmptiesTheName) {
  Folder folder;
  nvo_commdlg dlg;
  dlg.filter = kTwoTypes;
  dlg.initialdir = folder.path;
  {
    // The inner scope ends this driver before the next one is made for the second dialog.
    DialogDriver driver({choose_file("first")});
    ASSERT_TRUE(dlg.savedialog());
  }
  const std::string before = dlg.pathname;
  // A name is set again so that the check for an empty one shows the effect of Cancel.
  dlg.filename = "second.txt";
  DialogDriver driver({guitest::press(IDCANCEL)});
  EXPECT_FALSE(dlg.savedialog());
  EXPECT_EQ(dlg.filename, "");
  EXPECT_EQ(dlg.pathname, before);
  EXPECT_EQ(dlg.filterindex, 1);
  EXPECT_FALSE(dlg.memoryerror);
}

TEST(SaveDialog, WorkingDirectoryStaysWhereItWas) {
  Folder home;
  Folder elsewhere;
  const std::string old = current_directory();
  ASSERT_TRUE(SetCurrentDirectoryA(home.path.c_str()));
  // Read back from the system instead of taken from home.path, so that later comparisons do not
  // depend on how the path is spelled.
  const std::string start = current_directory();
  struct Road {
    const char* name;
    std::vector<DialogDriver::Action> actions;
    bool chosen;
  };
  const std::string sub = elsewhere.path + "\\sub";
  CreateDirectoryA(sub.c_str(), nullptr);
  const Road roads[] = {
      {"OK in another folder", {choose_file("kept")}, true},
      // Into a folder by typing it, then Cancel.
      {"browse then cancel", {browse_then_cancel(sub)}, false},
  };
  // Both ways out of the dialog are tried from the same starting directory, with the dialog opened
  // on a different folder.
  for (const auto& road : roads) {
    nvo_commdlg dlg;
    dlg.initialdir = elsewhere.path;
    DialogDriver driver(road.actions);
    EXPECT_EQ(dlg.savedialog(), road.chosen) << road.name;
    EXPECT_EQ(current_directory(), start) << road.name;
  }
  // Done before the folders go out of scope, because Windows does not remove a directory that is a
  // process's current one.
  SetCurrentDirectoryA(old.c_str());
}

TEST(SaveDialog, OverlongTextsAreCutToTheirBlocks) {
  RecordSpy spy;
  nvo_commdlg dlg;
  dlg.filename = std::string(400, 'n');
  dlg.initialdir = "C:\\" + std::string(400, 'd');
  dlg.title = std::string(400, 't');
  DialogDriver driver({guitest::press(IDCANCEL)});
  EXPECT_FALSE(dlg.savedialog());
  ASSERT_TRUE(spy.handed().called);
  EXPECT_TRUE(spy.handed().file_ends_in_block);
  EXPECT_TRUE(spy.handed().dir_ends_in_block);
  EXPECT_TRUE(spy.handed().title_ends_in_block);
  // 400 characters are cut to 259, which leaves the last of the 260 bytes for the NUL.
  EXPECT_EQ(spy.handed().file, std::string(259, 'n'));
  EXPECT_EQ(spy.handed().title, std::string(254, 't'));
}

TEST(SaveDialog, NoMemoryShowsTheBoxAndNoDialog) {
  // The filter list, the file, the file title, the initial directory and the
  // title blocks, each failing in turn.
  for (int failing = 1; failing <= 5; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    RecordSpy spy;
    // Lets the allocations before the chosen one succeed: with failing at 3, two are granted and
    // the third is refused.
    guitest::AllocFault fail(failing);
    nvo_commdlg dlg;
    dlg.filter = kTwoTypes;
    dlg.filename = "proposed.txt";
    dlg.pathname = "C:\\before";
    // The OK answers the error box, the one window expected here.
    DialogDriver driver({guitest::press(IDOK)});
    EXPECT_FALSE(dlg.savedialog());
    EXPECT_FALSE(spy.handed().called);  // no dialog
    // A count equal to failing shows that savedialog stopped at once: a further request would make
    // it larger.
    EXPECT_EQ(fail.count(), failing) << "nothing asked for after the failure";
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].caption, "Error");
    EXPECT_EQ(driver.seen()[0].text, "Cannot alloc requested memory!");
    EXPECT_TRUE(dlg.memoryerror);
    // Unlike Cancel, which empties the name, running out of memory leaves both the name and the
    // path as the caller set them.
    EXPECT_EQ(dlg.filename, "proposed.txt");
    EXPECT_EQ(dlg.pathname, "C:\\before");
  }
}

}  // namespace
