#include "watchdog/w_main_watchdog.h"

#include <string>

#include "commdlg/browse.h"
#include "runtime/rt_app.h"
#include "runtime/rt_process.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_win.h"
#include "watchdog/w_main_layout.h"
#include "watchdog/w_main_process.h"
#include "watchdog/process_text.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

bool lead_byte(unsigned char b) { return IsDBCSLeadByte(b) != 0; }

// Whether the process runs under the image name of the path it was started
// from, as a program does; a batch file runs under the interpreter's.
bool runs_under_own_name(const rt::StartedProcess& process, const std::string& path) {
  const std::string running = process.image_name();
  return !running.empty() && lstrcmpiA(running.c_str(), process_text::image_name(path, lead_byte).c_str()) == 0;
}

}  // namespace

void WatchdogWindow::ev_open() { w_main_open_event(state, *this); }

void WatchdogWindow::ev_timer() {
  if (waiting_for_file_) {
    // Set again by the try when the file is still held.
    waiting_for_file_ = false;
    w_main_load_again(state, *this);
    return;
  }
  engine_tick(state, *this);
}

void WatchdogWindow::ev_modified(int index) {
  run_modified(std::string(layout::controls()[static_cast<std::size_t>(index) - 1].name), state, *this);
}

void WatchdogWindow::ev_clicked(int index) {
  std::string name(layout::controls()[static_cast<std::size_t>(index) - 1].name);
  if (int row = names::row_of(&names::ProgramRow::browse, name)) {
    browse(row);
    return;
  }
  run_clicked(name, state, *this);
}

void WatchdogWindow::browse(int n) {
  const std::string field = names::program_row(n).path;
  BrowseRow row;
  row.path_text = [this, field] { return text(field); };
  row.set_path_text = [this, field](const std::string& t) { set_text(field, t); };
  row.run_modified = [this, n] { path_modified(n, state, *this); };
  // The timer keeps running while the dialog is open; a self-restart then
  // ends this window's run, and the row must be left alone.
  row.window_alive = [this] { return hwnd() && IsWindow(hwnd()) && !rt::application_restart_requested(); };
  browse_clicked(row);
}

std::string WatchdogWindow::text(const std::string& control) { return rt::control_text(WMain::control(control)); }

void WatchdogWindow::set_text(const std::string& control, const std::string& text) {
  rt::control_set_text(WMain::control(control), text);
}

void WatchdogWindow::error_box(const std::string& entered, const std::string& reason_utf8) {
  // Owned by the main window: no other script of it can run while it is open.
  rt::error_box(hwnd(), rt::wide_from_ansi(entered) + rt::wide_from_utf8(reason_utf8));
}

void WatchdogWindow::file_error_box(const std::string& reason_utf8) {
  rt::error_box(hwnd(), rt::wide_from_utf8(reason_utf8) + rt::wide_from_utf8(paths_.ini.value_or(std::string())));
}

std::string WatchdogWindow::profile_read(const std::string& section, const std::string& key) {
  if (loading_) return loading_->read(section, key, "");
  return rt::profile_read(paths_.ini, section, key, "");
}

bool WatchdogWindow::profile_save(const std::string& section, const std::string& key, const std::string& value) {
  // Without a settings file (no working directory could be read) there is
  // nothing a write could reach, and nothing to tell at every edit.
  if (!paths_.ini || paths_.ini->empty()) return true;
  if (loading_) return loading_->write(section, key, value);
  return rt::profile_write(paths_.ini, section, key, value);
}

void WatchdogWindow::profile_write(const std::string& section, const std::string& key, const std::string& value) {
  // Ignored: a tick shows no box (the watch must not wait on one).
  (void)rt::profile_write(paths_.ini, section, key, value);
}

bool WatchdogWindow::loading_begin(bool wait_if_held) {
  loading_ = std::make_unique<rt::ProfileFile>(paths_.ini, wait_if_held);
  return loading_->state() != rt::ProfileFile::State::unreadable;
}

bool WatchdogWindow::loading_end() {
  if (!loading_) return true;
  bool written = loading_->commit();
  loading_.reset();
  return written;
}

void WatchdogWindow::loading_wait(double seconds) {
  waiting_for_file_ = true;
  timer_set(seconds);
}

bool WatchdogWindow::window_running() {
  return hwnd() && IsWindow(hwnd()) && !rt::application_restart_requested();
}

std::string WatchdogWindow::find_process(const std::string& path) {
  return wf_find_process(path, paths_.app_path);
}

void WatchdogWindow::timer_set(double seconds) {
  if (seconds > 0)
    SetTimer(hwnd(), kTimerId, static_cast<UINT>(seconds * 1000), nullptr);
  else
    KillTimer(hwnd(), kTimerId);
}

void WatchdogWindow::show_clock(const std::string& text) {
  static constexpr int index = layout::index_of(names::st_system_time);
  rt::control_set_text(WMain::control(index), text);
}

void WatchdogWindow::show_last_start(int n, const std::string& text) {
  set_text(names::program_row(n).last_start, text);
}

void WatchdogWindow::show_last_self_restart(const std::string& text) {
  set_text(names::st_sys_lastrestart_time, text);
}

std::string WatchdogWindow::handed_self_restart_minute() { return handover_.self_restart_minute; }

bool WatchdogWindow::still_runs_as_started(int n, const std::string& path) {
  return handover_.rows[static_cast<std::size_t>(n)].runs(path);
}

bool WatchdogWindow::start_program(int n, const std::string& path) {
  rt::StartedProcess started;
  if (!rt::program_run(path, rt::WindowState::no_activate, started)) return false;
  handover_.rows[static_cast<std::size_t>(n)].keep(path, std::move(started));
  return true;
}

bool WatchdogWindow::restart_process(int n, const std::string& path) {
  WatchdogHandover::Row& row = handover_.rows[static_cast<std::size_t>(n)];
  // The kill by image name never reaches a program that runs under another
  // name (a batch file runs as the interpreter): end the one started for
  // this row, with what it started. A program that runs under its own name
  // is left to the kill by name, as always.
  rt::StartedProcess* own = row.runs(path) && !runs_under_own_name(row.process, path) ? &row.process : nullptr;
  rt::StartedProcess started;
  if (wf_restart_process(path, &started, own) != "" || !started) return false;
  row.keep(path, std::move(started));
  return true;
}

void WatchdogWindow::application_restart() {
  handover_.self_restart_minute = state.is_dog_lasthhmm;
  rt::application_restart();
}
