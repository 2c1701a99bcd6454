// The dialog object's printer settings on the real spooler: the CUPS queues
// PDF and RawQ that scripts/test sets up, and a printer that does not exist.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"
#include "gui/printer_support.h"

namespace {

using printertest::handed_records;
using printertest::kNoSuchPrinter;
using printertest::kPdf;
using printertest::kRaw;
using printertest::paper;
using printertest::read_orientation;
using printertest::read_paper;

// The printer's attribute word (command 4).
std::int32_t read_attributes(const char* printer) {
  return printertest::read_property<std::int32_t>(printer, 4, -1);
}

// Runs command 103, which takes the orientation from value; the three paper arguments are only
// placeholders. Returns 1 when the orientation was written and -1 when it was refused.
std::int16_t set_orientation(const char* printer, printer_value value) {
  nvo_commdlg d;
  std::int16_t a = 0, b = 0, c = 0;
  return d.of_printer(printer, 103, value, a, b, c);
}

// Asks twice: without a buffer the call returns the number of papers, then it fills an array of
// that length. The port is the queue name behind "CUPS:", as in "CUPS:PDF".
std::vector<WORD> listed_papers(const char* printer) {
  const std::string port = std::string("CUPS:") + printer;
  const int n = DeviceCapabilitiesA(printer, port.c_str(), DC_PAPERS, nullptr, nullptr);
  // The count is -1 when the call fails. Converted to a size unchecked, that would ask for an
  // enormous vector; here it gives an empty list.
  std::vector<WORD> papers(n > 0 ? n : 0);
  if (n > 0) DeviceCapabilitiesA(printer, port.c_str(), DC_PAPERS, reinterpret_cast<LPSTR>(papers.data()), nullptr);
  return papers;
}

// A listed paper's size in tenths of a millimetre, as the driver gives it.
paper listed_paper(const char* printer, std::int16_t number) {
  const std::string port = std::string("CUPS:") + printer;
  const std::vector<WORD> papers = listed_papers(printer);
  // The driver returns numbers and sizes as two lists in the same order, so sizes[i] belongs to
  // papers[i]. The buffer is sized from the first list and relies on both having the same length.
  std::vector<POINT> sizes(papers.size());
  if (!sizes.empty()) {
    DeviceCapabilitiesA(printer, port.c_str(), DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), nullptr);
  }
  for (std::size_t i = 0; i < papers.size(); ++i) {
    if (papers[i] == static_cast<WORD>(number)) {
      // x is the width and y the length. A4 is about 2100 by 2970 in these units.
      return paper{number, static_cast<std::int16_t>(sizes[i].x), static_cast<std::int16_t>(sizes[i].y)};
    }
  }
  // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
  // here and a paper of size zero is returned for the caller to compare.
  ADD_FAILURE() << printer << " does not list paper " << number;
  return paper{number, 0, 0};
}

class PrinterSettings : public printertest::CupsPrinters {};

// What the spooler itself reports for a printer (its PRINTER_INFO_2).
struct SpoolerInfo {
  // If the printer cannot be opened or read, the strings stay empty and the status stays -1.
  std::string driver, port;
  std::int32_t status = -1;
};

// Asks the spooler directly, without going through nvo_commdlg, so that the object's answers can
// be held against an independent reading.
SpoolerInfo spooler_info(const char* printer) {
  SpoolerInfo info;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterA(const_cast<LPSTR>(printer), &h, &defaults)) return info;
  DWORD need = 0;
  // Expected to fail: with no buffer it only stores the number of bytes needed. If it stores
  // nothing, need stays 0 and the size check below skips the second call.
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  if (need >= sizeof(PRINTER_INFO_2A) && GetPrinterA(h, 2, buf.data(), need, &need)) {
    const auto* pi = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    // The record's strings lie inside buf, so they are copied out before it goes. The null check
    // is needed because a std::string must not be built from a null pointer.
    info.driver = pi->pDriverName ? pi->pDriverName : "";
    info.port = pi->pPortName ? pi->pPortName : "";
    info.status = static_cast<std::int32_t>(pi->Status);
  }
  ClosePrinter(h);
  return info;
}

TEST_F(PrinterSettings, DriverPortAndStatusOfEachQueue) {
  for (const char* name : {kPdf, kRaw}) {
    SCOPED_TRACE(name);
    const SpoolerInfo spooler = spooler_info(name);
    // Stops here if the direct reading failed, so the comparisons below are not made against empty
    // defaults.
    ASSERT_FALSE(spooler.driver.empty());
    nvo_commdlg d;
    printer_value out;
    // Marker values: commands 1 to 3 answer through out alone and must leave these three as they
    // are.
    std::int16_t size = 11, width = 22, length = 33;
    ASSERT_EQ(d.of_printer(name, 1, out, size, width, length), 1);
    // Wine names the driver of a CUPS queue after the queue.
    EXPECT_EQ(std::get<std::string>(out), name);
    EXPECT_EQ(std::get<std::string>(out), spooler.driver);
    ASSERT_EQ(d.of_printer(name, 2, out, size, width, length), 1);
    EXPECT_EQ(std::get<std::string>(out), std::string("CUPS:") + name);
    EXPECT_EQ(std::get<std::string>(out), spooler.port);
    // The status word as the spooler has it.
    out = std::string("before");
    ASSERT_EQ(d.of_printer(name, 3, out, size, width, length), 1);
    ASSERT_TRUE(std::holds_alternative<std::int32_t>(out));
    EXPECT_EQ(std::get<std::int32_t>(out), spooler.status);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(width, 22);
    EXPECT_EQ(length, 33);
  }
}

// Wine's spooler reports the status word 0 for every queue: a paused queue
// out of paper is given a status of its own, to tell the status word from
// the other words of the record.
TEST_F(PrinterSettings, StatusWordIsTheSpoolersOwn) {
  const DWORD status = PRINTER_STATUS_PAUSED | PRINTER_STATUS_PAPER_OUT;
  // Read before the hook is set, to serve as the undisturbed value for command 4.
  const std::int32_t attributes = read_attributes(kPdf);
  // The hook changes the record after it has been read, so the queue itself is not touched. The
  // two flags make 0x11, which differs from the 0 the spooler reports.
  nvo_commdlg::test_hooks().after_printer_read = [status](PRINTER_INFO_2A& info) { info.Status = status; };
  nvo_commdlg d;
  printer_value out;
  std::int16_t size = 0, width = 0, length = 0;
  const std::int16_t rc_status = d.of_printer(kPdf, 3, out, size, width, length);
  // Copied because command 4 writes its answer into the same variable.
  const printer_value status_out = out;
  const std::int16_t rc_attributes = d.of_printer(kPdf, 4, out, size, width, length);
  // Cleared before the first ASSERT. A failing ASSERT leaves the test at once, and the hook would
  // then go on altering the readings of later tests.
  nvo_commdlg::test_hooks().after_printer_read = nullptr;
  ASSERT_EQ(rc_status, 1);
  ASSERT_TRUE(std::holds_alternative<std::int32_t>(status_out));
  EXPECT_EQ(std::get<std::int32_t>(status_out), static_cast<std::int32_t>(status));
  ASSERT_EQ(rc_attributes, 1);
  EXPECT_EQ(std::get<std::int32_t>(out), attributes) << "the attribute word is not the status";
}

TEST_F(PrinterSettings, DefaultBitFollowsTheDefaultPrinter) {
  const std::int32_t pdf_before = read_attributes(kPdf);
  const std::int32_t raw_before = read_attributes(kRaw);
  EXPECT_NE(pdf_before & nvo_commdlg::printer_attribute_default, 0) << "PDF is the default";
  EXPECT_EQ(raw_before & nvo_commdlg::printer_attribute_default, 0);

  nvo_commdlg d;
  ASSERT_EQ(d.of_setdefault(kRaw), 1);
  EXPECT_EQ(printertest::default_printer(), kRaw);
  const std::int32_t raw_after = read_attributes(kRaw);
  // Compares the whole word, so any other bit that changed along with the default bit makes the
  // test fail.
  EXPECT_EQ(raw_after, raw_before | static_cast<std::int32_t>(nvo_commdlg::printer_attribute_default))
      << "the default bit and nothing else";
  // The old default must lose its bit in the same step, so that the two queues are not both marked
  // as default.
  EXPECT_EQ(read_attributes(kPdf), pdf_before & ~static_cast<std::int32_t>(nvo_commdlg::printer_attribute_default));

  // Again on the printer that is the default already: done, nothing changes.
  EXPECT_EQ(d.of_setdefault(kRaw), 1);
  EXPECT_EQ(read_attributes(kRaw), raw_after);
  EXPECT_EQ(printertest::default_printer(), kRaw);
}

TEST_F(PrinterSettings, PaperSetIsThePaperReadBack) {
  // how is either the method's name or a command number written as text; the loop turns "101" into
  // 101 for of_printer.
  struct Case {
    const char* how;
    std::int16_t paper;
  };
  // Each case asks for a different paper from the one before it, so a write that did nothing would
  // be seen on the next reading.
  const Case cases[] = {
      {"of_setpapersize", nvo_commdlg::dmpaper_letter},
      {"101", nvo_commdlg::dmpaper_a4},
      {"102", nvo_commdlg::dmpaper_legal},
      {"of_setpapersize", nvo_commdlg::dmpaper_a4},
  };
  for (const char* printer : {kPdf, kRaw}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(printer) + " " + c.how + " paper " + std::to_string(c.paper));
      const std::uint16_t orientation = read_orientation(printer);
      nvo_commdlg d;
      std::int16_t rc;
      if (std::string(c.how) == "of_setpapersize") {
        // Width and length are 0 because a listed paper brings its own size, which the check below
        // takes from the driver's list.
        rc = d.of_setpapersize(printer, c.paper, 0, 0);
      } else {
        printer_value out;
        std::int16_t size = c.paper, width = 0, length = 0;
        rc = d.of_printer(printer, static_cast<std::int16_t>(std::stoi(c.how)), out, size, width, length);
        EXPECT_EQ(size, c.paper) << "a write leaves its arguments alone";
      }
      ASSERT_EQ(rc, 1);
      EXPECT_EQ(read_paper(printer), listed_paper(printer, c.paper));
      EXPECT_EQ(read_orientation(printer), orientation) << "only the paper changes";
    }
  }
}

// What each write marks as set in the record it hands to the driver: the
// paper alone, the paper with its width and length for an own size, the
// orientation alone, or (for a whole record) everything.
TEST_F(PrinterSettings, EachWriteMarksItsOwnFields) {
  // Commands 101 and 102 use paper, width and length; 103 uses only orientation. The members a
  // command does not use are 0 in its rows.
  struct Case {
    std::int16_t command;
    std::int16_t paper;
    std::int16_t width;
    std::int16_t length;
    std::uint16_t orientation;
    DWORD fields;
  };
  // The first and third rows give the same 1500 by 2000. For letter the size is ignored and only
  // the paper is marked; for the own size all three fields are marked.
  const Case cases[] = {
      {101, nvo_commdlg::dmpaper_letter, 1500, 2000, 0, DM_PAPERSIZE},
      {102, nvo_commdlg::dmpaper_a4, 0, 0, 0, DM_PAPERSIZE},
      {101, nvo_commdlg::dmpaper_user, 1500, 2000, 0, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH},
      {103, 0, 0, 0, nvo_commdlg::dmorient_landscape, DM_ORIENTATION},
      {103, 0, 0, 0, nvo_commdlg::dmorient_portrait, DM_ORIENTATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command) + " paper " + std::to_string(c.paper));
    const paper before = read_paper(kPdf);
    const std::uint16_t orientation_before = read_orientation(kPdf);
    // Built anew for each case, after the readings, so it holds just the write made by this case.
    handed_records handed;
    nvo_commdlg d;
    printer_value out = c.orientation;
    std::int16_t size = c.paper, width = c.width, length = c.length;
    ASSERT_EQ(d.of_printer(kPdf, c.command, out, size, width, length), 1);
    ASSERT_EQ(handed.records.size(), 1u);
    const DEVMODEA& dm = handed.records.front();
    EXPECT_EQ(dm.dmFields, c.fields);
    if (c.command == 103) {
      EXPECT_EQ(dm.dmOrientation, c.orientation);
      EXPECT_EQ(read_orientation(kPdf), c.orientation);
      EXPECT_EQ(read_paper(kPdf), before);
      // The checks below compare paper numbers, and a row for 103 has none.
      continue;
    }
    EXPECT_EQ(dm.dmPaperSize, c.paper);
    if (c.paper == nvo_commdlg::dmpaper_user) {
      EXPECT_EQ(dm.dmPaperWidth, c.width);
      EXPECT_EQ(dm.dmPaperLength, c.length);
      // Wine's driver takes the size of its own first page of that number.
      EXPECT_EQ(read_paper(kPdf).size, nvo_commdlg::dmpaper_user);
    } else {
      EXPECT_EQ(read_paper(kPdf), listed_paper(kPdf, c.paper)) << "a listed paper's own size, not the one given";
    }
    EXPECT_EQ(read_orientation(kPdf), orientation_before);
  }

  DEVMODEA whole = printertest::public_devmode(kPdf);
  // With a single flag set by the caller, the full mask found in the handed record can only come
  // from of_modifyprinter, which marks its own copy.
  whole.dmFields = DM_ORIENTATION;
  handed_records handed;
  nvo_commdlg d;
  ASSERT_EQ(d.of_modifyprinter(kPdf, whole), 1);
  ASSERT_EQ(handed.records.size(), 1u);
  EXPECT_EQ(handed.records.front().dmFields, 0x1FFFFFFFu);
  EXPECT_EQ(whole.dmFields, static_cast<DWORD>(DM_ORIENTATION)) << "the caller's record stays as it was";
}

TEST_F(PrinterSettings, UnlistedPaperIsRefusedAndNothingChanges) {
  for (const char* printer : {kPdf, kRaw}) {
    SCOPED_TRACE(printer);
    const std::vector<WORD> papers = listed_papers(printer);
    // With an empty list the search below would take 1 for an unlisted paper, although nothing is
    // known about the printer.
    ASSERT_FALSE(papers.empty());
    std::int16_t unlisted = 0;
    // Finds the lowest number from 1 to 68 that the driver does not list: with 1, 5 and 9 listed
    // it stops at 2. The value 0 means none found yet.
    for (std::int16_t n = 1; n <= 68 && unlisted == 0; ++n) {
      if (std::find(papers.begin(), papers.end(), static_cast<WORD>(n)) == papers.end()) unlisted = n;
    }
    ASSERT_NE(unlisted, 0);
    const paper before = read_paper(printer);
    const std::uint16_t orientation = read_orientation(printer);

    nvo_commdlg d;
    // The method and command 102 must refuse alike, since a caller may use either way to set the
    // paper.
    EXPECT_EQ(d.of_setpapersize(printer, unlisted, 0, 0), -1);
    printer_value out;
    std::int16_t size = unlisted, width = 0, length = 0;
    EXPECT_EQ(d.of_printer(printer, 102, out, size, width, length), -1);
    EXPECT_EQ(read_paper(printer), before);
    EXPECT_EQ(read_orientation(printer), orientation);
  }
}

TEST_F(PrinterSettings, OrientationSetIsTheOrientationReadBack) {
  for (const char* printer : {kPdf, kRaw}) {
    SCOPED_TRACE(printer);
    const paper before = read_paper(printer);
    // The type in front of the braces decides which alternative of printer_value is filled: a
    // 16-bit unsigned number here, a 32-bit signed one further down.
    ASSERT_EQ(set_orientation(printer, std::uint16_t{nvo_commdlg::dmorient_landscape}), 1);
    EXPECT_EQ(read_orientation(printer), nvo_commdlg::dmorient_landscape);
    EXPECT_EQ(read_paper(printer), before) << "only the orientation changes";

    // A number of the other width serves as well.
    ASSERT_EQ(set_orientation(printer, std::int32_t{nvo_commdlg::dmorient_portrait}), 1);
    EXPECT_EQ(read_orientation(printer), nvo_commdlg::dmorient_portrait);

    // No number, no orientation: refused, nothing written.
    EXPECT_EQ(set_orientation(printer, std::string("2")), -1);
    EXPECT_EQ(set_orientation(printer, printer_value{}), -1);
    EXPECT_EQ(read_orientation(printer), nvo_commdlg::dmorient_portrait);
  }
}

TEST_F(PrinterSettings, OtherCommandsWriteTheSettingsBackUnchanged) {
  nvo_commdlg d;
  // Letter and landscape are set on purpose first, so that settings rebuilt from scratch instead
  // of written back would differ from these.
  ASSERT_EQ(d.of_setpapersize(kPdf, nvo_commdlg::dmpaper_letter, 0, 0), 1);
  ASSERT_EQ(set_orientation(kPdf, std::uint16_t{nvo_commdlg::dmorient_landscape}), 1);
  const paper before = read_paper(kPdf);
  const DEVMODEA settings = printertest::public_devmode(kPdf);
  // None of these is one of the reads 1 to 4 or the writes 101 to 103 used in the other tests.
  // They still succeed and still cause one write.
  for (std::int16_t command : {0, 8, 104}) {
    SCOPED_TRACE(command);
    printer_value out = std::string("kept");
    std::int16_t size = 11, width = 22, length = 33;
    handed_records handed;
    EXPECT_EQ(d.of_printer(kPdf, command, out, size, width, length), 1);
    // One write, of the settings as they were: nothing marked anew.
    ASSERT_EQ(handed.records.size(), 1u) << "the settings are written back";
    const DEVMODEA& dm = handed.records.front();
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), reinterpret_cast<const char*>(settings.dmDeviceName));
    // Unlike of_modifyprinter, which marks every field, this path hands the flags on just as they
    // were read.
    EXPECT_EQ(dm.dmFields, settings.dmFields);
    EXPECT_EQ(dm.dmPaperSize, before.size);
    EXPECT_EQ(dm.dmPaperWidth, before.width);
    EXPECT_EQ(dm.dmPaperLength, before.length);
    EXPECT_EQ(dm.dmOrientation, nvo_commdlg::dmorient_landscape);
    EXPECT_EQ(std::get<std::string>(out), "kept");
    EXPECT_EQ(size, 11);
    EXPECT_EQ(read_paper(kPdf), before);
    EXPECT_EQ(read_orientation(kPdf), nvo_commdlg::dmorient_landscape);
  }
}

TEST_F(PrinterSettings, ModifyPrinterTakesEveryFieldOfTheRecord) {
  for (const char* printer : {kPdf, kRaw}) {
    SCOPED_TRACE(printer);
    DEVMODEA dm = printertest::public_devmode(printer);
    // A size of 0 would mean that no settings were read, and the fields set below would go into an
    // empty record.
    ASSERT_GT(dm.dmSize, 0);
    // Number, width and length are taken together from the driver's list, so the record does not
    // contradict itself once all its fields count as set.
    const paper letter = listed_paper(printer, nvo_commdlg::dmpaper_letter);
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = letter.size;
    dm.dmPaperWidth = letter.width;
    dm.dmPaperLength = letter.length;
    // The record says that no field is set: the function marks them all.
    dm.dmFields = 0;
    nvo_commdlg d;
    ASSERT_EQ(d.of_modifyprinter(printer, dm), 1);
    EXPECT_EQ(read_orientation(printer), nvo_commdlg::dmorient_landscape);
    EXPECT_EQ(read_paper(printer), letter);
  }
}

// No CUPS needed: a name the spooler does not know.
TEST(PrinterSettingsMissing, EveryCommandFailsAndWritesNothing) {
  const std::string default_before = printertest::default_printer();
  // Covers reads, writes and numbers with no command of their own, because some of those succeed
  // on a real queue, as the test of the other commands shows.
  for (std::int16_t command : {1, 2, 3, 4, 5, 6, 7, 0, 8, 101, 102, 103, 104, 105}) {
    SCOPED_TRACE(command);
    nvo_commdlg d;
    // The arguments would be acceptable for a real queue: a 16-bit number for 103 and A4 for 101
    // and 102. The refusal must therefore come from the printer's name.
    printer_value out = std::uint16_t{2};
    std::int16_t size = nvo_commdlg::dmpaper_a4, width = 22, length = 33;
    EXPECT_EQ(d.of_printer(kNoSuchPrinter, command, out, size, width, length), -1);
    // std::get throws if out holds another type by now, so this checks the type as well as the
    // value.
    EXPECT_EQ(std::get<std::uint16_t>(out), 2);
    EXPECT_EQ(size, nvo_commdlg::dmpaper_a4);
    EXPECT_EQ(width, 22);
    EXPECT_EQ(length, 33);
  }
  nvo_commdlg d;
  EXPECT_EQ(d.of_modifyprinter(kNoSuchPrinter, DEVMODEA{}), -1);
  EXPECT_EQ(d.of_setdefault(kNoSuchPrinter), -1);
  EXPECT_EQ(d.of_setpapersize(kNoSuchPrinter, nvo_commdlg::dmpaper_a4, 0, 0), -1);
  // No name at all opens the print server, not a printer: nothing to read.
  printer_value out;
  std::int16_t size = 0, width = 0, length = 0;
  EXPECT_EQ(d.of_printer("", 1, out, size, width, length), -1);
  // A fresh printer_value holds monostate, so finding it here shows that the failed read left out
  // untouched.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(out));
  // Compared at the very end, so it covers the failed of_setdefault as well as all the commands
  // before it.
  EXPECT_EQ(printertest::default_printer(), default_before);
}

}  // namespace
