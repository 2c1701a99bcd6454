#include "watchdog/engine.h"

#include <cstdint>

#include "rules/time_rules.h"
#include "runtime/rt_datetime.h"
#include "runtime/rt_text.h"

namespace {

using names::kPrograms;
using names::kSlots;

// A program's last start as its row and the settings show it: 2024-03-05 07:05.
std::string last_start_text(const std::string& systime) {
  return rt::text_format_mask(systime, "@@@@-@@-@@ @@:@@");
}

// Shows a start of program n in its row and records it in the settings.
void record_start(EngineHost& host, int n, const std::string& label) {
  host.show_last_start(n, label);
  host.profile_write(names::program_row(n).section, "lasttime", label);
}

// A tick runs every second, but the current minute and the minutes since the
// last patrol change at most once a minute; both come from pure functions of
// their inputs, so the last answer is kept in the state's memo and reused
// while the inputs stay the same. This keeps an idle tick cheap without
// changing any result.
const std::string& minute_text(EngineMemo& memo, const rt::DateTime& now) {
  const std::int32_t minute = now.time.second / 60;
  if (now.date.day != memo.day || minute != memo.minute) {
    memo.minute_text = rt::text_format(now, "yyyymmddhhmm");
    memo.day = now.date.day;
    memo.minute = minute;
  }
  return memo.minute_text;
}

std::int32_t minutes_since(EngineMemo& memo, const std::string& from, const std::string& to) {
  if (!memo.since_known || from != memo.since_from || to != memo.since_to) {
    memo.since = day_time_after(from, to);
    memo.since_from = from;
    memo.since_to = to;
    memo.since_known = true;
  }
  return memo.since;
}

bool all_digits(const std::string& t) {
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void engine_tick(WMainState& s, EngineHost& host) {
  // 1. The clock, from a first reading.
  host.show_clock(rt::text_format(rt::clock_now(), "yyyy-mm-dd hh:mm:ss"));

  // 2. The current minute, from a second reading.
  s.is_systime = minute_text(s.engine_memo, rt::clock_now());
  s.is_syshhmm = rt::text_right(s.is_systime, 4);

  // 3. No tick may start while this one runs (queries and restarts pause).
  host.timer_set(0.0);

  // 4. Patrol: start what should run and does not. The minute count does not
  // depend on order, so a clock set back far enough patrols too.
  const std::int32_t since = minutes_since(s.engine_memo, s.is_dog_lastcha, s.is_systime);
  if (since > s.ii_dog_cha) {
    s.is_dog_lastcha = s.is_systime;
    for (s.i = 1; s.i <= kPrograms; ++s.i) {
      const int n = s.i;
      if (host.find_process(s.is_process[n]) == "" && !host.still_runs_as_started(n, s.is_process[n])) {
        const bool started = host.start_program(n, s.is_process[n]);
        s.is_process_lasthhmm[n] = s.is_systime;
        if (started) record_start(host, n, last_start_text(s.is_systime));
      }
    }
  }

  // 5. Self-restart: recorded first, then the application starts anew and
  // this tick goes no further (the timer is not started again).
  for (s.i = 1; s.i <= kSlots; ++s.i) {
    if (s.is_dog_restar[s.i] == s.is_syshhmm && s.is_dog_lasthhmm != s.is_systime) {
      s.is_dog_lasthhmm = s.is_systime;
      host.show_last_self_restart(s.is_syshhmm);
      host.profile_write("Dog_system", "lastrestartime", s.is_syshhmm);
      host.application_restart();
      return;
    }
  }

  // 6. Scheduled restarts: the guard is set before the restart, whatever its
  // outcome, so a program restarts at most once in a minute, and not at all
  // in the minute in which the patrol started it.
  for (s.i = 1; s.i <= kPrograms; ++s.i) {
    const int n = s.i;
    for (s.j = 1; s.j <= kSlots; ++s.j) {
      if (s.is_process_restar[n][s.j] == s.is_syshhmm && s.is_process_lasthhmm[n] != s.is_systime) {
        s.is_process_lasthhmm[n] = s.is_systime;
        if (host.restart_process(n, s.is_process[n])) record_start(host, n, last_start_text(s.is_systime));
      }
    }
  }

  // 7. The next tick one period after this one ends.
  host.timer_set(1.0);
}

std::string self_restart_guard_at_load(const std::string& stored_hhmm, const std::string& load_systime,
                                       const std::string& handed) {
  if (!handed.empty()) return handed;
  // Only a real time of day can have occurred; blank or broken texts stay as
  // they are and so never match a minute.
  if (stored_hhmm.size() != 4 || !all_digits(stored_hhmm) || str_is_time(stored_hhmm) != true) return stored_hhmm;
  if (load_systime.size() != 12 || !all_digits(load_systime)) return stored_hhmm;
  const std::string load_date = load_systime.substr(0, 8);
  if (num_is_date(rt::text_to_long(load_date)) != true) return stored_hhmm;
  const std::string load_hhmm = load_systime.substr(8, 4);
  if (str_is_time(load_hhmm) != true) return stored_hhmm;

  if (stored_hhmm <= load_hhmm) return load_date + stored_hhmm;
  const rt::Date today = rt::make_date(rt::text_to_long(load_date.substr(0, 4)), rt::text_to_long(load_date.substr(4, 2)),
                                       rt::text_to_long(load_date.substr(6, 2)));
  return rt::text_format(rt::date_add_days(today, -1), "yyyymmdd") + stored_hhmm;
}

std::string program_guard_at_load(const std::string& stored_lasttime) {
  const std::string& t = stored_lasttime;
  if (t.size() != 16 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':') return t;
  const std::string minute = t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + t.substr(11, 2) + t.substr(14, 2);
  if (!all_digits(minute)) return t;
  if (num_is_date(rt::text_to_long(minute.substr(0, 8))) != true || str_is_time(minute.substr(8, 4)) != true) return t;
  return minute;
}
