// Window procedure tokens, calling them, and the conversion of text messages
// between the ANSI and the Unicode side.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/rtl/codepage.h"
#include "platform/win/internal.h"

using namespace win::detail;

namespace {

std::mutex gTokenMutex;
std::vector<std::unique_ptr<WndProcToken>>& Tokens() {
  static auto* v = new std::vector<std::unique_ptr<WndProcToken>>();
  return *v;
}
std::map<std::pair<WNDPROCFN, bool>, WNDPROC>& Interned() {
  static auto* m = new std::map<std::pair<WNDPROCFN, bool>, WNDPROC>();
  return *m;
}

WNDPROC Intern(WNDPROCFN fn, bool unicode) {
  if (!fn) return nullptr;
  std::lock_guard<std::mutex> lock(gTokenMutex);
  auto key = std::make_pair(fn, unicode);
  auto it = Interned().find(key);
  if (it != Interned().end()) return it->second;
  auto t = std::make_unique<WndProcToken>();
  t->plain = fn;
  t->unicode = unicode;
  WNDPROC p = t.get();
  Tokens().push_back(std::move(t));
  Interned()[key] = p;
  return p;
}

LRESULT Invoke(WNDPROC p, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (p->freed) return 0;
  if (p->plain) return p->plain(hwnd, msg, wParam, lParam);
  if (p->fn) return p->fn(hwnd, msg, wParam, lParam);
  return 0;
}

bool IsCharMessage(UINT msg) {
  return msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR || msg == WM_IME_CHAR;
}

// Copies an ANSI string into a byte buffer of cap bytes without splitting a
// double-byte character; returns the bytes copied (terminator not counted).
size_t CopyAnsi(const std::string& s, char* buf, size_t cap) {
  if (!buf || cap == 0) return 0;
  size_t n = 0;
  while (n < s.size()) {
    size_t step = (rtl::IsDBCSLeadByte(static_cast<unsigned char>(s[n])) && n + 1 < s.size()) ? 2 : 1;
    if (n + step > cap - 1) break;
    n += step;
  }
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
  return n;
}
size_t CopyWide(const std::u16string& s, char16_t* buf, size_t cap) {
  if (!buf || cap == 0) return 0;
  size_t n = std::min(s.size(), cap - 1);
  if (n > 0 && n < s.size() && s[n - 1] >= 0xD800 && s[n - 1] < 0xDC00) --n;  // keep pairs whole
  std::copy(s.begin(), s.begin() + long(n), buf);
  buf[n] = 0;
  return n;
}

// String messages of the list, combo and edit controls (numbers as the
// controls define them). List and combo boxes keep strings only when they
// are not owner-drawn or have the has-strings style.
enum class TextKind { None, InString, GetItemText, GetItemLength, GetLine };
TextKind KindOf(HWND hwnd, UINT msg) {
  auto style = [&] {
    Window* w = W(hwnd);
    return w ? w->style : DWORD(0);
  };
  auto listHasStrings = [&] { DWORD st = style(); return (st & 0x40) || !(st & 0x30); };
  auto comboHasStrings = [&] { DWORD st = style(); return (st & 0x200) || !(st & 0x30); };
  switch (msg) {
    case 0x00C2: return TextKind::InString;                                   // EM_REPLACESEL
    case 0x00C4: return TextKind::GetLine;                                    // EM_GETLINE
    case 0x0180: case 0x0181: case 0x018F: case 0x01A2: case 0x018C:           // LB_ADD/INSERT/FIND/FINDEXACT/SELECTSTRING
      return listHasStrings() ? TextKind::InString : TextKind::None;
    case 0x018D: return TextKind::InString;                                   // LB_DIR
    case 0x0189: return listHasStrings() ? TextKind::GetItemText : TextKind::None;    // LB_GETTEXT
    case 0x018A: return listHasStrings() ? TextKind::GetItemLength : TextKind::None;  // LB_GETTEXTLEN
    case 0x0143: case 0x014A: case 0x014C: case 0x0158: case 0x014D:           // CB_ADD/INSERT/FIND/FINDEXACT/SELECTSTRING
      return comboHasStrings() ? TextKind::InString : TextKind::None;
    case 0x0145: return TextKind::InString;                                   // CB_DIR
    case 0x0148: return comboHasStrings() ? TextKind::GetItemText : TextKind::None;    // CB_GETLBTEXT
    case 0x0149: return comboHasStrings() ? TextKind::GetItemLength : TextKind::None;  // CB_GETLBTEXTLEN
    default: return TextKind::None;
  }
}
UINT LengthMessageOf(UINT msg) { return msg == 0x0189 ? 0x018A : 0x0149; }

LRESULT ControlTextAtoW(WNDPROC p, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TextKind kind) {
  switch (kind) {
    case TextKind::InString: {
      if (!lParam) return Invoke(p, hwnd, msg, wParam, 0);
      std::u16string w = FromA(reinterpret_cast<LPCSTR>(lParam));
      return Invoke(p, hwnd, msg, wParam, LPARAM(w.c_str()));
    }
    case TextKind::GetItemLength:
    case TextKind::GetItemText: {
      UINT lenMsg = kind == TextKind::GetItemLength ? msg : LengthMessageOf(msg);
      LRESULT n = Invoke(p, hwnd, lenMsg, wParam, 0);
      if (n < 0) return n;
      std::u16string buf(size_t(n) + 1, u'\0');
      LRESULT got = Invoke(p, hwnd, kind == TextKind::GetItemLength ? (msg == 0x018A ? 0x0189 : 0x0148) : msg, wParam,
                           LPARAM(buf.data()));
      if (got < 0) return got;
      buf.resize(size_t(std::min(got, n)));
      std::string a = rtl::WideToAnsi(buf);
      if (kind == TextKind::GetItemLength) return LRESULT(a.size());
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), a.c_str(), a.size() + 1);
      return LRESULT(a.size());
    }
    case TextKind::GetLine: {
      if (!lParam) return 0;
      WORD cap = *reinterpret_cast<WORD*>(lParam);
      std::u16string buf(std::max<size_t>(cap, 1) + 1, u'\0');
      *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
      LRESULT got = Invoke(p, hwnd, msg, wParam, LPARAM(buf.data()));
      buf.resize(size_t(std::max<LRESULT>(0, got)));
      std::string a = rtl::WideToAnsi(buf);
      size_t n = std::min<size_t>(a.size(), cap);
      std::memcpy(reinterpret_cast<char*>(lParam), a.data(), n);
      return LRESULT(n);
    }
    default: return Invoke(p, hwnd, msg, wParam, lParam);
  }
}

LRESULT ControlTextWtoA(WNDPROC p, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TextKind kind) {
  switch (kind) {
    case TextKind::InString: {
      if (!lParam) return Invoke(p, hwnd, msg, wParam, 0);
      std::string a = rtl::WideToAnsi(reinterpret_cast<LPCWSTR>(lParam));
      return Invoke(p, hwnd, msg, wParam, LPARAM(a.c_str()));
    }
    case TextKind::GetItemLength:
    case TextKind::GetItemText: {
      UINT lenMsg = kind == TextKind::GetItemLength ? msg : LengthMessageOf(msg);
      LRESULT n = Invoke(p, hwnd, lenMsg, wParam, 0);
      if (n < 0) return n;
      std::string buf(size_t(n) + 1, '\0');
      LRESULT got = Invoke(p, hwnd, kind == TextKind::GetItemLength ? (msg == 0x018A ? 0x0189 : 0x0148) : msg, wParam,
                           LPARAM(buf.data()));
      if (got < 0) return got;
      buf.resize(size_t(std::min(got, n)));
      std::u16string w = rtl::AnsiToWide(buf);
      if (kind == TextKind::GetItemLength) return LRESULT(w.size());
      if (lParam) std::copy(w.c_str(), w.c_str() + w.size() + 1, reinterpret_cast<char16_t*>(lParam));
      return LRESULT(w.size());
    }
    case TextKind::GetLine: {
      if (!lParam) return 0;
      WORD cap = *reinterpret_cast<WORD*>(lParam);
      std::string buf(size_t(cap) * 2 + 2, '\0');
      *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
      LRESULT got = Invoke(p, hwnd, msg, wParam, LPARAM(buf.data()));
      buf.resize(size_t(std::max<LRESULT>(0, got)));
      std::u16string w = rtl::AnsiToWide(buf);
      size_t n = std::min<size_t>(w.size(), cap);
      std::copy(w.begin(), w.begin() + long(n), reinterpret_cast<char16_t*>(lParam));
      return LRESULT(n);
    }
    default: return Invoke(p, hwnd, msg, wParam, lParam);
  }
}

// WM_MDICREATE requests converted from the ANSI side and being handled now,
// innermost last: the converted request and the caller's own.
std::vector<std::pair<const MDICREATESTRUCTW*, const MDICREATESTRUCTA*>>& MdiRequestsFromAnsi() {
  thread_local std::vector<std::pair<const MDICREATESTRUCTW*, const MDICREATESTRUCTA*>> v;
  return v;
}

// A document's creation request in the other text form: the same place,
// style and data with the converted class name and title.
template <class To, class From, class Text>
To WithMdiTexts(const From& f, Text className, Text title) {
  To t;
  t.szClass = className;
  t.szTitle = title;
  t.hOwner = f.hOwner;
  t.x = f.x;
  t.y = f.y;
  t.cx = f.cx;
  t.cy = f.cy;
  t.style = f.style;
  t.lParam = f.lParam;
  return t;
}

// The caller speaks ANSI, the procedure Unicode.
LRESULT CallAtoW(WNDPROC p, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      if (!lParam) return Invoke(p, hwnd, msg, wParam, 0);
      std::u16string w = FromA(reinterpret_cast<LPCSTR>(lParam));
      return Invoke(p, hwnd, msg, wParam, LPARAM(w.c_str()));
    }
    case WM_GETTEXT: {
      size_t cap = size_t(wParam);
      if (cap == 0 || !lParam) return Invoke(p, hwnd, msg, 0, 0);
      // Room for as many characters as the caller has bytes.
      std::u16string buf(cap + 1, u'\0');
      LRESULT n = Invoke(p, hwnd, msg, WPARAM(cap + 1), LPARAM(buf.data()));
      if (n < 0) n = 0;
      buf.resize(std::min<size_t>(size_t(n), cap));
      return LRESULT(CopyAnsi(rtl::WideToAnsi(buf), reinterpret_cast<char*>(lParam), cap));
    }
    case WM_GETTEXTLENGTH: {
      LRESULT n = Invoke(p, hwnd, msg, wParam, lParam);
      if (n <= 0) return n;
      std::u16string buf(size_t(n) + 1, u'\0');
      LRESULT got = Invoke(p, hwnd, WM_GETTEXT, WPARAM(n + 1), LPARAM(buf.data()));
      buf.resize(size_t(std::max<LRESULT>(0, std::min(got, n))));
      return LRESULT(rtl::WideToAnsi(buf).size());
    }
    case WM_NCCREATE:
    case WM_CREATE: {
      auto* a = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (!a) return Invoke(p, hwnd, msg, wParam, lParam);
      CREATESTRUCTW w;
      std::memcpy(static_cast<void*>(&w), a, sizeof(CREATESTRUCTA));
      std::u16string name = IS_INTRESOURCE(a->lpszName) ? u"" : FromA(a->lpszName);
      std::u16string cls = IS_INTRESOURCE(a->lpszClass) ? u"" : FromA(a->lpszClass);
      w.lpszName = IS_INTRESOURCE(a->lpszName) ? reinterpret_cast<LPCWSTR>(a->lpszName) : name.c_str();
      w.lpszClass = IS_INTRESOURCE(a->lpszClass) ? reinterpret_cast<LPCWSTR>(a->lpszClass) : cls.c_str();
      return Invoke(p, hwnd, msg, wParam, LPARAM(&w));
    }
    case WM_MDICREATE: {
      auto* a = reinterpret_cast<MDICREATESTRUCTA*>(lParam);
      if (!a) return Invoke(p, hwnd, msg, wParam, lParam);
      std::u16string name = IS_INTRESOURCE(a->szTitle) ? u"" : FromA(a->szTitle);
      std::u16string cls = IS_INTRESOURCE(a->szClass) ? u"" : FromA(a->szClass);
      MDICREATESTRUCTW w = WithMdiTexts<MDICREATESTRUCTW>(
          *a, IS_INTRESOURCE(a->szClass) ? reinterpret_cast<LPCWSTR>(a->szClass) : cls.c_str(),
          IS_INTRESOURCE(a->szTitle) ? reinterpret_cast<LPCWSTR>(a->szTitle) : name.c_str());
      MdiRequestsFromAnsi().push_back({&w, a});
      LRESULT r = Invoke(p, hwnd, msg, wParam, LPARAM(&w));
      MdiRequestsFromAnsi().pop_back();
      return r;
    }
    default:
      break;
  }
  if (msg == 0x00CC) {  // EM_SETPASSWORDCHAR
    std::u16string w = rtl::AnsiToWide(std::string(1, char(wParam & 0xFF)));
    return Invoke(p, hwnd, msg, wParam ? WPARAM(w.empty() ? u'?' : w[0]) : 0, lParam);
  }
  if (TextKind k = KindOf(hwnd, msg); k != TextKind::None) return ControlTextAtoW(p, hwnd, msg, wParam, lParam, k);
  if (IsCharMessage(msg)) {
    Queue& q = CurrentQueue();
    std::string bytes;
    if (wParam > 0xFF) {
      bytes.push_back(char(HIBYTE(wParam)));
      bytes.push_back(char(LOBYTE(wParam)));
    } else {
      unsigned char b = static_cast<unsigned char>(wParam);
      if (q.pendingLead >= 0) {
        bytes.push_back(char(q.pendingLead));
        q.pendingLead = -1;
        bytes.push_back(char(b));
      } else if (rtl::IsDBCSLeadByte(b)) {
        q.pendingLead = b;  // wait for the trail byte
        return 0;
      } else {
        bytes.push_back(char(b));
      }
    }
    std::u16string w = rtl::AnsiToWide(bytes);
    return Invoke(p, hwnd, msg, w.empty() ? WPARAM('?') : WPARAM(w[0]), lParam);
  }
  return Invoke(p, hwnd, msg, wParam, lParam);
}

// The caller speaks Unicode, the procedure ANSI.
LRESULT CallWtoA(WNDPROC p, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      if (!lParam) return Invoke(p, hwnd, msg, wParam, 0);
      std::string a = rtl::WideToAnsi(reinterpret_cast<LPCWSTR>(lParam));
      return Invoke(p, hwnd, msg, wParam, LPARAM(a.c_str()));
    }
    case WM_GETTEXT: {
      size_t cap = size_t(wParam);
      if (cap == 0 || !lParam) return Invoke(p, hwnd, msg, 0, 0);
      std::string buf(cap * 2 + 1, '\0');
      LRESULT n = Invoke(p, hwnd, msg, WPARAM(buf.size()), LPARAM(buf.data()));
      if (n < 0) n = 0;
      buf.resize(std::min<size_t>(size_t(n), buf.size()));
      return LRESULT(CopyWide(rtl::AnsiToWide(buf), reinterpret_cast<char16_t*>(lParam), cap));
    }
    case WM_GETTEXTLENGTH: {
      LRESULT n = Invoke(p, hwnd, msg, wParam, lParam);
      if (n <= 0) return n;
      std::string buf(size_t(n) + 1, '\0');
      LRESULT got = Invoke(p, hwnd, WM_GETTEXT, WPARAM(n + 1), LPARAM(buf.data()));
      buf.resize(size_t(std::max<LRESULT>(0, std::min(got, n))));
      return LRESULT(rtl::AnsiToWide(buf).size());
    }
    case WM_NCCREATE:
    case WM_CREATE: {
      auto* w = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (!w) return Invoke(p, hwnd, msg, wParam, lParam);
      CREATESTRUCTA a;
      std::memcpy(static_cast<void*>(&a), w, sizeof(CREATESTRUCTW));
      std::string name = IS_INTRESOURCE(w->lpszName) ? "" : rtl::WideToAnsi(FromW(w->lpszName));
      std::string cls = IS_INTRESOURCE(w->lpszClass) ? "" : rtl::WideToAnsi(FromW(w->lpszClass));
      a.lpszName = IS_INTRESOURCE(w->lpszName) ? reinterpret_cast<LPCSTR>(w->lpszName) : name.c_str();
      a.lpszClass = IS_INTRESOURCE(w->lpszClass) ? reinterpret_cast<LPCSTR>(w->lpszClass) : cls.c_str();
      return Invoke(p, hwnd, msg, wParam, LPARAM(&a));
    }
    case WM_MDICREATE: {
      auto* w = reinterpret_cast<MDICREATESTRUCTW*>(lParam);
      if (!w) return Invoke(p, hwnd, msg, wParam, lParam);
      std::string name = IS_INTRESOURCE(w->szTitle) ? "" : rtl::WideToAnsi(FromW(w->szTitle));
      std::string cls = IS_INTRESOURCE(w->szClass) ? "" : rtl::WideToAnsi(FromW(w->szClass));
      MDICREATESTRUCTA a = WithMdiTexts<MDICREATESTRUCTA>(
          *w, IS_INTRESOURCE(w->szClass) ? reinterpret_cast<LPCSTR>(w->szClass) : cls.c_str(),
          IS_INTRESOURCE(w->szTitle) ? reinterpret_cast<LPCSTR>(w->szTitle) : name.c_str());
      return Invoke(p, hwnd, msg, wParam, LPARAM(&a));
    }
    default:
      break;
  }
  if (msg == 0x00CC) {  // EM_SETPASSWORDCHAR
    std::string a = rtl::WideToAnsi(std::u16string(1, char16_t(wParam)));
    return Invoke(p, hwnd, msg, wParam ? WPARAM(static_cast<unsigned char>(a.empty() ? '?' : a[0])) : 0, lParam);
  }
  if (TextKind k = KindOf(hwnd, msg); k != TextKind::None) return ControlTextWtoA(p, hwnd, msg, wParam, lParam, k);
  if (IsCharMessage(msg)) {
    char16_t c = char16_t(wParam);
    std::string a = rtl::WideToAnsi(std::u16string(1, c));
    if (a.empty()) a = "?";
    if (a.size() == 1) return Invoke(p, hwnd, msg, WPARAM(static_cast<unsigned char>(a[0])), lParam);
    if (msg == WM_IME_CHAR)
      return Invoke(p, hwnd, msg,
                    WPARAM((static_cast<unsigned char>(a[0]) << 8) | static_cast<unsigned char>(a[1])), lParam);
    // A double-byte character reaches the ANSI side as two messages, lead byte first.
    Invoke(p, hwnd, msg, WPARAM(static_cast<unsigned char>(a[0])), lParam);
    return Invoke(p, hwnd, msg, WPARAM(static_cast<unsigned char>(a[1])), lParam);
  }
  return Invoke(p, hwnd, msg, wParam, lParam);
}

}  // namespace

win::TextMessageConverter gConverter = nullptr;

namespace win::detail {

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode) {
  if (!proc) return 0;
  if (proc->unicode == callerUnicode) return Invoke(proc, hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT: case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_NCCREATE: case WM_CREATE: case WM_MDICREATE:
    case WM_CHAR: case WM_SYSCHAR: case WM_DEADCHAR: case WM_SYSDEADCHAR: case WM_IME_CHAR:
      break;
    default:
      if (gConverter) {
        LRESULT result = 0;
        if (gConverter(proc, hwnd, msg, wParam, lParam, !callerUnicode, &result)) return result;
      }
      break;
  }
  return callerUnicode ? CallWtoA(proc, hwnd, msg, wParam, lParam) : CallAtoW(proc, hwnd, msg, wParam, lParam);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  Window* w = WErr(hwnd);
  if (!w) return 0;
  if (w->threadId != GetCurrentThreadId()) {
    // Windows belong to the user-interface thread; other threads post.
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  Queue& q = CurrentQueue();
  ++q.sendDepth;
  struct Leave {
    Queue& q;
    ~Leave() { --q.sendDepth; }
  } leave{q};
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, LPARAM(&cwp));
    if (!(w = W(hwnd))) return 0;
  }
  LRESULT result = CallProc(w->proc, hwnd, msg, wParam, lParam, unicode);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret{result, lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 0, LPARAM(&ret));
  }
  return result;
}

}  // namespace win::detail

namespace win {
void SetTextMessageConverter(TextMessageConverter converter) { gConverter = converter; }
WNDPROC ProcFromFunctionW(WNDPROCFN fn) { return Intern(fn, true); }
const MDICREATESTRUCTA* AnsiMdiRequest(const MDICREATESTRUCTW* request) {
  for (auto& [w, a] : MdiRequestsFromAnsi())
    if (w == request) return a;
  return nullptr;
}
WNDPROC ProcFromFunctionA(WNDPROCFN fn) { return Intern(fn, false); }
bool IsProcUnicode(WNDPROC proc) { return proc && proc->unicode; }
}  // namespace win

WNDPROC MakeObjectInstance(win::WndProcFunction method, bool unicode) {
  auto t = std::make_unique<WndProcToken>();
  t->fn = std::move(method);
  t->unicode = unicode;
  std::lock_guard<std::mutex> lock(gTokenMutex);
  WNDPROC p = t.get();
  Tokens().push_back(std::move(t));
  return p;
}

void FreeObjectInstance(WNDPROC proc) {
  if (!proc || proc->plain) return;
  std::lock_guard<std::mutex> lock(gTokenMutex);
  for (auto& t : Tokens())
    if (t.get() == proc) {
      t->freed = true;
      t->fn = nullptr;
      return;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(proc, hwnd, msg, wParam, lParam, true);
}
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(proc, hwnd, msg, wParam, lParam, false);
}
BOOL IsWindowUnicode(HWND hwnd) {
  Window* w = WErr(hwnd);
  return (w && w->proc && w->proc->unicode) ? TRUE : FALSE;
}
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Send(hwnd, msg, wParam, lParam, true); }
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Send(hwnd, msg, wParam, lParam, false); }
