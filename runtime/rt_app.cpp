/*
 * Posts WM_QUIT after setting a flag that outlasts it, telling a restart from an exit until
 * cleared.
 */
#include "runtime/rt_app.h"

#include <windows.h>

namespace rt {
namespace {
bool restart_requested = false;
}

void application_restart() {
  restart_requested = true;
  PostQuitMessage(0);
}

bool application_restart_requested() { return restart_requested; }
void application_restart_clear() { restart_requested = false; }

}  // namespace rt
