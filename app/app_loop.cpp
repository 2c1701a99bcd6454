#include "app/app_loop.h"

#include <windows.h>

#include "app/quenbrodal.h"
#include "runtime/rt_app.h"
#include "watchdog/w_main.h"
#include "watchdog/w_main_watchdog.h"

namespace {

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

int run_application(const std::function<void(quenbrodal&)>& on_started) {
  // Outlives each run: what a self-restart hands to the next one.
  WatchdogHandover handover;
  for (;;) {
    rt::application_restart_clear();
    {
      quenbrodal app(&handover);
      app.create();
      app.open("");
      if (on_started) on_started(app);
      run_message_loop(app);
      app.destroy();
    }
    drain_quit();
    if (!rt::application_restart_requested()) break;
  }
  return 0;
}
