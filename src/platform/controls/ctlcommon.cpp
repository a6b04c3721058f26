// Shared helpers of the control procedures and the registration of the
// system classes of this layer.
#include "platform/controls/ctlcommon.h"
#include "platform/controls/mdi.h"

#include <algorithm>
#include <mutex>

#include "platform/controls/menu.h"

namespace ctl {

namespace {
// The parent each control window was created with.
std::unordered_map<HWND, HWND>& CreationParents() {
  // The map is built on first use, never freed, and emptied by ResetAll through the handler added
  // here, so entries of windows lost in a reset of the window system do not linger.
  static auto* m = [] {
    auto* map = new std::unordered_map<HWND, HWND>();
    AddResetHandler([map] { map->clear(); });
    return map;
  }();
  return *m;
}
}  // namespace

// Prefers the parent recorded at WM_NCCREATE while that window still exists; with no entry, or
// once that parent is destroyed, it falls back to the current GetParent.
HWND NotifyWindow(HWND hwnd) {
  auto& m = CreationParents();
  auto it = m.find(hwnd);
  if (it != m.end() && IsWindow(it->second)) return it->second;
  return GetParent(hwnd);
}

void NotifyParent(HWND hwnd, WORD code) {
  HWND parent = NotifyWindow(hwnd);
  if (!parent) return;
  // The id is cut to 16 bits for the low word, with the code in the high word: id 0x12345 with
  // code 1 sends wParam 0x00012345.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code), LPARAM(hwnd));
}

// Three tiers: the parent's brush, then DefWindowProcW's answer, and only if both give none, the
// system colours set on dc here.
HBRUSH ControlColor(HWND hwnd, HDC dc, UINT msg) {
  HWND parent = GetParent(hwnd);
  HBRUSH brush = nullptr;
  if (parent) brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, WPARAM(dc), LPARAM(hwnd)));
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcW(hwnd, msg, WPARAM(dc), LPARAM(hwnd)));
  if (!brush) {
    // The classic defaults.
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Edit and list box messages get the window colour; every other message gets the button face.
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
  }
  return brush;
}

std::u16string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  // One extra unit leaves room for the terminator GetWindowTextW writes; the length may
  // overestimate, so the string is cut to the count actually copied, and a negative count leaves
  // it empty.
  std::u16string s(size_t(std::max(0, n)) + 1, u'\0');
  int got = GetWindowTextW(hwnd, s.data(), int(s.size()));
  s.resize(size_t(std::max(0, got)));
  return s;
}

void SendDrawItem(HWND hwnd, UINT type, UINT itemId, UINT action, UINT state, HDC dc, const RECT& rc,
                  ULONG_PTR data) {
  HWND parent = GetParent(hwnd);
  // Without a parent nothing is drawn.
  if (!parent) return;
  DRAWITEMSTRUCT dis;
  dis.CtlType = type;
  dis.CtlID = UINT(GetDlgCtrlID(hwnd));
  dis.itemID = itemId;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = data;
  // The parent may change fonts, colours or clipping on dc while drawing; restoring afterwards
  // keeps the control's own DC state for what it paints next.
  int saved = SaveDC(dc);
  SendMessageW(parent, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
  RestoreDC(dc, saved);
}

// A non-zero wParam is used as the DC as given; only otherwise is BeginPaint called and began_
// set, so the destructor ends only a paint it began.
PaintScope::PaintScope(HWND hwnd, WPARAM wParam) : hwnd_(hwnd) {
  if (wParam) {
    dc_ = reinterpret_cast<HDC>(wParam);
  } else {
    dc_ = BeginPaint(hwnd, &ps_);
    began_ = true;
  }
  // SaveDC returns 0 on failure, which the destructor reads as nothing to restore.
  if (dc_) saved_ = SaveDC(dc_);
}

PaintScope::~PaintScope() {
  if (dc_ && saved_) RestoreDC(dc_, saved_);
  if (began_) EndPaint(hwnd_, &ps_);
}

MeasureDC::MeasureDC(HFONT font) {
  // A memory DC compatible with the screen; if it cannot be created, dc_ stays null and the
  // destructor does nothing.
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_) old_ = SelectObject(dc_, font);
}

MeasureDC::~MeasureDC() {
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
}

// Zero or negative n gives 0 without calling GDI; otherwise the width of the first n units in the
// selected font.
int MeasureDC::Width(const char16_t* s, int n) const {
  if (n <= 0) return 0;
  SIZE sz;
  GetTextExtentPoint32W(dc_, s, n, &sz);
  return sz.cx;
}

int MeasureDC::LineHeight() const {
  TEXTMETRICW tm;
  GetTextMetricsW(dc_, &tm);
  // tmHeight is ascent plus descent; external leading is not added.
  return tm.tmHeight;
}

namespace {
// Lowers by adding 32 within fixed upper-case ranges: ASCII, Latin-1 0xC0–0xDE without 0xD7,
// Greek, Cyrillic 0x410–0x42F and full-width Latin; anything else comes back unchanged.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x391 && c <= 0x3A9) return char16_t(c + 32);  // Greek
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);  // Cyrillic
  if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);  // full-width Latin
  return c;
}
}  // namespace

// Folded units are compared by code value, not by locale; when one text is a prefix of the other
// the shorter sorts first, so "ab" against "ABC" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  // A prefix longer than the text returns false before any comparison.
  if (prefix.size() > text.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

namespace {
// Control procedures on this thread's stack, and the states of the controls
// destroyed while one was.
thread_local int tFrames = 0;
// Allocated on the first retirement on this thread and kept for the thread's life.
thread_local std::vector<std::shared_ptr<void>>* tRetired = nullptr;

void FreeRetired() {
  // Freeing a state may run destructors that send messages: take the list
  // first.
  while (tRetired && !tRetired->empty()) {
    // Each pass moves the list into a local that is destroyed at the end of the pass; states
    // retired by those destructors land in the emptied list, and the loop repeats until none
    // arrive.
    std::vector<std::shared_ptr<void>> gone;
    gone.swap(*tRetired);
  }
}
}  // namespace

// Frames nest as control procedures send messages to one another; only when the count returns to
// zero are the retired states freed.
ProcFrame::ProcFrame() { ++tFrames; }
ProcFrame::~ProcFrame() {
  if (--tFrames == 0) FreeRetired();
}

void RetireState(std::shared_ptr<void> state) {
  if (!state) return;
  if (tFrames == 0) return;  // no control procedure running: it goes now
  if (!tRetired) tRetired = new std::vector<std::shared_ptr<void>>();
  tRetired->push_back(std::move(state));
}

// One token per distinct fn, cached under the mutex, so registering the same procedure from
// several places or threads gives the same WNDPROC.
WNDPROC ControlProcW(WNDPROCFN fn) {
  static std::mutex m;
  static auto* tokens = new std::unordered_map<WNDPROCFN, WNDPROC>();
  std::lock_guard<std::mutex> lock(m);
  // operator[] inserts a null entry for a new fn, which the check below fills.
  WNDPROC& token = (*tokens)[fn];
  if (!token) {
    token = MakeObjectInstance(
        [fn](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
          ProcFrame frame;
          // The creation parent is recorded before fn runs, so notifications sent during creation
          // already reach it; the entry is erased only after fn has handled WM_NCDESTROY.
          if (msg == WM_NCCREATE && lParam)
            CreationParents()[hwnd] = reinterpret_cast<CREATESTRUCTW*>(lParam)->hwndParent;
          LRESULT r = fn(hwnd, msg, wParam, lParam);
          if (msg == WM_NCDESTROY) CreationParents().erase(hwnd);
          return r;
        },
        true);
  }
  return token;
}

namespace {
std::vector<std::function<void()>>& ResetHandlers() {
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace

void AddResetHandler(std::function<void()> fn) { ResetHandlers().push_back(std::move(fn)); }
void ResetAll() {
  for (auto& fn : ResetHandlers()) fn();
  // Inside a control procedure the retired states are left for the outermost frame to free.
  if (tFrames == 0) FreeRetired();
}

void RegisterControlClasses() {
  // Runs once at start and again after each reset of the window system:
  // whatever the tables held belonged to windows that are gone.
  ResetAll();
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListBoxClasses();
  RegisterComboBoxClass();
  RegisterScrollBarClass();
  RegisterMenuClass();
  RegisterDialogClass();
  RegisterMdiClientClass();
  win::NonClientParts parts;
  // Scroll bars paint before the menu bar; a press on a scroll-bar hit tracks that bar, any other
  // hit goes to the menu bar.
  parts.paint = [](HWND hwnd, HDC dc) {
    PaintNcScrollBars(hwnd, dc);
    PaintMenuBar(hwnd, dc);
  };
  parts.press = [](HWND hwnd, LRESULT hit, POINT pt) {
    if (hit == HTVSCROLL || hit == HTHSCROLL) return TrackNcScrollBar(hwnd, int(hit), pt);
    return TrackMenuBar(hwnd, int(hit), pt);
  };
  parts.sysCommand = [](HWND hwnd, WPARAM cmd, LPARAM lParam) {
    // The low four bits of a system command are masked before comparing with SC_MOUSEMENU; that
    // command opens the system menu, others go to keyboard menu handling.
    if ((cmd & 0xFFF0) == SC_MOUSEMENU) return TrackMenuBar(hwnd, int(HTSYSMENU), POINT{});
    return KeyMenu(hwnd, cmd, lParam);
  };
  parts.destroyed = [](HWND hwnd) { ForgetWindowMenus(hwnd); };
  parts.cancelMode = [](HWND hwnd) { CancelMenuOf(hwnd); };
  win::SetNonClientParts(parts);
}

}  // namespace ctl

// Dialog helpers.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  // A missing item leaves an empty string in buffer when it has room, and returns 0.
  if (!item) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextW(item, buffer, size));
}
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextA(item, buffer, size));
}
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextA(item, text) : FALSE;
}
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}
UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  // Each existing id in first..last is checked if it equals check and unchecked otherwise; missing
  // ids are skipped, and a check outside the range unchecks them all.
  for (int id = first; id <= last; ++id) {
    HWND item = GetDlgItem(dialog, id);
    if (item) SendMessageW(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// Pulled in by every program that links the layer (see CMakeLists.txt): the
// classes are registered with the window system before its first lookup.
extern "C" int tess_controls_anchor;
// The lambda runs once during static initialization; the value 1 only gives the variable its
// initializer.
int tess_controls_anchor = [] {
  win::AddSystemClassRegistrar(&ctl::RegisterControlClasses);
  return 1;
}();
