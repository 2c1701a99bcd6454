// The save-file dialog: chooses a name (it creates or writes no file) and
// adds the selected file type's extension when the user typed none.
#include <algorithm>
#include <cstring>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "runtime/rt_win.h"

namespace {

// One name of a full path, the title nothing reads, the initial directory
// and the caption.
constexpr std::size_t kFileBytes = nvo_commdlg::maxpathname;
constexpr std::size_t kFileTitleBytes = nvo_commdlg::maxfilename;
constexpr std::size_t kInitialDirBytes = nvo_commdlg::maxpathname;
constexpr std::size_t kTitleBytes = 255;

// The five blocks of one save dialog, released in a fixed order on every road.
struct SaveBlocks {
  char* filter = nullptr;
  char* file = nullptr;
  char* filetitle = nullptr;
  char* initialdir = nullptr;
  char* title = nullptr;

  SaveBlocks() = default;
  SaveBlocks(const SaveBlocks&) = delete;
  SaveBlocks& operator=(const SaveBlocks&) = delete;
  ~SaveBlocks() { release(); }

  void release() {
    nvo_commdlg::localfree(filter);
    nvo_commdlg::localfree(file);
    nvo_commdlg::localfree(filetitle);
    nvo_commdlg::localfree(title);
    nvo_commdlg::localfree(initialdir);
    filter = file = filetitle = title = initialdir = nullptr;
  }
};

char* alloc_block(UINT flags, std::size_t bytes) {
  return static_cast<char*>(nvo_commdlg::localalloc(flags, bytes));
}

// For each TAB-separated token of the filter, in order, the token without its
// first byte. Element 2k - 1 (0-based) is then the default extension of pair
// k: "*.txt" gives ".txt".
std::vector<std::string> extension_table(const std::string& filter) {
  std::vector<std::string> table;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = filter.find('\t', start);
    const std::string token = filter.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    table.push_back(token.empty() ? std::string() : token.substr(1));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return table;
}

// A dot and at least one more byte, with no wildcard and no second pattern:
// "*.*" or "*.txt;*.log" name no single extension a file could have.
bool usable_extension(const std::string& ext) {
  return ext.size() >= 2 && ext[0] == '.' && ext.find_first_of("*?;") == std::string::npos;
}

}  // namespace

bool nvo_commdlg::savedialog() {
  memoryerror = false;
  const std::string filters = filter_block(filter);
  const std::vector<std::string> extensions = extension_table(filter);

  SaveBlocks blocks;
  // Every block or none: the dialog is never shown with one missing.
  const bool got = (blocks.filter = alloc_block(LMEM_ZEROINIT, filters.size())) != nullptr &&
                   (blocks.file = alloc_block(LMEM_ZEROINIT, kFileBytes)) != nullptr &&
                   (blocks.filetitle = alloc_block(0, kFileTitleBytes)) != nullptr &&
                   (blocks.initialdir = alloc_block(LMEM_ZEROINIT, kInitialDirBytes)) != nullptr &&
                   (blocks.title = alloc_block(LMEM_ZEROINIT, kTitleBytes)) != nullptr;
  if (!got) {
    memoryerror = true;
    blocks.release();  // before the box, which waits for the user
    rt::message_box(L"Error", L"Cannot alloc requested memory!");
    return false;
  }

  std::memcpy(blocks.filter, filters.data(), filters.size());
  // Texts longer than their block are cut; each block ends with a NUL.
  copy_into_block(blocks.file, kFileBytes, filename);
  copy_into_block(blocks.initialdir, kInitialDirBytes, initialdir);
  copy_into_block(blocks.title, kTitleBytes, title);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEA);
  ofn.hwndOwner = hwndparent;
  ofn.hInstance = nullptr;
  ofn.lpstrFilter = blocks.filter;
  ofn.lpstrCustomFilter = nullptr;
  ofn.nMaxCustFilter = 0;
  ofn.nFilterIndex = static_cast<DWORD>(std::max<std::int16_t>(filterindex, 0));
  ofn.lpstrFile = blocks.file;
  ofn.nMaxFile = static_cast<DWORD>(kFileBytes);
  ofn.lpstrFileTitle = blocks.filetitle;
  ofn.nMaxFileTitle = static_cast<DWORD>(kFileTitleBytes);
  ofn.lpstrInitialDir = blocks.initialdir;
  ofn.lpstrTitle = blocks.title;
  // The watchdog finds its settings through the working directory: the
  // dialog must leave it where it was, whatever the caller's flags say.
  ofn.Flags = static_cast<DWORD>(flags) | OFN_NOCHANGEDIR;
  ofn.nFileOffset = 0;
  ofn.nFileExtension = 0;
  // No default extension for the dialog itself: the one of the selected
  // file type is added below. No hook, no template.
  ofn.lpstrDefExt = nullptr;
  ofn.lCustData = 0;
  ofn.lpfnHook = nullptr;
  ofn.lpTemplateName = nullptr;

  const test_hooks_t& hooks = test_hooks();
  if (hooks.before_file_dialog) hooks.before_file_dialog(ofn);

  BOOL chosen;
  {
    working_directory_guard keep_directory;
    chosen = GetSaveFileNameA(&ofn);
  }

  if (chosen) {
    // The chosen full path; nothing is read past the block.
    const std::string path(blocks.file, strnlen(blocks.file, kFileBytes));
    const std::size_t offset = ofn.nFileOffset;
    if (offset >= 1 && offset <= path.size()) {
      pathname = path.substr(0, offset - 1);
      filename = path.substr(offset);
    } else {
      pathname.clear();
      filename = path;
    }
    // No extension typed: the dialog points its extension offset at the NUL
    // that ends the path (some dialogs give 0 instead).
    const std::size_t ext_offset = ofn.nFileExtension;
    if (!filename.empty() && (ext_offset == 0 || ext_offset >= path.size())) {
      // The pair selected when the dialog closed.
      const std::size_t element = static_cast<std::size_t>(ofn.nFilterIndex) * 2;
      if (element >= 2 && element <= extensions.size() && usable_extension(extensions[element - 1])) {
        filename += extensions[element - 1];
      }
    }
  } else {
    // Cancelled, or the dialog failed (a path too long for its block, say).
    filename.clear();
  }
  return !filename.empty();
}
