// The running processes, one line each, in the layout of the Windows task
// list:
//
//   Image Name                     PID Session Name        Session#    Mem Usage
//   ========================= ======== ================ =========== ============
//   svchost.exe                    964 Services                   0     28,124 K
//
// preceded by a blank line; "/nh" leaves out the blank line and the two
// heading lines. An image name longer than its column is cut to it.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void write_out(const std::wstring& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0, done = 0;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  // Into a pipe or a file the text goes in the console's code page, as the
  // commands it is piped to expect.
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = GetOEMCP();
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// Cut to width, then padded with blanks on the right (left) to width.
std::wstring left(const std::wstring& s, std::size_t width) {
  std::wstring t = s.substr(0, width);
  return t + std::wstring(width - t.size(), L' ');
}
std::wstring right(const std::wstring& s, std::size_t width) {
  return s.size() >= width ? s : std::wstring(width - s.size(), L' ') + s;
}

std::wstring grouped(unsigned long long n) {
  std::wstring digits = std::to_wstring(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += L',';
    out += digits[i];
  }
  return out;
}

std::wstring memory_usage(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!h) return L"N/A";
  PROCESS_MEMORY_COUNTERS counters;
  ZeroMemory(&counters, sizeof counters);
  counters.cb = sizeof counters;
  BOOL ok = K32GetProcessMemoryInfo(h, &counters, sizeof counters);
  CloseHandle(h);
  if (!ok) return L"N/A";
  return grouped(counters.WorkingSetSize / 1024) + L" K";
}

std::wstring session_name(DWORD session) {
  if (session == WTSGetActiveConsoleSessionId()) return L"Console";
  if (session == 0) return L"Services";
  return L"";
}

bool same_option(const std::wstring& arg, const wchar_t* option) {
  return CompareStringOrdinal(arg.c_str(), -1, option, -1, TRUE) == CSTR_EQUAL;
}

// The words of the command line after the program's own name. (Splitting
// it by hand keeps the heavy shell library out of a command that runs at
// every query.)
std::vector<std::wstring> arguments() {
  std::vector<std::wstring> words;
  const wchar_t* p = GetCommandLineW();
  bool first = true;
  while (*p) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    std::wstring word;
    bool quoted = false;
    while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
      if (*p == L'"') {
        quoted = !quoted;
      } else {
        word += *p;
      }
      ++p;
    }
    if (!first) words.push_back(word);
    first = false;
  }
  return words;
}

}  // namespace

int main() {
  bool heading = true;
  for (const std::wstring& arg : arguments()) {
    if (same_option(arg, L"/nh")) {
      heading = false;
    } else {
      std::fwprintf(stderr, L"ERROR: Invalid argument/option - '%ls'.\n", arg.c_str());
      return 1;
    }
  }

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"ERROR: The process list cannot be read.\n");
    return 1;
  }
  std::wstring text;
  if (heading) {
    text += L"\r\n";
    text += left(L"Image Name", 25) + L" " + right(L"PID", 8) + L" " + left(L"Session Name", 16) + L" " +
            right(L"Session#", 11) + L" " + right(L"Mem Usage", 12) + L"\r\n";
    text += std::wstring(25, L'=') + L" " + std::wstring(8, L'=') + L" " + std::wstring(16, L'=') + L" " +
            std::wstring(11, L'=') + L" " + std::wstring(12, L'=') + L"\r\n";
  }
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    DWORD session = 0;
    ProcessIdToSessionId(entry.th32ProcessID, &session);
    text += left(entry.szExeFile, 25) + L" " + right(std::to_wstring(entry.th32ProcessID), 8) + L" " +
            left(session_name(session), 16) + L" " + right(std::to_wstring(session), 11) + L" " +
            right(memory_usage(entry.th32ProcessID), 12) + L"\r\n";
  }
  CloseHandle(snapshot);
  write_out(text);
  return 0;
}
