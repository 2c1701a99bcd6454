// Printer settings through the print spooler: a printer's driver, port,
// status and attribute words, the paper and orientation of its default
// document settings, and the system's default printer.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"

namespace {

// Every field bit of a DEVMODE, bit 0 (orientation) to bit 28 (panning
// height): the record counts as set in full.
constexpr DWORD kAllDevmodeFields = 0x1FFFFFFF;
// A spooler that keeps asking for more room is given up on after this many
// rounds.
constexpr int kMaxReadRounds = 8;

class printer_handle {
 public:
  printer_handle() = default;
  ~printer_handle() {
    if (handle_) ClosePrinter(handle_);
  }
  printer_handle(const printer_handle&) = delete;
  printer_handle& operator=(const printer_handle&) = delete;

  // Opens the printer for use (reading it, and writing the user's own
  // default document settings).
  bool open(const std::string& name) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &h, &defaults)) return false;
    handle_ = h;
    return true;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// A printer's PRINTER_INFO_2 and the buffer its texts and DEVMODE live in.
class printer_info {
 public:
  // False when the spooler gives no record.
  bool read(HANDLE printer) {
    DWORD size = 0;
    for (int round = 0; round < kMaxReadRounds; ++round) {
      buffer_.assign(size, 0);
      DWORD needed = 0;
      if (GetPrinterA(printer, 2, size ? buffer_.data() : nullptr, size, &needed)) {
        if (buffer_.size() < sizeof info_) return false;
        std::memcpy(&info_, buffer_.data(), sizeof info_);
        if (const auto& hook = nvo_commdlg::test_hooks().after_printer_read) hook(info_);
        return true;
      }
      if (needed <= size) return false;
      size = needed;
    }
    return false;
  }

  const PRINTER_INFO_2A& info() const { return info_; }

  // The text at an address the record holds: "" for none or for one outside
  // the buffer; it ends at its NUL or at the buffer's end.
  std::string text(const char* at) const {
    std::size_t offset = 0;
    std::size_t room = 0;
    if (!locate(at, offset, room)) return std::string();
    const char* p = reinterpret_cast<const char*>(buffer_.data()) + offset;
    return std::string(p, strnlen(p, room));
  }

  // The public part of the printer's default DEVMODE (fields past the
  // record's own size stay 0); false when the record has none.
  bool devmode(DEVMODEA& out) const {
    out = DEVMODEA{};
    std::size_t offset = 0;
    std::size_t room = 0;
    if (!locate(reinterpret_cast<const char*>(info_.pDevMode), offset, room)) return false;
    const std::string bytes(reinterpret_cast<const char*>(buffer_.data()) + offset, room);
    return commdlg::devmode_from_block(bytes, out);
  }

 private:
  bool locate(const char* at, std::size_t& offset, std::size_t& room) const {
    if (!at || buffer_.empty()) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer_.data());
    const auto where = reinterpret_cast<std::uintptr_t>(at);
    if (where < begin || where >= begin + buffer_.size()) return false;
    offset = where - begin;
    room = buffer_.size() - offset;
    return true;
  }

  std::vector<BYTE> buffer_;
  PRINTER_INFO_2A info_{};
};

bool is_default_printer(const std::string& name) {
  DWORD size = 0;
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return false;
  std::vector<char> buf(size + 1, '\0');
  if (!GetDefaultPrinterA(buf.data(), &size)) return false;
  return lstrcmpiA(buf.data(), name.c_str()) == 0;
}

// The printer's papers as DC_PAPERS lists them; false when the list cannot
// be had.
bool paper_list(const std::string& printer, const std::string& port, std::vector<WORD>& papers) {
  papers.clear();
  const int count = DeviceCapabilitiesA(printer.c_str(), port.c_str(), DC_PAPERS, nullptr, nullptr);
  if (count < 0) return false;
  if (count == 0) return true;
  papers.assign(static_cast<std::size_t>(count), 0);
  const int written =
      DeviceCapabilitiesA(printer.c_str(), port.c_str(), DC_PAPERS, reinterpret_cast<LPSTR>(papers.data()), nullptr);
  if (written < 0) return false;
  papers.resize(std::min(papers.size(), static_cast<std::size_t>(written)));
  return true;
}

// The size of the printer's DEVMODE (public and private part); 0 when the
// driver cannot say or gives one too short to hold the fields changed here.
std::size_t devmode_size(HANDLE printer, const std::string& driver) {
  const LONG size = DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(driver.c_str()), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(offsetof(DEVMODEA, dmScale))) return 0;
  return static_cast<std::size_t>(size);
}

// Makes input, checked and completed by the driver into a record of the
// driver's full size, the user's default document settings of the printer.
// DocumentProperties alone keeps nothing (its mode for updating the default
// is not honoured by the NT family); the spooler keeps the record that
// SetPrinter writes as the user's own default.
std::int16_t write_default_devmode(HANDLE printer, const std::string& driver, std::size_t size,
                                   DEVMODEA* input) {
  if (const auto& observer = commdlg::devmode_write_observer()) observer(*input);
  std::vector<BYTE> merged(std::max(size, sizeof(DEVMODEA)), 0);
  const LONG rc = DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(driver.c_str()),
                                      reinterpret_cast<DEVMODEA*>(merged.data()), input, DM_IN_BUFFER | DM_OUT_BUFFER);
  if (rc <= 0) return static_cast<std::int16_t>(rc);
  PRINTER_INFO_9A settings{reinterpret_cast<DEVMODEA*>(merged.data())};
  return SetPrinterA(printer, 9, reinterpret_cast<BYTE*>(&settings), 0) ? 1 : -1;
}

bool orientation_from(const printer_value& value, WORD& out) {
  if (const auto* u = std::get_if<std::uint16_t>(&value)) {
    out = *u;
    return true;
  }
  if (const auto* l = std::get_if<std::int32_t>(&value)) {
    out = static_cast<WORD>(*l);
    return true;
  }
  return false;
}

}  // namespace

std::int16_t nvo_commdlg::of_printer(const std::string& printername, std::int16_t command, printer_value& outpara,
                                     std::int16_t& papersize, std::int16_t& paperwidth, std::int16_t& paperlength) {
  printer_handle printer;
  if (!printer.open(printername)) return -1;
  printer_info pi;
  if (!pi.read(printer.get())) return -1;
  const std::string drivername = pi.text(pi.info().pDriverName);
  const std::string portname = pi.text(pi.info().pPortName);

  switch (command) {
    case 1:
      outpara = drivername;
      return 1;
    case 2:
      outpara = portname;
      return 1;
    case 3:
      outpara = static_cast<std::int32_t>(pi.info().Status);
      return 1;
    case 4: {
      // The spooler of the NT family does not mark the default printer in
      // the attribute word; the bit says what the system's default is.
      const std::string name = pi.text(pi.info().pPrinterName);
      DWORD attributes = pi.info().Attributes & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_DEFAULT);
      if (is_default_printer(name.empty() ? printername : name)) attributes |= PRINTER_ATTRIBUTE_DEFAULT;
      outpara = static_cast<std::int32_t>(attributes);
      return 1;
    }
    case 5:
    case 6:
    case 7: {
      DEVMODEA dm{};
      if (!pi.devmode(dm)) return -1;
      if (command == 7) {
        outpara = static_cast<std::uint16_t>(dm.dmOrientation);
      } else {
        papersize = dm.dmPaperSize;
        paperwidth = dm.dmPaperWidth;
        paperlength = dm.dmPaperLength;
      }
      return 1;
    }
    case 105:
      // Setting the attribute bit through SetPrinter is not kept by the NT
      // family; this is how the system's default printer is chosen.
      return SetDefaultPrinterA(printername.c_str()) ? 1 : -1;
    default:
      break;
  }

  WORD orientation = 0;
  if (command == 103 && !orientation_from(outpara, orientation)) return -1;
  if (command == 101 || command == 102) {
    std::vector<WORD> papers;
    if (!paper_list(printername, portname, papers)) return -1;
    const WORD wanted = static_cast<WORD>(papersize);
    if (std::find(papers.begin(), papers.end(), wanted) == papers.end()) return -1;
  }

  const std::size_t size = devmode_size(printer.get(), drivername);
  if (size == 0) return -1;
  std::vector<BYTE> current(size, 0);
  const LONG got = DocumentPropertiesA(nullptr, printer.get(), const_cast<LPSTR>(drivername.c_str()),
                                       reinterpret_cast<DEVMODEA*>(current.data()), nullptr, DM_OUT_BUFFER);
  if (got <= 0) return static_cast<std::int16_t>(got);
  auto* dm = reinterpret_cast<DEVMODEA*>(current.data());
  // The record handed back in must be as long as it says it is.
  if (static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra > size ||
      dm->dmSize < offsetof(DEVMODEA, dmScale)) {
    return -1;
  }

  if (command == 101 || command == 102) {
    dm->dmPaperSize = papersize;
    dm->dmFields = DM_PAPERSIZE;
    if (papersize == DMPAPER_USER) {
      dm->dmPaperWidth = paperwidth;
      dm->dmPaperLength = paperlength;
      dm->dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
  } else if (command == 103) {
    dm->dmOrientation = static_cast<short>(orientation);
    dm->dmFields = DM_ORIENTATION;
  }
  return write_default_devmode(printer.get(), drivername, size, dm);
}

std::int16_t nvo_commdlg::of_modifyprinter(const std::string& printername, DEVMODEA devmode) {
  printer_handle printer;
  if (!printer.open(printername)) return -1;
  printer_info pi;
  if (!pi.read(printer.get())) return -1;
  const std::string drivername = pi.text(pi.info().pDriverName);

  devmode.dmFields = kAllDevmodeFields;
  // Only the public part travels: the driver fills in its private part.
  devmode.dmSize = sizeof(DEVMODEA);
  devmode.dmDriverExtra = 0;
  const std::size_t size = devmode_size(printer.get(), drivername);
  if (size == 0) return -1;
  return write_default_devmode(printer.get(), drivername, size, &devmode);
}

std::int16_t nvo_commdlg::of_setdefault(const std::string& printername) {
  printer_value la_any;
  std::int16_t li_size = 0;
  std::int16_t li_width = 0;
  std::int16_t li_length = 0;
  return of_printer(printername, 105, la_any, li_size, li_width, li_length);
}

std::int16_t nvo_commdlg::of_setpapersize(const std::string& printername, std::int16_t papersize,
                                          std::int16_t paperwidth, std::int16_t paperheight) {
  printer_value la_any;
  return of_printer(printername, 101, la_any, papersize, paperwidth, paperheight);
}
