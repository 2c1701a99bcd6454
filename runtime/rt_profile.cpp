#include "runtime/rt_profile.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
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

// Walks the lines of content (after any byte-order mark). Lines end at LF;
// a CR right before it belongs to the line end. A last line without LF has
// no line end (a CR that ends the file is only dropped from its text).
class LineReader {
 public:
  explicit LineReader(const std::string& content)
      : content_(content), pos_(bom_length(content)) {}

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

Place locate(const std::string& content, std::string_view section, std::string_view key) {
  Place place;
  LineReader reader(content);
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

// The whole new content of the file once key holds value.
std::string with_value(const std::string& content, std::string_view section, std::string_view key,
                       const std::string& value) {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key.data(), key.size());
  line += '=';
  for (char c : value) line += (c == '\r' || c == '\n') ? ' ' : c;  // one line, always
  line += "\r\n";

  Place place = locate(content, section, key);
  std::string out;
  out.reserve(content.size() + line.size() + section.size() + 4);
  if (place.key_found) {
    out.append(content, 0, place.key_line.start);
    out += line;
    out.append(content, place.key_line.next(), std::string::npos);
  } else if (place.section_found) {
    std::size_t at = place.last_line.next();
    out.append(content, 0, at);
    if (place.last_line.eol == 0) end_last_line(out, bom_length(content));
    out += line;
    out.append(content, at, std::string::npos);
  } else {
    out = content;
    end_last_line(out, bom_length(content));
    out += '[';
    out.append(section.data(), section.size());
    out += "]\r\n";
    out += line;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The file on disk

enum class Load { ok, missing, failed };

// Reads the whole file. A file that is there but cannot be read is a
// failure, never an empty file: a write must not replace what it could not
// read.
Load load(const std::string& path, std::string& content) {
  content.clear();
#ifdef _WIN32
  DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    return (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) ? Load::missing : Load::failed;
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return Load::failed;
#else
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return Load::missing;
  if (ec || st.type() != std::filesystem::file_type::regular) return Load::failed;
#endif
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
}

bool is_read_only(const std::string& path) {
#ifdef _WIN32
  DWORD attrs = GetFileAttributesA(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) != 0;
#else
  // The owner's write bit, not access(): a program running with full rights
  // must still leave a file alone that its owner marked read-only.
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || st.type() == std::filesystem::file_type::not_found) return false;
  return (st.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
#endif
}

// A name beside the target, in its folder, that is not taken yet.
std::string temp_name(const std::string& path, unsigned attempt) {
  static unsigned counter = 0;
  auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long tag = (ticks ^ (static_cast<unsigned long long>(++counter) << 20)) + attempt;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%08llx", tag & 0xffffffffULL);
  return path + "." + hex + ".tmp";
}

// Writes content to a fresh temporary file beside path, flushes it to disk
// and puts it in path's place in one step. On any failure the temporary file
// goes and path stays exactly as it was.
bool replace_file(const std::string& path, const std::string& content) {
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    std::string tmp = temp_name(path, attempt);
#ifdef _WIN32
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return false;  // no folder, no rights: nothing was made
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
      std::size_t left = content.size() - done;
      DWORD chunk = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
      DWORD written = 0;
      ok = WriteFile(h, content.data() + done, chunk, &written, nullptr) && written == chunk;
      done += written;
    }
    ok = ok && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    ok = ok && MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(tmp.c_str());
    return ok;
#else
    errno = 0;
    std::FILE* f = std::fopen(tmp.c_str(), "wbx");
    if (!f) {
      if (errno == EEXIST) continue;
      return false;  // no folder, no rights: nothing was made
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
#endif
  }
  return false;
}

// An unset or empty file name must never turn into a bare name, which would
// land in whatever folder the process happens to be in.
bool usable(const std::optional<std::string>& file) { return file.has_value() && !file->empty(); }

}  // namespace

std::string profile_read(const std::optional<std::string>& file, const std::string& section,
                         const std::string& key, const std::string& def) {
  if (!usable(file)) return std::string();
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!section_name_ok(sec) || !key_name_ok(k)) return def;
  std::string content;
  if (load(*file, content) != Load::ok) return def;
  Place place = locate(content, sec, k);
  return place.key_found ? place.value : def;
}

bool profile_write(const std::optional<std::string>& file, const std::string& section,
                   const std::string& key, const std::string& value) {
  if (!usable(file)) return false;
  std::string_view sec = trim_blanks(section);
  std::string_view k = trim_blanks(key);
  if (!section_name_ok(sec) || !key_name_ok(k)) return false;
  std::string content;
  if (load(*file, content) == Load::failed) return false;
  std::string updated = with_value(content, sec, k, value);
  if (updated == content) return true;
  if (is_read_only(*file)) return false;
  return replace_file(*file, updated);
}

}  // namespace rt
