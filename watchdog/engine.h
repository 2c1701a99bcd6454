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
  // Whether the process the watchdog itself last started for row n, from
  // this path, still runs: a batch file runs under the interpreter's name,
  // which the task list never shows as the row's.
  virtual bool still_runs_as_started(int n, const std::string& path) = 0;
  // The patrol's start of row n (window state 1); whether it started.
  virtual bool start_program(int n, const std::string& path) = 0;
  // Row n's restart: kill, pause, start; whether it started again.
  virtual bool restart_process(int n, const std::string& path) = 0;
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
// back every day. A start or restart that did not happen (no such file, an
// empty path, a start Windows refused) still sets the guard, so it is not
// retried within the minute, but is neither shown nor stored as a start.
// A host error (an exception) ends the tick where it happens, with the
// timer left stopped.
void engine_tick(WMainState& s, EngineHost& host);

// The watchdog's own guard when the window opens: the settings keep the last
// self-restart as "hhmm" only, so this turns it into the full minute of its
// latest occurrence at or before the load minute load_systime
// ("yyyymmddhhmm"): that day's date when stored_hhmm <= the load's hhmm, the
// day before otherwise. A stored text that is not a real non-blank time (or
// a load minute that is not a real minute) gives stored_hhmm unchanged, which
// never equals a twelve-digit minute.
// When the previous run of this process ended in a self-restart, `handed`
// is the full minute it acted on, and wins over what the file holds: a
// settings file that could not take lastrestartime must not make the new
// run restart itself again in that minute.
std::string self_restart_guard_at_load(const std::string& stored_hhmm, const std::string& load_systime,
                                       const std::string& handed = std::string());

// A program's guard when the window opens: its stored last start
// "yyyy-mm-dd hh:mm" as the full minute "yyyymmddhhmm", so a self-restart
// does not let the new run start it again in the minute it was started in.
// Any other text (empty, hand-edited, not a real date and time) is kept as
// it is, which never equals a minute.
std::string program_guard_at_load(const std::string& stored_lasttime);
