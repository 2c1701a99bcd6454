#pragma once
// The main window's process query and restart (Windows only): whether a
// program runs, by the task list, and its restart by kill and start.
#include <optional>
#include <string>

#include "runtime/rt_process.h"

// Asks the task list whether the program at the full path ls_filename runs.
// "": it does not run; its image name: it runs; "-1": no such file, or a
// path no command line can carry, or no answer to be had (no folder for
// the query's files, an earlier output file that cannot be removed, a
// batch file that cannot be written or run, or a command interpreter that
// has not finished within the pause). On "-1" the caller starts nothing.
// The query's two files live in gs_app_path (ending in "\") only while it
// runs.
std::string wf_find_process(const std::string& ls_filename, const std::optional<std::string>& gs_app_path);

// Kills every process of the program's image name, waits until the kill
// command has finished, and starts the program by its full path. "-1" when
// the file does not exist (nothing is killed or started), else "". With
// `kept`, the program is started into it, with what it starts (see
// rt::program_run); `kept` is empty afterwards when nothing was started.
std::string wf_restart_process(const std::string& ls_filename, rt::StartedProcess* kept = nullptr);

// The query with another pause in place of the wait for the command
// interpreter, for measuring what the wait gains; pause returns whether
// the interpreter may be taken to have finished.
std::string wf_find_process_paused_by(const std::string& ls_filename,
                                      const std::optional<std::string>& gs_app_path, bool (*pause)());
