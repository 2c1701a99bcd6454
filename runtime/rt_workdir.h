#pragma once
// The process's working directory, read at whatever length it has. Windows
// only.
#include <optional>
#include <string>

namespace rt {

// The working directory as Windows reports it (no trailing "\" except at a
// drive root), wide because a folder's name may hold characters that the
// ANSI code page lacks; unset when it cannot be read. A fixed buffer would
// hand back blanks for a deep folder.
std::optional<std::wstring> working_directory();

}  // namespace rt
