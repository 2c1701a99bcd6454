#pragma once
// The texts of the process query and restart: names made from a program's
// path, the one-line batch file that asks the task list, the kill line, and
// the reading of the task list's lines. Pure byte-string work, no system
// calls.
//
// Texts are byte strings in the ANSI code page. Where a double-byte code
// page matters (a trail byte may look like "\" or a letter), the callers
// pass the code page's lead-byte test; without one every byte is a
// character of its own.
#include <string>
#include <vector>

#include "runtime/rt_text.h"

namespace process_text {

using LeadByteTest = rt::LeadByteTest;

// The task list shows at most this many characters of an image name.
constexpr int kTaskListNameColumn = 25;

// The part of a path after its last "\" (or "/", which Windows takes as the
// same), less the blanks and dots at its end, which Windows drops from a
// file name too: the name under which the program runs. A path without a
// separator is its own image name.
std::string image_name(const std::string& path, LeadByteTest lead = nullptr);

// The image name less its last four bytes (".exe"); names the query files.
std::string base_name(const std::string& image, LeadByteTest lead = nullptr);

// The query's two files in the folder app_path (which ends in "\"). The
// command interpreter that runs the batch file would read a "%" in its name
// as the start of a variable: there it becomes "_".
std::string batch_file_path(const std::string& app_path, const std::string& base);
std::string list_file_path(const std::string& app_path, const std::string& base);

// Whether a text can go into a command line at all: no double quotation
// mark and no control character (neither can stand in a Windows file name;
// a line end would end the command).
bool fits_command_line(const std::string& text);

// The batch file's one line, as in
//   "C:\Windows\system32\tasklist.exe" /nh >D:\Watch\Pump_list.txt
// The task list is named by its full path (task_list), so that no other
// program of that name, in the interpreter's working folder or on the
// path, answers in its place. Its whole listing goes to the output file:
// only a listing from which nothing was filtered out can show that it is
// whole (see listing_is_whole). An output path with blanks or with
// characters the command interpreter treats specially is quoted, and
// every "%" is doubled, so that no file name changes what the line does.
std::string batch_line(const std::string& task_list, const std::string& list_path);

// The image name under which the task list runs, and so shows itself in
// every listing it makes.
constexpr const char* kTaskListImage = "tasklist.exe";

// Whether the lines are a whole listing of the running processes: they name
// the task list that made them. Empty output, or only an error from a task
// list or interpreter that failed, is no listing, and says nothing about
// whether a program runs.
bool listing_is_whole(const std::vector<std::string>& lines, LeadByteTest lead = nullptr);

// The kill line, "taskkill /f /im  Pump.exe"; a name with blanks is quoted.
std::string kill_line(const std::string& image);

// Whether one line of the task list (or of its filtered output) names the
// image: its first column holds exactly that name, without regard to letter
// case, or, for a name longer than the column, the name's first characters
// as the task list cuts them; and a process number follows.
bool line_names_image(const std::string& line, const std::string& image,
                      LeadByteTest lead = nullptr);

// Whether any of the lines names the image.
bool lines_name_image(const std::vector<std::string>& lines, const std::string& image,
                      LeadByteTest lead = nullptr);

}  // namespace process_text
