// Shared helpers of the common-control window procedures: per-window state,
// notifications to the parent in the chosen character set, custom drawing and
// the paint scope that honours a DC passed in wParam. Not for use above the
// platform.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/commctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"

namespace commctrl {

// The state of one control window, created when WM_NCCREATE reaches the
// control's procedure (a superclass gets its own) and dropped at WM_NCDESTROY.
template <class T>
class StateTable {
 public:
  T* Get(HWND hwnd) const {
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* Create(HWND hwnd) {
    auto& slot = map_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  // A window destroyed from inside one of its own notifications still has
  // its procedure on the stack: the state is kept a while longer, so that
  // procedure finds it intact on the way out.
  void Drop(HWND hwnd) {
    auto it = map_.find(hwnd);
    if (it == map_.end()) return;
    if (retired_.size() >= kRetiredKept) retired_.erase(retired_.begin());
    retired_.push_back(std::move(it->second));
    map_.erase(it);
  }

 private:
  static constexpr size_t kRetiredKept = 32;
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
  std::vector<std::unique_ptr<T>> retired_;
};

inline DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// The window that receives the control's notifications.
HWND NotifyTarget(HWND hwnd);
// Asks the parent which character set its notifications use (WM_NOTIFYFORMAT
// with NF_QUERY); true for Unicode.
bool QueryUnicodeNotify(HWND hwnd);
// Fills the header (window, id, code) and sends WM_NOTIFY to the parent.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* hdr);
LRESULT SendNotifyCode(HWND hwnd, UINT code);  // a bare NMHDR
// One custom-draw notification; rc is copied in and the answer returned.
LRESULT CustomDraw(HWND hwnd, DWORD stage, HDC dc, const RECT& rc, DWORD_PTR item = 0, UINT state = 0,
                   LPARAM itemParam = 0);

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

// Drawing helpers over the classic colours.
void FillSolid(HDC dc, const RECT& rc, COLORREF color);
void FillSys(HDC dc, const RECT& rc, int sysColor);
// Text in the control's font (the one set by WM_SETFONT, else the default).
HFONT ControlFont(HFONT set);
SIZE TextExtent(HDC dc, HFONT font, const std::u16string& text);
int FontHeight(HFONT font);
void DrawTextIn(HDC dc, HFONT font, const std::u16string& text, RECT rc, UINT format, COLORREF color);

// Text conversions of the A forms.
std::u16string FromAnsi(const char* s);
std::string ToAnsi(const std::u16string& s);
// Copies text into a caller's buffer of `size` units, truncating; returns the
// number of units copied without the terminator.
int CopyOut(const std::u16string& text, char16_t* buffer, int size);
int CopyOut(const std::u16string& text, char* buffer, int size);

void RegisterControlClass(const char16_t* name, WNDPROCFN proc, UINT style);

// Registration of the individual controls.
void RegisterTrackBarClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterTabControlClass();
void RegisterStatusBarClass();
void RegisterTreeViewClass();
void RegisterToolTipsClass();

}  // namespace commctrl
