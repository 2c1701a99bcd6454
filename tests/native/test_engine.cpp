// The engine's decisions, tick by tick, with the clock replaced and a host
// that records what the window would show, write and start.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fake.h"
#include "runtime/rt_error.h"
#include "watchdog/engine.h"

using enginefake::at;
using enginefake::Config;
using enginefake::FakeClock;
using enginefake::FakeHost;
using enginefake::load_state;
using Proc = enginefake::FakeHost::Proc;

namespace {

const std::string kPump = "C:\\plant\\pump.exe";
const std::string kMeter = "C:\\plant\\meter.exe";
const std::string kRelay = "C:\\plant\\relay.exe";
const std::string kGone = "C:\\plant\\gone.exe";

class EngineTick : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeHost host;
  // The engine's memory between ticks: the minute of the last patrol and, for each row, the minute
  // of its last start attempt. Rows and slots count from 1. Times in it are compact, yyyymmddhhmm
  // or hhmm, while labels and settings use the dashed form.
  WMainState s;

  void tick_at(const rt::DateTime& t) {
    clock.set(t);
    engine_tick(s, host);
  }
  // Ticks from `from` for `count` ticks, `step` seconds apart, and returns the
  // clock texts of the ticks in which an event of `kind` happened.
  std::vector<std::string> ticks_with(const std::string& kind, const rt::DateTime& from, int count, int step) {
    std::vector<std::string> hits;
    rt::DateTime t = from;
    for (int k = 0; k < count; ++k) {
      // Clearing first makes the check below speak for this tick alone; after the call host.events
      // holds just the last tick's events.
      host.events.clear();
      tick_at(t);
      if (!host.only(kind).empty()) hits.push_back(rt::text_format(t, "yyyy-mm-dd hh:mm:ss"));
      // Whole days move into the date: 23:59:30 is second 86370, plus 30 gives 86400, so the date
      // goes up by one and the time becomes 0. The step must not be negative, or the remainder
      // could be negative too.
      const std::int64_t sec = t.time.second + step;
      t.date = rt::date_add_days(t.date, static_cast<std::int32_t>(sec / 86400));
      t.time = rt::Time{static_cast<std::int32_t>(sec % 86400)};
    }
    return hits;
  }
};

// Ten minutes since the last patrol, with an interval of 5, make a patrol due, and slot 2 makes
// row 1 due for a restart, so one tick goes through both. The patrol starts row 2, which is
// stopped, and leaves row 1 to its restart time.
TEST_F(EngineTick, RunsItsStepsInOrderAndWritesTheExactTexts) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050655";
  s.is_process[1] = kPump;
  s.is_process[2] = kMeter;
  s.is_process_restar[1][2] = "0705";
  host.procs = {{kPump, Proc::running}, {kMeter, Proc::stopped}};
  // The clock label and the minute come from two readings: at the turn of a
  // minute the label may still show the previous one.
  clock.readings({at(2024, 3, 5, 7, 4, 59), at(2024, 3, 5, 7, 5, 0)});

  // Called directly, because tick_at would first set a single time and this case needs the two
  // readings prepared above.
  engine_tick(s, host);

  // Order counts here: all eight rows are asked about before a restart time acts, a label comes
  // before its write, and the timer starts last. Rows 3 to 8 have empty paths and are asked about
  // all the same.
  const std::vector<std::string> want = {
      "clock 2024-03-05 07:04:59",
      "timer stop",
      "find " + kPump,
      "find " + kMeter,
      "start " + kMeter,
      "label 2 2024-03-05 07:05",
      "write file_2 lasttime 2024-03-05 07:05",
      "find ",
      "find ",
      "find ",
      "find ",
      "find ",
      "find ",
      "restart " + kPump,
      "label 1 2024-03-05 07:05",
      "write file_1 lasttime 2024-03-05 07:05",
      "timer start",
  };
  EXPECT_EQ(host.events, want);
  // The minute used for decisions comes from the second reading; with the label's 07:04:59 the
  // time 0705 would not be due yet.
  EXPECT_EQ(s.is_systime, "202403050705");
  EXPECT_EQ(s.is_syshhmm, "0705");
  EXPECT_EQ(s.is_dog_lastcha, "202403050705");
  EXPECT_EQ(s.is_process_lasthhmm[1], "202403050705");
  EXPECT_EQ(s.is_process_lasthhmm[2], "202403050705");
}

// Nothing is due, by a narrow margin: 07:00 to 07:05 is 5 minutes and a patrol needs more than 5,
// and the restart time is one minute ahead.
TEST_F(EngineTick, IdleTickShowsTheClockAndRestartsTheTimer) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050700";
  s.is_process[1] = kPump;
  s.is_process_restar[1][1] = "0706";
  s.is_dog_restar[1] = "0300";
  tick_at(at(2024, 3, 5, 7, 5, 9));
  EXPECT_EQ(host.events, (std::vector<std::string>{"clock 2024-03-05 07:05:09", "timer stop", "timer start"}));
  EXPECT_EQ(s.is_dog_lastcha, "202403050700");
}

// One run of ticks: `interval` is in minutes, `lastcha` is yyyymmddhhmm and `step` is in seconds.
// An empty `patrols` means that no tick may patrol.
struct PatrolRun {
  const char* name;
  std::int32_t interval;
  const char* lastcha;
  rt::DateTime from;
  int count, step;
  std::vector<std::string> patrols;  // clock texts of the ticks that patrol
};

void PrintTo(const PatrolRun& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from EngineTick.
class EnginePatrol : public EngineTick, public ::testing::WithParamInterface<PatrolRun> {};

TEST_P(EnginePatrol, PatrolsInTheFirstTickPastTheInterval) {
  const PatrolRun& c = GetParam();
  s.ii_dog_cha = c.interval;
  s.is_dog_lastcha = c.lastcha;
  s.is_process[1] = kPump;
  host.procs = {{kPump, Proc::running}};
  EXPECT_EQ(ticks_with("find", c.from, c.count, c.step), c.patrols);
}

// A patrol is due when the current minute is further from the last patrol than the interval, in
// either direction. With interval 5 from 10:00, 10:05 is 5 away and does nothing, 10:06 is 6 away
// and patrols, and the count goes on from there to 10:12. Set back from 10:00, 09:54 is 6 away and
// patrols, while 09:55 is 5 away and does not. The distance is counted over real dates, so 23:58
// to 00:04 is 6 minutes.
INSTANTIATE_TEST_SUITE_P(
    Runs, EnginePatrol,
    ::testing::Values(
        PatrolRun{"Interval5NotAt1005ButAt1006", 5, "202403051000", at(2024, 3, 5, 10, 0, 0), 78, 10,
                  {"2024-03-05 10:06:00", "2024-03-05 10:12:00"}},
        PatrolRun{"Interval0AtEveryNewMinute", 0, "202403051000", at(2024, 3, 5, 10, 0, 0), 16, 15,
                  {"2024-03-05 10:01:00", "2024-03-05 10:02:00", "2024-03-05 10:03:00"}},
        PatrolRun{"CountContinuesAcrossMidnight", 5, "202403052358", at(2024, 3, 5, 23, 58, 0), 20, 30,
                  {"2024-03-06 00:04:00"}},
        PatrolRun{"CountContinuesAcrossTheLeapDay", 5, "202402292358", at(2024, 2, 29, 23, 58, 0), 20, 30,
                  {"2024-03-01 00:04:00"}},
        PatrolRun{"ClockSetBackBeyondTheInterval", 5, "202403051000", at(2024, 3, 5, 9, 54, 30), 1, 1,
                  {"2024-03-05 09:54:30"}},
        PatrolRun{"ClockSetBackWithinTheInterval", 5, "202403051000", at(2024, 3, 5, 9, 55, 30), 1, 1, {}},
        PatrolRun{"ClockSetBackByADay", 5, "202403051000", at(2024, 3, 4, 10, 0, 0), 1, 1,
                  {"2024-03-04 10:00:00"}}),
    [](const ::testing::TestParamInfo<PatrolRun>& p) { return std::string(p.param.name); });

TEST_F(EngineTick, PatrolStartsOnlyPresentProgramsThatAreNotRunning) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050600";
  const std::string paths[9] = {"", kPump, kMeter, "", kGone, kRelay, "C:\\plant\\log.exe", "", "C:\\plant\\feed.exe"};
  for (int n = 1; n <= 8; ++n) {
    s.is_process[n] = paths[n];
    // A marker in the dashed form, unlike the compact minute the engine stores here, so a row the
    // patrol leaves alone can be told from one it started.
    s.is_process_lasthhmm[n] = "2024-03-04 06:00";
  }
  host.procs = {{kPump, Proc::running},
                {kMeter, Proc::stopped},
                {kRelay, Proc::stopped},
                {"C:\\plant\\log.exe", Proc::running},
                {"C:\\plant\\feed.exe", Proc::stopped}};
  // The patrol time moves before any program is asked about.
  std::vector<std::string> lastcha_at_query;
  // Runs inside each query and so sees the state in the middle of the tick; eight equal entries
  // show that no query saw the old 0600.
  host.on_find = [&](const std::string&) { lastcha_at_query.push_back(s.is_dog_lastcha); };

  tick_at(at(2024, 3, 5, 7, 5, 9));

  EXPECT_EQ(host.only("find").size(), 8u);
  EXPECT_EQ(lastcha_at_query, std::vector<std::string>(8, "202403050705"));
  EXPECT_EQ(host.only("start"), (std::vector<std::string>{"start " + kMeter, "start " + kRelay, "start C:\\plant\\feed.exe"}));
  EXPECT_EQ(host.only("label"), (std::vector<std::string>{"label 2 2024-03-05 07:05", "label 5 2024-03-05 07:05",
                                                          "label 8 2024-03-05 07:05"}));
  EXPECT_EQ(host.only("write"),
            (std::vector<std::string>{"write file_2 lasttime 2024-03-05 07:05", "write file_5 lasttime 2024-03-05 07:05",
                                      "write file_8 lasttime 2024-03-05 07:05"}));
  EXPECT_EQ(host.started_while_running, 0);
  for (int n : {1, 3, 4, 6, 7}) EXPECT_EQ(s.is_process_lasthhmm[n], "2024-03-04 06:00") << "row " << n;
  for (int n : {2, 5, 8}) EXPECT_EQ(s.is_process_lasthhmm[n], "202403050705") << "row " << n;
}

// The attempt sets a row's guard, while the label and lasttime follow only from a start that
// succeeded. The first tick sets all four guards to 202403050705, so the second, 30 seconds later,
// finds nothing left to do.
TEST_F(EngineTick, AStartThatDidNotHappenIsNotRecordedButNotRetriedInItsMinute) {
  // Rows 3 and 4: restart times with an empty path and a missing file; row 5:
  // a restart Windows refuses; row 6: a patrol start Windows refuses.
  const std::string kRefused = "C:\\plant\\refused.exe";
  const std::string kBroken = "C:\\plant\\broken.exe";
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050655";
  s.is_process[3] = "";
  s.is_process[4] = kGone;
  s.is_process[5] = kRefused;
  s.is_process[6] = kBroken;
  s.is_process_restar[3][1] = "0705";
  s.is_process_restar[4][4] = "0705";
  s.is_process_restar[5][2] = "0705";
  // Row 6 is stopped, so the patrol tries it first. That refused start already sets the guard, and
  // this 0705 brings no restart in the same minute.
  s.is_process_restar[6][1] = "0705";
  host.procs = {{kRefused, Proc::running}, {kBroken, Proc::stopped}};
  host.refused = {kRefused, kBroken};
  tick_at(at(2024, 3, 5, 7, 5, 9));
  tick_at(at(2024, 3, 5, 7, 5, 39));
  EXPECT_EQ(host.only("start"), (std::vector<std::string>{"start " + kBroken}));
  EXPECT_EQ(host.only("restart"), (std::vector<std::string>{"restart ", "restart " + kGone, "restart " + kRefused}));
  EXPECT_TRUE(host.only("label").empty());
  for (int n : {3, 4, 5, 6}) {
    EXPECT_EQ(host.setting("file_" + std::to_string(n), "lasttime"), "") << "row " << n;
    EXPECT_EQ(s.is_process_lasthhmm[n], "202403050705") << "row " << n;
  }
}

TEST_F(EngineTick, AProgramThatRunsAsItWasStartedIsNotStartedAgain) {
  // A batch file runs as the interpreter: the task list never shows its
  // name, but the process started for its row still runs.
  const std::string kBatch = "C:\\plant\\feed.bat";
  // With interval 0 each of the ticks from 07:01 to 07:05 patrols, so a wrong answer about the
  // program would start it up to five times.
  s.ii_dog_cha = 0;
  s.is_dog_lastcha = "202403050700";
  s.is_process[2] = kBatch;
  host.procs = {{kBatch, Proc::stopped}};
  host.unseen = {kBatch};
  for (int m = 1; m <= 5; ++m) tick_at(at(2024, 3, 5, 7, m, 0));
  EXPECT_EQ(host.only("start"), (std::vector<std::string>{"start " + kBatch}));
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "find " + kBatch), 5);
  // Once it has ended, the next patrol starts it again.
  host.procs[kBatch] = Proc::stopped;
  tick_at(at(2024, 3, 5, 7, 6, 0));
  EXPECT_EQ(host.only("start").size(), 2u);
}

TEST_F(EngineTick, ProgramRestartsOnceInItsMinuteAndAgainEveryDay) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050700";
  s.is_process[1] = kPump;
  host.procs = {{kPump, Proc::running}};
  // Two slots with one time give one restart; a guard from the day before
  // must not hold the time back.
  s.is_process_restar[1][2] = "0705";
  s.is_process_restar[1][4] = "0705";
  // The guard includes the date, so 202403040705 differs from 202403050705 although both end in
  // 0705.
  s.is_process_lasthhmm[1] = "202403040705";
  std::vector<std::string> restarts;
  for (int day = 5; day <= 8; ++day) {
    for (int sec : {0, 1, 30, 59}) {
      host.events.clear();
      tick_at(at(2024, 3, day, 7, 5, sec));
      for (size_t k = 0; k < host.only("restart").size(); ++k) restarts.push_back(rt::text_format(clock.now(), "yyyy-mm-dd hh:mm:ss"));
    }
    host.events.clear();
    // At 07:06 the guard no longer equals the current minute, but neither does the restart time,
    // so nothing acts.
    tick_at(at(2024, 3, day, 7, 6, 0));
    EXPECT_TRUE(host.only("restart").empty());
  }
  EXPECT_EQ(restarts, (std::vector<std::string>{"2024-03-05 07:05:00", "2024-03-06 07:05:00", "2024-03-07 07:05:00",
                                                "2024-03-08 07:05:00"}));
}

TEST_F(EngineTick, EachProgramHasItsOwnGuard) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050705";
  for (int n = 1; n <= 8; ++n) {
    s.is_process[n] = "C:\\plant\\p" + std::to_string(n) + ".exe";
    host.procs[s.is_process[n]] = Proc::running;
    // Spreads the time over the slots: row 1 uses slot 1, row 4 slot 4 and row 5 slot 1 again.
    // With one guard shared by the rows, row 1 would block the other seven.
    s.is_process_restar[n][(n - 1) % 4 + 1] = "0705";
  }
  tick_at(at(2024, 3, 5, 7, 5, 0));
  tick_at(at(2024, 3, 5, 7, 5, 40));
  std::vector<std::string> want;
  for (int n = 1; n <= 8; ++n) want.push_back("restart C:\\plant\\p" + std::to_string(n) + ".exe");
  EXPECT_EQ(host.only("restart"), want);
}

// Within a tick the patrol runs before the restart times and records its start in the same guard,
// so at 07:05 the program is started once and not restarted straight after.
TEST_F(EngineTick, PatrolStartBlocksTheRestartTimeOfThatMinuteOnly) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050655";
  s.is_process[1] = kPump;
  s.is_process_restar[1][1] = "0705";
  host.procs = {{kPump, Proc::stopped}};

  tick_at(at(2024, 3, 5, 7, 5, 0));
  tick_at(at(2024, 3, 5, 7, 5, 30));
  EXPECT_EQ(host.only("start"), (std::vector<std::string>{"start " + kPump}));
  EXPECT_TRUE(host.only("restart").empty());

  host.events.clear();
  tick_at(at(2024, 3, 6, 7, 5, 0));  // running now: the patrol leaves it, the restart time acts
  EXPECT_TRUE(host.only("start").empty());
  EXPECT_EQ(host.only("restart"), (std::vector<std::string>{"restart " + kPump}));
}

TEST_F(EngineTick, SelfRestartEndsTheTickAndTheNewInstanceRestartsTheProgram) {
  Config cfg;
  cfg.paths[1] = kPump;
  cfg.restar[1][1] = "0705";
  cfg.dog_restar[3] = "0705";
  cfg.dog_restar[4] = "0705";
  cfg.save(host);
  host.procs = {{kPump, Proc::running}};
  clock.set(at(2024, 3, 5, 7, 4, 50));
  s = load_state(host);

  tick_at(at(2024, 3, 5, 7, 4, 50));
  host.events.clear();
  tick_at(at(2024, 3, 5, 7, 5, 0));
  // Row 1 is due at 07:05 too, yet its restart is absent: the self-restart acts before the
  // programs' restart times and leaves the tick. Its minute is written before the application
  // restarts, so that the next load can read it.
  EXPECT_EQ(host.events, (std::vector<std::string>{"clock 2024-03-05 07:05:00", "timer stop", "self-label 0705",
                                                   "write Dog_system lastrestartime 0705", "application restart"}));
  // Leaving early skips the step that starts the timer, so the stop from the beginning of the tick
  // stays in force.
  EXPECT_EQ(host.timer, 0.0);

  // The window opens again in the same minute.
  host.events.clear();
  // The clock still stands at 07:05:00, so the load turns the stored "0705" into a guard for this
  // very minute. Row 1 has no lasttime yet, which leaves its restart time open for the new state.
  WMainState fresh = load_state(host);
  EXPECT_EQ(fresh.is_dog_lasthhmm, "202403050705");
  clock.set(at(2024, 3, 5, 7, 5, 1));
  engine_tick(fresh, host);
  clock.set(at(2024, 3, 5, 7, 5, 31));
  engine_tick(fresh, host);
  EXPECT_TRUE(host.only("application").empty());
  EXPECT_EQ(host.only("restart"), (std::vector<std::string>{"restart " + kPump}));
  EXPECT_EQ(host.setting("file_1", "lasttime"), "2024-03-05 07:05");
  EXPECT_EQ(host.timer, 1.0);

  // A watchdog left running restarts itself at the same time the next day.
  host.events.clear();
  clock.set(at(2024, 3, 6, 7, 5, 0));
  engine_tick(fresh, host);
  EXPECT_EQ(host.only("application"), (std::vector<std::string>{"application restart"}));
  EXPECT_TRUE(host.only("restart").empty());
}

TEST_F(EngineTick, OneSelfRestartPerMinuteAndOneProgramRestartWhenTheFileTakesNoWrite) {
  Config cfg;
  cfg.paths[1] = kPump;
  cfg.restar[1][1] = "0705";
  cfg.dog_restar[2] = "0705";
  cfg.save(host);
  host.procs = {{kPump, Proc::running}};
  // Set after cfg.save, so the paths and times are in place and the engine's own writes are the
  // ones lost.
  host.writes_fail = true;  // a read-only or locked settings file
  clock.set(at(2024, 3, 5, 7, 4, 50));
  s = load_state(host);
  // A tick every second across 07:05; at a self-restart the application
  // loads afresh, with the minute the old run hands over.
  for (int sec = 50; sec < 60 + 70; ++sec) {
    tick_at(at(2024, 3, 5, 7, 4 + sec / 60, sec % 60));
    if (host.restart_requested) {
      host.restart_requested = false;
      // The old state's guard is read before the assignment replaces it. The settings took no
      // write, so this text is all that tells the new run that 07:05 is done; without it the
      // self-restart would be due again.
      s = load_state(host, s.is_dog_lasthhmm);
    }
  }
  EXPECT_EQ(host.setting("Dog_system", "lastrestartime"), "");
  EXPECT_EQ(host.only("application").size(), 1u);
  // The program due in that minute is restarted once, by the new run.
  EXPECT_EQ(host.only("restart"), (std::vector<std::string>{"restart " + kPump}));
}

TEST_F(EngineTick, AProgramStartedInTheMinuteOfASelfRestartIsNotStartedAgainByTheNewRun) {
  // The patrol starts the program at 07:05, the self-restart of 07:05 ends
  // that tick; the new run loads the program's last start of that very
  // minute and leaves its restart time 0705 alone.
  Config cfg;
  cfg.paths[1] = kPump;
  cfg.restar[1][1] = "0705";
  cfg.dog_restar[1] = "0705";
  // Interval 0 makes a patrol due as soon as a new minute begins, which is what starts the program
  // before the self-restart is looked at.
  cfg.interval = "0";
  cfg.save(host);
  host.procs = {{kPump, Proc::stopped}};
  clock.set(at(2024, 3, 5, 7, 4, 50));
  s = load_state(host);
  tick_at(at(2024, 3, 5, 7, 5, 0));
  ASSERT_EQ(host.only("start"), (std::vector<std::string>{"start " + kPump}));
  ASSERT_TRUE(host.restart_requested);
  WMainState fresh = load_state(host);
  for (int sec : {1, 20, 40}) {
    clock.set(at(2024, 3, 5, 7, 5, sec));
    engine_tick(fresh, host);
  }
  EXPECT_TRUE(host.only("restart").empty());
  EXPECT_EQ(host.only("start").size(), 1u);
}

TEST_F(EngineTick, RestartedWatchdogOpenedInItsMinuteWaitsForTheNextDay) {
  // The window opens at 03:00:20 after a self-restart at 03:00 (lastrestartime
  // "0300"): no second self-restart within 03:00, but one at 03:00 the next day.
  Config cfg;
  cfg.dog_restar[1] = "0300";
  cfg.save(host);
  host.settings[{"Dog_system", "lastrestartime"}] = "0300";
  clock.set(at(2024, 5, 1, 3, 0, 20));
  s = load_state(host);
  // The 2884 ticks run from 03:00:21 to 03:01:51 on the next day, so 03:00 comes up in two of them
  // there. The state is kept after the self-restart, and its guard holds back the tick at
  // 03:00:51.
  std::vector<std::string> hits = ticks_with("application", at(2024, 5, 1, 3, 0, 21), 2 * 1440 + 4, 30);
  EXPECT_EQ(hits, (std::vector<std::string>{"2024-05-02 03:00:21"}));
}

TEST_F(EngineTick, HostErrorEndsTheTickWithTheTimerStopped) {
  s.ii_dog_cha = 5;
  s.is_dog_lastcha = "202403050655";
  s.is_process[1] = kMeter;
  s.is_process[2] = kPump;
  s.is_process_restar[1][1] = "0705";
  host.procs = {{kMeter, Proc::stopped}, {kPump, Proc::stopped}};
  host.on_find = [](const std::string& path) {
    if (path == kPump) throw rt::RuntimeError("query failed");
  };
  clock.set(at(2024, 3, 5, 7, 5, 0));
  // Row 1 is started, then the query for row 2 throws. The exception passes through engine_tick
  // and skips the rest of the tick, including the step that starts the timer.
  EXPECT_THROW(engine_tick(s, host), rt::RuntimeError);
  EXPECT_EQ(host.timer, 0.0);
  EXPECT_EQ(host.only("start"), (std::vector<std::string>{"start " + kMeter}));
  EXPECT_TRUE(host.only("restart").empty());
  // The patrol minute moves before the first query, so it stays at 07:05 although the patrol broke
  // off at row 2.
  EXPECT_EQ(s.is_dog_lastcha, "202403050705");
}

// `stored` is the hhmm text from the settings, `load` the minute of loading as yyyymmddhhmm, and
// `guard` the text expected back.
struct GuardCase {
  const char* stored;
  const char* load;
  const char* guard;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << "'" << c.stored << "' at '" << c.load << "'"; }

class EngineLoadGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(EngineLoadGuard, TurnsTheStoredTimeIntoItsLatestMinute) {
  const GuardCase& c = GetParam();
  EXPECT_EQ(self_restart_guard_at_load(c.stored, c.load), c.guard) << "stored '" << c.stored << "' at " << c.load;
}

// A valid hhmm takes the load date if it is not later than the load time, otherwise the day
// before: 0300 loaded at 0259 on 1 May gives 30 April. If the stored text is no valid time, or the
// load minute is unusable, the stored text comes back unchanged; being shorter than a twelve-digit
// minute, it can never equal one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLoadGuard,
    ::testing::Values(GuardCase{"0300", "202405010300", "202405010300"},  // opened in the minute itself
                      GuardCase{"0300", "202405010301", "202405010300"},
                      GuardCase{"0300", "202405010259", "202404300300"},  // not yet today: yesterday
                      GuardCase{"0000", "202403010000", "202403010000"},
                      GuardCase{"2359", "202403010000", "202402292359"},  // back over the leap day
                      GuardCase{"2359", "202303010000", "202302282359"},
                      GuardCase{"2359", "202401010000", "202312312359"},  // back over the year end
                      GuardCase{"1200", "202405010000", "202404301200"},
                      GuardCase{"", "202405010300", ""},  // never restarted itself
                      GuardCase{"    ", "202405010300", "    "},
                      GuardCase{"2400", "202405010300", "2400"},
                      GuardCase{"0960", "202405010300", "0960"},
                      GuardCase{"930", "202405010300", "930"},
                      GuardCase{" 930", "202405010300", " 930"},
                      GuardCase{"03:00", "202405010300", "03:00"},
                      GuardCase{"0300", "", "0300"},  // no usable load minute
                      GuardCase{"0300", "202413010300", "0300"}),
    [](const ::testing::TestParamInfo<GuardCase>& p) {
      // Google Test names take only letters, digits and underscores and must be unique, so the
      // index leads and other characters become x: "03:00" gives 14_stored_03x00_at_202405010300.
      std::string name = std::to_string(p.index) + "_stored_";
      for (const char* c = p.param.stored; *c; ++c) name += (*c >= '0' && *c <= '9') ? *c : 'x';
      name += "_at_";
      for (const char* c = p.param.load; *c; ++c) name += (*c >= '0' && *c <= '9') ? *c : 'x';
      return name;
    });

// A non-empty third argument is returned as it is, whatever the file says; an empty one falls back
// to the stored time and the load minute.
TEST(EngineLoadGuard, AHandedMinuteWinsOverTheFile) {
  EXPECT_EQ(self_restart_guard_at_load("0300", "202405010305", "202405010305"), "202405010305");
  EXPECT_EQ(self_restart_guard_at_load("", "202405010305", "202405010305"), "202405010305");
  EXPECT_EQ(self_restart_guard_at_load("0300", "202405010305", ""), "202405010300");
}

// The stored text carries its own date, so no load minute is needed. Only the exact form
// yyyy-mm-dd hh:mm of a real day and time is converted; " 2024-05-01 03:0" has the right 16
// characters, but in shifted places, and comes back unchanged.
TEST(ProgramLoadGuard, TurnsAStoredLastStartIntoItsMinute) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-01 03:00", "202405010300"},
      {"2024-02-29 23:59", "202402292359"},
      {"", ""},
      {"2023-02-29 03:00", "2023-02-29 03:00"},  // no such day
      {"2024-05-01 24:00", "2024-05-01 24:00"},
      {"2024-05-01 3:00", "2024-05-01 3:00"},
      {"2024/05/01 03:00", "2024/05/01 03:00"},
      {" 2024-05-01 03:0", " 2024-05-01 03:0"},
      {"2024-05-01 03:00 ", "2024-05-01 03:00 "},
      {"2024-O5-01 03:00", "2024-O5-01 03:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(program_guard_at_load(c.first), c.second) << "'" << c.first << "'";
}

}  // namespace
