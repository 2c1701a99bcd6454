#pragma once
// Owners for resources that are otherwise paired by hand, so that no path
// (an early return, an exception) can skip the release: a file number of
// rt_files.h, a kernel handle, and a release step of any other kind.
#include <utility>

#include "runtime/rt_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rt {

// A file number from file_open, closed when the owner ends; a number that
// is no open file (-1) is held as none.
class ScopedFile {
 public:
  ScopedFile() = default;
  explicit ScopedFile(int number) : number_(number) {}
  ~ScopedFile() { close(); }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ScopedFile(ScopedFile&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  ScopedFile& operator=(ScopedFile&& other) noexcept {
    if (this != &other) {
      close();
      number_ = std::exchange(other.number_, -1);
    }
    return *this;
  }

  int number() const { return number_; }
  bool is_open() const { return number_ > 0; }
  // Closes now: a file that another program is to read next.
  void close() {
    if (number_ > 0) file_close(number_);
    number_ = -1;
  }

 private:
  int number_ = -1;
};

// Runs a release step when the scope ends (an unlock, a free of a block the
// system handed out).
template <typename Release>
class ScopeExit {
 public:
  explicit ScopeExit(Release release) : release_(std::move(release)) {}
  ~ScopeExit() { release_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Release release_;
};

#ifdef _WIN32
// A kernel handle, closed when the owner ends. Null and
// INVALID_HANDLE_VALUE (what CreateFile gives on failure) are both none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  // Hands the handle on to an owner of another kind; this one holds none.
  HANDLE release() { return std::exchange(h_, nullptr); }
  void reset(HANDLE h = nullptr) {
    if (*this) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};
#endif

}  // namespace rt
