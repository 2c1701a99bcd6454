#include "watchdog/w_main_process.h"

#include <windows.h>

#include <vector>

#include "runtime/rt_files.h"
#include "runtime/rt_process.h"
#include "watchdog/process_text.h"

namespace {

// The pause after the batch run and after the kill, in whole seconds (0.8
// rounded). It ends as soon as the command has finished.
constexpr long kPause = 1;

bool lead_byte(unsigned char b) { return IsDBCSLeadByte(b) != 0; }

std::string convert(const std::string& text, UINT from, UINT to) {
  if (text.empty() || from == to) return text;
  int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return text;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return text;
  std::string out(static_cast<std::size_t>(m), '\0');
  WideCharToMultiByte(to, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
  return out;
}

// The command interpreter reads a batch file, and the task list writes its
// lines, in the console's code page, which is the OEM one; the watchdog's
// texts are in the ANSI one. Where both are the same nothing changes.
std::string ansi_to_console(const std::string& text) { return convert(text, CP_ACP, CP_OEMCP); }
std::string console_to_ansi(const std::string& text) { return convert(text, CP_OEMCP, CP_ACP); }

bool wait_for_interpreter() { return rt::thread_pause(kPause); }

}  // namespace

std::string wf_find_process_paused_by(const std::string& ls_filename,
                                      const std::optional<std::string>& gs_app_path, bool (*pause)()) {
  if (!process_text::fits_command_line(ls_filename) || !rt::file_exists(ls_filename)) return "-1";
  const std::string ls_process_name = process_text::image_name(ls_filename, lead_byte);
  if (ls_process_name.empty()) return "-1";
  // Without a folder of its own the query's files would land wherever the
  // system puts a bare name; the query is not made.
  if (!gs_app_path || gs_app_path->empty() || !process_text::fits_command_line(*gs_app_path)) return "-1";

  const std::string ls_bat = process_text::base_name(ls_process_name, lead_byte);
  const std::string bat_path = process_text::batch_file_path(*gs_app_path, ls_bat);
  const std::string ls_tmp = process_text::list_file_path(*gs_app_path, ls_bat);

  // An output file left by a query that ended early must not pass for this
  // query's answer; one that cannot go (read-only, in use) would.
  rt::file_delete(ls_tmp);
  if (rt::file_exists(ls_tmp)) return "-1";

  int li_fileno = rt::file_open(bat_path, rt::FileMode::write_replace);
  if (li_fileno < 0) return "-1";
  bool written = rt::file_write_line(li_fileno, ansi_to_console(process_text::batch_line(ls_process_name, ls_tmp, lead_byte)));
  rt::file_close(li_fileno);

  bool answered = written && rt::batch_run(bat_path, rt::WindowState::hidden) && pause();

  std::vector<std::string> lines;
  bool read = false;
  if (answered) {
    li_fileno = rt::file_open(ls_tmp, rt::FileMode::read_lines);
    if (li_fileno > 0) {
      read = true;
      std::string ls_result;
      while (rt::file_read_line(li_fileno, ls_result)) lines.push_back(console_to_ansi(ls_result));
      rt::file_close(li_fileno);
    }
  }
  rt::file_delete(bat_path);
  rt::file_delete(ls_tmp);

  // A query that got no answer says nothing about the program: taking it
  // for "not running" would start a second copy of a running program.
  if (!read) return "-1";
  return process_text::lines_name_image(lines, ls_process_name, lead_byte) ? ls_process_name : "";
}

std::string wf_find_process(const std::string& ls_filename, const std::optional<std::string>& gs_app_path) {
  return wf_find_process_paused_by(ls_filename, gs_app_path, wait_for_interpreter);
}

std::string wf_restart_process(const std::string& ls_filename, rt::StartedProcess* kept) {
  if (kept) kept->reset();
  if (!process_text::fits_command_line(ls_filename) || !rt::file_exists(ls_filename)) return "-1";
  const std::string ls_process_name = process_text::image_name(ls_filename, lead_byte);
  if (!ls_process_name.empty() && rt::command_run(process_text::kill_line(ls_process_name), rt::WindowState::hidden)) {
    rt::thread_pause(kPause);
  }
  // Whether it started is told by `kept` (empty when not); a caller without
  // one asks only that the file was there to start.
  if (kept)
    rt::program_run(ls_filename, rt::WindowState::normal, *kept);
  else
    rt::program_run(ls_filename, rt::WindowState::normal);
  return "";
}
