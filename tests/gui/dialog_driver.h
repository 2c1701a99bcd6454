#pragma once
// Answers the modal dialogs and boxes that the calling thread shows, from
// inside the thread: a CBT hook sees each new dialog as it is activated, a
// thread timer then acts on it once it has filled its controls and waits for
// input (the dialog's own loop dispatches the timer), and whatever is still
// open after a while is cancelled so that a failing test cannot hang. Also
// what the tests of the dialog object share: reading a dialog's lists, the
// actions on a file dialog, and making the object's allocations fail.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commdlg/nvo_commdlg.h"
#include "runtime/rt_win.h"

namespace guitest {

inline std::wstring window_text(HWND h) {
  wchar_t buf[1024] = {};
  GetWindowTextW(h, buf, 1024);
  return buf;
}

inline std::string window_text_utf8(HWND h) { return rt::utf8_from_wide(window_text(h)); }

inline std::string class_name(HWND h) {
  char cls[128] = {};
  GetClassNameA(h, cls, sizeof cls);
  return cls;
}

inline bool is_dialog(HWND h) { return class_name(h) == "#32770"; }

namespace detail {
struct ChildSearch {
  std::string cls;
  int id;
  std::wstring text;
  HWND found;
};
inline BOOL CALLBACK match_class(HWND h, LPARAM lp) {
  auto& s = *reinterpret_cast<ChildSearch*>(lp);
  if (class_name(h) == s.cls && (s.id == -1 || GetDlgCtrlID(h) == s.id)) {
    s.found = h;
    return FALSE;
  }
  return TRUE;
}
inline BOOL CALLBACK match_text(HWND h, LPARAM lp) {
  auto& s = *reinterpret_cast<ChildSearch*>(lp);
  if (window_text(h) == s.text) {
    s.found = h;
    return FALSE;
  }
  return TRUE;
}
}  // namespace detail

// The items of a dialog's combo box (UTF-8), in the order it lists them;
// none when the dialog has no such control.
inline std::vector<std::string> combo_items(HWND dlg, int id) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(dlg, id);
  if (!combo) return items;
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring item(len > 0 ? static_cast<std::size_t>(len) + 1 : 1, L'\0');
    if (len > 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
    items.push_back(rt::utf8_from_wide(item.c_str()));
  }
  return items;
}

// The first child (at any depth) of parent whose class and id match; id -1
// matches any id.
inline HWND find_child(HWND parent, const std::string& cls, int id = -1) {
  detail::ChildSearch search{cls, id, L"", nullptr};
  EnumChildWindows(parent, &detail::match_class, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first child (at any depth) of parent that shows exactly this text.
inline HWND find_child_text(HWND parent, const std::string& utf8) {
  detail::ChildSearch search{"", -1, rt::wide_from_utf8(utf8), nullptr};
  EnumChildWindows(parent, &detail::match_text, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class DialogDriver {
 public:
  using Action = std::function<void(HWND)>;

  // What was seen of each dialog when it was answered.
  struct Seen {
    HWND handle;
    HWND owner;
    std::string caption;  // UTF-8
    std::string text;     // a message box's text (UTF-8)
  };

  // One action per dialog, in the order the dialogs appear; a dialog beyond
  // the list is cancelled.
  explicit DialogDriver(std::vector<Action> actions, DWORD give_up_ms = 15000)
      : actions_(std::move(actions)), give_up_ms_(give_up_ms) {
    current() = this;
    hook_ = SetWindowsHookExW(WH_CBT, &DialogDriver::cbt, nullptr, GetCurrentThreadId());
    timer_ = SetTimer(nullptr, 0, 20, &DialogDriver::step);
    started_ = GetTickCount();
  }
  ~DialogDriver() {
    KillTimer(nullptr, timer_);
    UnhookWindowsHookEx(hook_);
    current() = nullptr;
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  const std::vector<Seen>& seen() const { return seen_; }
  bool timed_out() const { return timed_out_; }

 private:
  static DialogDriver*& current() {
    static DialogDriver* driver = nullptr;
    return driver;
  }

  static LRESULT CALLBACK cbt(int code, WPARAM wp, LPARAM lp) {
    DialogDriver* d = current();
    if (code == HCBT_ACTIVATE && d) {
      HWND h = reinterpret_cast<HWND>(wp);
      // Activation comes more than once per dialog: act once.
      if (is_dialog(h) && std::find(d->known_.begin(), d->known_.end(), h) == d->known_.end()) {
        d->known_.push_back(h);
        d->pending_.push_back(h);
      }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
  }

  static void CALLBACK step(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* d = current();
    if (!d) return;
    if (GetTickCount() - d->started_ > d->give_up_ms_) {
      d->timed_out_ = true;
      EnumThreadWindows(GetCurrentThreadId(), &DialogDriver::cancel_one, 0);
      return;
    }
    std::vector<HWND> now;
    now.swap(d->pending_);
    for (HWND h : now) {
      if (IsWindow(h)) d->act_on(h);
    }
  }

  void act_on(HWND h) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(h, 0xFFFF, text, 1024);
    seen_.push_back(Seen{h, GetWindow(h, GW_OWNER), window_text_utf8(h), rt::utf8_from_wide(text)});
    const std::size_t index = seen_.size() - 1;
    if (index < actions_.size()) {
      actions_[index](h);
    } else {
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    }
  }

  static BOOL CALLBACK cancel_one(HWND h, LPARAM) {
    if (is_dialog(h)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }

  std::vector<Action> actions_;
  DWORD give_up_ms_;
  std::vector<HWND> known_;
  std::vector<HWND> pending_;
  std::vector<Seen> seen_;
  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
  DWORD started_ = 0;
  bool timed_out_ = false;
};

inline DialogDriver::Action press(int id) {
  return [id](HWND dlg) { PostMessageW(dlg, WM_COMMAND, id, 0); };
}

// The open and save dialogs' file-name control.
constexpr int kFileNameBox = 0x47C;

// Types a name (or a path, or several quoted names) into a file dialog and
// presses OK.
inline DialogDriver::Action choose_file(const std::string& typed) {
  return [typed](HWND dlg) {
    SetDlgItemTextA(dlg, kFileNameBox, typed.c_str());
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  };
}

// Goes into a folder first (typing it and pressing OK), then cancels.
inline DialogDriver::Action browse_then_cancel(const std::string& folder) {
  return [folder](HWND dlg) {
    SetDlgItemTextA(dlg, kFileNameBox, folder.c_str());
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  };
}

// Makes the dialog object's n-th allocation (1-based) from now on fail and
// counts all of them, while it lives.
class AllocFault {
 public:
  explicit AllocFault(int fail_at) {
    nvo_commdlg::test_hooks().fail_alloc = [this, fail_at](UINT, SIZE_T) { return ++count_ == fail_at; };
  }
  ~AllocFault() { nvo_commdlg::test_hooks().fail_alloc = nullptr; }
  AllocFault(const AllocFault&) = delete;
  AllocFault& operator=(const AllocFault&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace guitest
