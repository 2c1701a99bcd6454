#include "watchdog/w_main_scripts.h"

#include <cstring>
#include <vector>

#include "rules/time_rules.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"
#include "watchdog/engine.h"

const char* const reason_not_time = u8"输入的数据非时间值";
const char* const reason_bad_interval = u8"输入的间隔数据不在5-999之间";
const char* const reason_not_read = u8"无法读取设置文件";
const char* const reason_not_written = u8"无法写入设置文件";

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

// The window as the loading's scripts see it. The boxes they show are held
// back until the loading is done and its timer runs, so that an open box
// never holds up the watch: the engine then sees the whole window loaded.
// Of the failed writes only the first gives a box (a first start in a folder
// that takes no files must not show one for each key); after a file that
// could not be read, the loading writes nothing.
class LoadingHost final : public ScriptHost {
 public:
  explicit LoadingHost(ScriptHost& window) : w_(window), readable_(window.loading_begin()) {
    if (!readable_) file_error_box(reason_not_read);
  }
  ~LoadingHost() override {
    // A runtime error ended the loading: the boxes that arose before it
    // are still shown, without a timer.
    if (!done_) {
      w_.loading_end();
      show_held_boxes();
    }
  }
  LoadingHost(const LoadingHost&) = delete;
  LoadingHost& operator=(const LoadingHost&) = delete;

  // The last step: the timer first, then the boxes.
  void timer_set(double seconds) override {
    done_ = true;
    w_.loading_end();
    w_.timer_set(seconds);
    show_held_boxes();
  }

  std::string text(const std::string& c) override { return w_.text(c); }
  void set_text(const std::string& c, const std::string& t) override { w_.set_text(c, t); }
  void error_box(const std::string& entered, const std::string& reason) override {
    boxes_.push_back({false, entered, reason});
  }
  void file_error_box(const std::string& reason) override {
    if (reason == reason_not_written) {
      if (write_box_held_) return;
      write_box_held_ = true;
    }
    boxes_.push_back({true, std::string(), reason});
  }
  std::string profile_read(const std::string& s, const std::string& k) override { return w_.profile_read(s, k); }
  bool profile_save(const std::string& s, const std::string& k, const std::string& v) override {
    // Content that was not read is never replaced; its box has been told.
    return readable_ ? w_.profile_save(s, k, v) : true;
  }
  std::string find_process(const std::string& p) override { return w_.find_process(p); }
  bool loading_begin() override { return readable_; }
  void loading_end() override {}
  bool window_running() override { return w_.window_running(); }
  std::string handed_self_restart_minute() override { return w_.handed_self_restart_minute(); }

 private:
  struct Box {
    bool about_file;
    std::string entered, reason;
  };
  void show_held_boxes() {
    std::vector<Box> boxes;
    boxes.swap(boxes_);
    for (const Box& b : boxes) {
      // A self-restart while a box was open ends this window's run.
      if (!w_.window_running()) break;
      if (b.about_file)
        w_.file_error_box(b.reason);
      else
        w_.error_box(b.entered, b.reason);
    }
  }

  ScriptHost& w_;
  bool readable_;
  bool done_ = false;
  bool write_box_held_ = false;
  std::vector<Box> boxes_;
};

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
  bool saved = h.profile_save(f.section, f.key, rt::text_trim(text));
  // In force for this run either way; the box tells that it will not last.
  element = text;
  if (!saved) h.file_error_box(reason_not_written);
}

void interval_modified(WMainState& s, ScriptHost& h) {
  std::string text = h.text("sle_cha_intertime");
  std::int32_t n = rt::text_to_long(text);
  if (n < interval_min || n > interval_max) {
    h.error_box(text, reason_bad_interval);
    h.set_text("sle_cha_intertime", rt::text_format(std::int32_t{10}));
    return;
  }
  bool saved = h.profile_save("Dog_system", "intertime", rt::text_trim(text));
  s.ii_dog_cha = n;
  if (!saved) h.file_error_box(reason_not_written);
}

void path_modified(int n, WMainState& s, ScriptHost& h) {
  std::string text = h.text(row_name("sle_file_", n));
  bool saved = h.profile_save("Moni_list", row_name("file_", n), rt::text_trim(text));
  s.is_process[n] = text;
  if (!saved) h.file_error_box(reason_not_written);
}

void last_start_1_clicked(ScriptHost& h) {
  if (!h.profile_save("file_1", "lasttime", rt::text_trim(h.text("st_restart_1time"))))
    h.file_error_box(reason_not_written);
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

void w_main_open_event(WMainState& s, ScriptHost& window) {
  s.is_dog_lastcha = rt::text_format(rt::clock_now(), "yyyymmddhhmm");
  // Everything below goes through the loading's view of the window.
  LoadingHost h(window);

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
