#pragma once
// The watchdog's one-second engine: what one run of the main window's timer
// event decides. Everything it does outside the window's variables goes
// through an EngineHost, so the decisions run (and are tested) without a
// window, a task list or a settings file.
#include <string>

#include "watchdog/w_main_state.h"

// What a tick does outside the window's variables.
struct EngineHost {
  virtual ~EngineHost() = default;
  virtual void show_clock(const std::string& text) = 0;              // st_system_time
  virtual void show_last_start(int n, const std::string& text) = 0;  // st_restart_<n>time
  virtual void show_last_self_restart(const std::string& text) = 0;  // st_sys_lastrestart_time
  virtual void timer_set(double seconds) = 0;                         // 1.0 start, 0.0 stop
  virtual std::string find_process(const std::string& path) = 0;     // "", "-1" or the image name
  virtual void start_program(const std::string& path) = 0;           // the patrol's start (window state 1)
  virtual void restart_process(const std::string& path) = 0;         // kill, pause, start
  virtual void profile_write(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual void application_restart() = 0;                             // requests the in-process restart
};

// One run of the window's timer event: shows the clock, takes the current
// minute, patrols when more than ii_dog_cha minutes have passed since the
// last patrol, restarts the watchdog itself at one of its own times (and
// then ends without starting the timer again), restarts each program at its
// restart times, and starts the timer again.
//
// The same-minute guards (is_dog_lasthhmm, is_process_lasthhmm[N]) hold the
// full minute "yyyymmddhhmm" in which the engine last acted, so "at most once
// in a minute" never turns into "once in a lifetime" for a time that comes
// back every day. A host error (an exception) ends the tick where it
// happens, with the timer left stopped.
void engine_tick(WMainState& s, EngineHost& host);

// The watchdog's own guard when the window opens: the settings keep the last
// self-restart as "hhmm" only, so this turns it into the full minute of its
// latest occurrence at or before the load minute load_systime
// ("yyyymmddhhmm"): that day's date when stored_hhmm <= the load's hhmm, the
// day before otherwise. A stored text that is not a real non-blank time (or
// a load minute that is not a real minute) gives stored_hhmm unchanged, which
// never equals a twelve-digit minute.
std::string self_restart_guard_at_load(const std::string& stored_hhmm, const std::string& load_systime);
