// The shell's folder browser and the reading of texts out of byte blocks.
#include <cstring>

#include "commdlg/blob_text.h"
#include "commdlg/nvo_commdlg.h"
#include "runtime/rt_scoped.h"

namespace {

// The browser runs shell code that wants COM on the calling thread; a thread
// that has it already (in either model) keeps it as it is.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialized_;
};

}  // namespace

std::string nvo_commdlg::browseforfolder(HWND awi_parent, const std::string& as_caption) {
  ComScope com;

  // The shell writes up to MAX_PATH bytes, the NUL included, into each buffer.
  char display_name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.hwndOwner = awi_parent;
  bi.pidlRoot = nullptr;  // the tree starts at the desktop
  bi.pszDisplayName = display_name;
  bi.lpszTitle = as_caption.c_str();
  bi.ulFlags = bif_returnonlyfsdirs;
  bi.lpfn = nullptr;
  bi.lParam = 0;
  bi.iImage = 0;

  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
  if (!pidl) return std::string();  // cancelled or closed: nothing chosen

  const rt::ScopeExit free_choice([pidl] { CoTaskMemFree(pidl); });
  char path[MAX_PATH] = {};
  // A choice that is no file-system folder is no result either.
  if (!SHGetPathFromIDListA(pidl, path)) return std::string();
  return std::string(path, strnlen(path, sizeof path));
}

std::string nvo_commdlg::of_getstringfromblob(const std::string& source, std::int16_t offset) {
  return commdlg::text_from_block(source, offset);
}
