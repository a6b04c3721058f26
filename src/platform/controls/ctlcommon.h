// Shared helpers of the control procedures: per-window state, notifications
// to the parent, colours from WM_CTLCOLOR*, fonts and the paint scope that
// honours a DC passed in wParam. Not for use above the platform.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"

namespace ctl {

// Runs every registered forget function (the window system was reset, so
// every window of the tables is gone).
void AddResetHandler(std::function<void()> fn);
void ResetAll();

// Every control procedure runs inside a frame (see ControlProcW). A control
// destroyed from inside one of its own notifications still has its procedure
// on the stack: its state is retired rather than freed, and the retired
// states go once the outermost control procedure returns.
class ProcFrame {
 public:
  ProcFrame();
  ~ProcFrame();
  ProcFrame(const ProcFrame&) = delete;
  ProcFrame& operator=(const ProcFrame&) = delete;
};
void RetireState(std::shared_ptr<void> state);

// The token of a control procedure: fn called inside a ProcFrame. The same
// function gives the same token. Every control class registers its
// procedure (and every subclass procedure of a control) through this.
WNDPROC ControlProcW(WNDPROCFN fn);

// The state of one control window, created when its WM_NCCREATE reaches the
// control's procedure (so a superclass gets its own) and dropped at
// WM_NCDESTROY. A dropped state stays readable until no control procedure is
// running any more.
template <class T>
class StateTable {
 public:
  StateTable() { AddResetHandler([this] { map_.clear(); }); }
  T* Get(HWND hwnd) const {
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* Create(HWND hwnd) {
    auto& slot = map_[hwnd];
    if (slot) RetireState(std::shared_ptr<T>(std::move(slot)));
    slot = std::make_unique<T>();
    return slot.get();
  }
  void Drop(HWND hwnd) {
    auto it = map_.find(hwnd);
    if (it == map_.end()) return;
    std::shared_ptr<T> keep(std::move(it->second));
    map_.erase(it);
    RetireState(std::move(keep));
  }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// The handlers of a control's procedure, one per message it answers itself.
template <class T>
class HandlerTable {
 public:
  using Handler = LRESULT (*)(HWND, T*, UINT, WPARAM, LPARAM);
  HandlerTable(std::initializer_list<std::pair<const UINT, Handler>> entries) : map_(entries) {}
  Handler Find(UINT msg) const {
    auto it = map_.find(msg);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<UINT, Handler> map_;
};

inline DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
inline DWORD ExStyleOf(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)); }

// The window a control notifies: the parent given at its creation (for a
// top-level control, its owner), whatever SetParent did since.
HWND NotifyWindow(HWND hwnd);
// WM_COMMAND with the control's id and a notification code, sent to that window.
void NotifyParent(HWND hwnd, WORD code);
// Sends msg (WM_CTLCOLOR*) to the parent and sets up dc; falls back to the
// default colours when the parent answers no brush.
HBRUSH ControlColor(HWND hwnd, HDC dc, UINT msg);
// The window's text as UTF-16.
std::u16string WindowText(HWND hwnd);
// The font to draw with: the one set by WM_SETFONT, else the default GUI font.
inline HFONT ControlFont(HFONT set) { return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
// Owner-draw requests go to the parent.
void SendDrawItem(HWND hwnd, UINT type, UINT itemId, UINT action, UINT state, HDC dc, const RECT& rc,
                  ULONG_PTR data);

// WM_PAINT with a DC in wParam paints into that DC; without one the control
// begins and ends a paint of its own. WM_PRINTCLIENT always brings a DC.
class PaintScope {
 public:
  PaintScope(HWND hwnd, WPARAM wParam);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_ = nullptr;
  bool began_ = false;
  PAINTSTRUCT ps_;
  int saved_ = 0;
};

// A DC for measuring text in the control's font outside painting.
class MeasureDC {
 public:
  explicit MeasureDC(HFONT font);
  ~MeasureDC();
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  HDC dc() const { return dc_; }
  int Width(const char16_t* s, int n) const;
  int LineHeight() const;

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Case-insensitive comparison of UTF-16 texts (ASCII and Latin letters fold).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// Between a combo box and its list.
void ComboListClosed(HWND combo, bool chosen);  // the dropped list ends, chosen or cancelled
void ComboListSelected(HWND combo, int index);  // a simple combo's list changed selection
void ComboListDoubleClick(HWND combo);
bool IsComboBox(HWND hwnd);
bool ListIsTracking(HWND list);

// The non-client scroll bars of a window, for the default frame handling.
void PaintNcScrollBars(HWND hwnd, HDC windowDC);
bool TrackNcScrollBar(HWND hwnd, int hit, POINT screen);
void ForgetNcScrollBars(HWND hwnd);

// Registration entries of the individual units.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterMenuClass();
void RegisterDialogClass();

}  // namespace ctl
