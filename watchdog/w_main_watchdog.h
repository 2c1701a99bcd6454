#pragma once
// The main window as the watchdog runs it: its open event loads the
// settings through the field scripts, its timer runs the engine, its fields
// check and save themselves, its browse buttons pick program files.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/rt_process.h"
#include "runtime/rt_profile.h"
#include "watchdog/engine.h"
#include "watchdog/w_main.h"
#include "watchdog/w_main_scripts.h"

// What one run of the window hands to the next in the same process, across
// an in-process self-restart: the minute the self-restart acted on (the
// settings file may not have taken it), and the process the watchdog last
// started for each row, so a program that the task list shows under another
// name is still known to run.
struct WatchdogHandover {
  std::string self_restart_minute;  // "yyyymmddhhmm", or "" when no self-restart ended the run
  struct Row {
    std::string path;  // the row's path the process was started from
    rt::StartedProcess process;
    // Whether the process started from this path still runs.
    bool runs(const std::string& from) const { return path == from && process.running(); }
    void keep(const std::string& from, rt::StartedProcess started) {
      path = from;
      process = std::move(started);
    }
  };
  std::array<Row, names::kPrograms + 1> rows;  // 1 to kPrograms, as the state's tables; [0] unused
};

// Where the window keeps its files, fixed by the start-up (both UTF-8): the
// folder of the process-query files, ending in "\", and the settings file's
// full path; both unset when the working directory could not be read.
struct WatchdogPaths {
  std::optional<std::string> app_path;
  std::optional<std::string> ini;
};

class WatchdogWindow final : public WMain, private ScriptHost, private EngineHost {
 public:
  // A window on its own: nothing is handed over to or from another run.
  explicit WatchdogWindow(WatchdogPaths paths) : paths_(std::move(paths)), handover_(own_handover_) {}
  // A window of one run of the application; the handover outlives it.
  WatchdogWindow(WatchdogPaths paths, WatchdogHandover& handover) : paths_(std::move(paths)), handover_(handover) {}

  void ev_open() override;
  void ev_timer() override;
  void ev_modified(int index) override;
  void ev_clicked(int index) override;

 private:
  // ScriptHost and EngineHost
  std::string text(const std::string& control) override;
  void set_text(const std::string& control, const std::string& text) override;
  void error_box(const std::string& entered, const std::string& reason_utf8) override;
  void file_error_box(const std::string& reason_utf8) override;
  std::string profile_read(const std::string& section, const std::string& key) override;
  bool profile_save(const std::string& section, const std::string& key, const std::string& value) override;
  bool loading_begin(bool wait_if_held) override;
  bool loading_end() override;
  void loading_wait(double seconds) override;
  bool window_running() override;
  // The engine's own writes: no box, whatever happens.
  void profile_write(const std::string& section, const std::string& key, const std::string& value) override;
  std::string find_process(const std::string& path) override;
  void timer_set(double seconds) override;
  std::string handed_self_restart_minute() override;
  bool still_runs_as_started(int n, const std::string& path) override;
  void show_clock(const std::string& text) override;
  void show_last_start(int n, const std::string& text) override;
  void show_last_self_restart(const std::string& text) override;
  bool start_program(int n, const std::string& path) override;
  bool restart_process(int n, const std::string& path) override;
  void application_restart() override;

  void browse(int row);

  const WatchdogPaths paths_;
  WatchdogHandover own_handover_;
  WatchdogHandover& handover_;
  std::unique_ptr<rt::ProfileFile> loading_;  // while the open event loads
  bool waiting_for_file_ = false;             // the timer tries the loading again, not the engine
};
