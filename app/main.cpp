// The watchdog's entry point and its one message loop.
#include <windows.h>

#include "app/quenbrodal.h"
#include "runtime/rt_app.h"
#include "watchdog/w_main.h"

namespace {

// Follow the system's DPI ourselves rather than be drawn scaled up.
void become_dpi_aware() {
  using Fn = BOOL(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
  if (fn) fn();
}

void run_message_loop(quenbrodal& app) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    WMain* w = app.w_main();
    HWND main = w ? w->hwnd() : nullptr;
    if (main && IsDialogMessageW(main, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A quit message left over from the closed window must not end the next run.
void drain_quit() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdline, int) {
  become_dpi_aware();
  for (;;) {
    rt::application_restart_clear();
    {
      quenbrodal app;
      app.create();
      app.open(cmdline ? cmdline : "");
      run_message_loop(app);
      app.destroy();
    }
    drain_quit();
    if (!rt::application_restart_requested()) break;
  }
  return 0;
}
