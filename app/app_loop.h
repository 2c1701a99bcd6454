#pragma once
// The application's run: start-up, the message loop, and the start-up again
// after each in-process restart, until the window is closed.
#include <functional>

class quenbrodal;

// on_started runs after each start-up has opened the window.
int run_application(const std::function<void(quenbrodal&)>& on_started = {});
