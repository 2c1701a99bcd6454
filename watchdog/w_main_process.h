#pragma once
// The main window's process query and restart (Windows only): whether a
// program runs, by the task list, and its restart by kill and start.
#include <optional>
#include <string>

#include "runtime/rt_process.h"

// Asks the system's task list (by its full path) whether the program at the
// full path ls_filename runs. "": it does not run, by a whole listing (one
// that names the task list itself); its image name: it runs; "-1": no such
// file, or a path no command line can carry, or a name the console's code
// page cannot write exactly, or no answer to be had (no folder for the
// query's files, an earlier output file that cannot be removed, a batch
// file that cannot be written or run, a command interpreter that has not
// finished within the pause, or a listing that is empty or only an error).
// On "-1" the caller starts nothing.
// gs_app_path is the watchdog's folder in UTF-8, ending in "\"; the query's
// two files live there, or in the user's temporary folder when that folder
// takes no files, only while it runs. An interpreter that has not finished
// within the pause is ended with every command it started, and its files
// go with it.
std::string wf_find_process(const std::string& ls_filename, const std::optional<std::string>& gs_app_path);

// Kills every process of the program's image name, waits until the kill
// command has finished (ending it when it has not within the pause), and
// starts the program by its full path. "-1" when the file does not exist
// (nothing is ended, killed or started), else "". With `kept`, the program
// is started into it, with what it starts (see rt::program_run); `kept` is
// empty afterwards when nothing was started. With `own`, the process the
// watchdog started for the row when it runs under another name than its
// file's (a batch file): it is ended with what it started once the file is
// known to be there, before the kill.
std::string wf_restart_process(const std::string& ls_filename, rt::StartedProcess* kept = nullptr,
                               rt::StartedProcess* own = nullptr);

// The query with another pause in place of the wait for the command
// interpreter, for measuring what the wait gains; pause returns whether
// the interpreter may be taken to have finished. Whatever of the
// interpreter still runs after it is ended.
std::string wf_find_process_paused_by(const std::string& ls_filename,
                                      const std::optional<std::string>& gs_app_path, bool (*pause)());
