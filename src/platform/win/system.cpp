// Process-wide pieces of the window system: the state, last error, version and
// locale, atoms and registered messages, window properties, system metrics
// and parameters.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

#include "platform/rtl/codepage.h"
#include "platform/win/internal.h"

namespace win::detail {

// Allocated on first use and never freed here, so it stays valid while other static objects are
// destroyed at exit.
State& S() {
  static State* state = new State();
  return *state;
}

// A null pointer gives an empty string; FromA converts through the process ANSI code page.
std::u16string FromW(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
std::u16string FromA(LPCSTR s) { return s ? rtl::AnsiToWide(s) : std::u16string(); }

namespace {

// A slot of the atom table; refs 0 marks a free slot, which AtomLookup reuses before it grows the
// table.
struct AtomEntry {
  std::u16string name;
  int refs = 0;
};
std::mutex gAtomMutex;
std::vector<AtomEntry>& Atoms() {  // index i is atom 0xC000 + i
  static std::vector<AtomEntry> v;
  return v;
}

// Only ASCII a-z are folded, so names that differ in the case of other letters stay distinct; e.g.
// u'q' becomes u'Q'.
char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  return c;
}
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// "#123" names an integer atom.
bool IntegerAtomName(std::u16string_view name, ATOM& out) {
  // Only digits may follow '#', and a value is rejected as soon as it passes 0xBFFF, so integer
  // atoms stay below the string range at 0xC000. For example "#49152" fails at its last digit,
  // while "#123" gives 123; "#0" sets out to 0 but returns false.
  if (name.size() < 2 || name[0] != u'#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return false;
    v = v * 10 + unsigned(name[i] - u'0');
    if (v > 0xBFFF) return false;
  }
  out = ATOM(v);
  return v != 0;
}

// Integer names return without touching the table. Other names are searched case-insensitively
// among live slots only. With add, a missing name takes the first free slot or is appended, and
// the table is capped at 0x4000 slots so no atom passes 0xFFFF. count decides whether a name
// already present gains a reference; a new entry always starts at one.
ATOM AtomLookup(std::u16string_view name, bool add, bool count) {
  ATOM integer = 0;
  if (IntegerAtomName(name, integer)) return integer;
  if (name.empty() || name.size() > 255) return 0;
  std::lock_guard<std::mutex> lock(gAtomMutex);
  auto& v = Atoms();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].refs > 0 && SameName(v[i].name, name)) {
      if (add && count) ++v[i].refs;
      return ATOM(0xC000 + i);
    }
  }
  if (!add) return 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].refs == 0) {
      v[i].name = std::u16string(name);
      v[i].refs = 1;
      return ATOM(0xC000 + i);
    }
  }
  if (v.size() >= 0x4000) return 0;
  v.push_back(AtomEntry{std::u16string(name), 1});
  return ATOM(0xC000 + v.size() - 1);
}

}  // namespace

// An existing name keeps its count here; only a newly added one starts at 1.
ATOM AtomFor(std::u16string_view name, bool add) { return AtomLookup(name, add, false); }

// Below 0xC000 the name is "#" and the decimal value, e.g. 123 gives "#123". Atom 0 and freed or
// out-of-range string atoms give an empty string.
std::u16string AtomName(ATOM atom) {
  if (atom < 0xC000) {
    if (atom == 0) return {};
    std::string s = "#" + std::to_string(atom);
    return std::u16string(s.begin(), s.end());
  }
  std::lock_guard<std::mutex> lock(gAtomMutex);
  auto& v = Atoms();
  size_t i = atom - 0xC000;
  if (i >= v.size() || v[i].refs == 0) return {};
  return v[i].name;
}

}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------
// Errors, threads, version
// ---------------------------------------------------------------------------
namespace {
// Per thread, so each thread sees only the codes it set itself.
thread_local DWORD tLastError = 0;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

// Each thread gets its id on its first call, and the id stays fixed for that thread: 0x100, 0x104,
// 0x108 and so on, in steps of four.
DWORD GetCurrentThreadId() {
  static std::atomic<DWORD> next{0x100};
  thread_local DWORD id = next.fetch_add(4);
  return id;
}

DWORD GetVersion() { return 0x1DB10106; }  // 6.1, build 7601, NT family

// Writes only the version fields and an empty service-pack string; dwOSVersionInfoSize is neither
// checked nor written.
BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info) return FALSE;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}
BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info) return FALSE;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

// The locale follows the ANSI code page: Chinese (PRC) for 936, English (US)
// otherwise.
DWORD GetThreadLocale() { return rtl::GetACP() == 936 ? 0x0804 : 0x0409; }
DWORD GetUserDefaultLCID() { return GetThreadLocale(); }
DWORD GetSystemDefaultLCID() { return GetThreadLocale(); }

// Only the current module (a null name) is known; any named module gives null.
HINSTANCE GetModuleHandleW(LPCWSTR name) {
  if (name) return nullptr;
  return reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
}
HINSTANCE GetModuleHandleA(LPCSTR name) {
  if (name) return nullptr;
  return reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
}

// ---------------------------------------------------------------------------
// Atoms and registered messages
// ---------------------------------------------------------------------------
namespace {
// Copies at most size - 1 units and always ends with a zero. Returns the count without the zero,
// e.g. "ABCDE" into size 4 gives "ABC" and 3.
UINT CopyOut(const std::u16string& s, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = std::min<size_t>(s.size(), size_t(size - 1));
  std::copy(s.begin(), s.begin() + n, buffer);
  buffer[n] = 0;
  return UINT(n);
}
// Converts to the ANSI code page first, so the limit counts bytes of the converted text, not
// UTF-16 units.
UINT CopyOutA(const std::u16string& w, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string s = rtl::WideToAnsi(w);
  size_t n = std::min<size_t>(s.size(), size_t(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return UINT(n);
}
}  // namespace

ATOM GlobalAddAtomW(LPCWSTR name) {
  // An integer atom is returned as it is when below 0xC000; a value in the string range gives 0.
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name)) < 0xC000 ? ATOM(uintptr_t(name)) : 0;
  return AtomLookup(FromW(name), true, true);
}
ATOM GlobalAddAtomA(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name)) < 0xC000 ? ATOM(uintptr_t(name)) : 0;
  return AtomLookup(FromA(name), true, true);
}
ATOM GlobalFindAtomW(LPCWSTR name) {
  // Integer resources are returned unchanged, with no range check.
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name));
  return AtomLookup(FromW(name), false, false);
}
ATOM GlobalFindAtomA(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name));
  return AtomLookup(FromA(name), false, false);
}
// Integer atoms are never stored, so deleting one does nothing and returns 0. For string atoms, 0
// means success, and an unknown or freed atom is returned to show failure. The last reference
// frees the slot and clears its name, so the slot can be reused.
ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < 0xC000) return 0;
  std::lock_guard<std::mutex> lock(gAtomMutex);
  auto& v = Atoms();
  size_t i = atom - 0xC000;
  if (i >= v.size() || v[i].refs == 0) return atom;
  if (--v[i].refs == 0) v[i].name.clear();
  return 0;
}
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) { return CopyOut(AtomName(atom), buffer, size); }
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size) { return CopyOutA(AtomName(atom), buffer, size); }
ATOM AddAtomW(LPCWSTR name) { return GlobalAddAtomW(name); }
ATOM AddAtomA(LPCSTR name) { return GlobalAddAtomA(name); }
ATOM FindAtomW(LPCWSTR name) { return GlobalFindAtomW(name); }
ATOM FindAtomA(LPCSTR name) { return GlobalFindAtomA(name); }
ATOM DeleteAtom(ATOM atom) { return GlobalDeleteAtom(atom); }

// Registered messages share the atom table and never go away.
UINT RegisterWindowMessageW(LPCWSTR name) {
  // Null, integer resources and empty names are refused. A "#123" name comes back from AtomLookup
  // below 0xC000, so it also yields 0.
  if (!name || IS_INTRESOURCE(name) || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM a = AtomLookup(FromW(name), true, true);
  return a >= 0xC000 ? a : 0;
}
UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM a = AtomLookup(FromA(name), true, true);
  return a >= 0xC000 ? a : 0;
}

// ---------------------------------------------------------------------------
// Window properties (by name or atom; names are kept as atoms)
// ---------------------------------------------------------------------------
namespace {
// An existing entry for the atom is overwritten in place, otherwise one is appended. Atom 0 (a
// name that could not become an atom) fails.
BOOL SetPropAtom(HWND hwnd, ATOM atom, HANDLE data) {
  Window* w = WErr(hwnd);
  if (!w || !atom) return FALSE;
  for (auto& p : w->props)
    if (p.first == atom) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(atom, data);
  return TRUE;
}
HANDLE GetPropAtom(HWND hwnd, ATOM atom) {
  Window* w = W(hwnd);
  if (!w || !atom) return nullptr;
  for (auto& p : w->props)
    if (p.first == atom) return p.second;
  return nullptr;
}
HANDLE RemovePropAtom(HWND hwnd, ATOM atom) {
  Window* w = W(hwnd);
  if (!w || !atom) return nullptr;
  for (size_t i = 0; i < w->props.size(); ++i)
    if (w->props[i].first == atom) {
      HANDLE h = w->props[i].second;
      // Erasing keeps the remaining properties in their order.
      w->props.erase(w->props.begin() + long(i));
      return h;
    }
  return nullptr;
}
// With add false, a name never seen yields atom 0, so GetProp and RemoveProp on it return null
// without adding to the table.
ATOM PropAtom(LPCWSTR name, bool add) {
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name));
  return AtomFor(FromW(name), add);
}
ATOM PropAtomA(LPCSTR name, bool add) {
  if (IS_INTRESOURCE(name)) return ATOM(uintptr_t(name));
  return AtomFor(FromA(name), add);
}
}  // namespace

// Adding the name takes no extra reference when it already exists, and removing the property
// deletes no atom, so the name stays in the table.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) { return SetPropAtom(hwnd, PropAtom(name, true), data); }
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) { return SetPropAtom(hwnd, PropAtomA(name, true), data); }
HANDLE GetPropW(HWND hwnd, LPCWSTR name) { return GetPropAtom(hwnd, PropAtom(name, false)); }
HANDLE GetPropA(HWND hwnd, LPCSTR name) { return GetPropAtom(hwnd, PropAtomA(name, false)); }
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) { return RemovePropAtom(hwnd, PropAtom(name, false)); }
HANDLE RemovePropA(HWND hwnd, LPCSTR name) { return RemovePropAtom(hwnd, PropAtomA(name, false)); }

// ---------------------------------------------------------------------------
// System metrics of the classic scheme at 96 dots per inch
// ---------------------------------------------------------------------------
int GetSystemMetrics(int index) {
  // Sizes that follow the screen are read from the state; the rest are fixed, and unknown indexes
  // give 0.
  SIZE scr = S().screen;
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXVIRTUALSCREEN: return scr.cx;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return scr.cy;
    // The screen height less one caption height (19).
    case SM_CYFULLSCREEN: return scr.cy - 19;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return scr.cx + 12;
    case SM_CYMAXTRACK: return scr.cy + 12;
    case SM_CXMAXIMIZED: return scr.cx + 8;
    case SM_CYMAXIMIZED: return scr.cy + 8;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMONITORS: return 1;
    case SM_DBCSENABLED: case SM_IMMENABLED: return rtl::IsDBCSCodePage() ? 1 : 0;
    case SM_MIDEASTENABLED: return (rtl::GetACP() == 1255 || rtl::GetACP() == 1256) ? 1 : 0;
    case SM_SWAPBUTTON: case SM_MENUDROPALIGNMENT: case SM_REMOTESESSION: return 0;
    default: return 0;
  }
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }
// Zero restores the 500 ms default; any other value is stored as given.
BOOL SetDoubleClickTime(UINT ms) {
  S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

namespace win {
// Resetting the whole structure first leaves the face name zero-terminated after at most 31
// characters. The negative height asks for a character height of 12 pixels, without internal
// leading.
void DefaultInterfaceFont(LOGFONTW* lf) {
  *lf = LOGFONTW();
  lf->lfHeight = -12;
  lf->lfWeight = FW_NORMAL;
  lf->lfCharSet = rtl::GetACP() == 936 ? 134 : 0;  // GB2312_CHARSET or ANSI_CHARSET
  const char16_t* face = rtl::GetACP() == 936 ? u"SimSun" : u"Tahoma";
  for (int i = 0; face[i] && i < 31; ++i) lf->lfFaceName[i] = face[i];
}
}  // namespace win

namespace {
// The sizes come from GetSystemMetrics, so both always agree. Every font derives from the
// interface font, the caption fonts in bold. cbSize is left as the caller set it.
void FillMetrics(NONCLIENTMETRICSW* m) {
  m->iBorderWidth = 1;
  m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
  m->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
  m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
  m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
  m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
  m->iPaddedBorderWidth = 0;
  win::DefaultInterfaceFont(&m->lfMenuFont);
  m->lfStatusFont = m->lfMessageFont = m->lfMenuFont;
  m->lfCaptionFont = m->lfMenuFont;
  m->lfCaptionFont.lfWeight = FW_BOLD;
  m->lfSmCaptionFont = m->lfCaptionFont;
}
// Copies the fields before lfFaceName as raw bytes, since both structures share that prefix. The
// face name is then converted to the ANSI code page and cut to leave room for the zero.
void ToAnsi(const LOGFONTW& w, LOGFONTA& a) {
  std::memcpy(static_cast<void*>(&a), &w, offsetof(LOGFONTW, lfFaceName));
  std::string face = rtl::WideToAnsi(w.lfFaceName);
  std::memset(a.lfFaceName, 0, sizeof a.lfFaceName);
  std::memcpy(a.lfFaceName, face.data(), std::min<size_t>(face.size(), sizeof a.lfFaceName - 1));
}
}  // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSW*>(data);
      if (!m || m->cbSize < offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)) return FALSE;
      FillMetrics(m);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: {
      if (!data) return FALSE;
      win::DefaultInterfaceFont(static_cast<LOGFONTW*>(data));
      return TRUE;
    }
    // The work area is the whole screen, with no taskbar space reserved.
    case SPI_GETWORKAREA: {
      if (!data) return FALSE;
      auto* rc = static_cast<RECT*>(data);
      *rc = RECT{0, 0, S().screen.cx, S().screen.cy};
      return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
      if (!data) return FALSE;
      *static_cast<UINT*>(data) = 3;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!data) return FALSE;
      *static_cast<DWORD*>(data) = 31;
      return TRUE;
    case SPI_GETMENUSHOWDELAY:
      if (!data) return FALSE;
      *static_cast<DWORD*>(data) = 400;
      return TRUE;
    case SPI_GETBORDER:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 1;
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS: case SPI_GETFONTSMOOTHING:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = TRUE;
      return TRUE;
    // SPI_GETHIGHCONTRAST fails after the null check without writing anything, while the others
    // report FALSE.
    case SPI_GETFLATMENU: case SPI_GETMENUANIMATION: case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETGRADIENTCAPTIONS: case SPI_GETMENUFADE: case SPI_GETTOOLTIPANIMATION:
    case SPI_GETHIGHCONTRAST:
      if (!data) return FALSE;
      if (action == SPI_GETHIGHCONTRAST) return FALSE;
      *static_cast<BOOL*>(data) = FALSE;
      return TRUE;
    case SPI_GETKEYBOARDCUES:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = S().keyboardCues ? TRUE : FALSE;
      return TRUE;
    case SPI_SETKEYBOARDCUES:
      // The new setting travels in the data pointer itself.
      S().keyboardCues = data != nullptr;
      return TRUE;
    case SPI_GETUIEFFECTS:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = TRUE;
      return TRUE;
    // Any other action fails, including every SET action other than SPI_SETKEYBOARDCUES.
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
// Only the two actions that carry fonts are converted here; every other action goes to the wide
// version unchanged.
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni) {
  if (action == SPI_GETNONCLIENTMETRICS) {
    auto* a = static_cast<NONCLIENTMETRICSA*>(data);
    if (!a || a->cbSize < offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth)) return FALSE;
    // The ANSI cbSize is left untouched; only the sizes and the five fonts are copied, each face
    // name converted.
    NONCLIENTMETRICSW w;
    FillMetrics(&w);
    a->iBorderWidth = w.iBorderWidth; a->iScrollWidth = w.iScrollWidth; a->iScrollHeight = w.iScrollHeight;
    a->iCaptionWidth = w.iCaptionWidth; a->iCaptionHeight = w.iCaptionHeight;
    a->iSmCaptionWidth = w.iSmCaptionWidth; a->iSmCaptionHeight = w.iSmCaptionHeight;
    a->iMenuWidth = w.iMenuWidth; a->iMenuHeight = w.iMenuHeight;
    ToAnsi(w.lfCaptionFont, a->lfCaptionFont);
    ToAnsi(w.lfSmCaptionFont, a->lfSmCaptionFont);
    ToAnsi(w.lfMenuFont, a->lfMenuFont);
    ToAnsi(w.lfStatusFont, a->lfStatusFont);
    ToAnsi(w.lfMessageFont, a->lfMessageFont);
    return TRUE;
  }
  if (action == SPI_GETICONTITLELOGFONT) {
    if (!data) return FALSE;
    LOGFONTW w;
    win::DefaultInterfaceFont(&w);
    ToAnsi(w, *static_cast<LOGFONTA*>(data));
    return TRUE;
  }
  return SystemParametersInfoW(action, param, data, winIni);
}
