#pragma once
// Stand-ins for system commands in tests with real processes: a command put
// where the command interpreter or Windows would look for a bare name (the
// working folder, a folder first on the path), or in place of the system's
// own for a while.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/rt_process.h"
#include "support/test_support.h"
#include "support/working_dir.h"
#include "win/process_support.h"

namespace procsupport {

// Puts `replacement` in place of the system directory's `command` for the
// object's life, and the original back afterwards (kept meanwhile in
// `keep_in`). Only a test that runs alone may do this (ctest RUN_SERIAL):
// every process query of any other test would meet it.
class SystemCommandSwap {
 public:
  SystemCommandSwap(const std::wstring& command, const std::wstring& replacement, const std::filesystem::path& keep_in)
      : path_(rt::system_program(command.c_str())), kept_(keep_in / (command + L".system")) {
    std::filesystem::create_directories(keep_in);
    swapped_ = !path_.empty() && CopyFileW(path_.c_str(), kept_.c_str(), FALSE) &&
               CopyFileW(replacement.c_str(), path_.c_str(), FALSE);
  }
  ~SystemCommandSwap() { put_back(); }
  SystemCommandSwap(const SystemCommandSwap&) = delete;
  SystemCommandSwap& operator=(const SystemCommandSwap&) = delete;
  bool ok() const { return swapped_; }
  // The system's own command again (also when the object goes); whether it
  // is back.
  bool put_back() {
    if (!swapped_) return true;
    // A run of the stand-in that is still ending may hold its file a moment.
    for (int k = 0; k < 100; ++k) {
      if (CopyFileW(kept_.c_str(), path_.c_str(), FALSE)) {
        swapped_ = false;
        return true;
      }
      Sleep(20);
    }
    return false;
  }

 private:
  std::wstring path_;
  std::filesystem::path kept_;
  bool swapped_ = false;
};

// The folder first on the path for the object's life, for this process and
// whatever it starts.
class FirstOnPath {
 public:
  explicit FirstOnPath(const std::filesystem::path& folder) {
    std::vector<wchar_t> old(32768);
    DWORD n = GetEnvironmentVariableW(L"PATH", old.data(), static_cast<DWORD>(old.size()));
    had_ = n > 0;
    old_.assign(old.data(), n);
    SetEnvironmentVariableW(L"PATH", (folder.wstring() + L";" + old_).c_str());
  }
  ~FirstOnPath() { SetEnvironmentVariableW(L"PATH", had_ ? old_.c_str() : nullptr); }
  FirstOnPath(const FirstOnPath&) = delete;
  FirstOnPath& operator=(const FirstOnPath&) = delete;

 private:
  std::wstring old_;
  bool had_ = false;
};

// A system command that never answers (the hanging fixture under the
// command's name), for the object's life: in a folder made the working
// directory, where the command interpreter and Windows look first for a
// bare name, or in place of the system directory's own (for a test that
// runs alone). The fixture keeps its record of runs and waits for its
// release in the folder it runs from.
class HangingCommand {
 public:
  enum class Place { working_folder, system_directory };

  HangingCommand(const std::filesystem::path& folder, const std::wstring& command, Place place = Place::working_folder)
      : place_(place) {
    const std::wstring hang = build_file(L"fixtures\\hang.exe");
    if (place == Place::system_directory) {
      const std::wstring system = rt::system_program(command.c_str());
      folder_ = std::filesystem::path(system).parent_path();
      swap_ = std::make_unique<SystemCommandSwap>(command, hang, folder);
      ok_ = swap_->ok();
    } else {
      folder_ = folder;
      std::filesystem::create_directories(folder_);
      std::filesystem::copy_file(hang, folder_ / command);
      in_ = std::make_unique<testsupport::InDirectory>(ansi(folder_.wstring()));
      ok_ = in_->ok();
    }
  }
  ~HangingCommand() {
    release();
    in_.reset();
    // Whatever of it is left must not outlive the test.
    for (const ProcessEntry& e : ran()) {
      HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, e.pid);
      if (h) {
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
      }
    }
    swap_.reset();
    // Nothing of the test stays in a folder that is not its own.
    if (place_ == Place::system_directory) {
      std::error_code ec;
      std::filesystem::remove(folder_ / L"release", ec);
      std::filesystem::remove(folder_ / L"started.txt", ec);
    }
  }
  HangingCommand(const HangingCommand&) = delete;
  HangingCommand& operator=(const HangingCommand&) = delete;
  bool ok() const { return ok_; }
  // Lets the command end, as a slow one does at last.
  void release() { testsupport::write_bytes(folder_ / L"release", ""); }
  // The command's runs: each one's process (pid) and what started it (parent).
  std::vector<ProcessEntry> ran() const {
    std::vector<ProcessEntry> runs;
    std::error_code ec;
    if (!std::filesystem::exists(folder_ / L"started.txt", ec)) return runs;
    for (const std::string& line : lines_of(testsupport::read_bytes(folder_ / L"started.txt"))) {
      ProcessEntry e;
      if (std::sscanf(line.c_str(), "%lu %lu", &e.pid, &e.parent) == 2) runs.push_back(e);
    }
    return runs;
  }

 private:
  Place place_;
  std::filesystem::path folder_;
  std::unique_ptr<testsupport::InDirectory> in_;
  std::unique_ptr<SystemCommandSwap> swap_;
  bool ok_ = false;
};

}  // namespace procsupport
