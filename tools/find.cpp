// find [/i] "string" [file ...]
//
// Prints the lines of standard input (or of the files) that contain the
// string, "/i" without regard to letter case. Exit code 0 when a line
// matched, 1 when none did, 2 on bad arguments or a file that cannot be
// read.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int bad_format() {
  std::fwprintf(stderr, L"FIND: Parameter format not correct\n");
  return 2;
}

// Skips the program's own name at the start of the command line.
const wchar_t* after_program_name(const wchar_t* p) {
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  return p;
}

struct Arguments {
  bool ignore_case = false;
  bool have_string = false;
  std::wstring string;
  std::vector<std::wstring> files;
};

// The search string must be quoted; "/i" is the only option.
bool parse(const wchar_t* p, Arguments& a) {
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    if (*p == L'"') {
      const wchar_t* end = std::wcschr(p + 1, L'"');
      if (!end) return false;
      std::wstring token(p + 1, end);
      p = end + 1;
      if (!a.have_string) {
        a.have_string = true;
        a.string = token;
      } else {
        a.files.push_back(token);
      }
      continue;
    }
    const wchar_t* start = p;
    while (*p && *p != L' ' && *p != L'\t') ++p;
    std::wstring token(start, p);
    if (token[0] == L'/') {
      if (CompareStringOrdinal(token.c_str(), -1, L"/i", -1, TRUE) != CSTR_EQUAL) return false;
      a.ignore_case = true;
    } else if (!a.have_string) {
      return false;  // the string was not quoted
    } else {
      a.files.push_back(token);
    }
  }
  return a.have_string;
}

std::wstring decode(const std::string& bytes, UINT cp) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

// (Kernel32's own case mapping: the user-interface library that also has
// one is slow to load for a command that runs at every query.)
std::wstring upper(const std::wstring& s) {
  if (s.empty()) return s;
  std::wstring out(s.size(), L'\0');
  int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, s.data(), static_cast<int>(s.size()), &out[0],
                        static_cast<int>(out.size()), nullptr, nullptr, 0);
  return n == static_cast<int>(s.size()) ? out : s;
}

bool read_all(HANDLE h, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
      // The writing end of a pipe has closed: that is its end.
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

// Prints the matching lines of bytes as they are; whether any matched.
bool filter(const std::string& bytes, const Arguments& a, UINT cp, HANDLE out) {
  std::wstring wanted = a.ignore_case ? upper(a.string) : a.string;
  bool matched = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    std::string line = bytes.substr(start, (end == std::string::npos ? bytes.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = next;
    std::wstring text = decode(line, cp);
    if (a.ignore_case) text = upper(text);
    if (!wanted.empty() && text.find(wanted) != std::wstring::npos) {
      matched = true;
      line += "\r\n";
      DWORD done = 0;
      WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
    }
  }
  return matched;
}

}  // namespace

int main() {
  Arguments a;
  if (!parse(after_program_name(GetCommandLineW()), a)) return bad_format();

  // Lines come in the console's code page, as the commands piped in write
  // them.
  UINT cp = GetConsoleCP();
  if (cp == 0) cp = GetOEMCP();
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  bool matched = false;
  if (a.files.empty()) {
    std::string bytes;
    read_all(GetStdHandle(STD_INPUT_HANDLE), bytes);
    matched = filter(bytes, a, cp, out);
  } else {
    for (const std::wstring& file : a.files) {
      HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      std::string bytes;
      bool ok = h != INVALID_HANDLE_VALUE && read_all(h, bytes);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      if (!ok) {
        std::fwprintf(stderr, L"File not found - %ls\n", file.c_str());
        return 2;
      }
      matched = filter(bytes, a, cp, out) || matched;
    }
  }
  return matched ? 0 : 1;
}
