// Keeps Wine's desktop in use for a whole test run.
//
// Wine ends its desktop process shortly after the last program that uses
// the window system ends; console tests do not count. Once it has gone,
// every window test starts a desktop process of its own, which inherits the
// test's output pipe and outlives the test, and the test runner waits for
// that pipe to close: seconds to tens of seconds a test. One hidden window
// held from the prefix's bring-up to its shut-down keeps the first desktop,
// whose output goes nowhere, for the whole run.
//
// Usage: desktop_hold <ready-file>. The file is written once the window
// exists, so the desktop is up when the caller sees it. The program runs
// until it is ended (the Wine server's shut-down ends it).
#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;

  // A hidden top-level window: its thread is a user of the desktop.
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"desktop hold", WS_POPUP, 0, 0, 1, 1,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;

  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  LocalFree(argv);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
