// The save-file dialog: chooses a name (it creates or writes no file) and
// adds the selected file type's extension when the user typed none.
#include <cstring>
#include <vector>

#include "commdlg/dialog_library.h"
#include "commdlg/file_dialog_blocks.h"
#include "commdlg/nvo_commdlg.h"
#include "runtime/rt_win.h"

namespace {

// The save dialog's file buffer: one full path.
constexpr std::size_t kFileBytes = nvo_commdlg::maxpathname;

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
  const std::vector<std::string> extensions = extension_table(filter);

  commdlg::file_dialog_blocks blocks;
  OPENFILENAMEA ofn{};
  if (!blocks.prepare(*this, kFileBytes, ofn)) {
    memoryerror = true;
    rt::message_box(L"Error", L"Cannot alloc requested memory!");  // no block is held
    return false;
  }
  // The proposed name; a longer one is cut to its block, which ends with a NUL.
  copy_into_block(blocks.file, kFileBytes, filename);

  if (commdlg::show_file_dialog(&commdlg::get_save_file_name, ofn)) {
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
    // The extension offset tells "no extension" by pointing at the NUL that
    // ends the path or by 0, and dialogs differ in which of the two stands
    // for a name that ends with a dot. Such a dot was typed on purpose (the
    // user asked for a name without an extension), so it gets nothing added.
    const std::size_t ext_offset = ofn.nFileExtension;
    const bool no_extension_offset = ext_offset == 0 || ext_offset >= path.size();
    if (!filename.empty() && no_extension_offset && filename.back() != '.') {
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
