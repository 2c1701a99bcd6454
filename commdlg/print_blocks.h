#pragma once
// What the printing functions share: reading the DEVMODE and DEVNAMES
// blocks that the print and page-setup dialogs hand back without going past
// their ends, releasing those blocks, the operating-system family that
// decides where a default printer is recorded, and a window for tests on the
// settings handed to a printer driver.
#include <windows.h>

#include <functional>
#include <string>

namespace commdlg {

// Copies the bytes of a movable memory block (as many as GlobalSize says).
// False, with bytes empty, when there is no block, it is empty or it cannot
// be locked.
bool copy_global_block(HGLOBAL block, std::string& bytes);

// The public part of a DEVMODE held in bytes: at most the record's own
// dmSize, at most the bytes there are, at most sizeof(DEVMODEA); fields the
// block does not reach stay 0. False when the block is too short to hold
// even its own size fields.
bool devmode_from_block(const std::string& bytes, DEVMODEA& out);

// The three names of a DEVNAMES block held in bytes. A name whose offset
// lies outside the block is ""; a name runs to its NUL or to the block's
// end. False when the block is shorter than its header.
struct device_names {
  std::string driver;
  std::string device;
  std::string port;
};
bool devnames_from_block(const std::string& bytes, device_names& out);

// Frees the blocks and the device context a print or page-setup dialog
// returned, when the owner goes out of scope.
class dialog_results {
 public:
  dialog_results(HGLOBAL devmode, HGLOBAL devnames, HDC dc = nullptr)
      : devmode_(devmode), devnames_(devnames), dc_(dc) {}
  ~dialog_results();
  dialog_results(const dialog_results&) = delete;
  dialog_results& operator=(const dialog_results&) = delete;

 private:
  HGLOBAL devmode_;
  HGLOBAL devnames_;
  HDC dc_;
};

// The operating-system family: 0 the older family (Windows 95, 98, Me),
// 1 the NT family. Tests may put a function of their own in
// system_family_override (an empty one means the real family).
int system_family();
std::function<int()>& system_family_override();

// Sees each DEVMODE just before it goes to the driver to become a printer's
// default document settings; empty in the program.
std::function<void(const DEVMODEA&)>& devmode_write_observer();

}  // namespace commdlg
