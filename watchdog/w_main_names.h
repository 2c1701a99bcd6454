#pragma once
// The main window's counts and the names of its controls, known when the
// code is built. A control is reached by one of the names below; a name
// that is not one of the window's 85 is no constant expression, so a
// misspelt name fails the build instead of the running program.
//
// Indexing: program rows 1..kPrograms and restart slots 1..kSlots are
// counted from 1 everywhere (the window's tables, rt::Array1, the per-row
// tables here); index 0 of a per-row table is an empty entry that is never
// read. Flat lists (the control list, the restart-time fields) are counted
// from 1 by their declaration index as well, and from 0 only as C++ arrays.
#include <array>
#include <stdexcept>
#include <string_view>

namespace names {

constexpr int kPrograms = 8;  // rows of programs the watchdog keeps
constexpr int kSlots = 4;     // restart times per program, and of its own
constexpr int kControlCount = 85;

// Every control's name, in declaration order: entry 1 of the control list is [0].
constexpr std::array<std::string_view, kControlCount> kControls = {
    "st_2",           "st_restart_8time", "sle_restart_84",   "sle_restart_83",   "sle_restart_82",
    "sle_restart_81", "cb_8",             "sle_file_8",       "st_restart_7time", "sle_restart_74",
    "sle_restart_73", "sle_restart_72",   "sle_restart_71",   "cb_7",             "sle_file_7",
    "st_restart_6time", "sle_restart_64", "sle_restart_63",   "sle_restart_62",   "sle_restart_61",
    "cb_6",           "sle_file_6",       "st_restart_5time", "sle_restart_54",   "sle_restart_53",
    "sle_restart_52", "sle_restart_51",   "cb_5",             "sle_file_5",       "st_restart_4time",
    "sle_restart_44", "sle_restart_43",   "sle_restart_42",   "sle_restart_41",   "cb_4",
    "sle_file_4",     "st_restart_3time", "sle_restart_34",   "sle_restart_33",   "sle_restart_32",
    "sle_restart_31", "cb_3",             "sle_file_3",       "st_restart_2time", "sle_restart_24",
    "sle_restart_23", "sle_restart_22",   "sle_restart_21",   "cb_2",             "sle_file_2",
    "cb_1",           "cb_111",           "st_21",            "st_20",            "st_19",
    "st_restart_1time", "sle_restart_14", "sle_restart_13",   "sle_restart_12",   "st_17",
    "st_16",          "sle_sys_restart4", "st_system_time",   "st_13",            "st_12",
    "sle_sys_restart3", "sle_sys_restart2", "sle_sys_restart1", "sle_restart_11", "st_10",
    "st_9",           "sle_cha_intertime", "st_8",            "sle_file_1",       "st_7",
    "st_6",           "st_5",             "st_4",             "st_3",             "st_sys_lastrestart_time",
    "st_1",           "gb_2",             "ln_2",             "st_11",            "gb_1"};

// 1-based declaration index of the control of that name; 0 when none.
constexpr int index_of(std::string_view name) {
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (kControls[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

// The name itself, once it is known to be a control's; in a constant
// expression an unknown name stops the build.
constexpr const char* control(const char* name) {
  return index_of(name) ? name : throw std::logic_error("no control of that name");
}

// Controls the scripts and the window reach by name.
constexpr const char* sle_cha_intertime = control("sle_cha_intertime");
constexpr const char* st_system_time = control("st_system_time");
constexpr const char* st_sys_lastrestart_time = control("st_sys_lastrestart_time");
constexpr const char* cb_111 = control("cb_111");  // the hidden button

// The names of one program row, all made here: its path field, browse
// button, restart fields, last-start label, and the settings section that
// keeps the row (also the row's key in Moni_list).
struct ProgramRow {
  const char* path;                             // sle_file_N
  const char* browse;                           // cb_N
  std::array<const char*, kSlots + 1> restart;  // [K]: sle_restart_NK; [0] empty
  const char* last_start;                       // st_restart_Ntime
  const char* section;                          // file_N
};

// The row number goes into each name as text, which only the preprocessor
// can do with a literal; every name is still checked against the table.
#define OSTR_PROGRAM_ROW(n)                                                                                  \
  ProgramRow{control("sle_file_" #n),                                                                        \
             control("cb_" #n),                                                                              \
             {nullptr, control("sle_restart_" #n "1"), control("sle_restart_" #n "2"),                       \
              control("sle_restart_" #n "3"), control("sle_restart_" #n "4")},                               \
             control("st_restart_" #n "time"),                                                               \
             "file_" #n}
static_assert(kSlots == 4, "a row names four restart fields");
constexpr std::array<ProgramRow, kPrograms + 1> kProgramRows = {
    ProgramRow{},        OSTR_PROGRAM_ROW(1), OSTR_PROGRAM_ROW(2), OSTR_PROGRAM_ROW(3), OSTR_PROGRAM_ROW(4),
    OSTR_PROGRAM_ROW(5), OSTR_PROGRAM_ROW(6), OSTR_PROGRAM_ROW(7), OSTR_PROGRAM_ROW(8)};
#undef OSTR_PROGRAM_ROW
static_assert(kProgramRows[kPrograms].path != nullptr, "every program row has its names");

// The watchdog's own restart fields: [K] is sle_sys_restartK; [0] empty.
constexpr std::array<const char*, kSlots + 1> kOwnRestart = {
    nullptr, control("sle_sys_restart1"), control("sle_sys_restart2"), control("sle_sys_restart3"),
    control("sle_sys_restart4")};

// Row n (1..kPrograms); a row outside them is a logic error.
constexpr const ProgramRow& program_row(int n) {
  return n >= 1 && n <= kPrograms ? kProgramRows[static_cast<std::size_t>(n)]
                                  : throw std::out_of_range("no program row of that number");
}

// The row (1..kPrograms) whose name in that column is `name`, e.g.
// row_of(&ProgramRow::path, "sle_file_3") is 3; 0 when no row's is.
inline int row_of(const char* ProgramRow::*column, std::string_view name) {
  for (int n = 1; n <= kPrograms; ++n)
    if (name == kProgramRows[static_cast<std::size_t>(n)].*column) return n;
  return 0;
}

}  // namespace names
