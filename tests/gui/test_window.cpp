// The real main window under Windows (Wine on a virtual display here):
// frame, the 85 controls, keyboard order, colours and fonts, the events'
// dispatch, and destruction.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/gui_support.h"
#include "runtime/rt_error.h"
#include "runtime/rt_win.h"
#include "watchdog/w_main.h"
#include "watchdog/w_main_layout.h"

namespace {

using guitest::pump;
using guitest::pump_until;
using guitest::type;

// GetDC(nullptr) gives a DC for the whole screen, which must go back through ReleaseDC. The
// argument is LOGPIXELSX or LOGPIXELSY.
int screen_dpi(int what) {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, what);
  ReleaseDC(nullptr, dc);
  return dpi;
}
// Layout units to pixels, rounded to nearest by MulDiv. At 96 dpi, 3.5 units make one pixel
// across: 3744 units give 3744 * 96 / 336 = 1069.7, so 1070.
int px_x(int units) { return MulDiv(units, screen_dpi(LOGPIXELSX), 336); }
// The divisor differs from px_x, so the two are not interchangeable. At 96 dpi, 4 units make one
// pixel down: 2092 units give 523.
int px_y(int units) { return MulDiv(units, screen_dpi(LOGPIXELSY), 384); }

// The reported length may be larger than the real one, so the string is cut to the count
// GetWindowTextW really copied. The extra element makes room for the terminating null.
std::wstring text_of(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(h, &s[0], n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// Window class names ignore case, so the name is put in capitals before the tests compare it with
// "EDIT", "BUTTON" or "STATIC".
std::wstring class_of(HWND h) {
  wchar_t buf[64] = {};
  GetClassNameW(h, buf, 64);
  CharUpperW(buf);
  return buf;
}

// MapWindowPoints takes the RECT as two POINTs, its corners, and moves both from screen to parent
// client coordinates, the system the layout is written in.
RECT client_rect_of(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LONG_PTR style_of(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ex_style_of(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }

// Types into a control as the keyboard would.

// One press of Tab, handed to the window's dialog handling as the program's
// loop does.
void press_tab(HWND dialog) { ASSERT_TRUE(guitest::press_key(dialog, VK_TAB)); }

// The window with its events recorded instead of filled.
class Recorder : public WMain {
 public:
  int opens = 0;
  // Starts as true so that a test expecting false also fails when ev_open did not run at all.
  bool visible_at_open = true;
  std::string interval_at_open;
  // Control indices, counted from 1, in the order the events arrived.
  std::vector<int> clicked, modified;
  // The text each modified field held during its event, parallel to modified.
  std::vector<std::string> modified_text;
  int ticks = 0;
  std::vector<std::string> errors;
  bool throw_on_click = false;
  bool throw_on_timer = false;

  // Reads a control while the event runs, which works only if the controls already exist and carry
  // their layout texts by then.
  void ev_open() override {
    ++opens;
    visible_at_open = IsWindowVisible(hwnd()) != FALSE;
    interval_at_open = rt::control_text(control("sle_cha_intertime"));
  }
  // The index is recorded before the throw, so a failing click still leaves its trace.
  void ev_clicked(int index) override {
    clicked.push_back(index);
    if (throw_on_click) throw rt::RuntimeError("click failed");
  }
  void ev_modified(int index) override {
    modified.push_back(index);
    modified_text.push_back(rt::control_text(control(index)));
  }
  // Counts before throwing, so a test waiting on ticks also sees the tick that failed.
  void ev_timer() override {
    ++ticks;
    if (throw_on_timer) throw rt::RuntimeError("tick failed");
  }

 protected:
  void report_error(const std::exception& e) override { errors.push_back(e.what()); }
};

class Window : public ::testing::Test {
 protected:
  // The quit flag outlives a single test, so it is cleared before the window opens. If the window
  // fails to open, the ASSERT keeps the test body from running.
  void SetUp() override {
    guitest::quit_seen() = false;
    ASSERT_TRUE(w.open());
    pump(w.hwnd());
  }
  // Runs after tests that have closed the window themselves as well, so close() has to accept a
  // window already gone. A WM_QUIT left in the thread's queue would reach the next test's message
  // loop, so the loop below takes it out.
  void TearDown() override {
    w.close();
    pump();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  HWND c(const char* name) const { return w.control(name); }
  int idx(const char* name) const { return layout::index_of(name); }

  // googletest builds a new fixture for each test, so the recorded events start empty every time.
  Recorder w;
};

TEST_F(Window, Frame) {
  HWND h = w.hwnd();
  EXPECT_EQ(text_of(h), L"Ostrevane V1.0");
  LONG_PTR style = style_of(h);
  // Compared with the whole value and not with zero, because WS_CAPTION is made of two bits and
  // one of them alone would pass a non-zero test.
  for (LONG_PTR bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_THICKFRAME}) EXPECT_EQ(style & bit, bit);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_EQ(GetMenu(h), nullptr);
  EXPECT_TRUE(IsWindowVisible(h));
  // A class background may be a system colour index plus one in place of a brush handle; the class
  // keeps that number as it was given.
  EXPECT_EQ(GetClassLongPtrW(h, GCLP_HBRBACKGROUND), static_cast<LONG_PTR>(COLOR_BTNFACE + 1));
  EXPECT_NE(GetClassLongPtrW(h, GCLP_HICON), 0);

  RECT r;
  GetWindowRect(h, &r);
  const int width = px_x(3744), height = px_y(2092);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  // One pixel of slack allows for the halving of an odd difference between screen and window size.
  EXPECT_NEAR(r.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, 1);
  EXPECT_NEAR(r.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 1);

  // Resizing moves nothing inside.
  RECT before = client_rect_of(c("st_system_time"));
  // Halves the outer size but keeps position and z-order, so a moved control could only come from
  // the window's own handling of the resize.
  SetWindowPos(h, nullptr, 0, 0, width / 2, height / 2, SWP_NOMOVE | SWP_NOZORDER);
  pump(h);
  RECT after = client_rect_of(c("st_system_time"));
  EXPECT_TRUE(EqualRect(&before, &after));
}

// Every control from the layout: class and style by kind, text at creation,
// place and size in pixels, visibility, id; by index and by name alike.
TEST_F(Window, EveryControl) {
  ASSERT_EQ(w.control_count(), 85);
  const auto& rows = layout::controls();
  // Control indices run from 1 to 85 while the layout rows start at 0, hence the minus one. Ids
  // follow the index: control 1 has id 1001 and control 85 has 1085.
  for (int i = 1; i <= 85; ++i) {
    const layout::ControlRow& row = rows[static_cast<std::size_t>(i) - 1];
    SCOPED_TRACE(row.name);
    HWND h = w.control(i);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(w.control(row.name), h);
    EXPECT_EQ(w.index_of(h), i);
    EXPECT_EQ(GetParent(h), w.hwnd());
    EXPECT_EQ(GetDlgCtrlID(h), 1000 + i);
    EXPECT_EQ(text_of(h), rt::wide_from_utf8(row.text));

    RECT r = client_rect_of(h);
    EXPECT_EQ(r.left, px_x(row.x));
    EXPECT_EQ(r.top, px_y(row.y));
    EXPECT_EQ(r.right - r.left, px_x(row.width));
    EXPECT_EQ(r.bottom - r.top, px_y(row.height));
    EXPECT_EQ(IsWindowVisible(h) != FALSE, row.visible);

    LONG_PTR style = style_of(h), ex = ex_style_of(h);
    // Siblings overlap here, the group boxes lying under other controls. This style keeps a
    // control from painting over those above it.
    EXPECT_EQ(style & WS_CLIPSIBLINGS, WS_CLIPSIBLINGS);
    EXPECT_EQ((ex & WS_EX_CLIENTEDGE) != 0, row.sunken);
    const bool tabstop = (style & WS_TABSTOP) != 0;
    switch (row.kind) {
      case layout::Kind::sle:
        EXPECT_EQ(class_of(h), L"EDIT");
        EXPECT_EQ(style & ES_AUTOHSCROLL, ES_AUTOHSCROLL);
        EXPECT_EQ(style & ES_MULTILINE, 0);
        EXPECT_TRUE(tabstop);
        break;
      case layout::Kind::cb:
        EXPECT_EQ(class_of(h), L"BUTTON");
        // Button types are numbers within a mask, not single bits. BS_PUSHBUTTON is 0, so only the
        // masked comparison can tell it from the rest.
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
        EXPECT_TRUE(tabstop);
        break;
      case layout::Kind::gb:
        EXPECT_EQ(class_of(h), L"BUTTON");
        EXPECT_EQ(style & BS_TYPEMASK, BS_GROUPBOX);
        EXPECT_FALSE(tabstop);
        break;
      case layout::Kind::st:
      case layout::Kind::ln:
        EXPECT_EQ(class_of(h), L"STATIC");
        EXPECT_FALSE(tabstop);
        // A static control reports clicks to its parent only with SS_NOTIFY; the Clicks test
        // relies on exactly this one label having it.
        EXPECT_EQ((style & SS_NOTIFY) != 0, row.name == "st_restart_1time");
        break;
    }
  }
  // The indices just outside 1 to 85 and an unknown name must throw, not return a null handle.
  EXPECT_THROW(w.control(0), rt::RuntimeError);
  EXPECT_THROW(w.control(86), rt::RuntimeError);
  EXPECT_THROW(w.control("sle_file_9"), rt::RuntimeError);
}

// A few texts and places written out, so that a fault in the layout table
// shows here too.
TEST_F(Window, TextsAndPlacesAsTheUserSeesThem) {
  // The spaces around some labels belong to the text and are compared too.
  const std::map<std::string, std::wstring> texts = {
      {"st_1", L"Ostrevane"},
      {"st_11", L"    \x672C\x770B\x95E8\x72D7\x7684\x81EA\x8EAB\x91CD\x65B0\x542F\x52A8\x65F6\x95F4\x70B9\xFF0C"
                L"\x53EF\x4EE5\x4E3A\x7A7A   "},
      {"st_13", L"      \x7CFB\x7EDF\x65F6\x95F4     "},
      {"st_5", L"\x4E09"},
      {"st_21", L"\x516B"},
      {"sle_cha_intertime", L"5"},
      {"sle_sys_restart1", L""},
      {"cb_3", L""},
      {"cb_111", L"none"},
      {"st_restart_1time", L""},
  };
  for (const auto& [name, text] : texts) EXPECT_EQ(text_of(c(name.c_str())), text) << name;

  struct Place {
    const char* name;
    int x, y;
  };
  // Positions are in layout units, converted as they are checked: at 96 dpi, 302 across becomes
  // pixel 86 and 1040 down becomes pixel 260.
  const Place places[] = {{"sle_file_2", 302, 1040},     {"sle_file_3", 302, 1140},    {"sle_restart_43", 2386, 1232},
                          {"sle_restart_44", 2670, 1236}, {"sle_restart_42", 2107, 1236}, {"sle_restart_62", 2098, 1428},
                          {"sle_restart_61", 1815, 1428}, {"st_restart_8time", 2958, 1620}, {"gb_1", 192, 264}};
  for (const Place& p : places) {
    RECT r = client_rect_of(c(p.name));
    EXPECT_EQ(r.left, px_x(p.x)) << p.name;
    EXPECT_EQ(r.top, px_y(p.y)) << p.name;
  }
  // The rule under the header: from x 270 to 1531, 8 units thick around y 448.
  RECT line = client_rect_of(c("ln_2"));
  // The line is a control with an area: the width is 1531 - 270 = 1261 units, and the top is 448
  // less half of the 8 units of thickness, 444.
  EXPECT_EQ(line.left, px_x(270));
  EXPECT_EQ(line.right - line.left, px_x(1261));
  EXPECT_EQ(line.top, px_y(444));
  EXPECT_EQ(line.bottom - line.top, px_y(8));
}

TEST_F(Window, HiddenButtonOutOfReach) {
  HWND b = c("cb_111");
  EXPECT_FALSE(IsWindowVisible(b));
  RECT client;
  GetClientRect(w.hwnd(), &client);
  // Besides being hidden, the button starts at or below the client area's lower edge, so showing
  // it would not bring it into view at the opening size.
  EXPECT_GE(client_rect_of(b).top, client.bottom);
  // Tab never reaches it.
  HWND first = GetNextDlgTabItem(w.hwnd(), nullptr, FALSE);
  HWND h = first;
  // The body runs before the test so that the first stop is checked too. The walk ends when it
  // comes back to that first stop or finds none.
  do {
    EXPECT_NE(h, b);
    h = GetNextDlgTabItem(w.hwnd(), h, FALSE);
  } while (h && h != first);
}

TEST_F(Window, EditLimits) {
  struct Case {
    const char* name;
    std::size_t limit;  // 0: none
    std::wstring typed, kept;
  };
  // "0830x" loses its x for being the fifth character, not for being a letter: the limit counts
  // characters and does not look at what they are.
  const Case cases[] = {
      {"sle_sys_restart1", 4, L"12345", L"1234"}, {"sle_sys_restart2", 4, L"0830x", L"0830"},
      {"sle_sys_restart3", 4, L"123", L"123"},    {"sle_sys_restart4", 4, L"99999", L"9999"},
      {"sle_cha_intertime", 3, L"1000", L"100"},  {"sle_restart_11", 0, L"083012", L"083012"},
      {"sle_restart_84", 0, L"abcdefgh", L"abcdefgh"}, {"sle_file_1", 0, L"C:\\a\\b.exe", L"C:\\a\\b.exe"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HWND h = c(k.name);
    LRESULT limit = SendMessageW(h, EM_GETLIMITTEXT, 0, 0);
    // An edit without a limit of its own still answers with a number, so the check is only that it
    // lies far above the usual default of about 30,000 characters.
    if (k.limit)
      EXPECT_EQ(static_cast<std::size_t>(limit), k.limit);
    else
      EXPECT_GT(limit, 1000000);
    // Some fields start with text, such as the "5" of the interval, which would use up part of the
    // limit.
    SetWindowTextW(h, L"");
    SetFocus(h);
    type(h, k.typed);
    EXPECT_EQ(text_of(h), k.kept);
  }
  // A path far longer than an edit's default limit is taken whole.
  std::wstring long_path = L"C:\\" + std::wstring(40000, L'd') + L"\\p.exe";
  for (const char* name : {"sle_file_1", "sle_file_8", "sle_restart_53"}) {
    HWND h = c(name);
    SetWindowTextW(h, L"");
    // EM_REPLACESEL obeys the edit's text limit as typing does, which setting the window text
    // would not. The path is 3 + 40000 + 6 = 40009 characters long, so a default limit would cut
    // it.
    SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(long_path.c_str()));
    EXPECT_EQ(text_of(h).size(), long_path.size()) << name;
  }
}

// Keyboard focus runs through the edits and the visible buttons by tab
// value, equal values in reading order, and wraps around.
TEST_F(Window, FocusOrder) {
  const std::vector<std::string> order = {
      "sle_sys_restart1", "sle_sys_restart2", "sle_sys_restart3", "sle_sys_restart4", "sle_cha_intertime",
      "sle_file_1",       "cb_1",             "sle_restart_11",   "sle_restart_12",   "sle_restart_13",
      "sle_restart_14",   "sle_file_2",       "cb_2",             "sle_restart_21",   "sle_file_3",
      "sle_restart_31",   "sle_restart_22",   "cb_3",             "sle_restart_32",   "sle_restart_23",
      "sle_restart_33",   "sle_file_4",       "sle_restart_41",   "sle_restart_24",   "sle_restart_34",
      "cb_4",             "sle_restart_42",   "sle_restart_43",   "sle_file_5",       "sle_restart_51",
      "sle_restart_44",   "cb_5",             "sle_restart_52",   "sle_restart_53",   "sle_file_6",
      "sle_restart_61",   "sle_restart_54",   "cb_6",             "sle_restart_62",   "sle_restart_63",
      "sle_file_7",       "sle_restart_71",   "sle_restart_64",   "cb_7",             "sle_restart_72",
      "sle_restart_73",   "sle_file_8",       "sle_restart_81",   "sle_restart_74",   "cb_8",
      "sle_restart_82",   "sle_restart_83",   "sle_restart_84"};
  // 45 edits, being 5 settings and 8 rows of 5 fields, and the 8 visible buttons. The hidden
  // cb_111 is no stop.
  ASSERT_EQ(order.size(), 45u + 8u);
  HWND h = w.hwnd();

  // The walk the dialog manager takes.
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  std::vector<std::string> walked;
  // The size bound ends a walk that fails to return to its start. It allows one entry more than
  // expected, so such a walk shows up as a difference in the comparison.
  for (HWND at = first; at && walked.size() <= order.size();) {
    walked.push_back(layout::controls()[static_cast<std::size_t>(w.index_of(at)) - 1].name);
    at = GetNextDlgTabItem(h, at, FALSE);
    if (at == first) break;
  }
  EXPECT_EQ(walked, order);

  // Real Tab presses, from the field that has the focus when the window opens.
  EXPECT_EQ(GetFocus(), c("sle_sys_restart1"));
  // Counts presses, not positions: press 1 leads to order[1], and press 53 wraps to order[0]
  // through the remainder.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    press_tab(h);
    const std::string& want = order[i % order.size()];
    ASSERT_EQ(GetFocus(), c(want.c_str())) << "press " << i;
  }
}

// The group boxes and the line lie beneath everything else.
TEST_F(Window, FramesBeneath) {
  std::vector<HWND> z;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT goes downwards, so the end of the list is the
  // bottom of the z-order.
  for (HWND h = GetWindow(w.hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) z.push_back(h);
  ASSERT_EQ(z.size(), 85u);
  // A set, because the order of these three among themselves does not matter.
  std::set<HWND> bottom(z.end() - 3, z.end());
  EXPECT_EQ(bottom, (std::set<HWND>{c("gb_1"), c("gb_2"), c("ln_2")}));

  // Gives the topmost visible child at the centre of a control. Unlike WindowFromPoint, this call
  // also finds static texts, which report themselves as transparent to the mouse. If a frame lay
  // above the control, the frame would be returned.
  auto at_centre_of = [&](const char* name) {
    RECT r = client_rect_of(c(name));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return ChildWindowFromPointEx(w.hwnd(), p, CWP_SKIPINVISIBLE);
  };
  for (const char* name : {"sle_file_1", "cb_4", "st_restart_8time", "st_8", "st_19", "sle_sys_restart1",
                           "st_system_time", "st_10", "st_11"})
    EXPECT_EQ(at_centre_of(name), c(name)) << name;
}

TEST_F(Window, Fonts) {
  const std::set<std::string> underlined = {"gb_1",  "st_11", "st_9",  "st_12",  "st_13",  "sle_sys_restart1",
                                            "sle_sys_restart2", "sle_sys_restart3", "sle_sys_restart4",
                                            "sle_cha_intertime", "st_sys_lastrestart_time", "st_system_time",
                                            "st_8",  "st_17", "st_19"};
  // A label with characters beyond ASCII may have any of these faces; whether the face really
  // covers the label is settled by the glyph check below.
  const std::set<std::wstring> cjk_faces = {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei"};
  const int dpi = screen_dpi(LOGPIXELSY);
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& row : layout::controls()) {
    if (row.kind == layout::Kind::ln) continue;
    SCOPED_TRACE(row.name);
    // The handle still belongs to the control, so it is only read here and must not be deleted.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(c(row.name.c_str()), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(font, sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfUnderline != 0, underlined.count(row.name) == 1);
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, row.name == "st_1");
    // A negative height asks for the character height without the internal leading. A 9 point font
    // at 96 dpi gives -(9 * 96 / 72) = -12.
    EXPECT_EQ(lf.lfHeight, -MulDiv(row.points, dpi, 72));
    std::wstring face = lf.lfFaceName;
    std::wstring text = rt::wide_from_utf8(row.text);
    // An empty text stays true here, so controls without a label are expected to have Arial.
    bool ascii = true;
    for (wchar_t ch : text) ascii = ascii && ch < 0x80;
    // Tested ahead of the ASCII split because this label has a face and character set of its own,
    // whatever its text.
    if (row.name == "st_2") {
      EXPECT_EQ(face, L"\x5B8B\x4F53");
      EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    } else if (ascii) {
      EXPECT_EQ(face, L"Arial");
    } else {
      EXPECT_EQ(cjk_faces.count(face), 1u) << rt::utf8_from_wide(face);
      // Every character of the label has a glyph in the font it gets.
      HGDIOBJ old = SelectObject(dc, font);
      std::vector<WORD> glyphs(text.size());
      // Looks up the glyphs of the font selected into the DC. With this flag a missing one is
      // marked 0xFFFF rather than given the font's default glyph.
      ASSERT_NE(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                 GGI_MARK_NONEXISTING_GLYPHS),
                GDI_ERROR);
      for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_NE(glyphs[i], 0xFFFF) << "character " << i;
      // Puts the former font back so that the control's font is not still selected when the DC is
      // deleted.
      SelectObject(dc, old);
    }
  }
  DeleteDC(dc);
}

// What the window answers when a static text or a group box paints.
TEST_F(Window, Colours) {
  std::set<std::string> displays = {"st_sys_lastrestart_time", "st_system_time"};
  for (int n = 1; n <= 8; ++n) displays.insert("st_restart_" + std::to_string(n) + "time");
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& row : layout::controls()) {
    // Edits and push buttons ask for their colours with other messages, so only static controls
    // and group boxes are put to this one.
    if (row.kind == layout::Kind::sle || row.kind == layout::Kind::cb) continue;
    SCOPED_TRACE(row.name);
    // A colour the window does not use. It also wipes what the previous control left in the shared
    // DC, so an answer that sets no text colour is noticed.
    SetTextColor(dc, RGB(1, 2, 3));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(w.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(c(row.name.c_str()))));
    if (row.kind == layout::Kind::ln) {
      // For the line only the brush matters: it fills the control's area, and there is no text to
      // colour.
      EXPECT_EQ(brush, GetSysColorBrush(COLOR_WINDOWTEXT));
      continue;
    }
    EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    if (row.kind == layout::Kind::gb) continue;
    // The general colour comes first and the special cases below overwrite it, so their order
    // counts if a name should ever fall under two of them.
    COLORREF want = GetSysColor(COLOR_WINDOWTEXT);
    if (displays.count(row.name)) want = GetSysColor(COLOR_ACTIVECAPTION);
    if (row.name == "st_1") want = GetSysColor(COLOR_DESKTOP);
    if (row.name == "st_10" || row.name == "st_2") want = RGB(0, 0, 255);
    EXPECT_EQ(GetTextColor(dc), want);
  }
  DeleteDC(dc);
}

TEST_F(Window, Alignment) {
  // The alignments are values within SS_TYPEMASK, SS_LEFT being 0, so they are compared after
  // masking and not tested as bits.
  const std::map<std::string, LONG_PTR> align = {
      {"st_10", SS_LEFT},    {"st_1", SS_CENTER},  {"st_8", SS_CENTER},  {"st_11", SS_CENTER},
      {"st_12", SS_CENTER},  {"st_13", SS_CENTER}, {"st_17", SS_CENTER}, {"st_19", SS_CENTER},
      {"st_3", SS_RIGHT},    {"st_7", SS_RIGHT},   {"st_16", SS_RIGHT},  {"st_21", SS_RIGHT},
      {"st_9", SS_RIGHT},    {"st_2", SS_RIGHT},   {"st_restart_1time", SS_CENTER},
      {"st_restart_5time", SS_CENTER}, {"st_system_time", SS_CENTER}, {"st_sys_lastrestart_time", SS_CENTER}};
  for (const auto& [name, want] : align) EXPECT_EQ(style_of(c(name.c_str())) & SS_TYPEMASK, want) << name;
}

// Nothing needs doing here: SetUp has opened the window, and the recorder kept what the event saw
// at that moment.
TEST_F(Window, OpenEventRunsOnceOnTheBuiltWindowBeforeItShows) {
  EXPECT_EQ(w.opens, 1);
  EXPECT_FALSE(w.visible_at_open);
  EXPECT_EQ(w.interval_at_open, "5");
}

TEST_F(Window, Clicks) {
  const char* clickable[] = {"cb_1", "cb_2", "cb_3", "cb_4", "cb_5", "cb_6", "cb_7", "cb_8"};
  std::vector<int> want;
  for (const char* name : clickable) {
    // BM_CLICK makes the button go through a press and a release and notify its parent, without
    // the mouse or the button's place on the screen playing a part.
    SendMessageW(c(name), BM_CLICK, 0, 0);
    want.push_back(idx(name));
  }
  pump(w.hwnd());
  EXPECT_EQ(w.clicked, want);

  // Of the static texts only the last start of row 1 takes clicks.
  w.clicked.clear();
  for (const char* name : {"st_restart_1time", "st_restart_2time", "st_system_time", "st_3", "gb_2"}) {
    HWND h = c(name);
    // Sent straight to the control, past hit testing. Whether a click reaches the window then
    // depends on the control's own notification, not on what lies at that point.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  pump(w.hwnd());
  EXPECT_EQ(w.clicked, std::vector<int>{idx("st_restart_1time")});
}

// A field's modified event comes when a changed field is left, once; a text
// set from code runs nothing.
TEST_F(Window, ModifiedWhenAChangedFieldIsLeft) {
  struct Case {
    const char* field;
    std::wstring typed;
  };
  const Case cases[] = {{"sle_restart_53", L"0830"}, {"sle_file_4", L"C:\\p.exe"}, {"sle_sys_restart2", L"0300"},
                        {"sle_cha_intertime", L"7"}};
  // A button, so that taking the focus there cannot raise a modified event of its own.
  HWND elsewhere = c("cb_1");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    HWND h = c(k.field);
    w.modified.clear();
    w.modified_text.clear();
    SetFocus(h);
    // Selects the whole text so that typing replaces it: the interval's "5" becomes "7" and not
    // "57" or "75".
    SendMessageW(h, EM_SETSEL, 0, -1);
    type(h, k.typed);
    SetFocus(elsewhere);
    pump(w.hwnd());
    // An ASSERT, since the later count of one only has a meaning if leaving the field raised
    // exactly one event here.
    ASSERT_EQ(w.modified, std::vector<int>{idx(k.field)});
    EXPECT_EQ(w.modified_text, std::vector<std::string>{rt::utf8_from_wide(k.typed)});

    // Entered and left again without a change: nothing.
    SetFocus(h);
    SetFocus(elsewhere);
    // Set from code, then entered and left: nothing.
    rt::control_set_text(h, "1234");
    SetFocus(h);
    SetFocus(elsewhere);
    pump(w.hwnd());
    // Still the single event from the typing; neither of the two later visits added another.
    EXPECT_EQ(w.modified.size(), 1u);
  }
  // Leaving by Tab counts as well.
  w.modified.clear();
  HWND f = c("sle_file_1");
  SetFocus(f);
  type(f, L"x");
  press_tab(w.hwnd());
  EXPECT_EQ(GetFocus(), c("cb_1"));
  EXPECT_EQ(w.modified, std::vector<int>{idx("sle_file_1")});
}

// The field keeps the focus with its change unreported when the window closes. Destruction takes
// the focus away too, and that must not count as leaving the field.
TEST_F(Window, ClosingWithAChangedFieldRunsNoEvent) {
  HWND h = c("sle_restart_11");
  SetFocus(h);
  type(h, L"0700");
  SendMessageW(w.hwnd(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(w.hwnd(), nullptr);
  EXPECT_TRUE(w.modified.empty());
}

TEST_F(Window, RuntimeErrorInAnEventIsReported) {
  // The exception is thrown while a message is being handled. It has to end in report_error, with
  // the window and its controls still in place.
  w.throw_on_click = true;
  SendMessageW(c("cb_2"), BM_CLICK, 0, 0);
  pump(w.hwnd());
  EXPECT_EQ(w.errors, std::vector<std::string>{"click failed"});
  EXPECT_TRUE(IsWindow(w.hwnd()));
  EXPECT_EQ(w.control_count(), 85);
}

TEST_F(Window, TimerEvent) {
  const UINT_PTR id = 7;
  ASSERT_NE(SetTimer(w.hwnd(), id, 10, nullptr), 0u);
  // Waiting for two ticks shows that the timer repeats and did not fire just once.
  EXPECT_TRUE(pump_until([&] { return w.ticks >= 2; }, w.hwnd()));
  KillTimer(w.hwnd(), id);

  // A tick that fails stops its timer.
  w.ticks = 0;
  w.throw_on_timer = true;
  ASSERT_NE(SetTimer(w.hwnd(), id, 10, nullptr), 0u);
  EXPECT_TRUE(pump_until([&] { return w.ticks >= 1; }, w.hwnd()));
  // Exactly one entry, so no second tick ran after the failure.
  EXPECT_EQ(w.errors, std::vector<std::string>{"tick failed"});
  // KillTimer fails when the timer no longer exists, which shows that the failing tick has already
  // removed it.
  EXPECT_FALSE(KillTimer(w.hwnd(), id));
}

// A hook procedure takes no user data, so the list is reached through this global. Null means
// nothing is being recorded.
std::vector<HWND>* g_destroyed = nullptr;
// WH_CALLWNDPROC shows sent messages before the window procedure gets them, so the list follows
// the order in which WM_DESTROY is sent. The message is passed on in every case.
LRESULT CALLBACK note_destroy(int code, WPARAM wparam, LPARAM lparam) {
  auto* m = reinterpret_cast<CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && g_destroyed && m->message == WM_DESTROY) g_destroyed->push_back(m->hwnd);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST_F(Window, DestroyLeavesNoControls) {
  std::vector<HWND> all;
  // The handles are collected beforehand, as the window no longer gives them out once it is
  // destroyed.
  for (int i = 1; i <= 85; ++i) all.push_back(w.control(i));
  HWND main = w.hwnd();
  std::vector<HWND> destroyed;
  g_destroyed = &destroyed;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, note_destroy, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  SendMessageW(main, WM_CLOSE, 0, 0);  // the close box: no question
  UnhookWindowsHookEx(hook);
  g_destroyed = nullptr;
  // The window first, then its controls in declaration order.
  std::vector<HWND> want = {main};
  want.insert(want.end(), all.begin(), all.end());
  std::set<HWND> ours(want.begin(), want.end());
  // Other windows of the thread may be destroyed in the same span, so only the main window and its
  // controls are kept. remove_if preserves the order, and a handle recorded twice would still
  // spoil the comparison.
  destroyed.erase(std::remove_if(destroyed.begin(), destroyed.end(), [&](HWND h) { return !ours.count(h); }),
                  destroyed.end());
  EXPECT_EQ(destroyed, want);
  EXPECT_FALSE(IsWindow(main));
  for (HWND h : all) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(w.hwnd(), nullptr);
  EXPECT_EQ(w.control_count(), 0);
  // After destruction the two lookups differ: a known name gives null, while an index is out of
  // range and throws.
  EXPECT_EQ(w.control("sle_file_1"), nullptr);
  EXPECT_THROW(w.control(1), rt::RuntimeError);
  pump();
  EXPECT_TRUE(guitest::quit_seen());  // closing the window ends the application
  std::vector<HWND> left;
  // The lambda has to be a plain callback and can capture nothing, so the list travels through the
  // LPARAM. Returning TRUE continues the enumeration.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) {
        if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&left));
  EXPECT_TRUE(left.empty());
}

// One process opens the window again and again (as a self-restart does),
// and two at once do not share anything.
TEST_F(Window, OpensAgain) {
  // Values that must not survive a reopening: each open() has to start from a cleared state.
  w.state.ii_dog_cha = 7;
  w.state.is_process[3] = "C:\\x.exe";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    HWND old = w.hwnd();
    w.close();
    pump();
    EXPECT_FALSE(IsWindow(old));
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.control_count(), 85);
    EXPECT_EQ(rt::control_text(c("sle_cha_intertime")), "5");
    EXPECT_EQ(w.state.ii_dog_cha, 0);
    EXPECT_EQ(w.state.is_process[3], "");
  }
  // One opening in SetUp and three in the loop.
  EXPECT_EQ(w.opens, 4);

  // A second window on the same thread. Closing it must leave the first one's handles and texts
  // untouched.
  Recorder second;
  ASSERT_TRUE(second.open());
  EXPECT_NE(second.hwnd(), w.hwnd());
  EXPECT_NE(second.control("sle_file_1"), c("sle_file_1"));
  second.close();
  EXPECT_TRUE(IsWindow(w.hwnd()));
  EXPECT_TRUE(IsWindow(c("sle_file_1")));
  EXPECT_EQ(text_of(c("cb_111")), L"none");
}

// --- The runtime's window edge ---------------------------------------------

TEST(RtWin, Conversions) {
  const std::string utf8 = "\xE7\x9C\x8B\xE9\x97\xA8\xE7\x8B\x97 V1.0";  // 看门狗 V1.0
  EXPECT_EQ(rt::wide_from_utf8(utf8), L"\x770B\x95E8\x72D7 V1.0");
  EXPECT_EQ(rt::utf8_from_wide(rt::wide_from_utf8(utf8)), utf8);
  EXPECT_EQ(rt::wide_from_utf8(""), L"");
  EXPECT_EQ(rt::ansi_from_wide(L""), "");
  // A character of the system's code page goes to its bytes and back.
  const std::wstring local = GetACP() == 936 ? L"\x770B" : L"\x00E9";
  const std::string bytes = rt::ansi_from_wide(local);
  // Shows that the result is in the code page's bytes; returning UTF-8 would otherwise go
  // unnoticed.
  EXPECT_NE(bytes, rt::utf8_from_wide(local));
  EXPECT_EQ(rt::wide_from_ansi(bytes), local);
  EXPECT_EQ(rt::ansi_from_wide(L"C:\\a b\\p.exe"), "C:\\a b\\p.exe");
}

TEST(RtWin, ControlText) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 100, 20, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  // A limit of 0 lifts the edit's default to the largest it supports.
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  const std::wstring local = GetACP() == 936 ? L"\x770B" : L"\x00E9";
  // control_text and control_set_text work in bytes of the system code page, so the path is built
  // in that encoding; only control_set_text_utf8 takes UTF-8.
  const std::string bytes = "C:\\" + rt::ansi_from_wide(local) + "\\p.exe";

  rt::control_set_text(edit, bytes);
  EXPECT_EQ(text_of(edit), L"C:\\" + local + L"\\p.exe");
  EXPECT_EQ(rt::control_text(edit), bytes);

  rt::control_set_text_utf8(edit, "\xE4\xB8\x80\xE4\xBA\x8C");  // 一二
  EXPECT_EQ(text_of(edit), L"\x4E00\x4E8C");

  // Long enough to show a fixed buffer or a default limit by a shortened text.
  std::string big(40000, 'x');
  rt::control_set_text(edit, big);
  EXPECT_EQ(rt::control_text(edit), big);
  rt::control_set_text(edit, "");
  EXPECT_EQ(rt::control_text(edit), "");

  DestroyWindow(edit);
  // A destroyed or null handle must throw, so that it is not mistaken for an empty field, which
  // gives "" as just checked.
  EXPECT_THROW(rt::control_text(edit), rt::RuntimeError);
  EXPECT_THROW(rt::control_set_text(edit, "x"), rt::RuntimeError);
  EXPECT_THROW(rt::control_text(nullptr), rt::RuntimeError);
}

struct SeenBox {
  std::wstring title, text;
  HWND owner = nullptr;
  int count = 0;
};
// Set while boxes are to be recorded and answered. The hook procedure can reach the record only
// through a global.
SeenBox* g_box = nullptr;
HHOOK g_hook = nullptr;

// Answers a message box in place of a user. The box is caught as it is about to be activated;
// wparam then holds its handle.
LRESULT CALLBACK answer_box(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_box) {
    HWND box = reinterpret_cast<HWND>(wparam);
    wchar_t cls[32] = {};
    GetClassNameW(box, cls, 32);
    // #32770 is the system's dialog class, so the main window's activation is passed over. The
    // property marks a box already handled, since the same box can be activated more than once.
    if (std::wstring(cls) == L"#32770" && !GetPropW(box, L"seen")) {
      SetPropW(box, L"seen", reinterpret_cast<HANDLE>(1));
      g_box->title = text_of(box);
      wchar_t buf[256] = {};
      // 0xFFFF is the id a message box gives its text control.
      GetDlgItemTextW(box, 0xFFFF, buf, 256);
      g_box->text = buf;
      g_box->owner = GetWindow(box, GW_OWNER);
      ++g_box->count;
      // Posted, not sent, so that the activation can finish first and the box's own message loop
      // picks up the OK. Without an answer message_box would not return.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST(RtWin, MessageBoxOwnedByTheActiveWindow) {
  SeenBox seen;
  g_box = &seen;
  g_hook = SetWindowsHookExW(WH_CBT, answer_box, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);

  // Returns only after the hook has answered the box, so the record is complete on the next line.
  rt::message_box(L"\x9519\x8BEF", L"2500\x8F93\x5165");  // 错误, 2500输入
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.title, L"\x9519\x8BEF");
  EXPECT_EQ(seen.text, L"2500\x8F93\x5165");

  {
    WMain w;
    ASSERT_TRUE(w.open());
    pump(w.hwnd());
    SetForegroundWindow(w.hwnd());
    SetActiveWindow(w.hwnd());
    // The owner is expected to be the active window, so the check below means nothing unless
    // activation succeeded.
    ASSERT_EQ(GetActiveWindow(), w.hwnd());
    rt::message_box(L"t", L"x");
    EXPECT_EQ(seen.count, 2);
    EXPECT_EQ(seen.owner, w.hwnd());
    w.close();
  }
  // The hook comes off before the globals it reads are cleared.
  UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  g_box = nullptr;
  MSG msg;
  // This test has no fixture to clean up after it, so it takes out the WM_QUIT of its own window
  // here.
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
