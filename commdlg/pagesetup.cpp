// The page-setup dialog: the paper and orientation chosen become the chosen
// printer's default document settings, that printer becomes the default
// printer, and the margins go back to the caller.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "commdlg/dialog_library.h"
#include "commdlg/nvo_commdlg.h"
#include "commdlg/print_blocks.h"

std::int16_t nvo_commdlg::of_pagesetup(HWND hwnd, std::int32_t& left, std::int32_t& righte, std::int32_t& top,
                                       std::int32_t& bottom) {
  PAGESETUPDLGA lstr_dlg{};
  lstr_dlg.lStructSize = sizeof lstr_dlg;
  lstr_dlg.hwndOwner = hwnd;
  // No DEVMODE or DEVNAMES of our own: the dialog starts from the default
  // printer. Margins and paper in hundredths of a millimetre; no initial or
  // minimum margins passed in.
  lstr_dlg.Flags = PSD_INHUNDREDTHSOFMILLIMETERS;
  if (!commdlg::page_setup_dialog(&lstr_dlg)) {
    commdlg::dialog_results leftovers(lstr_dlg.hDevMode, lstr_dlg.hDevNames);
    return -1;
  }
  commdlg::dialog_results results(lstr_dlg.hDevMode, lstr_dlg.hDevNames);

  std::string block;
  DEVMODEA lstr_devmode{};
  const bool have_devmode = commdlg::copy_global_block(lstr_dlg.hDevMode, block) &&
                            commdlg::devmode_from_block(block, lstr_devmode);

  std::string ls_printer;
  std::string lbl_buffer;
  if (commdlg::copy_global_block(lstr_dlg.hDevNames, lbl_buffer) && lbl_buffer.size() >= sizeof(DEVNAMES)) {
    DEVNAMES lstr_devnames{};
    std::memcpy(&lstr_devnames, lbl_buffer.data(), sizeof lstr_devnames);
    // The offset counts from 0, the block position from 1.
    ls_printer = of_getstringfromblob(lbl_buffer, static_cast<std::int16_t>(lstr_devnames.wDeviceOffset + 1));
  }

  // Without a printer name, or without the settings chosen, nothing is
  // written; the confirmed dialog still gives its margins.
  if (!ls_printer.empty()) {
    if (have_devmode) of_modifyprinter(ls_printer, lstr_devmode);
    of_setdefault(ls_printer);
  }

  left = lstr_dlg.rtMargin.left;
  righte = lstr_dlg.rtMargin.right;
  top = lstr_dlg.rtMargin.top;
  bottom = lstr_dlg.rtMargin.bottom;
  return 1;
}
