#include "runtime/rt_files.h"

#include "runtime/rt_text.h"

#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace rt {

namespace {

// A script that forgets to close its files must not exhaust the C library's
// streams: the table is small and a full table refuses further opens.
constexpr int kMaxOpenFiles = 32;

struct OpenFile {
  std::FILE* stream = nullptr;
  FileMode mode = FileMode::read_lines;
};

std::mutex table_lock;
OpenFile table[kMaxOpenFiles];

OpenFile* slot(int number) {
  if (number < 1 || number > kMaxOpenFiles) return nullptr;
  OpenFile* f = &table[number - 1];
  return f->stream ? f : nullptr;
}

// Opens a stream with `opener` into a free place of the table; its
// number, or -1. A full table refuses before anything is created or
// replaced.
template <typename Opener>
int open_into_table(FileMode mode, Opener opener) {
  std::lock_guard<std::mutex> hold(table_lock);
  for (int k = 0; k < kMaxOpenFiles; ++k) {
    if (table[k].stream) continue;
    std::FILE* stream = opener();
    if (!stream) return -1;
    table[k].stream = stream;
    table[k].mode = mode;
    return k + 1;
  }
  return -1;
}

#ifndef _WIN32
// A wide path in the bytes this system names files with (UTF-8), without
// the C library's locale, which may know only ASCII.
std::filesystem::path native(const std::wstring& wide) {
  std::string out;
  for (wchar_t wc : wide) utf8_append(out, static_cast<std::uint32_t>(wc));
  return std::filesystem::path(out);
}
#endif

// Binary mode: the line ends are ours to write and to recognise.
const char* c_mode(FileMode mode) { return mode == FileMode::write_replace ? "wb" : "rb"; }

}  // namespace

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
#endif
}

int file_open(const std::string& path, FileMode mode) {
  if (path.empty()) return -1;
  return open_into_table(mode, [&] { return std::fopen(path.c_str(), c_mode(mode)); });
}

bool file_write_line(int number, const std::string& text) {
  std::lock_guard<std::mutex> hold(table_lock);
  OpenFile* f = slot(number);
  if (!f || f->mode != FileMode::write_replace) return false;
  std::string line = text + "\r\n";
  return std::fwrite(line.data(), 1, line.size(), f->stream) == line.size();
}

bool file_read_line(int number, std::string& line) {
  line.clear();
  std::lock_guard<std::mutex> hold(table_lock);
  OpenFile* f = slot(number);
  if (!f || f->mode != FileMode::read_lines) return false;
  bool got_any = false;
  for (;;) {
    int c = std::fgetc(f->stream);
    if (c == EOF) break;
    got_any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line end still counts; the end of the file does not.
  if (!got_any || std::ferror(f->stream)) {
    line.clear();
    return false;
  }
  return true;
}

void file_close(int number) {
  std::lock_guard<std::mutex> hold(table_lock);
  OpenFile* f = slot(number);
  if (!f) return;
  std::fclose(f->stream);
  f->stream = nullptr;
}

bool file_delete(const std::string& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  return DeleteFileA(path.c_str()) != 0;
#else
  // Folders are not files: std::remove would take an empty one.
  return file_exists(path) && std::remove(path.c_str()) == 0;
#endif
}

bool file_exists(const std::wstring& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
  std::error_code ec;
  return std::filesystem::is_regular_file(native(path), ec);
#endif
}

int file_open(const std::wstring& path, FileMode mode) {
  if (path.empty()) return -1;
#ifdef _WIN32
  return open_into_table(mode, [&] { return _wfopen(path.c_str(), mode == FileMode::write_replace ? L"wb" : L"rb"); });
#else
  const std::string bytes = native(path).string();
  return open_into_table(mode, [&] { return std::fopen(bytes.c_str(), c_mode(mode)); });
#endif
}

bool file_delete(const std::wstring& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  return DeleteFileW(path.c_str()) != 0;
#else
  std::error_code ec;
  const std::filesystem::path p = native(path);
  return std::filesystem::is_regular_file(p, ec) && std::filesystem::remove(p, ec);
#endif
}

}  // namespace rt
