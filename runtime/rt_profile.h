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
// without regard to letter case; the first of duplicate sections and of
// duplicate keys wins. Blanks and tabs around the value are not part of it.
// An unset file reads as "" whatever def is.
std::string profile_read(const std::optional<std::string>& file, const std::string& section,
                         const std::string& key, const std::string& def);
// Makes key in section hold value, written as one "key=value" line ending in
// CR LF (the file and the section are made when missing; a new section goes
// at the end). A CR or LF inside value is written as a blank, so a value
// never spans lines. A read-only file, a missing folder or an unreadable file
// takes no write and stays as it was. Returns whether the file now holds the
// value; callers may ignore it.
bool profile_write(const std::optional<std::string>& file, const std::string& section,
                   const std::string& key, const std::string& value);

}  // namespace rt
