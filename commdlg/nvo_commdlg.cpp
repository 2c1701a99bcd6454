// The dialog object's life (its colour record), the helpers its dialog
// functions share, and the open-file dialog.
#include "commdlg/nvo_commdlg.h"

#include <algorithm>
#include <cstring>

#include "commdlg/dialog_library.h"
#include "commdlg/file_dialog_blocks.h"
#include "runtime/rt_codepage.h"
#include "runtime/rt_text.h"
#include "runtime/rt_win.h"
#include "runtime/rt_workdir.h"

namespace {

// The open dialog's file buffer: room for maxfiles names of maxpathname bytes.
constexpr std::size_t kFileBufferBytes =
    static_cast<std::size_t>(nvo_commdlg::maxfiles) * static_cast<std::size_t>(nvo_commdlg::maxpathname);

// True when the last character of text (not a trail byte of a double-byte
// character, which may be 0x5C too) is a "\".
bool ends_with_separator(const std::string& text) {
  const std::size_t last = rt::text_last_char(text, rt::ansi_lead_byte);
  return last != std::string::npos && last == text.size() - 1 && text[last] == '\\';
}

}  // namespace

nvo_commdlg::nvo_commdlg() {
  // The custom colours start as the initial ones (all 0) and live in a block
  // of the object's own, which the colour dialog reads and writes.
  for (std::size_t i = 0; i < ibl_customcolors.size(); ++i) {
    ibl_customcolors[i] = static_cast<COLORREF>(il_custominitcolors[i]);
  }
  istr_choosecolor = CHOOSECOLORA{};
  istr_choosecolor.lStructSize = sizeof(CHOOSECOLORA);
  istr_choosecolor.hwndOwner = nullptr;
  istr_choosecolor.lpCustColors = ibl_customcolors.data();
  istr_choosecolor.Flags = CC_RGBINIT;
}

nvo_commdlg::~nvo_commdlg() = default;

nvo_commdlg::test_hooks_t& nvo_commdlg::test_hooks() {
  static test_hooks_t hooks;
  return hooks;
}

HLOCAL nvo_commdlg::localalloc(UINT uflags, SIZE_T ubytes) {
  const test_hooks_t& hooks = test_hooks();
  if (hooks.fail_alloc && hooks.fail_alloc(uflags, ubytes)) return nullptr;
  return LocalAlloc(uflags, ubytes);
}

void nvo_commdlg::localfree(HLOCAL block) {
  if (block) LocalFree(block);
}

void nvo_commdlg::copy_into_block(char* block, std::size_t block_size, const std::string& text) {
  if (!block || block_size == 0) return;
  // Never ends inside a double-byte character of the ANSI code page.
  std::size_t n = rt::text_cut_length(text, block_size - 1, rt::ansi_lead_byte);
  if (n > 0) std::memcpy(block, text.data(), n);
  std::memset(block + n, 0, block_size - n);
}

std::string nvo_commdlg::filter_block(const std::string& filter) {
  std::string block = filter;
  std::replace(block.begin(), block.end(), '\t', '\0');
  block.append(2, '\0');
  return block;
}

void nvo_commdlg::show_memory_error() {
  rt::error_box(GetActiveWindow(), rt::wide_from_utf8("分配内存失败!"));
}

nvo_commdlg::working_directory_guard::working_directory_guard()
    : saved_(rt::working_directory().value_or(std::wstring())) {}

nvo_commdlg::working_directory_guard::~working_directory_guard() {
  if (saved_.empty()) return;
  SetCurrentDirectoryW(saved_.c_str());
}

std::string nvo_commdlg::opendialog(const std::string& ls_initstr) {
  initialdir = ls_initstr;
  memoryerror = false;

  commdlg::file_dialog_blocks blocks;
  OPENFILENAMEA ofn{};
  if (!blocks.prepare(*this, kFileBufferBytes, ofn)) {
    memoryerror = true;
    show_memory_error();  // no block is held while the box waits
    return std::string();
  }

  files.clear();
  filecount = 0;

  if (commdlg::show_file_dialog(&commdlg::get_open_file_name, ofn)) {
    // One full path, or the directory and then each name; every string
    // ends with a NUL and a further NUL ends the list (the buffer was
    // zero-filled). Nothing is read past the buffer.
    const char* buf = blocks.file;
    const std::size_t first = strnlen(buf, kFileBufferBytes);
    const std::size_t offset = ofn.nFileOffset;
    pathname = offset >= 1 ? std::string(buf, std::min(first, offset - 1)) : std::string();
    // A multiple selection in a drive's root names the directory "E:\".
    if (ends_with_separator(pathname)) pathname.pop_back();
    for (std::size_t pos = offset; pos < kFileBufferBytes;) {
      const std::size_t len = strnlen(buf + pos, kFileBufferBytes - pos);
      if (len == 0) break;
      files.emplace_back(buf + pos, len);
      pos += len + 1;
    }
    filecount = static_cast<std::int16_t>(files.size());
    filename = files.empty() ? std::string() : files.front();
  } else {
    // Nothing chosen: no earlier directory may leak into the result of a
    // reused object.
    filename.clear();
    filecount = 0;
    pathname.clear();
  }
  return pathname.empty() ? ls_initstr : pathname + "\\" + filename;
}
