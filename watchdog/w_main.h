#pragma once
// The watchdog's one window: a fixed frame holding 85 controls (see
// w_main_layout.h), the window's instance variables, and the events that the
// rest of the program fills: open, timer, an edit's finished change and a
// click.
#include <windows.h>

#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/w_main_layout.h"
#include "watchdog/w_main_state.h"

class WMain {
 public:
  WMain();
  virtual ~WMain();
  WMain(const WMain&) = delete;
  WMain& operator=(const WMain&) = delete;

  // Opens the window: creates it, runs the create event (the 85 controls in
  // declaration order, then the control list), the open event, and shows it
  // centred on the screen. False when the window or one of its controls
  // cannot be created (the window is then gone again). An open window stays
  // as it is.
  bool open();
  // Closes the window as the user would, without any event of a field; the
  // destroy event runs. Nothing when it is not open.
  void close();

  HWND hwnd() const { return hwnd_; }

  // The control list: entries 1 to 85 in declaration order, filled once the
  // create event has built every control and emptied by the destroy event.
  // An index outside the list is a runtime error.
  int control_count() const { return static_cast<int>(control_.size()); }
  HWND control(int index) const;
  // The window's member of that name (null when it is not created); a name
  // that is no control of the window is a runtime error.
  HWND control(std::string_view name) const;
  // Declaration index of one of the window's controls; 0 for any other window.
  int index_of(HWND control) const;

  // The instance variables; they start empty at every opening.
  WMainState state;

  // Events. They run on the window's thread; a runtime error (an exception)
  // ends the event and is shown to the user.
  // Open event: after the controls are built, before the window is shown.
  virtual void ev_open();
  // Timer event: at each expiry of a timer of the window. An error in it
  // stops that timer.
  virtual void ev_timer();
  // An edit's modified event: the user changed its text and left it. Setting
  // a text from code does not run it, nor does closing the window.
  virtual void ev_modified(int index);
  // A button's, or a clickable static text's, clicked event.
  virtual void ev_clicked(int index);

 protected:
  // Shows a runtime error that ended an event.
  virtual void report_error(const std::exception& e);

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT msg, WPARAM wparam, LPARAM lparam);

  void ev_create();
  void ev_destroy();
  HWND create_control(int index, const layout::ControlRow& row);
  void arrange_z_order();
  void notify(int index, UINT code);
  LRESULT colour_static(HDC dc, HWND control);
  HFONT font_for(const layout::ControlRow& row);
  void release_fonts();
  HWND first_focus() const;
  template <typename Event>
  void run_event(Event event);

  int px_x(int units) const { return MulDiv(units, dpi_x_, 336); }
  int px_y(int units) const { return MulDiv(units, dpi_y_, 384); }

  // A font the window made: deleted when its entry goes, so no path can
  // keep one past the window's fonts.
  class ScopedFont {
   public:
    explicit ScopedFont(HFONT font) : font_(font) {}
    ~ScopedFont() { reset(); }
    ScopedFont(ScopedFont&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
    ScopedFont& operator=(ScopedFont&& other) noexcept {
      if (this != &other) {
        reset();
        font_ = other.font_;
        other.font_ = nullptr;
      }
      return *this;
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    HFONT get() const { return font_; }

   private:
    void reset() {
      if (font_) DeleteObject(font_);
      font_ = nullptr;
    }
    HFONT font_;
  };

  struct OwnedFont {
    std::wstring face;
    int charset;
    int points;
    bool bold;
    bool underline;
    ScopedFont font;
  };

  HWND hwnd_ = nullptr;
  std::array<HWND, layout::kControlCount> member_{};
  std::vector<HWND> control_;
  std::vector<OwnedFont> fonts_;
  std::wstring cjk_face_;  // a face with Chinese glyphs for the labels
  int dpi_x_ = 96;
  int dpi_y_ = 96;
  bool closing_ = false;  // no field events once the window is going
  HWND last_focus_ = nullptr;
};
