// The system's shared cursors. Each built-in cursor has one handle for the
// life of the process, so a handle can be compared with what LoadCursor
// gave and told apart from the others.
#include <array>

#include "platform/controls/controls.h"

namespace {

struct SharedCursor {
  WORD id;
};

constexpr std::array<WORD, 16> kIds = {IDC_ARROW,    IDC_IBEAM,   IDC_WAIT,   IDC_CROSS,      IDC_UPARROW,
                                       IDC_SIZE,     IDC_ICON,    IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                                       IDC_SIZENS,   IDC_SIZEALL, IDC_NO,     IDC_HAND,       IDC_APPSTARTING,
                                       IDC_HELP};

const SharedCursor* Find(WORD id) {
  static const std::array<SharedCursor, kIds.size()> table = [] {
    std::array<SharedCursor, kIds.size()> t{};
    for (size_t i = 0; i < kIds.size(); ++i) t[i].id = kIds[i];
    return t;
  }();
  for (const SharedCursor& c : table)
    if (c.id == id) return &c;
  return nullptr;
}

HCURSOR Load(HINSTANCE instance, uintptr_t name) {
  // Only the built-in cursors exist: programs carry no cursor resources.
  if (instance || name == 0 || name > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const SharedCursor* c = Find(WORD(name));
  if (!c) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return HCURSOR(const_cast<SharedCursor*>(c));
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return Load(instance, reinterpret_cast<uintptr_t>(name)); }
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return Load(instance, reinterpret_cast<uintptr_t>(name)); }

BOOL DestroyCursor(HCURSOR cursor) {
  // Shared cursors are never freed.
  return cursor != nullptr;
}

WORD CursorResourceId(HCURSOR cursor) {
  for (WORD id : kIds)
    if (const SharedCursor* c = Find(id); HCURSOR(const_cast<SharedCursor*>(c)) == cursor) return id;
  return 0;
}
