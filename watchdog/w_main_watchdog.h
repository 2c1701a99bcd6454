#pragma once
// The main window as the watchdog runs it: its open event loads the
// settings through the field scripts, its timer runs the engine, its fields
// check and save themselves, its browse buttons pick program files.
#include <memory>

#include "runtime/rt_profile.h"
#include "watchdog/engine.h"
#include "watchdog/w_main.h"
#include "watchdog/w_main_scripts.h"

class WatchdogWindow final : public WMain, private ScriptHost, private EngineHost {
 public:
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
  bool loading_begin() override;
  void loading_end() override;
  bool window_running() override;
  // The engine's own writes: no box, whatever happens.
  void profile_write(const std::string& section, const std::string& key, const std::string& value) override;
  std::string find_process(const std::string& path) override;
  void timer_set(double seconds) override;
  void show_clock(const std::string& text) override;
  void show_last_start(int n, const std::string& text) override;
  void show_last_self_restart(const std::string& text) override;
  void start_program(const std::string& path) override;
  void restart_process(const std::string& path) override;
  void application_restart() override;

  void browse(int row);

  std::unique_ptr<rt::ProfileFile> loading_;  // while the open event loads
};
