/*
 * Builds a Win32 window from the layout table and turns its messages into a handful of virtual
 * events. open() registers the class, creates the hidden window, builds the controls, runs the
 * open event and then shows the result. Messages reach window_proc, which finds the object through
 * the window's user data and passes them to handle(); control notifications go on through notify()
 * to the field and click events. hwnd_ is set at WM_NCCREATE and cleared at WM_NCDESTROY, so a
 * null hwnd_ means the window is closed. closing_ must be set before the window is destroyed,
 * because losing focus on the way out would otherwise finish a field's edit.
 */
#include "watchdog/w_main.h"

#include <stdexcept>

#include "runtime/rt_error.h"
#include "runtime/rt_win.h"

namespace {

const wchar_t kClassName[] = L"OstrevaneMain";
// The offset keeps the ids clear of IDOK (1), which the dialog navigation sends for Enter. Control
// 5 has id 1005, and index_of subtracts the same offset to get 5 back.
const int kFirstId = 1000;  // a control's id is 1000 + its declaration index

// The static texts that have a clicked script.
bool takes_clicks(const layout::ControlRow& row) { return row.name == names::program_row(1).last_start; }

bool has_non_ascii(const std::string& s) {
  // The bytes are read as unsigned: where plain char is signed, a byte such as 0xE5 would be
  // negative and fail the comparison.
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

bool register_class(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  // The system's application icon and arrow (IDI_APPLICATION, IDC_ARROW).
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // A class background may be a system colour index plus one; the addition keeps index 0 apart
  // from a null brush. colour_static uses the same colour, so the labels blend into the window.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc)) return true;
  // The class outlives the window, so a second opening finds it registered already; that counts as
  // success.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Called for a font that matches the requested face: one call is proof enough, so it sets the
// caller's flag and returns 0 to stop the enumeration.
int CALLBACK font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// "Arial" has no Chinese glyphs: the labels take the first of these faces
// that is installed, else the face the layout names.
std::wstring pick_cjk_face(HDC dc) {
  static const wchar_t* const candidates[] = {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei"};
  for (const wchar_t* face : candidates) {
    LOGFONTW lf{};
    // With this character set and a face name, the enumeration covers that face in whatever
    // character sets it has.
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, font_found, reinterpret_cast<LPARAM>(&found), 0);
    if (found) return face;
  }
  // Empty means that no candidate is installed; font_for then stays with the layout's face.
  return std::wstring();
}

// The screen's device context, released when it goes out of scope.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  // A copy would release the same device context a second time.
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

COLORREF colour_of(layout::Colour c) {
  switch (c) {
    case layout::Colour::active_caption: return GetSysColor(COLOR_ACTIVECAPTION);
    case layout::Colour::desktop: return GetSysColor(COLOR_DESKTOP);
    case layout::Colour::blue: return RGB(0, 0, 255);
    case layout::Colour::window_text:
    case layout::Colour::none: break;
  }
  return GetSysColor(COLOR_WINDOWTEXT);
}

}  // namespace

WMain::WMain() = default;

// Destroying the window here lets WM_DESTROY and WM_NCDESTROY arrive while the members still
// exist. Any derived part of the object is already gone by now, and closing_ keeps field and click
// events from running.
WMain::~WMain() {
  if (hwnd_) {
    closing_ = true;
    DestroyWindow(hwnd_);
  }
  release_fonts();
}

bool WMain::open() {
  if (hwnd_) return true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!register_class(instance, &WMain::window_proc)) return false;

  // Reset before the window is created, because messages already reach handle() while
  // CreateWindowExW runs.
  state = WMainState{};
  closing_ = false;
  last_focus_ = nullptr;
  {
    const ScreenDC screen;
    dpi_x_ = GetDeviceCaps(screen.get(), LOGPIXELSX);
    dpi_y_ = GetDeviceCaps(screen.get(), LOGPIXELSY);
    cjk_face_ = pick_cjk_face(screen.get());
  }
  // Covers a screen context that could not be had or gives no resolution; a zero here would shrink
  // every size to nothing.
  if (dpi_x_ <= 0) dpi_x_ = 96;
  if (dpi_y_ <= 0) dpi_y_ = 96;

  // Layout units depend on the resolution: at 96 dpi, 700 units across give 700 * 96 / 336 = 200
  // pixels, and 800 units down give 800 * 96 / 384 = 200.
  const int width = px_x(layout::kFrame.width);
  const int height = px_y(layout::kFrame.height);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
  // The last argument hands this object to window_proc at WM_NCCREATE. The style lacks WS_VISIBLE,
  // so nothing shows while the controls are built and the open event runs.
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, rt::wide_from_utf8(layout::kFrame.title).c_str(), style,
                              0, 0, width, height, nullptr, nullptr, instance, this);
  if (!hwnd) return false;

  try {
    ev_create();
  } catch (const std::exception& e) {
    // A control failed to be created. The error is shown first, then close() takes down the window
    // with the controls built so far.
    report_error(e);
    close();
    return false;
  }

  // An error in the open event is reported but does not stop the opening; the window is still
  // shown unless the event closed it.
  run_event([this] { ev_open(); });
  if (!hwnd_) return false;  // the open event closed the window

  // Centred; the title bar stays on a screen smaller than the window.
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  // On a screen 1920 pixels wide, a window of 1000 starts at x = 460; on one of 800 the result is
  // -100, which becomes 0.
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  return true;
}

void WMain::close() {
  if (!hwnd_) return;
  // Set first: DestroyWindow sends its messages before it returns, and notify() must already
  // ignore them. By the time it returns, WM_NCDESTROY has cleared hwnd_.
  closing_ = true;
  DestroyWindow(hwnd_);
}

HWND WMain::control(int index) const {
  // The list is empty before the create event ends and after the destroy event, so any index is an
  // error then.
  if (index < 1 || index > control_count())
    throw rt::RuntimeError("control index " + std::to_string(index) + " out of range 1 to " +
                           std::to_string(control_count()));
  return control_[static_cast<std::size_t>(index) - 1];
}

HWND WMain::control(std::string_view name) const {
  int index = layout::index_of(name);
  if (!index) throw rt::RuntimeError("no control named " + std::string(name));
  // Reads the member array rather than the list, so a control can be looked up by name as soon as
  // it is built.
  return member_[static_cast<std::size_t>(index) - 1];
}

int WMain::index_of(HWND control) const {
  if (!control) return 0;
  int index = GetDlgCtrlID(control) - kFirstId;
  if (index < 1 || index > layout::kControlCount) return 0;
  // The id alone proves nothing, as another window's control may carry the same number; the handle
  // must match too. A control still being created is not yet stored, so its early notifications
  // give 0.
  return member_[static_cast<std::size_t>(index) - 1] == control ? index : 0;
}

// --- Create and destroy ---------------------------------------------------

void WMain::ev_create() {
  const auto& rows = layout::controls();
  for (int i = 1; i <= layout::kControlCount; ++i) {
    const layout::ControlRow& row = rows[static_cast<std::size_t>(i) - 1];
    HWND h = create_control(i, row);
    if (!h) throw rt::RuntimeError("the control " + row.name + " cannot be created");
    member_[static_cast<std::size_t>(i) - 1] = h;
  }
  // Filled in one go after the last control, so a create event that fails midway leaves the list
  // empty.
  control_.assign(member_.begin(), member_.end());
  arrange_z_order();
}

HWND WMain::create_control(int index, const layout::ControlRow& row) {
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  if (row.visible) style |= WS_VISIBLE;
  switch (row.kind) {
    case layout::Kind::sle:
      cls = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
      break;
    case layout::Kind::st:
      // Without this an "&" in a text would vanish and underline the character after it.
      style |= SS_NOPREFIX;
      style |= row.align == layout::Align::centre ? SS_CENTER : row.align == layout::Align::right ? SS_RIGHT : SS_LEFT;
      // A static control reports clicks to its parent only with this style.
      if (takes_clicks(row)) style |= SS_NOTIFY;
      if (row.sunken) style |= SS_CENTERIMAGE;  // a box of one value: its line in the middle
      break;
    case layout::Kind::cb:
      cls = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case layout::Kind::gb:
      cls = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case layout::Kind::ln:
      // An empty static whose background, the window-text colour, is the line.
      style |= SS_LEFT;
      break;
  }
  if (row.sunken) ex |= WS_EX_CLIENTEDGE;

  HWND h = CreateWindowExW(ex, cls, rt::wide_from_utf8(row.text).c_str(), style, px_x(row.x), px_y(row.y),
                           px_x(row.width), px_y(row.height), hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + index)), GetModuleHandleW(nullptr),
                           nullptr);
  if (!h) return nullptr;
  if (row.kind != layout::Kind::ln) {
    HFONT font = font_for(row);
    // If no font could be made, the control keeps the system's default font. No redraw is asked
    // for, as the window is still hidden.
    if (font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // 0 lifts the edit's default limit, so long paths fit and scroll.
  if (row.kind == layout::Kind::sle) SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(row.limit), 0);
  return h;
}

// Tab moves focus in z-order: the fields and buttons go on top by tab value,
// the static texts under them, the line and the group boxes at the bottom.
void WMain::arrange_z_order() {
  std::vector<HWND> order;
  // Tab order holds declaration indexes from 1, while the loop below counts table rows from 0.
  for (int i : layout::tab_order()) order.push_back(member_[static_cast<std::size_t>(i) - 1]);
  const auto& rows = layout::controls();
  for (layout::Kind k : {layout::Kind::st, layout::Kind::ln, layout::Kind::gb})
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].kind == k) order.push_back(member_[i]);
  HWND after = HWND_TOP;
  for (HWND h : order) {
    // Places the control directly behind the previous one, so the vector's first entry ends on top
    // and its last at the bottom.
    SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = h;
  }
}

void WMain::ev_destroy() {
  closing_ = true;
  for (std::size_t i = 0; i < member_.size(); ++i) {
    HWND h = member_[i];
    if (!h) continue;
    if (IsWindow(h) && !DestroyWindow(h)) break;
    member_[i] = nullptr;
  }
  control_.clear();
  // A control does not own the font it was given, so the fonts are released here, after the loop
  // over the controls that draw with them.
  release_fonts();
}

// --- Fonts ----------------------------------------------------------------

HFONT WMain::font_for(const layout::ControlRow& row) {
  std::wstring face = L"Arial";
  int charset = ANSI_CHARSET;
  BYTE pitch = VARIABLE_PITCH | FF_SWISS;
  if (row.face == layout::Face::songti) {
    face = L"\x5B8B\x4F53";  // 宋体
    charset = GB2312_CHARSET;
    pitch = VARIABLE_PITCH;
  } else if (has_non_ascii(row.text) && !cjk_face_.empty()) {
    face = cjk_face_;
    charset = DEFAULT_CHARSET;
    pitch = VARIABLE_PITCH;
  }
  // Controls with the same face, character set, size and style share one font. The handle stays
  // owned by fonts_, so callers must not delete it.
  for (const OwnedFont& f : fonts_)
    if (f.face == face && f.charset == charset && f.points == row.points && f.bold == row.bold &&
        f.underline == row.underline)
      return f.font.get();

  LOGFONTW lf{};
  // A negative height asks for the height of the characters without the internal leading: 9 points
  // at 96 dpi give -(9 * 96 / 72) = -12.
  lf.lfHeight = -MulDiv(row.points, dpi_y_, 72);
  lf.lfWeight = row.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = row.underline ? TRUE : FALSE;
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = pitch;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  if (font) fonts_.push_back({face, charset, row.points, row.bold, row.underline, ScopedFont(font)});
  return font;
}

void WMain::release_fonts() { fonts_.clear(); }

// --- Messages -------------------------------------------------------------

LRESULT CALLBACK WMain::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WMain* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<WMain*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Stored here rather than from CreateWindowExW's result, because handle() needs it for
    // messages that arrive before that call returns.
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<WMain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // No object is attached before WM_NCCREATE or after WM_NCDESTROY; such messages get the default
  // handling.
  if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return self->handle(msg, wparam, lparam);
}

LRESULT WMain::handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  // A local copy, because an event may close the window and clear hwnd_ while this call is still
  // running.
  HWND hwnd = hwnd_;
  switch (msg) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lparam);
      if (!from && LOWORD(wparam) == IDOK) {
        // Enter in a field (the dialog navigation turns it into IDOK)
        // finishes its edit as leaving it would.
        int focused = index_of(GetFocus());
        // notify() runs the event only if the field was changed, and clears that mark, so leaving
        // the field afterwards does not run it again. On a button this code does nothing.
        if (focused) notify(focused, EN_KILLFOCUS);
        return 0;
      }
      int index = index_of(from);
      if (index && LOWORD(wparam) == kFirstId + index) notify(index, HIWORD(wparam));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      return colour_static(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_TIMER:
      try {
        ev_timer();
      } catch (const std::exception& e) {
        // No further ticks after an error, not even while its box is open.
        KillTimer(hwnd, wparam);
        report_error(e);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered because activating the window again gives the focus to the window itself, and
        // WM_SETFOCUS below passes it back to this control.
        if (focus && IsChild(hwnd, focus)) last_focus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // The window itself never keeps the focus: its last field, or the first.
      HWND target = last_focus_;
      if (!target || !IsWindow(target) || !IsChild(hwnd, target) || !IsWindowVisible(target) ||
          !IsWindowEnabled(target))
        target = first_focus();
      if (target) SetFocus(target);
      return 0;
    }
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY:
      ev_destroy();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // The default handling comes first, while the window is still attached to this object;
      // clearing hwnd_ comes last and marks the window as closed.
      LRESULT r = DefWindowProcW(hwnd, msg, wparam, lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      member_.fill(nullptr);
      control_.clear();
      release_fonts();
      last_focus_ = nullptr;
      hwnd_ = nullptr;
      return r;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void WMain::notify(int index, UINT code) {
  if (closing_) return;
  const layout::ControlRow& row = layout::controls()[static_cast<std::size_t>(index) - 1];
  HWND h = member_[static_cast<std::size_t>(index) - 1];
  // The kind has to be checked before the code: BN_CLICKED and STN_CLICKED are both 0, so the
  // number alone does not tell what happened.
  switch (row.kind) {
    case layout::Kind::sle:
      // Leaving a changed field finishes its edit; a text set from code
      // leaves the edit unmodified.
      if (code == EN_KILLFOCUS && SendMessageW(h, EM_GETMODIFY, 0, 0)) {
        // Cleared before the event runs: if the event opens a message box, the loss of focus must
        // not start the same event again.
        SendMessageW(h, EM_SETMODIFY, FALSE, 0);
        run_event([this, index] { ev_modified(index); });
      }
      break;
    case layout::Kind::cb:
      if (code == BN_CLICKED) run_event([this, index] { ev_clicked(index); });
      break;
    case layout::Kind::st:
      if (code == STN_CLICKED && takes_clicks(row)) run_event([this, index] { ev_clicked(index); });
      break;
    case layout::Kind::gb:
    case layout::Kind::ln:
      break;
  }
}

LRESULT WMain::colour_static(HDC dc, HWND control) {
  int index = index_of(control);
  if (!index) return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(control));
  const layout::ControlRow& row = layout::controls()[static_cast<std::size_t>(index) - 1];
  // The returned brush fills the control, which makes the empty static a solid line. System
  // brushes belong to Windows and must not be deleted.
  if (row.kind == layout::Kind::ln) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOWTEXT));
  SetTextColor(dc, colour_of(row.colour));
  // The background behind the letters must equal the brush returned below, or the text would stand
  // in a box of another colour.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Walks the tab order and takes the first control that the layout lets have the focus; null when
// there is none, and WM_SETFOCUS then moves nothing.
HWND WMain::first_focus() const {
  const auto& rows = layout::controls();
  for (int i : layout::tab_order())
    if (layout::takes_focus(rows[static_cast<std::size_t>(i) - 1])) return member_[static_cast<std::size_t>(i) - 1];
  return nullptr;
}

template <typename Event>
void WMain::run_event(Event event) {
  // Events are called from inside the window procedure, and an exception must not travel through
  // Windows' own frames. It ends the event, not the window; anything not derived from
  // std::exception is not caught here.
  try {
    event();
  } catch (const std::exception& e) {
    report_error(e);
  }
}

void WMain::report_error(const std::exception& e) {
  // The title is UTF-8 text from the layout while the error's text is in the ANSI code page, hence
  // two different conversions.
  rt::message_box(rt::wide_from_utf8(layout::kFrame.title), rt::wide_from_ansi(e.what()));
}

// --- Events that the rest of the program fills -----------------------------

void WMain::ev_open() {}
void WMain::ev_timer() {}
// The index counts from 1 in declaration order, as control(int) expects it.
void WMain::ev_modified(int /*index*/) {}
void WMain::ev_clicked(int /*index*/) {}
