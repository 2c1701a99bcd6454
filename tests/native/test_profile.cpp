// The settings file on disk: what a read finds, what a write changes, and
// that nothing else in the file ever moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "runtime/rt_profile.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using rt::profile_read;
using rt::profile_write;
using testsupport::read_bytes;
using testsupport::TempDir;
using testsupport::write_bytes;

namespace {

// The names of everything in a folder, to see that no temporary file stays.
std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  // A directory iterator promises no order, so the tests compare the result only with a list of
  // one name or with an empty one.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// Takes the write permission from owner, group and others alike and leaves the read permissions,
// so the file can still be read back and compared.
void make_read_only(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Each test gets a folder of its own and only the path of a settings file in it. The file does not
// exist until a test puts it there or a write makes it.
class Profile : public ::testing::Test {
 protected:
  TempDir dir{"ostr-profile"};
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string ini = dir.file("velstrom.ini");
  std::string bytes() const { return read_bytes(ini); }
  void put(const std::string& content) const { write_bytes(ini, content); }
};

}  // namespace

TEST_F(Profile, ValuesComeBackByteForByte) {
  struct Case {
    const char* what;
    std::string section, key, value;
  };
  // Every case has its own section and key pair, since all of them go into one file and are read
  // again at the end. The s suffix on the value with a NUL keeps the bytes after it.
  const std::vector<Case> cases = {
      {"time", "Dog_system", "retime_1", "0300"},
      {"empty", "Dog_system", "retime_2", ""},
      {"path with blanks", "Moni_list", "file_3", "C:\\Program Files\\Pump Station\\pump.exe"},
      {"date and time", "file_2", "lasttime", "2024-05-01 03:00"},
      {"GBK path", "Moni_list", "file_4", "D:\\\xBC\xE0\xBF\xD8\\\xB1\xC3.exe"},
      {"quotes stay", "Moni_list", "file_5", "\"C:\\x y\\a.exe\""},
      {"equals signs and semicolons inside", "x", "k", "a=b;c=[d]"},
      {"high bytes and a NUL", "x", "bin", "\x01\xff\x80\0\x7f z"s},
      {"a megabyte", "x", "long", std::string(1 << 20, 'v')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The default differs from every value, so a value that got lost cannot pass for the empty
    // one.
    EXPECT_TRUE(profile_write(ini, c.section, c.key, c.value));
    EXPECT_EQ(profile_read(ini, c.section, c.key, "dflt"), c.value);
  }
  // Each key kept its own value while the others were written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(profile_read(ini, c.section, c.key, "dflt"), c.value);
  }
  // A rewrite replaces the value rather than adding a second line.
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0415"));
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0415");
  // A read would find the new value even with the old line still further down, so the bytes are
  // searched too.
  EXPECT_EQ(bytes().find("retime_1=0300"), std::string::npos);
  // The file must be alone in its folder after all these writes, the one of a megabyte included.
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
}

TEST_F(Profile, MissingThingsReadAsTheDefault) {
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "dflt");  // no file
  // A key with nothing after its "=" is present and reads as empty; the default is for keys that
  // are not there. "retime_1" asked for in another section also counts as not there.
  put("[Dog_system]\r\nretime_1=\r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "");  // present, empty
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", "dflt"), "dflt");
  EXPECT_EQ(profile_read(ini, "Moni_list", "retime_1", "dflt"), "dflt");
  EXPECT_FALSE(fs::exists(dir.file("Dog_system")));
}

TEST_F(Profile, FreshFileLayout) {
  // The writes switch between sections on purpose. A later key joins the end of its own section,
  // and the sections stay in the order they were first written. An empty value still gets its
  // line.
  ASSERT_TRUE(profile_write(ini, "Dog_system", "retime_1", ""));
  ASSERT_TRUE(profile_write(ini, "Moni_list", "file_1", "C:\\a b\\p.exe"));
  ASSERT_TRUE(profile_write(ini, "file_1", "restart1", ""));
  ASSERT_TRUE(profile_write(ini, "Dog_system", "retime_2", "0300"));
  ASSERT_TRUE(profile_write(ini, "Moni_list", "file_2", ""));
  EXPECT_EQ(bytes(),
            "[Dog_system]\r\nretime_1=\r\nretime_2=0300\r\n"
            "[Moni_list]\r\nfile_1=C:\\a b\\p.exe\r\nfile_2=\r\n"
            "[file_1]\r\nrestart1=\r\n");
}

TEST_F(Profile, EditsTouchOnlyTheirLine) {
  // Full of things an edit could disturb: comments, blank lines, a line with only a tab, blanks
  // around "=", and a second "retime_1" in another section.
  const std::string hand =
      "; settings kept by hand\r\n"
      "\r\n"
      "[Dog_system]\r\n"
      "retime_1=0100\r\n"
      "; a note between keys\r\n"
      "intertime = 30 \r\n"
      "colour=blue\r\n"
      "\r\n"
      "[Extra]\r\n"
      "retime_1=keep me\r\n"
      "\t\r\n"
      "[Moni_list]\r\n"
      "file_1=C:\\x.exe\r\n";
  struct Case {
    const char* what;
    std::string section, key, value, expected;
  };
  // The new key "retime_2" goes right after "colour=blue", before the blank line that separates
  // the sections. The hand-made "intertime = 30 " keeps its blanks unless that very key is
  // changed.
  const std::vector<Case> cases = {
      {"change a key", "Dog_system", "intertime", "45",
       "; settings kept by hand\r\n\r\n[Dog_system]\r\nretime_1=0100\r\n; a note between keys\r\n"
       "intertime=45\r\ncolour=blue\r\n\r\n[Extra]\r\nretime_1=keep me\r\n\t\r\n"
       "[Moni_list]\r\nfile_1=C:\\x.exe\r\n"},
      {"add a key after the section's last key", "Dog_system", "retime_2", "0200",
       "; settings kept by hand\r\n\r\n[Dog_system]\r\nretime_1=0100\r\n; a note between keys\r\n"
       "intertime = 30 \r\ncolour=blue\r\nretime_2=0200\r\n\r\n[Extra]\r\nretime_1=keep me\r\n\t\r\n"
       "[Moni_list]\r\nfile_1=C:\\x.exe\r\n"},
      {"add a key to the last section", "Moni_list", "file_2", "D:\\y.exe",
       hand + "file_2=D:\\y.exe\r\n"},
      {"add a section at the end", "file_1", "lasttime", "2024-05-01 03:00",
       hand + "[file_1]\r\nlasttime=2024-05-01 03:00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same file again, so the expected bytes show one edit alone.
    put(hand);
    EXPECT_TRUE(profile_write(ini, c.section, c.key, c.value));
    EXPECT_EQ(bytes(), c.expected);
    EXPECT_EQ(profile_read(ini, c.section, c.key, "dflt"), c.value);
  }
}

TEST_F(Profile, SameValueWritesNothing) {
  put("[Dog_system]\r\nretime_1=0100\r\n");
  // Taking the write permission away proves the point: a write that touched the file regardless
  // could not report success here.
  make_read_only(ini);
  // Nothing to change, so even a read-only file already holds the value.
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0100"));
  EXPECT_EQ(bytes(), "[Dog_system]\r\nretime_1=0100\r\n");
}

TEST_F(Profile, ReadsTrimBlanksAndTabsAroundNamesAndValues) {
  // Blanks are dropped around keys and values and inside the section's brackets, so "[ Moni_list
  // ]" is found as "Moni_list". A value of just a tab reads as empty, while the blank inside
  // "Program Files" stays.
  put("[Dog_system]\r\n  retime_1 \t= \t0300\t \r\n\tintertime=\t\r\n[ Moni_list ]\r\n"
      "file_1 =  C:\\Program Files\\a b.exe  \r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "0300");
  EXPECT_EQ(profile_read(ini, "Dog_system", "intertime", "dflt"), "");
  EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", "dflt"), "C:\\Program Files\\a b.exe");
  // A write replaces the hand-made line with the plain form.
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0400"));
  EXPECT_EQ(bytes(),
            "[Dog_system]\r\nretime_1=0400\r\n\tintertime=\t\r\n[ Moni_list ]\r\n"
            "file_1 =  C:\\Program Files\\a b.exe  \r\n");
}

TEST_F(Profile, NamesMatchWithoutRegardToCase) {
  // A rewritten line takes the caller's spelling of the key, so "Retime_1" becomes "retime_1". The
  // section line is not rewritten and keeps its capitals, and a new key joins that section instead
  // of starting a second one.
  put("[DOG_SYSTEM]\r\nRetime_1=0100\r\n[moni_LIST]\r\nFILE_1=C:\\a.exe\r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
  EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", ""), "C:\\a.exe");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0200"));
  EXPECT_TRUE(profile_write(ini, "Moni_list", "file_2", "C:\\b.exe"));
  EXPECT_EQ(bytes(),
            "[DOG_SYSTEM]\r\nretime_1=0200\r\n[moni_LIST]\r\nFILE_1=C:\\a.exe\r\nfile_2=C:\\b.exe\r\n");
  // Only ASCII letters fold: GBK bytes of a name are compared as they are.
  put("[\xC1\xD0]\r\nk=1\r\n");
  // The two names differ by 0x20 in each byte, just as upper and lower case do in Latin-1. Folding
  // beyond ASCII would make them equal and find the key.
  EXPECT_EQ(profile_read(ini, "\xE1\xF0", "k", "dflt"), "dflt");
}

TEST_F(Profile, FirstOfDuplicatesWins) {
  // "retime_2" stands only in the second section of that name, which a read never reaches. Writing
  // it therefore adds it to the first section, where the next read finds it, and leaves 0400
  // alone.
  put("[Dog_system]\r\nretime_1=0100\r\nretime_1=0200\r\n[dog_system]\r\nretime_1=0300\r\n"
      "retime_2=0400\r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
  // The later section of the same name is not looked at.
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", "dflt"), "dflt");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0500"));
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_2", "0600"));
  EXPECT_EQ(bytes(),
            "[Dog_system]\r\nretime_1=0500\r\nretime_1=0200\r\nretime_2=0600\r\n[dog_system]\r\n"
            "retime_1=0300\r\nretime_2=0400\r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", ""), "0600");
}

TEST_F(Profile, LfOnlyFilesReadAndKeepTheirLineEnds) {
  put("[Dog_system]\nretime_1=0100\nretime_2=0200\n[Moni_list]\nfile_1=C:\\a.exe");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", ""), "0200");
  EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", ""), "C:\\a.exe");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0900"));
  // Only the line that was written gets CR LF; its neighbours keep their bare LF, so a file can
  // end up with both kinds.
  EXPECT_EQ(bytes(), "[Dog_system]\nretime_1=0900\r\nretime_2=0200\n[Moni_list]\nfile_1=C:\\a.exe");
  // A last line without a line end gets one before anything follows it.
  EXPECT_TRUE(profile_write(ini, "Moni_list", "file_2", "C:\\b.exe"));
  EXPECT_TRUE(profile_write(ini, "file_1", "restart1", "0100"));
  EXPECT_EQ(bytes(),
            "[Dog_system]\nretime_1=0900\r\nretime_2=0200\n[Moni_list]\nfile_1=C:\\a.exe\r\n"
            "file_2=C:\\b.exe\r\n[file_1]\r\nrestart1=0100\r\n");
  // Also when the file ends in a bare CR.
  put("[a]\r\nk=1\r");
  EXPECT_EQ(profile_read(ini, "a", "k", ""), "1");
  // The CR already there is completed with an LF. Adding a full line end after it would leave a
  // stray CR in the file.
  EXPECT_TRUE(profile_write(ini, "a", "j", "2"));
  EXPECT_EQ(bytes(), "[a]\r\nk=1\r\nj=2\r\n");
}

TEST_F(Profile, LineBreaksInAValueBecomeBlanks) {
  put("[Moni_list]\r\nfile_1=C:\\a.exe\r\n");
  // Each CR and each LF turns into one blank, so a CR LF pair leaves two. Written as they are,
  // these breaks would start a real [Dog_system] section and set its "retime_1" from within
  // another key's value.
  EXPECT_TRUE(profile_write(ini, "Moni_list", "file_1", "C:\\x\r\n[Dog_system]\r\nretime_1=0000\nz\ry"));
  EXPECT_EQ(bytes(), "[Moni_list]\r\nfile_1=C:\\x  [Dog_system]  retime_1=0000 z y\r\n");
  // The text that looks like a section is now part of a value, so no such section is found.
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "dflt");
  EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", ""), "C:\\x  [Dog_system]  retime_1=0000 z y");
}

TEST_F(Profile, NamesThatCouldNotBeFoundAgainAreRefused) {
  const std::string before = "[a]\r\nk=1\r\n";
  // Each name would be read back as something else: "]" ends the section name early, "=" ends the
  // key, a line break splits the line, ";" starts a comment, "[b]" is a section line, and a name
  // of blanks is empty once trimmed.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"", "k"}, {"a", ""}, {"a]b", "k"}, {"a", "k=x"}, {"a\r\n[b", "k"}, {"a", "k\nj"},
      {"a", ";k"}, {"a", "[b]"}, {" \t", "k"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE("[" + n.first + "] " + n.second);
    put(before);
    EXPECT_FALSE(profile_write(ini, n.first, n.second, "v"));
    EXPECT_EQ(bytes(), before);
    // A read with such a name finds nothing either, even where part of it, like "k" in "k=x", is
    // in the file.
    EXPECT_EQ(profile_read(ini, n.first, n.second, "dflt"), "dflt");
  }
}

TEST_F(Profile, ReadOnlyFileTakesNoWrite) {
  const std::string before = "; mine\r\n[Dog_system]\r\nretime_1=0100\r\n";
  put(before);
  make_read_only(ini);
  // Both ways of writing are tried, replacing a value and adding a section. A refusal must leave
  // neither changed bytes nor a temporary file.
  EXPECT_FALSE(profile_write(ini, "Dog_system", "retime_1", "0200"));
  EXPECT_FALSE(profile_write(ini, "Moni_list", "file_1", "C:\\a.exe"));
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
}

TEST_F(Profile, MissingFolderIsNotMade) {
  // The separator is a wide character under Windows, hence the cast before it is added to a byte
  // string.
  std::string inside = dir.file("gone") + static_cast<char>(fs::path::preferred_separator) + "velstrom.ini";
  EXPECT_FALSE(profile_write(inside, "Dog_system", "retime_1", "0100"));
  EXPECT_EQ(profile_read(inside, "Dog_system", "retime_1", "dflt"), "dflt");
  EXPECT_TRUE(folder_names(dir.path()).empty());
}

TEST_F(Profile, AFolderInThePlaceOfTheFileIsLeftAlone) {
  fs::create_directory(ini);
  // The file inside would show it if the folder were emptied or replaced to make room for the
  // settings file.
  write_bytes(fs::path(ini) / "inner.txt", "x");
  EXPECT_FALSE(profile_write(ini, "Dog_system", "retime_1", "0100"));
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "dflt");
  EXPECT_TRUE(fs::is_directory(ini));
  EXPECT_EQ(read_bytes(fs::path(ini) / "inner.txt"), "x");
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
}

TEST_F(Profile, UnsetFileReadsEmptyAndIsNeverWritten) {
  // Run from a folder of our own, to see that no bare file name lands in it.
  fs::path was = fs::current_path();
  // The working folder belongs to the whole process, so it is set back before the test ends. The
  // checks in between are EXPECTs because a failed ASSERT would leave the function before that
  // line.
  fs::current_path(dir.path());
  // No path and an empty path mean the same thing. Reads then give an empty text and not the
  // default, unlike a path whose file is missing.
  for (const std::optional<std::string>& file : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EXPECT_EQ(profile_read(file, "Dog_system", "retime_1", "dflt"), "");
    EXPECT_FALSE(profile_write(file, "Dog_system", "retime_1", "0100"));
  }
  // The names are collected first and judged after the return to the old folder, so a failure
  // cannot leave the process in a folder about to be removed.
  std::vector<std::string> left = folder_names(dir.path());
  fs::current_path(was);
  EXPECT_TRUE(left.empty());
}

TEST_F(Profile, TenMegabyteFileKeepsEveryOtherByte) {
  std::string head;
  head.reserve(6 << 20);
  head += "[Bulk]\r\n";
  // The bulk on each side is at least 5 MB, so the edited section lies in the middle and both
  // halves must come through whole. The head uses CR LF and the tail bare LF.
  for (int i = 0; head.size() < (5u << 20); ++i) head += "key" + std::to_string(i) + "=some stored value\r\n";
  std::string section = "[Dog_system]\r\nretime_1=0100\r\n";
  std::string tail = "[More]\n";
  while (tail.size() < (5u << 20)) tail += "; padding line without any meaning at all\n";
  put(head + section + tail);

  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
  EXPECT_EQ(profile_read(ini, "Bulk", "key777", ""), "some stored value");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0200"));
  // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts of ten megabytes
  // on a failure.
  EXPECT_TRUE(bytes() == head + "[Dog_system]\r\nretime_1=0200\r\n" + tail);
  EXPECT_TRUE(profile_write(ini, "Dog_system", "intertime", "30"));
  EXPECT_TRUE(bytes() == head + "[Dog_system]\r\nretime_1=0200\r\nintertime=30\r\n" + tail);
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
}

TEST_F(Profile, BinaryGarbageIsKept) {
  // The fixed seed makes the generator's numbers repeat from run to run, so a failure can be
  // reproduced with the same library.
  std::mt19937 gen(20240501);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string garbage;
  for (int i = 0; i < 200000; ++i) {
    // About one byte in six, 40 of the 256 values, is turned into one of the eight characters. A
    // drawn 10, for example, gives 10 % 8 = 2, which is "=".
    int b = byte(gen);
    // Plenty of the bytes that mean something in the file.
    if (b < 40) b = "[]=\r\n;\t "[b % 8];
    garbage += static_cast<char>(b);
  }
  put(garbage);
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", "dflt"), "dflt");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0100"));
  std::string after = bytes();
  ASSERT_GE(after.size(), garbage.size());
  // The section is not in the garbage, so it is added after it, and the old bytes must be the
  // unchanged beginning of the new file.
  EXPECT_TRUE(after.compare(0, garbage.size(), garbage) == 0);
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
}

TEST_F(Profile, OddLinesAroundRealKeys) {
  // A section line needs its "]", but text after that is ignored. "[Moni_list" therefore opens
  // nothing, and its "file_1" belongs to [Dog_system]. The literal is split after "\0" because the
  // digits that follow would otherwise become part of the octal escape; the s suffix keeps the
  // bytes after each NUL.
  const std::string odd =
      "[\r\n"
      "[\r\n"
      "no equals sign here\r\n"
      "[Dog_system] trailing text ; and more\r\n"
      "[[\r\n"
      "just words\r\n"
      "retime_1=01\0" "00\r\n"
      "=no key\r\n"
      "bin\x01\x02=\xff\xfe\0\r\n"
      "[\r\n"
      "retime_2=0200\r\n"
      "[Moni_list\r\n"
      "file_1=C:\\a.exe\r\n"s;
  put(odd);
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "01\0" "00"s);
  // Lines that are no section lines keep the section going.
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_2", ""), "0200");
  EXPECT_EQ(profile_read(ini, "Dog_system", "file_1", ""), "C:\\a.exe");
  EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", "dflt"), "dflt");

  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_2", "0300"));
  std::string expected = odd;
  // The 13 is the length of "retime_2=0200". Everything else, the NULs and the broken lines
  // included, must come out as it went in.
  expected.replace(expected.find("retime_2=0200"), 13, "retime_2=0300");
  EXPECT_EQ(bytes(), expected);
}

TEST_F(Profile, ByteOrderMarkDoesNotHideTheFirstSection) {
  // The three bytes of the mark stand right before the "[", so taken as part of the line they
  // would keep it from being a section line. Writes must leave one mark, at the very start.
  put("\xEF\xBB\xBF[Dog_system]\r\nretime_1=0100\r\n");
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_1", ""), "0100");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0200"));
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_2", "0300"));
  EXPECT_EQ(bytes(), "\xEF\xBB\xBF[Dog_system]\r\nretime_1=0200\r\nretime_2=0300\r\n");
  // A file holding the mark alone gets its first section right after it.
  put("\xEF\xBB\xBF");
  EXPECT_TRUE(profile_write(ini, "Dog_system", "retime_1", "0100"));
  EXPECT_EQ(bytes(), "\xEF\xBB\xBF[Dog_system]\r\nretime_1=0100\r\n");
}

namespace {

// A text as UTF-16 LE bytes with the byte-order mark (ASCII and Latin-1
// characters given as single bytes, others as \u escapes through char16_t).
std::string utf16(const std::u16string& text, bool mark = true, bool big_endian = false) {
  std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char16_t u : text) {
    // Each unit is split into its two bytes without any conversion, so a lone surrogate passes
    // through. U+4E2D becomes 2D 4E in little endian and 4E 2D in big endian.
    out += static_cast<char>(big_endian ? u >> 8 : u & 0xFF);
    out += static_cast<char>(big_endian ? u & 0xFF : u >> 8);
  }
  return out;
}
std::string utf16be(const std::u16string& text) { return utf16(text, true, true); }

// What a read makes of a written value: blanks at both ends go, those inside stay, and a text of
// blanks alone becomes empty. Tabs are not handled, as no value passed here has them.
std::string trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

TEST_F(Profile, EncodingsAreReadAndWrittenInTheirOwnForm) {
  // Natively the program's byte strings are taken as Latin-1: "\xE9" is é.
  struct Case {
    const char* what;
    std::string before;
    std::string section, key, value;  // written, then read back
    std::string after;
    // Must be in the file before the write, since it is read first. It shows that the old text is
    // decoded rightly, apart from what the write does.
    std::string other_key, other_value;  // a key already in the file
  };
  // A character outside Latin-1 reads as one "?", so U+4E2D followed by 1 gives "?1", yet its
  // bytes in the file stay. An odd byte at the end belongs to no UTF-16 unit, so new lines go in
  // before it.
  const std::vector<Case> cases = {
      {"UTF-16: change a key, keep a Chinese comment and a lone surrogate",
       utf16(u"; \u4E2D\u6587 \xD800 note\r\n[Dog_system]\r\nretime_1=0100\r\nname=Caf\u00E9\r\n"), "Dog_system",
       "retime_1", "0230",
       utf16(u"; \u4E2D\u6587 \xD800 note\r\n[Dog_system]\r\nretime_1=0230\r\nname=Caf\u00E9\r\n"), "name",
       "Caf\xE9"},
      {"UTF-16: a new section with a Latin-1 value, after a last line without an end",
       utf16(u"[Moni_list]\r\nfile_1=C:\\p\u00E9\\a.exe"), "file_1", "lasttime", "2024-05-01 03:00",
       utf16(u"[Moni_list]\r\nfile_1=C:\\p\u00E9\\a.exe\r\n[file_1]\r\nlasttime=2024-05-01 03:00\r\n"), "file_1",
       "C:\\p\xE9\\a.exe"},
      {"UTF-16: a value the byte strings cannot hold reads as '?'", utf16(u"[a]\r\nk=\u4E2D1\r\n"), "a", "j",
       "D:\\\xE9t\xE9", utf16(u"[a]\r\nk=\u4E2D1\r\nj=D:\\\u00E9t\u00E9\r\n"), "k", "?1"},
      {"UTF-16: an odd last byte stays last", utf16(u"[a]\r\nk=1\r\n") + "x", "a", "k", "2",
       utf16(u"[a]\r\nk=2\r\n") + "x", "k", "1"},
      {"UTF-16 BE: change a key, keep the mark, the byte order and a Chinese comment",
       utf16be(u"; \u4E2D\u6587\r\n[Dog_system]\r\nretime_1=0100\r\nname=Caf\u00E9\r\n"), "Dog_system", "retime_1",
       "0230", utf16be(u"; \u4E2D\u6587\r\n[Dog_system]\r\nretime_1=0230\r\nname=Caf\u00E9\r\n"), "name",
       "Caf\xE9"},
      {"UTF-16 BE: a new section after a last line without an end, and an odd last byte",
       utf16be(u"[Moni_list]\r\nfile_1=C:\\p\u00E9\\a.exe") + "x", "file_1", "lasttime", "2024-05-01 03:00",
       utf16be(u"[Moni_list]\r\nfile_1=C:\\p\u00E9\\a.exe\r\n[file_1]\r\nlasttime=2024-05-01 03:00\r\n") + "x",
       "file_1", "C:\\p\xE9\\a.exe"},
      {"UTF-8 with its mark stays UTF-8", "\xEF\xBB\xBF; \xE4\xB8\xAD\r\n[a]\r\nk=caf\xC3\xA9\r\n", "a", "j",
       "D:\\\xE9t\xE9", "\xEF\xBB\xBF; \xE4\xB8\xAD\r\n[a]\r\nk=caf\xC3\xA9\r\nj=D:\\\xC3\xA9t\xC3\xA9\r\n", "k",
       "caf\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.before);
    // Cases that write to "file_1" create that section, so their existing key has to be looked up
    // in [Moni_list].
    EXPECT_EQ(profile_read(ini, c.section == "file_1" ? "Moni_list" : c.section, c.other_key, "dflt"), c.other_value);
    EXPECT_TRUE(profile_write(ini, c.section, c.key, c.value));
    EXPECT_EQ(bytes(), c.after);
    EXPECT_EQ(profile_read(ini, c.section, c.key, "dflt"), c.value);
    // The same through a once-read view of the file.
    put(c.before);
    // Made after the file is put back, because the view takes its content when it is constructed.
    rt::ProfileFile view(ini);
    EXPECT_EQ(view.read(c.section == "file_1" ? "Moni_list" : c.section, c.other_key, "dflt"), c.other_value);
    EXPECT_TRUE(view.write(c.section, c.key, c.value));
    EXPECT_TRUE(view.commit());
    EXPECT_EQ(bytes(), c.after);
    EXPECT_EQ(view.read(c.section, c.key, "dflt"), c.value);
  }
}

TEST_F(Profile, OneTemporaryFileAtMostAndNoneInUseIsTouched) {
  // The temporary name is fixed, not chosen anew for each write, so an abandoned file is reused
  // and cannot pile up with others.
  const std::string tmp = ini + ".tmp";
  // What an interrupted write left: taken over by the next write.
  put("[a]\r\nk=1\r\n");
  // Far longer than the new content, so taking the file over without cutting it first would leave
  // x's behind the settings.
  write_bytes(tmp, std::string(100000, 'x'));
  EXPECT_TRUE(profile_write(ini, "a", "k", "2"));
  EXPECT_EQ(bytes(), "[a]\r\nk=2\r\n");
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
  // Many writes leave nothing beside the file.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(profile_write(ini, "a", "k" + std::to_string(i), "v"));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
#ifndef _WIN32
  // Another writer at work with it: this write gives up, theirs stays whole.
  // (Under Windows the writer holds it without sharing: see the Windows
  // tests.)
  write_bytes(tmp, "theirs");
  int fd = ::open(tmp.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // A lock taken with flock belongs to the open file, not the process, so the lock held through
  // this descriptor also blocks another open in the same test. That lets one process play both
  // writers.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::string before = bytes();
  EXPECT_FALSE(profile_write(ini, "a", "k", "3"));
  EXPECT_EQ(read_bytes(tmp), "theirs");
  EXPECT_EQ(bytes(), before);
  ::close(fd);
  // Closing the descriptor gave up the lock, so the other writer's file is now a mere leftover:
  // the same write succeeds and removes it.
  EXPECT_TRUE(profile_write(ini, "a", "k", "3"));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"velstrom.ini"});
#endif
}

TEST_F(Profile, OnceReadViewServesReadsAndSeesItsOwnAndOthersWrites) {
  put("; mine\r\n[Dog_system]\r\nretime_1=0100\r\nretime_1=0900\r\n[dog_system]\r\nretime_2=0200\r\n"
      "[Moni_list]\r\n file_1 = C:\\a.exe \r\n");
  rt::ProfileFile view(ini);
  ASSERT_EQ(view.state(), rt::ProfileFile::State::read);
  // Read once: the file may go and the reads stay as they were.
  std::string kept = bytes();
  // With the file gone, a right answer can come only from what the view holds in memory. It must
  // follow the same rules as a direct read: names without regard to case, and the first of
  // duplicates.
  fs::remove(ini);
  EXPECT_EQ(view.read("DOG_SYSTEM", "Retime_1", "dflt"), "0100") << "the first of duplicates";
  EXPECT_EQ(view.read("Dog_system", "retime_2", "dflt"), "dflt") << "a later section of that name is not looked at";
  EXPECT_EQ(view.read("Moni_list", "file_1", "dflt"), "C:\\a.exe");
  EXPECT_EQ(view.read("Moni_list", "file_2", "dflt"), "dflt");
  put(kept);
  // A write is seen by later reads at once and reaches the disk at commit.
  EXPECT_TRUE(view.write("Dog_system", "retime_3", "0300"));
  EXPECT_EQ(view.read("dog_system", "RETIME_3", ""), "0300");
  EXPECT_EQ(bytes(), kept) << "nothing on disk before the commit";
  EXPECT_TRUE(view.commit());
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_3", ""), "0300");
  // One that changes nothing writes nothing, even to a read-only file; one
  // that does is refused there and kept for a later commit.
  make_read_only(ini);
  const std::string ro = bytes();
  EXPECT_TRUE(view.write("Dog_system", "retime_3", "0300"));
  EXPECT_TRUE(view.commit());
  // The write succeeds because it changes only the view. The read-only file matters at the commit,
  // which fails and leaves the bytes alone.
  EXPECT_TRUE(view.write("Dog_system", "retime_3", "0400"));
  EXPECT_FALSE(view.commit());
  EXPECT_EQ(bytes(), ro);
  fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
  // No new write comes before this commit: the 0400 that was refused is still pending and goes out
  // once the file can be written.
  EXPECT_TRUE(view.commit());
  EXPECT_EQ(profile_read(ini, "Dog_system", "retime_3", ""), "0400");
}

TEST_F(Profile, OnceReadViewKeepsWhatAnotherProgramChangedBeforeItsCommit) {
  struct Case {
    const char* what;
    std::string theirs;  // what the other program leaves, from the file as read
  };
  const std::string before = "[Dog_system]\r\nretime_1=0100\r\n[Moni_list]\r\nfile_1=C:\\a.exe\r\n";
  const Case cases[] = {
      {"a section added", before + "[Theirs]\r\nx=1\r\n"},
      // The same size as before: only the time of the change tells.
      {"a value edited in place, same size", "[Dog_system]\r\nretime_1=0100\r\n[Moni_list]\r\nfile_1=D:\\b.exe\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the view reads the file and takes its own change before the other program
    // writes, so at the commit its copy is out of date.
    put(before);
    rt::ProfileFile view(ini);
    EXPECT_EQ(view.read("Moni_list", "file_1", ""), "C:\\a.exe");
    EXPECT_TRUE(view.write("Dog_system", "retime_2", "0200"));
    const auto was = fs::last_write_time(ini);
    put(c.theirs);
    // Moves the time on by two seconds, since two writes this close together may get the same
    // stamp where the file system keeps time coarsely.
    fs::last_write_time(ini, was + std::chrono::seconds(2));
    EXPECT_TRUE(view.commit());
    rt::ProfileFile again(ini);
    // Looks through the committed view as well as a fresh one: the commit must also bring the
    // other program's edit into the view, not just into the file.
    for (const rt::ProfileFile* v : {&view, &again}) {
      EXPECT_EQ(v->read("Moni_list", "file_1", ""), profile_read(ini, "Moni_list", "file_1", "")) << "their edit is seen";
      EXPECT_EQ(v->read("Dog_system", "retime_2", ""), "0200");
    }
    // Neither case touches the first section, so the expected file is that section with the view's
    // new key, followed by the other program's text from [Moni_list] on.
    EXPECT_EQ(bytes(), "[Dog_system]\r\nretime_1=0100\r\nretime_2=0200\r\n" + c.theirs.substr(c.theirs.find("[Moni_list]")));
  }
}

TEST_F(Profile, OnceReadViewNeverWritesBackAValueTheByteStringsCannotHold) {
  // Natively the byte strings are Latin-1: the Chinese path reads as "C:\\?? ??.exe".
  const std::string path_utf8 = "C:\\\xE6\xB3\xB5\xE7\xAB\x99 \xE4\xBA\x8C\xE5\x8F\xB7.exe";
  // The same settings in UTF-16 and in marked UTF-8. The second key has blanks around its value,
  // to show that its line is not put into the plain form either.
  const std::string files[] = {
      utf16(u"[Moni_list]\r\nfile_1=C:\\\u6CF5\u7AD9 \u4E8C\u53F7.exe\r\nfile_2 = C:\\\u6CF5.exe \r\n"),
      "\xEF\xBB\xBF[Moni_list]\r\nfile_1=" + path_utf8 + "\r\nfile_2 = C:\\\xE6\xB3\xB5.exe \r\n",
  };
  for (const auto& before : files) {
    put(before);
    rt::ProfileFile view(ini);
    const std::string read = view.read("Moni_list", "file_1", "");
    EXPECT_EQ(read, "C:\\?? ??.exe");
    // The stored path reads as this same text with question marks, so the write counts as no
    // change. Taking it for a new value would replace the real path with the question marks for
    // good.
    EXPECT_TRUE(view.write("Moni_list", "file_1", read));
    EXPECT_TRUE(view.write("Moni_list", "file_2", view.read("Moni_list", "file_2", "")));
    EXPECT_TRUE(view.commit());
    EXPECT_EQ(bytes(), before) << "the stored texts stay as they were written";
    // Another text is a change like any other.
    EXPECT_TRUE(view.write("Moni_list", "file_1", "C:\\b.exe"));
    // Shows that the key is not frozen: a value that differs from what was read is stored as
    // usual.
    EXPECT_TRUE(view.commit());
    EXPECT_EQ(profile_read(ini, "Moni_list", "file_1", ""), "C:\\b.exe");
  }
}

TEST_F(Profile, OnceReadViewCommitsAsTheSameWritesOneByOne) {
  // Every kind of place a key can land in, and files of each form; a view's
  // one commit must leave the same bytes as the writes one at a time.
  const std::vector<std::string> files = {
      "",
      "; only a comment",
      "[Dog_system]\r\nretime_1=0100\r\n; note\r\n\r\n[Moni_list]\r\nfile_1 = C:\\a.exe\r\n[dog_system]\r\nx=1\r\n"
      "[file_2]\r\nrestart1=0900",
      "[file_1]\nrestart1=01\n[FILE_1]\nrestart2=02\n[Moni_list]\nfile_1=C:\\x.exe\r",
      "\xEF\xBB\xBF[Dog_system]\r\nretime_1=0100\r\n",
      utf16(u"[Dog_system]\r\nretime_1=0100\r\n[file_3]\r\nlasttime=2024\r\n"),
      utf16be(u"[Moni_list]\r\nfile_2=C:\\p\u00E9.exe"),
  };
  struct W {
    const char* section;
    const char* key;
    const char* value;
  };
  // The order matters, as some writes meet earlier ones: "retime_2" is set twice, "NEW_ONE" must
  // land in the "new_one" just added, and "K" must replace "k". One value has blanks at its ends.
  const std::vector<W> writes = {
      {"Dog_system", "retime_1", ""},        {"Dog_system", "retime_2", "0200"}, {"Moni_list", "file_1", " C:\\a.exe "},
      {"file_1", "restart1", "0300"},        {"new_one", "k", "v"},              {"Dog_system", "retime_3", "x"},
      {"file_2", "restart1", ""},            {"new_two", "k", "1"},              {"NEW_ONE", "j", "2"},
      {"Dog_system", "retime_2", "0230"},    {"file_2", "restart2", "0400"},     {"Moni_list", "file_2", "C:\\p\xE9.exe"},
      {"file_3", "lasttime", "2024-05-01 03:00"}, {"new_two", "K", "3"},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    // Sets up the same starting point for both runs. The empty first entry stands for no file at
    // all, not for an empty one.
    auto start = [&] {
      if (i == 0)
        fs::remove(ini);  // no file yet
      else
        put(files[i]);
    };
    start();
    for (const auto& w : writes) ASSERT_TRUE(profile_write(ini, w.section, w.key, w.value));
    // The result of the separate writes is the yardstick, so no expected bytes have to be spelled
    // out for each form of file.
    const std::string one_by_one = bytes();
    start();
    rt::ProfileFile view(ini);
    for (const auto& w : writes) {
      ASSERT_TRUE(view.write(w.section, w.key, w.value));
      // Checked right after each write, because a later one may replace the value: "retime_2" is
      // 0200 at first and 0230 in the end.
      EXPECT_EQ(view.read(w.section, w.key, "dflt"), trimmed(w.value)) << "seen before the commit";
    }
    EXPECT_TRUE(view.commit());
    EXPECT_EQ(bytes(), one_by_one);
  }
}

TEST_F(Profile, OnceReadViewOfMissingUnreadableAndUnsetFiles) {
  rt::ProfileFile missing(ini);
  EXPECT_EQ(missing.state(), rt::ProfileFile::State::missing);
  EXPECT_EQ(missing.read("a", "k", "dflt"), "dflt");
  // A missing file still takes writes, which wait in the view. Its reads give the default until a
  // key has been written, and the file appears at the commit.
  EXPECT_TRUE(missing.write("a", "k", "1"));
  EXPECT_EQ(missing.read("a", "k", "dflt"), "1");
  EXPECT_FALSE(fs::exists(ini)) << "made at the commit";
  EXPECT_TRUE(missing.commit());
  EXPECT_EQ(bytes(), "[a]\r\nk=1\r\n");

  fs::remove(ini);
  // A folder at the path is there but cannot be read as a file, which is a different state from
  // missing. Writes are refused at once, so the commit has nothing pending and reports success.
  fs::create_directory(ini);
  rt::ProfileFile unreadable(ini);
  EXPECT_EQ(unreadable.state(), rt::ProfileFile::State::unreadable);
  EXPECT_EQ(unreadable.read("a", "k", "dflt"), "dflt");
  EXPECT_FALSE(unreadable.write("a", "k", "1"));
  EXPECT_TRUE(unreadable.commit()) << "nothing kept to write";
  EXPECT_TRUE(fs::is_directory(ini));

  // The braces are needed: with round brackets this line would declare a function. The unset state
  // reads as an empty text, where the missing and unreadable ones give the default.
  rt::ProfileFile unset{std::optional<std::string>()};
  EXPECT_EQ(unset.state(), rt::ProfileFile::State::unset);
  EXPECT_EQ(unset.read("a", "k", "dflt"), "");
  EXPECT_FALSE(unset.write("a", "k", "1"));
}
