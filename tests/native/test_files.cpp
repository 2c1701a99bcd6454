/*
 * Checks the runtime's numbered line files and their scoped wrapper against real files in a
 * temporary folder. The support helpers prepare and inspect raw bytes while the rt calls do the
 * work, so line ends are compared byte for byte. The table of open files outlives a single test,
 * so the tests give back the numbers they took; one left open would take a place from the tests
 * after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/rt_files.h"
#include "runtime/rt_scoped.h"
#include "support/test_support.h"

using testsupport::TempDir;
using testsupport::read_bytes;
using testsupport::write_bytes;

namespace {

// Takes a std::string or a std::wstring, as file_open accepts both. EXPECT is used because ASSERT
// needs a function that returns void; after a failed open the loop ends at once and closing -1
// does nothing.
template <typename Path>
std::vector<std::string> read_all_lines(const Path& path) {
  std::vector<std::string> lines;
  int f = rt::file_open(path, rt::FileMode::read_lines);
  EXPECT_GT(f, 0);
  std::string line;
  while (rt::file_read_line(f, line)) lines.push_back(line);
  // The read that meets the end also empties the string, so the last line does not linger in it.
  EXPECT_EQ("", line);
  rt::file_close(f);
  return lines;
}

}  // namespace

TEST(LineFiles, WritesLinesEndingInCrLfAndReplacesTheContent) {
  TempDir dir;
  const std::string path = dir.file("out.txt");
  write_bytes(path, "old content that is longer than the new one\r\n");
  int f = rt::file_open(path, rt::FileMode::write_replace);
  ASSERT_GT(f, 0);
  EXPECT_TRUE(rt::file_write_line(f, "tasklist /nh|find /i \"Pump.exe\" >D:\\Watch\\Pump_list.txt"));
  EXPECT_TRUE(rt::file_write_line(f, ""));
  // Bytes above 0x7F must reach the file unchanged, with no code page conversion on the way.
  EXPECT_TRUE(rt::file_write_line(f, "\xC4\xE3\xBA\xC3"));
  rt::file_close(f);
  EXPECT_EQ("tasklist /nh|find /i \"Pump.exe\" >D:\\Watch\\Pump_list.txt\r\n\r\n\xC4\xE3\xBA\xC3\r\n", read_bytes(path));
}

// A line end closes a line and does not open another: "a\nb\n" gives two lines and an empty file
// none, while text after the last line end still counts as a line.
TEST(LineFiles, ReadsCrLfAndLfLinesAndALastLineWithoutEnd) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n\r\nc\r\n", {"", "", "c"}},
      {"a\rb\r\n", {"a\rb"}},  // a lone CR is no line end
      {"", {}},
      {"x", {"x"}},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("in.txt"), c.bytes);
    EXPECT_EQ(c.lines, read_all_lines(dir.file("in.txt"))) << c.bytes;
  }
}

TEST(LineFiles, NumbersAreValidOnlyForTheirOwnFilesAndModes) {
  TempDir dir;
  write_bytes(dir.file("in.txt"), "line\r\n");
  int r = rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines);
  int w = rt::file_open(dir.file("out.txt"), rt::FileMode::write_replace);
  ASSERT_GT(r, 0);
  ASSERT_GT(w, 0);
  EXPECT_NE(r, w);
  std::string line = "junk";
  // The write number is refused for reading, and the refusal also clears the caller's string, so
  // "junk" must not survive.
  EXPECT_FALSE(rt::file_read_line(w, line));
  EXPECT_EQ("", line);
  EXPECT_FALSE(rt::file_write_line(r, "x"));
  for (int bad : {0, -1, 9999}) {
    EXPECT_FALSE(rt::file_write_line(bad, "x"));
    EXPECT_FALSE(rt::file_read_line(bad, line));
    rt::file_close(bad);  // harmless
  }
  rt::file_close(r);
  rt::file_close(w);
  EXPECT_FALSE(rt::file_read_line(r, line));  // closed
  EXPECT_EQ("", read_bytes(dir.file("out.txt")));
}

TEST(LineFiles, TheTableOfOpenFilesIsBounded) {
  TempDir dir;
  write_bytes(dir.file("in.txt"), "x\n");
  std::vector<int> open;
  for (int k = 0; k < 1000; ++k) {
    int f = rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines);
    if (f < 0) break;
    open.push_back(f);
  }
  EXPECT_LT(open.size(), 1000u);
  EXPECT_GE(open.size(), 8u);
  EXPECT_EQ(-1, rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines));
  // With the table full, closing one number leaves a single free place, so the next open must get
  // that same number back.
  rt::file_close(open.back());
  int again = rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines);
  EXPECT_EQ(open.back(), again);
  open.back() = again;
  for (int f : open) rt::file_close(f);
}

// A scoped file number gives its place in the table back on every way out
// of its scope, and a moved one is closed once, by its last owner.
TEST(LineFiles, ScopedFileClosesOnceWhateverTheWayOut) {
  TempDir dir;
  write_bytes(dir.file("in.txt"), "x\n");
  auto fill = [&] {
    std::vector<rt::ScopedFile> open;
    for (int k = 0; k < 1000; ++k) {
      rt::ScopedFile f(rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines));
      if (!f.is_open()) break;
      // After the move `f` holds no file, so its destructor at the end of the pass closes nothing
      // and the number stays open in the vector.
      open.push_back(std::move(f));
    }
    return open;
  };
  std::size_t room = 0;
  {
    std::vector<rt::ScopedFile> open = fill();
    room = open.size();
    ASSERT_GE(room, 8u);
    EXPECT_EQ(-1, rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines));
    // Moved: the first owner holds none, the second still reads.
    rt::ScopedFile taken = std::move(open.front());
    EXPECT_FALSE(open.front().is_open());
    std::string line;
    EXPECT_TRUE(rt::file_read_line(taken.number(), line));
    EXPECT_EQ(line, "x");
    taken.close();
    EXPECT_FALSE(taken.is_open());
    // The table was full, so this open can succeed only because taken.close() gave its place back.
    // `taken` must hold no number from then on, or its destructor would close that place a second
    // time.
    rt::ScopedFile reused(rt::file_open(dir.file("in.txt"), rt::FileMode::read_lines));
    EXPECT_TRUE(reused.is_open());
  }
  // Everything left the scope: the whole table is free again.
  EXPECT_EQ(fill().size(), room);
}

TEST(LineFiles, ExistsOpenAndDeleteTakeFilesOnly) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  const std::string folder = dir.file("sub");
  EXPECT_FALSE(rt::file_exists(folder));
  EXPECT_FALSE(rt::file_delete(folder));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));

  EXPECT_FALSE(rt::file_exists(dir.file("missing.txt")));
  EXPECT_FALSE(rt::file_exists(""));
  EXPECT_EQ(-1, rt::file_open(dir.file("missing.txt"), rt::FileMode::read_lines));
  // A missing parent folder is not created, even when the file is opened for writing.
  EXPECT_EQ(-1, rt::file_open(dir.file("no folder") + "/x.txt", rt::FileMode::write_replace));
  EXPECT_FALSE(rt::file_delete(dir.file("missing.txt")));

  write_bytes(dir.file("f.txt"), "x");
  EXPECT_TRUE(rt::file_exists(dir.file("f.txt")));
  EXPECT_TRUE(rt::file_delete(dir.file("f.txt")));
  EXPECT_FALSE(rt::file_exists(dir.file("f.txt")));
}

TEST(LineFiles, AWidePathReachesAFolderOfAnyName) {
  TempDir dir;
  // A folder and a file named in Chinese ("看门狗", "列表.txt"), which a
  // Western ANSI code page lacks.
  const std::filesystem::path folder = dir.path() / std::filesystem::u8path("\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97");
  const std::filesystem::path file = folder / std::filesystem::u8path("\xE5\x88\x97\xE8\xA1\xA8.txt");
  std::filesystem::create_directory(folder);
  // The same names are built twice, from UTF-8 for the checks through std::filesystem and as wide
  // text for the rt calls, so a file written one way must be found the other way.
  const std::wstring wide_folder = dir.path().wstring() + L"/\u770B\u95E8\u72D7";
  const std::wstring path = wide_folder + L"/\u5217\u8868.txt";
  EXPECT_FALSE(rt::file_exists(path));
  EXPECT_EQ(-1, rt::file_open(path, rt::FileMode::read_lines));

  int f = rt::file_open(path, rt::FileMode::write_replace);
  ASSERT_GT(f, 0);
  EXPECT_TRUE(rt::file_write_line(f, "line"));
  rt::file_close(f);
  EXPECT_EQ("line\r\n", read_bytes(file));
  EXPECT_TRUE(rt::file_exists(path));
  EXPECT_EQ(std::vector<std::string>{"line"}, read_all_lines(path));

  EXPECT_FALSE(rt::file_exists(wide_folder));
  EXPECT_FALSE(rt::file_delete(wide_folder));
  EXPECT_TRUE(rt::file_delete(path));
  EXPECT_FALSE(rt::file_exists(path));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(rt::file_delete(path));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}
