// The font and colour dialogs, answered from inside the process, and the
// report of a flag combination with too few values.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "gui/dialog_driver.h"

namespace {

using guitest::DialogDriver;

// The font dialog's controls.
constexpr int kFaceCombo = 0x470;   // cmb1
constexpr int kStyleCombo = 0x471;  // cmb2
constexpr int kSizeCombo = 0x472;   // cmb3
constexpr int kColourCombo = 0x473; // cmb4
constexpr int kStrikeOut = 0x410;   // chx1
constexpr int kUnderline = 0x411;   // chx2
// The colour dialog's red, green and blue fields and its "add to custom
// colours" button.
constexpr int kRed = 706;
constexpr int kGreen = 707;
constexpr int kBlue = 708;
constexpr int kAddCustom = 712;

// A face the dialog offers on every system this runs on: the first one in
// the font dialog's list is learnt from a first dialog.
std::string text_of(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

void select_in_combo(HWND dlg, int id, LRESULT index) {
  HWND combo = GetDlgItem(dlg, id);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void set_check(HWND dlg, int id, bool on) {
  CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

// Everything the font dialog showed when it opened.
struct FontShown {
  std::string face;
  std::string style;
  bool underline = false;
  bool strikeout = false;
};

DialogDriver::Action look_then(FontShown& shown, DialogDriver::Action then) {
  return [&shown, then](HWND dlg) {
    shown.face = text_of(dlg, kFaceCombo);
    shown.style = text_of(dlg, kStyleCombo);
    shown.underline = IsDlgButtonChecked(dlg, kUnderline) == BST_CHECKED;
    shown.strikeout = IsDlgButtonChecked(dlg, kStrikeOut) == BST_CHECKED;
    then(dlg);
  };
}

TEST(FontDialog, OkWithTheDefaults) {
  nvo_commdlg dlg;
  dlg.rgbcolors = 255;
  FontShown shown;
  std::string size_shown;
  DialogDriver driver({look_then(shown, [&size_shown](HWND d) {
    size_shown = text_of(d, kSizeCombo);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  })});
  EXPECT_TRUE(dlg.fontdialog());
  ASSERT_FALSE(driver.timed_out());
  ASSERT_EQ(driver.seen().size(), 1u);
  // CF_FORCEFONTEXIST | CF_BOTH | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, kept.
  EXPECT_EQ(dlg.flags, 65859);
  // The font comes back as the dialog showed it.
  ASSERT_FALSE(shown.face.empty());
  EXPECT_EQ(dlg.facename, shown.face);
  const int points = std::atoi(size_shown.c_str());
  ASSERT_GT(points, 0) << size_shown;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(dlg.height, -MulDiv(points, dpi, 72)) << size_shown << " points";
  const bool bold = shown.style.find("Bold") != std::string::npos;
  EXPECT_EQ(dlg.weight, bold ? FW_BOLD : FW_NORMAL) << shown.style;
  EXPECT_EQ(dlg.italic, shown.style.find("Italic") != std::string::npos) << shown.style;
  EXPECT_EQ(dlg.underline, shown.underline);
  EXPECT_EQ(dlg.strikeout, shown.strikeout);
  EXPECT_FALSE(dlg.underline);
  EXPECT_FALSE(dlg.strikeout);
  EXPECT_EQ(dlg.rgbcolors, 255);
}

TEST(FontDialog, StartsOnTheObjectsFontAndWritesTheChoiceBack) {
  // Learn a face the dialog offers.
  std::string face;
  {
    nvo_commdlg probe;
    DialogDriver driver({guitest::press(IDOK)});
    ASSERT_TRUE(probe.fontdialog());
    face = probe.facename;
  }
  ASSERT_FALSE(face.empty());

  nvo_commdlg dlg;
  dlg.facename = face;
  dlg.height = -16;
  dlg.weight = FW_BOLD;
  dlg.italic = true;
  dlg.underline = true;
  dlg.strikeout = true;
  FontShown shown;
  DialogDriver driver({look_then(shown, guitest::press(IDOK))});
  EXPECT_TRUE(dlg.fontdialog());
  EXPECT_EQ(shown.face, face);
  EXPECT_EQ(shown.style, "Bold Italic");
  EXPECT_TRUE(shown.underline);
  EXPECT_TRUE(shown.strikeout);
  EXPECT_EQ(dlg.facename, face);
  EXPECT_EQ(dlg.height, -16);
  EXPECT_EQ(dlg.weight, FW_BOLD);
  EXPECT_TRUE(dlg.italic);
  EXPECT_TRUE(dlg.underline);
  EXPECT_TRUE(dlg.strikeout);
}

TEST(FontDialog, ChangedStyleAndUnderlineComeBack) {
  nvo_commdlg dlg;
  std::vector<std::string> styles;
  DialogDriver driver({[&styles](HWND d) {
    styles = guitest::combo_items(d, kStyleCombo);
    const auto bold_italic = std::find(styles.begin(), styles.end(), "Bold Italic");
    if (bold_italic != styles.end()) select_in_combo(d, kStyleCombo, bold_italic - styles.begin());
    set_check(d, kUnderline, true);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_TRUE(dlg.fontdialog());
  std::string listed;
  for (const auto& s : styles) listed += "[" + s + "]";
  EXPECT_EQ(dlg.weight, FW_BOLD) << listed;
  EXPECT_TRUE(dlg.italic) << listed;
  EXPECT_TRUE(dlg.underline);
  EXPECT_FALSE(dlg.strikeout);
  EXPECT_TRUE(dlg.fonttype & nvo_commdlg::bold_fonttype) << dlg.fonttype;
  EXPECT_TRUE(dlg.fonttype & nvo_commdlg::italic_fonttype) << dlg.fonttype;
}

// Dialogs write 255 or 1 for a set attribute; any byte but 0 counts as set,
// as it does for the font itself.
TEST(FontDialog, AnyNonZeroAttributeByteCountsAsSet) {
  struct Case {
    BYTE italic, underline, strikeout;
    bool italic_set, underline_set, strikeout_set;
  };
  const Case cases[] = {
      {255, 1, 1, true, true, true},
      {1, 255, 255, true, true, true},
      {0x80, 2, 0x7F, true, true, true},
      {0, 0, 0, false, false, false},
      {1, 0, 255, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.italic) + " " + std::to_string(c.underline) + " " + std::to_string(c.strikeout));
    nvo_commdlg::test_hooks().after_font_dialog = [&c](LOGFONTA& lf) {
      lf.lfItalic = c.italic;
      lf.lfUnderline = c.underline;
      lf.lfStrikeOut = c.strikeout;
    };
    nvo_commdlg dlg;
    DialogDriver driver({guitest::press(IDOK)});
    const bool chosen = dlg.fontdialog();
    nvo_commdlg::test_hooks().after_font_dialog = nullptr;
    ASSERT_TRUE(chosen);
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(dlg.italic, c.italic_set);
    EXPECT_EQ(dlg.underline, c.underline_set);
    EXPECT_EQ(dlg.strikeout, c.strikeout_set);
  }
}

TEST(FontDialog, TheColourPickedIsNotCopied) {
  nvo_commdlg dlg;
  dlg.rgbcolors = 255;
  DialogDriver driver({[](HWND d) {
    select_in_combo(d, kColourCombo, 3);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_TRUE(dlg.fontdialog());
  EXPECT_EQ(dlg.rgbcolors, 255);
}

TEST(FontDialog, CancelClearsTheFontVariables) {
  nvo_commdlg dlg;
  dlg.flags = nvo_commdlg::cf_screenfonts | nvo_commdlg::cf_effects;
  dlg.facename = "Arial";
  dlg.height = -16;
  dlg.weight = FW_BOLD;
  dlg.italic = dlg.underline = dlg.strikeout = true;
  dlg.fonttype = nvo_commdlg::bold_fonttype;
  dlg.rgbcolors = 0x00ff00;
  dlg.sizemin = 8;
  dlg.sizemax = 20;
  DialogDriver driver({guitest::press(IDCANCEL)});
  EXPECT_FALSE(dlg.fontdialog());
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_EQ(dlg.facename, "");
  EXPECT_EQ(dlg.height, 0);
  EXPECT_EQ(dlg.weight, 0);
  EXPECT_FALSE(dlg.italic);
  EXPECT_FALSE(dlg.underline);
  EXPECT_FALSE(dlg.strikeout);
  EXPECT_EQ(dlg.fonttype, 0);
  // Not the dialog's results: they stay.
  EXPECT_EQ(dlg.flags, nvo_commdlg::cf_screenfonts | nvo_commdlg::cf_effects);
  EXPECT_EQ(dlg.rgbcolors, 0x00ff00);
  EXPECT_EQ(dlg.sizemin, 8);
  EXPECT_EQ(dlg.sizemax, 20);
}

TEST(FontDialog, OverlongFaceNameIsCutToItsField) {
  // No face has such a name: the dialog offers one of its own, and what comes
  // back is a face name that fits its field.
  nvo_commdlg dlg;
  dlg.facename = std::string(40, 'F');
  dlg.flags = nvo_commdlg::cf_screenfonts | nvo_commdlg::cf_inittologfontstruct;
  FontShown shown;
  DialogDriver driver({look_then(shown, guitest::press(IDOK))});
  EXPECT_TRUE(dlg.fontdialog());
  ASSERT_EQ(driver.seen().size(), 1u);
  EXPECT_FALSE(shown.face.empty());
  EXPECT_EQ(dlg.facename, shown.face);
  EXPECT_LT(dlg.facename.size(), 32u);
}

TEST(FontDialog, NoMemoryForTheFontBlock) {
  guitest::AllocFault fault(1);
  nvo_commdlg dlg;
  dlg.facename = "Arial";
  dlg.height = -16;
  DialogDriver driver({guitest::press(IDOK)});
  const bool chosen = dlg.fontdialog();
  EXPECT_EQ(fault.count(), 1) << "the font block is the only one";
  EXPECT_FALSE(chosen);
  ASSERT_EQ(driver.seen().size(), 1u);  // the box, no font dialog
  EXPECT_EQ(driver.seen()[0].caption, "错误");
  EXPECT_EQ(driver.seen()[0].text, "分配内存失败!");
  EXPECT_EQ(dlg.facename, "Arial");
  EXPECT_EQ(dlg.height, -16);
}

TEST(FlagCombination, FewerThanTwoValuesShowTheBox) {
  const std::vector<std::int32_t> too_few[] = {{}, {65536}};
  for (const auto& values : too_few) {
    nvo_commdlg dlg;
    DialogDriver driver({guitest::press(IDOK)});
    EXPECT_EQ(dlg.bitor_(values), -1);
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].caption, "错误");
    EXPECT_EQ(driver.seen()[0].text, "这个函数需要2个值!");
  }
  nvo_commdlg dlg;
  DialogDriver driver({});
  EXPECT_EQ(dlg.bitor_({65536, 3, 256, 64}), 65859);
  EXPECT_EQ(dlg.bitor_({-1, 0}), 0);
  EXPECT_TRUE(driver.seen().empty());
}

// Sets the colour dialog's red, green and blue fields, optionally adds the
// colour to the custom colours, then presses OK.
DialogDriver::Action pick_colour(int r, int g, int b, bool add_custom) {
  return [=](HWND d) {
    SetDlgItemInt(d, kRed, static_cast<UINT>(r), FALSE);
    SetDlgItemInt(d, kGreen, static_cast<UINT>(g), FALSE);
    SetDlgItemInt(d, kBlue, static_cast<UINT>(b), FALSE);
    if (add_custom) SendMessageW(d, WM_COMMAND, MAKEWPARAM(kAddCustom, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(d, kAddCustom)));
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  };
}

struct Rgb {
  UINT r, g, b;
};

DialogDriver::Action look_then_cancel(Rgb& shown) {
  return [&shown](HWND d) {
    shown = Rgb{GetDlgItemInt(d, kRed, nullptr, FALSE), GetDlgItemInt(d, kGreen, nullptr, FALSE),
                GetDlgItemInt(d, kBlue, nullptr, FALSE)};
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  };
}

TEST(ColourDialog, OkGivesTheChosenColour) {
  nvo_commdlg dlg;
  std::int32_t colour = 255;  // pure red
  Rgb shown{};
  {
    DialogDriver driver({pick_colour(0, 0, 255, false)});
    EXPECT_TRUE(dlg.of_choosecolor(colour));
    ASSERT_FALSE(driver.timed_out());
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].owner, nullptr);
  }
  EXPECT_EQ(colour, 16711680);  // blue
  // The next dialog starts on the colour passed in.
  colour = 0x00ff00;
  DialogDriver driver({look_then_cancel(shown)});
  EXPECT_FALSE(dlg.of_choosecolor(colour));
  EXPECT_EQ(shown.r, 0u);
  EXPECT_EQ(shown.g, 255u);
  EXPECT_EQ(shown.b, 0u);
}

TEST(ColourDialog, CancelGivesBackTheColourPassedIn) {
  nvo_commdlg dlg;
  std::int32_t colour = 255;
  DialogDriver driver({[](HWND d) {
    SetDlgItemInt(d, kBlue, 200, FALSE);  // a change that Cancel drops
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_FALSE(dlg.of_choosecolor(colour));
  EXPECT_EQ(colour, 255);
}

TEST(ColourDialog, CustomColoursLastAsLongAsTheObject) {
  nvo_commdlg dlg;
  for (COLORREF c : dlg.ibl_customcolors) EXPECT_EQ(c, 0u);
  std::int32_t colour = 0;
  {
    DialogDriver driver({pick_colour(10, 20, 30, true)});
    ASSERT_TRUE(dlg.of_choosecolor(colour));
  }
  EXPECT_EQ(colour, static_cast<std::int32_t>(RGB(10, 20, 30)));
  std::vector<COLORREF> kept(dlg.ibl_customcolors.begin(), dlg.ibl_customcolors.end());
  int defined = 0;
  for (COLORREF c : kept) defined += c == RGB(10, 20, 30);
  EXPECT_EQ(defined, 1);

  // A second dialog on the same object is handed the same record and
  // colours, and a cancel there keeps them.
  {
    DialogDriver driver({guitest::press(IDCANCEL)});
    std::int32_t again = 0;
    EXPECT_FALSE(dlg.of_choosecolor(again));
  }
  EXPECT_EQ(dlg.istr_choosecolor.lpCustColors, dlg.ibl_customcolors.data());
  EXPECT_EQ(std::vector<COLORREF>(dlg.ibl_customcolors.begin(), dlg.ibl_customcolors.end()), kept);
  // Another object, made while the first still lives, starts with black
  // custom colours: instances share no state. What it defines stays its own,
  // and the first object's colours do not reach it.
  nvo_commdlg other;
  for (COLORREF c : other.ibl_customcolors) EXPECT_EQ(c, 0u);
  EXPECT_EQ(other.istr_choosecolor.lpCustColors, other.ibl_customcolors.data());
  {
    DialogDriver driver({pick_colour(1, 2, 3, true)});
    std::int32_t third = 0;
    ASSERT_TRUE(other.of_choosecolor(third));
  }
  EXPECT_EQ(std::vector<COLORREF>(dlg.ibl_customcolors.begin(), dlg.ibl_customcolors.end()), kept);
  int own = 0, foreign = 0;
  for (COLORREF c : other.ibl_customcolors) {
    own += c == RGB(1, 2, 3);
    foreign += c == RGB(10, 20, 30);
  }
  EXPECT_EQ(own, 1);
  EXPECT_EQ(foreign, 0);
  // The first object's next dialog is handed its own colours again.
  {
    DialogDriver driver({guitest::press(IDCANCEL)});
    std::int32_t fourth = 0;
    EXPECT_FALSE(dlg.of_choosecolor(fourth));
  }
  EXPECT_EQ(std::vector<COLORREF>(dlg.ibl_customcolors.begin(), dlg.ibl_customcolors.end()), kept);
}

}  // namespace
