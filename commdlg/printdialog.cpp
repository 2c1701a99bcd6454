// The print dialog, the default printer it records, and the reading of the
// blocks that the print and page-setup dialogs hand back.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "commdlg/blob_text.h"
#include "commdlg/dialog_library.h"
#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"
#include "runtime/rt_profile.h"
#include "runtime/rt_scoped.h"

namespace commdlg {

bool copy_global_block(HGLOBAL block, std::string& bytes) {
  bytes.clear();
  if (!block) return false;
  const SIZE_T size = GlobalSize(block);
  if (size == 0) return false;
  const void* data = GlobalLock(block);
  if (!data) return false;
  const rt::ScopeExit unlock([block] { GlobalUnlock(block); });
  bytes.assign(static_cast<const char*>(data), size);
  return true;
}

bool devmode_from_block(const std::string& bytes, DEVMODEA& out) {
  out = DEVMODEA{};
  // dmSize and dmDriverExtra must be there to say how long the record is.
  constexpr std::size_t header = offsetof(DEVMODEA, dmDriverExtra) + sizeof(WORD);
  if (bytes.size() < header) return false;
  WORD own_size = 0;
  std::memcpy(&own_size, bytes.data() + offsetof(DEVMODEA, dmSize), sizeof own_size);
  const std::size_t n = std::min<std::size_t>({bytes.size(), own_size, sizeof(DEVMODEA)});
  std::memcpy(&out, bytes.data(), n);
  return true;
}

bool devnames_from_block(const std::string& bytes, device_names& out) {
  out = device_names{};
  DEVNAMES head{};
  if (bytes.size() < sizeof head) return false;
  std::memcpy(&head, bytes.data(), sizeof head);
  // An offset counts from 0; the block text reader counts from 1 and gives
  // "" for a position past the end.
  out.driver = text_from_block(bytes, static_cast<long>(head.wDriverOffset) + 1);
  out.device = text_from_block(bytes, static_cast<long>(head.wDeviceOffset) + 1);
  out.port = text_from_block(bytes, static_cast<long>(head.wOutputOffset) + 1);
  return true;
}

dialog_results::~dialog_results() {
  if (devmode_) GlobalFree(devmode_);
  if (devnames_) GlobalFree(devnames_);
  if (dc_) DeleteDC(dc_);
}

std::function<int()>& system_family_override() {
  static std::function<int()> hook;
  return hook;
}

std::function<void(const DEVMODEA&)>& devmode_write_observer() {
  static std::function<void(const DEVMODEA&)> hook;
  return hook;
}

int system_family() {
  const std::function<int()>& hook = system_family_override();
  if (hook) return hook();
  // A program built for Windows 7 and later, as this one is, runs on the NT
  // family only; the older family can never be the running system.
  return 1;
}

}  // namespace commdlg

namespace {

// Where the two families keep the default printer.
constexpr const char* kOlderPrintersKey = "Config\\0001\\System\\CurrentControlSet\\Control\\Print\\Printers";
constexpr const char* kNtWindowsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// Writes one string value, making the key when it is missing. A failure
// changes nothing and is not reported: nobody is told either way.
void registry_set(HKEY root, const char* subkey, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// The Windows directory without a trailing "\" (a root such as "C:\" loses
// its "\" too); false when it cannot be read.
bool windows_directory(std::string& dir) {
  char buf[MAX_PATH + 1] = {};
  const UINT n = GetWindowsDirectoryA(buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return false;
  dir.assign(buf, n);
  if (dir.size() == 3 && dir[1] == ':' && dir[2] == '\\') dir.pop_back();
  return true;
}

}  // namespace

void nvo_commdlg::setprinter(const std::string& printername, const std::string& driver,
                             const std::string& port) {
  // The form the system reads back: the printer's name before the first
  // comma, then the driver and the port.
  const std::string device = printername + "," + driver + "," + port;
  switch (commdlg::system_family()) {
    case 0: {
      registry_set(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default", printername);
      std::string windir;
      if (windows_directory(windir)) {
        rt::profile_write(windir + "\\WIN.INI", "Windows", "Device", device);
      }
      break;
    }
    case 1:
      // A value without the commas names no printer that Windows can read
      // back, so the driver and the port go with the name here too.
      registry_set(HKEY_CURRENT_USER, kNtWindowsKey, "Device", device);
      break;
    default:
      break;
  }
}

bool nvo_commdlg::printdialog() {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwndparent;
  // No DEVMODE, DEVNAMES or DC of our own: the dialog starts on the default
  // printer's settings.
  pd.Flags = static_cast<DWORD>(flags);
  pd.nFromPage = static_cast<WORD>(frompage);
  pd.nToPage = static_cast<WORD>(topage);
  pd.nMinPage = static_cast<WORD>(minpage);
  pd.nMaxPage = static_cast<WORD>(maxpage);
  pd.nCopies = 0;
  if (commdlg::print_dialog(&pd) != 1) {
    // A failed dialog may still have handed something back.
    commdlg::dialog_results leftovers(pd.hDevMode, pd.hDevNames, pd.hDC);
    return false;
  }
  commdlg::dialog_results results(pd.hDevMode, pd.hDevNames, pd.hDC);

  std::string block;
  DEVMODEA devmode{};
  const bool have_devmode =
      commdlg::copy_global_block(pd.hDevMode, block) && commdlg::devmode_from_block(block, devmode);
  commdlg::device_names names;
  const bool have_names =
      commdlg::copy_global_block(pd.hDevNames, block) && commdlg::devnames_from_block(block, names);

  frompage = static_cast<std::int16_t>(pd.nFromPage);
  topage = static_cast<std::int16_t>(pd.nToPage);
  minpage = static_cast<std::int16_t>(pd.nMinPage);
  maxpage = static_cast<std::int16_t>(pd.nMaxPage);
  copies = static_cast<std::int16_t>(pd.nCopies);
  // A driver that keeps the copies in its DEVMODE reports 1 here and the
  // real number there.
  if (copies == 1 && have_devmode) copies = devmode.dmCopies;

  // Without a printer name there is nothing to record.
  if (have_names && !names.device.empty()) setprinter(names.device, names.driver, names.port);
  return true;
}
