#include "watchdog/w_main_scripts.h"

#include <cstring>

#include "rules/time_rules.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"
#include "watchdog/engine.h"

const char* const reason_not_time = u8"输入的数据非时间值";
const char* const reason_bad_interval = u8"输入的间隔数据不在5-999之间";

namespace {

constexpr std::int32_t interval_min = 5;
constexpr std::int32_t interval_max = 999;

#define PROGRAM_ROW(n)                                                        \
  {"sle_restart_" #n "1", n, 1, "file_" #n, "restart1", false},             \
      {"sle_restart_" #n "2", n, 2, "file_" #n, "restart2", false},         \
      {"sle_restart_" #n "3", n, 3, "file_" #n, "restart3", false},         \
      {"sle_restart_" #n "4", n, 4, "file_" #n, "restart4", false}

const TimeField time_fields[time_field_count] = {
    {"sle_sys_restart1", 0, 1, "Dog_system", "retime_1", false},
    {"sle_sys_restart2", 0, 2, "Dog_system", "retime_2", false},
    {"sle_sys_restart3", 0, 3, "Dog_system", "retime_3", false},
    {"sle_sys_restart4", 0, 4, "Dog_system", "retime_4", false},
    PROGRAM_ROW(1),
    {"sle_restart_21", 2, 1, "file_2", "restart1", false},
    {"sle_restart_22", 2, 2, "file_2", "restart2", true},
    {"sle_restart_23", 2, 3, "file_2", "restart3", false},
    {"sle_restart_24", 2, 4, "file_2", "restart4", false},
    PROGRAM_ROW(3),
    PROGRAM_ROW(4),
    PROGRAM_ROW(5),
    PROGRAM_ROW(6),
    PROGRAM_ROW(7),
    PROGRAM_ROW(8),
};
#undef PROGRAM_ROW

std::string& table_element(const TimeField& f, WMainState& s) {
  return f.program == 0 ? s.is_dog_restar[f.slot] : s.is_process_restar[f.program][f.slot];
}

std::string row_name(const char* prefix, int n) { return prefix + std::to_string(n); }

// "sle_file_N" gives N (1..8); anything else 0.
int path_row(const std::string& control) {
  const std::string prefix = "sle_file_";
  if (control.size() != prefix.size() + 1 || control.compare(0, prefix.size(), prefix) != 0) return 0;
  char c = control.back();
  return (c >= '1' && c <= '8') ? c - '0' : 0;
}

}  // namespace

const TimeField* time_field(const std::string& name) {
  for (const auto& f : time_fields)
    if (name == f.name) return &f;
  return nullptr;
}

const TimeField& time_field_at(int index) { return time_fields[index]; }

void restart_time_modified(const TimeField& f, WMainState& s, ScriptHost& h) {
  std::string text = h.text(f.name);
  std::string& element = table_element(f, s);
  if (str_is_time(text) == std::optional<bool>(false)) {
    h.error_box(f.reason_alone ? std::string() : text, reason_not_time);
    h.set_text(f.name, element);
    return;
  }
  h.profile_write(f.section, f.key, rt::text_trim(text));
  element = text;
}

void interval_modified(WMainState& s, ScriptHost& h) {
  std::string text = h.text("sle_cha_intertime");
  std::int32_t n = rt::text_to_long(text);
  if (n < interval_min || n > interval_max) {
    h.error_box(text, reason_bad_interval);
    h.set_text("sle_cha_intertime", rt::text_format(std::int32_t{10}));
    return;
  }
  h.profile_write("Dog_system", "intertime", rt::text_trim(text));
  s.ii_dog_cha = n;
}

void path_modified(int n, WMainState& s, ScriptHost& h) {
  std::string text = h.text(row_name("sle_file_", n));
  h.profile_write("Moni_list", row_name("file_", n), rt::text_trim(text));
  s.is_process[n] = text;
}

void last_start_1_clicked(ScriptHost& h) {
  h.profile_write("file_1", "lasttime", rt::text_trim(h.text("st_restart_1time")));
}

void hidden_button_clicked(ScriptHost& h) { (void)h.find_process(h.text("sle_file_1")); }

bool run_modified(const std::string& control, WMainState& s, ScriptHost& h) {
  if (const TimeField* f = time_field(control)) {
    restart_time_modified(*f, s, h);
    return true;
  }
  if (control == "sle_cha_intertime") {
    interval_modified(s, h);
    return true;
  }
  if (int n = path_row(control)) {
    path_modified(n, s, h);
    return true;
  }
  return false;
}

bool run_clicked(const std::string& control, WMainState&, ScriptHost& h) {
  if (control == "st_restart_1time") {
    last_start_1_clicked(h);
    return true;
  }
  if (control == "cb_111") {
    hidden_button_clicked(h);
    return true;
  }
  return false;
}

std::int32_t interval_at_load(const std::string& stored) {
  std::int32_t n = rt::text_to_long(stored);
  return (n >= interval_min && n <= interval_max) ? n : interval_min;
}

void w_main_open_event(WMainState& s, ScriptHost& h) {
  s.is_dog_lastcha = rt::text_format(rt::clock_now(), "yyyymmddhhmm");

  auto load_time_field = [&](const TimeField& f) {
    h.set_text(f.name, h.profile_read(f.section, f.key));
    restart_time_modified(f, s, h);
  };
  for (int k = 0; k < 4; ++k) load_time_field(time_fields[k]);

  // The interval field shows what is stored; the interval in force is the
  // stored one when valid. No box and no write here: a first start has none.
  std::string interval = h.profile_read("Dog_system", "intertime");
  h.set_text("sle_cha_intertime", interval);
  s.ii_dog_cha = interval_at_load(interval);

  h.set_text("st_sys_lastrestart_time", h.profile_read("Dog_system", "lastrestartime"));
  s.is_dog_lasthhmm =
      self_restart_guard_at_load(h.text("st_sys_lastrestart_time"), s.is_dog_lastcha, h.handed_self_restart_minute());

  for (int n = 1; n <= 8; ++n) {
    std::string field = row_name("sle_file_", n);
    h.set_text(field, h.profile_read("Moni_list", row_name("file_", n)));
    path_modified(n, s, h);
    for (int k = 1; k <= 4; ++k) load_time_field(time_fields[4 + (n - 1) * 4 + (k - 1)]);
    std::string label = "st_restart_" + std::to_string(n) + "time";
    h.set_text(label, h.profile_read(row_name("file_", n), "lasttime"));
    s.is_process_lasthhmm[n] = program_guard_at_load(h.text(label));
  }

  h.timer_set(1.0);
}
