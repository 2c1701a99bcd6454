// The main window's layout table: the data later code and the window rely on.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "watchdog/w_main_layout.h"

namespace {

using layout::Kind;

// Looks a row up by name and throws when it is missing, so the tests can read fields without
// testing for null. GoogleTest reports the exception as a failure of that one test and goes on to
// the next.
const layout::ControlRow& row(const char* name) {
  const layout::ControlRow* r = layout::find(name);
  if (!r) throw std::runtime_error(std::string("missing ") + name);
  return *r;
}

TEST(Layout, DeclarationOrder) {
  // The order is part of what is tested, since a control's place here is its number: "st_2" is 1
  // and "gb_1", at the end, is 85. Moving or inserting a row renumbers the rows after it.
  const std::vector<std::string> expected = {
      "st_2",
      "st_restart_8time", "sle_restart_84", "sle_restart_83", "sle_restart_82", "sle_restart_81", "cb_8", "sle_file_8",
      "st_restart_7time", "sle_restart_74", "sle_restart_73", "sle_restart_72", "sle_restart_71", "cb_7", "sle_file_7",
      "st_restart_6time", "sle_restart_64", "sle_restart_63", "sle_restart_62", "sle_restart_61", "cb_6", "sle_file_6",
      "st_restart_5time", "sle_restart_54", "sle_restart_53", "sle_restart_52", "sle_restart_51", "cb_5", "sle_file_5",
      "st_restart_4time", "sle_restart_44", "sle_restart_43", "sle_restart_42", "sle_restart_41", "cb_4", "sle_file_4",
      "st_restart_3time", "sle_restart_34", "sle_restart_33", "sle_restart_32", "sle_restart_31", "cb_3", "sle_file_3",
      "st_restart_2time", "sle_restart_24", "sle_restart_23", "sle_restart_22", "sle_restart_21", "cb_2", "sle_file_2",
      "cb_1", "cb_111", "st_21", "st_20", "st_19", "st_restart_1time", "sle_restart_14", "sle_restart_13",
      "sle_restart_12", "st_17", "st_16", "sle_sys_restart4", "st_system_time", "st_13", "st_12", "sle_sys_restart3",
      "sle_sys_restart2", "sle_sys_restart1", "sle_restart_11", "st_10", "st_9", "sle_cha_intertime", "st_8",
      "sle_file_1", "st_7", "st_6", "st_5", "st_4", "st_3", "st_sys_lastrestart_time", "st_1", "gb_2", "ln_2", "st_11",
      "gb_1"};
  const auto& rows = layout::controls();
  // A wrong count ends the test here, before the loop can index past the end of the expected list.
  ASSERT_EQ(rows.size(), expected.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i]) << "entry " << i + 1;
    // insert() reports false for a name already seen. A lookup by name gives one answer, so the
    // second of two equal names could not be told from the first.
    EXPECT_TRUE(seen.insert(rows[i].name).second) << rows[i].name << " twice";
    // Numbers count from 1, so loop index 0 must come back as 1. That leaves 0 free to mean "no
    // such control", as the check after the loop shows.
    EXPECT_EQ(layout::index_of(rows[i].name), static_cast<int>(i) + 1);
  }
  // The grid stops at row 8, and "st_14" falls in a gap of the st numbers, so both names look
  // plausible without being in the table.
  EXPECT_EQ(layout::index_of("sle_file_9"), 0);
  EXPECT_EQ(layout::find("st_14"), nullptr);
}

TEST(Layout, KindsFollowTheNames) {
  // The counts add up to the 85 rows of the declaration order. The 45 edits, for example, are 8
  // files, 32 restart times, 4 times of the watchdog itself and 1 interval.
  const std::map<Kind, std::pair<std::string, int>> kinds = {
      {Kind::sle, {"sle_", 45}}, {Kind::st, {"st_", 28}}, {Kind::cb, {"cb_", 9}}, {Kind::gb, {"gb_", 2}},
      {Kind::ln, {"ln_", 1}}};
  std::map<Kind, int> counted;
  for (const auto& r : layout::controls()) {
    ++counted[r.kind];
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the name has the prefix. A kind that is not in the map makes at() throw, which fails
    // the test.
    EXPECT_EQ(r.name.rfind(kinds.at(r.kind).first, 0), 0u) << r.name;
  }
  // Indexing counted with a kind that never turned up gives 0, so a kind missing from the table
  // shows as a wrong count.
  for (const auto& [kind, expect] : kinds) EXPECT_EQ(counted[kind], expect.second) << expect.first;
}

// Every grid control sits on its row's line and in its column, except four
// that sit a few units off.
TEST(Layout, ProgramGrid) {
  // The names of these labels don't follow their row, so the position in this array ties them to
  // it: "st_16" is sixth and must show the sixth numeral.
  const char* row_numbers[] = {"st_3", "st_4", "st_5", "st_6", "st_7", "st_16", "st_20", "st_21"};
  const char* numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八"};
  struct Column {
    std::string prefix, suffix;
    int x, width, height, points;
  };
  // A name is made of prefix, row and suffix, so row 4 of the column with suffix "3" is
  // "sle_restart_43". Columns fix only x and the size; y comes from the row.
  const std::vector<Column> columns = {
      {"sle_file_", "", 302, 1335, 92, 10},      {"cb_", "", 1641, 114, 92, 12},
      {"sle_restart_", "1", 1815, 279, 92, 10},  {"sle_restart_", "2", 2103, 279, 92, 10},
      {"sle_restart_", "3", 2386, 279, 92, 10},  {"sle_restart_", "4", 2670, 279, 92, 10},
      {"st_restart_", "time", 2958, 530, 92, 10}};
  // Each entry replaces both coordinates, even where one of them is on the grid. Row 4 has its top
  // at 1236: "sle_restart_43" keeps its column's 2386 but sits at 1232, while "sle_restart_42"
  // keeps 1236 but sits at 2107, not 2103.
  const std::map<std::string, std::pair<int, int>> off_grid = {
      {"sle_file_2", {302, 1040}}, {"sle_restart_43", {2386, 1232}}, {"sle_restart_42", {2107, 1236}},
      {"sle_restart_62", {2098, 1428}}};
  // Counts the exceptions actually met, so an entry whose name matches no grid control cannot stay
  // in the map unnoticed.
  int checked_off = 0;
  for (int n = 1; n <= 8; ++n) {
    // Rows are 96 units apart and their fields 92 high, which leaves 4 units between them. Row 1
    // starts at 948 and row 8 at 948 + 96 * 7 = 1620.
    const int top = 948 + 96 * (n - 1);
    const auto& num = row(row_numbers[n - 1]);
    EXPECT_EQ(num.text, numerals[n - 1]);
    // Comparing the five numbers as one vector makes a failure print the whole placement, not just
    // the first number that differs.
    EXPECT_EQ(std::vector<int>({num.x, num.y, num.width, num.height, num.points}),
              std::vector<int>({142, top, 133, 88, 8}))
        << num.name;
    for (const Column& c : columns) {
      std::string name = c.prefix + std::to_string(n) + c.suffix;
      const auto& r = row(name.c_str());
      int x = c.x, y = top;
      auto off = off_grid.find(name);
      if (off != off_grid.end()) {
        x = off->second.first;
        y = off->second.second;
        ++checked_off;
      }
      EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height, r.points}),
                std::vector<int>({x, y, c.width, c.height, c.points}))
          << name;
      EXPECT_EQ(r.text, "") << name;
    }
  }
  EXPECT_EQ(checked_off, 4);
}

TEST(Layout, TabValues) {
  // Each line is one row of the grid: file, button, then the four restart times. Values repeat
  // between rows. 170, for example, belongs to "sle_restart_21", "sle_file_3" and
  // "sle_restart_31", so a tab value does not identify a control.
  const int grid[8][6] = {{60, 70, 80, 90, 110, 120},     {150, 160, 170, 180, 190, 200},
                          {170, 180, 170, 180, 190, 200}, {190, 200, 190, 200, 210, 220},
                          {210, 220, 210, 220, 230, 240}, {230, 240, 230, 240, 250, 260},
                          {250, 260, 250, 260, 270, 280}, {270, 280, 270, 280, 290, 300}};
  std::map<std::string, int> expected = {{"sle_sys_restart1", 10}, {"sle_sys_restart2", 20}, {"sle_sys_restart3", 30},
                                         {"sle_sys_restart4", 40}, {"sle_cha_intertime", 50}, {"cb_111", 100},
                                         {"gb_1", 130},            {"gb_2", 140}};
  for (int n = 1; n <= 8; ++n) {
    std::string d = std::to_string(n);
    expected["sle_file_" + d] = grid[n - 1][0];
    expected["cb_" + d] = grid[n - 1][1];
    // The restart times start at the third number of a line, hence 1 + k: "sle_restart_14" takes
    // grid[0][5], which is 120.
    for (int k = 1; k <= 4; ++k) expected["sle_restart_" + d + std::to_string(k)] = grid[n - 1][1 + k];
  }
  for (const auto& r : layout::controls()) {
    auto it = expected.find(r.name);
    // A control that is not in the map must hold -1. The two group boxes do have values, 130 and
    // 140, though the tab order leaves them out.
    EXPECT_EQ(r.tab, it == expected.end() ? -1 : it->second) << r.name;
  }
}

// Ascending tab values; equal values in reading order. Only edits and
// buttons take part.
TEST(Layout, TabOrder) {
  std::vector<std::string> names;
  // tab_order() gives the numbers that count from 1, so one is taken off before they index the
  // table.
  for (int i : layout::tab_order()) names.push_back(layout::controls()[static_cast<std::size_t>(i) - 1].name);
  // The ties begin after "cb_2". At 170 the upper row's "sle_restart_21" comes first, then row 3
  // from left to right: "sle_file_3", "sle_restart_31". The values 180 and 190 are settled the
  // same way.
  const std::vector<std::string> head = {"sle_sys_restart1", "sle_sys_restart2", "sle_sys_restart3",
                                         "sle_sys_restart4", "sle_cha_intertime", "sle_file_1",
                                         "cb_1",             "sle_restart_11",   "sle_restart_12",
                                         "cb_111",           "sle_restart_13",   "sle_restart_14",
                                         "sle_file_2",       "cb_2",             "sle_restart_21",
                                         "sle_file_3",       "sle_restart_31",   "sle_restart_22",
                                         "cb_3",             "sle_restart_32",   "sle_restart_23",
                                         "sle_restart_33",   "sle_file_4",       "sle_restart_41"};
  // The next check takes as many names as head holds, so a list of the wrong length has to stop
  // the test first.
  ASSERT_EQ(names.size(), 45u + 9u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(head.size())), head);
  // "sle_restart_84" has 300, the highest value in the table and held by no other control.
  EXPECT_EQ(names.back(), "sle_restart_84");
  // A place in the tab order does not mean a control can take the focus: the hidden "cb_111" is
  // listed with its value 100, yet takes_focus() refuses it.
  EXPECT_FALSE(layout::takes_focus(row("cb_111")));
  EXPECT_FALSE(layout::takes_focus(row("gb_1")));
  EXPECT_TRUE(layout::takes_focus(row("cb_8")));
}

// Fixed texts, blanks counted: leading blanks, the words, trailing blanks.
TEST(Layout, PaddedTexts) {
  // Blanks are given as numbers because a miscounted run of them inside a literal would be hard to
  // see.
  struct Case {
    const char* name;
    int lead;
    const char* words;
    int trail;
  };
  const Case cases[] = {
      {"st_11", 4, "本看门狗的自身重新启动时间点，可以为空", 3},
      {"st_12", 5, "上次重启动时间", 6},
      {"st_13", 6, "系统时间", 5},
      {"st_8", 4, "需要定时重新执行的程序：完整的路径程序名", 4},
      {"st_17", 7, "任务重新启动时间点：可为空", 6},
      {"st_19", 5, "上次重启时间", 5},
      {"st_9", 0, "巡查间隔/分", 0},
      {"gb_1", 0, "看门狗自身重启设置", 0},
      {"st_10", 0, "巡查间隔：最短5分钟，最长999分钟，检查任务列表里的程序是否在运行，如果没运行则立即启动", 0},
      {"st_1", 0, "Ostrevane", 0},
      {"sle_cha_intertime", 0, "5", 0},
      {"cb_111", 0, "none", 0},
      {"gb_2", 0, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(row(c.name).text, std::string(c.lead, ' ') + c.words + std::string(c.trail, ' ')) << c.name;
  // The wording of this text is left open; it only has to be there and stay on one line.
  EXPECT_FALSE(row("st_2").text.empty());
  EXPECT_EQ(row("st_2").text.find('\n'), std::string::npos);
}

TEST(Layout, OtherControls) {
  struct Case {
    const char* name;
    int x, y, w, h, points;
  };
  // The grid controls are checked by formula in ProgramGrid; these are the ones that follow no
  // formula. "ln_2" carries 0 points.
  const Case cases[] = {
      {"st_1", 933, 56, 1829, 204, 24},      {"gb_1", 192, 264, 3291, 408, 9},
      {"st_11", 293, 364, 1230, 80, 9},      {"ln_2", 270, 444, 1261, 8, 0},
      {"st_9", 1595, 364, 315, 80, 9},       {"st_12", 2318, 364, 544, 80, 9},
      {"st_13", 2939, 364, 448, 80, 9},      {"sle_sys_restart1", 279, 456, 311, 92, 9},
      {"sle_sys_restart2", 590, 456, 311, 92, 9}, {"sle_sys_restart3", 901, 456, 311, 92, 9},
      {"sle_sys_restart4", 1207, 456, 311, 92, 9}, {"sle_cha_intertime", 1632, 456, 238, 92, 9},
      {"st_sys_lastrestart_time", 2341, 456, 485, 92, 9}, {"st_system_time", 2866, 456, 590, 92, 9},
      {"st_10", 274, 564, 2418, 64, 9},      {"gb_2", 110, 724, 3456, 1088, 8},
      {"st_8", 219, 864, 1545, 72, 9},       {"st_17", 1810, 864, 1143, 80, 9},
      {"st_19", 3008, 864, 475, 84, 9},      {"st_2", 2391, 1872, 1202, 72, 10},
      {"cb_111", 3584, 2104, 201, 124, 12},
  };
  for (const Case& c : cases) {
    const auto& r = row(c.name);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height, r.points}),
              std::vector<int>({c.x, c.y, c.w, c.h, c.points}))
        << c.name;
  }
  // The hidden button lies below the window's outer bottom edge.
  EXPECT_GT(row("cb_111").y, layout::kFrame.height);
  // Being hidden is a setting of its own, apart from the position: the button's y of 2104 is
  // already 12 units below the frame's height of 2092.
  EXPECT_FALSE(row("cb_111").visible);
  EXPECT_EQ(std::string(layout::kFrame.title), "Ostrevane V1.0");
  EXPECT_EQ(layout::kFrame.width, 3744);
  EXPECT_EQ(layout::kFrame.height, 2092);
}

// Underline, bold, face, border, colour, limit and alignment of each control:
// everything not listed has the plain value.
TEST(Layout, Settings) {
  // Membership is compared with the flag in both directions, so a control underlined without being
  // listed fails just like a listed one that is not underlined.
  const std::set<std::string> underlined = {"gb_1",  "st_11", "st_9",  "st_12",  "st_13",  "sle_sys_restart1",
                                            "sle_sys_restart2", "sle_sys_restart3", "sle_sys_restart4",
                                            "sle_cha_intertime", "st_sys_lastrestart_time", "st_system_time",
                                            "st_8",  "st_17", "st_19"};
  // The ten read-out fields, two for the system and one for each row. This one set decides four
  // things below: the sunken border, centred text, the active caption colour and an empty text.
  std::set<std::string> displays = {"st_sys_lastrestart_time", "st_system_time"};
  for (int n = 1; n <= 8; ++n) displays.insert("st_restart_" + std::to_string(n) + "time");
  const std::map<std::string, int> limits = {{"sle_sys_restart1", 4}, {"sle_sys_restart2", 4}, {"sle_sys_restart3", 4},
                                             {"sle_sys_restart4", 4}, {"sle_cha_intertime", 3}};
  // Only st controls are looked up here. The alignment of the other kinds is not checked.
  std::map<std::string, layout::Align> align = {{"st_10", layout::Align::left},   {"st_1", layout::Align::centre},
                                                {"st_8", layout::Align::centre},  {"st_11", layout::Align::centre},
                                                {"st_12", layout::Align::centre}, {"st_13", layout::Align::centre},
                                                {"st_17", layout::Align::centre}, {"st_19", layout::Align::centre},
                                                {"st_9", layout::Align::right},   {"st_2", layout::Align::right}};
  for (const char* n : {"st_3", "st_4", "st_5", "st_6", "st_7", "st_16", "st_20", "st_21"})
    align[n] = layout::Align::right;
  for (const auto& d : displays) align[d] = layout::Align::centre;

  for (const auto& r : layout::controls()) {
    EXPECT_EQ(r.underline, underlined.count(r.name) == 1) << r.name;
    EXPECT_EQ(r.bold, r.name == "st_1") << r.name;
    EXPECT_EQ(r.face, r.name == "st_2" ? layout::Face::songti : layout::Face::arial) << r.name;
    EXPECT_EQ(r.sunken, r.kind == Kind::sle || displays.count(r.name) == 1) << r.name;
    EXPECT_EQ(r.visible, r.name != "cb_111") << r.name;
    auto lim = limits.find(r.name);
    EXPECT_EQ(r.limit, lim == limits.end() ? 0 : lim->second) << r.name;
    if (r.kind == Kind::st) {
      // A new st row must be entered in the alignment list; without this stop, at() would throw
      // and the message would not name the row.
      ASSERT_TRUE(align.count(r.name)) << r.name;
      EXPECT_EQ(r.align, align.at(r.name)) << r.name;
      // Starts from the plain colour and lets the special cases replace it. No name falls under
      // two of them, so their order does not matter.
      layout::Colour colour = layout::Colour::window_text;
      if (displays.count(r.name)) colour = layout::Colour::active_caption;
      if (r.name == "st_1") colour = layout::Colour::desktop;
      if (r.name == "st_10" || r.name == "st_2") colour = layout::Colour::blue;
      EXPECT_EQ(r.colour, colour) << r.name;
      if (displays.count(r.name)) {
        EXPECT_EQ(r.text, "") << r.name;
      }
    }
  }
  // The loop checks colours for st controls only, so the line's colour needs a check of its own.
  EXPECT_EQ(row("ln_2").colour, layout::Colour::window_text);
}

}  // namespace
