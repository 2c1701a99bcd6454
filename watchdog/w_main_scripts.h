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
  // The loading's reading of the settings file: from loading_begin to
  // loading_end the reads are served from one reading of the file. False
  // when the file is there but could not be read.
  virtual bool loading_begin() = 0;
  virtual void loading_end() = 0;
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
// the guards, then the timer; the boxes of the loading come last, in the
// order they arose, with the timer running. A file that could not be read
// gives one box of its own and takes no write from the loading; failed
// writes give one box per opening.
void w_main_open_event(WMainState& s, ScriptHost& window);

// The patrol interval in force after loading a stored text: the stored
// interval when it is a valid one, else the smallest.
std::int32_t interval_at_load(const std::string& stored);
