// The blocks and the record that the open and save dialogs share.
#include "commdlg/file_dialog_blocks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commdlg/nvo_commdlg.h"

namespace commdlg {
namespace {

// The title buffer nothing reads, the initial directory and the caption.
constexpr std::size_t kFileTitleBytes = nvo_commdlg::maxfilename;
constexpr std::size_t kInitialDirBytes = nvo_commdlg::maxpathname;
constexpr std::size_t kTitleBytes = 255;

char* alloc_block(UINT flags, std::size_t bytes) {
  return static_cast<char*>(nvo_commdlg::localalloc(flags, bytes));
}

}  // namespace

bool file_dialog_blocks::prepare(const nvo_commdlg& dialog, std::size_t file_bytes, OPENFILENAMEA& ofn) {
  release();
  const std::string filters = nvo_commdlg::filter_block(dialog.filter);
  // Every block or none: the dialog is never shown with one missing.
  const bool got = (filter = alloc_block(LMEM_ZEROINIT, filters.size())) != nullptr &&
                   (file = alloc_block(LMEM_ZEROINIT, file_bytes)) != nullptr &&
                   (filetitle = alloc_block(0, kFileTitleBytes)) != nullptr &&
                   (initialdir = alloc_block(LMEM_ZEROINIT, kInitialDirBytes)) != nullptr &&
                   (title = alloc_block(LMEM_ZEROINIT, kTitleBytes)) != nullptr;
  if (!got) {
    release();  // before any box, which waits for the user
    return false;
  }

  std::memcpy(filter, filters.data(), filters.size());
  // A path field has no length limit: a longer text is cut to its block.
  nvo_commdlg::copy_into_block(initialdir, kInitialDirBytes, dialog.initialdir);
  nvo_commdlg::copy_into_block(title, kTitleBytes, dialog.title);

  ofn = OPENFILENAMEA{};
  ofn.lStructSize = sizeof(OPENFILENAMEA);
  ofn.hwndOwner = dialog.hwndparent;
  ofn.hInstance = nullptr;
  ofn.lpstrFilter = filter;
  ofn.lpstrCustomFilter = nullptr;
  ofn.nMaxCustFilter = 0;
  ofn.nFilterIndex = static_cast<DWORD>(std::max<std::int16_t>(dialog.filterindex, 0));
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(file_bytes);
  ofn.lpstrFileTitle = filetitle;
  ofn.nMaxFileTitle = static_cast<DWORD>(kFileTitleBytes);
  ofn.lpstrInitialDir = initialdir;
  ofn.lpstrTitle = title;
  // The watchdog finds its settings through the working directory: the
  // dialog must leave it where it was, whatever the caller's flags say.
  ofn.Flags = static_cast<DWORD>(dialog.flags) | OFN_NOCHANGEDIR;
  ofn.nFileOffset = 0;
  ofn.nFileExtension = 0;
  // No default extension for the dialog itself (the save dialog adds the
  // selected file type's own), no hook, no template.
  ofn.lpstrDefExt = nullptr;
  ofn.lCustData = 0;
  ofn.lpfnHook = nullptr;
  ofn.lpTemplateName = nullptr;
  return true;
}

void file_dialog_blocks::release() {
  nvo_commdlg::localfree(filter);
  nvo_commdlg::localfree(file);
  nvo_commdlg::localfree(filetitle);
  nvo_commdlg::localfree(title);
  nvo_commdlg::localfree(initialdir);
  filter = file = filetitle = title = initialdir = nullptr;
}

BOOL show_file_dialog(BOOL(WINAPI* dialog)(LPOPENFILENAMEA), OPENFILENAMEA& ofn) {
  const nvo_commdlg::test_hooks_t& hooks = nvo_commdlg::test_hooks();
  if (hooks.before_file_dialog) hooks.before_file_dialog(ofn);
  nvo_commdlg::working_directory_guard keep_directory;
  return dialog(&ofn);
}

}  // namespace commdlg
