// The print and page-setup dialogs of the dialog object, answered from
// inside the process on the CUPS queues, and the default printer that
// setprinter records for each operating-system family.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"
#include "gui/dialog_driver.h"
#include "gui/printer_support.h"
#include "runtime/rt_profile.h"
#include "support/test_support.h"

namespace {

using guitest::DialogDriver;
using guitest::press;
using printertest::kPdf;
using printertest::kRaw;
using printertest::kWindowsKey;
using printertest::read_orientation;
using printertest::read_paper;

// Controls of the print dialog and of the page-setup dialog.
constexpr int kPrinterCombo = 0x473;  // the print dialog's printer list
constexpr int kFromPage = 0x480;
constexpr int kToPage = 0x481;
constexpr int kCopies = 0x482;
constexpr int kLandscape = 0x421;
// The margin constants run left, top, right, bottom, while of_pagesetup takes its arguments as
// left, right, top, bottom. Keep the two orders apart when adding a check.
constexpr int kLeftMargin = 0x483;
constexpr int kTopMargin = 0x484;
constexpr int kRightMargin = 0x485;
constexpr int kBottomMargin = 0x486;
constexpr int kPrinterButton = 0x402;  // the page-setup dialog's "Printer..."

// Relative to HKEY_LOCAL_MACHINE. The guard below cuts this path at its backslashes to find the
// parent keys, so it must start with "Config" and have no leading or trailing backslash.
constexpr const char* kOlderPrintersKey = "Config\\0001\\System\\CurrentControlSet\\Control\\Print\\Printers";

// The buffer starts zeroed, so a control that is empty or not there gives an empty string. Text
// beyond 255 characters is cut off.
std::string item_text(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

void set_item(HWND dlg, int id, const char* text) { SetDlgItemTextA(dlg, id, text); }

// Picks a printer in a dialog's printer list as a user would.
void choose_printer(HWND dlg, const char* name) {
  HWND combo = GetDlgItem(dlg, kPrinterCombo);
  // Start index -1 searches the whole list from its first entry. The match is on the full name, so
  // a printer whose name merely begins with this one is not picked.
  const LRESULT i = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  // A failed ASSERT leaves only this function. The calling action still goes on to post its
  // button, so the dialog closes and the test does not hang on it.
  ASSERT_NE(i, CB_ERR) << name << " is not in the list";
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  // CB_SETCURSEL sends no notification of its own. Without this message the list would show the
  // new printer while the dialog went on working with the old one.
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kPrinterCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The NT family's default printer, kept as one line of name, driver and port, such as
// "P1,winspool,USB001".
std::optional<std::string> device_value() {
  return printertest::reg_read(HKEY_CURRENT_USER, kWindowsKey, "Device");
}

std::string windows_ini() {
  char dir[MAX_PATH] = {};
  GetWindowsDirectoryA(dir, sizeof dir);
  return std::string(dir) + "\\WIN.INI";
}

// A missing file gives nullopt and an empty file gives an empty string. The guard needs the
// difference: it removes the file in the first case and rewrites it in the second.
std::optional<std::string> file_bytes(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return testsupport::read_bytes(path);
}

// Opening does not create the key, so the question leaves the registry as it was. Any failure to
// open counts as "not there".
bool key_exists(HKEY root, const char* subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Puts back what the older family's branch writes: WIN.INI, the value
// "Default" and the keys made for it (empty ones only), and the NT family's
// value; and forgets the family a test chose.
class default_printer_stores_guard {
 public:
  // The state is captured here, so the guard must be built before the first call that may record a
  // printer. Built later, it would put the test's own values back.
  default_printer_stores_guard()
      : ini_(file_bytes(windows_ini())),
        had_config_(key_exists(HKEY_LOCAL_MACHINE, "Config")),
        older_default_(printertest::reg_read(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default")),
        device_(device_value()) {}
  ~default_printer_stores_guard() {
    // An override may hold a reference to a test's local data, as the one in
    // EachFamilyWritesItsOwnStore does, so it must not outlive the test that set it.
    commdlg::system_family_override() = nullptr;
    if (ini_) {
      testsupport::write_bytes(windows_ini(), *ini_);
    } else {
      // The error_code form of remove reports failure without throwing, which matters inside a
      // destructor. A file that was not created in the meantime is no error either.
      std::error_code ec;
      std::filesystem::remove(windows_ini(), ec);
    }
    printertest::reg_restore(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default", older_default_);
    // If "Config" was there before, none of its keys are deleted, since the guard did not note
    // which of them the test added.
    if (!had_config_) {
      std::string key = kOlderPrintersKey;
      // Works from the deepest key upwards, because a key that still has subkeys cannot be
      // deleted: first the path ending in Print\Printers, then the one ending in Print, and so on
      // until "Config" has no backslash left to cut at.
      for (;;) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());  // refused while not empty
        const std::size_t cut = key.rfind('\\');
        if (cut == std::string::npos) break;
        key.resize(cut);
      }
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Config");
    }
    printertest::reg_restore(HKEY_CURRENT_USER, kWindowsKey, "Device", device_);
  }
  // A copy would run the restore a second time, possibly over the values of a later test.
  default_printer_stores_guard(const default_printer_stores_guard&) = delete;
  default_printer_stores_guard& operator=(const default_printer_stores_guard&) = delete;

  const std::optional<std::string>& ini() const { return ini_; }

 private:
  std::optional<std::string> ini_;
  bool had_config_;
  std::optional<std::string> older_default_;
  std::optional<std::string> device_;
};

// --- setprinter: where each family keeps the default printer --------------

TEST(DefaultPrinterStore, EachFamilyWritesItsOwnStore) {
  // Expected stores by family number: 0 writes the older stores, 1 the NT store, and 2 and -1
  // write neither.
  struct Case {
    int family;
    bool writes_older;
    bool writes_nt;
  };
  const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("family " + std::to_string(c.family));
    // Lives for one pass of the loop, so what family 0 wrote is undone before family 1 is tried,
    // and ini() is the file as it stood just before this case.
    default_printer_stores_guard guard;
    const std::optional<std::string> older_before =
        printertest::reg_read(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default");
    const std::optional<std::string> device_before = device_value();
    // Captures the case by reference. That holds because the guard clears the override at the end
    // of the same pass.
    commdlg::system_family_override() = [&c] { return c.family; };

    nvo_commdlg d;
    d.setprinter("P1", "winspool", "USB001");

    if (c.writes_older) {
      // The older family splits the record: the registry value holds the bare name, while WIN.INI
      // holds the full line of name, driver and port.
      EXPECT_EQ(printertest::reg_read(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default"), std::string("P1"));
      EXPECT_EQ(rt::profile_read(windows_ini(), "Windows", "Device", "?"), "P1,winspool,USB001");
    } else {
      EXPECT_EQ(printertest::reg_read(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default"), older_before);
      EXPECT_EQ(file_bytes(windows_ini()), guard.ini()) << "WIN.INI untouched";
    }
    if (c.writes_nt) {
      // The form Windows reads back: the default printer is P1.
      EXPECT_EQ(device_value(), std::string("P1,winspool,USB001"));
      EXPECT_EQ(printertest::default_printer(), "P1");
    } else {
      EXPECT_EQ(device_value(), device_before);
    }
  }
}

// --- The print dialog ------------------------------------------------------

class PrintDialog : public printertest::CupsPrinters {
 protected:
  // As a fixture member it is built before the test body and destroyed after it, so the stores are
  // put back even when an ASSERT ends the body early.
  default_printer_stores_guard stores_;
};

TEST_F(PrintDialog, CancelChangesNothing) {
  nvo_commdlg d;
  // The five numbers all differ, so a field that was reset or swapped with another shows up in the
  // checks after Cancel.
  d.frompage = 2;
  d.topage = 5;
  d.minpage = 1;
  d.maxpage = 10;
  d.copies = 7;
  const std::optional<std::string> device_before = device_value();
  // The driver has to exist before printdialog is called, because that call returns only once the
  // dialog is closed, and it is the driver's action that closes it.
  DialogDriver driver({press(IDCANCEL)});
  EXPECT_FALSE(d.printdialog());
  EXPECT_FALSE(driver.timed_out());
  // Proves that a dialog did open. Otherwise a false from printdialog could just as well mean that
  // it failed to start.
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(d.frompage, 2);
  EXPECT_EQ(d.topage, 5);
  EXPECT_EQ(d.minpage, 1);
  EXPECT_EQ(d.maxpage, 10);
  EXPECT_EQ(d.copies, 7);
  EXPECT_EQ(device_value(), device_before);
  EXPECT_EQ(printertest::default_printer(), kPdf);
}

TEST_F(PrintDialog, PageRangeIsShownAndComesBack) {
  nvo_commdlg d;
  // With this flag the dialog opens on its page-range choice, and the range typed there is what
  // comes back.
  d.flags = static_cast<std::int32_t>(nvo_commdlg::pd_pagenums);
  d.frompage = 2;
  d.topage = 5;
  d.minpage = 1;
  d.maxpage = 10;
  d.copies = 7;
  std::string shown_from, shown_to;
  DialogDriver driver({[&](HWND dlg) {
    shown_from = item_text(dlg, kFromPage);
    shown_to = item_text(dlg, kToPage);
    // Only the last page is edited, from 5 to 7, inside the allowed 1 to 10. One run thus covers
    // both a field left alone and a field changed.
    set_item(dlg, kToPage, "7");
    // Posted, not sent: the dialog handles OK after this action has returned, not in the middle of
    // it.
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  }});
  ASSERT_TRUE(d.printdialog());
  EXPECT_FALSE(driver.timed_out());
  EXPECT_EQ(shown_from, "2");
  EXPECT_EQ(shown_to, "5");
  EXPECT_EQ(d.frompage, 2);
  EXPECT_EQ(d.topage, 7);
  EXPECT_EQ(d.minpage, 1);
  EXPECT_EQ(d.maxpage, 10);
  EXPECT_EQ(d.copies, 1) << "the dialog's count, not the one set before";
  // The printer confirmed is recorded as the default, in the form Windows
  // reads back.
  const std::optional<std::string> device = device_value();
  ASSERT_TRUE(device.has_value());
  // The first check is a "starts with" and the next an "ends with" on the last 9 characters. The
  // driver name between the two is left open.
  EXPECT_EQ(device->rfind("PDF,", 0), 0u) << *device;
  EXPECT_EQ(device->substr(device->size() - std::string(",CUPS:PDF").size()), ",CUPS:PDF") << *device;
  EXPECT_EQ(printertest::default_printer(), kPdf);
}

TEST_F(PrintDialog, CopiesComeBackWhereverTheDialogKeepsThem) {
  // The flag decides whether the dialog reports the count in its own structure or in the printer's
  // DEVMODE. Both ways must end up in copies.
  for (std::uint32_t flags : {0u, nvo_commdlg::pd_usedevmodecopiesandcollate}) {
    SCOPED_TRACE(flags);
    nvo_commdlg d;
    d.flags = static_cast<std::int32_t>(flags);
    DialogDriver driver({[](HWND dlg) {
      // An untouched dialog gives 1, as the test above shows, so 3 can only come from this field.
      set_item(dlg, kCopies, "3");
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(d.printdialog());
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(d.copies, 3);
  }
}

TEST_F(PrintDialog, ChosenPrinterBecomesTheDefault) {
  nvo_commdlg d;
  DialogDriver driver({[](HWND dlg) {
    // The queues start with PDF as the default, so a default of RawQ afterwards must come from
    // this choice.
    choose_printer(dlg, kRaw);
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  }});
  ASSERT_TRUE(d.printdialog());
  EXPECT_FALSE(driver.timed_out());
  EXPECT_EQ(printertest::default_printer(), kRaw);
  const std::optional<std::string> device = device_value();
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(device->rfind("RawQ,", 0), 0u) << *device;
  EXPECT_NE(device->find(",CUPS:RawQ"), std::string::npos) << *device;
}

TEST_F(PrintDialog, OlderFamilyRecordsTheChoiceInItsOwnStores) {
  // Set after the fixture has saved the stores, and cleared again by its guard. Family 0 sends the
  // dialog's choice down the same path that setprinter takes in the first test.
  commdlg::system_family_override() = [] { return 0; };
  const std::optional<std::string> device_before = device_value();
  nvo_commdlg d;
  DialogDriver driver({[](HWND dlg) {
    choose_printer(dlg, kRaw);
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  }});
  ASSERT_TRUE(d.printdialog());
  EXPECT_EQ(printertest::reg_read(HKEY_LOCAL_MACHINE, kOlderPrintersKey, "Default"), std::string(kRaw));
  const std::string line = rt::profile_read(windows_ini(), "Windows", "Device", "?");
  EXPECT_EQ(line.rfind("RawQ,", 0), 0u) << line;
  EXPECT_NE(line.find(",CUPS:RawQ"), std::string::npos) << line;
  EXPECT_EQ(device_value(), device_before) << "the NT family's store is not this family's";
}

// --- The page-setup dialog -------------------------------------------------

class PageSetup : public printertest::CupsPrinters {};

// Four different values in millimetres, so two margins swapped on the way back are noticed.
// "12.50" is expected back as 1250.
void set_margins(HWND dlg) {
  set_item(dlg, kLeftMargin, "10.00");
  set_item(dlg, kTopMargin, "12.50");
  set_item(dlg, kRightMargin, "15.00");
  set_item(dlg, kBottomMargin, "20.00");
}

// Turns the page to landscape, sets the margins, then presses button.
DialogDriver::Action landscape_with_margins_then(int button) {
  // The button is captured by value because the action runs after this function has returned.
  return [button](HWND dlg) {
    // Sent, so the page has turned before the margins are typed. Should the dialog rearrange its
    // margins on turning, it cannot overwrite the new ones.
    SendMessageW(GetDlgItem(dlg, kLandscape), BM_CLICK, 0, 0);
    set_margins(dlg);
    PostMessageW(dlg, WM_COMMAND, button, 0);
  };
}

TEST_F(PageSetup, CancelWritesNoMarginAndChangesNoPrinter) {
  const std::uint16_t orientation_before = read_orientation(kPdf);
  const printertest::paper paper_before = read_paper(kPdf);
  const std::optional<std::string> device_before = device_value();
  printertest::handed_records handed;
  nvo_commdlg d;
  // Four distinct starting values: after Cancel each variable must still hold its own, and -1 is
  // the only sign of the cancelled dialog.
  std::int32_t left = 1, right = 2, top = 3, bottom = 4;
  DialogDriver driver({landscape_with_margins_then(IDCANCEL)});
  EXPECT_EQ(d.of_pagesetup(nullptr, left, right, top, bottom), -1);
  EXPECT_FALSE(driver.timed_out());
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(bottom, 4);
  EXPECT_TRUE(handed.records.empty());
  EXPECT_EQ(read_orientation(kPdf), orientation_before);
  EXPECT_EQ(read_paper(kPdf), paper_before);
  EXPECT_EQ(device_value(), device_before);
}

TEST_F(PageSetup, ConfirmedChoiceBecomesTheDefaultPrintersSettings) {
  // Landscape read back later means something only if the queue starts in portrait.
  ASSERT_EQ(read_orientation(kPdf), nvo_commdlg::dmorient_portrait);
  printertest::handed_records handed;
  nvo_commdlg d;
  std::int32_t left = 1, right = 2, top = 3, bottom = 4;
  DialogDriver driver({landscape_with_margins_then(IDOK)});
  ASSERT_EQ(d.of_pagesetup(nullptr, left, right, top, bottom), 1);
  EXPECT_FALSE(driver.timed_out());
  // Hundredths of a millimetre.
  EXPECT_EQ(left, 1000);
  EXPECT_EQ(top, 1250);
  EXPECT_EQ(right, 1500);
  EXPECT_EQ(bottom, 2000);
  EXPECT_EQ(read_orientation(kPdf), nvo_commdlg::dmorient_landscape);
  EXPECT_EQ(printertest::default_printer(), kPdf);
  ASSERT_EQ(handed.records.size(), 1u);
  EXPECT_EQ(handed.records.front().dmFields, 0x1FFFFFFFu) << "the dialog's whole record";
}

// A margin field's text, in millimetres, as hundredths of a millimetre; -1
// when it holds no number.
std::int32_t shown_margin(HWND dlg, int id) {
  // Text after the number is ignored, so "12.50 mm" gives 1250. Rounding matters because the
  // product may fall just short of a whole number: 4.35 * 100 is 434.99999999999994, which a plain
  // cast would turn into 434.
  const std::string text = item_text(dlg, id);
  char* end = nullptr;
  const double mm = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return -1;
  return static_cast<std::int32_t>(std::lround(mm * 100.0));
}

TEST_F(PageSetup, ConfirmedUnchangedKeepsTheSettingsAndTheDefault) {
  const std::uint16_t orientation_before = read_orientation(kPdf);
  const printertest::paper paper_before = read_paper(kPdf);
  printertest::handed_records handed;
  nvo_commdlg d;
  std::int32_t left = 1, right = 2, top = 3, bottom = 4;
  // The margins the dialog shows when it opens.
  std::int32_t shown_left = -1, shown_right = -1, shown_top = -1, shown_bottom = -1;
  // The fields exist only while the dialog is open, so they are read here, before OK is posted,
  // and compared after the call returns.
  DialogDriver driver({[&](HWND dlg) {
    shown_left = shown_margin(dlg, kLeftMargin);
    shown_right = shown_margin(dlg, kRightMargin);
    shown_top = shown_margin(dlg, kTopMargin);
    shown_bottom = shown_margin(dlg, kBottomMargin);
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  }});
  ASSERT_EQ(d.of_pagesetup(nullptr, left, right, top, bottom), 1);
  EXPECT_FALSE(driver.timed_out());
  // Rules out -1, the value for an unreadable field, and 0, so that the comparisons below are made
  // against margins really shown.
  ASSERT_GT(shown_left, 0);
  ASSERT_GT(shown_top, 0);
  EXPECT_EQ(left, shown_left);
  EXPECT_EQ(right, shown_right);
  EXPECT_EQ(top, shown_top);
  EXPECT_EQ(bottom, shown_bottom);
  // Written back, every field marked: the default printer's own settings.
  ASSERT_EQ(handed.records.size(), 1u);
  const DEVMODEA& dm = handed.records.front();
  EXPECT_EQ(dm.dmFields, 0x1FFFFFFFu);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), kPdf);
  EXPECT_EQ(dm.dmPaperSize, paper_before.size);
  EXPECT_EQ(dm.dmOrientation, orientation_before);
  EXPECT_EQ(read_orientation(kPdf), orientation_before);
  EXPECT_EQ(read_paper(kPdf), paper_before);
  EXPECT_EQ(printertest::default_printer(), kPdf);
}

TEST_F(PageSetup, AnotherPrinterChosenBecomesTheDefault) {
  printertest::handed_records handed;
  nvo_commdlg d;
  std::int32_t left = 1, right = 2, top = 3, bottom = 4;
  // The actions answer the dialogs in the order these open. The second one runs while the first is
  // still waiting inside its SendMessageW.
  DialogDriver driver({
      [](HWND dlg) {
        // "Printer..." opens a dialog of its own (answered below) and
        // returns when it closes.
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(kPrinterButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, kPrinterButton)));
        // Typed only after the printer dialog has closed, so nothing the page-setup dialog does
        // for the new printer can replace these margins.
        set_margins(dlg);
        PostMessageW(dlg, WM_COMMAND, IDOK, 0);
      },
      [](HWND printers) {
        choose_printer(printers, kRaw);
        PostMessageW(printers, WM_COMMAND, IDOK, 0);
      },
  });
  ASSERT_EQ(d.of_pagesetup(nullptr, left, right, top, bottom), 1);
  EXPECT_FALSE(driver.timed_out());
  // One page-setup dialog and one printer dialog. With a count of 1 the "Printer..." button would
  // have done nothing.
  EXPECT_EQ(driver.seen().size(), 2u);
  EXPECT_EQ(printertest::default_printer(), kRaw);
  EXPECT_EQ(left, 1000);
  EXPECT_EQ(top, 1250);
  EXPECT_EQ(right, 1500);
  EXPECT_EQ(bottom, 2000);
  // Choosing another printer causes no extra write: the single record handed over is already the
  // one for RawQ.
  ASSERT_EQ(handed.records.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(handed.records.front().dmDeviceName), kRaw);
}

}  // namespace
