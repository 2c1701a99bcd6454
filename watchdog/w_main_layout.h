#pragma once
// The main window's frame and its 85 controls as data: one row per control,
// in declaration order (the order of creation, of the window's control list
// and of destruction). Positions and sizes are window units measured from
// the top left corner of the client area; texts are UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/w_main_names.h"

namespace layout {

enum class Kind { sle, st, cb, gb, ln };  // edit, static text, button, group box, line
enum class Face { arial, songti };          // Arial (ANSI) / 宋体 (GB2312)
enum class Colour { none, window_text, active_caption, desktop, blue };
enum class Align { none, left, centre, right };

struct ControlRow {
  std::string name;
  Kind kind;
  std::string text;  // at creation, exact
  int x, y, width, height;
  int points;  // text size; 0 for the line
  bool bold;
  Face face;
  bool underline;
  bool sunken;    // lowered 3-D border
  Colour colour;  // text colour; for the line, its fill
  int limit;      // most characters an edit takes; 0: no limit
  int tab;        // tab value; -1: none
  bool visible;
  Align align;    // static texts only
};

struct WindowFrame {
  const char* title;
  int width, height;  // outer size, window units
};
extern const WindowFrame kFrame;

constexpr int kControlCount = names::kControlCount;

// All 85 rows in declaration order; entry 1 of the control list is [0].
const std::vector<ControlRow>& controls();
// 1-based declaration index of the control of that name; 0 when none.
constexpr int index_of(std::string_view name) { return names::index_of(name); }
// The row of that name; null when none.
const ControlRow* find(std::string_view name);

// Does the control take keyboard focus (an edit or a visible button)?
bool takes_focus(const ControlRow& row);
// Declaration indices of every edit and button that carries a tab value
// (the hidden one included), by ascending tab value; equal values go in
// reading order (top to bottom, then left to right).
std::vector<int> tab_order();

}  // namespace layout
