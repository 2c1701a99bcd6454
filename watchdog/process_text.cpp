#include "watchdog/process_text.h"

#include <cstddef>

namespace process_text {

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters after which the command interpreter may read a file name as
// something else: separators, redirections, pipes, escapes, groups,
// variables.
bool special_to_interpreter(char c) {
  switch (c) {
    case ' ': case '\t': case '&': case '|': case '<': case '>': case '^':
    case '(': case ')': case '%': case ';': case ',': case '=': case '!':
      return true;
    default:
      return false;
  }
}

// In a batch file "%%" stands for one "%"; a lone "%" would start a
// variable.
std::string double_percent(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

}  // namespace

std::string image_name(const std::string& path, LeadByteTest lead) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = rt::text_char_bytes(path, i, lead);
    if (n == 1 && (path[i] == '\\' || path[i] == '/')) start = i + 1;
    i += n;
  }
  std::string name = path.substr(start);
  // No trail byte of a double-byte character is a blank or a dot.
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name;
}

std::string base_name(const std::string& image, LeadByteTest lead) {
  if (image.size() < 4) return "";
  return image.substr(0, rt::text_cut_length(image, image.size() - 4, lead));
}

std::string batch_file_path(const std::string& app_path, const std::string& base) {
  std::string name = base;
  for (char& c : name) {
    if (c == '%') c = '_';
  }
  return app_path + name + "_tasklist.bat";
}

std::string list_file_path(const std::string& app_path, const std::string& base) {
  return app_path + base + "_list.txt";
}

bool fits_command_line(const std::string& text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '"' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

std::string batch_line(const std::string& task_list, const std::string& list_path) {
  bool quote = false;
  for (char c : list_path) quote = quote || special_to_interpreter(c);
  std::string target = double_percent(list_path);
  if (quote) target = "\"" + target + "\"";
  return "\"" + double_percent(task_list) + "\" /nh >" + target;
}

std::string kill_line(const std::string& image) {
  bool quote = false;
  for (char c : image) quote = quote || is_blank(c);
  return "taskkill /f /im  " + (quote ? "\"" + image + "\"" : image);
}

bool line_names_image(const std::string& line, const std::string& image, LeadByteTest lead) {
  if (image.empty()) return false;
  // Walk the common beginning of the line and the name, character by
  // character; letters compare without regard to case, the bytes of a
  // double-byte character exactly.
  std::size_t p = 0;
  int chars = 0;
  while (p < image.size()) {
    std::size_t n = rt::text_char_bytes(image, p, lead);
    if (p + n > line.size()) break;
    bool same = n == 1 ? fold(line[p]) == fold(image[p]) : line.compare(p, n, image, p, n) == 0;
    if (!same) break;
    p += n;
    ++chars;
  }
  bool whole = p == image.size();
  // A name the column cut: the line shows its first characters only.
  if (!whole && chars < kTaskListNameColumn) return false;
  // Then the column's padding and the process number. A name shorter than
  // the column leaves at least two blanks before the number, which tells
  // "Pump.exe" from a name such as "Pump.exe 2".
  std::size_t min_blanks = (whole && image.size() < static_cast<std::size_t>(kTaskListNameColumn)) ? 2 : 1;
  std::size_t q = p;
  while (q < line.size() && is_blank(line[q])) ++q;
  if (q - p < min_blanks) return false;
  std::size_t digits = q;
  while (q < line.size() && is_digit(line[q])) ++q;
  if (q == digits) return false;
  return q == line.size() || is_blank(line[q]) || line[q] == '\r';
}

bool lines_name_image(const std::vector<std::string>& lines, const std::string& image, LeadByteTest lead) {
  for (const std::string& line : lines) {
    if (line_names_image(line, image, lead)) return true;
  }
  return false;
}

bool listing_is_whole(const std::vector<std::string>& lines, LeadByteTest lead) {
  return lines_name_image(lines, kTaskListImage, lead);
}

}  // namespace process_text
