#include "app/quenbrodal.h"

#include <windows.h>

#include <vector>

#include "app/app_paths.h"
#include "watchdog/w_main_watchdog.h"

std::optional<std::string> u_extern_fun::uf_directory_getcurrent() {
  // Ask for the length first: a fixed buffer would hand back blanks for a
  // deep folder and send every setting into a file that cannot exist.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::vector<char> buf(needed + 1);
    DWORD got = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
    if (got == 0) return std::nullopt;
    if (got < buf.size()) return std::string(buf.data(), got);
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
  w_main_ = handover_ ? std::make_unique<WatchdogWindow>(*handover_) : std::make_unique<WatchdogWindow>();
  w_main_->open();
}

void quenbrodal::destroy() {
  if (w_main_) w_main_->close();
  w_main_.reset();
}
