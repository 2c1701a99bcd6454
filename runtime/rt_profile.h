#pragma once
// The settings file: an INI file read and written one key at a time.
//
// Every other line of the file is kept byte for byte; a write replaces the
// file as a whole through a temporary file in the same folder, so the file
// is never left half-written. An unset file (no working directory could be
// read) reads as empty and takes no writes.
#include <optional>
#include <string>

namespace rt {

// The value of key in section, else def. Section and key names match
// without regard to letter case; the first of duplicate keys wins.
std::string profile_read(const std::optional<std::string>& file, const std::string& section,
                         const std::string& key, const std::string& def);
// Makes key in section hold value (the file and the section are made when
// missing). Returns whether the file now holds it; callers may ignore it.
bool profile_write(const std::optional<std::string>& file, const std::string& section,
                   const std::string& key, const std::string& value);

}  // namespace rt
