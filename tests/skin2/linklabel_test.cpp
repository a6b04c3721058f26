// The skinned link label on a form: colours, underline, hover, the disabled
// look, clicks handing the address to the shell, and a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/display.h"
#include "skin2/SkinCtrls.h"
#include "skin_fixture.h"
#include "ui_fixture.h"

using namespace skintest;

namespace {

// Text is drawn with smoothed edges: a pixel counts as ink of a colour when
// its hue clearly leans that way (or, for grey and white, when it is neutral).
using InkTest = bool (*)(COLORREF);
// Green needs the green channel above 60 and more than 40 above both red and blue, which are
// looser limits than Red and Blue use. For example (R50, G100, B40) counts, but (R70, G100, B40)
// does not, because 100 is not above 70 + 40.
bool Green(COLORREF c) { return GetGValue(c) > 60 && GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; }
bool Red(COLORREF c) { return GetRValue(c) > 120 && GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
bool Blue(COLORREF c) { return GetBValue(c) > 120 && GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) > GetGValue(c) + 60; }
// A pixel is neutral when its three channels differ by less than 16 and its red lies in [lo, hi].
// Checking only red is enough, because the other channels are then within 15 of it. For example
// (130, 140, 135) has a spread of 10 and red 130, so it is a Shadow pixel.
bool Neutral(COLORREF c, int lo, int hi) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  return std::max({r, g, b}) - std::min({r, g, b}) < 16 && r >= lo && r <= hi;
}
// The grey band 100..160 and the white band 225..255 do not overlap, so no pixel counts as both.
bool Shadow(COLORREF c) { return Neutral(c, 100, 160); }
bool White(COLORREF c) { return Neutral(c, 225, 255); }

// Builds the required sections (all empty), a [SKINCONTROLS] list with one name:kind entry (by
// default a stdlabel element named stdlabel), and then the given keys under [stdlabel], which is
// the label's SkinDataName.
std::string SkinIni(const char* stdlabelSection, const char* controls = "0=stdlabel:stdlabel\r\n") {
  return std::string("[VERSION]\r\n[PICTURES]\r\n[FORMINFO]\r\n[SKINOBJECTS]\r\n[SKINCONTROLS]\r\ncount=1\r\n") +
         controls + "[stdlabel]\r\n" + stdlabelSection;
}

// Totals for one ink test over a whole picture.
struct Ink {
  int count = 0;      // pixels of the colour
  int widestRow = 0;  // the longest run of the colour in one row (an underline)
};

// A run grows along a row while pixels match and resets on any miss; it never carries over to the
// next row. For example the row G G x G G G gives count 5 and widestRow 3. Glyph strokes make
// short runs, while an underline under the caption makes a long one, which is why the tests use
// thresholds of 60 and 40.
Ink InkOf(const std::vector<std::vector<COLORREF>>& px, InkTest test) {
  Ink ink;
  for (auto& row : px) {
    int run = 0;
    for (COLORREF p : row) {
      if (test(p)) {
        ++ink.count;
        ink.widestRow = std::max(ink.widestRow, ++run);
      } else {
        run = 0;
      }
    }
  }
  return ink;
}

class LinkLabel : public SkinFormTest {
 protected:
  // The white form gives a neutral background that none of the colour tests match.
  void SetUp() override {
    SkinFormTest::SetUp();
    form->SetColor(clWhite);
    label = new TskSkinLinkLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    // AutoSize is off so the bounds stay 360 x 40 whatever the caption, and the 28-high font makes
    // enough glyph pixels for counts above 40.
    label->SetBounds(20, 20, 360, 40);
    label->SetCaption("Open the course site");
    label->DefaultFont()->SetHeight(28);
    opened.clear();
    // Clicks are recorded as (verb, target) pairs instead of reaching the shell. The handler
    // returned here is kept so TearDown can put it back for later tests.
    previous = SetShellOpenHandler([this](const AnsiString& verb, const AnsiString& target) {
      opened.push_back({verb, target});
    });
    support::Pump();
  }
  void TearDown() override {
    SetShellOpenHandler(previous);
    SkinFormTest::TearDown();
  }
  // The form owns the skin data and the stored skin. The five empty records store no pictures.
  // Handing the packed skin to the data loads it, and only then is the label bound to it.
  void UseSkin(const std::string& ini) {
    data = new TskSkinData(form);
    stored = new TskCompressedStoredSkin(form);
    StoredSkin s;
    s.records = {"", "", "", "", ""};
    s.ini = ini;
    s.Into(stored);
    data->SetCompressedStoredSkin(stored);
    label->SetSkinData(data);
  }
  TskSkinLinkLabel* label = nullptr;
  TskSkinData* data = nullptr;
  TskCompressedStoredSkin* stored = nullptr;
  std::vector<std::pair<AnsiString, AnsiString>> opened;
  TShellOpenHandler previous;
};

// A fresh label, apart from the one built in SetUp, shows the constructor's defaults before any
// parent or skin is set.
TEST_F(LinkLabel, CreationSettings) {
  label = new TskSkinLinkLabel(form);
  EXPECT_TRUE(label->UseSkinFont());
  EXPECT_EQ(label->DefaultActiveFontColor(), clBlue);
  EXPECT_EQ(label->DefaultFont()->Name(), rtl::WideToAnsi(u"宋体"));
  EXPECT_EQ(label->DefaultFont()->Height(), 14);
  EXPECT_TRUE(label->DefaultFont()->Style() == TFontStyles{fsUnderline});
  EXPECT_EQ(label->SkinDataName(), "stdlabel");
  EXPECT_EQ(label->Cursor(), crHandPoint);
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->SkinData(), nullptr);
}

// Without a skin the default font's own colour is drawn. While the mouse is inside, the active
// colour (blue by default) takes the place of that colour entirely, and leaving brings it back.
TEST_F(LinkLabel, WithoutSkinUnderlinedDefaultFontBlueUnderTheMouse) {
  label->DefaultFont()->SetColor(clGreen);
  auto px = Pixels(label);
  Ink green = InkOf(px, Green);
  EXPECT_GT(green.count, 40);
  EXPECT_GT(green.widestRow, 60);  // the underline
  EXPECT_EQ(InkOf(px, Blue).count, 0);

  support::MouseTo(label, 5, 5);
  EXPECT_TRUE(label->MouseInside());
  px = Pixels(label);
  EXPECT_GT(InkOf(px, Blue).widestRow, 60);
  EXPECT_EQ(InkOf(px, Green).count, 0);

  // (5, 200) lies on the form well below the label's 20..60 band, so the label gets a mouse leave.
  support::MouseTo(form, 5, 200);
  EXPECT_FALSE(label->MouseInside());
  px = Pixels(label);
  EXPECT_GT(InkOf(px, Green).count, 40);
  EXPECT_EQ(InkOf(px, Blue).count, 0);
}

// Index 0 shows the stdlabel entry was found. The skin's fontcolor and activefontcolor then
// override the default font colour in both states.
TEST_F(LinkLabel, SkinColoursAndHoverColour) {
  UseSkin(SkinIni("fontcolor=32768\r\nactivefontcolor=255\r\nfontheight=28\r\n"));
  EXPECT_EQ(label->SkinControlIndex(), 0);
  auto px = Pixels(label);
  EXPECT_GT(InkOf(px, Green).widestRow, 60);
  support::MouseTo(label, 5, 5);
  px = Pixels(label);
  EXPECT_GT(InkOf(px, Red).widestRow, 60);
  EXPECT_EQ(InkOf(px, Green).count, 0);
}

// With the skin font off, size and style come from the label's own Font: there is no underline, so
// the widest run stays short. The colour still comes from the skin, so the own blue never shows.
TEST_F(LinkLabel, OwnFontWithoutUnderlineInSkinColours) {
  UseSkin(SkinIni("fontcolor=32768\r\nactivefontcolor=255\r\n"));
  label->SetUseSkinFont(false);
  label->Font()->SetHeight(28);
  label->Font()->SetStyle({});
  label->Font()->SetColor(clBlue);
  auto px = Pixels(label);
  Ink green = InkOf(px, Green);
  EXPECT_GT(green.count, 40);
  EXPECT_LT(green.widestRow, 40);  // no underline
  EXPECT_EQ(InkOf(px, Blue).count, 0);
}

// A maroon form lets both the grey shadow and the white highlight stand out from the background.
// Blue must stay absent even under the mouse. Streaming `over` tells which pass failed.
TEST_F(LinkLabel, DisabledShowsHighlightAndShadowWhateverTheMouse) {
  form->SetColor(clMaroon);
  label->SetEnabled(false);
  for (bool over : {false, true}) {
    if (over) support::MouseTo(label, 5, 5);
    auto px = Pixels(label);
    EXPECT_GT(InkOf(px, Shadow).count, 40) << over;
    EXPECT_GT(InkOf(px, White).count, 0) << over;
    EXPECT_EQ(InkOf(px, Blue).count, 0) << over;
  }
}

// Here the entry named stdlabel has the kind label, so the lookup gives -1. The label then keeps
// its default red font and ignores the section's green.
TEST_F(LinkLabel, ElementOfAnotherKindLeavesTheLabelUnskinned) {
  UseSkin(SkinIni("fontcolor=32768\r\nfontheight=28\r\n", "0=stdlabel:label\r\n"));
  label->DefaultFont()->SetColor(clRed);
  auto px = Pixels(label);
  EXPECT_EQ(label->SkinControlIndex(), -1);
  EXPECT_GT(InkOf(px, Red).count, 40);
  EXPECT_EQ(InkOf(px, Green).count, 0);
}

// A later load shows only after the label repaints. Deleting the data component clears the label's
// reference, and the default colour returns at the next paint.
TEST_F(LinkLabel, SkinLoadedLaterTakesEffectAtTheNextPaintAndGoesWithItsComponent) {
  data = new TskSkinData(form);
  label->SetSkinData(data);  // still empty
  label->DefaultFont()->SetColor(clRed);
  EXPECT_GT(InkOf(Pixels(label), Red).count, 40);
  stored = new TskCompressedStoredSkin(form);
  StoredSkin s;
  s.records = {"", "", "", "", ""};
  s.ini = SkinIni("fontcolor=32768\r\nfontheight=28\r\n");
  s.Into(stored);
  data->SetCompressedStoredSkin(stored);
  label->Invalidate();
  EXPECT_GT(InkOf(Pixels(label), Green).count, 40);
  delete data;
  EXPECT_EQ(label->SkinData(), nullptr);
  label->Invalidate();
  EXPECT_GT(InkOf(Pixels(label), Red).count, 40);
}

// One click both fires OnClick and passes the verb "open" with the URL to the shell handler.
TEST_F(LinkLabel, ClickFiresOnClickAndHandsTheAddressOver) {
  int clicks = 0;
  label->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
  label->SetURL("http://127.0.0.1:8080/course?id=7");
  support::ClickAt(label, 10, 10);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "open");
  EXPECT_EQ(opened[0].second, "http://127.0.0.1:8080/course?id=7");

  // With no URL the click still reaches OnClick, but nothing is handed to the shell.
  label->SetURL("");
  support::ClickAt(label, 40, 10);  // apart from the first: no double click
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(opened.size(), 1u);  // nothing to open
}

// While designing, CM_MOUSEENTER leaves MouseInside false. Outside design mode, enter and leave
// toggle it.
TEST_F(LinkLabel, DesignerNeverChangesTheHoverState) {
  label->SetDesigning(true);
  label->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(label->MouseInside());
  label->SetDesigning(false);
  label->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(label->MouseInside());
  label->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(label->MouseInside());
}

// With AutoSize on, even an empty caption gives a positive width. The height is at least the 14 of
// the default link font.
TEST_F(LinkLabel, AutoSizeMeasuresWithTheLinkFont) {
  label->SetAutoSize(true);
  label->SetCaption("");
  EXPECT_GT(label->Width(), 0);
  label->SetCaption("A longer address text");
  int w = label->Width();
  EXPECT_GT(w, 80);
  EXPECT_GE(label->Height(), 14);
}

// A form with link labels in each state, written as a PNG for a person to
// look at (SKIN2_SCREENSHOT names the file; the default is beside the tests).
TEST_F(LinkLabel, Screenshot) {
  // The first label is unskinned, the second bound to the skin, the third bound to the same skin
  // and hovered, and the fourth disabled with no skin. Only the hovered one is checked for pixels,
  // and its ink must be the skin's active red.
  form->SetCaption("Link labels");
  label->SetCaption("Default link (no skin)");
  label->DefaultFont()->SetHeight(14);
  auto* skinned = new TskSkinLinkLabel(form);
  skinned->SetParent(form);
  skinned->SetBounds(20, 60, 300, 24);
  skinned->SetAutoSize(false);
  skinned->SetCaption(rtl::WideToAnsi(u"皮肤链接 Skinned link"));
  data = new TskSkinData(form);
  stored = new TskCompressedStoredSkin(form);
  StoredSkin s;
  s.records = {"", "", "", "", ""};
  s.ini = SkinIni("fontcolor=32768\r\nactivefontcolor=255\r\nfontheight=20\r\nfontstyle=fsbold\r\n");
  s.Into(stored);
  data->SetCompressedStoredSkin(stored);
  skinned->SetSkinData(data);
  auto* hovered = new TskSkinLinkLabel(form);
  hovered->SetParent(form);
  hovered->SetBounds(20, 100, 300, 24);
  hovered->SetAutoSize(false);
  hovered->SetSkinData(data);
  hovered->SetCaption("Skinned link under the mouse");
  auto* disabled = new TskSkinLinkLabel(form);
  disabled->SetParent(form);
  disabled->SetBounds(20, 140, 300, 24);
  disabled->SetAutoSize(false);
  disabled->SetCaption("Disabled link");
  disabled->SetEnabled(false);
  support::MouseTo(hovered, 5, 5);
  auto px = Pixels(hovered);
  EXPECT_GT(InkOf(px, Red).count, 40);
  // An unset or empty variable falls back to the default file name.
  const char* path = std::getenv("SKIN2_SCREENSHOT");
  EXPECT_TRUE(display::SaveScreenshot(path && *path ? path : "skin2_linklabel.png"));
}

}  // namespace
