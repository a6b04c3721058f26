// The shared cursors: one stable handle per built-in cursor, found by number
// through both entry points, and a failure for anything else.
#include <gtest/gtest.h>

#include <set>

#include "platform/controls/controls.h"

TEST(SharedCursors, EachNumberHasOneHandleOfItsOwn) {
  std::set<HCURSOR> seen;
  for (WORD id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                  IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP}) {
    HCURSOR a = LoadCursorA(nullptr, id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_EQ(LoadCursorW(nullptr, id), a) << id;
    EXPECT_EQ(LoadCursorA(nullptr, id), a) << "the same handle every time";
    EXPECT_EQ(CursorResourceId(a), id);
    EXPECT_TRUE(seen.insert(a).second) << id;
    EXPECT_TRUE(DestroyCursor(a));
    EXPECT_EQ(LoadCursorA(nullptr, id), a) << "shared cursors outlive DestroyCursor";
  }
  // The window system keeps what it is given.
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  SetCursor(wait);
  EXPECT_EQ(GetCursor(), wait);
}

TEST(SharedCursors, UnknownNamesFail) {
  struct Case { HINSTANCE instance; LPCSTR name; };
  static const char named[] = "MYCURSOR";
  for (Case c : {Case{nullptr, reinterpret_cast<LPCSTR>(uintptr_t(12345))}, Case{nullptr, named},
                 Case{reinterpret_cast<HINSTANCE>(uintptr_t(0x400000)), reinterpret_cast<LPCSTR>(uintptr_t(IDC_ARROW))},
                 Case{nullptr, nullptr}}) {
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(c.instance, c.name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  EXPECT_EQ(CursorResourceId(nullptr), 0);
}
