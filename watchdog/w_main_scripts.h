#pragma once
// The scripts of the main window's fields and labels, and its open event:
// check, save and mirror each entry; load every field from the settings file
// through the same scripts. Portable: the window supplies the host.
#include <string>

#include "watchdog/w_main_state.h"
#include "watchdog/w_main_texts.h"

// What the scripts need of their window and of the system.
struct ScriptHost {
  virtual ~ScriptHost() = default;
  // A control's text as a byte string in the ANSI code page, by name.
  virtual std::string text(const std::string& control) = 0;
  // Sets a control's text; runs no script.
  virtual void set_text(const std::string& control, const std::string& text) = 0;
  // The modal box titled "错误" whose text is `entered` (ANSI bytes) directly
  // followed by `reason` (UTF-8), owned by the main window.
  virtual void error_box(const std::string& entered, const std::string& reason_utf8) = 0;
  // The modal box titled "错误" whose text is `reason` (UTF-8) followed by
  // the settings file's path, owned by the main window.
  virtual void file_error_box(const std::string& reason_utf8) = 0;
  // One key of the settings file, default "".
  virtual std::string profile_read(const std::string& section, const std::string& key) = 0;
  // Writes one key of the settings file; false when the write failed (the
  // file does not hold the value).
  virtual bool profile_save(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual std::string find_process(const std::string& path) = 0;
  virtual void timer_set(double seconds) = 0;
  // The loading's view of the settings file: from loading_begin to
  // loading_end the reads are served from one reading of the file, and the
  // writes reach it together at loading_end. loading_begin is false when the
  // file is there but could not be read (another program holding it is
  // waited for a little when wait_if_held); loading_end is false when the
  // loading's writes did not reach the file.
  virtual bool loading_begin(bool wait_if_held) = 0;
  virtual bool loading_end() = 0;
  // The file could not be read: from now on, every `seconds`, the window's
  // timer runs w_main_load_again instead of the engine.
  virtual void loading_wait(double seconds) = 0;
  // Whether the window still runs its course (not closed, no restart asked
  // for): boxes the loading holds back are shown only while it does.
  virtual bool window_running() = 0;
  // The minute "yyyymmddhhmm" of the self-restart that ended this process's
  // previous run, if one did; it outranks the stored last self-restart.
  virtual std::string handed_self_restart_minute() = 0;
};

// The 36 restart-time fields.
struct TimeField {
  const char* name;     // sle_restart_NK or sle_sys_restartK
  int program;          // row 1..kPrograms; 0 for the watchdog's own
  int slot;             // 1..kSlots
  const char* section;  // file_N or Dog_system
  const char* key;      // restartK or retime_K
  bool reason_alone;    // the box shows the reason without the entered text
};
constexpr int time_field_count = (names::kPrograms + 1) * names::kSlots;
const TimeField* time_field(const std::string& name);  // null if not one
// By row and slot, counted from 1 as the state's tables are (row 0: the
// watchdog's own).
const TimeField& time_field(int program, int slot);
// The fields in loading order, the watchdog's own first; an index into a
// list rather than a row or a slot, so counted from 0.
const TimeField& time_field_at(int index);  // 0..time_field_count-1

void restart_time_modified(const TimeField& f, WMainState& s, ScriptHost& h);
void interval_modified(WMainState& s, ScriptHost& h);
void path_modified(int n, WMainState& s, ScriptHost& h);
void last_start_1_clicked(ScriptHost& h);
void hidden_button_clicked(ScriptHost& h);

// Runs the modified script of the named field; false when it has none.
bool run_modified(const std::string& control, WMainState& s, ScriptHost& h);
// Runs the clicked script of the named control; false when it has none.
bool run_clicked(const std::string& control, WMainState& s, ScriptHost& h);

// The window's open event: the reference minute, the 54 reads (from one
// reading of the file) with each field's script run right after its read,
// the guards, the loading's writes in one, then the timer; the boxes of the
// loading come last, in the order they arose, with the timer running. A
// failed write of the loading gives one box per opening.
// A file that could not be read gives one box of its own, and the loading
// waits for it: nothing is read or written, the engine does not run, and
// the window's timer runs w_main_load_again every few seconds until the file
// can be read; the loading then runs as at any opening.
void w_main_open_event(WMainState& s, ScriptHost& window);
// One more try of a loading that waits for its file; no box when the file is
// still held.
void w_main_load_again(WMainState& s, ScriptHost& window);
// How often a loading that waits for its file tries it again.
constexpr double load_retry_seconds = 2.0;

// The patrol interval in force after loading a stored text: the stored
// interval when it is a valid one, else the smallest.
std::int32_t interval_at_load(const std::string& stored);
