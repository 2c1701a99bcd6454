// The start-up reads the real working directory through Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_paths.h"
#include "app/quenbrodal.h"
#include "support/test_support.h"
#include "support/working_dir.h"

namespace {

using testsupport::InDirectory;

// The directory is read at the moment of the call, so a test has to enter its folder first.
AppPaths startup_paths() {
  u_extern_fun fun;
  return app_paths_from_directory(fun.uf_directory_getcurrent());
}

std::string without_trailing_slash(std::string s) {
  // The length check keeps a drive root whole: "C:\" has 3 characters and stays, while "C:\dir\"
  // loses its last backslash.
  if (s.size() > 3 && s.back() == '\\') s.pop_back();
  return s;
}

TEST(Startup, WorkingDirectoryWithBlanks) {
  testsupport::TempDir tmp("ostr start");
  auto dir = tmp.path() / "watch dog folder";
  std::filesystem::create_directory(dir);
  InDirectory in(dir.string());
  ASSERT_TRUE(in.ok());
  AppPaths p = startup_paths();
  ASSERT_TRUE(p.ini);
  std::string expected = without_trailing_slash(dir.string()) + "\\";
  EXPECT_EQ(*p.app_path, expected);
  EXPECT_EQ(*p.ini, expected + "velstrom.ini");
}

TEST(Startup, DriveRootGetsNoSecondBackslash) {
  char windir[MAX_PATH];
  GetWindowsDirectoryA(windir, MAX_PATH);
  // The first two characters are the drive letter and its colon. A root is the one directory here
  // whose own text already ends in a backslash.
  std::string root = std::string(windir, 2) + "\\";  // e.g. C:\  .
  InDirectory in(root);
  ASSERT_TRUE(in.ok());
  AppPaths p = startup_paths();
  ASSERT_TRUE(p.ini);
  EXPECT_EQ(*p.app_path, root);
  EXPECT_EQ(*p.ini, root + "velstrom.ini");
}

TEST(Startup, DeepWorkingDirectoryIsReadWhole) {
  // Longer than a 255-byte buffer, short enough for every Windows to enter.
  testsupport::TempDir tmp("ostr-deep");
  std::filesystem::path dir = tmp.path();
  // Each pass adds 17 characters, a separator and a 16-letter name, so a start below 230 leaves
  // the loop between 230 and 246. Levels are made one by one because create_directory does not
  // make missing parents.
  while (dir.string().size() < 230) {
    dir /= "folder_for_depth";
    std::filesystem::create_directory(dir);
  }
  // The 1 taken off is the separator that /= puts in: from 240 characters, 16 letters and a
  // separator give 257.
  dir /= std::string(257 - dir.string().size() - 1, 'x');
  std::filesystem::create_directory(dir);
  ASSERT_EQ(dir.string().size(), 257u);
  InDirectory in(dir.string());
  ASSERT_TRUE(in.ok());
  AppPaths p = startup_paths();
  ASSERT_TRUE(p.ini);
  EXPECT_EQ(*p.app_path, dir.string() + "\\");
  EXPECT_EQ(*p.ini, dir.string() + "\\velstrom.ini");
}

TEST(Startup, AFolderNameTheAnsiCodePageLacksIsKeptInUtf8) {
  // Chinese on a Western system, where the ANSI code page holds none of it.
  testsupport::TempDir tmp("ostr-wide");
  const std::wstring name = L"\u770B\u95E8\u72D7 \u8BBE\u7F6E";
  const std::filesystem::path dir = tmp.path() / name;
  std::filesystem::create_directory(dir);
  const std::wstring old = rt::working_directory().value_or(std::wstring());
  ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
  AppPaths p = startup_paths();
  // Restored before the checks, since a failing ASSERT leaves the test at once and the process
  // would stay in the temporary folder.
  SetCurrentDirectoryW(old.c_str());
  ASSERT_TRUE(p.ini);

  const std::string expected = std::filesystem::path(dir).u8string() + "\\";
  EXPECT_EQ(*p.app_path, expected);
  EXPECT_EQ(*p.ini, expected + "velstrom.ini");
  // "看门狗 设置" in UTF-8, byte for byte.
  EXPECT_NE(std::string::npos, p.app_path->find("\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97 \xE8\xAE\xBE\xE7\xBD\xAE\\"));
  // The path names the folder itself: a file made by it lands there.
  const std::wstring wide_ini = rt::wide_from_utf8(*p.ini);
  // CREATE_NEW fails on an existing file, so success means that this call made it. The check below
  // then looks through dir, which does not depend on the path under test.
  HANDLE h = CreateFileW(wide_ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / L"velstrom.ini"));
}

}  // namespace
