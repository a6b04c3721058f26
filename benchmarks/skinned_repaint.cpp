// A full repaint of the program's main window (frame, caption, every page
// control, tree, list and button of the first page) with the program's own
// skin, against the same window with skinning switched off (the platform's
// classic frame and the controls' own drawing), measured in the same
// process. Skinning is switched off and on again between the two halves of
// each pair; each half is the median of its repaints. Prints the median of
// the pairs' figures and of their ratios. Goal: the skinned repaint within
// 1.5 times the unskinned one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"

#include "app/frmMain.h"
#include "classlib/Forms.h"
#include "platform/display/display.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/web/engine.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"

namespace {

// Milliseconds of each full repaint (frame, client and children, composed
// onto the screen), one figure per round.
std::vector<double> Repaints(HWND window, int rounds) {
  const UINT all = RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;
  RedrawWindow(window, nullptr, nullptr, all);  // untimed: caches in place
  win::ComposeScreen();
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    RedrawWindow(window, nullptr, nullptr, all);
    win::ComposeScreen();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

// Runs the program's loop until done() or ms have passed.
bool LoopUntil(const std::function<bool()>& done, DWORD ms = 15000) {
  const DWORD start = rtl::GetTickCount();
  while (!done()) {
    if (rtl::GetTickCount() - start > ms) return false;
    web::Engine::Instance().ProcessEvents();
    Application->ProcessMessages();
    Mainform->Wait(10);
  }
  return true;
}

TVeneerForm* Veneer() { return SkinManager() ? SkinManager()->FindSkinForm(Mainform->Handle()) : nullptr; }

}  // namespace

int main() {
  const int pairs = 7, rounds = 30;
  // The program's start pages go nowhere: nothing answers on this port.
  ::setenv("TESSIVO_MAKER_URL", "http://127.0.0.1:9/", 0);
  ::setenv("TESSIVO_TRANSLATOR_URL", "http://127.0.0.1:9/fanyi/index.html", 0);
  std::string config = bench::ScratchDir("skinned-repaint");
  ::setenv("TESSIVO_CONFIG_DIR", config.c_str(), 1);
  auto presenter = display::CreateHeadlessPresenter();
  InitForms();
  frmMain_Initialize();
  Application->Initialize();
  Application->SetTitle("Tessivo V1.0");
  Application->CreateForm(Mainform);
  Mainform->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToWide(config)));
  Mainform->Show();
  if (!LoopUntil([] { return Veneer() && Veneer()->State() == vsRunning; })) {
    std::printf("the main window was not skinned\n");
    return 1;
  }
  LoopUntil([] { return false; }, 1500);  // the first activation's work done
  TSkinData* skin = Mainform->SkinData1;
  // BENCH_PROFILE=skinned|unskinned: only repaints of that kind, for a
  // profiler.
  if (const char* only = std::getenv("BENCH_PROFILE")) {
    if (std::string(only) == "unskinned") {
      skin->SetActive(false);
      LoopUntil([] { return Veneer() == nullptr; });
    }
    std::printf("%.2f ms\n", bench::Median(Repaints(Mainform->Handle(), 400)));
    return 0;
  }
  std::vector<double> skinned, classic, ratios;
  for (int p = 0; p < pairs; ++p) {
    double s = bench::Median(Repaints(Mainform->Handle(), rounds));
    skin->SetActive(false);
    if (!LoopUntil([] { return Veneer() == nullptr; })) {
      std::printf("skinning did not switch off\n");
      return 1;
    }
    LoopUntil([] { return false; }, 200);
    double c = bench::Median(Repaints(Mainform->Handle(), rounds));
    skin->SetActive(true);
    SetForegroundWindow(Mainform->Handle());
    if (!LoopUntil([] { return Veneer() && Veneer()->State() == vsRunning; })) {
      std::printf("skinning did not switch on again\n");
      return 1;
    }
    LoopUntil([] { return false; }, 200);
    std::printf("pair %d: skinned %.2f ms, unskinned %.2f ms, ratio %.2f\n", p + 1, s, c, s / c);
    skinned.push_back(s);
    classic.push_back(c);
    ratios.push_back(s / c);
  }
  bench::Report("full repaint of the skinned main window at 1055x754 (goal: at most 1.5x)", bench::Median(skinned),
                "the same window with skinning switched off", bench::Median(classic), "ms");
  std::printf("median ratio of %d pairs: %.2f\n", pairs, bench::Median(ratios));
  frmMain_Finalize();
  DoneForms();
  FreeSkinManager();
  web::Engine::Instance().Shutdown();
  std::filesystem::remove_all(config);
  return 0;
}
