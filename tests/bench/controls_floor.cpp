// The floor under the watchdog's start-up: the window's own frame with its 85
// controls, their texts and their fonts, created and shown, but without
// settings, scripts or timer. The bare window class is exactly that: its open
// and timer events do nothing. What the watchdog needs beyond this is its own
// work.
#include <windows.h>

#include "watchdog/w_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  WMain w;
  if (!w.open()) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
