// The journeys' user (journey.h) at the main window's own controls: clicks
// at a control's screen point or on a list row, keys and typed text, all
// through the window system's input while the program's loop runs.
#pragma once

#include <string>

#include "app/frmMain.h"
#include "support/journey.h"

namespace mainformtest {

// One user for the whole test program; the main window's loop runs while
// they wait.
inline journey::User& TheUser() {
  static journey::User user([](DWORD ms) {
    if (Mainform) Mainform->Wait(ms);
  });
  return user;
}

// The screen point of a control's client point (its centre by default).
inline POINT ScreenPoint(TWinControl* c, int x = -1, int y = -1) {
  RECT r;
  GetClientRect(c->Handle(), &r);
  return support::ScreenPoint(c->Handle(), x >= 0 ? x : r.right / 2, y >= 0 ? y : r.bottom / 2);
}

inline void ClickScreen(POINT p, bool right = false) {
  if (right) TheUser().RightClick(p);
  else TheUser().Click(p);
  TheUser().Wait(30);
}

inline void Click(TWinControl* c, int x = -1, int y = -1) { ClickScreen(ScreenPoint(c, x, y)); }

inline void ClickItem(TCustomListBox* list, int row) {
  std::optional<POINT> p = journey::ListRowPoint(list->Handle(), row);
  ASSERT_TRUE(p.has_value()) << "row " << row << " is not shown";
  ClickScreen(*p);
}

inline void Key(BYTE vk) { TheUser().Key(vk); }

// Typed text; "\n" is the Enter key.
inline void Type(const std::string& utf8) {
  const std::u16string text = rtl::Utf8ToWide(utf8);
  std::u16string run;
  for (char16_t c : text) {
    if (c != u'\n') {
      run += c;
      continue;
    }
    if (!run.empty()) TheUser().Type(run);
    run.clear();
    Key(BYTE(VK_RETURN));
  }
  if (!run.empty()) TheUser().Type(run);
}

}  // namespace mainformtest
