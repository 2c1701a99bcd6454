#pragma once
// The main window's instance variables: the watchdog's whole state in
// memory. The field scripts fill the tables, the timer event reads them and
// keeps the rest. The tables count programs and slots from 1, as the
// window's scripts do; each is declared one larger than used (programs 1 to
// 9, slots 1 to 5), of which 1 to kPrograms and 1 to kSlots are used.
#include <cstdint>
#include <string>

#include "runtime/rt_error.h"
#include "watchdog/w_main_names.h"

// What the engine keeps from one tick to the next to spare work: the
// current minute and the minutes since the last patrol change at most once
// a minute. Part of the state, so a fresh window starts without them.
struct EngineMemo {
  std::int32_t day = -1, minute = -1;  // the clock reading minute_text was made from
  std::string minute_text;             // its "yyyymmddhhmm"
  std::string since_from, since_to;    // the inputs of `since`
  std::int32_t since = 0;
  bool since_known = false;
};

struct WMainState {
  static constexpr int kTableRows = names::kPrograms + 1;
  static constexpr int kTableSlots = names::kSlots + 1;

  rt::Array1<std::string, kTableSlots> is_dog_restar;                          // own restart times
  std::string is_dog_lasthhmm;                                                 // same-minute guard of the self-restart
  rt::Array1<std::string, kTableRows> is_process;                              // program paths, trimmed as stored
  rt::Array1<std::string, kTableRows> is_process_lasthhmm;                     // same-minute guard per program
  rt::Array1<rt::Array1<std::string, kTableSlots>, kTableRows> is_process_restar;  // [program][slot]
  std::int16_t i = 0;
  std::int16_t j = 0;
  std::int32_t ii_dog_cha = 0;  // patrol interval, minutes
  std::string is_dog_lastcha;   // "yyyymmddhhmm" of the last patrol
  std::string is_systime;       // current minute, "yyyymmddhhmm"
  std::string is_syshhmm;       // its "hhmm"
  EngineMemo engine_memo;       // the engine's own, not a variable of the window
};
