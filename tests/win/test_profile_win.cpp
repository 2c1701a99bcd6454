// The settings file against the Windows profile functions: what one side
// writes, the other reads back the same, and a file another process holds
// open is never lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/rt_codepage.h"
#include "runtime/rt_profile.h"
#include "win/hold_support.h"
#include "support/test_support.h"

using rt::profile_read;
using rt::profile_write;
using testsupport::read_bytes;
using testsupport::TempDir;
using testsupport::write_bytes;

namespace {

// The strings are raw bytes, handed to both sides without conversion. The label `what` goes only
// into failure messages.
struct Key {
  const char* what;
  std::string section, key, value;
};

// The system's own keys with the kinds of value it stores in them.
const std::vector<Key>& system_keys() {
  // Order matters here. BothSidesEditOneFile picks the writing side by index, so inserting or
  // moving an entry changes which side writes which key. Moni_list also comes back after file_2,
  // so writing file_4 must add to a section that is no longer the last one in the file.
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

// The value pointer is never null, even for an empty string. That matters because Windows takes a
// null value as an order to delete the key, while "" stores "key=" and keeps it.
bool windows_write(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

// The mask is the folder with "*" added directly, so dir() has to end in a separator. A failed
// search gives an empty list, which then fails the comparison with the one expected name. Names
// come in the order the file system gives them, which is harmless while the tests expect a single
// entry.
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
  // All keys are written before the first is read back, so a write that damaged an earlier key or
  // section would show in the second loop.
  for (const auto& k : system_keys()) ASSERT_TRUE(profile_write(ini, k.section, k.key, k.value)) << k.what;
  for (const auto& k : system_keys()) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(windows_read(ini, k.section, k.key), k.value);
  }
  // A key that was not written must give the default. This proves that the "" read for retime_2
  // above means a stored empty value and not a missing key.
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
    // Even indexes go through profile_write and odd ones through Windows, so the two writers take
    // turns on the same file. The next loop swaps the sides: retime_1 (index 0) is written by
    // ours, then changed by Windows, and retime_2 (index 1) the other way round.
    ASSERT_TRUE(i % 2 ? windows_write(ini, k.section, k.key, k.value) : profile_write(ini, k.section, k.key, k.value));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    // Each value grows by one character, "0300" to "03001" and the empty one to "1", so the lines
    // after it must move without being damaged.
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
  // The probes ask for names in a different case from the file ("Dog_system" against
  // "[dog_system]", "retime_1" against "Retime_1"), for a key with an empty value, for a missing
  // key and for a missing section. Windows is the reference: the test demands the same answer from
  // both and states no value of its own.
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
    // The share mode of this handle limits what later opens may ask for while it is held. Leaving
    // out FILE_SHARE_READ refuses readers, and leaving out FILE_SHARE_DELETE refuses replacing the
    // file.
    HANDLE h = CreateFileA(ini.c_str(), GENERIC_READ, hold.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The result is kept and the handle closed before the checks, because read_bytes would itself
    // be refused while the file is held without read sharing.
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

namespace {

// Writes the byte order mark, then each 16-bit unit as two bytes: 0x8BBE becomes BE 8B in
// little-endian and 8B BE in big-endian. ASCII characters have a zero high byte, so the result
// must be handled by its length and not as a C string.
std::string utf16_bytes(const std::wstring& text, bool big_endian = false) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t u : text) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>((u >> 8) & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}
// These two wrappers have the one-argument signature that Encoding::bytes needs, since a function
// pointer cannot carry the default argument of utf16_bytes.
std::string utf16_bytes_le(const std::wstring& text) { return utf16_bytes(text); }
std::string utf16_bytes_be(const std::wstring& text) { return utf16_bytes(text, true); }

std::wstring wide_of(const std::string& utf8) { return rt::wide_from_utf8(utf8); }

}  // namespace

TEST(ProfileWin, UnicodeFilesAgainstTheWindowsFunctions) {
  struct Encoding {
    const char* what;
    // The lambda below captures nothing, so it converts to this plain pointer. The pointer also
    // identifies the encoding later, where the test compares it with utf16_bytes_le.
    std::string (*bytes)(const std::wstring&);
  };
  const Encoding encodings[] = {
      {"UTF-16 LE with its mark, as the system's editor saves \"Unicode\"", utf16_bytes_le},
      {"UTF-8 with its mark", [](const std::wstring& t) { return "\xEF\xBB\xBF" + rt::utf8_from_wide(t); }},
  };
  // A comment the ANSI code page cannot hold, a path it can (é), keys of
  // the system's own.
  const std::wstring comment = L"; \x8BBE\x7F6E\x6587\x4EF6 \x4E2D\x6587\r\n";
  const std::string ansi_path = std::string("C:\\Caf") + "\xE9" + "\\pump.exe";  // code page 1252
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.what);
    TempDir dir("ostr-profile-win");
    const std::string ini = dir.file("velstrom.ini");
    write_bytes(ini, e.bytes(comment + L"[Dog_system]\r\nretime_1=0300\r\n[Moni_list]\r\nfile_1=C:\\Caf\x00E9\\pump.exe\r\n"));
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"Dog_system", "retime_1"}, {"Moni_list", "file_1"}, {"Moni_list", "file_2"}, {"file_1", "lasttime"}};
    for (const auto& p : probes) {
      SCOPED_TRACE(p.first + "/" + p.second);
      EXPECT_EQ(profile_read(ini, p.first, p.second, "<none>"), windows_read(ini, p.first, p.second));
    }
    // The byte E9 stands for é in code page 1252 but not in every other one, so the literal is
    // checked only there. Elsewhere the agreement with Windows above has to do.
    if (GetACP() == 1252) {
      EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", ""), ansi_path);
    }

    // Ours write, Windows reads; Windows writes, ours read; the file keeps
    // its encoding, its mark and its comment.
    ASSERT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0415"));
    ASSERT_TRUE(profile_write(ini, "file_1", "lasttime", "2024-05-01 03:00"));
    ASSERT_TRUE(profile_write(ini, "Moni_list", "file_2", ansi_path));
    EXPECT_EQ(windows_read(ini, "Dog_system", "retime_1"), "0415");
    EXPECT_EQ(windows_read(ini, "file_1", "lasttime"), "2024-05-01 03:00");
    // The path written as ANSI bytes must read the same as the one that was in the file from the
    // start, so the write has to convert it to the file's encoding.
    EXPECT_EQ(windows_read(ini, "Moni_list", "file_2"), windows_read(ini, "Moni_list", "file_1"));
    ASSERT_TRUE(windows_write(ini, "Dog_system", "retime_2", "0500"));
    ASSERT_TRUE(windows_write(ini, "Moni_list", "file_3", ansi_path));
    EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", ""), "0500");
    EXPECT_EQ(profile_read(ini, "Moni_list", "file_3", ""), profile_read(ini, "Moni_list", "file_1", ""));
    EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0415");
    std::string bytes = read_bytes(ini);
    // Encoding the comment again puts the mark in front of it, so one prefix comparison covers
    // both.
    std::string head = e.bytes(comment);
    EXPECT_EQ(bytes.compare(0, head.size(), head), 0) << "the mark and the comment line are kept";
    if (e.bytes == utf16_bytes_le) {
      // UTF-16 takes two bytes per unit, so an odd size would mean that some text was added as
      // single bytes.
      EXPECT_EQ(bytes.size() % 2, 0u);
    }
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
  }
}

TEST(ProfileWin, BigEndianFileAgainstTheWideWindowsFunctions) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const std::wstring ini_w = wide_of(ini);
  // The wide function is used so that the answer does not pass through the ANSI code page. The
  // size given is 512 characters, not bytes.
  auto windows_read_w = [&](const wchar_t* section, const wchar_t* key) {
    wchar_t buf[512] = {};
    DWORD n = GetPrivateProfileStringW(section, key, L"<none>", buf, 512, ini_w.c_str());
    return std::wstring(buf, n);
  };
  // What a big-endian editor leaves: a Chinese comment and path, keys of the
  // system's own, a key it does not know.
  const std::wstring head = L"; \x8BBE\x7F6E\x6587\x4EF6\r\n[Dog_system]\r\nretime_1=0300\r\n";
  const std::wstring tail = L"note=\x4E2D\x6587\r\n[Moni_list]\r\nfile_1=C:\\Caf\x00E9\\pump.exe\r\n";
  write_bytes(ini, utf16_bytes_be(head + tail));
  // Both sides read the same.
  EXPECT_EQ(rt::wide_from_ansi(profile_read(ini, "Dog_system", "retime_1", "")), windows_read_w(L"Dog_system", L"retime_1"));
  EXPECT_EQ(rt::wide_from_ansi(profile_read(ini, "Moni_list", "file_1", "")), windows_read_w(L"Moni_list", L"file_1"));
  EXPECT_EQ(windows_read_w(L"Moni_list", L"file_1"), L"C:\\Caf\x00E9\\pump.exe") << "Windows takes it as big-endian";
  // An edit of ours, in place and new: Windows reads it, and every other line
  // stays as it was, in the file's own byte order behind its mark.
  ASSERT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0415"));
  ASSERT_TRUE(profile_write(ini, "file_1", "lasttime", "2024-05-01 03:00"));
  EXPECT_EQ(windows_read_w(L"Dog_system", L"retime_1"), L"0415");
  EXPECT_EQ(windows_read_w(L"file_1", L"lasttime"), L"2024-05-01 03:00");
  // The expected file in full: 0300 becomes 0415 on its own line, the tail is unchanged, and the
  // new section follows directly at the end without a blank line.
  const std::wstring ours = L"; \x8BBE\x7F6E\x6587\x4EF6\r\n[Dog_system]\r\nretime_1=0415\r\n" + tail +
                            L"[file_1]\r\nlasttime=2024-05-01 03:00\r\n";
  EXPECT_EQ(read_bytes(ini), utf16_bytes_be(ours));
  // Windows writes, ours read; the same through the loading's view.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Dog_system", L"retime_2", L"0500", ini_w.c_str()));
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", ""), "0500");
  // Taken after the Windows edit, this is the base for the last comparison. The view then adds a
  // section that is not there yet, so its commit may only append, and the old bytes must remain as
  // a prefix.
  const std::string now = read_bytes(ini);
  ASSERT_GE(now.size(), 2u);
  EXPECT_EQ(now.substr(0, 2), "\xFE\xFF") << "Windows kept the file big-endian";
  rt::ProfileFile view(ini);
  EXPECT_EQ(view.read("Dog_system", "retime_2", ""), "0500");
  EXPECT_TRUE(view.write("file_2", "restart1", "0600"));
  EXPECT_TRUE(view.commit());
  EXPECT_EQ(windows_read_w(L"file_2", L"restart1"), L"0600");
  EXPECT_EQ(read_bytes(ini).substr(0, now.size()), now) << "the lines before stay as they were";
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
}

TEST(ProfileWin, TheLoadingsViewSeesAnEditOfTheSameSize) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const std::wstring ini_w = wide_of(ini);
  write_bytes(ini, "[Dog_system]\r\nretime_1=0100\r\n[Moni_list]\r\nfile_1=C:\\a.exe\r\n");
  rt::ProfileFile view(ini);
  // This read comes before the outside edit, so the view has already seen the old content and must
  // notice that it is out of date.
  ASSERT_EQ(view.read("Moni_list", "file_1", ""), "C:\\a.exe");
  EXPECT_TRUE(view.write("Dog_system", "retime_2", "0200"));
  // Another program edits a value in place, keeping the size; its time of
  // change is a later one, as any real edit's is.
  FILETIME before{};
  {
    HANDLE h = CreateFileW(ini_w.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The time is taken before the file is rewritten, so that the later stamp can be counted from
    // it. Two quick writes could otherwise end up with the same time.
    GetFileTime(h, nullptr, nullptr, &before);
    CloseHandle(h);
  }
  // "C:\a.exe" and "D:\b.exe" are both eight characters long, so the file size gives no sign of
  // the change.
  write_bytes(ini, "[Dog_system]\r\nretime_1=0100\r\n[Moni_list]\r\nfile_1=D:\\b.exe\r\n");
  {
    HANDLE h = CreateFileW(ini_w.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FILETIME counts units of 100 ns in two 32-bit halves. Joining them into one 64-bit number
    // lets the addition carry into the high half: 20,000,000 units of 100 ns make the two seconds.
    ULARGE_INTEGER t{{before.dwLowDateTime, before.dwHighDateTime}};
    t.QuadPart += 20000000;  // two seconds on
    FILETIME later{t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &later));
    CloseHandle(h);
  }
  // The commit must merge: the pending retime_2 is applied on top of the file as it is now, not on
  // the copy read earlier, which would bring C:\a.exe back.
  EXPECT_TRUE(view.commit());
  EXPECT_EQ(windows_read(ini, "Moni_list", "file_1"), "D:\\b.exe") << "their edit is kept";
  EXPECT_EQ(windows_read(ini, "Dog_system", "retime_2"), "0200");
  EXPECT_EQ(view.read("Moni_list", "file_1", ""), "D:\\b.exe") << "and seen by the next read";
}

TEST(ProfileWin, FileHeldWithoutSharingIsTriedAgain) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const std::string before = "[Dog_system]\r\nretime_1=0100\r\n";
  struct Case {
    const char* what;
    DWORD hold_ms;
    bool readable;
  };
  // The two times must lie on either side of how long the profile code keeps trying: 400 ms has to
  // be short enough to succeed and 6000 ms long enough to fail. Whoever changes that wait must
  // check these numbers.
  const Case cases[] = {{"let go within the wait", 400, true}, {"held longer", 6000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file as it was, held by another program while act runs.
    auto while_held = [&](const std::function<void()>& act) {
      write_bytes(ini, before);
      holdsupport::Holder holder(wide_of(ini), c.hold_ms);
      ASSERT_TRUE(holder.held());
      act();
    };
    ASSERT_NO_FATAL_FAILURE(while_held([&] {
      EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "<none>"), c.readable ? "0100" : "<none>");
    }));
    ASSERT_NO_FATAL_FAILURE(while_held([&] {
      rt::ProfileFile view(ini);
      // A file that stays held must be reported as unreadable, and reads then give the caller's
      // default.
      EXPECT_EQ(view.state(), c.readable ? rt::ProfileFile::State::read : rt::ProfileFile::State::unreadable);
      EXPECT_EQ(view.read("Dog_system", "retime_1", "<none>"), c.readable ? "0100" : "<none>");
    }));
    // The write comes last because while_held rewrites the file at its start. Another action after
    // it would wipe out the result checked below.
    ASSERT_NO_FATAL_FAILURE(while_held([&] {
      EXPECT_EQ(profile_write(ini, "Dog_system", "retime_2", "0200"), c.readable);
    }));
    EXPECT_EQ(read_bytes(ini), c.readable ? before + "retime_2=0200\r\n" : before);
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
  }
}

TEST(ProfileWin, OneTemporaryFileAndNoneHeldByAnotherWriterIsTouched) {
  TempDir dir("ostr-profile-win");
  const std::string ini = dir.file("velstrom.ini");
  const std::string tmp = ini + ".tmp";
  write_bytes(ini, "[a]\r\nk=1\r\n");
  // An interrupted write's leftover is taken over by the next write.
  write_bytes(tmp, std::string(50000, 'x'));
  EXPECT_TRUE(profile_write(ini, "a", "k", "2"));
  EXPECT_EQ(read_bytes(ini), "[a]\r\nk=2\r\n");
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
  // Another writer is at work with it: left alone, and this write fails.
  write_bytes(tmp, "theirs");
  // Share mode 0 refuses other opens of the temporary file, as a writer still at work would.
  HANDLE h = CreateFileA(tmp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  bool wrote = profile_write(ini, "a", "k", "3");
  CloseHandle(h);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(read_bytes(tmp), "theirs");
  EXPECT_EQ(read_bytes(ini), "[a]\r\nk=2\r\n");
  // With the handle closed, the same file counts as a leftover again: the write takes it over and
  // no .tmp remains.
  EXPECT_TRUE(profile_write(ini, "a", "k", "3"));
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"velstrom.ini"});
}

TEST(ProfileWin, FolderNameOutsideTheAnsiCodePage) {
  TempDir dir("ostr-profile-win");
  // A Chinese folder: its UTF-8 path works whatever the ANSI code page is.
  const std::wstring folder = wide_of(dir.dir()) + L"\x76D1\x63A7\x7A0B\x5E8F";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The file path goes to the profile functions as UTF-8, while the values they return are ANSI
  // bytes. The two must not be mixed up when calling them.
  const std::string ini = rt::utf8_from_wide(folder + L"\\velstrom.ini");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0300"));
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0300");
  rt::ProfileFile view(ini);
  EXPECT_EQ(view.state(), rt::ProfileFile::State::read);
  EXPECT_TRUE(view.write("Dog_system", "retime_2", "0400"));
  EXPECT_TRUE(view.commit());
  wchar_t buf[64] = {};
  // The wide function is needed here, since the ANSI one could not name this folder on a code page
  // without these characters.
  GetPrivateProfileStringW(L"Dog_system", L"retime_2", L"", buf, 64, (folder + L"\\velstrom.ini").c_str());
  EXPECT_STREQ(buf, L"0400");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  do {
    // This drops "." and "..", but also a real file whose name starts with a dot.
    if (fd.cFileName[0] != L'.') names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  EXPECT_EQ(names, std::vector<std::wstring>{L"velstrom.ini"});
  // The search handle is closed and the file deleted first, because RemoveDirectoryW removes only
  // an empty folder.
  DeleteFileW((folder + L"\\velstrom.ini").c_str());
  RemoveDirectoryW(folder.c_str());
}
