// A started program kept with everything it starts: a batch file runs as
// the command interpreter, which runs the program it names; ending the kept
// process ends both, and letting go of it ends nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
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

namespace {

// Whether the process runs in any job; nothing when that cannot be asked.
std::optional<bool> in_a_job(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!h) return std::nullopt;
  BOOL in = FALSE;
  const BOOL asked = IsProcessInJob(h, nullptr, &in);
  CloseHandle(h);
  if (!asked) return std::nullopt;
  return in != FALSE;
}

}  // namespace

TEST(StartedProcess, AProgramRunsInNoJobAndABatchFileInOneItsChildrenMayLeave) {
  ASSERT_NE(L"", pump_exe()) << "fixture program not built";
  const std::wstring breakaway = build_file(L"fixtures\\breakaway.exe");
  ASSERT_NE(L"", breakaway) << "fixture program not built";
  BOOL self_in_job = TRUE;
  ASSERT_TRUE(IsProcessInJob(GetCurrentProcess(), nullptr, &self_in_job));
  ASSERT_FALSE(self_in_job) << "the test itself runs in a job; its children would inherit it";

  // A program, as the shell would start it: in no job.
  BatchScene scene;
  {
    rt::StartedProcess kept;
    ASSERT_TRUE(rt::program_run(ansi(scene.exe.wstring()), rt::WindowState::no_activate, kept));
    ASSERT_TRUE(scene.wait_for_pump(true));
    const std::vector<DWORD> pids = pids_of(scene.image);
    ASSERT_EQ(1u, pids.size());
    EXPECT_EQ(std::optional<bool>(false), in_a_job(pids[0])) << "a program row's process was put into a job";
    kill_all(scene.image);
  }

  // A batch file runs in a job of its own, so that its restart ends what it
  // started; a child that asks to start outside it may.
  const fs::path report = scene.tmp.path() / L"report.txt";
  const fs::path bat = scene.tmp.path() / (unique_stem(L"Kb") + L".bat");
  std::ofstream(bat, std::ios::binary) << "@\"" << ansi(breakaway) << "\" \"" << ansi(scene.exe.wstring()) << "\" \""
                                       << ansi(report.wstring()) << "\"\r\n";
  rt::StartedProcess kept;
  ASSERT_TRUE(rt::program_run(ansi(bat.wstring()), rt::WindowState::no_activate, kept));
  for (int k = 0; k < 200 && !fs::exists(report); ++k) Sleep(25);
  ASSERT_TRUE(fs::exists(report)) << "the batch file's program did not run";
  Sleep(50);
  EXPECT_EQ("started", testsupport::read_bytes(report));
  EXPECT_TRUE(scene.wait_for_pump(true)) << "the child that asked to leave the job did not start";
  kept.end_all();
}
