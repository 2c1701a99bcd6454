#pragma once
// A runtime error ends the running script; the event dispatcher shows it to
// the user.
#include <stdexcept>
#include <string>

namespace rt {

struct RuntimeError : std::runtime_error {
  explicit RuntimeError(const std::string& what) : std::runtime_error(what) {}
};

// A fixed-size array counted from 1, as the window's tables are; an index
// outside 1..N is a runtime error.
template <typename T, int N>
class Array1 {
 public:
  T& operator[](int k) { return items_[check(k)]; }
  const T& operator[](int k) const { return items_[check(k)]; }
  static constexpr int size() { return N; }

 private:
  static int check(int k) {
    if (k < 1 || k > N) throw RuntimeError("array index " + std::to_string(k) + " out of range 1 to " + std::to_string(N));
    return k - 1;
  }
  T items_[N]{};
};

}  // namespace rt
