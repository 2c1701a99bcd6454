// The real application (its start-up, message loop, window, patrols,
// restarts and in-process self-restarts) on a test clock that bench_memory
// drives, so a day of its work passes in a minute or two and its memory can
// be read from outside at two quiet moments: right after its first patrol,
// and right after the first patrol a day later.
//
// The clock moves 30 s at each reading and a tick reads it twice, so every
// tick is the next minute and no minute of the day is skipped, however
// slowly the machine runs. Ticks come faster than the window's own
// one-second timer: a thread timer posts the window its timer message
// whenever the engine's timer would be running (not once a self-restart has
// been asked for). While bench_memory reads, the clock stands still and the
// window's own timer ticks on as it does between patrols.
//
// Run as `watchdog_day <name>`: it sets the event "<name> held" at each
// quiet moment and goes on when bench_memory sets "<name> go"; after the
// second it closes the window and ends. It writes what the day held
// (patrols, restarts, self-restarts) to day.txt in its working folder.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app_loop.h"
#include "app/quenbrodal.h"
#include "runtime/rt_app.h"
#include "runtime/rt_datetime.h"
#include "watchdog/w_main.h"
#include "watchdog/w_main_names.h"

namespace {

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kStep = 30;  // seconds at each reading
// Beyond this the run gives up waiting for its next quiet moment: a stalled
// run must not keep the benchmark waiting.
constexpr ULONGLONG kGiveUpMs = 600000;

struct Drive {
  std::int64_t start_s = 6 * 3600;  // 06:00 on the first day
  std::int64_t reads = 0;
  bool held = false;
  HANDLE held_event = nullptr, go_event = nullptr;
  WMain* w = nullptr;
  enum class Phase { to_first_patrol, day, closing } phase = Phase::to_first_patrol;
  std::int64_t day_ends_s = 0;  // the clock after which the next patrol ends the day
  ULONGLONG started_ms = 0;
  // What the last look at the window's state saw, to count what the ticks did.
  WMain* seen = nullptr;
  std::string seen_lastcha;
  std::string seen_started[names::kPrograms + 1];
  int patrols = 0, restarts = 0, startups = 0;
};

Drive drive;

std::int64_t clock_seconds() { return drive.start_s + drive.reads * kStep; }

rt::DateTime at(std::int64_t seconds) {
  const rt::Date date = rt::date_add_days(rt::make_date(2024, 3, 5), static_cast<std::int32_t>(seconds / kDay));
  const std::int64_t s = seconds % kDay;
  return rt::DateTime{date, rt::make_time(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                                          static_cast<int>(s % 60))};
}

rt::DateTime road_now() {
  if (!drive.held) ++drive.reads;
  return at(clock_seconds());
}

void hold() {
  drive.held = true;
  SetEvent(drive.held_event);
}

// What the ticks since the last look did: a patrol moves the minute of the
// last patrol; a restart (or a start) moves a row's guard. A new window
// after a self-restart starts from what it loaded.
void look() {
  WMain* w = drive.w;
  const bool new_window = w != drive.seen;
  const WMainState& s = w->state;
  bool patrolled = false;
  if (!new_window && s.is_dog_lastcha != drive.seen_lastcha) {
    ++drive.patrols;
    patrolled = true;
  }
  drive.seen_lastcha = s.is_dog_lastcha;
  for (int n = 1; n <= names::kPrograms; ++n) {
    if (!new_window && s.is_process_lasthhmm[n] != drive.seen_started[n]) ++drive.restarts;
    drive.seen_started[n] = s.is_process_lasthhmm[n];
  }
  drive.seen = w;
  if (!patrolled) return;
  if (drive.phase == Drive::Phase::to_first_patrol) {
    drive.day_ends_s = clock_seconds() + kDay;
    drive.phase = Drive::Phase::day;
    drive.patrols = drive.restarts = 0;
    drive.startups = 1;
    hold();
  } else if (drive.phase == Drive::Phase::day && clock_seconds() >= drive.day_ends_s) {
    drive.phase = Drive::Phase::closing;
    hold();
  }
}

void CALLBACK tick_on(HWND, UINT, UINT_PTR, DWORD) {
  WMain* w = drive.w;
  HWND window = w ? w->hwnd() : nullptr;
  if (!window || !IsWindow(window) || rt::application_restart_requested()) return;
  if (drive.held) {
    if (WaitForSingleObject(drive.go_event, 0) != WAIT_OBJECT_0) return;
    drive.held = false;
    if (drive.phase == Drive::Phase::closing) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      return;
    }
  }
  look();
  if (drive.held) return;
  if (GetTickCount64() - drive.started_ms > kGiveUpMs) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  PostMessageW(window, WM_TIMER, 1, 0);
}

// The one argument after the program's own name, without its quotes. Read
// by hand: the shell's parser would bring libraries into the process that
// the watchdog itself never loads, and their memory with them.
std::wstring argument(const std::wstring& line) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring::npos ? line.size() : at + 1;
  } else {
    at = line.find(L' ');
    if (at == std::wstring::npos) at = line.size();
  }
  std::wstring rest = line.substr(at);
  rest.erase(0, rest.find_first_not_of(L' '));
  if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
  return rest;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::wstring name = argument(GetCommandLineW());
  if (name.empty()) return 2;
  drive.held_event = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L" held").c_str());
  drive.go_event = OpenEventW(SYNCHRONIZE, FALSE, (name + L" go").c_str());
  if (!drive.held_event || !drive.go_event) return 2;

  drive.started_ms = GetTickCount64();
  rt::clock_replace(road_now);
  UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, tick_on);
  run_application([](quenbrodal& app) {
    drive.w = app.w_main();
    if (drive.phase == Drive::Phase::day) ++drive.startups;
  });
  KillTimer(nullptr, timer);
  rt::clock_replace(nullptr);

  if (FILE* f = std::fopen("day.txt", "wb")) {
    std::fprintf(f, "%d %d %d %d\n", drive.phase == Drive::Phase::closing ? 1 : 0, drive.patrols, drive.restarts,
                 drive.startups - 1);
    std::fclose(f);
  }
  return 0;
}
