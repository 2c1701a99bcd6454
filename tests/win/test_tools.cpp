// The stand-in commands tasklist and find, run from the build as programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "win/process_support.h"

using namespace procsupport;
namespace fs = std::filesystem;

namespace {

std::wstring tool(const wchar_t* name) { return build_file(std::wstring(L"tools\\") + name); }

// The quotes keep a build path with blanks in one piece.
RunResult tasklist(const std::wstring& arguments = L"") {
  return run_captured(L"\"" + tool(L"tasklist.exe") + L"\"" + (arguments.empty() ? L"" : L" " + arguments));
}

// The arguments go in exactly as written, so callers supply the quotes themselves and can also
// leave them out or unclosed.
RunResult find(const std::wstring& arguments, const std::string& input = std::string()) {
  return run_captured(L"\"" + tool(L"find.exe") + L"\" " + arguments, input);
}

const std::string kHeader = "Image Name                     PID Session Name        Session#    Mem Usage";
// The columns are 25, 8, 16, 11 and 12 wide with one blank between, so they begin at 0, 26, 35, 52
// and 64, and a full line has 76 characters. The offsets in the tests below follow from this.
const std::string kRule = "========================= ======== ================ =========== ============";

// The line of a process in the task list's output; "" if none.
std::string line_of_pid(const std::vector<std::string>& lines, DWORD pid) {
  for (const std::string& line : lines) {
    // The whole PID column is compared, padded on the left, so 964 does not match 1964. The length
    // check comes first because substr throws when it starts past the end.
    if (line.size() > 34 && line.substr(26, 8) == std::string(8 - std::to_string(pid).size(), ' ') + std::to_string(pid)) {
      return line;
    }
  }
  return "";
}

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(L"", tool(L"tasklist.exe")) << "stand-in commands not built";
    ASSERT_NE(L"", tool(L"find.exe"));
    ASSERT_NE(L"", pump_exe());
  }
  // A copy of the fixture program, started.
  DWORD run_copy(const std::wstring& image) {
    fs::path p = tmp_.path() / image;
    fs::copy_file(pump_exe(), p);
    sweeper_.watch(image);
    return start_program(p.wstring());
  }
  testsupport::TempDir tmp_{"ostr-tools"};
  // Declared after tmp_ and so destroyed before it: Windows does not delete the file of a program
  // that still runs.
  Sweeper sweeper_;
};

}  // namespace

TEST_F(ToolsTest, TaskListShowsEveryProcessInTheColumnsOfTheWindowsTaskList) {
  const std::wstring short_name = unique_stem() + L".exe";
  const std::wstring long_name = unique_stem() + L"_with_a_name_longer_than_the_column.exe";
  const DWORD short_pid = run_copy(short_name);
  const DWORD long_pid = run_copy(long_name);
  ASSERT_NE(0u, short_pid);
  ASSERT_NE(0u, long_pid);

  RunResult r = tasklist();
  ASSERT_TRUE(r.started);
  EXPECT_EQ(0u, r.exit_code);
  const std::vector<std::string> lines = lines_of(r.out);
  // The blank line, two heading lines and the two programs started above.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ(kHeader, lines[1]);
  EXPECT_EQ(kRule, lines[2]);
  EXPECT_NE(std::string::npos, r.out.find("\r\n")) << "lines end in CR LF";

  std::string line = line_of_pid(lines, short_pid);
  ASSERT_NE("", line);
  std::string column = ansi(short_name);
  // Pads a short name and cuts a long one, as the tool does for this column.
  column.resize(25, ' ');
  EXPECT_EQ(column + " ", line.substr(0, 26));
  // Session name, session number and memory usage such as "12,345 K".
  EXPECT_EQ(' ', line[34]);
  EXPECT_EQ(' ', line[51]);
  // A minimum only, because the tool pads the memory column but does not cut a longer value.
  EXPECT_GE(line.size(), 76u);
  // A process whose memory cannot be read shows "N/A", which fails here.
  EXPECT_EQ(" K", line.substr(line.size() - 2));
  // The search starts behind the session number, which ends at 62, so a digit found belongs to the
  // memory usage.
  EXPECT_NE(std::string::npos, line.find_first_of("0123456789", 63));

  line = line_of_pid(lines, long_pid);
  ASSERT_NE("", line);
  EXPECT_EQ(ansi(long_name).substr(0, 25) + " ", line.substr(0, 26));
  for (const std::string& l : lines) EXPECT_EQ(std::string::npos, l.find(ansi(long_name)));
}

TEST_F(ToolsTest, TaskListWithoutHeadingShowsProcessLinesOnly) {
  const DWORD pid = run_copy(unique_stem() + L".exe");
  ASSERT_NE(0u, pid);
  RunResult r = tasklist(L"/nh");
  EXPECT_EQ(0u, r.exit_code);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE("", line_of_pid(lines, pid));
  for (const std::string& line : lines) {
    EXPECT_NE("", line);
    EXPECT_NE(kHeader, line);
    EXPECT_NE(kRule, line);
  }
  EXPECT_EQ(0u, tasklist(L"/NH").exit_code);
  // The tool knows no option but "/nh" and gives up before it lists anything; its message goes to
  // the error stream.
  RunResult bad = tasklist(L"/fi");
  EXPECT_EQ(1u, bad.exit_code);
  EXPECT_EQ("", bad.out);
}

TEST_F(ToolsTest, FindPrintsTheLinesThatContainTheString) {
  // The lines end in CR LF, in LF alone or in nothing. The tool strips the ending and writes CR LF
  // after each match, so the expected output has it throughout.
  const std::string input = "alpha\r\nBeta\r\ngamma beta\nlast beta";
  // A match cannot span lines, so "alpha beta" finds nothing, while "ma be" matches across the
  // blank in "gamma beta". An empty string matches no line and gives 1, not the 2 of bad
  // arguments.
  struct Case {
    std::wstring arguments;
    std::string out;
    DWORD exit_code;
  } cases[] = {
      {L"\"beta\"", "gamma beta\r\nlast beta\r\n", 0},
      {L"/i \"BETA\"", "Beta\r\ngamma beta\r\nlast beta\r\n", 0},
      {L"/I \"beta\"", "Beta\r\ngamma beta\r\nlast beta\r\n", 0},
      {L"\"alpha beta\"", "", 1},
      {L"\"ma be\"", "gamma beta\r\n", 0},
      {L"/i \"delta\"", "", 1},
      {L"\"\"", "", 1},
      // Bad arguments.
      {L"beta", "", 2},
      {L"/i beta", "", 2},
      {L"", "", 2},
      {L"/i", "", 2},
      {L"/v \"beta\"", "", 2},
      {L"\"beta", "", 2},
  };
  for (const Case& c : cases) {
    RunResult r = find(c.arguments, input);
    EXPECT_EQ(c.out, r.out) << ansi(c.arguments);
    EXPECT_EQ(c.exit_code, r.exit_code) << ansi(c.arguments);
  }
}

TEST_F(ToolsTest, FindReadsAFileArgument) {
  const fs::path file = tmp_.path() / "in put.txt";
  testsupport::write_bytes(file, "one\r\nTWO\r\n");
  // The first quoted word is the search string and the next one a file. The line comes out in its
  // own letter case, although the comparison ignores case.
  RunResult r = find(L"/i \"two\" \"" + file.wstring() + L"\"");
  EXPECT_EQ("TWO\r\n", r.out);
  EXPECT_EQ(0u, r.exit_code);
  r = find(L"/i \"two\" \"" + (tmp_.path() / "missing.txt").wstring() + L"\"");
  EXPECT_EQ(2u, r.exit_code);
}

TEST_F(ToolsTest, TaskListPipedThroughFindShowsTheProgram) {
  const std::wstring image = unique_stem() + L".exe";
  const DWORD pid = run_copy(image);
  ASSERT_NE(0u, pid);
  std::wstring upper = image;
  // The image name ends in a lower-case ".exe", so the upper-case form can match only through
  // "/i".
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  RunResult list = tasklist(L"/nh");
  RunResult r = find(L"/i \"" + upper + L"\"", list.out);
  EXPECT_EQ(0u, r.exit_code);
  const std::vector<std::string> lines = lines_of(r.out);
  // The image name has to fit the 25-character column, or the list would hold only its beginning
  // and find would print nothing.
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(line_of_pid(lines, pid), lines[0]);
}
