// The main-window tests' fixture: the maker's sample site runs for the whole
// suite; each test starts the program's units with their settings in a
// folder of its own, and ends them leaving the sign-ins as a new launch
// finds them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/frmMain.h"
#include "program_units.h"
#include "services/maker/sample_site.h"

namespace mainformtest {

class SampleSiteTest : public testview::SampleSiteSuite {
 protected:
  void SetUp() override { StartUnits(); }
  void TearDown() override { EndUnits(); }
  void StartUnits() {
    units_ = std::make_unique<ProgramUnits>(site_->base, site_->base + "/vedorir/program/info.asp", config_.path());
  }
  void EndUnits() {
    units_.reset();
    memberLevel = -1;
    memberLoggedIn = courseSiteSignedIn = false;
  }

  testview::TempDir config_;
  std::unique_ptr<ProgramUnits> units_;
};

}  // namespace mainformtest
