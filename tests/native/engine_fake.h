#pragma once
// A stand-in for the main window around the engine: it records what a tick
// shows, writes and starts, answers the process queries from a task list of
// its own and keeps the settings in memory; and it loads a fresh state from
// those settings the way the window's open event does.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"
#include "watchdog/engine.h"

namespace enginefake {

inline rt::DateTime at(int y, int mo, int d, int h, int mi, int sec = 0) {
  return rt::DateTime{rt::make_date(y, mo, d), rt::make_time(h, mi, sec)};
}

// The clock the engine reads: one fixed value, or a queue of readings that
// is used up one by one (its last value then stands).
class FakeClock {
 public:
  FakeClock() {
    rt::clock_replace([this] { return read(); });
  }
  ~FakeClock() { rt::clock_replace({}); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void set(const rt::DateTime& v) {
    queue_.clear();
    now_ = v;
  }
  void readings(std::vector<rt::DateTime> vs) {
    queue_ = std::move(vs);
    if (!queue_.empty()) now_ = queue_.back();
  }
  const rt::DateTime& now() const { return now_; }
  std::string minute() const { return rt::text_format(now_, "yyyymmddhhmm"); }

 private:
  rt::DateTime read() {
    if (queue_.empty()) return now_;
    rt::DateTime v = queue_.front();
    queue_.erase(queue_.begin());
    return v;
  }
  rt::DateTime now_ = at(2024, 3, 5, 7, 5, 9);
  std::vector<rt::DateTime> queue_;
};

class FakeHost : public EngineHost {
 public:
  // What the task list and the file system say about a path.
  enum class Proc { running, stopped, missing };

  std::vector<std::string> events;  // every call, in order, as text
  bool record = true;               // false: keep no events (long runs)
  std::map<std::pair<std::string, std::string>, std::string> settings;
  std::map<std::string, Proc> procs;  // paths not listed (and "") are missing
  bool restart_requested = false;
  double timer = -1.0;  // last value given to timer_set
  // Called at each query, to look at the state the engine has at that moment.
  std::function<void(const std::string&)> on_find;
  // Called at each patrol start of a program the task list shows as running.
  int started_while_running = 0;
  std::set<std::string> refused;          // paths Windows refuses to start
  std::set<std::string> unseen;           // paths the task list never shows running
  std::map<int, std::string> started_as;  // row -> path the host last started for it
  bool writes_fail = false;               // a settings file that takes no write

  static std::string image_name(const std::string& path) {
    const auto p = path.find_last_of('\\');
    return p == std::string::npos ? path : path.substr(p + 1);
  }

  void show_clock(const std::string& text) override {
    if (record) note("clock " + text);
  }
  void show_last_start(int n, const std::string& text) override {
    if (record) note("label " + std::to_string(n) + " " + text);
  }
  void show_last_self_restart(const std::string& text) override {
    if (record) note("self-label " + text);
  }
  void timer_set(double seconds) override {
    timer = seconds;
    if (record) note(seconds == 0.0 ? "timer stop" : seconds == 1.0 ? "timer start" : "timer ?");
  }
  std::string find_process(const std::string& path) override {
    if (record) note("find " + path);
    if (on_find) on_find(path);
    switch (state(path)) {
      case Proc::running: return unseen.count(path) ? "" : image_name(path);
      case Proc::stopped: return "";
      case Proc::missing: break;
    }
    return "-1";
  }
  bool still_runs_as_started(int n, const std::string& path) override {
    const auto it = started_as.find(n);
    return it != started_as.end() && it->second == path && state(path) == Proc::running;
  }
  bool start_program(int n, const std::string& path) override {
    if (record) note("start " + path);
    if (state(path) == Proc::running) ++started_while_running;
    if (refused.count(path) || state(path) == Proc::missing) return false;
    procs[path] = Proc::running;
    started_as[n] = path;
    return true;
  }
  bool restart_process(int n, const std::string& path) override {
    if (record) note("restart " + path);
    if (refused.count(path) || state(path) == Proc::missing) return false;
    procs[path] = Proc::running;
    started_as[n] = path;
    return true;
  }
  void profile_write(const std::string& section, const std::string& key, const std::string& value) override {
    if (record) note("write " + section + " " + key + " " + value);
    if (!writes_fail) settings[{section, key}] = value;
  }
  void application_restart() override {
    if (record) note("application restart");
    restart_requested = true;
  }

  void note(std::string e) { events.push_back(std::move(e)); }
  Proc state(const std::string& path) const {
    const auto it = procs.find(path);
    return it == procs.end() ? Proc::missing : it->second;
  }
  std::string setting(const std::string& section, const std::string& key) const {
    const auto it = settings.find({section, key});
    return it == settings.end() ? std::string() : it->second;
  }
  // The events of one kind (their first word), in order.
  std::vector<std::string> only(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.compare(0, kind.size() + 1, kind + " ") == 0 || e == kind) out.push_back(e);
    }
    return out;
  }
};

// Writes a watchdog's configuration into the fake settings as the field
// scripts would have saved it.
struct Config {
  std::string paths[9];         // 1 to 8
  std::string restar[9][5];     // [program][slot], 1 to 8 by 1 to 4
  std::string dog_restar[5];    // 1 to 4
  std::string interval = "5";

  void save(FakeHost& host) const {
    for (int k = 1; k <= 4; ++k) host.settings[{"Dog_system", "retime_" + std::to_string(k)}] = dog_restar[k];
    host.settings[{"Dog_system", "intertime"}] = interval;
    for (int n = 1; n <= 8; ++n) {
      const std::string sec = "file_" + std::to_string(n);
      host.settings[{"Moni_list", sec}] = paths[n];
      for (int k = 1; k <= 4; ++k) host.settings[{sec, "restart" + std::to_string(k)}] = restar[n][k];
    }
  }
};

// A fresh state as the window's open event builds it at the clock's current
// minute: the patrol reference is now, the tables come from the settings,
// the program guards are the stored last starts and the watchdog's guard is
// the stored last self-restart, each turned into its full minute.
// `handed` is the self-restart minute the previous run handed over.
inline WMainState load_state(const FakeHost& host, const std::string& handed = std::string()) {
  WMainState s;
  const std::string now = rt::text_format(rt::clock_now(), "yyyymmddhhmm");
  s.is_dog_lastcha = now;
  for (int k = 1; k <= 4; ++k) s.is_dog_restar[k] = host.setting("Dog_system", "retime_" + std::to_string(k));
  s.ii_dog_cha = rt::text_to_long(host.setting("Dog_system", "intertime"));
  s.is_dog_lasthhmm = self_restart_guard_at_load(host.setting("Dog_system", "lastrestartime"), now, handed);
  for (int n = 1; n <= 8; ++n) {
    const std::string sec = "file_" + std::to_string(n);
    s.is_process[n] = host.setting("Moni_list", sec);
    for (int k = 1; k <= 4; ++k) s.is_process_restar[n][k] = host.setting(sec, "restart" + std::to_string(k));
    s.is_process_lasthhmm[n] = program_guard_at_load(host.setting(sec, "lasttime"));
  }
  return s;
}

}  // namespace enginefake
