/*
 * Builds the rows of the main window's controls once and answers lookups by name and by tab order.
 * Small makers fill in what each kind of control has in common, and the grid's makers take a row
 * number and work out names, positions and tab values from it. build() appends the rows in
 * declaration order, shifts four of them and checks the result against names::kControls. That
 * check carries the rest: find() turns a name's index in that table straight into a row's
 * position, without looking at the row.
 */
#include "watchdog/w_main_layout.h"

#include <algorithm>
#include <stdexcept>

#include "watchdog/w_main_texts.h"

namespace layout {

const WindowFrame kFrame = {texts::kTitle, 3744, 2092};

namespace {

// --- The program grid: eight rows of eight controls, 96 units apart. ---

int grid_top(int n) { return 948 + 96 * (n - 1); }

using names::kPrograms;
using names::kSlots;

// Row n's numeral label; [0] empty.
constexpr const char* kRowNumberName[kPrograms + 1] = {
    nullptr,                    names::control("st_3"),  names::control("st_4"),  names::control("st_5"),
    names::control("st_6"),     names::control("st_7"),  names::control("st_16"), names::control("st_20"),
    names::control("st_21")};
// Restart slot k's column; [0] unused.
const int kRestartX[kSlots + 1] = {0, 1815, 2103, 2386, 2670};

// Tab values of the grid, per row: path, browse, restart 1 to 4. From row 3
// on the values repeat those of the row's neighbours.
const int kGridTab[kPrograms + 1][2 + kSlots] = {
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
  // The values go by position in the order of ControlRow's fields, here and in the other makers,
  // so a field added to the struct has to be added at the same place in each of them.
  return {std::move(name), Kind::sle, std::move(text), x, y, w, h, points, false, Face::arial, underline, true,
          Colour::window_text, limit, tab, true, Align::none};
}

// Tab value -1 keeps a label out of both takes_focus() and tab_order().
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

// A group box carries a tab value too, but takes_focus() and tab_order() pass it over by its kind.
ControlRow group(std::string name, std::string text, int x, int y, int w, int h, int points, bool underline, int tab) {
  return {std::move(name), Kind::gb, std::move(text), x, y, w, h, points, false, Face::arial, underline, false,
          Colour::none, 0, tab, true, Align::none};
}

// Row 8 sits at 948 + 96 * 7 = 1620. The grid's fields are 92 high, which leaves 4 units between
// rows.
ControlRow row_number(int n) {
  return label(kRowNumberName[n], texts::kRowNumeral[static_cast<std::size_t>(n)], 142, grid_top(n), 133, 88, 8, false,
               Colour::window_text, Align::right);
}
ControlRow path(int n) {
  return edit(names::program_row(n).path, "", 302, grid_top(n), 1335, 92, 10, false, 0, kGridTab[n][0]);
}
ControlRow browse(int n) {
  return button(names::program_row(n).browse, "", 1641, grid_top(n), 114, 92, 12, kGridTab[n][1], true);
}
// Columns 0 and 1 of kGridTab are the path and the browse button, so slot k is column 1 + k: row
// 1, slot 4 reads column 5, which is 120.
ControlRow restart(int n, int k) {
  return edit(names::program_row(n).restart[static_cast<std::size_t>(k)], "", kRestartX[k], grid_top(n), 279, 92, 10,
              false, 0, kGridTab[n][1 + k]);
}
ControlRow last_start(int n) {
  return display(names::program_row(n).last_start, 2958, grid_top(n), 530, 92, 10, false);
}
// The reference points into the vector and is good only until a row is added, so build() calls
// this after its last add.
ControlRow& row_named(std::vector<ControlRow>& rows, const char* name) {
  for (auto& r : rows)
    if (r.name == name) return r;
  throw std::logic_error(std::string("no control ") + name);
}

std::vector<ControlRow> build() {
  std::vector<ControlRow> rows;
  rows.reserve(kControlCount);
  auto add = [&rows](ControlRow r) { rows.push_back(std::move(r)); };

  add(label("st_2", texts::kTitle, 2391, 1872, 1202, 72, 10, false, Colour::blue, Align::right));
  // rows.back() is the row just added; this line has to stay directly behind its add.
  rows.back().face = Face::songti;
  // Seven controls for each of rows 8 to 2 make 49 rows after st_2, so row 1's browse button
  // becomes entry 51. Row 1's other controls follow further down, scattered among the headings.
  for (int n = 8; n >= 2; --n) {
    add(last_start(n));
    for (int k = 4; k >= 1; --k) add(restart(n, k));
    add(browse(n));
    add(path(n));
  }
  add(browse(1));
  // Tab value 100 lies between row 1's restart slots 2 (90) and 3 (110). tab_order() lists the
  // button there, while takes_focus() refuses it because it is not visible.
  add(button(names::cb_111, texts::kHiddenButton, 3584, 2104, 201, 124, 12, 100, false));  // hidden, below the bottom edge
  add(row_number(8));
  add(row_number(7));
  add(label("st_19", texts::kLastStartHeading, 3008, 864, 475, 84, 9, true, Colour::window_text, Align::centre));
  add(last_start(1));
  add(restart(1, 4));
  add(restart(1, 3));
  add(restart(1, 2));
  add(label("st_17", texts::kRestartHeading, 1810, 864, 1143, 80, 9, true, Colour::window_text,
            Align::centre));
  add(row_number(6));
  // The own restart fields are declared from slot 4 down to 1, but their tab values 40 to 10 make
  // the tab key go from left to right.
  add(edit(names::kOwnRestart[4], "", 1207, 456, 311, 92, 9, true, 4, 40));
  add(display(names::st_system_time, 2866, 456, 590, 92, 9, true));
  add(label("st_13", texts::kSystemTime, 2939, 364, 448, 80, 9, true, Colour::window_text, Align::centre));
  add(label("st_12", texts::kLastOwnRestart, 2318, 364, 544, 80, 9, true, Colour::window_text, Align::centre));
  add(edit(names::kOwnRestart[3], "", 901, 456, 311, 92, 9, true, 4, 30));
  add(edit(names::kOwnRestart[2], "", 590, 456, 311, 92, 9, true, 4, 20));
  add(edit(names::kOwnRestart[1], "", 279, 456, 311, 92, 9, true, 4, 10));
  add(restart(1, 1));
  add(label("st_10", texts::kIntervalHelp, 274, 564,
            2418, 64, 9, false, Colour::blue, Align::left));
  add(label("st_9", texts::kInterval, 1595, 364, 315, 80, 9, true, Colour::window_text, Align::right));
  // The limit of three characters fits the largest interval the scripts accept, 999. The "5" shows
  // only until the loading puts the stored text in its place.
  add(edit(names::sle_cha_intertime, "5", 1632, 456, 238, 92, 9, true, 3, 50));
  add(label("st_8", texts::kProgramsHeading, 219, 864, 1545, 72, 9, true, Colour::window_text,
            Align::centre));
  add(path(1));
  for (int n = 5; n >= 1; --n) add(row_number(n));
  add(display(names::st_sys_lastrestart_time, 2341, 456, 485, 92, 9, true));
  add(label("st_1", texts::kProduct, 933, 56, 1829, 204, 24, false, Colour::desktop, Align::centre));
  rows.back().bold = true;
  add(group("gb_2", "", 110, 724, 3456, 1088, 8, false, 140));
  // The rule from (270, 448) to (1531, 448), 8 units thick, centred on its line.
  add({"ln_2", Kind::ln, "", 270, 444, 1261, 8, 0, false, Face::arial, false, false, Colour::window_text, 0, -1, true,
       Align::none});
  add(label("st_11", texts::kOwnRestartTimes, 293, 364, 1230, 80, 9, true, Colour::window_text,
            Align::centre));
  add(group("gb_1", texts::kOwnRestartGroup, 192, 264, 3291, 408, 9, true, 130));

  // Four grid controls sit a few units off the rule.
  row_named(rows, names::program_row(2).path).y = 1040;
  // Row 4's top is 948 + 96 * 3 = 1236, so this field stands 4 units higher than its neighbours.
  row_named(rows, names::program_row(4).restart[3]).y = 1232;
  row_named(rows, names::program_row(4).restart[2]).x = 2107;
  row_named(rows, names::program_row(6).restart[2]).x = 2098;

  // The names the code reaches the controls by are the rows' own.
  if (rows.size() != names::kControls.size()) throw std::logic_error("the layout has not 85 controls");
  // The sizes are known to be equal here, so both indexes stay in range. A row out of its place
  // would make find() hand out another control's row.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name != names::kControls[i]) throw std::logic_error("control " + rows[i].name + " out of its place");
  return rows;
}

}  // namespace

const std::vector<ControlRow>& controls() {
  // Built at the first call and kept until the program ends, so pointers from find() stay good.
  // When build() throws, nothing is kept and the next call builds again.
  static const std::vector<ControlRow> rows = build();
  return rows;
}

const ControlRow* find(std::string_view name) {
  int i = index_of(name);
  // The index counts from 1: "st_2" gives 1 and so row [0]. An unknown name gives 0 and returns
  // null without touching the rows.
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
  // Tab values repeat within the grid, so position decides between equals. Value 170 belongs to
  // three controls: row 2's slot 1 comes first (y 1044), then row 3's path (y 1140, x 302), then
  // row 3's slot 1 (y 1140, x 1815).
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
