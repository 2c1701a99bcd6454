// The font dialog, the colour dialog and the combination of flag words.
#include <cstring>

#include "commdlg/blob_text.h"
#include "commdlg/dialog_library.h"
#include "commdlg/nvo_commdlg.h"
#include "runtime/rt_win.h"

bool nvo_commdlg::fontdialog() {
  if (flags == 0) {
    flags = bitor_({cf_forcefontexist, cf_both, cf_effects, cf_inittologfontstruct});
  }

  LOGFONTA logfont{};
  // A face name of 32 bytes or more is cut so that the field ends with a NUL.
  copy_into_block(logfont.lfFaceName, sizeof logfont.lfFaceName, facename);
  logfont.lfHeight = height;
  logfont.lfWeight = weight;
  logfont.lfItalic = italic ? 255 : 0;
  logfont.lfUnderline = underline ? 1 : 0;
  logfont.lfStrikeOut = strikeout ? 1 : 0;

  // The dialog reads the font from this block and writes the chosen one back.
  auto* block = static_cast<LOGFONTA*>(localalloc(0, sizeof(LOGFONTA)));
  if (!block) {
    // No dialog without its font block; the font variables stay as they are.
    show_memory_error();
    return false;
  }
  std::memcpy(block, &logfont, sizeof(LOGFONTA));

  CHOOSEFONTA choosefont{};
  choosefont.lStructSize = sizeof(CHOOSEFONTA);
  choosefont.hwndOwner = hwndparent;
  choosefont.hDC = nullptr;
  choosefont.lpLogFont = block;
  choosefont.iPointSize = 0;
  choosefont.Flags = static_cast<DWORD>(flags);
  choosefont.rgbColors = static_cast<COLORREF>(rgbcolors);
  choosefont.lCustData = 0;
  choosefont.lpfnHook = nullptr;
  choosefont.lpTemplateName = nullptr;
  choosefont.hInstance = nullptr;
  choosefont.lpszStyle = nullptr;
  choosefont.nFontType = static_cast<WORD>(fonttype);
  choosefont.nSizeMin = sizemin;
  choosefont.nSizeMax = sizemax;

  bool chosen = commdlg::choose_font(&choosefont) != FALSE;
  if (chosen) {
    std::memcpy(&logfont, block, sizeof(LOGFONTA));
    if (const auto& hook = test_hooks().after_font_dialog) hook(logfont);
    fonttype = static_cast<std::int16_t>(choosefont.nFontType);
    facename.assign(logfont.lfFaceName, strnlen(logfont.lfFaceName, sizeof logfont.lfFaceName));
    height = logfont.lfHeight;
    weight = logfont.lfWeight;
    // Any byte but 0 sets the attribute, as it does for the font itself:
    // dialogs write 255 or 1 for italic.
    italic = logfont.lfItalic != 0;
    underline = logfont.lfUnderline != 0;
    strikeout = logfont.lfStrikeOut != 0;
  } else {
    fonttype = 0;
    facename.clear();
    height = 0;
    weight = 0;
    italic = false;
    underline = false;
    strikeout = false;
  }
  localfree(block);
  return chosen;
}

bool nvo_commdlg::of_choosecolor(std::int32_t& al_rgbresult) {
  // The record keeps pointing at the object's own custom colours, so the
  // colours defined in one dialog are offered by the next.
  istr_choosecolor.lStructSize = sizeof(CHOOSECOLORA);
  istr_choosecolor.lpCustColors = ibl_customcolors.data();
  istr_choosecolor.rgbResult = static_cast<COLORREF>(al_rgbresult);
  const bool ok = commdlg::choose_color(&istr_choosecolor) != FALSE;
  al_rgbresult = static_cast<std::int32_t>(istr_choosecolor.rgbResult);
  return ok;
}

std::int32_t nvo_commdlg::bitor_(const std::vector<std::int32_t>& values) {
  if (values.size() < 2) {
    rt::error_box(GetActiveWindow(), rt::wide_from_utf8("这个函数需要2个值!"));
    return -1;
  }
  return commdlg::combine_flags(values);
}
