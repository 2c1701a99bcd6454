#pragma once
// The browse button beside each program row's path field: the open-file
// dialog starting at the field's text, its answer put into the field, and
// the field's modified script run (which checks and saves it).
#include <functional>
#include <string>

// What a browse button needs of its row. The functions are copied when the
// click starts, so what they capture must stay usable even if the window
// goes while the dialog is open (capture handles by value).
struct BrowseRow {
  std::function<std::string()> path_text;                 // the path field's text
  std::function<void(const std::string&)> set_path_text;  // sets it (runs nothing)
  std::function<void()> run_modified;                     // the path field's modified script
  std::function<bool()> window_alive;                     // false once the window has closed
};

// The click: a fresh dialog object for this click alone. A chosen file's
// path goes into the field and the modified script runs. When nothing was
// chosen, when the dialog could not get its memory (a box told the user) or
// when the window closed meanwhile (the timer keeps running while the dialog
// is open, and a self-restart ends the window), the row is left as it is.
void browse_clicked(const BrowseRow& row);
