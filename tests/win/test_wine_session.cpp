// The state the test run's bring-up leaves the system in. Under Wine a
// second service manager, or a desktop that has gone, makes every window
// test after it start Wine's background processes anew and wait for them.
#include <gtest/gtest.h>

#include "win/process_support.h"

namespace {

bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

TEST(WineSession, OneServiceManagerAndOneHeldDesktopRun) {
  if (!under_wine()) GTEST_SKIP() << "the bring-up checked here is Wine's";
  EXPECT_EQ(1u, procsupport::pids_of(L"services.exe").size()) << "the prefix was booted more than once";
  EXPECT_EQ(1u, procsupport::pids_of(L"explorer.exe").size()) << "no desktop process, or more than one";
  EXPECT_EQ(1u, procsupport::pids_of(L"desktop_hold.exe").size()) << "nothing holds the desktop";
}
