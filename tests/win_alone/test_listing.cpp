// The process query when the listing fails: a command of another toolset in
// the watchdog's folder or first on the path, or the system's own task list
// broken or hanging for a while. Each test here may put its own command in
// place of the system's, so each runs alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/working_dir.h"
#include "watchdog/w_main_process.h"
#include "win/process_support.h"
#include "win/query_scene.h"
#include "win/standin_support.h"

using namespace procsupport;
namespace fs = std::filesystem;

namespace {

std::string a(const fs::path& p) { return ansi(p.wstring()); }

// One patrol of a row, as the engine makes it: the program is started only
// when the query answers that it does not run ("").
void patrol(const fs::path& program, const Scene& scene) {
  if (wf_find_process(a(program), scene.app_path()) == "") start_program(program.wstring());
}

}  // namespace

TEST(FailedListing, ARunningProgramStaysOneCopyAndAStoppedOneStartsOnceTheListingAnswersAgain) {
  ASSERT_NE(L"", pump_exe()) << "fixture program not built";
  ASSERT_NE(L"", build_file(L"fixtures\\fails.exe")) << "failing fixture not built";
  ASSERT_NE(L"", build_file(L"fixtures\\silent.exe")) << "silent fixture not built";
  enum class Where { watchdog_folder, first_on_path, system_directory };
  struct Case {
    const char* what;
    const wchar_t* command;
    const wchar_t* fixture;
    Where where;
  } cases[] = {
      {"a find that fails, in the watchdog's folder", L"find.exe", L"fails.exe", Where::watchdog_folder},
      {"a find that fails, first on the path", L"find.exe", L"fails.exe", Where::first_on_path},
      {"a task list that fails, in the watchdog's folder", L"tasklist.exe", L"fails.exe", Where::watchdog_folder},
      {"a task list that fails, first on the path", L"tasklist.exe", L"fails.exe", Where::first_on_path},
      {"the system's task list fails", L"tasklist.exe", L"fails.exe", Where::system_directory},
      {"the system's task list lists nothing", L"tasklist.exe", L"silent.exe", Where::system_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    const std::wstring image = unique_stem() + L".exe";
    const fs::path program = scene.program(image);
    ASSERT_NE(0u, start_program(program.wstring()));
    const std::wstring fixture = build_file(std::wstring(L"fixtures\\") + c.fixture);
    {
      std::unique_ptr<testsupport::InDirectory> in_folder;
      std::unique_ptr<FirstOnPath> on_path;
      std::unique_ptr<SystemCommandSwap> in_system;
      switch (c.where) {
        case Where::watchdog_folder:
          // The watchdog's folder is its working folder, where the command
          // interpreter looks first for a bare name.
          fs::copy_file(fixture, scene.watch_folder() / c.command);
          in_folder = std::make_unique<testsupport::InDirectory>(a(scene.watch_folder()));
          ASSERT_TRUE(in_folder->ok());
          break;
        case Where::first_on_path:
          fs::create_directories(scene.root() / L"bin");
          fs::copy_file(fixture, scene.root() / L"bin" / c.command);
          on_path = std::make_unique<FirstOnPath>(scene.root() / L"bin");
          break;
        case Where::system_directory:
          in_system = std::make_unique<SystemCommandSwap>(c.command, fixture, scene.root() / L"kept");
          ASSERT_TRUE(in_system->ok());
          break;
      }
      for (int k = 0; k < 3; ++k) patrol(program, scene);
      EXPECT_EQ(1u, pids_of(image).size()) << "a running program was started again";

      // Stopped meanwhile: only the system's own listing can tell, and
      // while it fails nothing is started.
      kill_all(image);
      for (int k = 0; k < 2; ++k) patrol(program, scene);
      EXPECT_EQ(c.where == Where::system_directory ? 0u : 1u, pids_of(image).size());
    }
    // The system's listing answers again.
    for (int k = 0; k < 3; ++k) patrol(program, scene);
    EXPECT_EQ(1u, pids_of(image).size()) << "a stopped program was not started once";
    // No query file is left; a planted command stays where it was put.
    const std::vector<std::wstring> planted =
        c.where == Where::watchdog_folder ? std::vector<std::wstring>{c.command} : std::vector<std::wstring>{};
    EXPECT_EQ(planted, scene.leftovers());
  }
}

TEST(ProcessQuery, ATaskListThatNeverAnswersLeavesNoProcessNoFileAndNoLateAnswer) {
  ASSERT_NE(L"", build_file(L"fixtures\\hang.exe")) << "hanging fixture not built";
  Scene scene;
  const std::wstring image = unique_stem() + L".exe";
  const fs::path program = scene.program(image);
  ASSERT_NE(0u, start_program(program.wstring()));
  {
    HangingCommand tasklist(scene.root() / L"kept", L"tasklist.exe", HangingCommand::Place::system_directory);
    ASSERT_TRUE(tasklist.ok());
    EXPECT_EQ("-1", wf_find_process(a(program), scene.app_path()));
    const std::vector<ProcessEntry> runs = tasklist.ran();
    ASSERT_EQ(1u, runs.size()) << "the hanging task list did not run";
    // Nothing of the query is left: not the interpreter, not the task list,
    // not anything the interpreter started beside it.
    EXPECT_FALSE(alive(runs[0].pid));
    EXPECT_FALSE(alive(runs[0].parent));
    EXPECT_TRUE(children_of({runs[0].parent, runs[0].pid}).empty());
    EXPECT_TRUE(scene.leftovers().empty());

    // Had the interpreter been left, the list it writes once the task list
    // ends at last would land in the output file of the next query on this
    // name, which would then read a list without the running program.
    tasklist.release();
    Sleep(1500);
    EXPECT_TRUE(scene.leftovers().empty());
  }
  EXPECT_EQ(ansi(image), wf_find_process(a(program), scene.app_path()));
}

