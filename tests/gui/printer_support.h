#pragma once
// What the printer tests share: the two CUPS queues that scripts/test sets up
// (PDF, the default, and RawQ), a fixture that skips without them (and fails
// when the run said they must be there), a guard that puts back what the
// tests change (the default printer and the printers' default settings), the
// dialog object's reads of a printer's settings, and a watch on the records
// handed to a printer driver.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"

namespace printertest {

inline const char* const kPdf = "PDF";
inline const char* const kRaw = "RawQ";
inline const char* const kNoSuchPrinter = "Ostr No Such Printer";
inline const char* const kWindowsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

inline bool printer_exists(const char* name) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterA(const_cast<LPSTR>(name), &h, &defaults)) return false;
  ClosePrinter(h);
  return true;
}

// scripts/test starts CUPS and says so; a developer running the tests by
// hand may have no scheduler.
inline bool printers_promised() {
  char v[8] = {};
  const DWORD n = GetEnvironmentVariableA("OSTR_PRINTERS", v, sizeof v);
  return n == 1 && v[0] == '1';
}

inline std::string default_printer() {
  char buf[512] = {};
  DWORD size = sizeof buf;
  if (!GetDefaultPrinterA(buf, &size)) return std::string();
  return buf;
}

inline std::optional<std::string> reg_read(HKEY root, const char* subkey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  char buf[1024] = {};
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::string(buf, strnlen(buf, size));
}

// Puts a value back as it was: the old text, or no value at all.
inline void reg_restore(HKEY root, const char* subkey, const char* name, const std::optional<std::string>& old) {
  HKEY key = nullptr;
  if (!old) {
    if (RegOpenKeyExA(root, subkey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, name);
      RegCloseKey(key);
    }
    return;
  }
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(old->c_str()),
                 static_cast<DWORD>(old->size() + 1));
  RegCloseKey(key);
}

// The whole default DEVMODE of a printer (public and private part), as the
// spooler reports it.
inline std::vector<BYTE> devmode_bytes(const char* name) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterA(const_cast<LPSTR>(name), &h, &defaults)) return {};
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  std::vector<BYTE> out;
  if (need >= sizeof(PRINTER_INFO_2A) && GetPrinterA(h, 2, buf.data(), need, &need)) {
    const auto* pi = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    if (pi->pDevMode) {
      const auto* p = reinterpret_cast<const BYTE*>(pi->pDevMode);
      out.assign(p, p + pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra);
    }
  }
  ClosePrinter(h);
  return out;
}

inline DEVMODEA public_devmode(const char* name) {
  DEVMODEA dm{};
  const std::vector<BYTE> bytes = devmode_bytes(name);
  std::memcpy(&dm, bytes.data(), std::min(bytes.size(), sizeof dm));
  return dm;
}

inline void put_devmode_bytes(const char* name, std::vector<BYTE> bytes) {
  if (bytes.empty()) return;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterA(const_cast<LPSTR>(name), &h, &defaults)) return;
  // Through the driver first: a driver that keeps the settings inside the
  // process (Wine's does) has them back too, not only the spooler.
  const LONG size = DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(name), nullptr, nullptr, 0);
  std::vector<BYTE> merged(std::max<std::size_t>(size > 0 ? static_cast<std::size_t>(size) : 0, bytes.size()));
  BYTE* record = bytes.data();
  if (DocumentPropertiesA(nullptr, h, const_cast<LPSTR>(name), reinterpret_cast<DEVMODEA*>(merged.data()),
                          reinterpret_cast<DEVMODEA*>(bytes.data()), DM_IN_BUFFER | DM_OUT_BUFFER) > 0) {
    record = merged.data();
  }
  PRINTER_INFO_9A info{reinterpret_cast<DEVMODEA*>(record)};
  SetPrinterA(h, 9, reinterpret_cast<BYTE*>(&info), 0);
  ClosePrinter(h);
}

// Puts back, when it goes, the default printer and the default settings of
// both queues.
class printer_state_guard {
 public:
  printer_state_guard()
      : device_(reg_read(HKEY_CURRENT_USER, kWindowsKey, "Device")),
        pdf_(devmode_bytes(kPdf)),
        raw_(devmode_bytes(kRaw)) {}
  ~printer_state_guard() {
    put_devmode_bytes(kPdf, pdf_);
    put_devmode_bytes(kRaw, raw_);
    reg_restore(HKEY_CURRENT_USER, kWindowsKey, "Device", device_);
  }
  printer_state_guard(const printer_state_guard&) = delete;
  printer_state_guard& operator=(const printer_state_guard&) = delete;

 private:
  std::optional<std::string> device_;
  std::vector<BYTE> pdf_;
  std::vector<BYTE> raw_;
};

// Tests that need the CUPS queues. Without them: skipped with the reason,
// unless the run promised them (then that is a failure).
class CupsPrinters : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!printer_exists(kPdf) || !printer_exists(kRaw)) {
      if (printers_promised()) {
        FAIL() << "OSTR_PRINTERS=1 but Wine sees no printers PDF and RawQ";
      }
      GTEST_SKIP() << "no CUPS printers PDF and RawQ (start cupsd with those queues, "
                      "as scripts/test does through cups_up in scripts/lib.sh)";
    }
    // Every test starts from PDF as the default printer, as CUPS says.
    guard_.emplace();
    ASSERT_TRUE(SetDefaultPrinterA(kPdf));
  }
  void TearDown() override { guard_.reset(); }

 private:
  std::optional<printer_state_guard> guard_;
};

// One property of a printer as of_printer reads it by command number: the
// read must succeed and give a value of type T; otherwise when it does not.
template <typename T>
T read_property(const char* printer, std::int16_t command, T otherwise) {
  nvo_commdlg d;
  printer_value out;
  std::int16_t a = 0, b = 0, c = 0;
  EXPECT_EQ(d.of_printer(printer, command, out, a, b, c), 1) << "command " << command;
  EXPECT_TRUE(std::holds_alternative<T>(out)) << "command " << command;
  return std::holds_alternative<T>(out) ? std::get<T>(out) : otherwise;
}

// The orientation of the printer's default settings (command 7).
inline std::uint16_t read_orientation(const char* printer) {
  return read_property<std::uint16_t>(printer, 7, 0);
}

struct paper {
  std::int16_t size;
  std::int16_t width;
  std::int16_t length;
};

inline bool operator==(const paper& a, const paper& b) {
  return a.size == b.size && a.width == b.width && a.length == b.length;
}

inline std::ostream& operator<<(std::ostream& os, const paper& p) {
  return os << "paper " << p.size << " (" << p.width << " x " << p.length << ")";
}

// The paper of the printer's default settings, as commands 5 and 6 read it
// (the two must agree).
inline paper read_paper(const char* printer) {
  nvo_commdlg d;
  printer_value out;
  paper five{-1, -1, -1};
  paper six{-1, -1, -1};
  EXPECT_EQ(d.of_printer(printer, 5, out, five.size, five.width, five.length), 1);
  EXPECT_EQ(d.of_printer(printer, 6, out, six.size, six.width, six.length), 1);
  EXPECT_EQ(five, six);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(out)) << "the paper reads leave outpara alone";
  return five;
}

// Collects the records handed to the driver while it lives.
struct handed_records {
  std::vector<DEVMODEA> records;
  handed_records() {
    commdlg::devmode_write_observer() = [this](const DEVMODEA& dm) { records.push_back(dm); };
  }
  ~handed_records() { commdlg::devmode_write_observer() = nullptr; }
  handed_records(const handed_records&) = delete;
  handed_records& operator=(const handed_records&) = delete;
};

}  // namespace printertest
