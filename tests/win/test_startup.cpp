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

AppPaths startup_paths() {
  u_extern_fun fun;
  return app_paths_from_directory(fun.uf_directory_getcurrent());
}

std::string without_trailing_slash(std::string s) {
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
  while (dir.string().size() < 230) {
    dir /= "folder_for_depth";
    std::filesystem::create_directory(dir);
  }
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

}  // namespace
