/*
 * Derives the folder prefix and settings path that start-up then stores in these two globals.
 */
#include "app/app_paths.h"

std::optional<std::string> gs_app_path;
std::optional<std::string> gs_ini;

AppPaths app_paths_from_directory(const std::optional<std::string>& directory) {
  AppPaths p;
  if (!directory || directory->empty()) return p;
  std::string path = *directory;
  // "D:\w" gains a "\"; a drive root "C:\" stays, giving "C:\velstrom.ini".
  if (path.back() != '\\') path += '\\';
  p.app_path = path;
  p.ini = path + "velstrom.ini";
  return p;
}
