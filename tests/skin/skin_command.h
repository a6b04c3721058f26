// Tests of skinned windows start the skin the way the skin manager's timer
// does: the manager runs its queued command (queuing "skin every window with
// this data" when none waits).
#pragma once

#include <gtest/gtest.h>

#include "skin/SkinManage.h"
#include "skin/VeneerData.h"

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

}  // namespace skin_test
