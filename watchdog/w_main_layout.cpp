#include "watchdog/w_main_layout.h"

#include <algorithm>
#include <stdexcept>

namespace layout {

const WindowFrame kFrame = {"Ostrevane V1.0", 3744, 2092};

namespace {

// --- The program grid: eight rows of eight controls, 96 units apart. ---

int grid_top(int n) { return 948 + 96 * (n - 1); }

const char* const kRowNumberName[9] = {nullptr, "st_3", "st_4", "st_5", "st_6", "st_7", "st_16", "st_20", "st_21"};
const char* const kRowNumeral[9] = {nullptr, "一", "二", "三", "四", "五", "六", "七", "八"};
const int kRestartX[5] = {0, 1815, 2103, 2386, 2670};

// Tab values of the grid, per row: path, browse, restart 1 to 4. From row 3
// on the values repeat those of the row's neighbours.
const int kGridTab[9][6] = {
    {0, 0, 0, 0, 0, 0},
    {60, 70, 80, 90, 110, 120},     // row 1
    {150, 160, 170, 180, 190, 200}, // row 2
    {170, 180, 170, 180, 190, 200}, // row 3
    {190, 200, 190, 200, 210, 220}, // row 4
    {210, 220, 210, 220, 230, 240}, // row 5
    {230, 240, 230, 240, 250, 260}, // row 6
    {250, 260, 250, 260, 270, 280}, // row 7
    {270, 280, 270, 280, 290, 300}, // row 8
};

ControlRow edit(std::string name, std::string text, int x, int y, int w, int h, int points, bool underline, int limit,
                int tab) {
  return {std::move(name), Kind::sle, std::move(text), x, y, w, h, points, false, Face::arial, underline, true,
          Colour::window_text, limit, tab, true, Align::none};
}

ControlRow label(std::string name, std::string text, int x, int y, int w, int h, int points, bool underline,
                 Colour colour, Align align) {
  return {std::move(name), Kind::st, std::move(text), x, y, w, h, points, false, Face::arial, underline, false,
          colour, 0, -1, true, align};
}

// A static text that only shows values: sunken, in the active title bar's colour.
ControlRow display(std::string name, int x, int y, int w, int h, int points, bool underline) {
  return {std::move(name), Kind::st, "", x, y, w, h, points, false, Face::arial, underline, true,
          Colour::active_caption, 0, -1, true, Align::centre};
}

ControlRow button(std::string name, std::string text, int x, int y, int w, int h, int points, int tab, bool visible) {
  return {std::move(name), Kind::cb, std::move(text), x, y, w, h, points, false, Face::arial, false, false,
          Colour::none, 0, tab, visible, Align::none};
}

ControlRow group(std::string name, std::string text, int x, int y, int w, int h, int points, bool underline, int tab) {
  return {std::move(name), Kind::gb, std::move(text), x, y, w, h, points, false, Face::arial, underline, false,
          Colour::none, 0, tab, true, Align::none};
}

std::string digit(int n) { return std::string(1, static_cast<char>('0' + n)); }

ControlRow row_number(int n) {
  return label(kRowNumberName[n], kRowNumeral[n], 142, grid_top(n), 133, 88, 8, false, Colour::window_text,
               Align::right);
}
ControlRow path(int n) { return edit("sle_file_" + digit(n), "", 302, grid_top(n), 1335, 92, 10, false, 0, kGridTab[n][0]); }
ControlRow browse(int n) { return button("cb_" + digit(n), "", 1641, grid_top(n), 114, 92, 12, kGridTab[n][1], true); }
ControlRow restart(int n, int k) {
  return edit("sle_restart_" + digit(n) + digit(k), "", kRestartX[k], grid_top(n), 279, 92, 10, false, 0,
              kGridTab[n][1 + k]);
}
ControlRow last_start(int n) { return display("st_restart_" + digit(n) + "time", 2958, grid_top(n), 530, 92, 10, false); }

ControlRow& row_named(std::vector<ControlRow>& rows, const char* name) {
  for (auto& r : rows)
    if (r.name == name) return r;
  throw std::logic_error(std::string("no control ") + name);
}

std::vector<ControlRow> build() {
  std::vector<ControlRow> rows;
  rows.reserve(kControlCount);
  auto add = [&rows](ControlRow r) { rows.push_back(std::move(r)); };

  add(label("st_2", "Ostrevane V1.0", 2391, 1872, 1202, 72, 10, false, Colour::blue, Align::right));
  rows.back().face = Face::songti;
  for (int n = 8; n >= 2; --n) {
    add(last_start(n));
    for (int k = 4; k >= 1; --k) add(restart(n, k));
    add(browse(n));
    add(path(n));
  }
  add(browse(1));
  add(button("cb_111", "none", 3584, 2104, 201, 124, 12, 100, false));  // hidden, below the bottom edge
  add(row_number(8));
  add(row_number(7));
  add(label("st_19", "     上次重启时间     ", 3008, 864, 475, 84, 9, true, Colour::window_text, Align::centre));
  add(last_start(1));
  add(restart(1, 4));
  add(restart(1, 3));
  add(restart(1, 2));
  add(label("st_17", "       任务重新启动时间点：可为空      ", 1810, 864, 1143, 80, 9, true, Colour::window_text,
            Align::centre));
  add(row_number(6));
  add(edit("sle_sys_restart4", "", 1207, 456, 311, 92, 9, true, 4, 40));
  add(display("st_system_time", 2866, 456, 590, 92, 9, true));
  add(label("st_13", "      系统时间     ", 2939, 364, 448, 80, 9, true, Colour::window_text, Align::centre));
  add(label("st_12", "     上次重启动时间      ", 2318, 364, 544, 80, 9, true, Colour::window_text, Align::centre));
  add(edit("sle_sys_restart3", "", 901, 456, 311, 92, 9, true, 4, 30));
  add(edit("sle_sys_restart2", "", 590, 456, 311, 92, 9, true, 4, 20));
  add(edit("sle_sys_restart1", "", 279, 456, 311, 92, 9, true, 4, 10));
  add(restart(1, 1));
  add(label("st_10", "巡查间隔：最短5分钟，最长999分钟，检查任务列表里的程序是否在运行，如果没运行则立即启动", 274, 564,
            2418, 64, 9, false, Colour::blue, Align::left));
  add(label("st_9", "巡查间隔/分", 1595, 364, 315, 80, 9, true, Colour::window_text, Align::right));
  add(edit("sle_cha_intertime", "5", 1632, 456, 238, 92, 9, true, 3, 50));
  add(label("st_8", "    需要定时重新执行的程序：完整的路径程序名    ", 219, 864, 1545, 72, 9, true, Colour::window_text,
            Align::centre));
  add(path(1));
  for (int n = 5; n >= 1; --n) add(row_number(n));
  add(display("st_sys_lastrestart_time", 2341, 456, 485, 92, 9, true));
  add(label("st_1", "Ostrevane", 933, 56, 1829, 204, 24, false, Colour::desktop, Align::centre));
  rows.back().bold = true;
  add(group("gb_2", "", 110, 724, 3456, 1088, 8, false, 140));
  // The rule from (270, 448) to (1531, 448), 8 units thick, centred on its line.
  add({"ln_2", Kind::ln, "", 270, 444, 1261, 8, 0, false, Face::arial, false, false, Colour::window_text, 0, -1, true,
       Align::none});
  add(label("st_11", "    本看门狗的自身重新启动时间点，可以为空   ", 293, 364, 1230, 80, 9, true, Colour::window_text,
            Align::centre));
  add(group("gb_1", "看门狗自身重启设置", 192, 264, 3291, 408, 9, true, 130));

  // Four grid controls sit a few units off the rule.
  row_named(rows, "sle_file_2").y = 1040;
  row_named(rows, "sle_restart_43").y = 1232;
  row_named(rows, "sle_restart_42").x = 2107;
  row_named(rows, "sle_restart_62").x = 2098;
  return rows;
}

}  // namespace

const std::vector<ControlRow>& controls() {
  static const std::vector<ControlRow> rows = build();
  return rows;
}

int index_of(std::string_view name) {
  const auto& rows = controls();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

const ControlRow* find(std::string_view name) {
  int i = index_of(name);
  return i ? &controls()[static_cast<std::size_t>(i) - 1] : nullptr;
}

bool takes_focus(const ControlRow& row) {
  return row.visible && row.tab >= 0 && (row.kind == Kind::sle || row.kind == Kind::cb);
}

std::vector<int> tab_order() {
  const auto& rows = controls();
  std::vector<int> order;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& r = rows[i];
    if (r.tab >= 0 && (r.kind == Kind::sle || r.kind == Kind::cb)) order.push_back(static_cast<int>(i) + 1);
  }
  std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
    const ControlRow& ra = rows[static_cast<std::size_t>(a) - 1];
    const ControlRow& rb = rows[static_cast<std::size_t>(b) - 1];
    if (ra.tab != rb.tab) return ra.tab < rb.tab;
    if (ra.y != rb.y) return ra.y < rb.y;
    return ra.x < rb.x;
  });
  return order;
}

}  // namespace layout
