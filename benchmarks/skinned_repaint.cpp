// A full repaint of a skinned main window of 1055 x 754 (frame, caption,
// caption buttons and client area) with the program's own skin, against the
// same window in the platform's classic frame, measured in the same run.
// Prints the medians of both (ms per full repaint) and their ratio. Goal:
// the skinned repaint within 16 ms.
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench.h"

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/ProgramSkin.h"

namespace {

// Milliseconds of each full repaint (frame, client and children, composed
// onto the screen), one figure per round.
std::vector<double> Repaints(TForm* form, int rounds) {
  const UINT all = RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;
  RedrawWindow(form->Handle(), nullptr, nullptr, all);  // untimed: caches in place
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    RedrawWindow(form->Handle(), nullptr, nullptr, all);
    win::ComposeScreen();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

TForm* MakeForm(const char* caption) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(caption);
  form->SetBounds(40, 20, 1055, 754);
  for (int i = 0; i < 12; ++i) {
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetBounds(20 + (i % 6) * 160, 40 + (i / 6) * 300, 140, 28);
    b->SetCaption("按钮");
    auto* m = new TMemo(form);
    m->SetParent(form);
    m->SetBounds(20 + (i % 6) * 160, 80 + (i / 6) * 300, 140, 240);
  }
  form->Show();
  Application->ProcessMessages();
  return form;
}

}  // namespace

int main() {
  const int rounds = 60;
  win::ResetWindowSystem();
  InitForms();
  TForm* classic = MakeForm("Tessivo V1.0 (classic frame)");
  double reference = bench::Median(Repaints(classic, rounds));
  classic->Hide();

  TForm* skinned = MakeForm("Tessivo V1.0 (skinned)");
  auto* data = new TSkinData(skinned);
  std::string_view skin = ProgramSkinFile();
  data->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
  if (!data->LoadSkinFromStream()) {
    std::printf("the program's skin did not load\n");
    return 1;
  }
  data->SetActive(true);
  data->Loaded();
  TSkinManage* m = SkinManager();
  m->State = 1;
  m->CommandData = data;
  m->SetCommand(1, 1);
  m->OnTimer(nullptr);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  if (!m->FindSkinForm(skinned->Handle())) {
    std::printf("the window was not skinned\n");
    return 1;
  }
  double project = bench::Median(Repaints(skinned, rounds));
  bench::Report("full repaint of the skinned main window at 1055x754 (goal: at most 16 ms)", project,
                "the same window in the platform's classic frame", reference, "ms");
  DoneForms();
  FreeSkinManager();
  return 0;
}
