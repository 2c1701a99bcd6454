// The common dialogs' library: the real watchdog starts without it and takes
// it from the system directory when the first dialog opens; where it cannot
// be had, every dialog function fails as the system reports a failure,
// shows nothing and does not crash.
#include <windows.h>
#include <cderr.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commdlg/dialog_library.h"
#include "commdlg/nvo_commdlg.h"
#include "gui/dialog_driver.h"
#include "support/test_support.h"
#include "watchdog/w_main_layout.h"
#include "win/process_support.h"

namespace {

using guitest::DialogDriver;

constexpr const wchar_t* kDialogLibrary = L"comdlg32.dll";

// The modules loaded into a process, by file name, with their full paths;
// false when the system gives no list.
bool loaded_modules(DWORD pid, std::vector<std::pair<std::wstring, std::wstring>>& modules) {
  modules.clear();
  HANDLE snap = INVALID_HANDLE_VALUE;
  // A process that is loading a module may make the snapshot fail once.
  for (int attempt = 0; attempt < 20 && snap == INVALID_HANDLE_VALUE; ++attempt) {
    snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) Sleep(50);
  }
  if (snap == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snap, &entry); more; more = Module32NextW(snap, &entry)) {
    modules.emplace_back(entry.szModule, entry.szExePath);
  }
  CloseHandle(snap);
  return !modules.empty();
}

// The full path of a module of the process; "" when it is not loaded.
std::wstring module_path(const std::vector<std::pair<std::wstring, std::wstring>>& modules, const wchar_t* name) {
  for (const auto& m : modules) {
    if (lstrcmpiW(m.first.c_str(), name) == 0) return m.second;
  }
  return std::wstring();
}

struct TopSearch {
  DWORD pid;
  bool dialog;  // a dialog, or the watchdog's own window
  HWND found;
};

BOOL CALLBACK find_top(HWND h, LPARAM lp) {
  auto& s = *reinterpret_cast<TopSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != s.pid || !IsWindowVisible(h)) return TRUE;
  const bool match = s.dialog ? guitest::is_dialog(h) : guitest::window_text(h) == L"Ostrevane V1.0";
  if (!match) return TRUE;
  s.found = h;
  return FALSE;
}

HWND wait_for_window(DWORD pid, bool dialog, DWORD ms = 20000) {
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    TopSearch s{pid, dialog, nullptr};
    EnumWindows(find_top, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    Sleep(20);
  } while (GetTickCount64() < until);
  return nullptr;
}

class RunningWatchdog {
 public:
  // Starts the program exe with folder as its working folder.
  RunningWatchdog(const std::wstring& exe, const std::wstring& folder) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring line = L"\"" + exe + L"\"";
    started_ = CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_) != 0;
  }
  ~RunningWatchdog() {
    if (!started_) return;
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 5000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
  RunningWatchdog(const RunningWatchdog&) = delete;
  RunningWatchdog& operator=(const RunningWatchdog&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

std::wstring system_directory() {
  wchar_t dir[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  return std::wstring(dir, n < MAX_PATH ? n : 0);
}

std::wstring folder_of(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// The watchdog runs from a folder of its own, which is its working folder
// too, and holds a library of the dialogs' file name that is not the
// system's.
TEST(DialogLibrary, WatchdogStartsWithoutItAndTakesItFromTheSystemForTheFirstDialog) {
  const std::wstring built = procsupport::build_file(L"..\\app\\ostrevane.exe");
  const std::wstring planted = procsupport::build_file(L"fixtures\\planted_dialogs.dll");
  ASSERT_FALSE(built.empty()) << "ostrevane.exe is not built beside the tests";
  ASSERT_FALSE(planted.empty()) << "the planted library is not built";
  testsupport::TempDir tmp("ostr lazy");
  const std::filesystem::path exe = tmp.path() / "ostrevane.exe";
  std::filesystem::copy_file(built, exe);
  std::filesystem::copy_file(planted, tmp.path() / kDialogLibrary);
  RunningWatchdog watchdog(exe.wstring(), tmp.path().wstring());
  ASSERT_TRUE(watchdog.started());
  HWND window = wait_for_window(watchdog.pid(), false);
  ASSERT_NE(window, nullptr) << "the watchdog's window did not open";

  std::vector<std::pair<std::wstring, std::wstring>> modules;
  ASSERT_TRUE(loaded_modules(watchdog.pid(), modules));
  ASSERT_FALSE(module_path(modules, L"user32.dll").empty()) << "the module list is not the process's";
  EXPECT_EQ(module_path(modules, kDialogLibrary), L"") << "loaded before any dialog was asked for";

  // A browse button opens the open-file dialog, which needs the library.
  HWND browse = GetDlgItem(window, 1000 + layout::index_of("cb_2"));
  ASSERT_NE(browse, nullptr);
  PostMessageW(browse, BM_CLICK, 0, 0);
  HWND dialog = wait_for_window(watchdog.pid(), true, 10000);
  ASSERT_NE(dialog, nullptr) << "no file dialog opened (the planted library shows none)";
  ASSERT_TRUE(loaded_modules(watchdog.pid(), modules));
  const std::wstring path = module_path(modules, kDialogLibrary);
  EXPECT_EQ(lstrcmpiW(folder_of(path).c_str(), system_directory().c_str()), 0)
      << "loaded from \"" << procsupport::ansi(path) << "\"";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Each dialog function when its library function cannot be had: the result
// the object gives for a failed or cancelled dialog, no dialog shown.
TEST(DialogLibrary, MissingFunctionsFailEveryDialogWithoutShowingOne) {
  std::vector<std::string> asked;
  commdlg::missing_dialog_function() = [&asked](const char* name) {
    asked.push_back(name);
    return true;
  };
  struct Case {
    const char* name;
    std::function<bool(nvo_commdlg&)> failed_as_told;
  };
  const Case cases[] = {
      {"GetOpenFileNameA",
       [](nvo_commdlg& d) {
         d.filename = "old.txt";
         d.pathname = "C:\\old";
         return d.opendialog("C:\\start") == "C:\\start" && d.filecount == 0 && d.filename.empty() &&
                d.pathname.empty();
       }},
      {"GetSaveFileNameA",
       [](nvo_commdlg& d) {
         d.filename = "report.txt";
         return !d.savedialog() && d.filename.empty();
       }},
      {"ChooseFontA",
       [](nvo_commdlg& d) {
         d.facename = "Arial";
         d.height = -13;
         return !d.fontdialog() && d.facename.empty() && d.height == 0;
       }},
      {"ChooseColorA",
       [](nvo_commdlg& d) {
         std::int32_t colour = 0x123456;
         return !d.of_choosecolor(colour) && colour == 0x123456;
       }},
      {"PrintDlgA", [](nvo_commdlg& d) { return !d.printdialog(); }},
      {"PageSetupDlgA",
       [](nvo_commdlg& d) {
         std::int32_t l = 7, r = 7, t = 7, b = 7;
         return d.of_pagesetup(nullptr, l, r, t, b) == -1 && l == 7 && r == 7 && t == 7 && b == 7;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    nvo_commdlg dialog;
    DialogDriver driver({}, 3000);
    EXPECT_TRUE(c.failed_as_told(dialog));
    EXPECT_TRUE(driver.seen().empty()) << "a dialog was shown";
    EXPECT_EQ(asked, std::vector<std::string>{c.name});
    EXPECT_EQ(commdlg::extended_error(), static_cast<DWORD>(CDERR_INITIALIZATION));
  }
  commdlg::missing_dialog_function() = nullptr;
}

}  // namespace
