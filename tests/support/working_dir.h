#pragma once
// The process's working directory in Windows tests: read it, and run a
// test inside another one.
#include <windows.h>

#include <string>

#include "runtime/rt_codepage.h"
#include "runtime/rt_workdir.h"

namespace testsupport {

// In the ANSI code page, as the tests' paths are.
inline std::string current_directory() { return rt::ansi_from_wide(rt::working_directory().value_or(std::wstring())); }

// A path without its trailing separators (a drive root keeps its own).
inline std::string without_separator(std::string s) {
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// Runs a test in a working directory and puts the old one back.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(current_directory()) {
    ok_ = SetCurrentDirectoryA(dir.c_str()) != 0;
  }
  ~InDirectory() { SetCurrentDirectoryA(old_.c_str()); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

}  // namespace testsupport
