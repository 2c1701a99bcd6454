#pragma once
// What the open and save dialogs share: the five memory blocks a file dialog
// is handed (got all together or not at all, released in a fixed order), the
// record that points the dialog at them, and the call that shows the dialog
// without letting it move the working directory.
#include <windows.h>
#include <commdlg.h>

#include <cstddef>

class nvo_commdlg;

namespace commdlg {

struct file_dialog_blocks {
  char* filter = nullptr;
  char* file = nullptr;
  char* filetitle = nullptr;
  char* initialdir = nullptr;
  char* title = nullptr;

  file_dialog_blocks() = default;
  file_dialog_blocks(const file_dialog_blocks&) = delete;
  file_dialog_blocks& operator=(const file_dialog_blocks&) = delete;
  ~file_dialog_blocks() { release(); }

  // Gets the blocks in a fixed order (the filter list, a zero-filled file
  // buffer of file_bytes, the file title, the initial directory, the
  // caption), fills them from the dialog's filter, initialdir and title (a
  // text too long for its block is cut) and fills ofn to point at them with
  // the dialog's owner, file type and flags. Every block or none: after a
  // block that could not be had no further one is asked for, nothing is held
  // and the result is false.
  bool prepare(const nvo_commdlg& dialog, std::size_t file_bytes, OPENFILENAMEA& ofn);

  // Frees what is held (the fixed order); may be called more than once.
  void release();
};

// Shows a file dialog (get_open_file_name or get_save_file_name) on ofn: the
// test seam sees the record first, and the working directory is put back
// afterwards, whatever the dialog did to it.
BOOL show_file_dialog(BOOL(WINAPI* dialog)(LPOPENFILENAMEA), OPENFILENAMEA& ofn);

}  // namespace commdlg
