// The program's units as the main-window tests start them: a headless
// screen, the forms unit, the wide application, the playback components, the main window's unit and
// the application object, pointed at the given services. Message boxes are
// answered at once and their texts kept (UTF-8).
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frmMain.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/rtl/datetime.h"
#include "unicode/UcForms.h"
#include "unicode/UcMenus.h"

namespace mainformtest {

class ProgramUnits {
 public:
  ProgramUnits(const std::string& makerUrl, const std::string& translatorUrl, const std::string& configDir) {
    ::setenv("TESSIVO_CONFIG_DIR", configDir.c_str(), 1);
    ::setenv("TESSIVO_MAKER_URL", makerUrl.c_str(), 1);
    ::setenv("TESSIVO_TRANSLATOR_URL", translatorUrl.c_str(), 1);
    presenter_ = display::CreateHeadlessPresenter();
    StartProgramUnits();
    Application->Initialize();
    TApplication::SetMessageBoxFunction([this](HWND, const AnsiString& text, const AnsiString&, UINT) {
      messages.push_back(rtl::WideToUtf8(rtl::AnsiToWide(text)));
      return IDOK;
    });
  }
  ~ProgramUnits() {
    frmMain_Finalize();
    UcMenusFinalize();
    UcFormsFinalize();
    DoneForms();
  }
  ProgramUnits(const ProgramUnits&) = delete;
  ProgramUnits& operator=(const ProgramUnits&) = delete;

  std::vector<std::string> messages;

 private:
  std::unique_ptr<display::Presenter> presenter_;
};

// Runs the application's loop for the given time, the main window's
// waiting delivering the browsers' work meanwhile: the journeys' user waits
// so.
inline void RunFor(TMainform* f, DWORD ms) {
  const DWORD start = rtl::GetTickCount();
  do {
    Application->ProcessMessages();
    if (f) f->Wait(10);
  } while (rtl::GetTickCount() - start < ms);
}

// Runs the program's message loop (windows, timers, graph events and the
// browsers) until the condition holds.
inline bool LoopUntil(TMainform* f, const std::function<bool()>& done, DWORD timeoutMs = 15000) {
  const DWORD start = rtl::GetTickCount();
  while (!done()) {
    if (rtl::GetTickCount() - start > timeoutMs) return false;
    f->Wait(20);
  }
  return true;
}

}  // namespace mainformtest
