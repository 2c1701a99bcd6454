// The process query and restart with real processes, through the real
// command interpreter and task list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/rt_process.h"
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

}  // namespace


TEST(ProcessQuery, ReportsARunningProgramByItsImageNameAndAStoppedOneAsEmpty) {
  ASSERT_NE(L"", pump_exe()) << "fixture program not built";
  const std::wstring stem = unique_stem();
  struct Case {
    std::wstring image, watch_folder;
  } cases[] = {
      {stem + L".exe", L"watch"},
      {L"My " + stem + L".exe", L"watch dir"},
      // Characters the command interpreter would read as part of the
      // command, in the program's name and in the query's folder.
      {stem + L"&(1)%PATH%^!;=.exe", L"w & (x) %PATH% ^!"},
      {stem + L"_a_name_longer_than_the_column.exe", L"watch"},
      {stem + L"abcdefghijklmnopqr.exe", L"watch"},  // exactly the column's width
      // Outside ASCII: the command interpreter and the task list work in the
      // console's code page.
      {stem + L"\u00FCber.exe", L"\u00E9t\u00E9"},
      // A folder whose name the ANSI code page may lack (a Chinese name on
      // a Western system): the query's files are kept by their Unicode path.
      {stem + L".exe", L"\u770B\u95E8\u72D7 \u6587\u4EF6"},
      {stem + L".exe", L"\u770B%PATH%\u95E8"},
  };
  for (const Case& c : cases) {
    // Program paths are ANSI texts; the watchdog's own folder is not.
    if (!ansi_can_hold(c.image)) continue;
    SCOPED_TRACE(ansi(c.image) + " in " + ansi(c.watch_folder));
    Scene scene(c.watch_folder);
    const fs::path program = scene.program(c.image);
    EXPECT_EQ("", wf_find_process(a(program), scene.app_path()));
    EXPECT_TRUE(scene.leftovers().empty());

    ASSERT_NE(0u, start_program(program.wstring()));
    EXPECT_EQ(ansi(c.image), wf_find_process(a(program), scene.app_path()));
    EXPECT_TRUE(scene.leftovers().empty());
  }
}

TEST(ProcessQuery, AMissingFileGivesMinusOneAndNothingIsCreatedOrRun) {
  Scene scene;
  const std::string folder = a(scene.root());
  const std::string paths[] = {
      "",
      folder + "\\apps\\" + ansi(unique_stem()) + ".exe",
      folder + "\\apps",  // a folder is no program
      folder + "\\apps\\\" & echo x > " + folder + "\\watch\\hit.txt & \".exe",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ("-1", wf_find_process(path, scene.app_path()));
    EXPECT_EQ("-1", wf_restart_process(path));
    EXPECT_TRUE(scene.leftovers().empty());
  }
}

TEST(ProcessQuery, WithoutAFolderForItsFilesTheQueryIsNotMade) {
  Scene scene;
  const fs::path program = scene.program(unique_stem() + L".exe");
  EXPECT_EQ("-1", wf_find_process(a(program), std::nullopt));
  EXPECT_EQ("-1", wf_find_process(a(program), std::string()));
}

TEST(ProcessQuery, TheTaskListsLetterCaseDoesNotMatter) {
  Scene scene;
  const std::wstring stem = unique_stem(L"Pq");
  // The watched path says Pq....exe; the running copy is pq....EXE.
  const fs::path watched = scene.program(stem + L".exe", L"a");
  std::wstring lower = stem;
  lower[0] = L'p';
  const fs::path running = scene.program(lower + L".EXE", L"b");
  ASSERT_NE(0u, start_program(running.wstring()));
  EXPECT_EQ(ansi(stem) + ".exe", wf_find_process(a(watched), scene.app_path()));
}

TEST(ProcessQuery, AnotherProgramWhoseNameContainsTheWatchedOneDoesNotCount) {
  Scene scene;
  const std::wstring stem = unique_stem();
  const fs::path watched = scene.program(stem + L".exe");
  const fs::path other = scene.program(L"My" + stem + L".exe");
  ASSERT_NE(0u, start_program(other.wstring()));
  EXPECT_EQ("", wf_find_process(a(watched), scene.app_path()));
  EXPECT_EQ("My" + ansi(stem) + ".exe", wf_find_process(a(other), scene.app_path()));
}

TEST(ProcessQuery, AnOutputFileLeftByAnEarlierQueryIsNotTakenForTheAnswer) {
  Scene scene;
  const std::wstring stem = unique_stem();
  const fs::path program = scene.program(stem + L".exe");
  std::string name = ansi(stem) + ".exe";
  name.resize(25, ' ');
  const fs::path stale = scene.root() / L"watch" / (stem + L"_list.txt");
  // It says the program runs, which it does not.
  testsupport::write_bytes(stale, name + "     4242 Console                    1      7,124 K\r\n");
  EXPECT_EQ("", wf_find_process(a(program), scene.app_path()));
  EXPECT_TRUE(scene.leftovers().empty());

  // One that cannot be removed leaves the query without an answer.
  testsupport::write_bytes(stale, name + "     4242 Console                    1      7,124 K\r\n");
  fs::permissions(stale, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  EXPECT_EQ("-1", wf_find_process(a(program), scene.app_path()));
  EXPECT_EQ(std::vector<std::wstring>{stale.filename().wstring()}, scene.leftovers());
}

TEST(ProcessRestart, KillsTheRunningCopyAndStartsExactlyOneNewOne) {
  for (const std::wstring& image : {unique_stem() + L".exe", L"My " + unique_stem() + L".exe"}) {
    SCOPED_TRACE(ansi(image));
    Scene scene;
    const fs::path program = scene.program(image, L"Program Files");
    const DWORD old_pid = start_program(program.wstring());
    ASSERT_NE(0u, old_pid);
    ASSERT_EQ(1u, pids_of(image).size());

    EXPECT_EQ("", wf_restart_process(a(program)));
    EXPECT_TRUE(wait_gone(old_pid));
    const std::vector<DWORD> now = pids_of(image);
    ASSERT_EQ(1u, now.size());
    EXPECT_NE(old_pid, now[0]);
    EXPECT_EQ(ansi(image), wf_find_process(a(program), scene.app_path()));
  }
}

TEST(ProcessRestart, StartsAProgramThatDoesNotRun) {
  Scene scene;
  const std::wstring image = L"My " + unique_stem() + L".exe";
  const fs::path program = scene.program(image);
  EXPECT_EQ("", wf_restart_process(a(program)));
  EXPECT_EQ(1u, pids_of(image).size());
}

TEST(ProcessRestart, StartsTheFileItselfNeverAnotherOneAlongItsPath) {
  // For C:\x\Tools Pq\Pq.exe an unquoted start would first try C:\x\Tools.exe.
  Scene scene;
  const std::wstring stem = unique_stem();
  const std::wstring decoy = stem + L"Tools.exe";
  scene.program(decoy);
  const fs::path program = scene.program(stem + L".exe", stem + L"Tools Pq");
  EXPECT_EQ("", wf_restart_process(a(program)));
  EXPECT_EQ(1u, pids_of(stem + L".exe").size());
  EXPECT_TRUE(pids_of(decoy).empty());
}

TEST(ProcessPause, WaitsUntilTheLastStartedProcessHasEnded) {
  Scene scene;
  const std::wstring image = unique_stem() + L".exe";
  const fs::path program = scene.program(image);
  ASSERT_TRUE(rt::command_run("\"" + a(program) + "\" --exit-after 300", rt::WindowState::hidden));
  EXPECT_TRUE(rt::thread_pause(0));
  EXPECT_TRUE(pids_of(image).empty());
  // Waited for once only; then there is nothing to wait for.
  EXPECT_FALSE(rt::thread_pause(0));
}

TEST(ProcessPause, IsBoundedWhenTheProcessDoesNotEnd) {
  Scene scene;
  const std::wstring image = unique_stem() + L".exe";
  const fs::path program = scene.program(image);
  ASSERT_TRUE(rt::program_run(a(program), rt::WindowState::no_activate));
  EXPECT_FALSE(rt::thread_pause(0));
  EXPECT_EQ(1u, pids_of(image).size());
}

TEST(ProcessPause, AFailedStartLeavesNothingToWaitFor) {
  Scene scene;
  const fs::path program = scene.program(unique_stem() + L".exe");
  ASSERT_TRUE(rt::command_run("\"" + a(program) + "\" --exit-after 5000", rt::WindowState::hidden));
  EXPECT_FALSE(rt::command_run(a(scene.root()) + "\\no such program.exe"));
  EXPECT_FALSE(rt::thread_pause(0));  // at once: the failed start replaced the earlier one
  EXPECT_FALSE(rt::program_run(""));
  EXPECT_FALSE(rt::batch_run(a(scene.root()) + "\\a\"b.bat"));
}

TEST(ProcessBatch, RunsTheBatchFileItselfWhateverItsPathHolds) {
  Scene scene;
  const fs::path hit = scene.root() / L"hit.txt", decoy_hit = scene.root() / L"decoy.txt";
  // Had "%OS%" been expanded, the interpreter would run the decoy.
  wchar_t os[64] = L"";
  GetEnvironmentVariableW(L"OS", os, 64);
  const std::wstring expanded = std::wstring(L"p") + os + L"q";
  fs::create_directories(scene.root() / expanded);
  testsupport::write_bytes(scene.root() / expanded / L"t.bat", "echo x >\"" + a(decoy_hit) + "\"\r\n");
  for (const std::wstring folder : {L"plain", L"a b", L"a(1)", L"x^!", L"a;=,b", L"p%OS%q"}) {
    for (const std::wstring name : {L"t.bat", L"t & (1) ^!.bat"}) {
      SCOPED_TRACE(ansi(folder + L"\\" + name));
      fs::create_directories(scene.root() / folder);
      const fs::path bat = scene.root() / folder / name;
      testsupport::write_bytes(bat, "echo x >\"" + a(hit) + "\"\r\n");
      ASSERT_TRUE(rt::batch_run(a(bat)));
      EXPECT_TRUE(rt::thread_pause(1));
      EXPECT_TRUE(fs::exists(hit));
      EXPECT_FALSE(fs::exists(decoy_hit));
      fs::remove(hit);
    }
  }
  // A "%" in the file's own name cannot be kept from the interpreter.
  testsupport::write_bytes(scene.root() / L"t%OS%.bat", "echo x >\"" + a(hit) + "\"\r\n");
  EXPECT_FALSE(rt::batch_run(a(scene.root() / L"t%OS%.bat")));
  EXPECT_FALSE(rt::thread_pause(0));
}

namespace {

// Whether a new file can be made at the path (it is removed again).
bool can_create(const fs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  DeleteFileW(p.c_str());
  return true;
}

}  // namespace

TEST(ProcessRestart, AKillThatNeverEndsIsEndedBeforeTheStart) {
  ASSERT_NE(L"", build_file(L"fixtures\\hang.exe")) << "hanging fixture not built";
  Scene scene;
  const std::wstring image = unique_stem() + L".exe";
  const fs::path program = scene.program(image);
  // Under Wine the command's own file in the working directory is taken
  // only when Wine is told to prefer files to its built-in commands.
  wchar_t overrides[1024] = L"";
  GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 1024);
  const std::wstring old_overrides = overrides;
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (old_overrides + L";taskkill.exe=n").c_str());
  {
    HangingCommand taskkill(scene.root() / L"bin", L"taskkill.exe");
    ASSERT_TRUE(taskkill.ok());
    EXPECT_EQ("", wf_restart_process(a(program)));
    const std::vector<ProcessEntry> runs = taskkill.ran();
    ASSERT_EQ(1u, runs.size()) << "the hanging kill command did not run";
    EXPECT_FALSE(alive(runs[0].pid));
    EXPECT_EQ(1u, pids_of(image).size());
  }
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES", old_overrides.empty() ? nullptr : old_overrides.c_str());
}

TEST(ProcessQuery, AFolderThatTakesNoFilesSendsTheQueryToTheTemporaryFolder) {
  Scene scene;
  const std::wstring stem = unique_stem();
  const std::wstring image = stem + L".exe";
  const fs::path program = scene.program(image);
  wchar_t temp[MAX_PATH + 1];
  ASSERT_NE(0u, GetTempPathW(MAX_PATH + 1, temp));
  const fs::path batch = fs::path(temp) / (stem + L"_tasklist.bat"), list = fs::path(temp) / (stem + L"_list.txt");

  // A path that names a file, not a folder.
  const fs::path file = scene.root() / L"not a folder";
  testsupport::write_bytes(file, "x");
  // A folder removed after the watchdog started in it.
  const fs::path gone = scene.root() / L"gone";
  // A folder with the read-only attribute, where the system honours it.
  const fs::path read_only = scene.root() / L"read-only";
  fs::create_directories(read_only);
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
  const bool honoured = !can_create(read_only / L"probe");

  std::vector<fs::path> folders = {file, gone};
  if (honoured) folders.push_back(read_only);
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(ansi(folder.wstring()));
    const std::string app_path = rt::utf8_from_wide(folder.wstring()) + "\\";
    EXPECT_EQ("", wf_find_process(a(program), app_path));
    const DWORD pid = start_program(program.wstring());
    ASSERT_NE(0u, pid);
    EXPECT_EQ(ansi(image), wf_find_process(a(program), app_path));
    kill_all(image);
    EXPECT_FALSE(fs::exists(batch));
    EXPECT_FALSE(fs::exists(list));
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_FALSE(fs::exists(gone));
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!honoured) std::printf("note: this system lets files into a folder with the read-only attribute\n");
}

namespace {

// Names in the ANSI code page 1252 whose look-alikes in a console code page
// are a quotation mark or an operator of the command interpreter.
struct LookAlike {
  const char* what;
  std::wstring name;  // without ".exe"
};

const LookAlike look_alikes[] = {
    {"curly quotes around a command", L"x\u201D & md Hx & \u201C"},
    {"curly quotes and an apostrophe", L"Bob\u2019s \u201CPump\u201D"},
    {"guillemets", L"\u00ABPump\u00BB"},
    {"a broken bar", L"a\u00A6b"},
    {"a broken bar around a command", L"x \u00A6 md Hx \u00A6 y"},
};

}  // namespace

TEST(CodePage, ExactRecodingMakesNoQuoteOrOperatorAndComesBackUnchanged) {
  // Each name in 1252 and, where the console code page holds it, its bytes
  // there; nothing where it does not.
  struct Case {
    const char* cp1252;
    std::optional<std::string> cp850, cp437;
  } cases[] = {
      {"x\x94 & md Hx & \x93", std::nullopt, std::nullopt},
      {"Bob\x92s \x93Pump\x94", std::nullopt, std::nullopt},
      {"\xABPump\xBB", std::string("\xAEPump\xAF"), std::string("\xAEPump\xAF")},
      {"a\xA6" "b", std::string("a\xDD" "b"), std::nullopt},
      {"\xFC" "ber \xE9t\xE9", std::string("\x81" "ber \x82t\x82"), std::string("\x81" "ber \x82t\x82")},
      {"plain & (1) %x%", std::string("plain & (1) %x%"), std::string("plain & (1) %x%")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp1252);
    EXPECT_EQ(c.cp850, rt::recode_exactly(c.cp1252, 1252, 850));
    EXPECT_EQ(c.cp437, rt::recode_exactly(c.cp1252, 1252, 437));
    for (const auto& [cp, bytes] : {std::pair<unsigned, std::optional<std::string>>{850, c.cp850}, {437, c.cp437}}) {
      if (bytes) EXPECT_EQ(std::optional<std::string>(c.cp1252), rt::recode_exactly(*bytes, cp, 1252)) << cp;
    }
  }
  // What the exact form keeps away: the system's look-alikes.
  const std::wstring quotes = L"\u201C\u201D";
  char best[8] = {};
  const int n = WideCharToMultiByte(850, 0, quotes.c_str(), 2, best, sizeof best, nullptr, nullptr);
  EXPECT_EQ("\"\"", std::string(best, static_cast<std::size_t>(n))) << "no look-alike quotes here: the case is moot";
}

TEST(ProcessQuery, ANameTheConsoleCannotHoldExactlyRunsNoCommand) {
  // Set when the test is run under a console code page of its choosing.
  wchar_t wanted[16] = L"";
  if (GetEnvironmentVariableW(L"OSTR_EXPECT_OEMCP", wanted, 16) > 0) ASSERT_EQ(std::to_wstring(GetOEMCP()), wanted);
  std::printf("code pages: ANSI %u, console %u\n", GetACP(), GetOEMCP());
  for (const LookAlike& c : look_alikes) {
    // Its own letters too: the test runs under two code pages at once.
    const std::wstring image = c.name + unique_stem(L" ") + L".exe";
    if (!ansi_can_hold(image)) continue;
    SCOPED_TRACE(c.what);
    const bool held = rt::bytes_exactly(rt::CodePage::oem, image).has_value();
    Scene scene;
    // Where a command of the name would run: the interpreter's working
    // folder is the watchdog's, here the test's.
    testsupport::InDirectory in(a(scene.root()));
    ASSERT_TRUE(in.ok());
    const fs::path program = scene.program(image);
    EXPECT_EQ(held ? "" : "-1", wf_find_process(a(program), scene.app_path()));
    ASSERT_NE(0u, start_program(program.wstring()));
    EXPECT_EQ(held ? ansi(image) : "-1", wf_find_process(a(program), scene.app_path()));
    // Only the query's own files were made, in their folder, and removed.
    EXPECT_TRUE(scene.leftovers().empty());
    EXPECT_FALSE(fs::exists(scene.root() / L"Hx")) << "a command in the name ran";
    EXPECT_FALSE(fs::exists(scene.root() / L"watch" / L"Hx")) << "a command in the name ran";
    std::vector<std::wstring> root;
    for (const auto& e : fs::directory_iterator(scene.root())) root.push_back(e.path().filename().wstring());
    std::sort(root.begin(), root.end());
    EXPECT_EQ((std::vector<std::wstring>{L"apps", L"watch"}), root);
    kill_all(image);
  }
}
