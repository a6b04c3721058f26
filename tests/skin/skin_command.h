// Tests of skinned windows start the skin the way the skin manager's timer
// does: the manager runs its queued command (queuing "skin every window with
// this data" when none waits).
#pragma once

#include <gtest/gtest.h>

#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "support/ui_input.h"

namespace skin_test {

inline void RunSkinCommand(TSkinData* data) {
  TSkinManage* m = SkinManager();
  ASSERT_TRUE(m);
  if (m->State == 0) m->State = 1;
  if (!m->PendingCommand()) {
    m->CommandData = data;
    m->SetCommand(1, 1);
  }
  m->OnTimer(nullptr);
}

// A packed skin loaded into the component and switched on the way the
// program does it; then Foreground is made the active window.
inline void StartSkin(TSkinData* data, const std::string& skin, HWND foreground) {
  data->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
  ASSERT_TRUE(data->LoadSkinFromStream());
  data->SetActive(true);
  data->Loaded();
  RunSkinCommand(data);
  support::Settle();
  SetForegroundWindow(foreground);
  support::Settle();
}

}  // namespace skin_test
