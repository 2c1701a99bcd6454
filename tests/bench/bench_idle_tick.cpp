// Prints the native cost of one idle tick of the engine: the real clock, a
// full table of programs and restart times none of which is due, and a host
// that only keeps the clock text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"
#include "watchdog/engine.h"

namespace {

struct QuietHost : EngineHost {
  std::string clock;
  int acted = 0;
  void show_clock(const std::string& text) override { clock = text; }
  void show_last_start(int, const std::string&) override { ++acted; }
  void show_last_self_restart(const std::string&) override { ++acted; }
  void timer_set(double) override {}
  std::string find_process(const std::string&) override {
    ++acted;
    return "running.exe";
  }
  bool still_runs_as_started(int, const std::string&) override { return false; }
  bool start_program(int, const std::string&) override { return ++acted > 0; }
  bool restart_process(int, const std::string&) override { return ++acted > 0; }
  void profile_write(const std::string&, const std::string&, const std::string&) override { ++acted; }
  void application_restart() override { ++acted; }
};

std::string hhmm(int hour, int minute) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d%02d", hour % 24, minute % 60);
  return b;
}

}  // namespace

int main() {
  WMainState s;
  const std::string now = rt::text_format(rt::clock_now(), "yyyymmddhhmm");
  const int hour = rt::text_to_long(now.substr(8, 2));
  s.is_dog_lastcha = now;
  s.ii_dog_cha = 999;  // no patrol however long the run takes
  // Every time at least three hours away from now: nothing falls due.
  for (int k = 1; k <= 4; ++k) s.is_dog_restar[k] = hhmm(hour + 3 + k, 7 * k);
  for (int n = 1; n <= 8; ++n) {
    s.is_process[n] = "C:\\plant\\program" + std::to_string(n) + ".exe";
    s.is_process_lasthhmm[n] = "2024-03-05 07:05";
    for (int k = 1; k <= 4; ++k) s.is_process_restar[n][k] = hhmm(hour + 8 + 2 * k + n % 3, 11 * n + k);
  }

  QuietHost host;
  const int batch = 100000;
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < batch; ++k) engine_tick(s, host);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
  }
  if (host.acted != 0) {
    std::fprintf(stderr, "bench_idle_tick: a tick acted; the figure is not that of an idle tick\n");
    return 1;
  }
  std::printf("idle_tick_ns: %.0f\n", best);
  return 0;
}
