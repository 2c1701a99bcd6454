#include <gtest/gtest.h>

#include "app/app_paths.h"

namespace {

struct PathCase {
  std::optional<std::string> directory;
  std::optional<std::string> app_path;
  std::optional<std::string> ini;
};

TEST(AppPaths, FromWorkingDirectory) {
  const PathCase cases[] = {
      {"D:\\Tools\\Watch", "D:\\Tools\\Watch\\", "D:\\Tools\\Watch\\velstrom.ini"},
      {"E:\\", "E:\\", "E:\\velstrom.ini"},
      {"C:\\Program Files\\My Watch", "C:\\Program Files\\My Watch\\",
       "C:\\Program Files\\My Watch\\velstrom.ini"},
      {"\\\\server\\share\\dir", "\\\\server\\share\\dir\\", "\\\\server\\share\\dir\\velstrom.ini"},
      // UTF-8 (here "D:\看门狗"): the bytes of a wide character never look
      // like "\".
      {"D:\\\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97", "D:\\\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97\\",
       "D:\\\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97\\velstrom.ini"},
      // Unreadable: both stay unset, never a bare file name.
      {std::nullopt, std::nullopt, std::nullopt},
      {std::string(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    AppPaths p = app_paths_from_directory(c.directory);
    // An unset directory cannot be streamed as text, so the message names it.
    EXPECT_EQ(p.app_path, c.app_path) << c.directory.value_or("<null>");
    EXPECT_EQ(p.ini, c.ini) << c.directory.value_or("<null>");
  }
}

// Sixteen pieces of 26 characters make 418, past Windows' MAX_PATH of 260, where a fixed buffer
// would cut the path.
TEST(AppPaths, LongDirectoryIsKeptWhole) {
  std::string dir = "C:";
  while (dir.size() < 400) dir += "\\a_rather_long_folder_name";
  AppPaths p = app_paths_from_directory(dir);
  // Stops the test before an unset value is dereferenced.
  ASSERT_TRUE(p.ini.has_value());
  EXPECT_EQ(*p.ini, dir + "\\velstrom.ini");
}

}  // namespace
