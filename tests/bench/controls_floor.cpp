// The floor under the watchdog's start-up: a window of the same frame with
// the same 85 controls, their texts and their fonts, created and shown, but
// without settings, scripts or timer. What the watchdog needs beyond this is
// its own work.
#include <windows.h>

#include <string>
#include <vector>

#include "watchdog/w_main_layout.h"

namespace {

int g_dpi_x = 96;
int g_dpi_y = 96;
int px_x(int units) { return MulDiv(units, g_dpi_x, 336); }
int px_y(int units) { return MulDiv(units, g_dpi_y, 384); }

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

bool has_non_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

int CALLBACK font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The same choice of a face with Chinese glyphs as the window makes.
std::wstring pick_cjk_face(HDC dc) {
  static const wchar_t* const candidates[] = {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei"};
  for (const wchar_t* face : candidates) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, font_found, reinterpret_cast<LPARAM>(&found), 0);
    if (found) return face;
  }
  return std::wstring();
}

struct Font {
  std::wstring face;
  int charset, points;
  bool bold, underline;
  HFONT font;
};
std::vector<Font> g_fonts;

HFONT font_for(const layout::ControlRow& row, const std::wstring& cjk_face) {
  std::wstring face = L"Arial";
  int charset = ANSI_CHARSET;
  BYTE pitch = VARIABLE_PITCH | FF_SWISS;
  if (row.face == layout::Face::songti) {
    face = L"\x5B8B\x4F53";
    charset = GB2312_CHARSET;
    pitch = VARIABLE_PITCH;
  } else if (has_non_ascii(row.text) && !cjk_face.empty()) {
    face = cjk_face;
    charset = DEFAULT_CHARSET;
    pitch = VARIABLE_PITCH;
  }
  for (const Font& f : g_fonts)
    if (f.face == face && f.charset == charset && f.points == row.points && f.bold == row.bold &&
        f.underline == row.underline)
      return f.font;
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(row.points, g_dpi_y, 72);
  lf.lfWeight = row.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = row.underline ? TRUE : FALSE;
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfPitchAndFamily = pitch;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  if (font) g_fonts.push_back({face, charset, row.points, row.bold, row.underline, font});
  return font;
}

void create_controls(HWND parent, const std::wstring& cjk_face) {
  const auto& rows = layout::controls();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const layout::ControlRow& row = rows[i];
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0);
    switch (row.kind) {
      case layout::Kind::sle:
        cls = L"EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
        break;
      case layout::Kind::st:
        style |= SS_NOPREFIX | (row.align == layout::Align::centre  ? SS_CENTER
                                : row.align == layout::Align::right ? SS_RIGHT
                                                                    : SS_LEFT);
        if (row.sunken) style |= SS_CENTERIMAGE;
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
        style |= SS_LEFT;
        break;
    }
    HWND h = CreateWindowExW(row.sunken ? WS_EX_CLIENTEDGE : 0, cls, wide(row.text).c_str(), style, px_x(row.x),
                             px_y(row.y), px_x(row.width), px_y(row.height), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(1001 + i)), GetModuleHandleW(nullptr),
                             nullptr);
    if (!h) continue;
    if (row.kind != layout::Kind::ln) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_for(row, cjk_face)), FALSE);
    if (row.kind == layout::Kind::sle) SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(row.limit), 0);
  }
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = L"OstrControlsFloor";
  RegisterClassExW(&wc);

  HDC screen = GetDC(nullptr);
  g_dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
  g_dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
  const std::wstring cjk_face = pick_cjk_face(screen);
  ReleaseDC(nullptr, screen);

  const int width = px_x(layout::kFrame.width);
  const int height = px_y(layout::kFrame.height);
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, wc.lpszClassName, L"Ostrevane floor",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME, 0, 0, width,
                              height, nullptr, nullptr, instance, nullptr);
  create_controls(hwnd, cjk_face);
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(hwnd, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (const Font& f : g_fonts) DeleteObject(f.font);
  return 0;
}
