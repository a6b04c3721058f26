// Input: the virtual cursor and keyboard, the one path that hardware and
// synthesised input take (hit testing, mouse activation, double clicks, mouse
// leave tracking, key messages), the US keyboard layout and TranslateMessage.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

#include "platform/rtl/datetime.h"
#include "platform/win/internal.h"
#include "platform/win/kernel.h"
#include "platform/win/screen.h"

using namespace win::detail;

namespace {

// --- US keyboard layout -------------------------------------------------
struct KeyInfo {
  // One physical key: virtual key, scan code, extended flag, the characters made without and with
  // Shift, and a display name.
  UINT vk;
  UINT scan;
  // Keys sharing a scan code differ by this flag, and scan lookups must match both: scan 72 is Num
  // 8 when not extended, Up when extended.
  bool extended;
  // 0 means the key makes no character; CharFromKey and MapVirtualKey then return 0.
  char16_t plain, shifted;
  // UTF-8 text, converted by GetKeyNameTextW.
  const char* name;
};

// Lookups take the first match, so a later entry repeating a scan and flag pair (VK_LSHIFT on 42
// after VK_SHIFT) is found only by its vk.
const KeyInfo kKeys[] = {
    {VK_ESCAPE, 1, false, 0x1B, 0x1B, "Esc"},
    {'1', 2, false, '1', '!', "1"}, {'2', 3, false, '2', '@', "2"}, {'3', 4, false, '3', '#', "3"},
    {'4', 5, false, '4', '$', "4"}, {'5', 6, false, '5', '%', "5"}, {'6', 7, false, '6', '^', "6"},
    {'7', 8, false, '7', '&', "7"}, {'8', 9, false, '8', '*', "8"}, {'9', 10, false, '9', '(', "9"},
    {'0', 11, false, '0', ')', "0"},
    {VK_OEM_MINUS, 12, false, '-', '_', "-"}, {VK_OEM_PLUS, 13, false, '=', '+', "="},
    {VK_BACK, 14, false, 8, 8, "Backspace"}, {VK_TAB, 15, false, 9, 9, "Tab"},
    {'Q', 16, false, 'q', 'Q', "Q"}, {'W', 17, false, 'w', 'W', "W"}, {'E', 18, false, 'e', 'E', "E"},
    {'R', 19, false, 'r', 'R', "R"}, {'T', 20, false, 't', 'T', "T"}, {'Y', 21, false, 'y', 'Y', "Y"},
    {'U', 22, false, 'u', 'U', "U"}, {'I', 23, false, 'i', 'I', "I"}, {'O', 24, false, 'o', 'O', "O"},
    {'P', 25, false, 'p', 'P', "P"},
    {VK_OEM_4, 26, false, '[', '{', "["}, {VK_OEM_6, 27, false, ']', '}', "]"},
    {VK_RETURN, 28, false, 13, 13, "Enter"}, {VK_CONTROL, 29, false, 0, 0, "Ctrl"},
    {'A', 30, false, 'a', 'A', "A"}, {'S', 31, false, 's', 'S', "S"}, {'D', 32, false, 'd', 'D', "D"},
    {'F', 33, false, 'f', 'F', "F"}, {'G', 34, false, 'g', 'G', "G"}, {'H', 35, false, 'h', 'H', "H"},
    {'J', 36, false, 'j', 'J', "J"}, {'K', 37, false, 'k', 'K', "K"}, {'L', 38, false, 'l', 'L', "L"},
    {VK_OEM_1, 39, false, ';', ':', ";"}, {VK_OEM_7, 40, false, '\'', '"', "'"},
    {VK_OEM_3, 41, false, '`', '~', "`"}, {VK_SHIFT, 42, false, 0, 0, "Shift"},
    {VK_OEM_5, 43, false, '\\', '|', "\\"},
    {'Z', 44, false, 'z', 'Z', "Z"}, {'X', 45, false, 'x', 'X', "X"}, {'C', 46, false, 'c', 'C', "C"},
    {'V', 47, false, 'v', 'V', "V"}, {'B', 48, false, 'b', 'B', "B"}, {'N', 49, false, 'n', 'N', "N"},
    {'M', 50, false, 'm', 'M', "M"},
    {VK_OEM_COMMA, 51, false, ',', '<', ","}, {VK_OEM_PERIOD, 52, false, '.', '>', "."},
    {VK_OEM_2, 53, false, '/', '?', "/"}, {VK_RSHIFT, 54, false, 0, 0, "Right Shift"},
    {VK_MULTIPLY, 55, false, '*', '*', "Num *"}, {VK_MENU, 56, false, 0, 0, "Alt"},
    {VK_SPACE, 57, false, ' ', ' ', "Space"}, {VK_CAPITAL, 58, false, 0, 0, "Caps Lock"},
    {VK_F1, 59, false, 0, 0, "F1"}, {VK_F1 + 1, 60, false, 0, 0, "F2"}, {VK_F1 + 2, 61, false, 0, 0, "F3"},
    {VK_F1 + 3, 62, false, 0, 0, "F4"}, {VK_F1 + 4, 63, false, 0, 0, "F5"}, {VK_F1 + 5, 64, false, 0, 0, "F6"},
    {VK_F1 + 6, 65, false, 0, 0, "F7"}, {VK_F1 + 7, 66, false, 0, 0, "F8"}, {VK_F1 + 8, 67, false, 0, 0, "F9"},
    {VK_F10, 68, false, 0, 0, "F10"}, {VK_NUMLOCK, 69, true, 0, 0, "Num Lock"},
    {VK_SCROLL, 70, false, 0, 0, "Scroll Lock"},
    {VK_NUMPAD0 + 7, 71, false, '7', '7', "Num 7"}, {VK_NUMPAD0 + 8, 72, false, '8', '8', "Num 8"},
    {VK_NUMPAD0 + 9, 73, false, '9', '9', "Num 9"}, {VK_SUBTRACT, 74, false, '-', '-', "Num -"},
    {VK_NUMPAD0 + 4, 75, false, '4', '4', "Num 4"}, {VK_NUMPAD0 + 5, 76, false, '5', '5', "Num 5"},
    {VK_NUMPAD0 + 6, 77, false, '6', '6', "Num 6"}, {VK_ADD, 78, false, '+', '+', "Num +"},
    {VK_NUMPAD0 + 1, 79, false, '1', '1', "Num 1"}, {VK_NUMPAD0 + 2, 80, false, '2', '2', "Num 2"},
    {VK_NUMPAD0 + 3, 81, false, '3', '3', "Num 3"}, {VK_NUMPAD0, 82, false, '0', '0', "Num 0"},
    {VK_DECIMAL, 83, false, '.', '.', "Num Del"},
    {VK_F1 + 10, 87, false, 0, 0, "F11"}, {VK_F12, 88, false, 0, 0, "F12"},
    {VK_HOME, 71, true, 0, 0, "Home"}, {VK_UP, 72, true, 0, 0, "Up"}, {VK_PRIOR, 73, true, 0, 0, "Page Up"},
    {VK_LEFT, 75, true, 0, 0, "Left"}, {VK_RIGHT, 77, true, 0, 0, "Right"}, {VK_END, 79, true, 0, 0, "End"},
    {VK_DOWN, 80, true, 0, 0, "Down"}, {VK_NEXT, 81, true, 0, 0, "Page Down"},
    {VK_INSERT, 82, true, 0, 0, "Insert"}, {VK_DELETE, 83, true, 0, 0, "Delete"},
    {VK_DIVIDE, 53, true, '/', '/', "Num /"}, {VK_APPS, 93, true, 0, 0, "Application"},
    {VK_LWIN, 91, true, 0, 0, "Left Windows"}, {VK_RWIN, 92, true, 0, 0, "Right Windows"},
    {VK_LSHIFT, 42, false, 0, 0, "Shift"}, {VK_LCONTROL, 29, false, 0, 0, "Ctrl"},
    {VK_RCONTROL, 29, true, 0, 0, "Right Ctrl"}, {VK_LMENU, 56, false, 0, 0, "Alt"},
    {VK_RMENU, 56, true, 0, 0, "Right Alt"},
};

// --- French (AZERTY) layout: the keys whose place or characters differ from
// the US layout; every other key is the US one.
const KeyInfo kFrenchKeys[] = {
    {'1', 2, false, '&', '1', "&"}, {'2', 3, false, u'\u00E9', '2', "\xC3\x89"}, {'3', 4, false, '"', '3', "\""},
    {'4', 5, false, '\'', '4', "'"}, {'5', 6, false, '(', '5', "("}, {'6', 7, false, '-', '6', "-"},
    {'7', 8, false, u'\u00E8', '7', "\xC3\x88"}, {'8', 9, false, '_', '8', "_"},
    {'9', 10, false, u'\u00E7', '9', "\xC3\x87"}, {'0', 11, false, u'\u00E0', '0', "\xC3\x80"},
    {VK_OEM_4, 12, false, ')', u'\u00B0', ")"}, {VK_OEM_PLUS, 13, false, '=', '+', "="},
    {'A', 16, false, 'a', 'A', "A"}, {'Z', 17, false, 'z', 'Z', "Z"},
    {VK_OEM_6, 26, false, '^', u'\u00A8', "^"}, {VK_OEM_1, 27, false, '$', u'\u00A3', "$"},
    {'Q', 30, false, 'q', 'Q', "Q"}, {'M', 39, false, 'm', 'M', "M"},
    {VK_OEM_3, 40, false, u'\u00F9', '%', "\xC3\x99"}, {VK_OEM_7, 41, false, u'\u00B2', 0, "\xC2\xB2"},
    {VK_OEM_5, 43, false, '*', u'\u00B5', "*"}, {'W', 44, false, 'w', 'W', "W"},
    {VK_OEM_COMMA, 50, false, ',', '?', ","}, {VK_OEM_PERIOD, 51, false, ';', '.', ";"},
    {VK_OEM_2, 52, false, ':', '/', ":"}, {VK_OEM_8, 53, false, '!', u'\u00A7', "!"},
};

// These two values are the HKL handles handed out for the two built-in tables.
constexpr uintptr_t kUsLayout = 0x04090409;
constexpr uintptr_t kFrenchLayout = 0x040C040C;
// The layout activated by ActivateKeyboardLayout (0: the locale's own).
std::atomic<uintptr_t> gActiveLayout{0};

// Only the French table overrides the US one; any other value, including 0, means the US table
// alone.
bool FrenchActive() { return gActiveLayout.load() == kFrenchLayout; }

// French entries are searched first, so a key it redefines hides the US entry with the same vk;
// keys it lacks fall through to the US table.
const KeyInfo* ByVk(UINT vk) {
  if (FrenchActive())
    for (auto& k : kFrenchKeys)
      if (k.vk == vk) return &k;
  for (auto& k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}
// Same override for scan codes: with French active, scan 16 finds 'A' instead of 'Q'.
const KeyInfo* ByScan(UINT scan, bool extended) {
  if (FrenchActive())
    for (auto& k : kFrenchKeys)
      if (k.scan == scan && k.extended == extended) return &k;
  for (auto& k : kKeys)
    if (k.scan == scan && k.extended == extended) return &k;
  return nullptr;
}

// Down reads keys, which ApplyInputState updates from messages; CookDown reads cookKeys, which
// CookMouse and CookKey update as raw input is cooked. 0x80 is the pressed bit and 0x01 the toggle
// bit.
bool Down(int vk) { return (S().keys[vk & 0xFF] & 0x80) != 0; }
bool CookDown(int vk) { return (S().cookKeys[vk & 0xFF] & 0x80) != 0; }

// Built from the cooked state, so a message carries the button and modifier state of its own event
// rather than the state when it is read.
WPARAM MouseKeys() {
  WPARAM k = 0;
  if (CookDown(VK_LBUTTON)) k |= MK_LBUTTON;
  if (CookDown(VK_RBUTTON)) k |= MK_RBUTTON;
  if (CookDown(VK_MBUTTON)) k |= MK_MBUTTON;
  if (CookDown(VK_SHIFT)) k |= MK_SHIFT;
  if (CookDown(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

Queue& InputQueue() {
  State& s = S();
  if (s.inputThread) {
    // Raw input goes to the input thread's queue when one is set and has a queue, otherwise to the
    // calling thread's queue.
    if (Queue* q = QueueOf(s.inputThread)) return *q;
  }
  return CurrentQueue();
}

// The event is timestamped and appended under the queue lock; wakeCount is raised there and
// waiters are woken after unlocking.
void PushRaw(RawInput r) {
  Queue& q = InputQueue();
  {
    std::lock_guard<std::mutex> lock(q.m);
    r.time = rtl::GetTickCount64();
    q.raw.push_back(r);
    ++q.wakeCount;
  }
  q.cv.notify_all();
}

// Each coordinate is cut to signed 16 bits so negative values survive: x = -5 packs as 0xFFFB.
LPARAM Pack(POINT p) { return MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y))); }

// The window under the point and its hit code; windows answering
// HTTRANSPARENT let the point through to the window below them.
HWND HitWindow(POINT pt, LRESULT& hit) {
  State& s = S();
  hit = HTNOWHERE;
  // While the capture is held, every point goes to the capture window as client area.
  if (HWND c = GetCapture()) {
    hit = HTCLIENT;
    return c;
  }
  std::set<Window*> skip;
  // Each round adds the window that answered HTTRANSPARENT to skip and searches again from the
  // top; after 16 rounds the result is null.
  for (int tries = 0; tries < 16; ++tries) {
    Window* found = nullptr;
    for (auto* t : s.desktop->children) {
      if (skip.count(t) || !(t->style & WS_VISIBLE) || !RectHas(t->rcWindow, pt) || !InWindowShape(t, pt)) continue;
      found = t;
      break;
    }
    if (!found) return nullptr;
    // Descend into children.
    for (;;) {
      Window* next = nullptr;
      // Children are searched only when the point is in the parent's client rectangle, so points
      // on a parent's frame stay with the parent.
      if (RectHas(found->rcClient, pt)) {
        for (auto* c : found->children) {
          if (skip.count(c) || !(c->style & WS_VISIBLE) || !RectHas(c->rcWindow, pt) || !InWindowShape(c, pt)) continue;
          next = c;
          break;
        }
      }
      if (!next) break;
      if (next->style & WS_DISABLED) break;  // a disabled child leaves the input to its parent
      found = next;
    }
    HWND h = found->hwnd;
    // A disabled top-level window gets HTERROR without WM_NCHITTEST being sent.
    if (found->style & WS_DISABLED) {
      hit = HTERROR;
      return h;
    }
    hit = Send(h, WM_NCHITTEST, 0, Pack(pt), true);
    // The hit-test handler may destroy the window; then there is no target.
    if (!W(h)) return nullptr;
    if (hit == HTTRANSPARENT) {
      skip.insert(W(h));
      continue;
    }
    return h;
  }
  return nullptr;
}

void PushMsg(Queue& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t time, POINT pt) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // MSG.time keeps only the low 32 bits of the 64-bit tick count.
  m.time = DWORD(time);
  m.pt = pt;
  q.input.push_back(m);
}

void CheckLeave(Queue& q, HWND target, LRESULT hit, uint64_t time) {
  State& s = S();
  // Records the new mouse window and hit code, then decides whether the previously tracked window
  // gets its leave message.
  HWND prev = s.mouseWindow;
  LRESULT prevHit = s.mouseHit;
  s.mouseWindow = target;
  s.mouseHit = hit;
  Window* pw = W(prev);
  if (!pw || !pw->trackFlags) return;
  bool wasClient = prevHit == HTCLIENT;
  bool nowClient = target == prev && hit == HTCLIENT;
  bool nowNc = target == prev && hit != HTCLIENT;
  // Non-client tracking ends when the previous hit was not client and the mouse is no longer over
  // a non-client part of the same window; client tracking ends once the mouse leaves the client
  // part. Either way trackFlags are cleared, so TrackMouseEvent must be called again.
  if ((pw->trackFlags & TME_NONCLIENT)) {
    if (!wasClient && !nowNc) {
      pw->trackFlags = 0;
      PushMsg(q, prev, WM_NCMOUSELEAVE, 0, 0, time, S().cursor);
    }
  } else if (wasClient && !nowClient) {
    pw->trackFlags = 0;
    PushMsg(q, prev, WM_MOUSELEAVE, 0, 0, time, S().cursor);
  }
}

void CookMouse(Queue& q, const RawInput& r) {
  State& s = S();
  // Buttons and the wheel use the last moved position, not a position of their own.
  if (r.kind == RawKind::Move) s.mousePos = POINT{r.x, r.y};
  POINT pt = s.mousePos;
  LRESULT hit = HTNOWHERE;
  UINT base = WM_MOUSEMOVE;
  if (r.kind == RawKind::Button) {
    UINT vk = r.button == 0 ? VK_LBUTTON : r.button == 1 ? VK_RBUTTON : VK_MBUTTON;
    if (r.down)
      s.cookKeys[vk] |= 0x80;
    else
      s.cookKeys[vk] &= 0x7F;
    // Button messages sit 3 apart: button 1 gives WM_RBUTTONDOWN and button 2 WM_MBUTTONDOWN.
    base = (r.down ? WM_LBUTTONDOWN : WM_LBUTTONUP) + UINT(3 * r.button);
  }
  if (r.kind == RawKind::Wheel) {
    // The wheel skips hit testing: it goes to the focus window, else the active one, with key
    // flags in the low word and the delta in the high word.
    HWND t = GetFocus() ? GetFocus() : GetActiveWindow();
    if (t) PushMsg(q, t, WM_MOUSEWHEEL, MAKEWPARAM(WORD(MouseKeys()), WORD(SHORT(r.delta))), Pack(pt), r.time, pt);
    return;
  }
  HWND target = HitWindow(pt, hit);
  // Only moves update leave tracking.
  if (r.kind == RawKind::Move) CheckLeave(q, target, hit, r.time);
  if (!target) return;
  // WM_SETCURSOR is skipped only for a move over a disabled window; its lParam holds the hit code
  // and the mouse message.
  if (hit != HTERROR || base != WM_MOUSEMOVE)
    Send(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(WORD(SHORT(hit)), WORD(base)), true);
  if (!W(target)) return;
  if (hit == HTERROR || hit == HTNOWHERE) {
    if (hit == HTERROR) return;  // disabled windows take no mouse input
  }
  bool client = hit == HTCLIENT;
  // Non-client messages are the client ones offset by WM_MOUSEMOVE - WM_NCMOUSEMOVE, so
  // WM_LBUTTONDOWN becomes WM_NCLBUTTONDOWN.
  UINT msg = client ? base : base - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
  if (r.kind == RawKind::Button && r.down) {
    // Double clicks: the same button on the same window and spot in time.
    Window* w = W(target);
    // Client double clicks need CS_DBLCLKS. lastWasDouble makes the press after a double click
    // start over, and the allowed distance is half the metric plus 2: a metric of 4 allows 4
    // pixels each way.
    bool allowed = !client || (w->cls->style & CS_DBLCLKS);
    int dx = std::abs(int(pt.x - s.lastClickPt.x)), dy = std::abs(int(pt.y - s.lastClickPt.y));
    bool isDouble = allowed && !s.lastWasDouble && s.lastClickWnd == target && s.lastClickButton == r.button &&
                    (s.lastClickHit == HTCLIENT) == client && r.time - s.lastClickTime <= s.doubleClickTime &&
                    dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 2 && dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 2;
    if (isDouble) {
      msg += 2;  // xBUTTONDOWN -> xBUTTONDBLCLK
      s.lastWasDouble = true;
    } else {
      s.lastWasDouble = false;
    }
    s.lastClickWnd = target;
    s.lastClickButton = r.button;
    s.lastClickHit = hit;
    s.lastClickTime = r.time;
    s.lastClickPt = pt;
    // Clicking an inactive window activates it unless it says otherwise.
    Window* top = TopLevelOf(w);
    // Click activation is skipped while the capture is held; a handler returning 0 also activates.
    // The two EAT answers drop the press, after the double-click bookkeeping above has already
    // been updated.
    if (top && S().active != top->hwnd && CanActivate(top) && !GetCapture()) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, WPARAM(top->hwnd), MAKELPARAM(WORD(SHORT(hit)), WORD(base)), true);
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
        if (W(top->hwnd)) Activate(W(top->hwnd), WA_CLICKACTIVE, true);
      }
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
      if (!W(target)) return;
    }
    // A press in a document window, or in anything inside one, brings it to
    // the front of its client window (which activates it there).
    for (Window* x = W(target); x && !IsTopLevel(x); x = x->parent) {
      // Only the nearest enclosing window with WS_EX_MDICHILD and child style counts; it is raised
      // only when it is not already the first visible sibling, and the walk stops there.
      if (!(x->exStyle & WS_EX_MDICHILD) || !IsChildStyle(x)) continue;
      Window* front = nullptr;
      for (auto* c : x->parent->children)
        if (c->style & WS_VISIBLE) {
          front = c;
          break;
        }
      if (front != x) PosInternal(x->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      if (!W(target)) return;
      break;
    }
  }
  if (client) {
    POINT c = pt;
    // Client messages carry client coordinates and MK_ flags; non-client ones carry screen
    // coordinates and the hit code. Both keep the screen point in MSG.pt.
    ScreenToClient(target, &c);
    PushMsg(q, target, msg, MouseKeys(), Pack(c), r.time, pt);
  } else {
    PushMsg(q, target, msg, WPARAM(hit), Pack(pt), r.time, pt);
  }
}

void CookKey(Queue& q, const RawInput& r) {
  State& s = S();
  // Updates the cooked state for the key and for the generic Shift, Ctrl or Alt it belongs to,
  // picks a target and queues one key message.
  UINT vk = r.vk & 0xFF;
  bool prev = (s.cookKeys[vk] & 0x80) != 0;
  auto setKey = [&](UINT k) {
    if (r.down) {
      // The toggle bit flips only on a press from up, so repeated presses while held leave Caps
      // Lock's toggle alone.
      if (!(s.cookKeys[k] & 0x80)) s.cookKeys[k] ^= 0x01;
      s.cookKeys[k] |= 0x80;
    } else {
      s.cookKeys[k] &= 0x7F;
    }
  };
  setKey(vk);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) setKey(VK_SHIFT);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) setKey(VK_CONTROL);
  if (vk == VK_LMENU || vk == VK_RMENU) setKey(VK_MENU);
  bool alt = CookDown(VK_MENU), ctrl = CookDown(VK_CONTROL);
  HWND target = GetFocus();
  // Alt without Ctrl, F10 or Alt itself gives WM_SYSKEY messages; Ctrl+Alt keys stay ordinary.
  // With no focus, the active window receives them as system keys.
  bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
  if (!target) {
    target = GetActiveWindow();
    sys = true;
  }
  if (!target) return;
  const KeyInfo* k = ByVk(vk);
  // Repeat count 1, scan code in bits 16-23 and extended flag in bit 24; bit 29 is Alt held, bit
  // 30 the previous state (set for repeats and every release), bit 31 release. A first press of
  // 'A' gives 0x001E0001, its release 0xC01E0001.
  LPARAM lp = 1 | (LPARAM(k ? k->scan : 0) << 16) | (LPARAM(k && k->extended ? 1 : 0) << 24);
  if (alt) lp |= LPARAM(1) << 29;
  if (!r.down || prev) lp |= LPARAM(1) << 30;
  if (!r.down) lp |= LPARAM(1) << 31;
  lp &= LPARAM(0xFFFFFFFF);
  UINT msg = sys ? (r.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (r.down ? WM_KEYDOWN : WM_KEYUP);
  // Messages name the generic shift, control and alt keys.
  UINT mvk = (vk == VK_LSHIFT || vk == VK_RSHIFT) ? VK_SHIFT
             : (vk == VK_LCONTROL || vk == VK_RCONTROL) ? VK_CONTROL
             : (vk == VK_LMENU || vk == VK_RMENU) ? VK_MENU : vk;
  PushMsg(q, target, msg, mvk, lp, r.time, S().cursor);
}

}  // namespace

namespace win::detail {

void CookRawInput(Queue& q) {
  // Events are popped one at a time with the lock held only while popping, so cooking can send
  // messages and new raw input can be pushed meanwhile; the loop returns when the queue is empty.
  for (;;) {
    RawInput r;
    {
      std::lock_guard<std::mutex> lock(q.m);
      if (q.raw.empty()) return;
      r = q.raw.front();
      q.raw.pop_front();
    }
    switch (r.kind) {
      case RawKind::Move:
      case RawKind::Button:
      case RawKind::Wheel:
        CookMouse(q, r);
        break;
      case RawKind::Key:
        CookKey(q, r);
        break;
      case RawKind::Char: {
        // Injected characters skip key state and go straight to the focus or active window as
        // WM_CHAR with lParam 1.
        HWND t = GetFocus() ? GetFocus() : GetActiveWindow();
        if (t) PushMsg(q, t, WM_CHAR, r.ch, 1, r.time, S().cursor);
        break;
      }
    }
  }
}

void ApplyInputState(const MSG& m) {
  State& s = S();
  // Same toggle rule as CookKey, applied to keys; double clicks count as presses. Key messages
  // already name the generic modifier, so that entry is the one updated.
  auto set = [&](UINT k, bool down) {
    if (down) {
      if (!(s.keys[k] & 0x80)) s.keys[k] ^= 0x01;
      s.keys[k] |= 0x80;
    } else {
      s.keys[k] &= 0x7F;
    }
  };
  switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: set(UINT(m.wParam) & 0xFF, true); break;
    case WM_KEYUP: case WM_SYSKEYUP: set(UINT(m.wParam) & 0xFF, false); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: set(VK_MBUTTON, false); break;
    default: break;
  }
}

SHORT KeyStateOf(int vk) {
  // Pressed gives 0xFF80, a negative SHORT, and the toggle sets bit 0: Caps Lock held and on reads
  // 0xFF81.
  BYTE b = S().keys[vk & 0xFF];
  SHORT r = 0;
  if (b & 0x80) r = SHORT(0xFF80);
  if (b & 0x01) r |= 1;
  return r;
}

WCHAR CharFromKey(UINT vk, bool shift, bool caps, bool ctrl) {
  const KeyInfo* k = ByVk(vk);
  // Keys with no plain character give 0, even with Ctrl held.
  if (!k || !k->plain) return 0;
  if (ctrl) {
    // Ctrl maps letters to codes 1 to 26 (Ctrl+C gives 3) and a few other keys to control codes;
    // any other key gives 0.
    if (vk >= 'A' && vk <= 'Z') return WCHAR(vk - 'A' + 1);
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_RETURN) return 0x0A;
    return 0;
  }
  bool letter = vk >= 'A' && vk <= 'Z';
  // Caps Lock inverts Shift only for letters: Shift with Caps Lock on 'A' gives 'a'.
  bool upper = letter ? (shift != caps) : shift;
  return upper ? k->shifted : k->plain;
}

}  // namespace win::detail

// ---------------------------------------------------------------------------
// The screen's input entry
// ---------------------------------------------------------------------------
namespace win {

void InjectMouseMove(int x, int y) {
  State& s = S();
  // Clamped to the screen; a zero-sized screen pins both to 0. The cursor moves at once, before
  // the event is cooked.
  x = std::clamp(x, 0, std::max<int>(0, s.screen.cx - 1));
  y = std::clamp(y, 0, std::max<int>(0, s.screen.cy - 1));
  s.cursor = POINT{x, y};
  RawInput r;
  r.kind = RawKind::Move;
  r.x = x;
  r.y = y;
  PushRaw(r);
}

void InjectMouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  UINT vk = button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON;
  // asyncKeys change at injection time, so GetAsyncKeyState sees the press before any message
  // exists; buttons outside 0 to 2 are ignored.
  if (down) S().asyncKeys[vk] |= 0x80; else S().asyncKeys[vk] &= 0x7F;
  RawInput r;
  r.kind = RawKind::Button;
  r.button = button;
  r.down = down;
  PushRaw(r);
}

void InjectMouseWheel(int delta) {
  RawInput r;
  r.kind = RawKind::Wheel;
  r.delta = delta;
  PushRaw(r);
}

void InjectKey(UINT vk, bool down) {
  vk &= 0xFF;
  // A key that is 0 after masking is dropped.
  if (!vk) return;
  if (down) S().asyncKeys[vk] |= 0x80; else S().asyncKeys[vk] &= 0x7F;
  RawInput r;
  r.kind = RawKind::Key;
  r.vk = vk;
  r.down = down;
  PushRaw(r);
}

void SetKeysMakeText(bool on) { S().keysMakeText = on; }

void InjectText(std::u16string_view text) {
  // One Char event per UTF-16 unit, so a surrogate pair arrives as two WM_CHAR messages.
  for (char16_t c : text) {
    RawInput r;
    r.kind = RawKind::Char;
    r.ch = c;
    PushRaw(r);
  }
}

}  // namespace win

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = S().cursor;
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  win::InjectMouseMove(x, y);
  return TRUE;
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  State& s = S();
  if (flags & MOUSEEVENTF_MOVE) {
    int x, y;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute values span 0 to 65535 across the screen: dx 32768 on a 1024-wide screen gives x
      // 512. Relative values are signed deltas added to the cursor.
      x = int((int64_t(dx) * s.screen.cx) / 65536);
      y = int((int64_t(dy) * s.screen.cy) / 65536);
    } else {
      x = s.cursor.x + int32_t(dx);
      y = s.cursor.y + int32_t(dy);
    }
    win::InjectMouseMove(x, y);
  }
  // The move is injected before the buttons, so a click in the same call lands at the new spot.
  if (flags & MOUSEEVENTF_LEFTDOWN) win::InjectMouseButton(0, true);
  if (flags & MOUSEEVENTF_LEFTUP) win::InjectMouseButton(0, false);
  if (flags & MOUSEEVENTF_RIGHTDOWN) win::InjectMouseButton(1, true);
  if (flags & MOUSEEVENTF_RIGHTUP) win::InjectMouseButton(1, false);
  if (flags & MOUSEEVENTF_MIDDLEDOWN) win::InjectMouseButton(2, true);
  if (flags & MOUSEEVENTF_MIDDLEUP) win::InjectMouseButton(2, false);
  if (flags & MOUSEEVENTF_WHEEL) win::InjectMouseWheel(int32_t(data));
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) { win::InjectKey(vk, !(flags & KEYEVENTF_KEYUP)); }

SHORT GetKeyState(int vk) { return KeyStateOf(vk); }
SHORT GetAsyncKeyState(int vk) { return (S().asyncKeys[vk & 0xFF] & 0x80) ? SHORT(0x8000) : 0; }
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // Copies all 256 bytes of the message-time key state, ApplyInputState's, not the cooked one.
  std::memcpy(state, S().keys, 256);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = S();
  // TME_QUERY reports the tracking of the window currently under the mouse, with a null handle
  // when it tracks nothing.
  if (tme->dwFlags & TME_QUERY) {
    Window* m = W(s.mouseWindow);
    tme->dwFlags = m ? m->trackFlags : 0;
    tme->hwndTrack = m && m->trackFlags ? m->hwnd : nullptr;
    return TRUE;
  }
  Window* w = WErr(tme->hwndTrack);
  if (!w) return FALSE;
  // TME_CANCEL clears only the flags named; without TME_LEAVE the call succeeds and changes
  // nothing.
  if (tme->dwFlags & TME_CANCEL) {
    w->trackFlags &= ~(tme->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT));
    return TRUE;
  }
  if (!(tme->dwFlags & TME_LEAVE)) return TRUE;
  bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
  // The mouse is not over the asked part: the leave message comes at once.
  bool over = s.mouseWindow == tme->hwndTrack && ((s.mouseHit == HTCLIENT) != nc);
  if (!over) {
    PostMessageW(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  // Replaces any earlier flags; CheckLeave clears them when the leave message is queued.
  w->trackFlags = TME_LEAVE | (nc ? TME_NONCLIENT : 0);
  return TRUE;
}

BOOL DragDetect(HWND hwnd, POINT) { return FALSE; }

UINT MapVirtualKeyW(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: {
      const KeyInfo* k = ByVk(code);
      return k ? k->scan : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      // Extended when the code's high byte is 0xE0: 0xE048 gives Up, 0x48 gives Num 8. Both
      // scan-to-vk types behave the same here.
      const KeyInfo* k = ByScan(code & 0xFF, (code & 0xE000) == 0xE000);
      return k ? k->vk : 0;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyInfo* k = ByVk(code);
      if (!k || !k->plain) return 0;
      // Letters come back as the upper-case vk itself.
      if (code >= 'A' && code <= 'Z') return code;
      return k->plain;
    }
    default: return 0;
  }
}
UINT MapVirtualKeyA(UINT code, UINT mapType) { return MapVirtualKeyW(code, mapType); }

SHORT VkKeyScanW(WCHAR ch) {
  // The result has the vk in the low byte, 0x100 for Shift and 0x200 for Ctrl; keypad keys are
  // skipped so digits map to the main row, and '!' gives 0x131.
  auto scan = [ch](const KeyInfo& k) -> SHORT {
    if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) return -1;
    if (k.plain == ch && k.plain) return SHORT(k.vk);
    if (k.shifted == ch && k.shifted) return SHORT(k.vk | 0x100);
    return -1;
  };
  if (FrenchActive())
    for (auto& k : kFrenchKeys)
      if (SHORT r = scan(k); r != -1) return r;
  for (auto& k : kKeys) {
    // A key the active layout moved or gave other characters is not the US one.
    if (FrenchActive() && ByVk(k.vk) != &k) continue;
    if (SHORT r = scan(k); r != -1) return r;
  }
  // Codes 1 to 26 map to Ctrl with a letter: 3 gives 0x243.
  if (ch >= 1 && ch <= 26) return SHORT(('A' + ch - 1) | 0x200);
  return -1;
}
SHORT VkKeyScanA(char ch) { return VkKeyScanW(WCHAR(static_cast<unsigned char>(ch))); }

int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Scan code and extended flag are read as in a key message's lParam; an extended code with no
  // entry falls back to the non-extended key.
  UINT scan = (UINT(lParam) >> 16) & 0xFF;
  bool ext = (UINT(lParam) >> 24) & 1;
  const KeyInfo* k = ByScan(scan, ext);
  if (!k && ext) k = ByScan(scan, false);
  if (!k) {
    buffer[0] = 0;
    return 0;
  }
  std::u16string n = rtl::Utf8ToWide(k->name);
  // The name is cut to size-1 units and always terminated; the length written is returned.
  size_t len = std::min<size_t>(n.size(), size_t(size - 1));
  for (size_t i = 0; i < len; ++i) buffer[i] = n[i];
  buffer[len] = 0;
  return int(len);
}

HKL LoadKeyboardLayoutW(LPCWSTR id, UINT flags) {
  std::u16string name = id ? std::u16string(id) : std::u16string();
  // Lower-case hex letters are raised, so the id is matched without regard to case; only the two
  // known ids are accepted, and KLF_ACTIVATE also makes the layout active.
  for (auto& c : name) c = c >= u'a' && c <= u'f' ? char16_t(c - 32) : c;
  uintptr_t layout = name == u"00000409" ? kUsLayout : name == u"0000040C" ? kFrenchLayout : 0;
  if (!layout) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & KLF_ACTIVATE) gActiveLayout = layout;
  return reinterpret_cast<HKL>(layout);
}

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  uintptr_t v = reinterpret_cast<uintptr_t>(layout);
  HKL previous = GetKeyboardLayout(0);
  // GetKeyboardLayout is read once with the active layout zeroed and its result is taken as the
  // locale's layout; the active layout is then put back.
  uintptr_t active = gActiveLayout.exchange(0);
  uintptr_t own = reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));  // the locale's layout
  gActiveLayout = active;
  // Only the two built-in handles or the locale's own are accepted; a refused handle leaves the
  // active layout as it was.
  if (v != kUsLayout && v != kFrenchLayout && v != own) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The locale's own layout is the US table unless it is one of the two.
  gActiveLayout = v == own && v != kFrenchLayout ? 0 : v;
  return previous;
}

namespace win::detail {
HKL ActivatedKeyboardLayout() { return reinterpret_cast<HKL>(gActiveLayout.load()); }
}  // namespace win::detail
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::u16string w(64, u'\0');
  // Goes through a 64-unit wide buffer, so names are capped at 63 units, and each unit is narrowed
  // to char by truncation.
  int n = GetKeyNameTextW(lParam, w.data(), 64);
  int len = std::min(n, size - 1);
  for (int i = 0; i < len; ++i) buffer[i] = char(w[size_t(i)]);
  buffer[len] = 0;
  return len;
}

int ToUnicode(UINT vk, UINT, const BYTE* state, LPWSTR buffer, int size, UINT) {
  if (!buffer || size <= 0) return 0;
  // Only the state array passed in is read: Shift and Ctrl by their pressed bit, Caps Lock by its
  // toggle bit, and Ctrl with Alt counts as no Ctrl. A null state means no modifiers. At most one
  // character is written.
  bool shift = state && (state[VK_SHIFT] & 0x80);
  bool caps = state && (state[VK_CAPITAL] & 0x01);
  bool ctrl = state && (state[VK_CONTROL] & 0x80) && !(state[VK_MENU] & 0x80);
  WCHAR c = CharFromKey(vk, shift, caps, ctrl);
  if (!c) return 0;
  buffer[0] = c;
  if (size > 1) buffer[1] = 0;
  return 1;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
  // Every key message returns TRUE, even when nothing is posted; key releases never make
  // characters.
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  UINT vk = UINT(msg->wParam) & 0xFF;
  // Uses keys, the message-time state, not the cooked one.
  bool shift = Down(VK_SHIFT), caps = (S().keys[VK_CAPITAL] & 1) != 0;
  bool alt = Down(VK_MENU), ctrl = Down(VK_CONTROL) && !alt;
  WCHAR c = CharFromKey(vk, shift, caps, ctrl);
  if (!c) return TRUE;
  bool printable = c >= 0x20 && c != 0x7F;
  // With keysMakeText off, printable characters without Ctrl are not posted, while control codes
  // such as Enter (13) and Ctrl with a letter still are.
  if (printable && !ctrl && !S().keysMakeText) return TRUE;
  // WM_SYSKEYDOWN gives WM_SYSCHAR; the key message's lParam is copied unchanged.
  PostMessageW(msg->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  // Only the handle is stored and the previous one returned.
  HCURSOR old = S().cursorHandle;
  S().cursorHandle = cursor;
  return old;
}
HCURSOR GetCursor() { return S().cursorHandle; }
// Returns the counter after the increment or decrement.
int ShowCursor(BOOL show) { return show ? ++S().cursorCount : --S().cursorCount; }
BOOL MessageBeep(UINT) { return TRUE; }
