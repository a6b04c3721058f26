// formdemo: a gallery form built from the class library's components, shown
// on the virtual screen and written as a PNG (default formdemo.png).
#include <cstdio>
#include <string>

#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/display/display.h"

namespace {

template <class T>
T* Put(TWinControl* parent, int x, int y, int w, int h, const char* caption = nullptr) {
  auto* c = new T(parent->Owner() ? parent->Owner() : parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  if (caption) c->SetCaption(caption);
  return c;
}

void BuildGallery(TForm* f) {
  f->SetCaption("Gallery of components");
  f->SetBounds(0, 0, 640, 480);
  f->SetPosition(poDesktopCenter);

  auto* menu = new TMainMenu(f);
  for (const char* top : {"&File", "&Edit", "&Help"}) {
    auto* item = new TMenuItem(f);
    item->SetCaption(top);
    auto* sub = new TMenuItem(f);
    sub->SetCaption("&Open...");
    sub->SetShortCut(ShortCut('O', {ssCtrl}));
    item->Add(sub);
    menu->Items()->Add(item);
  }
  f->SetMenu(menu);

  auto* bottom = Put<TPanel>(f, 0, 0, 100, 28, "Status: ready");
  bottom->SetAlign(alBottom);
  bottom->SetBevelOuter(bvLowered);

  auto* group = Put<TGroupBox>(f, 10, 8, 230, 150, "Options");
  Put<TLabel>(group, 12, 24, 60, 16, "&Name:");
  auto* edit = Put<TEdit>(group, 70, 20, 145, 22);
  edit->SetText("Tessivo");
  Put<TCheckBox>(group, 12, 52, 200, 20, "Show Chinese subtitles")->SetChecked(true);
  Put<TCheckBox>(group, 12, 74, 200, 20, "Show English subtitles");
  Put<TRadioButton>(group, 12, 98, 100, 20, "Online")->SetChecked(true);
  Put<TRadioButton>(group, 112, 98, 100, 20, "Local");

  auto* list = Put<TListBox>(f, 10, 168, 230, 110);
  for (const char* s : {"Lesson 1 - Welcome", "Lesson 2 - Setup", "Lesson 3 - First steps", "Lesson 4 - Layouts",
                        "Lesson 5 - Review"})
    list->Items()->Add(s);
  list->SetItemIndex(2);

  auto* combo = Put<TComboBox>(f, 10, 288, 230, 22);
  combo->SetStyle(csDropDownList);
  for (const char* s : {"English", "Chinese", "Both"}) combo->Items()->Add(s);
  combo->SetItemIndex(2);

  auto* memo = Put<TMemo>(f, 256, 8, 360, 150);
  memo->SetScrollBars(ssVertical);
  memo->Lines()->Add("00:00:01,000 --> 00:00:03,500");
  memo->Lines()->Add("Welcome to the course.");
  memo->Lines()->Add("");
  memo->Lines()->Add("00:00:03,600 --> 00:00:06,000");
  memo->Lines()->Add("Let's start with the basics.");

  auto* track = Put<TTrackBar>(f, 256, 168, 250, 40);
  track->SetMax(20);
  track->SetPosition(8);
  auto* progress = Put<TProgressBar>(f, 256, 216, 250, 18);
  progress->SetPosition(65);
  auto* updownEdit = Put<TEdit>(f, 520, 170, 60, 22);
  auto* updown = Put<TUpDown>(f, 580, 170, 17, 22);
  updown->SetAssociate(updownEdit);
  updown->SetPosition(12);

  auto* panel = Put<TPanel>(f, 256, 244, 360, 70, "A raised panel with a caption");
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);

  Put<TButton>(f, 256, 330, 90, 28, "&Play")->SetDefault(true);
  Put<TButton>(f, 356, 330, 90, 28, "P&ause");
  Put<TButton>(f, 456, 330, 90, 28, "&Download")->SetEnabled(false);
  Put<TLabel>(f, 10, 330, 230, 16, "Labels draw their own text.");
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "formdemo.png";
  auto presenter = display::CreateHeadlessPresenter();
  InitForms();
  Application->Initialize();
  Application->SetTitle("formdemo");
  TForm* form = nullptr;
  Application->CreateForm(form);
  BuildGallery(form);
  form->Show();
  Application->ProcessMessages();
  presenter->Pump();
  bool ok = display::SaveScreenshot(out);
  DoneForms();
  if (!ok) {
    std::fprintf(stderr, "formdemo: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("formdemo: wrote %s\n", out.c_str());
  return 0;
}
