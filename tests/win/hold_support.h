#pragma once
// Another program holding a file open without sharing, for a given time:
// the hold_file fixture, started and waited for until it holds the file.
#include <windows.h>

#include <string>

#include "win/process_support.h"

namespace holdsupport {

class Holder {
 public:
  // Starts holding path (wide) for ms; held() tells whether it got it.
  Holder(const std::wstring& path, DWORD ms) : marker_(path + L".held") {
    std::wstring exe = procsupport::build_file(L"fixtures\\hold_file.exe");
    if (exe.empty()) return;
    std::wstring line = L"\"" + exe + L"\" \"" + path + L"\" " + std::to_wstring(ms);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
    for (int i = 0; i < 500 && !held_; ++i) {
      held_ = GetFileAttributesW(marker_.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!held_) Sleep(10);
    }
  }
  ~Holder() {
    if (!pi_.hProcess) return;
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 5000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    DeleteFileW(marker_.c_str());
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool held() const { return held_; }
  // Waits until the holder has let the file go by itself.
  bool wait_released(DWORD ms) { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0; }

 private:
  std::wstring marker_;
  PROCESS_INFORMATION pi_{};
  bool held_ = false;
};

}  // namespace holdsupport
