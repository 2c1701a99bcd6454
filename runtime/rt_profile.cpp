#include "runtime/rt_profile.h"

#include "runtime/rt_text.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "runtime/rt_codepage.h"
#include "runtime/rt_scoped.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

// ---------------------------------------------------------------------------
// Text of the file

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && is_blank(s[first])) ++first;
  std::size_t last = s.size();
  while (last > first && is_blank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// One line of the file: its text runs from start for len bytes; eol bytes of
// line end follow (2 for CR LF, 1 for LF, 0 for a last line without one).
struct Line {
  std::size_t start = 0;
  std::size_t len = 0;
  std::size_t eol = 0;
  std::size_t next() const { return start + len + eol; }
};

enum class Kind { other, section, key };

struct Parsed {
  Kind kind = Kind::other;
  std::string_view name;   // section or key name, blanks around it removed
  std::string_view value;  // key lines only, blanks around it removed
};

// What a line means. A section line is "[name]" with anything after the
// closing bracket ignored; a key line is "key=value"; everything else
// (comments, blank lines, a lone "[", a line without '=') is just kept.
Parsed parse_line(std::string_view text) {
  Parsed p;
  std::string_view t = trim_blanks(text);
  if (t.empty() || t[0] == ';') return p;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return p;
    p.kind = Kind::section;
    p.name = trim_blanks(t.substr(1, close - 1));
    return p;
  }
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::key;
  p.name = trim_blanks(t.substr(0, eq));
  p.value = trim_blanks(t.substr(eq + 1));
  return p;
}

// Length of the UTF-8 byte-order mark at the start of content, if any. It is
// kept as it is but must not make the first line unreadable.
std::size_t bom_length(const std::string& content) {
  return content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

// Walks the lines of content from skip on (skip steps over a byte-order
// mark). Lines end at LF; a CR right before it belongs to the line end. A
// last line without LF has no line end (a CR that ends the file is only
// dropped from its text).
class LineReader {
 public:
  LineReader(const std::string& content, std::size_t skip) : content_(content), pos_(skip) {}

  bool next(Line& line) {
    if (pos_ >= content_.size()) return false;
    std::size_t lf = content_.find('\n', pos_);
    line.start = pos_;
    if (lf == std::string::npos) {
      line.len = content_.size() - pos_;
      line.eol = 0;
    } else {
      bool crlf = lf > pos_ && content_[lf - 1] == '\r';
      line.eol = crlf ? 2 : 1;
      line.len = lf + 1 - pos_ - line.eol;
    }
    pos_ = line.next();
    return true;
  }

  // The line's text as a reader sees it: without a trailing CR.
  std::string_view text(const Line& line) const {
    std::string_view t(content_.data() + line.start, line.len);
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    return t;
  }

 private:
  const std::string& content_;
  std::size_t pos_;
};

// Where a key stands in the file: the first section of that name, and in it
// the first key of that name. The other sections of the same name are not
// looked at, by reads and writes alike.
struct Place {
  bool section_found = false;
  bool key_found = false;
  Line key_line;        // when key_found
  Line last_line;       // when section_found: the line to add a new key after
  std::string value;    // when key_found
};

Place locate(const std::string& content, std::size_t skip, std::string_view section, std::string_view key) {
  Place place;
  LineReader reader(content, skip);
  Line line;
  bool inside = false;
  while (reader.next(line)) {
    Parsed p = parse_line(reader.text(line));
    if (p.kind == Kind::section) {
      if (inside) break;  // the first matching section has ended
      if (same_name(p.name, section)) {
        inside = true;
        place.section_found = true;
        place.last_line = line;
      }
      continue;
    }
    if (!inside || p.kind != Kind::key) continue;
    place.last_line = line;
    if (same_name(p.name, key)) {
      place.key_found = true;
      place.key_line = line;
      place.value.assign(p.value.data(), p.value.size());
      break;
    }
  }
  return place;
}

// Names that could not be found again once written (an empty one, one that
// spans lines, a section name with ']', a key with '=' or one that would read
// as a comment or a section line) are refused rather than written.
bool section_name_ok(std::string_view s) {
  return !s.empty() && s.find_first_of("]\r\n") == std::string_view::npos;
}

bool key_name_ok(std::string_view k) {
  return !k.empty() && k[0] != ';' && k[0] != '[' && k.find_first_of("=\r\n") == std::string_view::npos;
}

// Appends a line end after the last line when it has none, so that what
// follows starts a line of its own.
void end_last_line(std::string& out, std::size_t body_start) {
  if (out.size() <= body_start) return;
  if (out.back() == '\n') return;
  out += (out.back() == '\r') ? "\n" : "\r\n";
}

// The line that makes key hold value.
std::string key_line(std::string_view key, const std::string& value) {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key.data(), key.size());
  line += '=';
  for (char c : value) line += (c == '\r' || c == '\n') ? ' ' : c;  // one line, always
  line += "\r\n";
  return line;
}

// The whole new content of the file once key holds value.
std::string with_value(const std::string& content, std::size_t skip, std::string_view section,
                       std::string_view key, const std::string& value) {
  std::string line = key_line(key, value);
  Place place = locate(content, skip, section, key);
  std::string out;
  out.reserve(content.size() + line.size() + section.size() + 4);
  if (place.key_found) {
    out.append(content, 0, place.key_line.start);
    out += line;
    out.append(content, place.key_line.next(), std::string::npos);
  } else if (place.section_found) {
    std::size_t at = place.last_line.next();
    out.append(content, 0, at);
    if (place.last_line.eol == 0) end_last_line(out, skip);
    out += line;
    out.append(content, at, std::string::npos);
  } else {
    out = content;
    end_last_line(out, skip);
    out += '[';
    out.append(section.data(), section.size());
    out += "]\r\n";
    out += line;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Encodings

// What the file's bytes are taken as: bytes in the ANSI code page, UTF-8
// with its mark, or UTF-16 with its mark in either byte order. A UTF-16 file
// is worked on as UTF-8 (surrogates that pair with nothing are carried as
// three-byte sequences of their own, so every unit comes back as it was),
// which keeps the line handling above the same for all of them.
enum class Enc { bytes, utf8, utf16le, utf16be };

bool is_utf16(Enc e) { return e == Enc::utf16le || e == Enc::utf16be; }

struct Image {
  Enc enc = Enc::bytes;
  std::string text;  // bytes, utf8: the file as it is; utf16: its text after the mark, as UTF-8
  std::string tail;  // utf16: an odd last byte, kept as it is at the end
  std::size_t skip() const { return is_utf16(enc) ? 0 : bom_length(text); }
};


std::string utf8_from_units(const std::u16string& units) {
  std::string out;
  out.reserve(units.size() + units.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
      ++i;
    }
    utf8_append(out, u);
  }
  return out;
}

// The next code point of s from i on; a malformed byte gives U+FFFD.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (n == 0) {
    ++i;
    return c;
  }
  if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  std::uint32_t cp = c & (0x3Fu >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3Fu);
  }
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

std::u16string units_from_utf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = next_code_point(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The program's byte strings against a UTF-16 file's text (held as UTF-8).
std::string utf8_from_ansi(std::string_view ansi) {
#ifdef _WIN32
  const std::wstring w = wide_from_ansi(std::string(ansi));
  return utf8_from_units(std::u16string(w.begin(), w.end()));
#else
  std::string out;
  for (char c : ansi) utf8_append(out, static_cast<unsigned char>(c));
  return out;
#endif
}

std::string ansi_from_utf8(std::string_view utf8) {
#ifdef _WIN32
  const std::u16string w = units_from_utf8(utf8);
  return ansi_from_wide(std::wstring(w.begin(), w.end()));
#else
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = next_code_point(utf8, i);
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return out;
#endif
}

// A text of the program in the image's form, and back.
std::string to_image(const Image& im, std::string_view s) {
  return im.enc == Enc::bytes ? std::string(s) : utf8_from_ansi(s);
}
std::string from_image(const Image& im, std::string_view s) {
  return im.enc == Enc::bytes ? std::string(s) : ansi_from_utf8(s);
}

Image decode(std::string raw) {
  Image im;
  const bool le = raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE;
  const bool be = raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF;
  if (le || be) {
    im.enc = le ? Enc::utf16le : Enc::utf16be;
    const int lo = le ? 0 : 1;  // where each unit's low byte stands
    std::size_t n = (raw.size() - 2) / 2;
    std::u16string units(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 + 2 * i + lo]) |
                                       (static_cast<unsigned char>(raw[3 + 2 * i - lo]) << 8));
    im.text = utf8_from_units(units);
    if ((raw.size() - 2) % 2) im.tail = raw.substr(raw.size() - 1);
    return im;
  }
  if (bom_length(raw)) im.enc = Enc::utf8;
  im.text = std::move(raw);
  return im;
}

std::string encode(const Image& im) {
  if (!is_utf16(im.enc)) return im.text;
  const bool le = im.enc == Enc::utf16le;
  std::u16string units = units_from_utf8(im.text);
  std::string raw;
  raw.reserve(2 + units.size() * 2 + im.tail.size());
  raw += le ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    raw += le ? low : high;
    raw += le ? high : low;
  }
  raw += im.tail;
  return raw;
}

// ---------------------------------------------------------------------------
// The file on disk

enum class Load { ok, missing, failed };

// How long a file held by another program is waited for, and how often it
// is tried in that time.
constexpr auto kHeldFor = std::chrono::milliseconds(1500);
constexpr auto kTryEvery = std::chrono::milliseconds(50);

// Tries again while the wait allows; false once it is over (or not allowed).
class Waiter {
 public:
  explicit Waiter(bool allowed) : allowed_(allowed), end_(std::chrono::steady_clock::now() + kHeldFor) {}
  bool again() {
    if (!allowed_ || std::chrono::steady_clock::now() >= end_) return false;
    std::this_thread::sleep_for(kTryEvery);
    return true;
  }

 private:
  bool allowed_;
  std::chrono::steady_clock::time_point end_;
};

#ifdef _WIN32
// The watchdog's paths are UTF-8; the file calls take them wide.
std::wstring wide_path(const std::string& utf8) { return wide_from_utf8(utf8); }

bool held(DWORD err) { return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION; }
#endif

// Reads the whole file. A file that is there but cannot be read is a
// failure, never an empty file: a write must not replace what it could not
// read. *busy tells whether the last failure was another program holding
// the file.
Load load(const std::string& path, std::string& content, bool wait, bool* busy = nullptr) {
  content.clear();
  if (busy) *busy = false;
#ifdef _WIN32
  std::wstring w = wide_path(path);
  if (w.empty()) return Load::failed;
  DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    return (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) ? Load::missing : Load::failed;
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return Load::failed;
  Waiter waiter(wait);
  for (;;) {
    UniqueHandle h(CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD err = 0;
    if (!h) {
      err = GetLastError();
      if (err == ERROR_FILE_NOT_FOUND) return Load::missing;
    } else {
      char buf[65536];
      DWORD got = 0;
      bool ok = true;
      while ((ok = ReadFile(h.get(), buf, sizeof buf, &got, nullptr) != 0) && got > 0) content.append(buf, got);
      if (!ok) err = GetLastError();
      h.reset();
      if (ok) return Load::ok;
      content.clear();
    }
    if (!held(err)) return Load::failed;
    if (busy) *busy = true;
    if (!waiter.again()) return Load::failed;
  }
#else
  (void)wait;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? Load::missing : Load::failed;
  if (!S_ISREG(st.st_mode)) return Load::failed;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Load::failed;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    content.clear();
    return Load::failed;
  }
  return Load::ok;
#endif
}

bool is_read_only(const std::string& path) {
#ifdef _WIN32
  DWORD attrs = GetFileAttributesW(wide_path(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) != 0;
#else
  // The owner's write bit, not access(): a program running with full rights
  // must still leave a file alone that its owner marked read-only.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
#endif
}

// The one temporary file of a settings file.
std::string temp_name(const std::string& path) { return path + ".tmp"; }

#ifdef _WIN32
// The path in the form the system's rename by handle takes.
std::wstring nt_path(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (!n) return std::wstring();
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  full.resize(n);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + full.substr(4);
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Puts the open temporary file in path's place while it is still held, so no
// other writer can slip its own content in between.
bool rename_held(HANDLE h, const std::wstring& path, Waiter& waiter, bool& unsupported) {
  std::wstring target = nt_path(path);
  if (target.empty()) return false;
  std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buf(bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
  for (;;) {
    if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(bytes))) return true;
    DWORD err = GetLastError();
    if (err == ERROR_INVALID_PARAMETER || err == ERROR_NOT_SUPPORTED || err == ERROR_CALL_NOT_IMPLEMENTED ||
        err == ERROR_INVALID_FUNCTION) {
      unsupported = true;
      return false;
    }
    if (!(held(err) || err == ERROR_ACCESS_DENIED) || !waiter.again()) return false;
  }
}
#endif

// Writes content to the temporary file beside path, flushes it to disk and
// puts it in path's place in one step. On any failure the temporary file
// goes and path stays exactly as it was. A temporary file that another
// writer holds is left alone.
bool replace_file(const std::string& path, const std::string& content, bool wait) {
  const std::string tmp = temp_name(path);
#ifdef _WIN32
  std::wstring wpath = wide_path(path);
  std::wstring wtmp = wide_path(tmp);
  if (wpath.empty() || wtmp.empty()) return false;
  Waiter waiter(wait);
  UniqueHandle h;
  for (;;) {
    h.reset(CreateFileW(wtmp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h) break;
    if (!held(GetLastError()) || !waiter.again()) return false;  // no folder, no rights, or in use
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    std::size_t left = content.size() - done;
    DWORD chunk = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
    DWORD written = 0;
    ok = WriteFile(h.get(), content.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  ok = ok && FlushFileBuffers(h.get());
  bool unsupported = false;
  bool moved = ok && rename_held(h.get(), wpath, waiter, unsupported);
  // Closed before any rename by name: the file was opened without sharing.
  h.reset();
  if (ok && !moved && unsupported) {
    for (;;) {
      moved = MoveFileExW(wtmp.c_str(), wpath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (moved) break;
      DWORD err = GetLastError();
      if (!(held(err) || err == ERROR_ACCESS_DENIED) || !waiter.again()) break;
    }
  }
  // Once closed, another writer may hold the name: it then cannot be
  // deleted, and that is right.
  if (!moved) DeleteFileW(wtmp.c_str());
  return moved;
#else
  (void)wait;
  int fd = -1;
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;  // no folder, no rights: nothing was made
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;  // another writer is at work with it
    }
    // The name may have been taken away between the open and the lock (a
    // writer that just finished); then this is no longer the temporary file.
    struct stat held_st, named_st;
    if (fstat(fd, &held_st) != 0 || stat(tmp.c_str(), &named_st) != 0 || held_st.st_ino != named_st.st_ino ||
        held_st.st_dev != named_st.st_dev) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return false;
  bool ok = ftruncate(fd, 0) == 0;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  ::close(fd);
  return ok;
#endif
}

// An unset or empty file name must never turn into a bare name, which would
// land in whatever folder the process happens to be in.
bool usable(const std::optional<std::string>& file) { return file.has_value() && !file->empty(); }

// The file's identity as far as a later write must know it: what it was read
// as is still what it is.
struct Stamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint64_t changed = 0;
  std::uint64_t id = 0;
  bool operator==(const Stamp& o) const {
    return exists == o.exists && size == o.size && changed == o.changed && id == o.id;
  }
};

Stamp stamp_of(const std::string& path) {
  Stamp s;
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &d)) return s;
  s.exists = true;
  s.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  s.changed = (static_cast<std::uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  s.id = (static_cast<std::uint64_t>(d.ftCreationTime.dwHighDateTime) << 32) | d.ftCreationTime.dwLowDateTime;
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.changed = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  s.id = static_cast<std::uint64_t>(st.st_ino);
#endif
  return s;
}

// Names as they are looked for: trimmed, and refused when they could not be
// found again once written.
bool names_ok(std::string_view sec, std::string_view k) { return section_name_ok(sec) && key_name_ok(k); }

// The write of one key on an image of the file: the file's new image once
// it holds the value; false when the file could not be written.
// Puts text into the file in place of im's, in im's encoding (an atomic
// replacement); im then holds what the file holds. The same text writes
// nothing; a read-only file, or one that cannot be replaced, takes nothing
// and im stays as it was.
bool store_text(const std::string& path, Image& im, std::string text, bool wait) {
  if (text == im.text) return true;
  if (is_read_only(path)) return false;
  Image next;
  next.enc = im.enc;
  next.text = std::move(text);
  next.tail = im.tail;
  if (!replace_file(path, encode(next), wait)) return false;
  im = std::move(next);
  return true;
}

bool write_image(const std::string& path, Image& im, std::string_view sec, std::string_view k,
                 const std::string& value, bool wait) {
  std::string s = to_image(im, sec), key = to_image(im, k), v = to_image(im, value);
  return store_text(path, im, with_value(im.text, im.skip(), s, key, v), wait);
}

// Every key of the file found in one pass: for each section name its first
// section, and in it each key name's first line; and for each such section
// the line a new key goes after (its last key line, else its own line).
struct NameHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
    std::size_t h = 1469598103934665603ull;
    for (char c : p.first) h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
    for (char c : p.second) h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ull;
    return h;
  }
};
struct NameEq {
  bool operator()(const std::pair<std::string_view, std::string_view>& a,
                  const std::pair<std::string_view, std::string_view>& b) const {
    return same_name(a.first, b.first) && same_name(a.second, b.second);
  }
};
struct Entry {
  Line line;
  std::string_view value;
};
using Names = std::pair<std::string_view, std::string_view>;
using KeyIndex = std::unordered_map<Names, Entry, NameHash, NameEq>;
using SectionIndex = std::unordered_map<Names, Line, NameHash, NameEq>;  // (section, "") -> last line

void build_index(const Image& im, KeyIndex& index, SectionIndex& sections) {
  index.clear();
  sections.clear();
  LineReader reader(im.text, im.skip());
  Line line;
  Line* last = nullptr;  // of the section being read, when it is the first of its name
  std::string_view section;
  while (reader.next(line)) {
    Parsed p = parse_line(reader.text(line));
    if (p.kind == Kind::section) {
      auto got = sections.emplace(Names(p.name, std::string_view()), line);
      last = got.second ? &got.first->second : nullptr;
      section = p.name;
      continue;
    }
    if (last && p.kind == Kind::key) {
      index.emplace(Names(section, p.name), Entry{line, p.value});
      *last = line;
    }
  }
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Writes kept in memory over a file's image, to reach the disk as one write:
// each lands where a write of its own would have put it at that moment (a
// key in its place, a new key after its section's last one, a new section at
// the end), so the file comes out as the same writes one by one would leave
// it.
class Overlay {
 public:
  bool empty() const { return keys_.empty(); }
  void clear() {
    edits_.clear();
    added_.clear();
    added_sections_.clear();
    keys_.clear();
  }

  // The value (in the image's form) that a staged write gave the key, if any.
  const std::string* value(std::string_view sec, std::string_view key) const {
    auto it = keys_.find({lowered(sec), lowered(key)});
    return it == keys_.end() ? nullptr : &it->second.value;
  }

  // Stages the line that makes key (in sec) hold value; all in the image's
  // form.
  void stage(const KeyIndex& index, const SectionIndex& sections, std::string_view sec, std::string_view key,
             const std::string& value) {
    std::string line = key_line(key, value);
    std::string shown(trim_blanks(std::string_view(line).substr(key.size() + 1, line.size() - key.size() - 3)));
    auto found = keys_.find({lowered(sec), lowered(key)});
    if (found != keys_.end()) {
      *found->second.line = std::move(line);
      found->second.value = std::move(shown);
      return;
    }
    std::string* at = nullptr;
    auto in_file = index.find(Names(sec, key));
    auto sec_in_file = sections.find(Names(sec, std::string_view()));
    if (in_file != index.end()) {
      const Line& l = in_file->second.line;
      Edit& e = edits_[{l.start, 1}];
      e.end = l.next();
      e.lines.push_back(std::move(line));
      at = &e.lines.back();
    } else if (sec_in_file != sections.end()) {
      std::size_t x = sec_in_file->second.next();
      Edit& e = edits_[{x, 0}];
      e.end = x;
      e.lines.push_back(std::move(line));
      at = &e.lines.back();
    } else {
      auto got = added_sections_.emplace(lowered(sec), added_.size());
      if (got.second) added_.push_back({"[" + std::string(sec) + "]\r\n", {}});
      added_[got.first->second].lines.push_back(std::move(line));
      at = &added_[got.first->second].lines.back();
    }
    keys_.emplace(std::make_pair(lowered(sec), lowered(key)), Staged{at, std::move(shown)});
  }

  // The file's text with every staged line in place.
  std::string apply(const std::string& text, std::size_t skip) const {
    std::string out;
    out.reserve(text.size() + 64 * keys_.size());
    std::size_t pos = 0;
    for (const auto& [where, e] : edits_) {
      out.append(text, pos, where.first - pos);
      if (where.second == 0) end_last_line(out, skip);
      for (const auto& l : e.lines) out += l;
      pos = e.end;
    }
    out.append(text, pos, std::string::npos);
    if (!added_.empty()) end_last_line(out, skip);
    for (const auto& a : added_) {
      out += a.header;
      for (const auto& l : a.lines) out += l;
    }
    return out;
  }

 private:
  // What goes in at an offset of the file: new lines after a section's last
  // one (second of the key 0: nothing of the file replaced), or one line in
  // place of the file's line there (1: up to end).
  struct Edit {
    std::size_t end = 0;
    std::deque<std::string> lines;  // a deque keeps the lines where Staged points
  };
  struct Added {
    std::string header;
    std::deque<std::string> lines;
  };
  struct Staged {
    std::string* line;
    std::string value;
  };
  std::map<std::pair<std::size_t, int>, Edit> edits_;
  std::deque<Added> added_;
  std::map<std::string, std::size_t> added_sections_;
  std::map<std::pair<std::string, std::string>, Staged> keys_;
};

}  // namespace

std::string profile_read(const std::optional<std::string>& file, const std::string& section,
                         const std::string& key, const std::string& def) {
  if (!usable(file)) return std::string();
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!names_ok(sec, k)) return def;
  std::string raw;
  if (load(*file, raw, true) != Load::ok) return def;
  Image im = decode(std::move(raw));
  Place place = locate(im.text, im.skip(), to_image(im, sec), to_image(im, k));
  return place.key_found ? from_image(im, place.value) : def;
}

bool profile_write(const std::optional<std::string>& file, const std::string& section,
                   const std::string& key, const std::string& value) {
  if (!usable(file)) return false;
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!names_ok(sec, k)) return false;
  std::string raw;
  if (load(*file, raw, true) == Load::failed) return false;
  Image im = decode(std::move(raw));
  return write_image(*file, im, sec, k, value, true);
}

struct ProfileFile::Impl {
  std::string path;
  Image image;
  KeyIndex index;
  SectionIndex sections;
  Stamp stamp;
  Overlay overlay;
  struct Write {
    std::string section, key, value;
  };
  std::vector<Write> staged;  // in the order given, to stage again on a changed file
  bool may_wait = true;  // false once the file was found held and a wait did not help

  void take(Image im) {
    image = std::move(im);
    indexed();
  }
  // The index holds views into the image's text: made anew whenever it changes.
  void indexed() {
    build_index(image, index, sections);
    stamp = stamp_of(path);
  }

  void stage(const Write& w) {
    std::string s = to_image(image, w.section), k = to_image(image, w.key);
    // A value the program's byte strings cannot hold exactly (a Chinese path
    // under a Western code page) reads back changed; a write of what it read
    // would replace the user's text with the changed one, so the file keeps
    // it as it is.
    if (!overlay.value(s, k) && image.enc != Enc::bytes) {
      auto it = index.find(Names(s, k));
      if (it != index.end()) {
        std::string_view stored = it->second.value;
        if (from_image(image, stored) == w.value && to_image(image, w.value) != stored) return;
      }
    }
    overlay.stage(index, sections, s, k, to_image(image, w.value));
  }
};

ProfileFile::ProfileFile(const std::optional<std::string>& file, bool wait_if_held) {
  if (!usable(file)) return;
  impl_ = std::make_unique<Impl>();
  impl_->path = *file;
  std::string raw;
  bool busy = false;
  Load got = load(*file, raw, wait_if_held, &busy);
  if (busy) impl_->may_wait = false;
  state_ = got == Load::ok ? State::read : got == Load::missing ? State::missing : State::unreadable;
  impl_->take(decode(std::move(raw)));
}

ProfileFile::~ProfileFile() = default;

std::string ProfileFile::read(const std::string& section, const std::string& key, const std::string& def) const {
  if (state_ == State::unset) return std::string();
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!names_ok(sec, k) || state_ == State::unreadable) return def;
  const Image& im = impl_->image;
  std::string s = to_image(im, sec), kk = to_image(im, k);
  if (const std::string* v = impl_->overlay.value(s, kk)) return from_image(im, *v);
  auto it = impl_->index.find(Names(s, kk));
  return it == impl_->index.end() ? def : from_image(im, it->second.value);
}

bool ProfileFile::write(const std::string& section, const std::string& key, const std::string& value) {
  if (state_ == State::unset || state_ == State::unreadable) return false;
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!names_ok(sec, k)) return false;
  impl_->staged.push_back({std::string(sec), std::string(k), value});
  impl_->stage(impl_->staged.back());
  return true;
}

bool ProfileFile::commit() {
  if (state_ == State::unset || state_ == State::unreadable) return impl_ == nullptr || impl_->staged.empty();
  Impl& m = *impl_;
  if (m.staged.empty()) return true;
  if (!(stamp_of(m.path) == m.stamp)) {
    // Another program changed the file since it was read: the writes go onto
    // what is there now, so that its change is kept.
    std::string raw;
    Load got = load(m.path, raw, m.may_wait);
    if (got == Load::failed) return false;
    m.take(decode(std::move(raw)));
    m.overlay.clear();
    for (const auto& w : m.staged) m.stage(w);
  }
  std::string text = m.overlay.apply(m.image.text, m.image.skip());
  const bool changed = text != m.image.text;
  if (!store_text(m.path, m.image, std::move(text), m.may_wait)) return false;
  if (changed) m.indexed();
  m.overlay.clear();
  m.staged.clear();
  state_ = State::read;
  return true;
}

}  // namespace rt
