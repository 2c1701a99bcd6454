#pragma once
// The watchdog's real window opened on a settings file for a test: the boxes
// its loading shows are answered (OK unless told otherwise) and noted, and
// closing it leaves no quit message behind for the next opening.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "gui/dialog_driver.h"
#include "gui/gui_support.h"
#include "watchdog/w_main_watchdog.h"

namespace guitest {

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    close_window();
    gs_app_path.reset();
    gs_ini.reset();
  }

  // Opens the window with the program's folder app_path and the settings
  // file ini (UTF-8), answering the boxes with the actions given.
  void open_window_on(const std::string& app_path, const std::string& ini,
                      std::vector<DialogDriver::Action> actions = {}, DWORD give_up_ms = 10000) {
    gs_app_path = app_path;
    gs_ini = ini;
    DialogDriver driver(std::move(actions), give_up_ms);
    w = std::make_unique<WatchdogWindow>(WatchdogPaths{gs_app_path, gs_ini});
    ASSERT_TRUE(w->open());
    pump(w->hwnd());
    load_boxes = driver.seen();
    driver_timed_out = driver.timed_out();
  }
  void close_window() {
    if (!w) return;
    w->close();
    pump();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    w.reset();
  }

  std::unique_ptr<WatchdogWindow> w;
  std::vector<DialogDriver::Seen> load_boxes;
  bool driver_timed_out = false;
};

}  // namespace guitest
