// formdemo: a gallery form built from the class library's components, shown
// on the virtual screen and written as a PNG (default formdemo.png; with a
// second file name, the form's second page is written there too).
#include <cstdio>
#include <string>

#include "classlib/Buttons.h"
#include "classlib/CheckLst.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"
#include "platform/display/display.h"

namespace {

template <class T>
T* Put(TWinControl* parent, int x, int y, int w, int h, const char* caption = nullptr) {
  // The component's owner is the parent's owner when there is one, otherwise the parent itself.
  // Controls placed on sheets and groups therefore share the form as owner, while the parent
  // decides where each is shown.
  auto* c = new T(parent->Owner() ? parent->Owner() : parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  if (caption) c->SetCaption(caption);
  return c;
}

// Three lines aligned left, centred or right on a fuchsia ground.
TBitmap* AlignmentGlyph(int align) {
  auto* b = new TBitmap();
  b->SetPixelFormat(pf32bit);
  b->SetSize(16, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(RECT{0, 0, 16, 16});
  c->Brush()->SetColor(clNavy);
  const int widths[] = {12, 8, 10, 6};
  for (int i = 0; i < 4; ++i) {
    int w = widths[i];
    int left = align == 0 ? 2 : align == 1 ? 8 - w / 2 : 14 - w;
    c->FillRect(RECT{left, 2 + i * 3, left + w, 4 + i * 3});
  }
  return b;
}

// A small screen with a subtitle line; three images: up, disabled, clicked.
TBitmap* SubtitleGlyph() {
  auto* b = new TBitmap();
  b->SetPixelFormat(pf32bit);
  // Three 20-pixel cells sit side by side on lime. Cell 0 has a yellow line on black, cell 1
  // silver on grey, and cell 2 red on black.
  b->SetSize(60, 20);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clLime);
  c->FillRect(RECT{0, 0, 60, 20});
  for (int i = 0; i < 3; ++i) {
    int x = i * 20;
    c->Brush()->SetColor(i == 1 ? clGray : clBlack);
    c->FillRect(RECT{x + 1, 3, x + 19, 17});
    c->Brush()->SetColor(i == 1 ? clSilver : (i == 2 ? clRed : clYellow));
    c->FillRect(RECT{x + 4, 12, x + 16, 14});
  }
  return b;
}

TPageControl* BuildGallery(TForm* f) {
  f->SetCaption("Gallery of components");
  f->SetBounds(0, 0, 760, 560);
  f->SetPosition(poDesktopCenter);

  auto* menu = new TMainMenu(f);
  // Each top-level menu gets its own Open... item with Ctrl+O, so all three share one shortcut.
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

  auto* status = new TStatusBar(f);
  status->SetParent(f);
  // The first panel is 200 pixels wide; the second keeps its default width.
  status->Panels()->Add()->SetWidth(200);
  status->Panels()->Add();
  status->Panels()->Items(0)->SetText("Status: ready");
  status->Panels()->Items(1)->SetText("Lesson 3 of 5");

  auto* pages = Put<TPageControl>(f, 0, 0, 100, 100);
  pages->SetAlign(alClient);
  auto* sheet = new TTabSheet(f);
  sheet->SetCaption("Controls");
  sheet->SetPageControl(pages);
  auto* hidden = new TTabSheet(f);
  hidden->SetCaption("Hidden");
  hidden->SetPageControl(pages);
  // The hidden sheet stays in the page list with its tab not shown. Courses is therefore still
  // page index 2, which is how main selects it.
  hidden->SetTabVisible(false);
  auto* second = new TTabSheet(f);
  second->SetCaption("Courses");
  second->SetPageControl(pages);
  pages->SetActivePage(sheet);

  auto* group = Put<TGroupBox>(sheet, 10, 8, 230, 150, "Options");
  Put<TLabel>(group, 12, 24, 60, 16, "&Name:");
  auto* edit = Put<TEdit>(group, 70, 20, 145, 22);
  edit->SetText("Tessivo");
  Put<TCheckBox>(group, 12, 52, 200, 20, "Show Chinese subtitles")->SetChecked(true);
  Put<TCheckBox>(group, 12, 74, 200, 20, "Show English subtitles");
  Put<TRadioButton>(group, 12, 98, 100, 20, "Online")->SetChecked(true);
  Put<TRadioButton>(group, 112, 98, 100, 20, "Local");

  auto* list = Put<TListBox>(sheet, 10, 168, 230, 100);
  for (const char* s : {"Lesson 1 - Welcome", "Lesson 2 - Setup", "Lesson 3 - First steps", "Lesson 4 - Layouts",
                        "Lesson 5 - Review"})
    list->Items()->Add(s);
  // Indices count from zero, so 2 selects the third lesson here and the third entry, Both, in the
  // combo box below.
  list->SetItemIndex(2);

  auto* combo = Put<TComboBox>(sheet, 10, 278, 230, 22);
  combo->SetStyle(csDropDownList);
  for (const char* s : {"English", "Chinese", "Both"}) combo->Items()->Add(s);
  combo->SetItemIndex(2);

  auto* checks = Put<TCheckListBox>(sheet, 10, 310, 230, 70);
  for (const char* s : {"Download video", "Export SRT", "Translate"}) checks->Items()->Add(s);
  // The boxes for items 0 and 2, Download video and Translate, are ticked.
  checks->SetChecked(0, true);
  checks->SetChecked(2, true);

  auto* memo = Put<TMemo>(sheet, 256, 8, 470, 130);
  memo->SetScrollBars(ssVertical);
  memo->Lines()->Add("00:00:01,000 --> 00:00:03,500");
  memo->Lines()->Add("Welcome to the course.");
  // An empty line separates the two cues, as in a subtitle file.
  memo->Lines()->Add("");
  memo->Lines()->Add("00:00:03,600 --> 00:00:06,000");
  memo->Lines()->Add("Let's start with the basics.");

  auto* track = Put<TTrackBar>(sheet, 256, 148, 250, 40);
  track->SetMax(20);
  track->SetPosition(8);
  auto* progress = Put<TProgressBar>(sheet, 256, 196, 250, 18);
  progress->SetPosition(65);
  auto* updownEdit = Put<TEdit>(sheet, 520, 150, 60, 22);
  auto* updown = Put<TUpDown>(sheet, 580, 150, 17, 22);
  // The up-down sits right of its edit, is tied to it as associate, and starts at 12.
  updown->SetAssociate(updownEdit);
  updown->SetPosition(12);
  auto* scroll = Put<TScrollBar>(sheet, 520, 196, 200, 17);
  scroll->SetPosition(40);

  auto* radios = Put<TRadioGroup>(sheet, 256, 224, 200, 80, "Subtitle source");
  for (const char* s : {"Online", "Local"}) radios->Items()->Add(s);
  radios->SetItemIndex(0);

  auto* panel = Put<TPanel>(sheet, 470, 224, 256, 80, "A raised panel with a caption");
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);

  Put<TButton>(sheet, 256, 320, 90, 28, "&Play")->SetDefault(true);
  Put<TButton>(sheet, 356, 320, 90, 28, "P&ause");
  Put<TButton>(sheet, 456, 320, 90, 28, "&Download")->SetEnabled(false);
  // A speed-button group with alignment pictures; the middle one is down.
  for (int i = 0; i < 3; ++i) {
    // Button i gets the picture from AlignmentGlyph(i): left, centre and right. The shared group
    // index 1 ties the three together, and the centre one starts down.
    auto* b = Put<TSpeedButton>(sheet, 560 + i * 28, 322, 26, 24);
    TBitmap* g = AlignmentGlyph(i);
    b->SetGlyph(g);
    delete g;
    b->SetGroupIndex(1);
    if (i == 1) b->SetDown(true);
  }
  auto* flat = Put<TSpeedButton>(sheet, 650, 322, 70, 24, "Flat");
  flat->SetFlat(true);

  // Bit buttons of the standard kinds, one disabled, and one with a picture of the program's own.
  int x = 256;
  // x advances by 96 for each 90-wide button, which leaves six pixels between them. Only the Retry
  // kind is disabled.
  for (TBitBtnKind kind : {bkOK, bkCancel, bkHelp, bkRetry}) {
    auto* b = Put<TBitBtn>(sheet, x, 358, 90, 30);
    b->SetKind(kind);
    if (kind == bkRetry) b->SetEnabled(false);
    x += 96;
  }
  auto* mine = Put<TBitBtn>(sheet, 256, 394, 150, 34, "Subtitles");
  TBitmap* g = SubtitleGlyph();
  mine->SetGlyph(g);
  delete g;
  mine->SetLayout(blGlyphRight);

  auto* tree = Put<TTreeView>(second, 10, 10, 300, 300);
  TTreeNode* root = tree->Items()->AddChild(nullptr, "Courses");
  TTreeNode* web = tree->Items()->AddChild(root, "Web development");
  tree->Items()->AddChild(web, "HTML basics");
  tree->Items()->AddChild(web, "Style sheets");
  tree->Items()->AddChild(root, "Photography");
  // Expanding the root shows both courses under it, and the first course's two topics.
  root->Expand(true);

  // Items of their own heights drawn by the program, and a virtual list of
  // ten thousand lessons whose texts are made when shown.
  auto* chapters = Put<TListBox>(second, 330, 10, 190, 170);
  chapters->SetStyle(lbOwnerDrawVariable);
  chapters->OnMeasureItem = TMeasureItemEvent::Func([chapters](TWinControl*, int index, int& height) {
    // A prefix test: rfind from position 0 matches only when the text starts with Part. Part rows
    // are 30 pixels tall and all other rows 18.
    height = chapters->Items()->Get(index).rfind("Part", 0) == 0 ? 30 : 18;
  });
  chapters->OnDrawItem = TDrawItemEvent::Func([chapters](TWinControl*, int index, RECT r, UINT state) {
    TCanvas* c = chapters->Canvas();
    AnsiString text = chapters->Items()->Get(index);
    bool part = text.rfind("Part", 0) == 0;
    // Part rows get a navy ground only when not selected, so a selected part row keeps the brush
    // the canvas already has. White bold text is used for every part row.
    if (part && !(state & ODS_SELECTED)) c->Brush()->SetColor(clNavy);
    c->FillRect(r);
    if (part) c->Font()->SetColor(clWhite);
    if (part) c->Font()->SetStyle({fsBold});
    // Part texts are indented 4 pixels and lessons 16, with vertical offsets of 7 and 1 in their
    // 30- and 18-pixel rows.
    c->TextOut(r.left + (part ? 4 : 16), r.top + (part ? 7 : 1), text);
  });
  for (const char* s : {"Part 1: Basics", "Welcome", "Setup", "Part 2: Practice", "First steps", "Layouts",
                        "Part 3: Review", "Summary"})
    chapters->Items()->Add(s);
  chapters->SetItemIndex(4);
  auto* many = Put<TListBox>(second, 530, 10, 190, 170);
  many->SetStyle(lbVirtual);
  many->OnData = TLBGetDataEvent::Func([](TWinControl*, int index, AnsiString& data) {
    // The index counts from zero, so row 0 reads Lesson 1 of 10000.
    data = "Lesson " + std::to_string(index + 1) + " of 10000";
  });
  many->SetCount(10000);
  // Row 4990 is at the top and the selected row, 4995, is five rows below it.
  many->SetTopIndex(4990);
  many->SetItemIndex(4995);
  // More tabs than fit: the line scrolls with its up-down.
  auto* languages = Put<TTabControl>(second, 330, 195, 390, 80);
  for (const char* s : {"English", "Chinese", "Japanese", "Korean", "French", "German", "Spanish", "Italian"})
    languages->Tabs()->Add(s);
  // Index 6 is Spanish, the seventh of the eight tabs.
  languages->SetTabIndex(6);
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "formdemo.png";
  // The headless presenter is created before the forms start, and it is pumped before each
  // screenshot is saved.
  auto presenter = display::CreateHeadlessPresenter();
  InitForms();
  Application->Initialize();
  Application->SetTitle("formdemo");
  TForm* form = nullptr;
  Application->CreateForm(form);
  TPageControl* pages = BuildGallery(form);
  form->Show();
  Application->ProcessMessages();
  // With two file names, the Controls page goes to argv[1]. Page index 2, Courses, is then shown
  // and the final picture goes to argv[2]. Only the last save decides the exit code.
  if (argc > 2) {
    // A second picture with the course page shown.
    presenter->Pump();
    display::SaveScreenshot(out);
    out = argv[2];
    pages->SetActivePageIndex(2);
    Application->ProcessMessages();
  }
  presenter->Pump();
  bool ok = display::SaveScreenshot(out);
  // The forms are shut down before the result is reported, on success and on failure alike.
  DoneForms();
  if (!ok) {
    std::fprintf(stderr, "formdemo: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("formdemo: wrote %s\n", out.c_str());
  return 0;
}
