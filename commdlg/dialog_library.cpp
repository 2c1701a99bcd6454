// Loading the common dialogs' library on first use, from the system
// directory only.
#include "commdlg/dialog_library.h"

#include <cderr.h>

#include <string>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace commdlg {
namespace {

enum entry { open_file, save_file, font, color, print, page_setup, error_code, entry_count };

constexpr const char* kEntryNames[entry_count] = {
    "GetOpenFileNameA", "GetSaveFileNameA", "ChooseFontA",          "ChooseColorA",
    "PrintDlgA",        "PageSetupDlgA",    "CommDlgExtendedError",
};

// A library of the system directory by its file name. A bare name would be
// looked for beside the program and in the working folder too, where anyone
// may have put a file of that name: the search is kept to the system
// directory, by the loader's own flag where the system has it (it came with
// the loader functions that AddDllDirectory belongs to) and by the full path
// elsewhere.
HMODULE load_system_library(const wchar_t* file) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel && GetProcAddress(kernel, "AddDllDirectory")) {
    return LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  wchar_t dir[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path(dir, n);
  if (path.back() != L'\\') path += L'\\';
  path += file;
  // The library's own imports are then looked for in its folder first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

struct dialog_library {
  FARPROC entries[entry_count] = {};

  dialog_library() {
    HMODULE module = load_system_library(L"comdlg32.dll");
    if (!module) return;
    for (int i = 0; i < entry_count; ++i) entries[i] = GetProcAddress(module, kEntryNames[i]);
  }
};

// Loaded on the first call, once for all threads.
const dialog_library& library() {
  static const dialog_library loaded;
  return loaded;
}

template <typename Function>
Function find(entry e) {
  const std::function<bool(const char*)>& missing = missing_dialog_function();
  if (missing && missing(kEntryNames[e])) return nullptr;
  // Through the type that stands for any function, as looked-up addresses
  // are handed around.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(library().entries[e]));
}

// Per thread, as the library keeps its own error.
thread_local DWORD t_load_error = 0;

template <typename Record>
BOOL show(entry e, Record* record) {
  using Function = BOOL(WINAPI*)(Record*);
  const Function function = find<Function>(e);
  if (!function) {
    t_load_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  t_load_error = 0;
  return function(record);
}

}  // namespace

BOOL WINAPI get_open_file_name(LPOPENFILENAMEA ofn) { return show(open_file, ofn); }
BOOL WINAPI get_save_file_name(LPOPENFILENAMEA ofn) { return show(save_file, ofn); }
BOOL WINAPI choose_font(LPCHOOSEFONTA cf) { return show(font, cf); }
BOOL WINAPI choose_color(LPCHOOSECOLORA cc) { return show(color, cc); }
BOOL WINAPI print_dialog(LPPRINTDLGA pd) { return show(print, pd); }
BOOL WINAPI page_setup_dialog(LPPAGESETUPDLGA psd) { return show(page_setup, psd); }

DWORD WINAPI extended_error() {
  if (t_load_error != 0) return t_load_error;
  using Function = DWORD(WINAPI*)();
  const Function function = find<Function>(error_code);
  return function ? function() : 0;
}

std::function<bool(const char* name)>& missing_dialog_function() {
  static std::function<bool(const char*)> hook;
  return hook;
}

}  // namespace commdlg
