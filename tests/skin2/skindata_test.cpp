// The skin data component: loading compressed stored skins, the picture
// layouts, the skin ini's sections and the design-time packers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "skin2/SKUtils.h"
#include "skin2/SkinData.h"
#include "skin_fixture.h"

using namespace skintest;

namespace {

// Both components belong to a plain owner and are freed with it. Load writes the packed skin and
// calls the loader directly. LoadIni stores five absent pictures, so only the ini matters.
class SkinDataTest : public ::testing::Test {
 protected:
  TComponent owner{nullptr};
  TskSkinData* data = new TskSkinData(&owner);
  TskCompressedStoredSkin* stored = new TskCompressedStoredSkin(&owner);

  void Load(const StoredSkin& s) {
    s.Into(stored);
    data->LoadFromCompressedStoredSkin(stored);
  }
  void LoadIni(const std::string& ini) {
    StoredSkin s;
    s.records = {"", "", "", "", ""};
    s.ini = ini;
    Load(s);
  }
};

// ---------------------------------------------------------------- picture layouts

struct LayoutCase {
  int32_t format;
  // Each non-empty record is written as a 0 flag followed by its BMP bytes; an empty one is a
  // single 1 flag.
  std::vector<std::string> records;  // by stream order; "" = flag 1
  // Expected widths of picture, inactive, mask, roll-up, roll-up mask (0 = empty).
  int widths[5];
};

// Runs the test once for each LayoutCase listed below.
class Layouts : public SkinDataTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each format assigns records to pictures in its own order. The two numbered pictures, 7 and 8
// wide, become ActivePictures in stream order. The pixel check shows their content was read, not
// just their size.
TEST_P(Layouts, RecordsFillTheirPictures) {
  const LayoutCase& c = GetParam();
  StoredSkin s;
  s.format = c.format;
  s.records = c.records;
  s.numbered = {Bmp(7, 3, clRed), Bmp(8, 3, clLime)};
  s.ini = MinimalIni();
  Load(s);
  ASSERT_FALSE(data->Empty);
  TBitmap* pics[5] = {data->Picture, data->InactivePicture, data->Mask, data->RollUpPicture, data->RollUpMask};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pics[i]->Empty(), c.widths[i] == 0) << i;
    if (c.widths[i]) {
      EXPECT_EQ(pics[i]->Width(), c.widths[i]) << i;
    }
  }
  ASSERT_EQ(data->ActivePictures.size(), 2u);
  EXPECT_EQ(data->ActivePictures[0]->Width(), 7);
  EXPECT_EQ(data->ActivePictures[1]->Width(), 8);
  EXPECT_EQ(ColorToRGB(data->ActivePictures[1]->Canvas()->Pixel(1, 1)), ColorToRGB(clLime));
  EXPECT_EQ(data->SkinName, "Test");
}

// Formats 0 and -3 read picture and mask. Format 1 reads picture, mask, roll-up and roll-up mask.
// Format 2 adds the inactive picture second. Format 3 reads picture, inactive and mask. For
// example in the first format 2 case the second record, 14 wide, ends up in InactivePicture.
INSTANTIATE_TEST_SUITE_P(
    Formats, Layouts,
    ::testing::Values(
        LayoutCase{0, {Bmp(10, 2, clRed), Bmp(11, 2, clBlack)}, {10, 0, 11, 0, 0}},
        LayoutCase{-3, {Bmp(10, 2, clRed), Bmp(11, 2, clBlack)}, {10, 0, 11, 0, 0}},
        LayoutCase{1, {Bmp(10, 2, clRed), Bmp(11, 2, clBlack), Bmp(12, 2, clBlue), Bmp(13, 2, clWhite)},
                   {10, 0, 11, 12, 13}},
        LayoutCase{2,
                   {Bmp(10, 2, clRed), Bmp(14, 2, clGray), Bmp(11, 2, clBlack), Bmp(12, 2, clBlue),
                    Bmp(13, 2, clWhite)},
                   {10, 14, 11, 12, 13}},
        LayoutCase{3, {Bmp(10, 2, clRed), Bmp(14, 2, clGray), Bmp(11, 2, clBlack)}, {10, 14, 11, 0, 0}},
        // An absent mask: the next record starts right after its flag.
        LayoutCase{2, {Bmp(10, 2, clRed), Bmp(14, 2, clGray), "", Bmp(12, 2, clBlue), ""}, {10, 14, 0, 12, 0}},
        LayoutCase{2, {"", "", "", "", ""}, {0, 0, 0, 0, 0}}));

// A skin is loaded first so the test can show that format 4 clears it rather than leaving it in
// place.
TEST_F(SkinDataTest, LaterFormatsAreIgnoredAndLeaveTheSkinEmpty) {
  LoadIni(MinimalIni());
  ASSERT_FALSE(data->Empty);
  StoredSkin s;
  s.format = 4;
  s.records = {Bmp(3, 3, clRed)};
  s.ini = MinimalIni();
  Load(s);
  EXPECT_TRUE(data->Empty);
  EXPECT_TRUE(data->Picture->Empty());
  EXPECT_EQ(data->SkinName, "");
}

// An empty block changes nothing: the skin loaded before stays, name included.
TEST_F(SkinDataTest, EmptyStoredSkinChangesNothing) {
  LoadIni(MinimalIni());
  stored->CompressedData()->Clear();
  EXPECT_TRUE(stored->IsEmpty());
  data->LoadFromCompressedStoredSkin(stored);
  EXPECT_FALSE(data->Empty);
  EXPECT_EQ(data->SkinName, "Test");
}

// ---------------------------------------------------------------- damaged skins

TEST_F(SkinDataTest, DamagedDataRaisesAndLeavesNoHalfSkin) {
  // Each damaged case first reloads this good skin, so every failure is seen to clear a skin that
  // was already in place.
  StoredSkin good;
  good.records = {Bmp(9, 9, clRed), "", "", "", ""};
  good.ini = MinimalIni("[SKINCONTROLS]\r\ncount=1\r\n0=stdlabel:stdlabel\r\n");
  std::string packed = StoredSkin::Pack(good.Raw());

  // The first three cases fail in zlib itself. The others decompress, but their content is bad: a
  // junk bitmap, raw data cut after 40 bytes inside the first bitmap, and format 3 with three
  // absent records but no numbered-picture count.
  struct {
    const char* name;
    std::string bytes;
    bool zlibError;
  } cases[] = {
      {"flipped byte", [&] { std::string b = packed; b[packed.size() / 2] ^= 0x77; return b; }(), true},
      {"truncated", packed.substr(0, packed.size() - 5), true},
      {"not zlib", "plain text", true},
      {"bad bitmap", StoredSkin::Pack(Int32(2) + std::string(1, '\0') + "BMjunk" + std::string(64, 'x')), false},
      {"cut in a bitmap", StoredSkin::Pack(good.Raw().substr(0, 40)), false},
      {"no picture count", StoredSkin::Pack(Int32(3) + std::string("\1\1\1")), false},
  };
  for (auto& c : cases) {
    Load(good);
    ASSERT_FALSE(data->Empty) << c.name;
    StoredSkin::SetData(stored, c.bytes);
    if (c.zlibError) {
      EXPECT_THROW(data->LoadFromCompressedStoredSkin(stored), EDecompressionError) << c.name;
    } else {
      EXPECT_ANY_THROW(data->LoadFromCompressedStoredSkin(stored)) << c.name;
    }
    // After any throw the data must be fully empty: no flag, no picture, no controls, no name.
    EXPECT_TRUE(data->Empty) << c.name;
    EXPECT_TRUE(data->Picture->Empty()) << c.name;
    EXPECT_TRUE(data->CtrlList.empty()) << c.name;
    EXPECT_EQ(data->SkinName, "") << c.name;
  }
}

// ---------------------------------------------------------------- the skin ini

TEST_F(SkinDataTest, VersionPicturesAndOptionalSections) {
  // VERSION keys are copied as text, and picture names are kept as given; a mask never named stays
  // empty. The numbered names follow activepicturescount.
  LoadIni(
      "[VERSION]\r\nskinname=Blue\r\nskinauthor=Li\r\nauthoremail=li@example.test\r\nauthorurl=http://127.0.0.1/\r\n"
      "skincomments=c\r\n[PICTURES]\r\npicture=p.bmp\r\ninactivepicture=i.bmp\r\nrolluppicture=r.bmp\r\n"
      "activepicturescount=2\r\n0=a.bmp\r\n1=b.bmp\r\n[FORMINFO]\r\n[SKINOBJECTS]\r\n[SKINCONTROLS]\r\n");
  EXPECT_EQ(data->SkinName, "Blue");
  EXPECT_EQ(data->SkinAuthor, "Li");
  EXPECT_EQ(data->AuthorEmail, "li@example.test");
  EXPECT_EQ(data->AuthorURL, "http://127.0.0.1/");
  EXPECT_EQ(data->SkinComments, "c");
  EXPECT_EQ(data->PictureName, "p.bmp");
  EXPECT_EQ(data->RollUpPictureName, "r.bmp");
  EXPECT_EQ(data->MaskName, "");
  EXPECT_EQ(data->ActivePicturesNames->GetTextStr(), "a.bmp\r\nb.bmp\r\n");
  // No [SKINAREAS], [POPUPWINDOW], [HINTWINDOW]: none and defaults.
  EXPECT_TRUE(data->AreaList.empty());
  // Absent sections leave defaults: -1 indexes, the default hint font of height 14, and the
  // brightness effect.
  EXPECT_EQ(data->PopupWindow.WindowPictureIndex, -1);
  EXPECT_EQ(data->PopupWindow.CursorIndex, -1);
  EXPECT_EQ(data->HintWindow.FontName, rtl::WideToAnsi(u"宋体"));
  EXPECT_EQ(data->HintWindow.FontHeight, 14);
  EXPECT_EQ(data->InActiveEffect, ieBrightness);
  EXPECT_EQ(data->BGPictureIndex, -1);
  EXPECT_EQ(data->FormCursorIndex, -1);
}

// An area without a colon gets an empty name and a null rectangle. In "a:b:3,4,5,6" the name is
// "a", and characters before the digits are skipped, so left is 3. A stretch flag of 1 is true,
// and an absent one is false.
TEST_F(SkinDataTest, PopupHintAndAreas) {
  LoadIni(MinimalIni(
      "[POPUPWINDOW]\r\nwindowpictureindex=2\r\nitemsrect=1,2,3,4\r\nscrollmarkercolor=255\r\ntopstretch=1\r\n"
      "[HINTWINDOW]\r\nfontname=Arial\r\nfontheight=11\r\nfontstyle=fsbold\r\nclientrect=5,5,6,6\r\n"
      "[SKINAREAS]\r\ncount=3\r\n0=close:1,2,30,40\r\n1=nocolon\r\n2=a:b:3,4,5,6\r\n"));
  EXPECT_EQ(data->PopupWindow.WindowPictureIndex, 2);
  EXPECT_EQ(data->PopupWindow.ItemsRect.bottom, 4);
  EXPECT_EQ(data->PopupWindow.ScrollMarkerColor, 255);
  EXPECT_TRUE(data->PopupWindow.TopStretch);
  EXPECT_FALSE(data->PopupWindow.LeftStretch);
  EXPECT_EQ(data->HintWindow.FontName, "Arial");
  EXPECT_EQ(data->HintWindow.FontHeight, 11);
  EXPECT_TRUE(data->HintWindow.FontStyle.Contains(fsBold));
  EXPECT_EQ(data->HintWindow.ClRect.right, 6);
  ASSERT_EQ(data->AreaList.size(), 3u);
  EXPECT_EQ(data->AreaList[0]->IDName, "close");
  EXPECT_EQ(data->AreaList[0]->AreaRect.right, 30);
  EXPECT_EQ(data->AreaList[1]->IDName, "");
  EXPECT_TRUE(skutils::IsNullRect(data->AreaList[1]->AreaRect));
  EXPECT_EQ(data->AreaList[2]->IDName, "a");
  EXPECT_EQ(data->AreaList[2]->AreaRect.left, 3);  // letters of "b:" skipped
}

// Counts the stored data cannot back are not believed: a count of two
// thousand million pictures or entries ends where the bytes or keys do.
TEST_F(SkinDataTest, CountsEndWhereTheDataDoes) {
  // The count claims two thousand million areas but only two keys exist, and the list holds just
  // those two.
  LoadIni(MinimalIni("[SKINAREAS]\r\ncount=2000000000\r\n0=close:1,2,30,40\r\n1=b:1,1,2,2\r\n"));
  ASSERT_FALSE(data->Empty);
  EXPECT_EQ(data->AreaList.size(), 2u);

  std::string ini = MinimalIni();
  for (const char* section : {"[SKINOBJECTS]\r\ncount=0", "[SKINCONTROLS]\r\ncount=0"}) {
    // Drops the final "0" of count=0 and appends the large number, so "count=0" becomes
    // "count=2000000000".
    std::string huge = std::string(section).substr(0, std::string(section).size() - 1) + "2000000000";
    ini.replace(ini.find(section), std::string(section).size(), huge);
  }
  LoadIni(ini);
  ASSERT_FALSE(data->Empty);
  EXPECT_TRUE(data->ObjectList.empty());
  EXPECT_TRUE(data->CtrlList.empty());

  // Far more active pictures than the stream holds: the stream's read error.
  StoredSkin s;
  s.records = {"", "", "", "", ""};
  s.ini = MinimalIni();
  std::string raw = s.Raw();
  // Offset 9 skips the 4-byte format and the five one-byte flags of the absent records, landing on
  // the numbered-picture count. Cutting the stream right after that count leaves no picture bytes,
  // so the first read fails.
  raw.replace(4 + 5, 4, Int32(2000000000));
  StoredSkin::SetData(stored, StoredSkin::Pack(raw.substr(0, 4 + 5 + 4)));
  EXPECT_THROW(data->LoadFromCompressedStoredSkin(stored), EReadError);
  EXPECT_TRUE(data->Empty);
  EXPECT_TRUE(data->ActivePictures.empty());
}

TEST_F(SkinDataTest, ListsReadEveryIndexUpToTheCount) {
  // A gap in the numbering: an empty area in its place, a missing object or
  // control skipped, the entries after it kept.
  std::string ini = MinimalIni("[SKINAREAS]\r\ncount=4\r\n0=a:1,2,3,4\r\n2=c:5,6,7,8\r\n");
  for (const char* section : {"[SKINOBJECTS]\r\ncount=0", "[SKINCONTROLS]\r\ncount=0"}) {
    const bool objects = std::string(section).find("OBJECTS") != std::string::npos;
    const std::string entries = objects ? "count=3\r\n1=one:button\r\n2=two:button\r\n"
                                        : "count=3\r\n0=b0:button\r\n2=b2:button\r\n";
    // Keeps the section header up to its line break, then puts the entries in place of count=0.
    ini.replace(ini.find(section), std::string(section).size(), std::string(section).substr(0, std::string(section).find('\r')) + "\r\n" + entries);
  }
  LoadIni(ini);
  ASSERT_FALSE(data->Empty);
  ASSERT_EQ(data->AreaList.size(), 3u);
  EXPECT_EQ(data->AreaList[0]->IDName, "a");
  EXPECT_EQ(data->AreaList[1]->IDName, "");
  EXPECT_EQ(data->AreaList[2]->IDName, "c");
  EXPECT_EQ(data->AreaList[2]->AreaRect.left, 5);
  ASSERT_EQ(data->ObjectList.size(), 2u);
  EXPECT_EQ(data->ObjectList[0]->IDName, "one");
  EXPECT_EQ(data->ObjectList[1]->IDName, "two");
  ASSERT_EQ(data->CtrlList.size(), 2u);
  EXPECT_EQ(data->CtrlList[0]->IDName, "b0");
  EXPECT_EQ(data->CtrlList[1]->IDName, "b2");

  // A count far past the keys: no more entries than the section holds.
  LoadIni(MinimalIni("[SKINAREAS]\r\ncount=2000000000\r\n5=f:1,1,2,2\r\n"));
  EXPECT_LE(data->AreaList.size(), 2u);
}

struct FormInfoCase {
  const char* name;
  const char* pictures;
  std::string forminfo;
  std::function<void(TskSkinData*)> check;
};

class FormInfo : public SkinDataTest, public ::testing::WithParamInterface<FormInfoCase> {};

// The ini is put together from the case's PICTURES and FORMINFO lines. Object and control sections
// carry no count.
TEST_P(FormInfo, Adjustments) {
  const FormInfoCase& c = GetParam();
  LoadIni(std::string("[VERSION]\r\n[PICTURES]\r\n") + c.pictures + "[FORMINFO]\r\n" + c.forminfo +
          "[SKINOBJECTS]\r\n[SKINCONTROLS]\r\n");
  c.check(data);
}

bool Eq(const RECT& r, int l, int t, int rr, int b) { return r.left == l && r.top == t && r.right == rr && r.bottom == b; }
bool Eq(const POINT& p, int x, int y) { return p.x == x && p.y == y; }

// All four corners lie inside the client rectangle (10,20)-(90,80) used by the mask case.
const char* kCorners =
    "lefttoppoint=5,6\r\nrighttoppoint=95,6\r\nleftbottompoint=5,70\r\nrightbottompoint=95,70\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FormInfo,
    ::testing::Values(
        FormInfoCase{"NoMaskKeepsMaskAreaAndHitTests", "",
                     "clientrect=10,20,90,80\r\nmaskrectarea=0,0,0,0\r\nhittestlefttoppoint=0,3\r\n",
                     [](TskSkinData* d) {
                       // Without a mask, neither the zero mask area nor the hit-test point is
                       // adjusted.
                       EXPECT_TRUE(Eq(d->MaskRectArea, 0, 0, 0, 0));
                       EXPECT_TRUE(Eq(d->HitTestLTPoint, 0, 3));
                     }},
        FormInfoCase{"MaskWithEmptyAreaTakesClient", "mask=m.bmp\r\n",
                     (std::string("clientrect=10,20,90,80\r\n") + kCorners + "hittestlefttoppoint=0,3\r\n"
                      "hittestrighttoppoint=4,4\r\n"),
                     [](TskSkinData* d) {
                       // A mask with an all-zero area takes the client rectangle. Hit-test points
                       // with a zero coordinate take their corner's value, and one given without
                       // zeros, (4,4), is kept.
                       EXPECT_TRUE(Eq(d->MaskRectArea, 10, 20, 90, 80));
                       EXPECT_TRUE(Eq(d->HitTestLTPoint, 5, 6));  // a zero coordinate: the corner's value
                       EXPECT_TRUE(Eq(d->HitTestRTPoint, 4, 4));
                       EXPECT_TRUE(Eq(d->HitTestLBPoint, 5, 70));
                     }},
        FormInfoCase{"MaskAreaWidenedToHoldClient", "mask=m.bmp\r\n",
                     "clientrect=10,20,90,80\r\nmaskrectarea=15,5,60,100\r\n",
                     [](TskSkinData* d) { EXPECT_TRUE(Eq(d->MaskRectArea, 10, 5, 90, 100)); }},
        FormInfoCase{"CornersPulledIntoClient", "",
                     "clientrect=10,20,90,80\r\nlefttoppoint=2,3\r\nrighttoppoint=95,4\r\n"
                     "leftbottompoint=1,99\r\nrightbottompoint=96,97\r\n",
                     [](TskSkinData* d) {
                       // Each corner outside the client rectangle moves to the matching client
                       // corner, for example (2,3) to (10,20) and (95,4) to (90,20).
                       EXPECT_TRUE(Eq(d->LTPoint, 10, 20));
                       EXPECT_TRUE(Eq(d->RTPoint, 90, 20));
                       EXPECT_TRUE(Eq(d->LBPoint, 10, 80));
                       EXPECT_TRUE(Eq(d->RBPoint, 90, 80));
                     }},
        FormInfoCase{"SameXLeavesCorners", "",
                     "clientrect=10,20,90,80\r\nlefttoppoint=2,3\r\nrightbottompoint=2,97\r\n",
                     [](TskSkinData* d) {
                       // When left-top and right-bottom share an x of 2, the corners are kept as
                       // given.
                       EXPECT_TRUE(Eq(d->LTPoint, 2, 3));
                       EXPECT_TRUE(Eq(d->RBPoint, 2, 97));
                     }},
        FormInfoCase{"InactiveEffectCapitals", "", "inactiveeffect=IEINVERT\r\n",
                     [](TskSkinData* d) { EXPECT_EQ(d->InActiveEffect, ieGrayScale); }},
        FormInfoCase{"InactiveEffectInvert", "", "inactiveeffect=ieinvert\r\nborderwidth=3\r\nbuttonsinleft=1\r\n",
                     [](TskSkinData* d) {
                       EXPECT_EQ(d->InActiveEffect, ieInvert);
                       EXPECT_EQ(d->BorderWidth, 3);
                       EXPECT_TRUE(d->ButtonsInLeft);
                     }},
        FormInfoCase{"InactiveEffectNoise", "", "inactiveeffect=ienoise\r\nmainmenupopupup=2\r\n",
                     [](TskSkinData* d) {
                       EXPECT_EQ(d->InActiveEffect, ieNoise);
                       // A value of 2 reads as false here.
                       EXPECT_FALSE(d->MainMenuPopupUp);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// The object of unknown kind "knob" is dropped. Of the controls, "x:" (empty kind), "nokind" and
// "knob" are dropped, leaving three in entry order. Each element's own section fills its fields.
// GetControlIndex compares names case-sensitively and returns the first match, and it never
// matches on a kind.
TEST_F(SkinDataTest, ElementsInEntryOrderUnknownKindsSkipped) {
  LoadIni(MinimalIni().substr(0, MinimalIni().find("[SKINOBJECTS]")) +
          "[SKINOBJECTS]\r\ncount=3\r\n0=cap:caption\r\n1=knob:knob\r\n2=close:stdbutton\r\n"
          "[SKINCONTROLS]\r\ncount=6\r\n0=lab:stdlabel\r\n1=x:\r\n2=nokind\r\n3=btn:button\r\n4=lab:label\r\n"
          "5=k:knob\r\n"
          "[cap]\r\nfontheight=20\r\n[close]\r\ncommand=cmclose\r\n[lab]\r\nfontcolor=255\r\n");
  ASSERT_EQ(data->ObjectList.size(), 2u);
  EXPECT_EQ(data->ObjectList[0]->IDName, "cap");
  EXPECT_EQ(dynamic_cast<TskDataSkinCaption*>(data->ObjectList[0].get())->FontHeight, 20);
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(data->ObjectList[1].get())->Command, cmClose);
  ASSERT_EQ(data->CtrlList.size(), 3u);
  EXPECT_TRUE(data->CtrlList[0]->Is<TskDataSkinStdLabelControl>());
  EXPECT_TRUE(data->CtrlList[1]->Is<TskDataSkinButtonControl>());
  EXPECT_TRUE(data->CtrlList[2]->Is<TskDataSkinLabelControl>());
  EXPECT_EQ(data->GetControlIndex("lab"), 0);  // the first of two
  EXPECT_EQ(data->GetControlIndex("btn"), 1);
  EXPECT_EQ(data->GetControlIndex("LAB"), -1);
  EXPECT_EQ(data->GetControlIndex("knob"), -1);
  EXPECT_EQ(dynamic_cast<TskDataSkinStdLabelControl*>(data->CtrlList[0].get())->FontColor, 255);
}

TEST_F(SkinDataTest, ClearAllEmptiesEverything) {
  StoredSkin s;
  s.records = {Bmp(4, 4, clRed), "", Bmp(4, 4, clBlack), "", ""};
  s.numbered = {Bmp(2, 2, clRed)};
  s.ini = MinimalIni("[POPUPWINDOW]\r\nwindowpictureindex=0\r\n[SKINAREAS]\r\ncount=1\r\n0=a:1,1,2,2\r\n")
              .replace(MinimalIni().find("[PICTURES]") + 12, 0, "mask=m.bmp\r\n");
  Load(s);
  EXPECT_EQ(data->MaskName, "m.bmp");
  EXPECT_EQ(data->PopupWindow.WindowPictureIndex, 0);
  // ClearAll resets pictures, names, lists and the popup index to their defaults.
  data->ClearAll();
  EXPECT_TRUE(data->Empty);
  EXPECT_TRUE(data->Picture->Empty());
  EXPECT_TRUE(data->Mask->Empty());
  EXPECT_EQ(data->MaskName, "");
  EXPECT_TRUE(data->ActivePictures.empty());
  EXPECT_TRUE(data->AreaList.empty());
  EXPECT_EQ(data->PopupWindow.WindowPictureIndex, -1);
}

// Deleting a referenced component sets the data's reference to it to null.
TEST_F(SkinDataTest, ReferencesBecomeNilWhenTheirComponentsGo) {
  auto* res = new TskResourceStrData(&owner);
  data->SetResourceStrData(res);
  StoredSkin s;
  s.records = {"", "", "", "", ""};
  s.ini = MinimalIni();
  s.Into(stored);
  data->SetCompressedStoredSkin(stored);
  EXPECT_FALSE(data->Empty);
  delete res;
  EXPECT_EQ(data->ResourceStrData(), nullptr);
  delete stored;
  stored = nullptr;
  EXPECT_EQ(data->CompressedStoredSkin(), nullptr);
}

TEST(ResourceStrData, DefaultTexts) {
  TskResourceStrData r(nullptr);
  // There are 115 default entries in the form KEY=text, running from index 0 to index 114.
  EXPECT_EQ(r.ResStrings()->Count(), 115);
  EXPECT_EQ(r.CharSet(), 1);
  EXPECT_EQ((*r.ResStrings())[0], "MI_MINCAPTION=Mi&nimize");
  EXPECT_EQ((*r.ResStrings())[114], "FIND_REPLACE_CLOSE=Close");
  struct {
    const char* key;
    const char* text;
  } rows[] = {{"MI_MAXCAPTION", "Ma&ximize"},
              {"MI_MINTOTRAYCAPTION", "Minimize to &Tray"},
              {"MSG_BTN_NOTOALL", "N&oToAll"},
              {"FLV_LOOKIN", "Look in: "},
              {"PRNDLG_MARGINS", "Margins (millimeters)"},
              {"NODISKINDRIVE", "There is no disk in Drive or Drive is not ready"},
              {"FIND_REPLACE_All", "Replace All"},
              {"ERROR", "Error"}};
  // GetResStr looks up the text after the key's equals sign.
  for (auto& row : rows) EXPECT_EQ(r.GetResStr(row.key), row.text) << row.key;
}

// ---------------------------------------------------------------- packers

class Packers : public SkinDataTest {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // The directory is named after the process id and removed again in TearDown.
    dir = std::filesystem::temp_directory_path() / ("skin2_pack_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
};

// Picture files are read from beside the ini. The raw block starts with format 2 and ends with the
// ini text exactly as written.
TEST_F(Packers, IniFileWithPicturesPacksAndLoads) {
  WriteFile("p.bmp", Bmp(30, 20, clRed));
  WriteFile("m.bmp", Bmp(31, 20, clBlack));
  WriteFile("a0.bmp", Bmp(5, 5, clLime));
  std::string ini =
      "[VERSION]\r\nskinname=Packed\r\n[PICTURES]\r\npicture=p.bmp\r\nmask=m.bmp\r\nactivepicturescount=1\r\n"
      "0=a0.bmp\r\n[FORMINFO]\r\nclientrect=1,1,29,19\r\n[SKINOBJECTS]\r\ncount=0\r\n[SKINCONTROLS]\r\ncount=1\r\n"
      "0=stdlabel:stdlabel\r\n[stdlabel]\r\nfontcolor=32768\r\n";
  WriteFile("skin.ini", ini);
  stored->LoadFromIniFile(Path("skin.ini"));
  ASSERT_FALSE(stored->IsEmpty());

  // The raw content: format 2, five records, one numbered picture, the lines.
  TMemoryStream raw;
  stored->DeCompressToStream(&raw);
  std::string bytes = raw.Bytes();
  EXPECT_EQ(bytes.substr(0, 4), Int32(2));
  EXPECT_EQ(bytes.substr(bytes.size() - ini.size()), ini);

  data->LoadFromCompressedStoredSkin(stored);
  EXPECT_EQ(data->SkinName, "Packed");
  EXPECT_EQ(data->Picture->Width(), 30);
  EXPECT_TRUE(data->InactivePicture->Empty());
  EXPECT_EQ(data->Mask->Width(), 31);
  ASSERT_EQ(data->ActivePictures.size(), 1u);
  EXPECT_EQ(data->ActivePictures[0]->Width(), 5);
  EXPECT_EQ(data->GetControlIndex("stdlabel"), 0);
}

// An ini missing [SKINCONTROLS] leaves the packed block untouched. A picture file that cannot be
// opened throws and leaves the stored skin empty.
TEST_F(Packers, InvalidIniLeavesDataAndMissingPictureClearsIt) {
  LoadIni(MinimalIni());
  std::string before = stored->CompressedData()->Bytes();
  WriteFile("bad.ini", "[VERSION]\r\n[PICTURES]\r\n[FORMINFO]\r\n[SKINOBJECTS]\r\n");
  stored->LoadFromIniFile(Path("bad.ini"));
  EXPECT_EQ(stored->CompressedData()->Bytes(), before);

  WriteFile("missing.ini", MinimalIni().replace(MinimalIni().find("[PICTURES]") + 12, 0, "picture=gone.bmp\r\n"));
  EXPECT_THROW(stored->LoadFromIniFile(Path("missing.ini")), EFOpenError);
  EXPECT_TRUE(stored->IsEmpty());
}

// A compressed file holds the format, a length and then the block. Format 4 loads nothing. A
// length past the data or a negative length is a read error, and a missing file is an open error.
TEST_F(Packers, CompressedFileRoundTripAndBadFiles) {
  LoadIni(MinimalIni());
  std::string block = stored->CompressedData()->Bytes();
  stored->SaveToCompressedFile(Path("skin.skn"));
  auto* other = new TskCompressedStoredSkin(&owner);
  other->LoadFromCompressedFile(Path("skin.skn"));
  EXPECT_EQ(other->CompressedData()->Bytes(), block);

  WriteFile("later.skn", Int32(4) + Int32(int32_t(block.size())) + block);
  other->LoadFromCompressedFile(Path("later.skn"));
  EXPECT_TRUE(other->IsEmpty());

  WriteFile("short.skn", Int32(2) + Int32(int32_t(block.size()) + 10) + block);
  EXPECT_THROW(other->LoadFromCompressedFile(Path("short.skn")), EReadError);
  EXPECT_TRUE(other->IsEmpty());
  WriteFile("negative.skn", Int32(2) + Int32(-1) + block);
  EXPECT_THROW(other->LoadFromCompressedFile(Path("negative.skn")), EReadError);
  EXPECT_THROW(other->LoadFromCompressedFile(Path("absent.skn")), EFOpenError);
}

// Both setters keep only the file's own name. They pack only while designing, and setting the
// stored skin on designing data does not load it.
TEST_F(Packers, NameSettersPackOnlyWhileDesigning) {
  WriteFile("skin.ini", MinimalIni());
  stored->SetFileName(Path("skin.ini"));
  EXPECT_EQ(stored->FileName(), "skin.ini");
  EXPECT_TRUE(stored->IsEmpty());  // not designing: the name only

  stored->SetDesigning(true);
  stored->SetFileName(Path("skin.ini"));
  EXPECT_EQ(stored->FileName(), "skin.ini");
  ASSERT_FALSE(stored->IsEmpty());
  stored->SaveToCompressedFile(Path("c.skn"));
  auto* other = new TskCompressedStoredSkin(&owner);
  other->SetDesigning(true);
  other->SetCompressedFileName(Path("c.skn"));
  EXPECT_EQ(other->CompressedFileName(), "c.skn");
  EXPECT_EQ(other->CompressedData()->Bytes(), stored->CompressedData()->Bytes());

  // Neither packer touches the skin data; setting the reference while
  // designing does not load either.
  data->SetDesigning(true);
  data->SetCompressedStoredSkin(stored);
  EXPECT_TRUE(data->Empty);
  data->SetDesigning(false);
  data->SetCompressedStoredSkin(stored);
  EXPECT_FALSE(data->Empty);
}

}  // namespace
