// A started program kept with everything it starts: a batch file runs as
// the command interpreter, which runs the program it names; ending the kept
// process ends both, and letting go of it ends nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/rt_process.h"
#include "support/test_support.h"
#include "win/process_support.h"

using namespace procsupport;
namespace fs = std::filesystem;

namespace {

struct BatchScene {
  testsupport::TempDir tmp{"ostr-kept"};
  Sweeper sweeper;
  std::wstring image = unique_stem(L"Kp") + L".exe";
  fs::path exe = tmp.path() / image;
  fs::path bat = tmp.path() / (unique_stem(L"Kb") + L".bat");

  BatchScene() {
    fs::copy_file(pump_exe(), exe);
    sweeper.watch(image);
    std::ofstream(bat, std::ios::binary) << "@\"" << ansi(exe.wstring()) << "\"\r\n";
  }
  bool pump_runs() const { return !pids_of(image).empty(); }
  bool wait_for_pump(bool running) const {
    for (int k = 0; k < 200; ++k) {
      if (pump_runs() == running) return true;
      Sleep(25);
    }
    return false;
  }
};

}  // namespace

TEST(StartedProcess, EndingABatchFileEndsWhatItStarted) {
  ASSERT_NE(L"", pump_exe()) << "fixture program not built";
  BatchScene scene;
  rt::StartedProcess kept;
  ASSERT_TRUE(rt::program_run(ansi(scene.bat.wstring()), rt::WindowState::no_activate, kept));
  ASSERT_TRUE(scene.wait_for_pump(true)) << "the batch file did not start its program";
  EXPECT_TRUE(kept.running());

  kept.end_all();
  EXPECT_FALSE(kept.running());
  EXPECT_TRUE(scene.wait_for_pump(false)) << "the program started by the batch file outlived it";
}

TEST(StartedProcess, LettingGoEndsNothing) {
  ASSERT_NE(L"", pump_exe()) << "fixture program not built";
  BatchScene scene;
  {
    rt::StartedProcess kept;
    ASSERT_TRUE(rt::program_run(ansi(scene.exe.wstring()), rt::WindowState::no_activate, kept));
    ASSERT_TRUE(scene.wait_for_pump(true));
    rt::StartedProcess moved = std::move(kept);
    EXPECT_FALSE(kept.running());
    EXPECT_TRUE(moved.running());
  }
  Sleep(200);
  EXPECT_TRUE(scene.pump_runs()) << "letting go of the kept process ended it";
}

TEST(StartedProcess, AFailedStartKeepsNothing) {
  testsupport::TempDir tmp{"ostr-kept"};
  rt::StartedProcess kept;
  EXPECT_FALSE(rt::program_run(ansi((tmp.path() / L"missing.exe").wstring()), rt::WindowState::normal, kept));
  EXPECT_FALSE(kept);
  EXPECT_FALSE(kept.running());
  kept.end_all();  // nothing to end, and no crash
}
