#include "watchdog/w_main_scripts.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "rules/time_rules.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"
#include "watchdog/engine.h"

namespace {

constexpr std::int32_t interval_min = 5;
constexpr std::int32_t interval_max = 999;

using names::kPrograms;
using names::kSlots;

constexpr std::array<const char*, kSlots + 1> kOwnRestartKey = {nullptr, "retime_1", "retime_2", "retime_3",
                                                                 "retime_4"};
constexpr std::array<const char*, kSlots + 1> kRestartKey = {nullptr, "restart1", "restart2", "restart3",
                                                              "restart4"};

constexpr std::array<TimeField, time_field_count> make_time_fields() {
  std::array<TimeField, time_field_count> fields{};
  std::size_t at = 0;
  for (int k = 1; k <= kSlots; ++k)
    fields[at++] = {names::kOwnRestart[static_cast<std::size_t>(k)], 0, k, "Dog_system",
                    kOwnRestartKey[static_cast<std::size_t>(k)], false};
  for (int n = 1; n <= kPrograms; ++n) {
    const names::ProgramRow& row = names::program_row(n);
    for (int k = 1; k <= kSlots; ++k)
      // Row 2's second field shows the reason alone, as it always has.
      fields[at++] = {row.restart[static_cast<std::size_t>(k)], n, k, row.section,
                      kRestartKey[static_cast<std::size_t>(k)], n == 2 && k == 2};
  }
  return fields;
}
constexpr std::array<TimeField, time_field_count> time_fields = make_time_fields();

std::string& table_element(const TimeField& f, WMainState& s) {
  return f.program == 0 ? s.is_dog_restar[f.slot] : s.is_process_restar[f.program][f.slot];
}

// The window as the loading's scripts see it. The boxes they show are held
// back until the loading is done and its timer runs, so that an open box
// never holds up the watch: the engine then sees the whole window loaded.
// Of the failed writes only the first gives a box (a first start in a folder
// that takes no files must not show one for each key).
class LoadingHost final : public ScriptHost {
 public:
  LoadingHost(ScriptHost& window, bool wait_if_held)
      : w_(window), readable_(window.loading_begin(wait_if_held)) {}
  ~LoadingHost() override {
    // A runtime error ended the loading: what it wrote so far goes to the
    // file, and the boxes that arose before it are still shown, without a
    // timer. Nothing may leave a destructor.
    if (done_) return;
    try {
      end_view();
      show_held_boxes();
    } catch (...) {
    }
  }
  LoadingHost(const LoadingHost&) = delete;
  LoadingHost& operator=(const LoadingHost&) = delete;

  bool readable() const { return readable_; }

  // The last step: the writes, the timer, then the boxes.
  void timer_set(double seconds) override {
    done_ = true;
    end_view();
    w_.timer_set(seconds);
    show_held_boxes();
  }
  // The file could not be read: the window tries it again on its timer.
  void loading_wait(double seconds) override {
    done_ = true;
    w_.loading_end();
    w_.loading_wait(seconds);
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
    if (!first_save_at_) first_save_at_ = boxes_.size();
    return w_.profile_save(s, k, v);
  }
  std::string find_process(const std::string& p) override { return w_.find_process(p); }
  bool loading_begin(bool) override { return readable_; }
  bool loading_end() override { return true; }
  bool window_running() override { return w_.window_running(); }
  std::string handed_self_restart_minute() override { return w_.handed_self_restart_minute(); }

 private:
  struct Box {
    bool about_file;
    std::string entered, reason;
  };
  // The loading's writes reach the file here; when they do not, the one box
  // of the opening that says so stands where the first of them was made.
  void end_view() {
    if (w_.loading_end() || write_box_held_ || !first_save_at_) return;
    write_box_held_ = true;
    boxes_.insert(boxes_.begin() + static_cast<std::ptrdiff_t>(*first_save_at_),
                  Box{true, std::string(), reason_not_written});
  }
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
  std::optional<std::size_t> first_save_at_;  // how many boxes were held at the loading's first write
  std::vector<Box> boxes_;
};

}  // namespace

const TimeField* time_field(const std::string& name) {
  for (const auto& f : time_fields)
    if (name == f.name) return &f;
  return nullptr;
}

const TimeField& time_field(int program, int slot) {
  if (program < 0 || program > kPrograms || slot < 1 || slot > kSlots)
    throw rt::RuntimeError("no restart time of row " + std::to_string(program) + ", slot " + std::to_string(slot));
  return time_fields[static_cast<std::size_t>(program * kSlots + slot - 1)];
}

const TimeField& time_field_at(int index) { return time_fields[static_cast<std::size_t>(index)]; }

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
  std::string text = h.text(names::sle_cha_intertime);
  std::int32_t n = rt::text_to_long(text);
  if (n < interval_min || n > interval_max) {
    h.error_box(text, reason_bad_interval);
    h.set_text(names::sle_cha_intertime, rt::text_format(std::int32_t{10}));
    return;
  }
  bool saved = h.profile_save("Dog_system", "intertime", rt::text_trim(text));
  s.ii_dog_cha = n;
  if (!saved) h.file_error_box(reason_not_written);
}

void path_modified(int n, WMainState& s, ScriptHost& h) {
  const names::ProgramRow& row = names::program_row(n);
  // The row works with the path as it is stored, from now on and after any
  // restart: a copy with blanks around it would not be the path a running
  // batch file was started from once the stored copy is loaded again.
  const std::string path = rt::text_trim(h.text(row.path));
  bool saved = h.profile_save("Moni_list", row.section, path);
  s.is_process[n] = path;
  if (!saved) h.file_error_box(reason_not_written);
}

void last_start_1_clicked(ScriptHost& h) {
  const names::ProgramRow& row = names::program_row(1);
  if (!h.profile_save(row.section, "lasttime", rt::text_trim(h.text(row.last_start))))
    h.file_error_box(reason_not_written);
}

void hidden_button_clicked(ScriptHost& h) {
  // Ignored: the button only asks the task list; its answer is shown nowhere.
  (void)h.find_process(h.text(names::program_row(1).path));
}

bool run_modified(const std::string& control, WMainState& s, ScriptHost& h) {
  if (const TimeField* f = time_field(control)) {
    restart_time_modified(*f, s, h);
    return true;
  }
  if (control == names::sle_cha_intertime) {
    interval_modified(s, h);
    return true;
  }
  if (int n = names::row_of(&names::ProgramRow::path, control)) {
    path_modified(n, s, h);
    return true;
  }
  return false;
}

bool run_clicked(const std::string& control, WMainState&, ScriptHost& h) {
  if (control == names::program_row(1).last_start) {
    last_start_1_clicked(h);
    return true;
  }
  if (control == names::cb_111) {
    hidden_button_clicked(h);
    return true;
  }
  return false;
}

std::int32_t interval_at_load(const std::string& stored) {
  std::int32_t n = rt::text_to_long(stored);
  return (n >= interval_min && n <= interval_max) ? n : interval_min;
}

namespace {

// One loading of the window from the settings file; first tells the open
// event's from a later try while the loading waits for its file.
void load_window(WMainState& s, ScriptHost& window, bool first) {
  s.is_dog_lastcha = rt::text_format(rt::clock_now(), "yyyymmddhhmm");
  // Everything below goes through the loading's view of the window. A later
  // try does not wait for a held file: the next try comes soon anyway.
  LoadingHost h(window, first);
  if (!h.readable()) {
    // Nothing read, so nothing written and nothing for the engine to watch
    // yet; the box is told once.
    if (first) h.file_error_box(reason_not_read);
    h.loading_wait(load_retry_seconds);
    return;
  }

  auto load_time_field = [&](const TimeField& f) {
    h.set_text(f.name, h.profile_read(f.section, f.key));
    restart_time_modified(f, s, h);
  };
  for (int k = 1; k <= kSlots; ++k) load_time_field(time_field(0, k));

  // The interval field shows what is stored; the interval in force is the
  // stored one when valid. No box and no write here: a first start has none.
  std::string interval = h.profile_read("Dog_system", "intertime");
  h.set_text(names::sle_cha_intertime, interval);
  s.ii_dog_cha = interval_at_load(interval);

  h.set_text(names::st_sys_lastrestart_time, h.profile_read("Dog_system", "lastrestartime"));
  s.is_dog_lasthhmm = self_restart_guard_at_load(h.text(names::st_sys_lastrestart_time), s.is_dog_lastcha,
                                                 h.handed_self_restart_minute());

  for (int n = 1; n <= kPrograms; ++n) {
    const names::ProgramRow& row = names::program_row(n);
    h.set_text(row.path, h.profile_read("Moni_list", row.section));
    path_modified(n, s, h);
    for (int k = 1; k <= kSlots; ++k) load_time_field(time_field(n, k));
    h.set_text(row.last_start, h.profile_read(row.section, "lasttime"));
    s.is_process_lasthhmm[n] = program_guard_at_load(h.text(row.last_start));
  }

  h.timer_set(1.0);
}

}  // namespace

void w_main_open_event(WMainState& s, ScriptHost& window) { load_window(s, window, true); }

void w_main_load_again(WMainState& s, ScriptHost& window) { load_window(s, window, false); }
