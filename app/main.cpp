// The watchdog's entry point.
#include <windows.h>

#include "app/app_loop.h"

namespace {

// Follow the system's DPI ourselves rather than be drawn scaled up.
void become_dpi_aware() {
  using Fn = BOOL(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
  if (fn) fn();
}

}  // namespace

// The command line is not read: the program has no options.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  become_dpi_aware();
  return run_application();
}
