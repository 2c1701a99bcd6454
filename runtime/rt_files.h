#pragma once
// Line files. Paths are byte strings in the ANSI code page, or wide strings
// where a path may hold any character (the watchdog's own files).
#include <string>

namespace rt {

bool file_exists(const std::string& path);  // a file (not a folder) is there
enum class FileMode { read_lines, write_replace };
// A file number > 0, or -1 when the file cannot be opened (also when too
// many files are open already). Writing replaces the file's content.
int file_open(const std::string& path, FileMode mode);
// Writes text and a line end (CR LF); false on failure.
bool file_write_line(int number, const std::string& text);
// Reads the next line without its line end (CR LF or LF); false at the end
// of the file or on failure, leaving line empty.
bool file_read_line(int number, std::string& line);
void file_close(int number);
bool file_delete(const std::string& path);  // a file, never a folder

// The same by a wide path.
bool file_exists(const std::wstring& path);
int file_open(const std::wstring& path, FileMode mode);
bool file_delete(const std::wstring& path);

}  // namespace rt
