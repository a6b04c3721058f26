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
#include "platform/controls/ctlcommon.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"

namespace commctrl {

// One state table, paint scope, style and font look-up for every control
// (see ctlcommon.h).
using ctl::ControlFont;
using ctl::PaintScope;
using ctl::StateTable;
using ctl::StyleOf;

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

// Drawing helpers over the classic colours.
void FillSolid(HDC dc, const RECT& rc, COLORREF color);
void FillSys(HDC dc, const RECT& rc, int sysColor);
// Text in the control's font (the one set by WM_SETFONT, else the default).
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
