// A whole form of the class library's components, every child handed to
// its painter by the choosing rules, drawn with a skin of shaded frames, and
// written as a picture (skin_painters.png, or SKIN_PAINTERS_SCREENSHOT).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/display/display.h"
#include "platform/gdi/surface.h"
#include "platform/controls/commctrl.h"
#include "platform/win/screen.h"
#include "skinpack/SkinPack.h"
#include "skin/VeneerSubClass.h"

namespace {

// Adds d to each channel and clamps to 0..255: Shade(RGB(190,200,215), 60) gives RGB(250,255,255).
COLORREF Shade(COLORREF c, int d) {
  auto ch = [&](int v) { return std::clamp(v + d, 0, 255); };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// Encodes the bitmap through SaveToStream and returns the bytes in the form that entries go into
// the archive.
std::string Save(TBitmap& b) {
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}

// Frames of rounded-looking shaded boxes: a dark outline, a light inner
// line and a vertical shade from light to the frame's colour.
std::string Boxes(const std::vector<COLORREF>& colours, int fw, int fh) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(fw * int(colours.size()), fh);
  TCanvas* c = b.Canvas();
  for (size_t k = 0; k < colours.size(); ++k) {
    // Frames sit side by side, frame k starting at k × fw, so an image of n colours is n × fw
    // wide.
    int x0 = int(k) * fw;
    for (int y = 0; y < fh; ++y) {
      // The shade runs from +40 on the top row to -20 on the bottom row. With fh 24, row 12 gets
      // 40 - 720 / 23 = 40 - 31 = 9. max(1, fh - 1) keeps fh 1 from dividing by zero.
      c->Pen()->SetColor(TColor(Shade(colours[k], 40 - 60 * y / std::max(1, fh - 1))));
      c->MoveTo(x0, y);
      c->LineTo(x0 + fw, y);
    }
    // FrameRect draws with the brush, so the outline is the frame colour darkened by 90, laid over
    // the edge rows.
    c->Brush()->SetColor(TColor(Shade(colours[k], -90)));
    c->FrameRect(RECT{x0, 0, x0 + fw, fh});
  }
  return Save(b);
}

// Glyph boxes for check boxes (kind 0) or radio buttons (kind 1): frames
// 1 off, 2 on, 3 off disabled, 4 on disabled, on magenta.
std::string Glyphs(int kind) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(13 * 4, 13);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(TColor(0xFF00FF));
  c->FillRect(RECT{0, 0, 52, 13});
  for (int k = 0; k < 4; ++k) {
    int x = k * 13;
    // For k from 0 to 3, odd k is on and k of 2 or more is disabled.
    bool on = k % 2 == 1, disabled = k >= 2;
    c->Pen()->SetColor(TColor(disabled ? RGB(150, 150, 150) : RGB(40, 70, 120)));
    c->Brush()->SetColor(TColor(disabled ? RGB(225, 225, 225) : RGB(250, 252, 255)));
    if (kind == 0) c->Rectangle(x, 0, x + 13, 13);
    else c->Ellipse(x, 0, x + 13, 13);
    if (on) {
      // The mark is inset 3 pixels, spanning 3 to 9 of the 13-pixel frame. Its pen matches its
      // brush, so it has no separate outline. RGB(30,110,200) is the colour the form checks look
      // for.
      c->Brush()->SetColor(TColor(disabled ? RGB(150, 150, 150) : RGB(30, 110, 200)));
      c->Pen()->SetColor(c->Brush()->Color());
      if (kind == 0) c->Rectangle(x + 3, 3, x + 10, 10);
      else c->Ellipse(x + 3, 3, x + 10, 10);
    }
  }
  return Save(b);
}

// The scroll-bar strip: 23 shaded boxes, the first 16 with their arrow
// (left, right, up, down; four frames each) in the glyph colour.
const COLORREF kArrowInk = RGB(20, 40, 90);
std::string ScrollStrip(COLORREF colour) {
  TMemoryStream in;
  // The 23 plain boxes are built with Boxes and loaded back into a bitmap, so the arrows can be
  // set pixel by pixel on top of them.
  std::string boxes = Boxes(std::vector<COLORREF>(23, colour), 16, 16);
  in.WriteBuffer(boxes.data(), int64_t(boxes.size()));
  in.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(&in);
  for (int k = 0; k < 16; ++k) {
    // dir = k / 4 picks one transform of the wedge for each group of four frames. Frame 9 has dir
    // 2, matches no branch, keeps the wedge as drawn and starts at x0 = 144.
    int dir = k / 4, x0 = k * 16;
    for (int i = 0; i < 4; ++i)
      for (int j = -i; j <= i; ++j) {
        // Row i spans x 8-i to 8+i at y 6+i, so the rows hold 1, 3, 5 and 7 pixels, 16 in each
        // frame.
        int x = 8 + j, y = 6 + i;  // a wedge pointing up
        if (dir == 0) std::swap(x, y), x = 16 - x;      // left
        else if (dir == 1) std::swap(x, y);             // right
        else if (dir == 3) y = 16 - y;                  // down
        b.Canvas()->SetPixel(x0 + x, y, TColor(kArrowInk));
      }
  }
  return Save(b);
}

// Pixels of the screen inside R (screen coordinates) within Tolerance of
// colour C on every channel.
int CountColour(const RECT& r, COLORREF c, int tolerance = 0) {
  // r is clipped to the surface, so a rectangle partly off screen counts only its visible pixels;
  // pixels are stored row by row at y × width + x.
  const gdi::Surface& screen = win::ComposeScreen();
  int n = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, screen.height); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, screen.width); ++x) {
      COLORREF p = gdi::ColorFromPixel(screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)]);
      // Each channel must be within tolerance. With tolerance 20, RGB(240,245,255) matches white
      // but RGB(230,255,255) does not.
      n += std::abs(int(GetRValue(p)) - int(GetRValue(c))) <= tolerance &&
           std::abs(int(GetGValue(p)) - int(GetGValue(c))) <= tolerance &&
           std::abs(int(GetBValue(p)) - int(GetBValue(c))) <= tolerance;
    }
  return n;
}

RECT ScreenRect(HWND h, RECT r) {
  // A null target maps from h's client coordinates to the screen, with the RECT taken as its two
  // corner points.
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Ini() {
  // Frame counts agree with the boxes each image is built with, such as Scrollbar's 23 and
  // ScrollStrip's 23, and UpDown.Vert's 8 and updown.bmp's 8. The Tabs colours are the inks the
  // tab checks look for.
  return "[TitlebarSkin]\r\nSkinName=Slate\r\n"
         "[Colours]\r\nButtonFace=222,228,236\r\nButtonShadow=120,132,150\r\nButtonText=20,30,50\r\n"
         "[Buttons]\r\nBitmap=buttons.bmp\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\nBottomHeight=3\r\n"
         "CheckButton=check.bmp\r\nCheckButtonFrame=4\r\nRadioButton=radio.bmp\r\nRadioButtonFrame=4\r\n"
         "PressedColour2=255,255,255\r\n"
         "[Progress]\r\nBitmap=progress.bmp\r\nFrame=2\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\nBottomHeight=3\r\n"
         "[Tabs]\r\nImage=tabs.bmp\r\nFrame=2\r\nBorder=pane.bmp\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\n"
         "MouseOverColour2=255,255,255\r\nNormalColour2=20,30,50\r\n"
         "[StatusBarEdges]\r\nImage=edges.bmp\r\nFrame=3\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
         "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
         "[Scrollbar]\r\nImage=scroll.bmp\r\nFrame=23\r\n"
         "[VertScroll]\r\nImage=vtrack.bmp\r\nFrame=4\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
         "[HorzScroll]\r\nImage=htrack.bmp\r\nFrame=4\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
         "[VertScrollThumb]\r\nImage=thumb.bmp\r\nFrame=3\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\nBottomHeight=3\r\n"
         "[HorzScrollThumb]\r\nImage=thumb.bmp\r\nFrame=3\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\nBottomHeight=3\r\n"
         "[UpDown.Vert]\r\nImage=updown.bmp\r\nFrame=8\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
         "[Track]\r\nImage=track.bmp\r\nLeftWidth=2\r\nRightWidth=2\r\n"
         "[Trackbar.ThumbHorz]\r\nImage=tthumb.bmp\r\nFrame=5\r\n";
}

std::string Packed() {
  const COLORREF blue = RGB(120, 160, 215), steel = RGB(190, 200, 215);
  std::vector<COLORREF> button = {steel, RGB(70, 110, 180), RGB(215, 215, 215), RGB(175, 200, 240), RGB(160, 185, 225)};
  // These entry names are the ones the Ini sections refer to, and the ini itself goes in last as
  // skin.ini.
  std::vector<skinpack::ArchiveEntry> e = {
      {"buttons.bmp", Boxes(button, 24, 24)},
      {"check.bmp", Glyphs(0)},
      {"radio.bmp", Glyphs(1)},
      {"progress.bmp", Boxes({RGB(235, 238, 242), RGB(90, 170, 90)}, 20, 14)},
      {"tabs.bmp", Boxes({steel, blue}, 24, 22)},
      {"pane.bmp", Boxes({RGB(236, 240, 246)}, 24, 24)},
      {"edges.bmp", Boxes({RGB(210, 216, 226), RGB(232, 236, 242), RGB(222, 228, 236)}, 12, 12)},
      {"combo.bmp", Boxes({steel, RGB(70, 110, 180), RGB(215, 215, 215), RGB(175, 200, 240)}, 18, 20)},
      {"scroll.bmp", ScrollStrip(steel)},
      {"vtrack.bmp", Boxes({RGB(232, 236, 242), RGB(232, 236, 242), RGB(225, 225, 225), RGB(232, 236, 242)}, 16, 16)},
      {"htrack.bmp", Boxes({RGB(232, 236, 242), RGB(232, 236, 242), RGB(225, 225, 225), RGB(232, 236, 242)}, 16, 16)},
      {"thumb.bmp", Boxes({blue, RGB(70, 110, 180), RGB(150, 185, 230)}, 16, 16)},
      {"updown.bmp", Boxes(std::vector<COLORREF>(8, steel), 16, 12)},
      {"track.bmp", Boxes({RGB(160, 170, 185)}, 20, 4)},
      {"tthumb.bmp", Boxes({blue, blue, blue, blue, blue}, 11, 20)},
      {"skin.ini", Ini()}};
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

template <class T>
T* Put(TWinControl* parent, TComponent* owner, int x, int y, int w, int h, const char* caption = nullptr) {
  // The owner frees the control, while the parent only shows it, which is why controls inside the
  // group and the panel still pass the form as owner.
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  // A caption is set only when one is given, so the other controls keep their default.
  if (caption) c->SetCaption(caption);
  return c;
}

}  // namespace

TEST(SkinnedForm, EveryComponentOfAFormIsDrawnByItsPainter) {
  win::ResetWindowSystem();
  InitForms();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption("Skinned components");
  form->SetBounds(40, 40, 640, 470);
  form->Show();
  TSkinData skin(nullptr);
  std::string packed = Packed();
  // The packed file is written into the skin component's own stream and LoadSkinFromStream reads
  // it from there.
  skin.SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  ASSERT_TRUE(skin.LoadSkinFromStream());
  // The background takes the skin's ButtonFace colour, which Ini gives as 222,228,236.
  form->SetColor(TColor(skin.Colour(scButtonFace)));

  Put<TButton>(form, form, 16, 16, 100, 30, "Default")->SetDefault(true);
  Put<TButton>(form, form, 124, 16, 100, 30, "Plain");
  Put<TButton>(form, form, 232, 16, 100, 30, "Disabled")->SetEnabled(false);
  auto* bit = Put<TBitBtn>(form, form, 340, 16, 110, 30);
  bit->SetKind(bkOK);
  auto* checked = Put<TCheckBox>(form, form, 16, 60, 120, 22, "Checked");
  checked->SetChecked(true);
  auto* unchecked = Put<TCheckBox>(form, form, 140, 60, 120, 22, "Unchecked");
  auto* radioOn = Put<TRadioButton>(form, form, 264, 60, 110, 22, "Radio on");
  radioOn->SetChecked(true);
  auto* group = Put<TGroupBox>(form, form, 16, 92, 220, 100, "Group");
  Put<TRadioButton>(group, form, 12, 24, 120, 22, "First")->SetChecked(true);
  Put<TRadioButton>(group, form, 12, 52, 120, 22, "Second");
  auto* panel = Put<TPanel>(form, form, 250, 92, 200, 100, "");
  Put<TEdit>(panel, form, 10, 10, 180, 24)->SetText("An edit on a panel");
  auto* combo = Put<TComboBox>(panel, form, 10, 44, 180, 24);
  combo->Items()->Add("Combo box");
  combo->SetItemIndex(0);
  auto* ud = Put<TUpDown>(panel, form, 10, 72, 18, 24);
  auto* list = Put<TListBox>(form, form, 16, 204, 150, 110);
  for (int i = 1; i <= 30; ++i) list->Items()->Add(AnsiString("List line ") + std::to_string(i));
  auto* memo = Put<TMemo>(form, form, 176, 204, 150, 110);
  memo->SetScrollBars(ssVertical);
  for (int i = 1; i <= 20; ++i) memo->Lines()->Add(AnsiString("Memo line ") + std::to_string(i));
  auto* pages = Put<TPageControl>(form, form, 340, 204, 280, 130);
  for (const char* name : {"Page one", "Page two"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(name);
    sheet->SetPageControl(pages);
  }
  Put<TLabel>(pages->Pages(0), form, 10, 10, 200, 20, "A label on a sheet");
  auto* progress = Put<TProgressBar>(form, form, 16, 326, 310, 18);
  progress->SetPosition(60);
  Put<TTrackBar>(form, form, 16, 352, 310, 36);
  Put<TScrollBar>(form, form, 340, 346, 280, 18);
  auto* status = Put<TStatusBar>(form, form, 0, 0, 0, 22);
  status->SetAlign(alBottom);
  for (const char* text : {"Ready", "Skinned", "Painters"}) {
    auto* p = status->Panels()->Add();
    p->SetText(text);
    p->SetWidth(150);
  }
  // Messages are processed first, so the controls exist as windows before the skinning pass walks
  // them.
  Application->ProcessMessages();

  TSkinPainterList painters(form->Handle());
  TSkinChildren children(&painters, &skin);
  // Each child of the form is handed to a painter in painters, chosen by the rules of
  // TSkinChildren.
  children.SkinVclChildren(form);
  Application->ProcessMessages();
  form->Invalidate();
  form->Update();
  // A full redraw of the form and all its children, erased first and painted at once, so the
  // composed screen shows the skinned look before any pixel is counted.
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();

  // Every windowed control of the form has its painter (the drawn scroll bars are the painters' own).
  TList order;
  form->GetTabOrderList(&order);
  int unpainted = 0;
  for (int i = 0; i < order.Count(); ++i) {
    auto* c = static_cast<TWinControl*>(order.Get(i));
    // Tab sheets are left out of the check as well as the painters' own scroll bars.
    if (c->Is<TWScrollbar>() || c->Is<TTabSheet>()) continue;
    if (!painters.FindControl(c)) {
      ADD_FAILURE() << c->ClassName() << " has no painter";
      ++unpainted;
    }
  }
  EXPECT_EQ(0, unpainted);

  // What the picture shows. Check and radio glyphs: the mark only when on.
  auto glyphCentre = [&](TControl* c) {
    // x 6 is the centre column of the mark, which spans pixels 3 to 9 of the glyph frame.
    POINT p = c->ClientToScreen(POINT{6, c->Height() / 2});
    // An exact match with tolerance 0 against the mark's enabled colour.
    return CountColour(RECT{p.x, p.y, p.x + 1, p.y + 1}, RGB(30, 110, 200)) == 1;
  };
  EXPECT_TRUE(glyphCentre(checked)) << "the checked box shows its mark";
  EXPECT_FALSE(glyphCentre(unchecked)) << "the unchecked box shows none";
  EXPECT_TRUE(glyphCentre(radioOn));
  // Every tab caption stands clear of its tab's edges.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RECT tab;
    // The tab rectangle comes back in the control's client coordinates and is mapped to the screen
    // on the next line.
    ASSERT_TRUE(SendMessageA(pages->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&tab)));
    RECT s = ScreenRect(pages->Handle(), tab);
    // The first tab's caption is looked for in white and the second in 20,30,50, the
    // MouseOverColour2 and NormalColour2 values of Ini's Tabs section.
    COLORREF ink = i == 0 ? RGB(255, 255, 255) : RGB(20, 30, 50);
    EXPECT_GT(CountColour(s, ink, 20), 10) << "the caption is drawn";
    // Strips 3 pixels wide inside each side edge, trimmed by 3 at the top and bottom, must hold no
    // caption ink; 3 is Ini's Tabs LeftWidth and RightWidth.
    EXPECT_EQ(0, CountColour(RECT{s.left, s.top + 3, s.left + 3, s.bottom - 3}, ink, 20)) << "clear of the left edge";
    EXPECT_EQ(0, CountColour(RECT{s.right - 3, s.top + 3, s.right, s.bottom - 3}, ink, 20)) << "clear of the right edge";
  }
  // Every drawn scroll bar shows an arrow in each of its two buttons.
  int bars = 0;
  // Only the direct children of the form and of the panel are scanned for drawn bars.
  std::vector<HWND> parents{form->Handle(), panel->Handle()};
  for (HWND parent : parents)
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      auto* bar = dynamic_cast<TWScrollbar*>(FindControl(w));
      // A bar is skipped when hidden by its own flag or when its window is not visible.
      if (!bar || !bar->IsVisible || !IsWindowVisible(w)) continue;
      ++bars;
      RECT r;
      GetWindowRect(bar->Handle(), &r);
      int b = bar->ButtonSize;
      // A non-zero Orientation puts the two ButtonSize buttons at the top and bottom; otherwise
      // they sit at the left and right ends.
      RECT first = bar->Orientation ? RECT{r.left, r.top, r.right, r.top + b} : RECT{r.left, r.top, r.left + b, r.bottom};
      RECT second = bar->Orientation ? RECT{r.left, r.bottom - b, r.right, r.bottom}
                                     : RECT{r.right - b, r.top, r.right, r.bottom};
      // More than 4 pixels of the exact arrow ink are needed, out of the 16 in each drawn wedge.
      EXPECT_GT(CountColour(first, kArrowInk), 4) << "first arrow of bar " << bars;
      EXPECT_GT(CountColour(second, kArrowInk), 4) << "second arrow of bar " << bars;
    }
  // At least 3 bars: the list box's, the memo's and the scroll-bar control's.
  EXPECT_GE(bars, 3) << "the list's and the memo's bars and the scroll-bar control";
  // The up-down shows an arrow in each half.
  RECT u;
  GetWindowRect(ud->Handle(), &u);
  // The up-down is split at its vertical middle, and each half must show more than 2 pixels of the
  // button-text colour.
  int mid = (u.top + u.bottom) / 2;
  EXPECT_GT(CountColour(RECT{u.left, u.top, u.right, mid}, ColorToRGB(clBtnText)), 2) << "the up arrow";
  EXPECT_GT(CountColour(RECT{u.left, mid, u.right, u.bottom}, ColorToRGB(clBtnText)), 2) << "the down arrow";
  // The progress bar: full frame up to its position, empty after it.
  POINT pf = progress->ClientToScreen(POINT{progress->Width() * 3 / 10, progress->Height() / 2});
  POINT pe = progress->ClientToScreen(POINT{progress->Width() * 9 / 10, progress->Height() / 2});
  const gdi::Surface& screen = win::ComposeScreen();
  auto at = [&](POINT p) { return gdi::ColorFromPixel(screen.pixels[size_t(p.y) * size_t(screen.width) + size_t(p.x)]); };
  // The filled frame is RGB(90,170,90) and the empty one is RGB(235,238,242). Shading adds the
  // same amount to every channel, so green stays 80 above red when filled and within 20 of it when
  // empty.
  EXPECT_GT(GetGValue(at(pf)), GetRValue(at(pf)) + 40) << "green where filled";
  EXPECT_LT(std::abs(int(GetGValue(at(pe))) - int(GetRValue(at(pe)))), 20) << "pale where empty";

  const char* path = std::getenv("SKIN_PAINTERS_SCREENSHOT");
  // An empty SKIN_PAINTERS_SCREENSHOT is treated like an unset one.
  EXPECT_TRUE(display::SaveScreenshot(path && *path ? path : "skin_painters.png"));
  // Painters are freed before the forms layer is shut down and the window system is reset.
  painters.FreeAll();
  DoneForms();
  win::ResetWindowSystem();
}

// The standard controls as plain child windows of a window of other code,
// handed to painters by window class and style (skin_windows.png, or
// SKIN_WINDOWS_SCREENSHOT).
TEST(SkinnedForm, PlainChildWindowsAreDrawnByTheirPainters) {
  win::ResetWindowSystem();
  TSkinData skin(nullptr);
  std::string packed = Packed();
  skin.SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  ASSERT_TRUE(skin.LoadSkinFromStream());
  // #32770 is the standard dialog class, so the host is a window made outside the class library.
  HWND host = CreateWindowExA(0, "#32770", "Plain windows", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 520, 300,
                              nullptr, nullptr, nullptr, nullptr);
  struct Child {
    const char* cls;
    const char* text;
    DWORD style;
    RECT r;
  };
  const Child kids[] = {
      {"BUTTON", "Push", BS_PUSHBUTTON, {16, 16, 116, 46}},
      {"BUTTON", "Default", BS_DEFPUSHBUTTON, {124, 16, 224, 46}},
      {"BUTTON", "Check", BS_AUTOCHECKBOX, {16, 60, 136, 82}},
      {"BUTTON", "Radio", BS_AUTORADIOBUTTON, {140, 60, 260, 82}},
      {"EDIT", "Plain edit", WS_BORDER, {16, 96, 216, 120}},
      {"COMBOBOX", "", CBS_DROPDOWNLIST, {16, 132, 216, 156}},
      {"SysTabControl32", "", 0, {240, 16, 500, 160}},
      {"SCROLLBAR", "", SBS_SIZEGRIP, {480, 240, 500, 260}},
  };
  // windows keeps the order of kids, so indices 2, 3, 5 and 6 are the check box, the radio button,
  // the combo box and the tab control.
  std::vector<HWND> windows;
  for (const Child& k : kids)
    windows.push_back(CreateWindowExA(0, k.cls, k.text, WS_CHILD | WS_VISIBLE | k.style, k.r.left, k.r.top,
                                      k.r.right - k.r.left, k.r.bottom - k.r.top, host, nullptr, nullptr, nullptr));
  // Only the check box is checked; the radio stays off, so its centre must show no mark.
  SendMessageA(windows[2], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(windows[5], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Drop-down list"));
  SendMessageA(windows[5], CB_SETCURSEL, 0, 0);
  for (const char* t : {"First", "Second"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(t);
    // Index 9 lies past the end, so each item is appended: First becomes tab 0 and Second tab 1.
    SendMessageA(windows[6], TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  TSkinPainterList painters(host);
  TSkinChildren children(&painters, &skin);
  // Painters are chosen here by window class and style, not by control type.
  children.SkinChildWindows(host);
  RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Each of the eight children, the size grip included, must have a painter.
  for (HWND w : windows) EXPECT_NE(nullptr, painters.FindWindow(w));
  // What the picture shows: the checked box's mark, the radio's empty
  // circle, and tab captions drawn clear of their tabs' edges.
  auto glyphCentre = [&](HWND h) {
    RECT c;
    GetClientRect(h, &c);
    // The same probe as in the form check: one pixel at x 6, halfway down the client area, mapped
    // to the screen.
    RECT s = ScreenRect(h, RECT{6, c.bottom / 2, 7, c.bottom / 2 + 1});
    return CountColour(s, RGB(30, 110, 200)) == 1;
  };
  EXPECT_TRUE(glyphCentre(windows[2]));
  EXPECT_FALSE(glyphCentre(windows[3]));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RECT tab;
    ASSERT_TRUE(SendMessageA(windows[6], TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&tab)));
    RECT s = ScreenRect(windows[6], tab);
    // The inks are the same Tabs colours the form check uses, first tab white and second 20,30,50.
    COLORREF ink = i == 0 ? RGB(255, 255, 255) : RGB(20, 30, 50);
    EXPECT_GT(CountColour(s, ink, 20), 10) << "the caption is drawn";
    EXPECT_EQ(0, CountColour(RECT{s.left, s.top + 3, s.left + 3, s.bottom - 3}, ink, 20)) << "clear of the left edge";
    EXPECT_EQ(0, CountColour(RECT{s.right - 3, s.top + 3, s.right, s.bottom - 3}, ink, 20)) << "clear of the right edge";
  }
  const char* path = std::getenv("SKIN_WINDOWS_SCREENSHOT");
  // An empty SKIN_WINDOWS_SCREENSHOT falls back to skin_windows.png.
  EXPECT_TRUE(display::SaveScreenshot(path && *path ? path : "skin_windows.png"));
  painters.FreeAll();
  // The host is destroyed only after its painters are freed.
  DestroyWindow(host);
  win::ResetWindowSystem();
}
