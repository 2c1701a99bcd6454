#pragma once
// The application object: fixes where the settings live and opens the main
// window. It runs again, from scratch, at every in-process restart.
#include <memory>
#include <optional>
#include <string>

class WMain;
struct WatchdogHandover;

// Windows wrappers; the start-up needs only the working directory.
class u_extern_fun {
 public:
  // The process's working directory as Windows reports it (no trailing "\"
  // except at a drive root), read at whatever length it has, in UTF-8;
  // unset when it cannot be read.
  std::optional<std::string> uf_directory_getcurrent();
};

class quenbrodal {
 public:
  // With a handover, the window takes what the previous run of this
  // process left in it and leaves its own for the next run.
  explicit quenbrodal(WatchdogHandover* handover = nullptr);
  ~quenbrodal();
  std::string appname;

  void create();
  // The command line is not read: the program has no options.
  void open(const std::string& commandline);
  void destroy();

  // The main window once open() has run; null before.
  WMain* w_main() const { return w_main_.get(); }

 private:
  std::unique_ptr<WMain> w_main_;
  WatchdogHandover* handover_ = nullptr;
};
