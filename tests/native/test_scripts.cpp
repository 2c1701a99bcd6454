// The field scripts and the open event against a fake window: what each
// script checks, writes, keeps and puts back, and the order of the loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/rt_datetime.h"
#include "watchdog/w_main_scripts.h"

namespace {

// Stands in for the window behind ScriptHost. Texts and settings live in maps, and calls are
// logged so that a test can compare what happened and in which order. The failure flags are plain
// fields, so a test can change them between two calls on the same window, as the retry test does
// with unreadable.
struct FakeWindow : ScriptHost {
  std::map<std::string, std::string> texts;
  // Keyed by section and key. A test fills it to play the file as it was before the opening;
  // successful saves land here too.
  std::map<std::pair<std::string, std::string>, std::string> settings;
  std::vector<std::string> writes;  // "section/key=value" in order
  std::vector<std::string> boxes;   // entered + reason, or reason + "<file>"
  std::vector<double> timer;
  std::vector<std::string> queries;
  // Everything the scripts did to the window, in order: "read", "write",
  // "box", "begin", "end", "timer".
  std::vector<std::string> events;
  bool writes_fail = false;
  // profile_save still returns true while this is set, and settings and writes still take the
  // value. The failure shows in the result of loading_end alone.
  bool commit_fails = false;  // the loading's writes, kept until its end, do not reach the file
  bool unreadable = false;
  std::vector<double> waits;
  int boxes_until_restart = -1;  // the window stops running after this many boxes

  // A control that no test has set answers "", because operator[] creates the missing entry.
  // Virtual so that a test can make one control throw.
  std::string text(const std::string& c) override { return texts[c]; }
  void set_text(const std::string& c, const std::string& t) override { texts[c] = t; }
  void error_box(const std::string& entered, const std::string& reason) override {
    boxes.push_back(entered + reason);
    events.push_back("box");
  }
  void file_error_box(const std::string& reason) override {
    boxes.push_back(reason + "<file>");
    events.push_back("box");
  }
  std::string profile_read(const std::string& s, const std::string& k) override {
    events.push_back("read");
    return stored(s, k);
  }
  // The event is logged before the failure check, so a refused save still counts as a "write"
  // event but leaves no trace in settings or writes. Tests that count attempts use events; tests
  // that compare stored values use writes.
  bool profile_save(const std::string& s, const std::string& k, const std::string& v) override {
    events.push_back("write");
    if (writes_fail) return false;
    settings[{s, k}] = v;
    writes.push_back(s + "/" + k + "=" + v);
    return true;
  }
  std::string find_process(const std::string& p) override {
    queries.push_back(p);
    return "";
  }
  void timer_set(double s) override {
    timer.push_back(s);
    events.push_back("timer");
  }
  // The two event names tell a loading that may wait for a held file ("begin") from one that may
  // not ("try"). With unreadable set it returns false, and the caller is still expected to call
  // loading_end.
  bool loading_begin(bool wait_if_held) override {
    events.push_back(wait_if_held ? "begin" : "try");
    return !unreadable;
  }
  bool loading_end() override {
    events.push_back("end");
    return !commit_fails;
  }
  void loading_wait(double seconds) override {
    waits.push_back(seconds);
    events.push_back("wait");
  }
  // A negative limit means the window keeps running. With a limit of 1 it runs while no box has
  // been shown and has stopped once the first is recorded.
  bool window_running() override {
    return boxes_until_restart < 0 || static_cast<int>(boxes.size()) < boxes_until_restart;
  }
  std::string handed;  // what a previous run of the process handed over
  std::string handed_self_restart_minute() override { return handed; }
  // Looks a value up without logging a "read", so assertions do not disturb the event list. A
  // missing key and a stored empty value both give "".
  std::string stored(const std::string& s, const std::string& k) {
    auto it = settings.find({s, k});
    return it == settings.end() ? "" : it->second;
  }
};

const std::string not_time = reason_not_time;
const std::string bad_interval = reason_bad_interval;
const std::string not_written = std::string(reason_not_written) + "<file>";
const std::string not_read = std::string(reason_not_read) + "<file>";

TEST(FieldTable, NamesSectionsAndKeys) {
  struct Row {
    const char* name;
    int program, slot;
    const char* section;
    const char* key;
    bool reason_alone;
  };
  const Row rows[] = {
      {"sle_sys_restart1", 0, 1, "Dog_system", "retime_1", false},
      {"sle_sys_restart4", 0, 4, "Dog_system", "retime_4", false},
      {"sle_restart_11", 1, 1, "file_1", "restart1", false},
      {"sle_restart_22", 2, 2, "file_2", "restart2", true},
      {"sle_restart_53", 5, 3, "file_5", "restart3", false},
      {"sle_restart_84", 8, 4, "file_8", "restart4", false},
  };
  for (const auto& r : rows) {
    // The assertion after this stops the test on an unknown name, before the pointer is used.
    const TimeField* f = time_field(r.name);
    ASSERT_NE(f, nullptr) << r.name;
    EXPECT_EQ(f->program, r.program) << r.name;
    EXPECT_EQ(f->slot, r.slot) << r.name;
    EXPECT_STREQ(f->section, r.section) << r.name;
    EXPECT_STREQ(f->key, r.key) << r.name;
    EXPECT_EQ(f->reason_alone, r.reason_alone) << r.name;
  }
  // Every field of the grid is there once, named by its row and slot, and
  // only sle_restart_22 shows the reason alone.
  int alone = 0;
  for (int i = 0; i < time_field_count; ++i) {
    const TimeField& f = time_field_at(i);
    // Program 0 marks the watchdog's own times, which have other names and the section Dog_system,
    // so the naming pattern is checked for the program rows alone. Program 5, slot 3 must give
    // sle_restart_53, file_5 and restart3.
    if (f.program > 0) {
      EXPECT_EQ(std::string(f.name),
                "sle_restart_" + std::to_string(f.program) + std::to_string(f.slot));
      EXPECT_EQ(std::string(f.section), "file_" + std::to_string(f.program));
      EXPECT_EQ(std::string(f.key), "restart" + std::to_string(f.slot));
    }
    // Adds 1 for a field whose flag is set, so the sum is the number of such fields.
    alone += f.reason_alone;
  }
  EXPECT_EQ(alone, 1);
  // A path field is not a time field, so the lookup answers null and does not fail in another way.
  EXPECT_EQ(time_field("sle_file_1"), nullptr);
}

// Runs each entry in a fresh window and state, so a rejection has no earlier accepted text to
// return to. Four blanks count as empty: "" is written, while the table keeps the blanks. "2400"
// fails on the hour, "0960" on the minute, "930" on its length and "09:3" on the colon.
TEST(RestartTimeScript, AcceptsRejectsAndPutsBack) {
  struct Case {
    std::string field, typed;
    bool accepted;
    std::string stored;  // the written value when accepted
  };
  const Case cases[] = {
      {"sle_restart_53", "0830", true, "0830"},
      {"sle_restart_11", "", true, ""},
      {"sle_restart_11", "    ", true, ""},
      {"sle_sys_restart2", "2359", true, "2359"},
      {"sle_restart_11", "930", false, ""},
      {"sle_restart_11", "2400", false, ""},
      {"sle_restart_11", "0960", false, ""},
      {"sle_restart_11", "09:3", false, ""},
      {"sle_sys_restart3", "ab12", false, ""},
  };
  for (const auto& c : cases) {
    FakeWindow w;
    WMainState s;
    const TimeField& f = *time_field(c.field);
    w.texts[c.field] = c.typed;
    run_modified(c.field, s, w);
    // The table is chosen by the row's program, and both are indexed from 1: sle_restart_53 lands
    // in is_process_restar[5][3], sle_sys_restart2 in is_dog_restar[2].
    const std::string& element =
        f.program ? s.is_process_restar[f.program][f.slot] : s.is_dog_restar[f.slot];
    if (c.accepted) {
      ASSERT_EQ(w.writes.size(), 1u) << c.typed;
      EXPECT_EQ(w.writes[0], std::string(f.section) + "/" + f.key + "=" + c.stored);
      EXPECT_EQ(element, c.typed) << "the table keeps the text as typed";
      EXPECT_TRUE(w.boxes.empty());
    } else {
      EXPECT_TRUE(w.writes.empty()) << c.typed;
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0], c.typed + not_time);
      EXPECT_EQ(w.texts[c.field], "") << "nothing accepted yet: the field empties";
      EXPECT_EQ(element, "");
    }
  }
}

// The text put back comes from the rejected field's own element. sle_restart_12 is accepted in
// between, so a single shared "last accepted" value would bring back 1200 here instead of 0700.
TEST(RestartTimeScript, RejectionRestoresLastAcceptedTextOfThatFieldOnly) {
  FakeWindow w;
  WMainState s;
  w.texts["sle_restart_11"] = "0700";
  run_modified("sle_restart_11", s, w);
  w.texts["sle_restart_12"] = "1200";
  run_modified("sle_restart_12", s, w);
  w.texts["sle_restart_11"] = "07";
  run_modified("sle_restart_11", s, w);
  EXPECT_EQ(w.texts["sle_restart_11"], "0700");
  EXPECT_EQ(s.is_process_restar[1][1], "0700");
  EXPECT_EQ(s.is_process_restar[1][2], "1200");
  EXPECT_EQ(w.texts["sle_restart_12"], "1200");
  EXPECT_EQ(w.stored("file_1", "restart1"), "0700");
}

// The entered text is left out of this box, so its content equals the reason with no "930" in
// front.
TEST(RestartTimeScript, Field22ShowsTheReasonAlone) {
  FakeWindow w;
  WMainState s;
  w.texts["sle_restart_22"] = "930";
  run_modified("sle_restart_22", s, w);
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(w.boxes[0], not_time);
}

// Accepted entries run from 5 to 999, and " 30" is stored without its blank. A rejected entry
// changes what the field shows to 10 but writes nothing and leaves the interval in force alone.
TEST(IntervalScript, RangeTextAndTenAfterRejection) {
  struct Case {
    std::string typed;
    bool accepted;
  };
  const Case cases[] = {{"5", true}, {"999", true}, {"30", true}, {" 30", true},
                        {"4", false}, {"0", false}, {"", false},  {"abc", false}, {"-5", false}};
  for (const auto& c : cases) {
    FakeWindow w;
    WMainState s;
    // 7 is not among the entries, so a changed value proves that the script set it and an
    // unchanged one proves that it did not.
    s.ii_dog_cha = 7;
    w.texts["sle_cha_intertime"] = c.typed;
    run_modified("sle_cha_intertime", s, w);
    if (c.accepted) {
      ASSERT_EQ(w.writes.size(), 1u) << c.typed;
      EXPECT_EQ(w.writes[0], "Dog_system/intertime=" + std::string(c.typed == " 30" ? "30" : c.typed));
      EXPECT_NE(s.ii_dog_cha, 7);
      EXPECT_TRUE(w.boxes.empty());
    } else {
      EXPECT_TRUE(w.writes.empty()) << c.typed;
      EXPECT_EQ(s.ii_dog_cha, 7) << "the interval in force stays";
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0], c.typed + bad_interval);
      EXPECT_EQ(w.texts["sle_cha_intertime"], "10");
    }
  }
}

// The field and the state may differ after a rejection: "2" leaves 10 on screen while the interval
// is still the initial 0. The next valid edit, 30, brings field, state and file together again.
TEST(IntervalScript, ShownTenIsNotInForceUntilAValidEdit) {
  FakeWindow w;
  WMainState s;
  w.texts["sle_cha_intertime"] = "2";
  run_modified("sle_cha_intertime", s, w);
  EXPECT_EQ(s.ii_dog_cha, 0);
  w.texts["sle_cha_intertime"] = "30";
  run_modified("sle_cha_intertime", s, w);
  EXPECT_EQ(s.ii_dog_cha, 30);
  EXPECT_EQ(w.stored("Dog_system", "intertime"), "30");
}

// Only the outer blanks go; the one inside "Program Files" stays. Emptying the field is a valid
// edit that clears both the stored path and the row.
TEST(PathScript, StoresAndKeepsTheTrimmedPath) {
  FakeWindow w;
  WMainState s;
  w.texts["sle_file_3"] = "  C:\\Program Files\\Pump\\Pump.exe ";
  run_modified("sle_file_3", s, w);
  EXPECT_EQ(w.stored("Moni_list", "file_3"), "C:\\Program Files\\Pump\\Pump.exe");
  // The row works with the stored text: the same path before and after a
  // restart loads it again.
  EXPECT_EQ(s.is_process[3], "C:\\Program Files\\Pump\\Pump.exe");
  EXPECT_EQ(w.texts["sle_file_3"], "  C:\\Program Files\\Pump\\Pump.exe ") << "the field keeps what was typed";
  w.texts["sle_file_3"] = "";
  run_modified("sle_file_3", s, w);
  EXPECT_EQ(w.stored("Moni_list", "file_3"), "");
  EXPECT_EQ(s.is_process[3], "");
}

// A click on the label saves its current text, even an empty one. The button passes the path from
// sle_file_1 to find_process. The result tells whether the control has a click script:
// st_restart_2time has none and gives false.
TEST(ClickScripts, LastStartLabelAndHiddenButton) {
  FakeWindow w;
  WMainState s;
  EXPECT_TRUE(run_clicked("st_restart_1time", s, w));
  EXPECT_EQ(w.writes, std::vector<std::string>{"file_1/lasttime="});
  w.texts["st_restart_1time"] = "2024-05-01 03:00";
  run_clicked("st_restart_1time", s, w);
  EXPECT_EQ(w.writes.back(), "file_1/lasttime=2024-05-01 03:00");
  w.texts["sle_file_1"] = "C:\\a.exe";
  EXPECT_TRUE(run_clicked("cb_111", s, w));
  EXPECT_EQ(w.queries, std::vector<std::string>{"C:\\a.exe"});
  EXPECT_FALSE(run_clicked("st_restart_2time", s, w));
}

class OpenEvent : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the time at 03:00:20 on 1 May 2024, so that minutes can be compared as text: the
    // seconds drop out and 202405010300 remains.
    rt::clock_replace([] { return rt::DateTime{rt::make_date(2024, 5, 1), rt::make_time(3, 0, 20)}; });
  }
  // The replacement is not tied to the test object, so it is taken out here and does not reach the
  // tests that run next.
  void TearDown() override { rt::clock_replace(nullptr); }
};

// An empty stored time is a valid entry, so at the first opening the scripts save it straight back
// as an empty key. That makes 4 own times plus 8 programs with a path and 4 times, 4 + 8 * 5 = 44
// writes.
TEST_F(OpenEvent, FirstStartWritesTheFortyFourKeysInOrderAndShowsNoBox) {
  FakeWindow w;
  WMainState s;
  w.texts["sle_cha_intertime"] = "5";  // the layout's text
  w_main_open_event(s, w);
  std::vector<std::string> expected;
  for (int k = 1; k <= 4; ++k) expected.push_back("Dog_system/retime_" + std::to_string(k) + "=");
  for (int n = 1; n <= 8; ++n) {
    expected.push_back("Moni_list/file_" + std::to_string(n) + "=");
    for (int k = 1; k <= 4; ++k)
      expected.push_back("file_" + std::to_string(n) + "/restart" + std::to_string(k) + "=");
  }
  EXPECT_EQ(w.writes, expected);
  EXPECT_TRUE(w.boxes.empty());
  // The missing interval replaces the layout's "5" with an empty text, although 5 is the interval
  // in force.
  EXPECT_EQ(w.texts["sle_cha_intertime"], "");
  EXPECT_EQ(s.ii_dog_cha, 5) << "no stored interval: the smallest is in force";
  EXPECT_EQ(s.is_dog_lastcha, "202405010300");
  EXPECT_EQ(w.timer, std::vector<double>{1.0});
}

// Good and bad stored values are mixed, and neither kind stops the loading: the fields after a bad
// one still load.
TEST_F(OpenEvent, StoredValuesLoadThroughTheScripts) {
  FakeWindow w;
  WMainState s;
  w.settings = {{{"Dog_system", "retime_1"}, "0300"},
                {{"Dog_system", "retime_3"}, "2500"},
                {{"Dog_system", "intertime"}, "30"},
                {{"Dog_system", "lastrestartime"}, "0300"},
                {{"Moni_list", "file_5"}, "D:\\Apps\\Pump.exe"},
                {{"file_2", "restart1"}, "99"},
                {{"file_5", "restart2"}, "0705"},
                {{"file_5", "lasttime"}, "2024-05-01 03:00"}};
  w_main_open_event(s, w);
  // Two boxes, in the read order; the bad values stay stored.
  EXPECT_EQ(w.boxes, (std::vector<std::string>{"2500" + not_time, "99" + not_time}));
  // A rejected time is not written back, so the file keeps "2500" while the field is emptied.
  EXPECT_EQ(w.stored("Dog_system", "retime_3"), "2500");
  EXPECT_EQ(w.stored("file_2", "restart1"), "99");
  EXPECT_EQ(w.texts["sle_sys_restart3"], "");
  EXPECT_EQ(s.is_dog_restar[1], "0300");
  EXPECT_EQ(s.is_process[5], "D:\\Apps\\Pump.exe");
  EXPECT_EQ(s.is_process[4], "");
  EXPECT_EQ(w.stored("Moni_list", "file_5"), "D:\\Apps\\Pump.exe");
  EXPECT_EQ(s.is_process_restar[5][2], "0705");
  EXPECT_EQ(w.texts["sle_cha_intertime"], "30");
  EXPECT_EQ(s.ii_dog_cha, 30);
  EXPECT_EQ(w.texts["st_sys_lastrestart_time"], "0300");
  EXPECT_EQ(w.texts["st_restart_5time"], "2024-05-01 03:00");
  // Each guard holds the full minute of what it records.
  EXPECT_EQ(s.is_process_lasthhmm[5], "202405010300");
  // The self-restart guard holds the full minute of today's 03:00, so the
  // watchdog does not restart itself again within it.
  EXPECT_EQ(s.is_dog_lasthhmm, "202405010300");
  // Nothing is written for the interval or the labels at load.
  for (const auto& wr : w.writes) {
    EXPECT_EQ(wr.find("intertime"), std::string::npos);
    EXPECT_EQ(wr.find("lasttime"), std::string::npos);
  }
}

// A failed save does not undo an edit. This differs from a rejected entry, which changes the field
// and leaves the value in force as it was.
TEST(SaveFailure, TheValueStaysInForceAndABoxSaysTheFileDoesNotHoldIt) {
  struct Case {
    std::string control, typed;
    bool click;
  };
  const Case cases[] = {
      {"sle_restart_53", "0830", false}, {"sle_sys_restart2", "2359", false}, {"sle_cha_intertime", "30", false},
      {"sle_file_4", " C:\\a.exe ", false}, {"st_restart_1time", "2024-05-01 03:00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    FakeWindow w;
    w.writes_fail = true;
    WMainState s;
    w.texts[c.control] = c.typed;
    c.click ? run_clicked(c.control, s, w) : run_modified(c.control, s, w);
    // The box carries the file reason without the entered text, since the entry itself was valid.
    EXPECT_EQ(w.boxes, std::vector<std::string>{not_written});
    EXPECT_EQ(w.texts[c.control], c.typed) << "the field keeps what was typed";
  }
  // What each field put in force although the file did not take it.
  FakeWindow w;
  w.writes_fail = true;
  WMainState s;
  for (const auto& c : cases) {
    w.texts[c.control] = c.typed;
    c.click ? run_clicked(c.control, s, w) : run_modified(c.control, s, w);
  }
  EXPECT_EQ(s.is_process_restar[5][3], "0830");
  EXPECT_EQ(s.is_dog_restar[2], "2359");
  EXPECT_EQ(s.ii_dog_cha, 30);
  EXPECT_EQ(s.is_process[4], "C:\\a.exe");
  EXPECT_EQ(w.boxes.size(), std::size(cases)) << "one box for each failed save of an edit";
  // A rejected entry writes nothing, so it says nothing about the file.
  w.boxes.clear();
  w.texts["sle_restart_11"] = "99";
  run_modified("sle_restart_11", s, w);
  EXPECT_EQ(w.boxes, std::vector<std::string>{"99" + not_time});
}

// Stored bad times and a file that takes no writes, at the same opening.
void bad_times(FakeWindow& w) {
  w.settings = {{{"Dog_system", "retime_3"}, "2500"}, {{"file_2", "restart1"}, "99"}};
}

// Boxes raised during the loading are held back and shown after the timer is set. The failed-write
// box comes first because the first save, the empty retime_1, is made before retime_3 is checked;
// the 41 saves after it add no further box.
TEST_F(OpenEvent, BoxesComeOnlyOnceEveryReadAndScriptHasRunAndTheTimerRuns) {
  struct Case {
    const char* what;
    bool writes_fail, commit_fails;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"bad stored times", false, false, {"2500" + not_time, "99" + not_time}},
      // The first failed write gives the only box of its kind, where it arose.
      {"and a file that takes no write", true, false, {not_written, "2500" + not_time, "99" + not_time}},
      // The loading's writes reach the file together at its end; when they
      // do not, the one box stands where the first of them was made.
      {"and a file that takes none of the loading's writes", false, true, {not_written, "2500" + not_time, "99" + not_time}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow w;
    WMainState s;
    bad_times(w);
    w.writes_fail = c.writes_fail;
    w.commit_fails = c.commit_fails;
    w_main_open_event(s, w);
    EXPECT_EQ(w.boxes, c.boxes);
    // begin, the 54 reads and the scripts' writes, end, the timer, the boxes.
    std::vector<std::string> expected{"begin"};
    int reads = 0, writes = 0;
    for (const auto& e : w.events) reads += e == "read", writes += e == "write";
    // The 54 are the 44 keys of the first start plus the interval, the last self-restart and the
    // last start of eight programs.
    EXPECT_EQ(reads, 54);
    // The two rejected times are not saved. Refused saves count here too, so the number is the
    // same in the three cases.
    EXPECT_EQ(writes, 44 - 2);
    // The middle part is copied from the real events, so the order of reads against writes is left
    // open. Since the counts cover the whole list, 54 + 42 = 96 entries, the comparison still
    // fails if a read or write comes after "end" or something else slips in between.
    expected.insert(expected.end(), w.events.begin() + 1, w.events.begin() + 1 + reads + writes);
    expected.insert(expected.end(), {"end", "timer"});
    expected.insert(expected.end(), c.boxes.size(), "box");
    EXPECT_EQ(w.events, expected);
    EXPECT_EQ(w.texts["sle_sys_restart3"], "");
    EXPECT_EQ(w.timer, std::vector<double>{1.0});
  }
}

TEST_F(OpenEvent, HeldBackBoxesEndWithTheWindowsRun) {
  FakeWindow w;
  WMainState s;
  bad_times(w);
  // The window counts as stopped once the first box is recorded, so the box for "99" is dropped.
  w.boxes_until_restart = 1;  // a self-restart while the first box is open
  w_main_open_event(s, w);
  EXPECT_EQ(w.boxes, std::vector<std::string>{"2500" + not_time});
}

// The same state goes through three attempts and carries what the retry needs, such as the box
// having been shown. The view is closed with "end" even when it could not be opened.
TEST_F(OpenEvent, AFileThatCannotBeReadIsWaitedForAndThenLoadedAsAtAnyOpening) {
  FakeWindow w;
  WMainState s;
  bad_times(w);
  w.settings[{"Moni_list", "file_1"}] = "C:\\a.exe";
  w.settings[{"Dog_system", "lastrestartime"}] = "0300";
  w.handed = "202405010300";
  w.unreadable = true;
  w_main_open_event(s, w);
  // One box; nothing read, nothing written, no engine: the timer tries again.
  EXPECT_EQ(w.events, (std::vector<std::string>{"begin", "end", "wait", "box"}));
  EXPECT_EQ(w.boxes, std::vector<std::string>{not_read});
  EXPECT_EQ(w.waits, std::vector<double>{load_retry_seconds});
  EXPECT_LE(load_retry_seconds, 5.0) << "at least once every few seconds";
  // Still held: another try, without waiting for the file and without a box.
  w.events.clear();
  w_main_load_again(s, w);
  EXPECT_EQ(w.events, (std::vector<std::string>{"try", "end", "wait"}));
  EXPECT_EQ(w.boxes.size(), 1u);
  EXPECT_TRUE(w.timer.empty());
  // Let go, a minute later: the loading runs as at any opening.
  rt::clock_replace([] { return rt::DateTime{rt::make_date(2024, 5, 1), rt::make_time(3, 1, 5)}; });
  w.unreadable = false;
  w.events.clear();
  w_main_load_again(s, w);
  int reads = 0;
  for (const auto& e : w.events) reads += e == "read";
  EXPECT_EQ(reads, 54);
  EXPECT_EQ(w.events.front(), "try");
  EXPECT_EQ(std::vector<std::string>(w.events.end() - 4, w.events.end()),
            (std::vector<std::string>{"end", "timer", "box", "box"}));
  EXPECT_EQ(w.boxes, (std::vector<std::string>{not_read, "2500" + not_time, "99" + not_time}));
  EXPECT_EQ(w.timer, std::vector<double>{1.0});
  EXPECT_EQ(s.is_process[1], "C:\\a.exe");
  EXPECT_EQ(w.stored("file_8", "restart4"), "");
  // 44 keys less the two bad times, as at an ordinary opening: the failed attempts have neither
  // written anything nor left anything out.
  EXPECT_EQ(w.writes.size(), 42u);
  EXPECT_EQ(s.is_dog_lastcha, "202405010301") << "the reference minute is the loading's";
  EXPECT_EQ(s.is_dog_lasthhmm, "202405010300") << "the handed minute still counts";
}

// The error must still reach the caller, but the held boxes are shown and the view is closed
// first. No timer is set, because the loading did not finish.
TEST_F(OpenEvent, ARuntimeErrorEndingTheLoadingStillShowsItsBoxesWithoutATimer) {
  // Throws when the script asks for one chosen control and behaves like the plain window for the
  // others, which places the error at a known point of the loading.
  struct Failing : FakeWindow {
    std::string fails_at;
    std::string text(const std::string& c) override {
      if (c == fails_at) throw rt::RuntimeError("no such control");
      return FakeWindow::text(c);
    }
  };
  Failing w;
  WMainState s;
  bad_times(w);
  w.commit_fails = true;
  // Program 3 comes after program 2, whose first time is "99", so both rejections are already
  // waiting when the error strikes.
  w.fails_at = "sle_restart_31";  // after both bad stored times
  EXPECT_THROW(w_main_open_event(s, w), rt::RuntimeError);
  EXPECT_EQ(w.boxes, (std::vector<std::string>{not_written, "2500" + not_time, "99" + not_time}));
  EXPECT_TRUE(w.timer.empty());
  EXPECT_EQ(std::count(w.events.begin(), w.events.end(), "end"), 1) << "the view ends once";
  EXPECT_EQ(w.texts["sle_file_4"], "") << "the fields after the error are not read";
}

// A stored value outside 5 to 999, or one that is no number, gives 5. This is not the rule for an
// edit, where a rejected entry leaves the previous interval in force: at load there is none yet.
TEST(IntervalAtLoad, StoredValidOrSmallest) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"30", 30}, {"5", 5}, {"999", 999}, {"4", 5}, {"1000", 5}, {"", 5}, {"x", 5}, {"-7", 5}};
  for (const auto& c : cases) EXPECT_EQ(interval_at_load(c.first), c.second) << c.first;
}

// A handed minute is used as it is, date included. When it is empty, the stored "0259" counts and
// gets today's date, 202405010259. The second opening reuses the state, which shows that the guard
// is set anew and does not keep the later minute.
TEST_F(OpenEvent, TheHandedSelfRestartMinuteOutranksTheStoredOne) {
  FakeWindow w;
  WMainState s;
  // The file could not take the last self-restart: it still holds the day before's.
  w.settings = {{{"Dog_system", "lastrestartime"}, "0259"}};
  w.handed = "202405010300";
  w_main_open_event(s, w);
  EXPECT_EQ(s.is_dog_lasthhmm, "202405010300");
  w.handed.clear();
  w_main_open_event(s, w);
  EXPECT_EQ(s.is_dog_lasthhmm, "202405010259");
}

}  // namespace
