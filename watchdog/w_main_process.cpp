#include "watchdog/w_main_process.h"

#include <windows.h>

#include <vector>

#include "runtime/rt_codepage.h"
#include "runtime/rt_files.h"
#include "runtime/rt_process.h"
#include "runtime/rt_scoped.h"
#include "watchdog/process_text.h"

namespace {

// The pause after the batch run and after the kill, in whole seconds (0.8
// rounded). It ends as soon as the command has finished.
constexpr long kPause = 1;

// The task list writes its lines in the console's code page, which is the
// OEM one; the watchdog's texts are in the ANSI one. Reading them with
// look-alikes is harmless: nothing read is ever run.
std::string console_to_ansi(const std::string& text) {
  return rt::recode(text, rt::CodePage::oem, rt::CodePage::ansi);
}

// A text the command interpreter is to read, or the task list to show, in
// the console's code page, character for character; nothing when that code
// page lacks one of its characters. A look-alike would not do: a curly
// quote turned into '"' or a broken bar into '|' changes what the batch line
// does, and a name the task list shows with a look-alike is never found.
std::optional<std::string> ansi_to_console(const std::string& text) {
  return rt::recode_exactly(text, rt::CodePage::ansi, rt::CodePage::oem);
}

// The system's own task list by its full path, in the ANSI code page;
// nothing when that path cannot be written in it.
std::optional<std::string> system_task_list() {
  const std::wstring path = rt::system_program(L"tasklist.exe");
  if (path.empty()) return std::nullopt;
  return rt::bytes_exactly(rt::CodePage::ansi, path);
}

std::wstring temp_folder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return std::wstring();
  std::wstring folder(buffer, n);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

// Where one query keeps its two files.
struct QueryFiles {
  std::wstring folder;  // ends in "\"
  std::wstring batch, list;
};

QueryFiles files_in(const std::wstring& folder, const std::string& base) {
  return {folder, folder + rt::wide_from_ansi(process_text::batch_file_path("", base)),
          folder + rt::wide_from_ansi(process_text::list_file_path("", base))};
}

// The query with a pause of the caller's: pause(kept) says whether the
// interpreter may be taken to have finished.
template <typename Pause>
std::string find_process(const std::string& ls_filename, const std::optional<std::string>& gs_app_path, Pause pause) {
  if (!process_text::fits_command_line(ls_filename) || !rt::file_exists(ls_filename)) return "-1";
  const std::string ls_process_name = process_text::image_name(ls_filename, rt::ansi_lead_byte);
  if (ls_process_name.empty()) return "-1";
  // Without a folder of its own the query's files would land wherever the
  // system puts a bare name; the query is not made.
  if (!gs_app_path || gs_app_path->empty() || !process_text::fits_command_line(*gs_app_path)) return "-1";

  const std::string ls_bat = process_text::base_name(ls_process_name, rt::ansi_lead_byte);
  // A name the console's code page cannot hold exactly goes into no command
  // line, and the task list could not show it as it is.
  const std::optional<std::string> task_list = system_task_list();
  if (!ansi_to_console(ls_process_name) || !task_list || !process_text::fits_command_line(*task_list)) return "-1";

  // The watchdog's folder (held in UTF-8, so any folder name works); when it
  // takes no files (read-only, gone), the user's temporary folder.
  QueryFiles files;
  rt::ScopedFile batch;
  for (const std::wstring& folder : {rt::wide_from_utf8(*gs_app_path), temp_folder()}) {
    if (folder.empty()) continue;
    files = files_in(folder, ls_bat);
    batch = rt::ScopedFile(rt::file_open(files.batch, rt::FileMode::write_replace));
    if (batch.is_open()) break;
  }
  if (!batch.is_open()) return "-1";
  auto give_up = [&] {
    batch.close();
    rt::file_delete(files.batch);
    return std::string("-1");
  };

  // An output file left by a query that ended early must not pass for this
  // query's answer; one that cannot go (read-only, in use) would.
  rt::file_delete(files.list);
  if (rt::file_exists(files.list)) return give_up();

  // The interpreter reads the batch line in the console's code page. A
  // folder that the ANSI and console code pages both hold is named in full;
  // any other is the interpreter's working directory, and the output file
  // is named there by its bare name.
  const std::optional<std::string> folder_ansi = rt::bytes_exactly(rt::CodePage::ansi, files.folder);
  const bool by_full_path = folder_ansi && rt::bytes_exactly(rt::CodePage::oem, files.folder);
  const std::string ls_tmp = process_text::list_file_path(by_full_path ? *folder_ansi : std::string(), ls_bat);
  const std::optional<std::string> line = ansi_to_console(process_text::batch_line(*task_list, ls_tmp));
  if (!line) return give_up();
  bool written = rt::file_write_line(batch.number(), *line);
  // Closed before the interpreter reads it.
  batch.close();

  rt::StartedProcess interpreter;
  bool answered = written && rt::batch_run(files.batch, rt::WindowState::hidden, interpreter, !by_full_path) &&
                  pause(interpreter);
  // Whatever the pause gave, nothing of this query may go on working: an
  // interpreter left over would write its late list into the output file
  // of a later query on the same name.
  interpreter.end_all();

  std::vector<std::string> lines;
  bool read = false;
  if (answered) {
    rt::ScopedFile list(rt::file_open(files.list, rt::FileMode::read_lines));
    if (list.is_open()) {
      read = true;
      std::string ls_result;
      while (rt::file_read_line(list.number(), ls_result)) lines.push_back(console_to_ansi(ls_result));
      // Closed before the file is deleted.
      list.close();
    }
  }
  rt::file_delete(files.batch);
  rt::file_delete(files.list);

  // A query that got no answer says nothing about the program: taking it
  // for "not running" would start a second copy of a running program. So
  // does a listing that cannot show it is whole (empty, or only an error:
  // a task list that failed at once).
  if (!read || !process_text::listing_is_whole(lines, rt::ansi_lead_byte)) return "-1";
  return process_text::lines_name_image(lines, ls_process_name, rt::ansi_lead_byte) ? ls_process_name : "";
}

}  // namespace

std::string wf_find_process_paused_by(const std::string& ls_filename,
                                      const std::optional<std::string>& gs_app_path, bool (*pause)()) {
  return find_process(ls_filename, gs_app_path, [pause](rt::StartedProcess&) { return pause(); });
}

std::string wf_find_process(const std::string& ls_filename, const std::optional<std::string>& gs_app_path) {
  return find_process(ls_filename, gs_app_path,
                      [](rt::StartedProcess& interpreter) { return rt::thread_pause(kPause, interpreter); });
}

std::string wf_restart_process(const std::string& ls_filename, rt::StartedProcess* kept, rt::StartedProcess* own) {
  if (kept) kept->reset();
  // A file that is not there at this minute (a drive that is away, a file
  // being replaced) ends nothing: what runs goes on running.
  if (!process_text::fits_command_line(ls_filename) || !rt::file_exists(ls_filename)) return "-1";
  if (own) own->end_all();
  const std::string ls_process_name = process_text::image_name(ls_filename, rt::ansi_lead_byte);
  // A kill that has not finished within the pause is ended: left running,
  // it would kill the copy started next.
  rt::StartedProcess kill;
  if (!ls_process_name.empty() && rt::command_run(process_text::kill_line(ls_process_name), rt::WindowState::hidden, kill)) {
    rt::thread_pause(kPause, kill);
  }
  // Whether it started is told by `kept` (empty when not); a caller without
  // one asks only that the file was there to start.
  if (kept)
    rt::program_run(ls_filename, rt::WindowState::normal, *kept);
  else
    rt::program_run(ls_filename, rt::WindowState::normal);
  return "";
}
