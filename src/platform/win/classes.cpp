// Window classes: registration in both forms, lookups by name or atom, class
// data, and the registration hook through which the controls register the
// system classes.
#include <algorithm>
#include <cstring>

#include "platform/win/internal.h"

namespace win::detail {

namespace {
// An ASCII-only case-insensitive compare: a–z are folded to upper case by subtracting 32, and all
// other characters must match exactly. "Button" equals "BUTTON", but non-ASCII letters that differ
// only in case do not match.
bool SameNameCI(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}
// Guards against re-entry, since a registrar's own Register call runs EnsureSystemClasses again.
bool running = false;
}  // namespace
// True while registrars run; Register marks the classes created in that window as system classes.
bool gRegisteringSystem = false;

// Runs the registrars at most once. The done flag is set before they run, so lookups made from
// inside them do not start the run again. The list is copied first, so a registrar that adds to it
// does not disturb the loop.
void EnsureSystemClasses() {
  State& s = S();
  if (s.systemClassesDone || running) return;
  running = true;
  s.systemClassesDone = true;
  auto regs = s.registrars;
  gRegisteringSystem = true;
  for (auto& r : regs) r();
  gRegisteringSystem = false;
  running = false;
}

// An integer atom (IS_INTRESOURCE) is matched by atom alone and the name is ignored; otherwise the
// name is compared case-insensitively. The first class in registration order wins.
Class* FindClass(std::u16string_view name, LPCWSTR raw) {
  EnsureSystemClasses();
  State& s = S();
  if (raw && IS_INTRESOURCE(raw)) {
    ATOM a = ATOM(uintptr_t(raw));
    for (auto& c : s.classes)
      if (c->atom == a) return c.get();
    return nullptr;
  }
  for (auto& c : s.classes)
    if (SameNameCI(c->name, name)) return c.get();
  return nullptr;
}

}  // namespace win::detail

using namespace win::detail;

namespace {

// The common form of the A and W registration arguments, with strings already converted to UTF-16.
// Both shown callers pass nameIsAtom as false.
struct ClassArgs {
  UINT style;
  WNDPROC proc;
  int clsExtra, wndExtra;
  HINSTANCE inst;
  HICON icon, iconSm;
  HCURSOR cursor;
  HBRUSH background;
  std::u16string menuName;
  std::u16string name;
  bool nameIsAtom;
};

// Rejects a missing procedure, an empty name, or class or window extra sizes outside 0 to 40000. A
// duplicate name fails whatever the instance, since FindClass does not look at instances.
ATOM Register(const ClassArgs& a) {
  EnsureSystemClasses();
  if (!a.proc || a.name.empty() || a.clsExtra < 0 || a.wndExtra < 0 || a.clsExtra > 40000 || a.wndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(a.name, nullptr)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<Class>();
  c->name = a.name;
  c->atom = AtomFor(a.name, true);
  c->style = a.style;
  c->proc = a.proc;
  c->clsExtra = a.clsExtra;
  c->wndExtra = a.wndExtra;
  c->inst = a.inst;
  c->icon = a.icon;
  c->iconSm = a.iconSm;
  c->cursor = a.cursor;
  c->background = a.background;
  c->menuName = a.menuName;
  // Classes registered by the system registrars or with CS_GLOBALCLASS count as system classes.
  c->system = gRegisteringSystem || (a.style & CS_GLOBALCLASS) != 0;
  // The class's extra bytes start zeroed; ClassLong reads and writes them.
  c->extra.assign(size_t(a.clsExtra), 0);
  ATOM atom = c->atom;
  S().classes.push_back(std::move(c));
  return atom;
}

// A menu name given as an integer resource id is kept as an empty string.
std::u16string MenuNameW(LPCWSTR n) { return (n && !IS_INTRESOURCE(n)) ? FromW(n) : std::u16string(); }
std::u16string MenuNameA(LPCSTR n) { return (n && !IS_INTRESOURCE(n)) ? FromA(n) : std::u16string(); }

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // A class name given as an atom cannot be registered.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(ClassArgs{wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                            wc->hIconSm, wc->hCursor, wc->hbrBackground, MenuNameW(wc->lpszMenuName),
                            FromW(wc->lpszClassName), false});
}
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(ClassArgs{wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                            wc->hIconSm, wc->hCursor, wc->hbrBackground, MenuNameA(wc->lpszMenuName),
                            FromA(wc->lpszClassName), false});
}
// Copies the shared fields into the extended form and registers through RegisterClassExW.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  WNDCLASSEXW x;
  x.style = wc->style; x.lpfnWndProc = wc->lpfnWndProc; x.cbClsExtra = wc->cbClsExtra; x.cbWndExtra = wc->cbWndExtra;
  x.hInstance = wc->hInstance; x.hIcon = wc->hIcon; x.hCursor = wc->hCursor; x.hbrBackground = wc->hbrBackground;
  x.lpszMenuName = wc->lpszMenuName; x.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&x);
}
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA x;
  x.style = wc->style; x.lpfnWndProc = wc->lpfnWndProc; x.cbClsExtra = wc->cbClsExtra; x.cbWndExtra = wc->cbWndExtra;
  x.hInstance = wc->hInstance; x.hIcon = wc->hIcon; x.hCursor = wc->hCursor; x.hbrBackground = wc->hbrBackground;
  x.lpszMenuName = wc->lpszMenuName; x.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&x);
}

namespace {
// Refuses while any window of the class exists. ForgetClassDC runs first, because erasing the
// unique_ptr destroys the Class.
BOOL Unregister(Class* c) {
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  ForgetClassDC(c);
  auto& v = S().classes;
  // Removes by pointer identity, so only this class is erased, even if another has a name that
  // compares equal.
  v.erase(std::remove_if(v.begin(), v.end(), [c](const std::unique_ptr<Class>& p) { return p.get() == c; }), v.end());
  return TRUE;
}
LPCWSTR RawW(LPCWSTR n) { return n; }
}  // namespace

// The instance is ignored. An atom is passed through raw with an empty name, which FindClass
// ignores for atoms.
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
  if (!name) return FALSE;
  return Unregister(FindClass(IS_INTRESOURCE(name) ? u"" : FromW(name), RawW(name)));
}
BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  if (!name) return FALSE;
  // The narrow atom is only reinterpreted to carry its integer value; FindClass reads the value
  // and never the memory.
  if (IS_INTRESOURCE(name)) return Unregister(FindClass(u"", reinterpret_cast<LPCWSTR>(name)));
  return Unregister(FindClass(FromA(name), nullptr));
}

namespace {
Class* LookupW(LPCWSTR name) {
  if (!name) return nullptr;
  return IS_INTRESOURCE(name) ? FindClass(u"", name) : FindClass(FromW(name), nullptr);
}
Class* LookupA(LPCSTR name) {
  if (!name) return nullptr;
  return IS_INTRESOURCE(name) ? FindClass(u"", reinterpret_cast<LPCWSTR>(name)) : FindClass(FromA(name), nullptr);
}
// Copies the fields shared by the plain and extended class structures.
template <class T>
void FillCommon(const Class* c, T* wc) {
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->inst;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
}
}  // namespace

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR name, WNDCLASSEXW* wc) {
  Class* c = LookupW(name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillCommon(c, wc);
  wc->hIconSm = c->iconSm;
  // No menu name is kept as a pointer, so the menu name is always reported as null; the class name
  // echoes the caller's own pointer.
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = IS_INTRESOURCE(name) ? name : name;
  // The atom, which is nonzero for any registered class, serves as the success value.
  return c->atom;
}
BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, WNDCLASSEXA* wc) {
  Class* c = LookupA(name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillCommon(c, wc);
  wc->hIconSm = c->iconSm;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = name;
  return c->atom;
}
BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR name, WNDCLASSW* wc) {
  Class* c = LookupW(name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillCommon(c, wc);
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = name;
  return TRUE;
}
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc) {
  Class* c = LookupA(name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillCommon(c, wc);
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = name;
  return TRUE;
}

// Copies at most size-1 characters plus a terminator. For the name "Button" with size 4, the
// buffer gets "But" and the result is 3.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = WErr(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  const std::u16string& n = w->cls->name;
  size_t k = std::min<size_t>(n.size(), size_t(size - 1));
  std::copy(n.begin(), n.begin() + k, buffer);
  buffer[k] = 0;
  return int(k);
}
int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  Window* w = WErr(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // The ANSI form is truncated by bytes after conversion.
  std::string n = rtl::WideToAnsi(w->cls->name);
  size_t k = std::min<size_t>(n.size(), size_t(size - 1));
  std::memcpy(buffer, n.data(), k);
  buffer[k] = 0;
  return int(k);
}

namespace {
// A non-negative index addresses the class extra bytes, and a whole LONG_PTR must fit. With 16
// extra bytes and an 8-byte LONG_PTR, index 8 works and index 9 fails. memcpy allows unaligned
// offsets, and a set returns the old value.
ULONG_PTR ClassLong(HWND hwnd, int index, bool set, LONG_PTR value) {
  Window* w = WErr(hwnd);
  if (!w) return 0;
  Class* c = w->cls;
  ULONG_PTR old = 0;
  auto swap = [&](auto& field) {
    old = ULONG_PTR(field);
    if (set) field = decltype(field)(value);
  };
  if (index >= 0) {
    if (size_t(index) + sizeof(LONG_PTR) > c->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR v;
    std::memcpy(&v, c->extra.data() + index, sizeof v);
    if (set) std::memcpy(c->extra.data() + index, &value, sizeof value);
    return ULONG_PTR(v);
  }
  // Negative indices select class fields. The extra sizes and the atom are read-only, so a set on
  // them changes nothing.
  switch (index) {
    case GCL_STYLE: { old = c->style; if (set) c->style = UINT(value); break; }
    case GCLP_WNDPROC: {
      old = ULONG_PTR(c->proc);
      if (set) c->proc = reinterpret_cast<WNDPROC>(value);
      break;
    }
    case GCLP_HBRBACKGROUND: {
      old = ULONG_PTR(c->background);
      if (set) c->background = reinterpret_cast<HBRUSH>(value);
      break;
    }
    case GCLP_HCURSOR: {
      old = ULONG_PTR(c->cursor);
      if (set) c->cursor = reinterpret_cast<HCURSOR>(value);
      break;
    }
    case GCLP_HICON: {
      old = ULONG_PTR(c->icon);
      if (set) c->icon = reinterpret_cast<HICON>(value);
      break;
    }
    case GCLP_HICONSM: {
      old = ULONG_PTR(c->iconSm);
      if (set) c->iconSm = reinterpret_cast<HICON>(value);
      break;
    }
    case GCLP_HMODULE: {
      old = ULONG_PTR(c->inst);
      if (set) c->inst = reinterpret_cast<HINSTANCE>(value);
      break;
    }
    case GCL_CBWNDEXTRA: old = ULONG_PTR(c->wndExtra); break;
    case GCL_CBCLSEXTRA: old = ULONG_PTR(c->clsExtra); break;
    case GCW_ATOM: old = c->atom; break;
    default:
      (void)swap;
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
}  // namespace

// The A and W forms match, since none of these values is a string.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) { return ClassLong(hwnd, index, false, 0); }
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) { return ClassLong(hwnd, index, false, 0); }
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) { return ClassLong(hwnd, index, true, value); }
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) { return ClassLong(hwnd, index, true, value); }
// The 32-bit forms keep only the low 32 bits of the value.
DWORD GetClassLongW(HWND hwnd, int index) { return DWORD(ClassLong(hwnd, index, false, 0)); }
DWORD GetClassLongA(HWND hwnd, int index) { return DWORD(ClassLong(hwnd, index, false, 0)); }

namespace win {
// The registrar is stored for any later run. If the system classes are already done, it runs at
// once under the system flag, so its classes are also marked system.
void AddSystemClassRegistrar(std::function<void()> registrar) {
  State& s = S();
  s.registrars.push_back(registrar);
  if (s.systemClassesDone) {
    gRegisteringSystem = true;
    registrar();
    gRegisteringSystem = false;
  }
}
// Returns nullptr for an unknown name; like every lookup, it first makes sure the system classes
// exist.
WNDPROC GetClassProc(std::u16string_view name) {
  Class* c = FindClass(name, nullptr);
  return c ? c->proc : nullptr;
}
}  // namespace win
