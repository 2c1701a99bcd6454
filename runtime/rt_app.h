#pragma once
// The in-process restart of the whole application.

namespace rt {

// Ends the running scripts' modal loops and the main loop; the main loop
// then closes the windows and runs the start-up again. The windows are not
// destroyed under a script that is still running.
void application_restart();
bool application_restart_requested();
void application_restart_clear();

}  // namespace rt
