// Glyphs of speed and bit buttons: the colour left out, where layout and
// margin put them, the image of each state, the greyed look of a disabled
// button without an image of its own, and the standard kinds' pictures.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/Buttons.h"
#include "support/form_test.h"

namespace {

// A glyph of n square cells of size s; cell i gets fill colours[i] with a
// frame of the ground colour (which is also the bottom-left pixel).
TBitmap* MakeGlyph(int s, std::vector<TColor> colours, TColor ground, int frame = 3) {
  auto* b = new TBitmap();
  b->SetPixelFormat(pf32bit);
  b->SetSize(s * int(colours.size()), s);
  b->Canvas()->Brush()->SetColor(ground);
  b->Canvas()->FillRect(RECT{0, 0, b->Width(), s});
  for (size_t i = 0; i < colours.size(); ++i) {
    b->Canvas()->Brush()->SetColor(colours[i]);
    int x = int(i) * s;
    b->Canvas()->FillRect(RECT{x + frame, frame, x + s - frame, s - frame});
  }
  return b;
}

class GlyphButtonsTest : public support::FormTest {
 protected:
  COLORREF Face() { return ColorToRGB(clBtnFace); }
  // Whether any pixel of c's client rectangle r has the colour.
  bool Finds(TControl* c, RECT r, COLORREF colour) {
    return Finds(c, r, [colour](COLORREF p) { return p == colour; });
  }
  // Whether r holds text: a dark grey pixel.
  bool FindsText(TControl* c, RECT r) {
    return Finds(c, r, [](COLORREF p) { return GetRValue(p) < 110 && GetGValue(p) < 110 && GetBValue(p) < 110; });
  }
  bool Finds(TControl* c, RECT r, const std::function<bool(COLORREF)>& match) {
    At(c, 0, 0);
    const gdi::Surface& screen = win::ComposeScreen();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        POINT p = c->ClientToScreen(POINT{x, y});
        if (match(support::ColorOf(screen, p.x, p.y))) return true;
      }
    return false;
  }
  TSpeedButton* MakeSpeed(int x, int y, int w, int h) {
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(x, y, w, h);
    return b;
  }
};

TEST_F(GlyphButtonsTest, TheBottomLeftColourIsLeftOutWhereverItIs) {
  struct Case { TColor ground, fill; };
  for (Case c : {Case{clLime, clRed}, Case{clRed, clBlue}, Case{clWhite, clBlack}}) {
    TSpeedButton* b = MakeSpeed(10, 10, 40, 40);
    std::unique_ptr<TBitmap> g(MakeGlyph(16, {c.fill}, c.ground));
    b->SetGlyph(g.get());
    // 40 x 40 with a one-pixel edge: the glyph sits centred at (12, 12).
    EXPECT_EQ(At(b, 20, 20), ColorToRGB(c.fill));
    EXPECT_EQ(At(b, 13, 13), Face()) << "the ground shows through";
    EXPECT_EQ(At(b, 12 + 15, 12 + 15), Face());
    b->Free();
  }
  // Only the bottom-left pixel counts: a differently coloured top-left corner stays.
  TSpeedButton* b = MakeSpeed(10, 10, 40, 40);
  std::unique_ptr<TBitmap> g(MakeGlyph(16, {clRed}, clLime));
  g->Canvas()->SetPixel(0, 0, clBlue);
  b->SetGlyph(g.get());
  EXPECT_EQ(At(b, 12, 12), RGB(0, 0, 255));
  EXPECT_EQ(At(b, 12, 12 + 15), Face());
}

TEST_F(GlyphButtonsTest, LayoutAndMarginPlaceGlyphAndCaption) {
  struct Case {
    TButtonLayout layout;
    POINT glyphCentre;   // 100 x 60 button, 16 x 16 glyph, margin 5
    POINT outside;       // a point on the margin side, just off the glyph
    RECT textSide, otherSide;
  };
  const Case cases[] = {
      {blGlyphLeft, {1 + 5 + 8, 30}, {1 + 3, 30}, {30, 10, 98, 50}, {2, 2, 5, 58}},
      {blGlyphRight, {99 - 5 - 8, 30}, {99 - 3, 30}, {2, 10, 70, 50}, {95, 2, 98, 58}},
      {blGlyphTop, {50, 1 + 5 + 8}, {50, 1 + 3}, {10, 24, 90, 58}, {2, 2, 98, 5}},
      {blGlyphBottom, {50, 59 - 5 - 8}, {50, 59 - 3}, {10, 2, 90, 36}, {2, 55, 98, 58}},
  };
  std::unique_ptr<TBitmap> g(MakeGlyph(16, {clRed}, clLime, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TSpeedButton* b = MakeSpeed(10, 10, 100, 60);
    b->SetGlyph(g.get());
    b->SetCaption("Go");
    b->SetLayout(c.layout);
    b->SetMargin(5);
    EXPECT_EQ(At(b, c.glyphCentre.x, c.glyphCentre.y), RGB(255, 0, 0));
    EXPECT_EQ(At(b, c.outside.x, c.outside.y), Face());
    EXPECT_TRUE(FindsText(b, c.textSide)) << "caption beside the glyph";
    EXPECT_FALSE(FindsText(b, c.otherSide));
    b->Free();
  }
  // Spacing keeps the caption that far from the glyph.
  {
    TSpeedButton* b = MakeSpeed(10, 10, 100, 60);
    b->SetGlyph(g.get());
    b->SetCaption("Go");
    b->SetMargin(5);
    b->SetSpacing(30);
    // Glyph at 6..22: nothing but face up to 52, the caption after it.
    EXPECT_FALSE(FindsText(b, RECT{23, 10, 52, 50}));
    EXPECT_TRUE(FindsText(b, RECT{52, 10, 98, 50}));
    b->Free();
  }
  // Margin -1 centres glyph and caption together; without a caption the glyph alone.
  TSpeedButton* b = MakeSpeed(10, 10, 100, 60);
  b->SetGlyph(g.get());
  EXPECT_EQ(At(b, 50, 30), RGB(255, 0, 0));
  b->SetCaption("Go");
  EXPECT_EQ(At(b, 50, 30), Face()) << "the glyph moved left of the centre";
  EXPECT_TRUE(FindsText(b, RECT{50, 20, 70, 40}));
}

TEST_F(GlyphButtonsTest, EachStateShowsItsImage) {
  TSpeedButton* b = MakeSpeed(10, 10, 40, 40);
  b->SetGroupIndex(3);
  std::unique_ptr<TBitmap> g(MakeGlyph(16, {clRed, clLime, clBlue, clYellow}, clFuchsia));
  b->SetGlyph(g.get());
  EXPECT_EQ(b->NumGlyphs(), 4) << "a strip of square images counts them";
  auto centre = [&] { return At(b, 20 + (b->State() == bsUp || b->State() == bsDisabled ? 0 : 1), 20); };
  EXPECT_EQ(centre(), RGB(255, 0, 0));
  POINT p = b->ClientToScreen(POINT{20, 20});
  win::InjectMouseMove(p.x, p.y);
  win::InjectMouseButton(0, true);
  Pump();
  EXPECT_EQ(b->State(), bsDown);
  EXPECT_EQ(centre(), RGB(0, 0, 255)) << "clicked";
  win::InjectMouseButton(0, false);
  Pump();
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(centre(), RGB(255, 255, 0)) << "down";
  b->SetEnabled(false);
  EXPECT_EQ(centre(), RGB(0, 255, 0)) << "disabled";
  // One image: clicked and down fall back to the up image.
  b->SetEnabled(true);
  std::unique_ptr<TBitmap> one(MakeGlyph(16, {clRed}, clFuchsia));
  b->SetGlyph(one.get());
  EXPECT_EQ(b->NumGlyphs(), 1);
  EXPECT_EQ(At(b, 21, 21), RGB(255, 0, 0));
}

TEST_F(GlyphButtonsTest, DisabledWithoutItsOwnImageIsEmbossedFromTheDarkPixels) {
  // Left half black, right half white, on a lime ground.
  auto* g = new TBitmap();
  std::unique_ptr<TBitmap> hold(g);
  g->SetPixelFormat(pf32bit);
  g->SetSize(16, 16);
  g->Canvas()->Brush()->SetColor(clLime);
  g->Canvas()->FillRect(RECT{0, 0, 16, 16});
  g->Canvas()->Brush()->SetColor(clBlack);
  g->Canvas()->FillRect(RECT{2, 2, 8, 14});
  g->Canvas()->Brush()->SetColor(clWhite);
  g->Canvas()->FillRect(RECT{8, 2, 14, 14});
  for (bool speed : {true, false}) {
    SCOPED_TRACE(speed ? "speed button" : "bit button");
    TControl* b;
    POINT origin;  // where the glyph lands
    if (speed) {
      auto* s = MakeSpeed(10, 10, 40, 40);
      s->SetGlyph(g);
      b = s;
      origin = POINT{12, 12};
    } else {
      auto* bb = new TBitBtn(form);
      bb->SetParent(form);
      bb->SetBounds(10, 10, 40, 40);
      bb->SetGlyph(g);
      b = bb;
      origin = POINT{12, 12};
    }
    EXPECT_EQ(At(b, origin.x + 4, origin.y + 8), RGB(0, 0, 0));
    EXPECT_EQ(At(b, origin.x + 10, origin.y + 8), RGB(255, 255, 255));
    b->SetEnabled(false);
    EXPECT_EQ(At(b, origin.x + 4, origin.y + 8), ColorToRGB(clBtnShadow)) << "dark: shadow";
    EXPECT_EQ(At(b, origin.x + 11, origin.y + 8), Face()) << "light: gone";
    EXPECT_EQ(At(b, origin.x + 8, origin.y + 14), ColorToRGB(clBtnHighlight)) << "highlight below and right";
    b->Free();
  }
}

TEST_F(GlyphButtonsTest, StandardKindsBringTheirPictures) {
  struct Case { TBitBtnKind kind; COLORREF colour; };
  const COLORREF green = RGB(0, 128, 0), red = RGB(192, 0, 0), blue = RGB(0, 0, 128);
  for (Case c : {Case{bkOK, green}, Case{bkYes, green}, Case{bkAll, green}, Case{bkRetry, green},
                 Case{bkCancel, red}, Case{bkNo, red}, Case{bkAbort, red}, Case{bkHelp, blue}, Case{bkIgnore, blue}}) {
    SCOPED_TRACE(c.kind);
    auto* b = new TBitBtn(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 100, 30);
    b->SetKind(c.kind);
    ASSERT_FALSE(b->Glyph()->Empty());
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph()->Canvas()->Pixel(0, 17), clOlive);
    EXPECT_TRUE(Finds(b, RECT{0, 0, 100, 30}, c.colour));
    EXPECT_FALSE(Finds(b, RECT{0, 0, 100, 30}, ColorToRGB(clOlive))) << "the ground is left out";
    b->SetEnabled(false);
    EXPECT_FALSE(Finds(b, RECT{0, 0, 100, 30}, c.colour)) << "the disabled image is grey";
    b->Free();
  }
  // A glyph of the program's own makes the button custom; custom drops a standard glyph.
  TBitBtn b(form);
  b.SetKind(bkOK);
  std::unique_ptr<TBitmap> mine(MakeGlyph(16, {clRed}, clLime));
  b.SetGlyph(mine.get());
  EXPECT_EQ(b.Kind(), bkCustom);
  EXPECT_EQ(b.Glyph()->Width(), 16);
  EXPECT_EQ(b.Caption(), "OK");
  b.SetKind(bkCancel);
  b.SetKind(bkCustom);
  EXPECT_TRUE(b.Glyph()->Empty());
}

TEST_F(GlyphButtonsTest, FlatButtonsShowTheirEdgeOnlyUnderTheMouse) {
  TSpeedButton* flat = MakeSpeed(10, 10, 30, 30);
  flat->SetFlat(true);
  TSpeedButton* raised = MakeSpeed(60, 10, 30, 30);
  win::InjectMouseMove(400, 350);
  Pump();
  EXPECT_EQ(At(flat, 0, 0), Face());
  EXPECT_NE(At(raised, 1, 1), Face());
  POINT p = flat->ClientToScreen(POINT{15, 15});
  win::InjectMouseMove(p.x, p.y);
  Pump();
  EXPECT_NE(At(flat, 0, 0), Face());
  win::InjectMouseMove(400, 350);
  Pump();
  EXPECT_EQ(At(flat, 0, 0), Face());
}

TEST_F(GlyphButtonsTest, AllowAllUpIsSharedByTheGroup) {
  std::vector<TSpeedButton*> group;
  for (int i = 0; i < 3; ++i) {
    TSpeedButton* b = MakeSpeed(10 + 30 * i, 10, 25, 25);
    b->SetGroupIndex(7);
    group.push_back(b);
  }
  TSpeedButton* other = MakeSpeed(200, 10, 25, 25);
  other->SetGroupIndex(8);
  group[0]->SetAllowAllUp(true);
  EXPECT_TRUE(group[2]->AllowAllUp());
  EXPECT_FALSE(other->AllowAllUp());
  ClickAt(group[1], 5, 5);
  EXPECT_TRUE(group[1]->Down());
  ClickAt(group[1], 5, 5);
  EXPECT_FALSE(group[1]->Down()) << "the whole group may be up";
}

}  // namespace
