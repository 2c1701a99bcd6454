#pragma once
// The settings file: an INI file read and written one key at a time.
//
// File paths are UTF-8. On Windows the path is turned into a wide path and
// only the wide file functions are used, so a folder whose name the ANSI
// code page cannot hold works as well as any; elsewhere the UTF-8 path is
// used as it is. Section, key and value texts are byte strings in the ANSI
// code page, as everywhere in the program.
//
// Encodings, as the Windows profile functions take them: a file starting
// with a UTF-16 byte-order mark is read and written in UTF-16 in that byte
// order (little- or big-endian), one starting with the UTF-8 mark in UTF-8;
// the texts of these are converted to and from the ANSI code page at this
// module's edge (on Windows the system's ANSI code page; elsewhere the byte
// strings are taken as Latin-1, one byte for each character up to U+00FF,
// and a character beyond it reads as '?'). Any other file is taken as bytes in the ANSI code
// page, and its values come back byte for byte.
//
// Every other line of the file is kept byte for byte (or unit for unit in a
// UTF-16 file); a write replaces the file as a whole through one temporary
// file beside it, named after it with ".tmp" added, so the file is never
// left half-written and an interrupted write leaves at most that one file,
// which the next write takes over. A temporary file that another writer
// still holds is never touched: that write waits a little and then fails.
//
// A file that another program holds open without sharing is tried again for
// a short while (about one and a half seconds) before a read or a write
// gives up. An unset file (no working directory could be read) reads as
// empty and takes no writes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The settings file read and parsed once, for a run of many reads and
// writes (the window's loading): reads are served from memory, and see the
// writes made through the view. The writes reach the disk together, as one
// replacement of the file, at commit(); until then the file is as it was. Each
// key lands where profile_write would have put it at that moment, so the file
// comes out as the same writes one by one would leave it. When another
// program changed the file since it was read (its size or time of last
// change), commit() reads it again and puts the writes onto what it finds,
// so that the change is kept.
//
// In a UTF-16 or UTF-8 file, a write of the value a read gives is no change
// when the stored text is one the ANSI code page cannot hold exactly: the
// stored text stays as it was written, rather than its '?'-for-what-is-missing
// reading.
class ProfileFile {
 public:
  enum class State { read, missing, unreadable, unset };

  // Reads the file; a file that another program holds is tried again for a
  // short while when wait_if_held, else only once.
  explicit ProfileFile(const std::optional<std::string>& file, bool wait_if_held = true);
  ~ProfileFile();
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // How the first reading went: read, missing (reads give the defaults),
  // unreadable (present but could not be read, also after trying again), or
  // unset.
  State state() const { return state_; }

  // As profile_read.
  std::string read(const std::string& section, const std::string& key, const std::string& def) const;
  // Keeps the write for commit(); false when it never could reach the file
  // (unset, unreadable, a name that could not be found again).
  bool write(const std::string& section, const std::string& key, const std::string& value);
  // Puts every write kept so far into the file, in one replacement; true when
  // the file now holds them all (nothing to write is true as well), false
  // when it took none (read-only, held, no folder): the writes are then kept.
  bool commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  State state_ = State::unset;
};

}  // namespace rt
