/*
 * Gives a test a scratch folder of its own and moves whole files between disk and strings. The
 * constructor settles the folder's path, dir() and file() build byte strings from it, and the
 * destructor clears it away. file() only composes a name; write_bytes creates the file.
 */
#include "support/test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir(const std::string& hint) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << hint << "-" << std::hex << rd() << "-" << counter++;
    auto p = base / name.str();
    std::error_code ec;
    // True only when this call made the folder; an existing one or an error gives false, and the
    // next attempt draws a new name.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // Error codes are used rather than exceptions, since a throw leaving a destructor ends the
  // program.
  std::error_code ec;
  // Read-only files left by a test must not keep their folder alive.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  // The walk visits only what lies inside, so the folder itself is done here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::dir() const {
  std::string s = path_.string();
  char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  if (s.empty() || s.back() != sep) s += sep;
  return s;
}

std::string TempDir::file(const std::string& name) const { return dir() + name; }

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
