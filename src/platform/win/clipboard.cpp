// Global memory blocks and the clipboard (text in both forms, other formats
// kept as given), shared with the display's clipboard when there is one.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/rtl/codepage.h"
#include "platform/win/internal.h"

namespace {

// A global memory handle is a pointer to one of these. locks counts GlobalLock calls not yet
// matched by GlobalUnlock.
struct Block {
  std::vector<uint8_t> bytes;
  int locks = 0;
};
// Guards only the set of live blocks, not their bytes or lock counts.
std::mutex gMemMutex;
// Allocated and never deleted, so it stays usable during static destruction.
std::set<Block*>& Blocks() {
  static auto* s = new std::set<Block*>();
  return *s;
}
// A handle is valid only while its block is in the set; unknown or freed handles give nullptr.
Block* AsBlock(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(gMemMutex);
  auto* b = static_cast<Block*>(h);
  return Blocks().count(b) ? b : nullptr;
}

// The clipboard holds the handles given to it and frees them when they are replaced or cleared.
// pushed is the text last exchanged with the host, and changed records whether the current open
// session set any data.
struct Clip {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;  // in the order formats were set
  // order, not data, gives the sequence formats were set in, for counting and enumeration. Text
  // made by Synthesize goes into data only.
  std::vector<UINT> order;
  std::u16string pushed;  // last text handed to the host
  bool changed = false;
  win::ClipboardHost host;
};
Clip& C() {
  static auto* c = new Clip();
  return *c;
}

HGLOBAL MakeText(const void* src, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (void* p = GlobalLock(h)) {
    std::memcpy(p, src, bytes);
    GlobalUnlock(h);
  }
  return h;
}

// Stops at the first zero character or at the block's end; a trailing odd byte is ignored.
std::u16string WideOf(HGLOBAL h) {
  Block* b = AsBlock(h);
  if (!b) return {};
  size_t n = b->bytes.size() / 2;
  const char16_t* p = reinterpret_cast<const char16_t*>(b->bytes.data());
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::u16string(p, len);
}
std::string AnsiOf(HGLOBAL h) {
  Block* b = AsBlock(h);
  if (!b) return {};
  const char* p = reinterpret_cast<const char*>(b->bytes.data());
  size_t len = 0;
  while (len < b->bytes.size() && p[len]) ++len;
  return std::string(p, len);
}

void Drop(UINT format) {
  Clip& c = C();
  auto it = c.data.find(format);
  if (it == c.data.end()) return;
  GlobalFree(it->second);
  c.data.erase(it);
  c.order.erase(std::remove(c.order.begin(), c.order.end(), format), c.order.end());
}

void Clear() {
  Clip& c = C();
  for (auto& kv : c.data) GlobalFree(kv.second);
  c.data.clear();
  c.order.clear();
}

// Replaces any earlier handle for the format and moves the format to the end of order.
void Put(UINT format, HGLOBAL h) {
  Clip& c = C();
  Drop(format);
  c.data[format] = h;
  c.order.push_back(format);
}

// Text the host clipboard holds that we did not put there replaces ours.
void PullFromHost() {
  Clip& c = C();
  // Nothing is pulled while the clipboard is open, so its contents do not change under the opener.
  if (!c.host.get || c.open) return;
  std::u16string t;
  // Text equal to pushed was put there from here or was already taken, so it is left alone.
  if (!c.host.get(&t) || t == c.pushed) return;
  Clear();
  c.owner = nullptr;
  c.pushed = t;
  Put(CF_UNICODETEXT, MakeText(t.c_str(), (t.size() + 1) * 2));
}

// Text in the other form is made on demand.
void Synthesize(UINT format) {
  Clip& c = C();
  if (c.data.count(format)) return;
  if ((format == CF_TEXT || format == CF_OEMTEXT) && c.data.count(CF_UNICODETEXT)) {
    std::string a = rtl::WideToAnsi(WideOf(c.data[CF_UNICODETEXT]));
    // CF_TEXT and CF_OEMTEXT are both made by the same ANSI conversion.
    c.data[format] = MakeText(a.c_str(), a.size() + 1);
  } else if (format == CF_UNICODETEXT && (c.data.count(CF_TEXT) || c.data.count(CF_OEMTEXT))) {
    std::u16string w = rtl::AnsiToWide(AnsiOf(c.data.count(CF_TEXT) ? c.data[CF_TEXT] : c.data[CF_OEMTEXT]));
    c.data[format] = MakeText(w.c_str(), (w.size() + 1) * 2);
  }
}

bool IsText(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* b = new Block();
  // Allocates at least one zeroed byte, so a zero-size request still gets a distinct, valid block.
  b->bytes.assign(std::max<size_t>(bytes, 1), 0);
  std::lock_guard<std::mutex> lock(gMemMutex);
  Blocks().insert(b);
  return b;
}
HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> lock(gMemMutex);
  auto* b = static_cast<Block*>(mem);
  // An unknown handle is returned unchanged, which signals failure.
  if (!Blocks().erase(b)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  delete b;
  return nullptr;
}
LPVOID GlobalLock(HGLOBAL mem) {
  Block* b = AsBlock(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->bytes.data();
}
BOOL GlobalUnlock(HGLOBAL mem) {
  Block* b = AsBlock(mem);
  if (!b || b->locks == 0) return FALSE;
  // Stays TRUE while locks remain and returns FALSE once the count reaches zero.
  return --b->locks > 0 ? TRUE : FALSE;
}
size_t GlobalSize(HGLOBAL mem) {
  Block* b = AsBlock(mem);
  return b ? b->bytes.size() : 0;
}

// Only one open at a time; a second open fails until CloseClipboard. Host text is pulled in before
// the open.
BOOL OpenClipboard(HWND owner) {
  Clip& c = C();
  if (c.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  PullFromHost();
  c.open = true;
  c.opener = owner;
  c.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  Clip& c = C();
  if (!c.open) return FALSE;
  c.open = false;
  // Text goes to the host only if this session changed the contents. Synthesize makes Unicode text
  // first when only ANSI text was set.
  if (c.changed && c.host.set) {
    Synthesize(CF_UNICODETEXT);
    auto it = c.data.find(CF_UNICODETEXT);
    if (it != c.data.end()) {
      c.pushed = WideOf(it->second);
      c.host.set(c.pushed);
    }
  }
  c.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clip& c = C();
  if (!c.open) {
    SetLastError(1418);  // clipboard not open
    return FALSE;
  }
  Clear();
  // The window that opened the clipboard becomes its owner.
  c.owner = c.opener;
  c.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  Clip& c = C();
  // A null handle is accepted and stored; a non-null handle must be a live block.
  if (!c.open || !format || (mem && !AsBlock(mem))) {
    SetLastError(c.open ? ERROR_INVALID_PARAMETER : 1418);
    return nullptr;
  }
  if (IsText(format)) {
    // The other text forms follow the new one.
    Drop(CF_TEXT);
    Drop(CF_OEMTEXT);
    Drop(CF_UNICODETEXT);
  }
  Put(format, mem);
  c.changed = true;
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  Clip& c = C();
  if (!c.open) {
    SetLastError(1418);
    return nullptr;
  }
  Synthesize(format);
  auto it = c.data.find(format);
  return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  PullFromHost();
  Clip& c = C();
  if (c.data.count(format)) return TRUE;
  if (IsText(format))
    return (c.data.count(CF_TEXT) || c.data.count(CF_OEMTEXT) || c.data.count(CF_UNICODETEXT)) ? TRUE : FALSE;
  return FALSE;
}

int CountClipboardFormats() {
  PullFromHost();
  return int(C().order.size());
}

UINT EnumClipboardFormats(UINT format) {
  Clip& c = C();
  if (!c.open) return 0;
  // Format 0 starts the enumeration at the first format set.
  if (format == 0) return c.order.empty() ? 0 : c.order.front();
  auto it = std::find(c.order.begin(), c.order.end(), format);
  if (it == c.order.end() || ++it == c.order.end()) return 0;
  return *it;
}

// An owner window that no longer exists is reported as none.
HWND GetClipboardOwner() { return IsWindow(C().owner) ? C().owner : nullptr; }
HWND GetOpenClipboardWindow() { return C().open ? C().opener : nullptr; }

UINT RegisterClipboardFormatW(LPCWSTR name) { return RegisterWindowMessageW(name); }
UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }

namespace win {
void SetClipboardHost(ClipboardHost host) {
  C().host = std::move(host);
  C().pushed.clear();
}
}  // namespace win
