// The dialog object's life (its colour record), the helpers its dialog
// functions share, and the open-file dialog.
#include "commdlg/nvo_commdlg.h"

#include <algorithm>
#include <cstring>

#include "runtime/rt_win.h"

namespace {

// The open dialog's buffers: room for maxfiles names of maxpathname bytes,
// the title buffer nothing reads, and the caption.
constexpr std::size_t kFileBufferBytes =
    static_cast<std::size_t>(nvo_commdlg::maxfiles) * static_cast<std::size_t>(nvo_commdlg::maxpathname);
constexpr std::size_t kFileTitleBytes = nvo_commdlg::maxfilename;
constexpr std::size_t kInitialDirBytes = nvo_commdlg::maxpathname;
constexpr std::size_t kTitleBytes = 255;

bool is_lead_byte(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// The longest start of text, at most limit bytes, that does not end inside a
// double-byte character of the ANSI code page.
std::size_t cut_length(const std::string& text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t step = (is_lead_byte(text[i]) && i + 1 < text.size()) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

// True when the last character of text (not a trail byte of a double-byte
// character, which may be 0x5C too) is a "\".
bool ends_with_separator(const std::string& text) {
  std::size_t i = 0;
  std::size_t last = std::string::npos;
  while (i < text.size()) {
    last = i;
    i += (is_lead_byte(text[i]) && i + 1 < text.size()) ? 2 : 1;
  }
  return last != std::string::npos && last == text.size() - 1 && text[last] == '\\';
}

// The five blocks of one open dialog, released in a fixed order on every road.
struct OpenBlocks {
  char* filter = nullptr;
  char* file = nullptr;
  char* filetitle = nullptr;
  char* initialdir = nullptr;
  char* title = nullptr;

  ~OpenBlocks() {
    nvo_commdlg::localfree(filter);
    nvo_commdlg::localfree(file);
    nvo_commdlg::localfree(filetitle);
    nvo_commdlg::localfree(title);
    nvo_commdlg::localfree(initialdir);
  }
};

char* alloc_block(UINT flags, std::size_t bytes) {
  return static_cast<char*>(nvo_commdlg::localalloc(flags, bytes));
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
  std::size_t n = cut_length(text, block_size - 1);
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
  rt::message_box(rt::wide_from_utf8("错误"), rt::wide_from_utf8("分配内存失败!"));
}

nvo_commdlg::working_directory_guard::working_directory_guard() {
  DWORD need = GetCurrentDirectoryW(0, nullptr);
  if (need == 0) return;
  std::wstring buf(need, L'\0');
  DWORD n = GetCurrentDirectoryW(need, &buf[0]);
  if (n == 0 || n >= need) return;
  buf.resize(n);
  saved_ = buf;
}

nvo_commdlg::working_directory_guard::~working_directory_guard() {
  if (saved_.empty()) return;
  SetCurrentDirectoryW(saved_.c_str());
}

std::string nvo_commdlg::opendialog(const std::string& ls_initstr) {
  initialdir = ls_initstr;
  memoryerror = false;

  const std::string filters = filter_block(filter);
  std::string result;
  {
    OpenBlocks blocks;
    // Every block or none: the dialog is never shown with one missing.
    bool got = (blocks.filter = alloc_block(LMEM_ZEROINIT, filters.size())) != nullptr &&
               (blocks.file = alloc_block(LMEM_ZEROINIT, kFileBufferBytes)) != nullptr &&
               (blocks.filetitle = alloc_block(0, kFileTitleBytes)) != nullptr &&
               (blocks.initialdir = alloc_block(LMEM_ZEROINIT, kInitialDirBytes)) != nullptr &&
               (blocks.title = alloc_block(LMEM_ZEROINIT, kTitleBytes)) != nullptr;
    if (!got) {
      memoryerror = true;
    } else {
      std::memcpy(blocks.filter, filters.data(), filters.size());
      // A path field has no length limit: a longer text is cut to its block.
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
      ofn.nMaxFile = static_cast<DWORD>(kFileBufferBytes);
      ofn.lpstrFileTitle = blocks.filetitle;
      ofn.nMaxFileTitle = static_cast<DWORD>(kFileTitleBytes);
      ofn.lpstrInitialDir = blocks.initialdir;
      ofn.lpstrTitle = blocks.title;
      // The watchdog finds its settings through the working directory: the
      // dialog must leave it where it was, whatever the caller's flags say.
      ofn.Flags = static_cast<DWORD>(flags) | OFN_NOCHANGEDIR;
      ofn.nFileOffset = 0;
      ofn.nFileExtension = 0;
      ofn.lpstrDefExt = nullptr;
      ofn.lCustData = 0;
      ofn.lpfnHook = nullptr;
      ofn.lpTemplateName = nullptr;

      files.clear();
      filecount = 0;

      const test_hooks_t& hooks = test_hooks();
      if (hooks.before_file_dialog) hooks.before_file_dialog(ofn);

      BOOL chosen;
      {
        working_directory_guard keep_directory;
        chosen = GetOpenFileNameA(&ofn);
      }

      if (chosen) {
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
      result = pathname.empty() ? ls_initstr : pathname + "\\" + filename;
    }
  }  // the blocks are released here, before any box is shown

  if (memoryerror) {
    show_memory_error();
    return std::string();
  }
  return result;
}
