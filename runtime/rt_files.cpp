#include "runtime/rt_files.h"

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
  std::lock_guard<std::mutex> hold(table_lock);
  int free_number = -1;
  for (int k = 0; k < kMaxOpenFiles; ++k) {
    if (!table[k].stream) {
      free_number = k + 1;
      break;
    }
  }
  if (free_number < 0) return -1;
  // Binary mode: the line ends are ours to write and to recognise.
  std::FILE* stream = std::fopen(path.c_str(), mode == FileMode::write_replace ? "wb" : "rb");
  if (!stream) return -1;
  table[free_number - 1].stream = stream;
  table[free_number - 1].mode = mode;
  return free_number;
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

}  // namespace rt
