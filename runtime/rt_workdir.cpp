#include "runtime/rt_workdir.h"

#include <windows.h>

#include <vector>

namespace rt {

std::optional<std::wstring> working_directory() {
  // Ask for the length first, then read; another thread may change the
  // directory between the two calls, and a longer one is asked for again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::vector<wchar_t> buf(needed + 1);
    DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    if (got == 0) return std::nullopt;
    if (got < buf.size()) return std::wstring(buf.data(), got);
  }
  return std::nullopt;
}

}  // namespace rt
