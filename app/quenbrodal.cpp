#include "app/quenbrodal.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "watchdog/w_main_watchdog.h"

std::optional<std::string> u_extern_fun::uf_directory_getcurrent() {
  // Ask for the length first: a fixed buffer would hand back blanks for a
  // deep folder and send every setting into a file that cannot exist. The
  // wide form, because a folder's name may hold characters that the ANSI
  // code page lacks; the result is UTF-8.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::vector<wchar_t> buf(needed + 1);
    DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    if (got == 0) return std::nullopt;
    if (got < buf.size()) {
      int n = WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(got), nullptr, 0, nullptr, nullptr);
      if (n <= 0) return std::nullopt;
      std::string utf8(static_cast<std::size_t>(n), '\0');
      WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(got), &utf8[0], n, nullptr, nullptr);
      return utf8;
    }
    // The directory changed between the two calls and grew: ask again.
  }
  return std::nullopt;
}

quenbrodal::quenbrodal(WatchdogHandover* handover) : handover_(handover) {}
quenbrodal::~quenbrodal() = default;

void quenbrodal::create() { appname = "quenbrodal"; }

void quenbrodal::open(const std::string& /*commandline*/) {
  u_extern_fun iu_fun;
  AppPaths paths = app_paths_from_directory(iu_fun.uf_directory_getcurrent());
  gs_app_path = paths.app_path;
  gs_ini = paths.ini;
  WatchdogPaths window_paths{gs_app_path, gs_ini};
  w_main_ = handover_ ? std::make_unique<WatchdogWindow>(std::move(window_paths), *handover_)
                      : std::make_unique<WatchdogWindow>(std::move(window_paths));
  w_main_->open();
}

void quenbrodal::destroy() {
  if (w_main_) w_main_->close();
  w_main_.reset();
}
