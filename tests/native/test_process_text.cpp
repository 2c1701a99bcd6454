#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watchdog/process_text.h"

using namespace process_text;

namespace {

// A double-byte code page in the manner of GBK: lead bytes 0x81 to 0xFE,
// trail bytes that may look like "\", "|" or letters.
bool gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// The task list's line for an image name, as the task list lays it out.
std::string task_line(std::string name, const std::string& pid = "1234") {
  if (name.size() > 25) name.resize(25);
  name.resize(25, ' ');
  return name + " " + std::string(8 - pid.size(), ' ') + pid + " Console                    1     12,345 K";
}

}  // namespace

TEST(ProcessText, ImageNameIsTheLastPartOfThePath) {
  struct Case {
    std::string path, image;
  } cases[] = {
      {"D:\\Apps\\Pump.exe", "Pump.exe"},
      {"Pump.exe", "Pump.exe"},                       // no separator: its own image name
      {"D:\\A\\B\\C\\My Pump.exe", "My Pump.exe"},
      {"D:/Apps/Pump.exe", "Pump.exe"},                // Windows takes "/" for "\" too
      {"D:\\Apps/sub\\Pump.exe", "Pump.exe"},
      {"D:\\Apps\\Pump.exe  ", "Pump.exe"},            // Windows drops trailing blanks and dots
      {"D:\\Apps\\Pump.exe.", "Pump.exe"},
      {"D:\\Apps\\", ""},
      {"", ""},
      {"\\\\server\\share\\Pump.exe", "Pump.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.image, image_name(c.path)) << c.path;
}

TEST(ProcessText, ImageNameDoesNotSplitADoubleByteCharacter) {
  // 0x95 0x5C is one character whose second byte is "\".
  const std::string path = "D:\\Apps\\A\x95\x5C" "B.exe";
  EXPECT_EQ("A\x95\x5C" "B.exe", image_name(path, gbk_lead));
  EXPECT_EQ("B.exe", image_name(path));  // read byte by byte it does split
}

TEST(ProcessText, BaseNameAndQueryFiles) {
  struct Case {
    std::string image, base;
  } cases[] = {
      {"Pump.exe", "Pump"},
      {"My Pump.exe", "My Pump"},
      {"a.exe", "a"},
      {".exe", ""},
      {"abc", ""},
      {"", ""},
      {"Pump.com", "Pump"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.base, base_name(c.image)) << c.image;
  // Four bytes off the end must not leave half a character behind.
  EXPECT_EQ("A", base_name("A\x81\x40\x81\x40\x81", gbk_lead));

  EXPECT_EQ("D:\\Watch\\Pump_tasklist.bat", batch_file_path("D:\\Watch\\", "Pump"));
  EXPECT_EQ("D:\\Watch\\Pump_list.txt", list_file_path("D:\\Watch\\", "Pump"));
  // The interpreter that runs the batch file would expand a "%" in its name.
  EXPECT_EQ("D:\\100%\\a_PATH_b_tasklist.bat", batch_file_path("D:\\100%\\", "a%PATH%b"));
  EXPECT_EQ("D:\\100%\\a%PATH%b_list.txt", list_file_path("D:\\100%\\", "a%PATH%b"));
}

TEST(ProcessText, BatchLineNamesTheTaskListByItsPathAndLocksInTrickyOutputPaths) {
  const std::string tl = "C:\\Windows\\system32\\tasklist.exe";
  struct Case {
    std::string task_list, list, line;
  } cases[] = {
      {tl, "D:\\Watch\\Pump_list.txt", "\"" + tl + "\" /nh >D:\\Watch\\Pump_list.txt"},
      // Blanks in the output path would end the file name.
      {tl, "D:\\Watch\\My Pump_list.txt", "\"" + tl + "\" /nh >\"D:\\Watch\\My Pump_list.txt\""},
      {"C:\\Win Dir\\system32\\tasklist.exe", "C:\\Program Files\\Watch\\Pump_list.txt",
       "\"C:\\Win Dir\\system32\\tasklist.exe\" /nh >\"C:\\Program Files\\Watch\\Pump_list.txt\""},
      // "&", "|", ">" and parentheses would end or redirect the command.
      {tl, "D:\\W\\a&b_list.txt", "\"" + tl + "\" /nh >\"D:\\W\\a&b_list.txt\""},
      {tl, "D:\\W(1)\\a|b_list.txt", "\"" + tl + "\" /nh >\"D:\\W(1)\\a|b_list.txt\""},
      {tl, "D:\\a^b>c\\x_list.txt", "\"" + tl + "\" /nh >\"D:\\a^b>c\\x_list.txt\""},
      // "%" would expand a variable, inside quotes or not.
      {tl, "D:\\W\\%PATH%_list.txt", "\"" + tl + "\" /nh >\"D:\\W\\%%PATH%%_list.txt\""},
      {"C:\\100%\\tasklist.exe", "D:\\100%\\50%_list.txt", "\"C:\\100%%\\tasklist.exe\" /nh >\"D:\\100%%\\50%%_list.txt\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, batch_line(c.task_list, c.list)) << c.list;
}

TEST(ProcessText, OnlyAListingThatNamesTheTaskListIsWhole) {
  const std::vector<std::string> listing = {task_line("services.exe", "24"), task_line("Pump.exe"),
                                            task_line("tasklist.exe", "312")};
  EXPECT_TRUE(listing_is_whole(listing));
  EXPECT_TRUE(listing_is_whole({task_line("TASKLIST.EXE", "7")}));
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } not_whole[] = {
      {"nothing", {}},
      {"an empty file", {""}},
      {"an error", {"ERROR: The system cannot list the processes."}},
      {"a listing without the task list", {listing[0], listing[1]}},
      {"the name without a process number", {"tasklist.exe"}},
      {"another program of a longer name", {task_line("mytasklist.exe")}},
  };
  for (const Case& c : not_whole) EXPECT_FALSE(listing_is_whole(c.lines)) << c.what;
}

TEST(ProcessText, KillLine) {
  EXPECT_EQ("taskkill /f /im  Pump.exe", kill_line("Pump.exe"));
  EXPECT_EQ("taskkill /f /im  \"My Pump.exe\"", kill_line("My Pump.exe"));
  EXPECT_EQ("taskkill /f /im  a&b%x%.exe", kill_line("a&b%x%.exe"));  // no interpreter reads it
}

TEST(ProcessText, OnlyTextsWithoutQuotesOrControlsFitACommandLine) {
  EXPECT_TRUE(fits_command_line("D:\\Apps\\My Pump & (1) %x%.exe"));
  EXPECT_TRUE(fits_command_line(""));
  EXPECT_FALSE(fits_command_line("D:\\Apps\\a\" & calc & \".exe"));
  EXPECT_FALSE(fits_command_line("D:\\Apps\\a.exe\r\nformat c:"));
  EXPECT_FALSE(fits_command_line(std::string("a\tb")));
}

TEST(ProcessText, ALineNamesAnImageByItsWholeFirstColumn) {
  struct Case {
    std::string line, image;
    bool names;
  } cases[] = {
      {task_line("Pump.exe"), "Pump.exe", true},
      {task_line("pump.EXE"), "Pump.exe", true},           // other letter case
      {task_line("PUMP.EXE"), "pump.exe", true},
      {task_line("MyPump.exe"), "Pump.exe", false},        // contains the name
      {task_line("Pump.exe.bak"), "Pump.exe", false},      // begins with it
      {task_line("Pump.exe 2"), "Pump.exe", false},        // begins with it and a blank
      {task_line("Pump.exe 2.exe"), "Pump.exe", false},
      {task_line("Pump.ex"), "Pump.exe", false},
      {task_line("My Pump.exe"), "My Pump.exe", true},
      {task_line("Pump.exe"), "My Pump.exe", false},
      {task_line("Pump.exe", "12345678"), "Pump.exe", true},  // the widest number
      {"Pump.exe", "Pump.exe", false},                      // no process number
      {"", "Pump.exe", false},
      {task_line("Pump.exe"), "", false},
      {"Image Name                     PID Session Name        Session#    Mem Usage", "Image Name", false},
      {"========================= ======== ================ =========== ============", "=========================", false},
      // A name of exactly the column's width and one longer, which the
      // task list cuts.
      {task_line("abcdefghijklmnopqrstu.exe"), "abcdefghijklmnopqrstu.exe", true},
      {task_line("abcdefghijklmnopqrstuvwxyz0123.exe"), "abcdefghijklmnopqrstuvwxyz0123.exe", true},
      {task_line("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123.exe"), "abcdefghijklmnopqrstuvwxyz0123.exe", true},
      {task_line("abcdefghijklmnopqrstuvwxyz9999.exe"), "abcdefghijklmnopqrstuvwxyz0123.exe", true},  // same 25
      {task_line("abcdefghijklmnopqrstuvwxZ0123.exe"), "abcdefghijklmnopqrstuvwxyz0123.exe", false},
      {task_line("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrstuvwxyz0123.exe", true},
      {task_line("abcdefghijklmnopqrstuvwx"), "abcdefghijklmnopqrstuvwxyz0123.exe", false},
      // A short name is not taken for the cut of a long one.
      {task_line("abc.exe"), "abc.exe.and.then.some.more.text.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.names, line_names_image(c.line, c.image)) << "[" << c.line << "] " << c.image;
}

TEST(ProcessText, DoubleByteNamesCompareByCharacter) {
  // Trail bytes 0x41 and 0x61 ("A" and "a") make two different characters.
  const std::string upper = "\x81\x41.exe", lower = "\x81\x61.exe";
  EXPECT_TRUE(line_names_image(task_line(upper), upper, gbk_lead));
  EXPECT_FALSE(line_names_image(task_line(lower), upper, gbk_lead));
  EXPECT_TRUE(line_names_image(task_line(lower), upper));  // byte by byte they look alike

  // A long name cut by the task list at 25 characters (not bytes).
  std::string name;
  for (int k = 0; k < 30; ++k) name += "\xC4\xE3";
  name += ".exe";
  std::string shown;
  for (int k = 0; k < 25; ++k) shown += "\xC4\xE3";
  std::string line = shown + "     1234 Console                    1     12,345 K";
  EXPECT_TRUE(line_names_image(line, name, gbk_lead));
  std::string fewer = shown.substr(0, 48) + "       1234 Console                    1     12,345 K";
  EXPECT_FALSE(line_names_image(fewer, name, gbk_lead));
}

TEST(ProcessText, AnyLineOfTheOutputCounts) {
  const std::vector<std::string> lines = {"", task_line("MyPump.exe"), task_line("PumpX.exe"), task_line("PUMP.exe", "88")};
  EXPECT_TRUE(lines_name_image(lines, "Pump.exe"));
  EXPECT_FALSE(lines_name_image({lines[0], lines[1], lines[2]}, "Pump.exe"));
  EXPECT_FALSE(lines_name_image({}, "Pump.exe"));
}
