// The settings file against the Windows profile functions: what one side
// writes, the other reads back the same, and a file another process holds
// open is never lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/rt_profile.h"
#include "support/test_support.h"

using rt::profile_read;
using rt::profile_write;
using testsupport::read_bytes;
using testsupport::TempDir;
using testsupport::write_bytes;

namespace {

struct Key {
  const char* what;
  std::string section, key, value;
};

// The system's own keys with the kinds of value it stores in them.
const std::vector<Key>& system_keys() {
  static const std::vector<Key> keys = {
      {"own restart time", "Dog_system", "retime_1", "0300"},
      {"empty restart time", "Dog_system", "retime_2", ""},
      {"interval", "Dog_system", "intertime", "30"},
      {"path with blanks", "Moni_list", "file_3", "C:\\Program Files\\Pump Station\\pump.exe"},
      {"last start", "file_2", "lasttime", "2024-05-01 03:00"},
      {"GBK path", "Moni_list", "file_4", "D:\\\xBC\xE0\xBF\xD8\\\xB1\xC3\xD5\xBE.exe"},
      {"program restart time", "file_3", "restart4", "2359"},
  };
  return keys;
}

std::string windows_read(const std::string& file, const std::string& section, const std::string& key) {
  std::vector<char> buf(4096, '\0');
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", buf.data(),
                                     static_cast<DWORD>(buf.size()), file.c_str());
  return std::string(buf.data(), n);
}

bool windows_write(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

std::vector<std::string> folder_names(const TempDir& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir.dir() + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = fd.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

}  // namespace

TEST(ProfileWin, WindowsReadsWhatWeWrite) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  for (const auto& k : system_keys()) ASSERT_TRUE(profile_write(ini, k.section, k.key, k.value)) << k.what;
  for (const auto& k : system_keys()) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(windows_read(ini, k.section, k.key), k.value);
  }
  EXPECT_EQ(windows_read(ini, "Dog_system", "lastrestartime"), "<none>");
}

TEST(ProfileWin, WeReadWhatWindowsWrites) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  for (const auto& k : system_keys()) ASSERT_TRUE(windows_write(ini, k.section, k.key, k.value)) << k.what;
  for (const auto& k : system_keys()) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(profile_read(ini, k.section, k.key, "<none>"), k.value);
  }
  EXPECT_EQ(profile_read(ini, "Dog_system", "lastrestartime", "<none>"), "<none>");
}

TEST(ProfileWin, BothSidesEditOneFile) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const auto& keys = system_keys();
  // Every other key from each side, then each side changes the other's keys.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    ASSERT_TRUE(i % 2 ? windows_write(ini, k.section, k.key, k.value) : profile_write(ini, k.section, k.key, k.value));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    std::string changed = k.value + "1";
    ASSERT_TRUE(i % 2 ? profile_write(ini, k.section, k.key, changed) : windows_write(ini, k.section, k.key, changed));
  }
  for (const auto& k : keys) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(windows_read(ini, k.section, k.key), k.value + "1");
    EXPECT_EQ(profile_read(ini, k.section, k.key, "<none>"), k.value + "1");
  }
}

TEST(ProfileWin, HandEditedFileReadsTheSameOnBothSides) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  write_bytes(ini,
              "; kept by hand\r\n"
              "[dog_system]\r\n"
              "  Retime_1 = 0300  \r\n"
              "intertime\t=\t45\r\n"
              "\r\n"
              "[Moni_list]\n"
              "file_3 = C:\\Program Files\\Pump Station\\pump.exe\n"
              "file_4=\n");
  const std::vector<std::pair<std::string, std::string>> probes = {
      {"Dog_system", "retime_1"}, {"Dog_system", "intertime"}, {"Moni_list", "file_3"},
      {"Moni_list", "file_4"},    {"Moni_list", "file_5"},     {"file_1", "lasttime"},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(p.first + "/" + p.second);
    EXPECT_EQ(profile_read(ini, p.first, p.second, "<none>"), windows_read(ini, p.first, p.second));
  }
}

TEST(ProfileWin, FileHeldOpenByAnotherProgramIsNotLost) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const std::string before = "[Dog_system]\r\nretime_1=0100\r\n";
  struct Hold {
    const char* what;
    DWORD share;
  };
  // Unreadable but replaceable: a write must not put a file it could not read
  // in the old one's place. Readable but not replaceable: the temporary file
  // must go. Neither: nothing at all happens.
  const std::vector<Hold> holds = {
      {"no read sharing", FILE_SHARE_WRITE | FILE_SHARE_DELETE},
      {"no delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"exclusive", 0},
  };
  for (const auto& hold : holds) {
    SCOPED_TRACE(hold.what);
    write_bytes(ini, before);
    HANDLE h = CreateFileA(ini.c_str(), GENERIC_READ, hold.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    bool wrote = profile_write(ini, "Dog_system", "retime_1", "0200");
    CloseHandle(h);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(read_bytes(ini), before);
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
  }
  // Once let go, the next write goes through.
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0200"));
  EXPECT_EQ(read_bytes(ini), "[Dog_system]\r\nretime_1=0200\r\n");
}
