#pragma once
// The main window's instance variables: the watchdog's whole state in
// memory. The field scripts fill the tables, the timer event reads them and
// keeps the rest. Arrays are declared larger than used (programs 1 to 9,
// slots 1 to 5), of which 1 to 8 and 1 to 4 are used.
#include <cstdint>
#include <string>

#include "runtime/rt_error.h"

struct WMainState {
  rt::Array1<std::string, 5> is_dog_restar;                   // own restart times
  std::string is_dog_lasthhmm;                                // same-minute guard of the self-restart
  rt::Array1<std::string, 9> is_process;                      // program paths as typed
  rt::Array1<std::string, 9> is_process_lasthhmm;             // same-minute guard per program
  rt::Array1<rt::Array1<std::string, 5>, 9> is_process_restar;  // [program][slot]
  std::int16_t i = 0;
  std::int16_t j = 0;
  std::int32_t ii_dog_cha = 0;  // patrol interval, minutes
  std::string is_dog_lastcha;   // "yyyymmddhhmm" of the last patrol
  std::string is_systime;       // current minute, "yyyymmddhhmm"
  std::string is_syshhmm;       // its "hhmm"
};
