// A year of the watchdog left running: a leap year from the last afternoon
// of the year before to the first hour of the year after, two ticks in every
// minute, the clock put forward by an hour once and back by an hour once,
// programs that crash now and then, and the watchdog restarting itself (each
// time a fresh state, loaded from the settings as the window does when it
// opens again): twice a day until June, not at all in the summer (the user
// cleared its times), and once a day from September.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine_fake.h"
#include "watchdog/engine.h"

using enginefake::Config;
using enginefake::FakeClock;
using enginefake::FakeHost;
using enginefake::load_state;
using Proc = enginefake::FakeHost::Proc;

namespace {

const rt::Date kBase = rt::make_date(2023, 12, 31);

std::int32_t minute_of(int y, int mo, int d, int h, int mi) {
  return rt::date_days_after(kBase, rt::make_date(y, mo, d)) * 1440 + h * 60 + mi;
}

rt::DateTime wall_at(std::int32_t minute, int sec) {
  return rt::DateTime{rt::date_add_days(kBase, minute / 1440), rt::make_time(minute % 1440 / 60, minute % 60, sec)};
}

// Counts what the engine does per row and per wall-clock minute (minutes
// since the start of kBase, as wall_at reads them).
class YearHost : public FakeHost {
 public:
  std::int32_t wall = 0;              // the wall minute of the running tick
  std::int32_t real = 0;              // minutes of real time since the start
  const WMainState* state = nullptr;  // the engine's loop counter names the row
  std::map<std::pair<int, std::int32_t>, int> restarts;  // (row, wall minute)
  std::map<std::int32_t, int> self_restarts;             // wall minute
  std::map<int, std::int32_t> down_since;                // row -> real minute of its crash
  std::int32_t longest_down = 0;

  void crash(int row, const std::string& path) {
    procs[path] = Proc::stopped;
    down_since[row] = real;
  }
  bool start_program(int n, const std::string& path) override {
    const bool started = FakeHost::start_program(n, path);
    back_up(state->i);
    return started;
  }
  bool restart_process(int n, const std::string& path) override {
    const bool started = FakeHost::restart_process(n, path);
    ++restarts[{state->i, wall}];
    back_up(state->i);
    return started;
  }
  void application_restart() override {
    FakeHost::application_restart();
    ++self_restarts[wall];
  }

 private:
  void back_up(int row) {
    const auto it = down_since.find(row);
    if (it == down_since.end()) return;
    longest_down = std::max(longest_down, real - it->second);
    down_since.erase(it);
  }
};

int minute_of_day(const std::string& hhmm) { return rt::text_to_long(hhmm.substr(0, 2)) * 60 + rt::text_to_long(hhmm.substr(2, 2)); }

TEST(EngineYear, EveryRestartTimeActsOnceADayAndNothingRunningIsStartedTwice) {
  FakeClock clock;
  YearHost host;
  host.record = false;

  Config cfg;
  const std::string paths[9] = {"",
                                "C:\\plant\\pump.exe",
                                "C:\\plant\\meter.exe",
                                "C:\\plant\\logger.exe",
                                "",
                                "C:\\plant\\relay.exe",
                                "C:\\plant\\gone.exe",
                                "C:\\plant\\spare.exe",
                                ""};
  for (int n = 1; n <= 8; ++n) cfg.paths[n] = paths[n];
  // Row 1: one time inside the hour that is repeated when the clock goes back.
  cfg.restar[1][1] = "0245";
  cfg.restar[1][3] = "1200";
  // Row 2: two slots with one time, and the last minute of every day, month
  // and year.
  cfg.restar[2][1] = "0600";
  cfg.restar[2][2] = "2359";
  cfg.restar[2][3] = "0600";
  // Row 3: midnight, and the watchdog's own afternoon restart time.
  cfg.restar[3][2] = "0000";
  cfg.restar[3][4] = "1500";
  cfg.restar[4][1] = "0900";  // no path
  cfg.restar[5][1] = "0030";
  cfg.restar[5][2] = "1230";
  cfg.restar[5][3] = "1830";
  cfg.restar[5][4] = "2330";
  cfg.restar[6][2] = "0400";  // missing file
  cfg.dog_restar[2] = "0230";  // inside the repeated hour, before row 1's time there
  cfg.dog_restar[4] = "1500";
  // The user edits the watchdog's own times at noon on these days; the field
  // script saves the key and sets the table, as typing does.
  const std::int32_t summer = minute_of(2024, 5, 31, 12, 0);
  const std::int32_t autumn = minute_of(2024, 8, 31, 12, 0);
  auto edit_dog_time = [&](WMainState& st, int k, const std::string& v) {
    st.is_dog_restar[k] = v;
    host.settings[{"Dog_system", "retime_" + std::to_string(k)}] = v;
  };
  cfg.interval = "5";
  cfg.save(host);
  for (int n : {1, 2, 3, 5}) host.procs[paths[n]] = Proc::running;
  host.procs[paths[7]] = Proc::stopped;  // not running when the watchdog starts

  // Real minutes from the start, and the wall clock they show: put forward by
  // an hour at 10:00 on 2024-03-31 (10:00 to 10:59 never show), put back by
  // an hour at 03:00 on 2024-10-27 (02:00 to 02:59 show twice).
  const std::int32_t start = minute_of(2023, 12, 31, 12, 0);
  const std::int32_t end = minute_of(2025, 1, 1, 1, 0);
  const std::int32_t forward = minute_of(2024, 3, 31, 10, 0);
  const std::int32_t back = minute_of(2024, 10, 27, 2, 0);
  auto wall_minute = [&](std::int32_t r) { return r + (r >= forward && r < back ? 60 : 0); };

  clock.set(wall_at(start, 0));
  WMainState s = load_state(host);
  host.state = &s;
  host.timer = 1.0;

  std::vector<char> seen(static_cast<std::size_t>(end), 0);  // wall minutes the clock showed
  int timer_faults = 0;
  for (std::int32_t r = start; r < end; ++r) {
    const std::int32_t w = wall_minute(r);
    host.real = r - start;
    host.wall = w;
    seen[static_cast<std::size_t>(w)] = 1;
    const std::int32_t day = w / 1440, mod = w % 1440;
    if (mod == 8 * 60 + 13 && day % 9 == 0) host.crash(3, paths[3]);
    if (mod == 19 * 60 + 41 && day % 13 == 5) host.crash(1, paths[1]);
    if (w == summer) {
      edit_dog_time(s, 2, "");
      edit_dog_time(s, 4, "");
    }
    if (w == autumn) edit_dog_time(s, 2, "0230");

    for (int sec : {0, 30}) {
      if (host.timer != 1.0) ++timer_faults;
      clock.set(wall_at(w, sec));
      engine_tick(s, host);
      if (host.restart_requested) {
        // The application starts anew: the window opens, loads and starts its timer.
        host.restart_requested = false;
        s = load_state(host);
        host.timer = 1.0;
      }
    }
  }

  EXPECT_EQ(timer_faults, 0);
  EXPECT_EQ(host.started_while_running, 0);
  EXPECT_TRUE(host.down_since.empty()) << "a crashed program was never started again";
  EXPECT_LE(host.longest_down, 6) << "minutes a crashed program stayed down";

  // The simulated span really holds what it is meant to: 368 days from
  // 2023-12-31 to 2025-01-01 with the leap day, and the skipped hour.
  std::set<std::int32_t> days;
  for (std::int32_t w = 0; w < end; ++w) {
    if (seen[static_cast<std::size_t>(w)]) days.insert(w / 1440);
  }
  EXPECT_EQ(days.size(), 368u);
  EXPECT_TRUE(days.count(minute_of(2024, 2, 29, 0, 0) / 1440));
  EXPECT_FALSE(seen[static_cast<std::size_t>(minute_of(2024, 3, 31, 10, 0))]);
  EXPECT_TRUE(seen[static_cast<std::size_t>(minute_of(2024, 3, 31, 11, 0))]);

  // Each restart time of each row acts exactly once on every day on which
  // its minute shows (once, too, in the hour that shows twice), and nothing
  // acts at any other minute.
  std::set<int> row_times[9];
  for (int n = 1; n <= 8; ++n) {
    for (int k = 1; k <= 4; ++k) {
      if (!cfg.restar[n][k].empty()) row_times[n].insert(minute_of_day(cfg.restar[n][k]));
    }
  }
  auto dog_times = [&](std::int32_t w) {
    if (w < summer) return std::set<int>{2 * 60 + 30, 15 * 60};
    if (w < autumn) return std::set<int>{};
    return std::set<int>{2 * 60 + 30};
  };
  auto when = [](std::int32_t w) { return rt::text_format(wall_at(w, 0), "yyyy-mm-dd hh:mm"); };
  int expected_restarts = 0, expected_self = 0, wrong = 0;
  for (std::int32_t w = 0; w < end; ++w) {
    if (!seen[static_cast<std::size_t>(w)]) continue;
    for (int n = 1; n <= 8; ++n) {
      if (!row_times[n].count(w % 1440)) continue;
      ++expected_restarts;
      const auto it = host.restarts.find({n, w});
      const int got = it == host.restarts.end() ? 0 : it->second;
      if (got != 1 && ++wrong <= 10) ADD_FAILURE() << "row " << n << " at " << when(w) << ": " << got << " restarts";
    }
    if (dog_times(w).count(w % 1440)) {
      ++expected_self;
      const auto it = host.self_restarts.find(w);
      const int got = it == host.self_restarts.end() ? 0 : it->second;
      if (got != 1 && ++wrong <= 10) ADD_FAILURE() << "self-restart at " << when(w) << ": " << got;
    }
  }
  int total_restarts = 0, total_self = 0;
  for (const auto& r : host.restarts) total_restarts += r.second;
  for (const auto& r : host.self_restarts) total_self += r.second;
  EXPECT_EQ(total_restarts, expected_restarts);
  EXPECT_EQ(total_self, expected_self);
  EXPECT_GT(expected_restarts, 366 * 12);
  EXPECT_EQ(host.self_restarts.count(minute_of(2024, 10, 27, 2, 30)), 1u);

  EXPECT_EQ(host.setting("file_2", "lasttime"), "2024-12-31 23:59");
  EXPECT_EQ(host.setting("file_5", "lasttime"), "2025-01-01 00:30");
  // A row without a path, or with a missing file, is never recorded as started.
  EXPECT_EQ(host.setting("file_4", "lasttime"), "");
  EXPECT_EQ(host.setting("file_6", "lasttime"), "");
  EXPECT_EQ(host.setting("Dog_system", "lastrestartime"), "0230");
}

}  // namespace
