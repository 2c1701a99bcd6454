#pragma once
// Code-page conversion, the one place where the program's byte strings meet
// the wide strings of the system: the ANSI code page (the program's texts),
// the OEM one (what the command interpreter reads and the task list writes),
// UTF-8 (the watchdog's own paths and the texts written in the program) and
// wide (UTF-16, what Unicode windows and wide file calls take). Windows only.
#include <optional>
#include <string>

namespace rt {

enum class CodePage { ansi, oem, utf8 };

// Bytes in a code page to wide; an empty input, or bytes that cannot be
// read at all, give an empty output.
std::wstring wide_from(CodePage from, const std::string& bytes);
// Wide to bytes in a code page; characters the code page lacks become its
// default character (the system may pick a look-alike first).
std::string bytes_from(CodePage to, const std::wstring& wide);
// Wide to bytes in a code page, or nothing when the code page lacks one of
// its characters (no default character, no look-alike): the bytes read back
// as the same characters.
std::optional<std::string> bytes_exactly(CodePage to, const std::wstring& wide);
// Bytes in one code page to another. Text that cannot be read in `from`
// comes back as it is, and so does any text when both name the same code
// page.
std::string recode(const std::string& bytes, CodePage from, CodePage to);
// Bytes in one code page to another character for character, or nothing
// when `to` lacks one of the characters or `from` cannot read the bytes: no
// look-alike ever takes a character's place, so no conversion can make a
// quotation mark or an operator out of a letter. The code pages by number
// (1252, 850, ...), or 0 for the ANSI and 1 for the OEM one, as the system
// numbers them.
std::optional<std::string> recode_exactly(const std::string& bytes, unsigned from, unsigned to);
std::optional<std::string> recode_exactly(const std::string& bytes, CodePage from, CodePage to);

// The ANSI code page's lead-byte test, for walking its byte strings
// character by character (rt_text.h).
bool ansi_lead_byte(unsigned char b);

// The pairs the program uses most.
inline std::wstring wide_from_utf8(const std::string& utf8) { return wide_from(CodePage::utf8, utf8); }
inline std::wstring wide_from_ansi(const std::string& ansi) { return wide_from(CodePage::ansi, ansi); }
inline std::string ansi_from_wide(const std::wstring& wide) { return bytes_from(CodePage::ansi, wide); }
inline std::string utf8_from_wide(const std::wstring& wide) { return bytes_from(CodePage::utf8, wide); }

}  // namespace rt
