#pragma once
// What happens to the files of a folder, as the system reports it while a
// test runs: each change with the file's name and when it came, so a test
// can count a file's replacements or see that nothing touched it at all.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace folderwatch {

struct Change {
  DWORD action;       // FILE_ACTION_ADDED, ..._RENAMED_NEW_NAME, ...
  std::wstring name;  // relative to the folder
  ULONGLONG at_ms;    // GetTickCount64 when it was seen
};

class FolderWatch {
 public:
  explicit FolderWatch(const std::wstring& folder) {
    dir_ = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (dir_ == INVALID_HANDLE_VALUE) return;
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { run(); });
    WaitForSingleObject(ready_, 5000);
  }
  ~FolderWatch() {
    if (thread_.joinable()) {
      SetEvent(stop_);
      thread_.join();
    }
    if (stop_) CloseHandle(stop_);
    if (ready_) CloseHandle(ready_);
    if (dir_ != INVALID_HANDLE_VALUE) CloseHandle(dir_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the system reports changes at all.
  bool watching() const { return watching_; }

  std::vector<Change> changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
  }
  // How many times the file of that name was put in place by a rename (the
  // settings file's every write is one).
  int replacements_of(const std::wstring& name) const {
    int n = 0;
    for (const auto& c : changes())
      if (c.action == FILE_ACTION_RENAMED_NEW_NAME && lstrcmpiW(c.name.c_str(), name.c_str()) == 0) ++n;
    return n;
  }
  // The changes to the file of that name seen until until_ms.
  std::vector<Change> of(const std::wstring& name, ULONGLONG until_ms = ~0ull) const {
    std::vector<Change> out;
    for (const auto& c : changes())
      if (c.at_ms <= until_ms && lstrcmpiW(c.name.c_str(), name.c_str()) == 0) out.push_back(c);
    return out;
  }

 private:
  void run() {
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<DWORD> space(16 * 1024);  // DWORD-aligned, as the records are
    auto* buf = reinterpret_cast<unsigned char*>(space.data());
    const DWORD size = static_cast<DWORD>(space.size() * sizeof(DWORD));
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    bool first = true;
    for (;;) {
      ResetEvent(ov.hEvent);
      if (!ReadDirectoryChangesW(dir_, buf, size, FALSE, filter, nullptr, &ov, nullptr)) break;
      if (first) {
        watching_ = true;
        SetEvent(ready_);
        first = false;
      }
      HANDLE both[2] = {ov.hEvent, stop_};
      DWORD got = WaitForMultipleObjects(2, both, FALSE, INFINITE);
      if (got != WAIT_OBJECT_0) {
        CancelIoEx(dir_, &ov);
        DWORD n = 0;
        GetOverlappedResult(dir_, &ov, &n, TRUE);
        break;
      }
      DWORD n = 0;
      if (!GetOverlappedResult(dir_, &ov, &n, FALSE)) break;
      const ULONGLONG now = GetTickCount64();
      std::lock_guard<std::mutex> lock(mutex_);
      for (DWORD at = 0; n > 0;) {
        auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buf + at);
        changes_.push_back({info->Action, std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)), now});
        if (!info->NextEntryOffset) break;
        at += info->NextEntryOffset;
      }
    }
    SetEvent(ready_);
    CloseHandle(ov.hEvent);
  }

  HANDLE dir_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;
  HANDLE ready_ = nullptr;
  std::thread thread_;
  std::atomic<bool> watching_{false};
  mutable std::mutex mutex_;
  std::vector<Change> changes_;
};

}  // namespace folderwatch
