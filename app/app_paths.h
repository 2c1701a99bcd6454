#pragma once
// Where the watchdog keeps its files: the working directory at start-up.
// Both paths are UTF-8, so that a folder whose name the ANSI code page
// lacks still works; whatever opens them converts them to wide paths (an
// ASCII path is the same in either form).
#include <optional>
#include <string>

// The folder of the settings file and of the process-query files, ending in
// "\"; unset when the working directory could not be read.
extern std::optional<std::string> gs_app_path;
// The settings file's full path; unset with gs_app_path.
extern std::optional<std::string> gs_ini;

struct AppPaths {
  std::optional<std::string> app_path;
  std::optional<std::string> ini;
};

// The two paths for a working directory (UTF-8) as Windows reports it (no
// trailing "\" except at a drive root). An unreadable (or empty) directory leaves
// both unset: a bare file name would land in some folder of the system's
// choosing.
AppPaths app_paths_from_directory(const std::optional<std::string>& directory);
