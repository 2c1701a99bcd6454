#include "app/quenbrodal.h"

#include <utility>

#include "app/app_paths.h"
#include "runtime/rt_codepage.h"
#include "runtime/rt_workdir.h"
#include "watchdog/w_main_watchdog.h"

std::optional<std::string> u_extern_fun::uf_directory_getcurrent() {
  // Read at any length (a cut one would send every setting into a file that
  // cannot exist), and held in UTF-8 so that any folder name works.
  const std::optional<std::wstring> directory = rt::working_directory();
  if (!directory) return std::nullopt;
  std::string utf8 = rt::utf8_from_wide(*directory);
  if (utf8.empty()) return std::nullopt;
  return utf8;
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
