// Initialisation, the version query and the helpers shared by the common
// control procedures.
#include <algorithm>

#include "platform/controls/commctrl_internal.h"
#include "platform/rtl/codepage.h"

namespace commctrl {

// Every helper below finds the recipient through this one function, so changing it moves
// notifications, custom-draw requests and format queries together.
HWND NotifyTarget(HWND hwnd) { return GetParent(hwnd); }

// With no parent there is nobody to ask, so the answer is Unicode; otherwise only an NFR_UNICODE
// reply counts, and NFR_ANSI or 0 both mean ANSI.
bool QueryUnicodeNotify(HWND hwnd) {
  HWND parent = NotifyTarget(hwnd);
  if (!parent) return true;
  return SendMessageW(parent, WM_NOTIFYFORMAT, WPARAM(hwnd), NF_QUERY) == NFR_UNICODE;
}

// The three header fields are filled here, so callers may pass a header left uninitialised. The
// control ID travels both in wParam and in idFrom. Without a parent nothing is sent and 0 comes
// back, which reads as CDRF_DODEFAULT for custom drawing.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = hwnd;
  hdr->idFrom = UINT_PTR(GetDlgCtrlID(hwnd));
  hdr->code = code;
  HWND parent = NotifyTarget(hwnd);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, WPARAM(hdr->idFrom), LPARAM(hdr));
}

LRESULT SendNotifyCode(HWND hwnd, UINT code) {
  NMHDR hdr;
  return SendNotify(hwnd, code, &hdr);
}

LRESULT CustomDraw(HWND hwnd, DWORD stage, HDC dc, const RECT& rc, DWORD_PTR item, UINT state, LPARAM itemParam) {
  NMCUSTOMDRAW cd;
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = rc;
  cd.dwItemSpec = item;
  cd.uItemState = state;
  cd.lItemlParam = itemParam;
  // The parent may select objects or change colours in the DC while handling the notification;
  // restoring the saved state keeps that out of the control's own drawing. A null DC, or a SaveDC
  // that returns 0, skips the restore.
  int saved = dc ? SaveDC(dc) : 0;
  LRESULT r = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.hdr);
  if (saved) RestoreDC(dc, saved);
  return r;
}

// The brush is created for this one fill and deleted straight after. FillSys uses a system brush
// instead, which is not deleted.
void FillSolid(HDC dc, const RECT& rc, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

void FillSys(HDC dc, const RECT& rc, int sysColor) { FillRect(dc, &rc, GetSysColorBrush(sysColor)); }

std::u16string FromAnsi(const char* s) { return s ? rtl::AnsiToWide(s) : std::u16string(); }
std::string ToAnsi(const std::u16string& s) { return rtl::WideToAnsi(s); }

// Copies at most size - 1 units, always writes the terminating zero and returns the count without
// it: "Hello" with size 4 gives "Hel" and 3. A null buffer or size <= 0 writes nothing and returns
// 0.
int CopyOut(const std::u16string& text, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min(int(text.size()), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

int CopyOut(const std::u16string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string a = ToAnsi(text);
  int n = std::min(int(a.size()), size - 1);
  // Do not cut a double-byte character in half.
  if (n < int(a.size())) {
    // Walks whole characters from the start, counting a lead byte as two. Example with n = 3 and
    // bytes lead, trail, lead, trail: i goes 0 to 2, then 2 + 2 > 3 stops the walk, so n becomes
    // 2.
    int i = 0;
    while (i < n) {
      int len = rtl::IsDBCSLeadByte(BYTE(a[size_t(i)])) ? 2 : 1;
      if (i + len > n) break;
      i += len;
    }
    n = i;
  }
  std::copy_n(a.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

// CS_GLOBALCLASS is added to whatever style the caller passes, and the procedure is passed through
// ctl::ControlProcW before it is stored.
void RegisterControlClass(const char16_t* name, WNDPROCFN proc, UINT style) {
  WNDCLASSW wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = ctl::ControlProcW(proc);
  wc.lpszClassName = name;
  wc.hCursor = nullptr;
  RegisterClassW(&wc);
}

namespace {
// Registers the seven control classes. It runs when the window system calls the registrar added
// below, not at load time.
void RegisterAll() {
  RegisterTrackBarClass();
  RegisterProgressClass();
  RegisterUpDownClass();
  RegisterTabControlClass();
  RegisterStatusBarClass();
  RegisterTreeViewClass();
  RegisterToolTipsClass();
}
}  // namespace

}  // namespace commctrl

// Pulled in by every program that links the library (see commctrl.cmake): the
// classes are registered with the window system before its first lookup.
extern "C" int tess_commctrl_anchor;
// The lambda runs during static initialisation, so the registrar is in place before main; the
// returned 1 only gives the variable a value.
int tess_commctrl_anchor = [] {
  win::AddSystemClassRegistrar(&commctrl::RegisterAll);
  return 1;
}();

void InitCommonControls() {}

// dwICC is never read, so every flag combination gives the same result; only a null record or a
// wrong dwSize fails.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  // The classes are system classes, registered once the window system starts.
  return TRUE;
}

// The size check uses <, so a record larger than DLLVERSIONINFO is accepted and only its first
// five fields are written.
HRESULT CommonControlsGetVersion(DLLVERSIONINFO* info) {
  if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 0;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}
