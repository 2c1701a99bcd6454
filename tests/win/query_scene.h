#pragma once
// The scene of a test of the process query with real processes: a
// temporary folder with a programs folder and a folder for the query files,
// and the processes started from it swept away at the end.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/rt_codepage.h"
#include "support/test_support.h"
#include "win/process_support.h"

namespace procsupport {

class Scene {
 public:
  explicit Scene(const std::wstring& watch_folder = L"watch")
      : apps_(tmp_.path() / L"apps"), watch_(tmp_.path() / watch_folder) {
    std::filesystem::create_directories(apps_);
    std::filesystem::create_directories(watch_);
  }
  // A copy of the fixture program under this name in the programs folder
  // (or in a sub-folder of it); its full path.
  std::filesystem::path program(const std::wstring& name, const std::wstring& sub = L"") {
    std::filesystem::path folder = sub.empty() ? apps_ : apps_ / sub;
    std::filesystem::create_directories(folder);
    std::filesystem::path p = folder / name;
    std::filesystem::copy_file(pump_exe(), p, std::filesystem::copy_options::overwrite_existing);
    sweeper_.watch(name);
    return p;
  }
  // The folder of the query files as the window passes it: UTF-8, ending
  // in "\".
  std::optional<std::string> app_path() const { return rt::utf8_from_wide(watch_.wstring()) + "\\"; }
  const std::filesystem::path& watch_folder() const { return watch_; }
  // What the folder of the query files holds.
  std::vector<std::wstring> leftovers() const {
    std::vector<std::wstring> names;
    for (const auto& e : std::filesystem::directory_iterator(watch_)) names.push_back(e.path().filename().wstring());
    return names;
  }
  const std::filesystem::path& root() const { return tmp_.path(); }
  void watch(const std::wstring& image) { sweeper_.watch(image); }

 private:
  testsupport::TempDir tmp_{"ostr-proc"};
  Sweeper sweeper_;  // after tmp_: the programs end before their folder goes
  std::filesystem::path apps_, watch_;
};

}  // namespace procsupport
