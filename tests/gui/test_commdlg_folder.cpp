// The shell's folder browser, answered from inside the process.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "commdlg/nvo_commdlg.h"
#include "gui/dialog_driver.h"
#include "support/test_support.h"

namespace {

using guitest::DialogDriver;

std::string without_separator(std::string s) {
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// The folder's path as the shell spells it (long names, its own case).
std::string long_path(const std::string& path) {
  char buf[MAX_PATH * 2] = {};
  DWORD n = GetLongPathNameA(path.c_str(), buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : path;
}

// Selects a folder in the browser's tree, as its caller's callback would:
// by path (by_path TRUE, what a char*) or by item list. The browser may
// still be filling its tree when it is first shown (the first one of a
// process, most often); until an item is selected the dialog's messages are
// dispatched and the selection asked for again, for a few seconds at most.
void select_folder(HWND dlg, BOOL by_path, LPARAM what) {
  HWND tree = guitest::find_child(dlg, "SysTreeView32");
  const DWORD started = GetTickCount();
  for (;;) {
    SendMessageA(dlg, BFFM_SETSELECTIONA, by_path, what);
    if (!tree || SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0) return;
    if (GetTickCount() - started > 5000) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Selects a folder by its path, then presses OK.
DialogDriver::Action choose_folder(const std::string& path) {
  return [path](HWND dlg) {
    select_folder(dlg, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  };
}

// A plain top-level window to own the browser.
class OwnerWindow {
 public:
  OwnerWindow() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~OwnerWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

TEST(FolderBrowser, OkOnAChosenFolder) {
  testsupport::TempDir tmp("ostr folder");
  const std::string folder = long_path(without_separator(tmp.path().string()));
  CreateDirectoryA((folder + "\\data").c_str(), nullptr);
  OwnerWindow owner;
  ASSERT_NE(owner.get(), nullptr);
  nvo_commdlg dlg;
  bool caption_shown = false;
  DialogDriver driver({[&](HWND d) {
    caption_shown = guitest::find_child_text(d, "Pick the data folder") != nullptr;
    choose_folder(folder + "\\data")(d);
  }});
  const std::string chosen = dlg.browseforfolder(owner.get(), "Pick the data folder");
  ASSERT_FALSE(driver.timed_out());
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(driver.seen()[0].owner, owner.get());
  EXPECT_TRUE(caption_shown);
  EXPECT_EQ(chosen, folder + "\\data");
}

TEST(FolderBrowser, DriveRootKeepsItsSeparator) {
  char windir[MAX_PATH] = {};
  GetWindowsDirectoryA(windir, MAX_PATH);
  const std::string root = std::string(windir, 2) + "\\";
  nvo_commdlg dlg;
  DialogDriver driver({choose_folder(root)});
  EXPECT_EQ(dlg.browseforfolder(nullptr, "Pick a drive"), root);
}

TEST(FolderBrowser, CancelGivesNothing) {
  testsupport::TempDir tmp("ostr folder");
  nvo_commdlg dlg;
  DialogDriver driver({[&](HWND d) {
    SendMessageA(d, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(tmp.path().string().c_str()));
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(dlg.browseforfolder(nullptr, "Pick a folder"), "");
  ASSERT_EQ(driver.seen().size(), 1u);
}

TEST(FolderBrowser, ChoiceOutsideTheFileSystemGivesNothing) {
  // "My Computer" has no path; with the flag word cleared the browser lets
  // it be chosen.
  PIDLIST_ABSOLUTE computer = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer)));
  nvo_commdlg dlg;
  dlg.bif_returnonlyfsdirs = 0;
  DialogDriver driver({[computer](HWND d) {
    select_folder(d, FALSE, reinterpret_cast<LPARAM>(computer));
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  }});
  const std::string chosen = dlg.browseforfolder(nullptr, "Pick anything");
  CoTaskMemFree(computer);
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(chosen, "");
}

}  // namespace
