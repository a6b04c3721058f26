// The skin component reading a whole packed skin into its model.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "classlib/Forms.h"
#include "classlib/TypInfo.h"
#include "platform/controls/dialogs.h"
#include "platform/win/screen.h"
#include "skin/ImgUtil.h"
#include "skin/ProgramSkin.h"
#include "skin/SkinManage.h"
#include "skinpack/SkinPack.h"
#include "skin/VeneerData.h"

namespace {

// Tests for the skin data component, which reads a packed skin (an ini text plus bitmaps) from its
// skin stream into a model of colours, caption buttons, borders, control objects and derived
// images. Bmp and Packed build the input bytes in memory, and Loaded feeds them through the
// component's stream and keeps whether the load succeeded. Further tests check the component's
// defaults and form vetoes, its published properties and event handlers as they travel through a
// form stream, composed images, state taken from the system, and text conversion through the skin
// manager's code page. Tests that start the window system or forms tear them down again
// (DoneForms, FreeSkinManager, ResetWindowSystem) so later tests start clean.
std::string Bmp(int w, int h, COLORREF (*pixel)(int, int) = nullptr) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  // Without a pixel function, each pixel encodes its own position as red x and green y over blue
  // 50, so a test can tell which source pixel landed where; for example pixel (59,19) reads
  // RGB(59,19,50).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Canvas()->SetPixel(x, y, TColor(pixel ? pixel(x, y) : RGB(x, y, 50)));
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}

std::string Packed(const std::string& ini, std::vector<skinpack::ArchiveEntry> bitmaps, uint32_t version = 70000) {
  // The ini goes in as one more archive entry named skin.ini, after the bitmaps. The list is taken
  // by value, so the caller's list is left unchanged.
  bitmaps.push_back({"skin.ini", ini});
  // The version is written into the archive. The damaged-input test passes a different value to
  // make the load refuse the archive.
  return skinpack::PackSkinFile(skinpack::BuildArchive(version, bitmaps, 69));
}

// A skin component loaded from the packed bytes.
struct Loaded {
  TSkinData data{nullptr};
  bool ok;
  explicit Loaded(const std::string& packed) {
    // Clearing first leaves exactly the packed bytes in the stream. The load result is kept in ok
    // so each test can assert it before reading the model.
    data.SkinStream()->Clear();
    data.SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
    ok = data.LoadSkinFromStream();
  }
};

}  // namespace

TEST(SkinColours, ValuesAreThreeNumbersAndAbsentOnesKeepSystemColours) {
  // The expectations show how a value is read: up to three numbers, split at any non-digit. So
  // "999 x 7 y 300" gives 999, 7 and 300, and "-5,-6,-7" gives 5, 6 and 7.
  Loaded s(Packed("[Colours]\r\nHilight=10, 36,106\r\nButtonFace=212;208\r\nMenuText=999 x 7 y 300\r\n"
                  "WindowText=-5,-6,-7\r\n",
                  {}));
  ASSERT_TRUE(s.ok);
  struct Case {
    int slot;
    COLORREF want;
    bool given;
  } cases[] = {
      {scHilight, RGB(10, 36, 106), true},
      {scButtonFace, RGB(212, 208, 0), true},       // a missing number is 0
      {scMenuText, RGB(255, 7, 255), true},         // numbers above a channel's range are capped
      {scWindowText, RGB(5, 6, 7), true},           // a minus sign only separates
      {scMenubar, RGB(212, 208, 0), false},         // follows ButtonFace
      {scScrollbar, ColorToRGB(clScrollBar), false},
      {scTitleTextActive, ColorToRGB(clCaptionText), false},
  };
  // ColourGiven reports whether the skin itself set the slot. A slot whose value is derived from
  // another slot still reports false.
  for (const Case& c : cases) {
    EXPECT_EQ(s.data.Colour(c.slot), c.want) << "slot " << c.slot;
    EXPECT_EQ(s.data.ColourGiven(c.slot), c.given) << "slot " << c.slot;
  }
}

TEST(SkinCaptionButtons, SectionsBecomeButtonsWithFramesAndMdiButtons) {
  // Per the expected list, [Buttons], [Button.Radio], [NotAButton] and [ButtonHidden] produce no
  // entry, while [Buttonless] gives a button with defaults (Action 0, no image). The [MDICONTROLS]
  // image yields three more buttons after the section buttons.
  const char* ini =
      "[TitlebarSkin]\r\nSkinName=Steel\r\n"
      "[Buttons]\r\nBitmap=btn.bmp\r\n"
      "[ButtonClose]\r\nAction=0\r\nButtonImage=wide.bmp\r\nXcoord=20\r\n"
      "[ButtonMax]\r\nAction=1\r\nVisibility=2\r\nButtonImage=narrow.bmp\r\nXcoord=40\r\nYcoord=5\r\n"
      "[ButtonRestore]\r\nAction=4\r\nXcoord=1\r\nButtonImage=narrow.bmp\r\n"
      "[ButtonHidden]\r\nAction=-1\r\nButtonImage=narrow.bmp\r\n"
      "[ButtonShown]\r\nAction=-1\r\nVisibility=0\r\nButtonImage=narrow.bmp\r\n"
      "[ButtonHelp]\r\nAction=3\r\nButtonImage=narrow.bmp\r\n"
      "[ButtonFramed]\r\nAction=2\r\nframe=2\r\nButtonImage=wide.bmp\r\n"
      "[Button.Radio]\r\nAction=0\r\n[Buttonless]\r\n[NotAButton]\r\nAction=0\r\n"
      "[MDICONTROLS]\r\nImage=mdi.bmp\r\n";
  Loaded s(Packed(ini, {{"wide.bmp", Bmp(150, 20)}, {"narrow.bmp", Bmp(60, 20)}, {"mdi.bmp", Bmp(120, 9)}}));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.data.SkinName(), "Steel");
  struct Case {
    const char* name;
    int action, frame, x, y, visibility1, imageWidth;
  } cases[] = {
      {"BUTTONCLOSE", 0, 6, 20, 0, 0, 150},
      {"BUTTONMAX", 1, 3, 40, 5, 0, 60},
      {"BUTTONRESTORE", 4, 3, 40, 5, 0, 60},  // takes the maximise button's place
      {"BUTTONSHOWN", -1, 6, 0, 0, -1, 60},
      {"BUTTONHELP", 3, 3, 0, 0, 0, 0},       // no frame key: the image is dropped
      {"BUTTONFRAMED", 2, 2, 0, 0, 0, 150},
      {"BUTTONLESS", 0, 6, 0, 0, 0, 0},
      {"MDIBUTTON1", 7, 4, 42, 0, 100, 40},
      {"MDIBUTTON2", 8, 4, 28, 0, 100, 40},
      {"MDIBUTTON3", 9, 4, 14, 0, 100, 40},
  };
  // The MDI buttons split the 120-wide mdi.bmp into three 40-wide images, with actions 7, 8, 9 and
  // x positions 42, 28, 14, stepping by 14. Without a frame key, the expected frame count follows
  // the action: 6 for actions 0 and -1, and 3 for actions 1, 3 and 4.
  const auto& buttons = s.data.SysButtons();
  // The count is asserted first so that indexing cases[i] below stays in range.
  ASSERT_EQ(buttons.size(), std::size(cases));
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Case& c = cases[i];
    const TDataSkinSysButton* b = buttons[i].get();
    EXPECT_EQ(b->IDName, c.name);
    EXPECT_EQ(b->Action, c.action) << c.name;
    EXPECT_EQ(b->Frame, c.frame) << c.name;
    EXPECT_EQ(b->Xcoord, c.x) << c.name;
    EXPECT_EQ(b->Ycoord, c.y) << c.name;
    EXPECT_EQ(b->Visibility1, c.visibility1) << c.name;
    // A width of 0 stands for "no image", so one column covers both present and absent images.
    EXPECT_EQ(b->Map->Empty() ? 0 : b->Map->Width(), c.imageWidth) << c.name;
  }
  // The first MDI button keeps the strip's full height of 9.
  EXPECT_EQ(buttons[7]->Align, 100);
  EXPECT_EQ(buttons[7]->Map->Height(), 9);
}

// A 72-byte run-length bitmap declaring 8192 x 8192 pixels, named by fifteen
// caption buttons: it is refused (each button keeps no image) without being
// made fifteen times.
TEST(SkinCaptionButtons, AHugeImageNamedByManySectionsIsRefused) {
  // The file is built field by field, following the BMP layout: a 14-byte file header, a 40-byte
  // info header, a two-entry colour table, then the run bytes.
  std::string bmp = "BM";
  // Appends the low bytes of v, lowest first, as BMP fields are little-endian. For example,
  // put(40, 4) appends the bytes 28 00 00 00.
  auto put = [&bmp](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += char(v >> (8 * i));
  };
  const std::string runs("\x04\x01\x00\x00\x04\x01\x00\x01", 8);
  // The declared file size is the sum of the file header, the info header, the two 4-byte colour
  // entries and the run bytes.
  put(14 + 40 + 8 + uint32_t(runs.size()), 4);
  put(0, 4);
  // This is the offset of the pixel data: everything before the run bytes.
  put(14 + 40 + 8, 4);
  // Info header size, then width and height of 8192 each. Decoding the image would mean 8192 *
  // 8192 pixels from only eight run bytes.
  put(40, 4);
  put(8192, 4);
  put(8192, 4);
  // One plane and 8 bits per pixel, then the compression field.
  put(1, 2);
  put(8, 2);
  put(1, 4);  // run-length coded, 8 bits
  // Size of the image data, two zero resolutions, two colours used and zero important colours,
  // then the two colour table entries.
  put(uint32_t(runs.size()), 4);
  put(0, 4);
  put(0, 4);
  put(2, 4);
  put(0, 4);
  put(0x0000FF, 4);
  put(0x00FF00, 4);
  bmp += runs;
  std::string ini = "[Buttons]\r\nBitmap=huge.bmp\r\n";
  // Action -1 with Visibility 0 keeps every one of the fifteen sections in the button list, as the
  // previous test's ButtonShown case shows.
  for (int i = 0; i < 15; ++i)
    ini += "[Button" + std::to_string(i) + "]\r\nAction=-1\r\nVisibility=0\r\nButtonImage=huge.bmp\r\n";
  Loaded s(Packed(ini, {{"huge.bmp", bmp}}));
  ASSERT_TRUE(s.ok);
  ASSERT_GE(s.data.SysButtons().size(), 15u);
  for (const auto& b : s.data.SysButtons()) EXPECT_TRUE(b->Map->Empty()) << b->IDName;
  // Fifteen references to the one refused image leave the decode counter at 1.
  EXPECT_EQ(s.data.ImagesDecoded(), 1);
}

// Fifteen caption buttons, the four borders and the MDI buttons all name one
// image (in two spellings of its name), one more section another: two
// images are decoded, and every section has its own copy of the right one.
TEST(SkinCaptionButtons, AnImageNamedByEverySectionIsDecodedOnce) {
  std::string ini = "[Buttons]\r\nBitmap=shared.bmp\r\n";
  // Only the stem's case varies. The extension stays lowercase, since the objects test shows that
  // a ".BMP" name gives no image.
  for (int i = 0; i < 15; ++i)
    ini += "[Button" + std::to_string(i) + "]\r\nAction=-1\r\nVisibility=0\r\nButtonImage=" +
           (i % 2 ? "SHARED.bmp" : "shared.bmp") + "\r\n";
  ini += "[Personality]\r\nLeft=shared.bmp\r\nRight=shared.bmp\r\nTop=shared.bmp\r\nBottom=Shared.bmp\r\n";
  ini += "[MDICONTROLS]\r\nImage=shared.bmp\r\n[Progress]\r\nBitmap=other.bmp\r\n";
  Loaded s(Packed(ini, {{"shared.bmp", Bmp(60, 20)}, {"other.bmp", Bmp(7, 5)}}));
  ASSERT_TRUE(s.ok);
  // shared.bmp and other.bmp are decoded once each, however many sections name them.
  EXPECT_EQ(s.data.ImagesDecoded(), 2);
  ASSERT_EQ(s.data.SysButtons().size(), 15u + 3u);  // and the three MDI buttons
  for (size_t i = 0; i < 15; ++i) {
    const auto& b = s.data.SysButtons()[i];
    ASSERT_EQ(b->Map->Width(), 60) << b->IDName;
    EXPECT_EQ(b->Map->Height(), 20) << b->IDName;
    // The far corner (59,19) holds Bmp's default colour RGB(59,19,50). This shows each button has
    // the whole image, not a part of it.
    EXPECT_EQ(COLORREF(b->Map->Canvas()->Pixel(59, 19)) & 0xFFFFFF, RGB(59, 19, 50)) << b->IDName;
  }
  // Copies, not one shared picture: drawing on one leaves the others.
  s.data.SysButtons()[0]->Map->Canvas()->SetPixel(0, 0, TColor(RGB(1, 2, 3)));
  // Button 1's corner still holds Bmp's default RGB(0,0,50) after button 0's corner is drawn over.
  EXPECT_EQ(COLORREF(s.data.SysButtons()[1]->Map->Canvas()->Pixel(0, 0)) & 0xFFFFFF, RGB(0, 0, 50));
  for (TDataSkinBorder* border : {s.data.Left(), s.data.Right(), s.data.Top(), s.data.Bottom()}) {
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->Map->Width(), 60);
  }
  // The 60-wide strip divided among three MDI buttons gives 20 each.
  EXPECT_EQ(s.data.SysButtons()[15]->Map->Width(), 20);  // a third of the strip
  ASSERT_NE(s.data.Object("Progress"), nullptr);
  EXPECT_EQ(s.data.Object("Progress")->Map->Width(), 7);
}

TEST(SkinObjects, SectionsBecomeObjectsWithTheirKeys) {
  const char* ini =
      "[Personality]\r\nLeft=left.bmp\r\nLeftTopHeight=7\r\nLeftBotHeight=8\r\nLeftStretch=5\r\n"
      "Top=top.bmp\r\nTopTopHeight=3\r\nTopBotHeight=4\r\nTopFrame=2\r\nTopTrans=0\r\n"
      "TextBack=caption.bmp\r\nTextShift=11\r\nTextRightClip=12\r\nActiveTextR=1\r\nActiveTextG=2\r\n"
      "ActiveTextB=3\r\nInActiveTextR=1\r\nInActiveTextB=3\r\nmenuBar=bar.bmp\r\nTileMenu=3\r\n"
      "[Fonts]\r\nFontHeight=17\r\n"
      "[Progress]\r\nBitmap=bar.bmp\r\nTile=3\r\n"
      "[TRACKVERT]\r\nImage=bar.bmp\r\n"
      "[Tab.Pane]\r\nImage=pane.bmp\r\nLeftWidth=9\r\nTopHeight=2\r\nTile=2\r\nFrame=0\r\n"
      "[ToolBars]\r\nImage=Bar.BMP\r\n"
      "[Scrollbar]\r\nImage=\r\n"
      "[GroupBox]\r\nImage=bar.bmp\r\nBackgroundLeftShift=6\r\nNormalColour2=1,2,3\r\n"
      "[Tabs]\r\nImage=bar.bmp\r\nBorder=pane.bmp\r\n"
      "[ComboButton]\r\nImage=combo.bmp\r\nNormalColour=255\r\n"
      "[UpDown.Vert]\r\nImage=bar.bmp\r\nGlyphImage=pane.bmp\r\n"
      "[Buttons]\r\nBitmap=bar.bmp\r\nCheckButton=check.bmp\r\nRadioButton=radio.bmp\r\nCheckButtonFrame=0\r\n"
      "[Colours]\r\nButtonFace=9,9,9\r\n";
  // Sizes matter below: check.bmp and radio.bmp give the frame counts, top.bmp the sampled top
  // colour, and combo.bmp's magenta third pixel the arrow's key colour.
  Loaded s(Packed(ini, {{"left.bmp", Bmp(4, 30)},
                        {"top.bmp", Bmp(40, 6)},
                        {"caption.bmp", Bmp(5, 5)},
                        {"bar.bmp", Bmp(12, 3)},
                        {"pane.bmp", Bmp(8, 8)},
                        {"check.bmp", Bmp(52, 13)},
                        {"radio.bmp", Bmp(112, 16)},
                        {"combo.bmp", Bmp(3, 1, [](int x, int) { return x == 2 ? RGB(255, 0, 255) : RGB(x * 100, 0, 0); })}}));
  ASSERT_TRUE(s.ok);
  EXPECT_FALSE(s.data.Empty());

  // The Left, LeftTopHeight and LeftBotHeight keys of [Personality] fill the left border.
  // LeftStretch=5 reads back as Tile 1, and Trans defaults to 1.
  TDataSkinBorder* left = s.data.Left();
  EXPECT_EQ(left->Map->Height(), 30);
  EXPECT_EQ(left->TopHeight, 7);
  EXPECT_EQ(left->BottomHeight, 8);
  EXPECT_EQ(left->Tile, 1);
  EXPECT_EQ(left->Trans, 1);
  // On the top border, the TopTopHeight and TopBotHeight keys land in LeftWidth and RightWidth (3
  // and 4). TopTrans=0 clears Trans.
  TDataSkinBorder* top = s.data.Top();
  EXPECT_EQ(top->LeftWidth, 3);
  EXPECT_EQ(top->RightWidth, 4);
  EXPECT_EQ(top->Frame, 2);
  EXPECT_EQ(top->Trans, 0);
  // [Personality] names no Right image, yet the border exists, with an empty image.
  EXPECT_TRUE(s.data.Right()->Map->Empty());

  // TextShift and TextRightClip become the title's LeftWidth and RightWidth. FontHeight comes from
  // [Fonts], and the text colour from its R, G and B keys.
  TDataSkinTitle* title = s.data.Title();
  EXPECT_EQ(title->LeftWidth, 11);
  EXPECT_EQ(title->RightWidth, 12);
  EXPECT_EQ(title->FontHeight, 17);
  EXPECT_EQ(title->ActiveTextColor, int32_t(RGB(1, 2, 3)));
  EXPECT_EQ(title->InActiveTextColor, TDataSkinTitle::NotGiven);  // green missing

  struct Case {
    const char* name;
    bool present;
    int imageWidth, left, top, tile, frame;
  } cases[] = {
      {"Progress", true, 12, 0, 0, 1, 1},  // tile 3 is clamped to one, not reset
      {"Track", true, 24, 3, 3, 0, 1},     // the built-in groove stands in
      {"TRACKVERT", true, 12, 0, 0, 0, 1}, // the skin's own groove is kept
      {"Tab.Pane", true, 8, 4, 2, 0, 1},  // margins at most 4, tile 2 is stretch, frame 0 is one
      {"ToolBars", true, 0, 0, 0, 0, 1},  // ".BMP" in capitals is no image
      {"Scrollbar", false, 0, 0, 0, 0, 0},
      {"SunkEdge", false, 0, 0, 0, 0, 0},
      {"MenuBar", true, 12, 0, 0, 1, 1},
      {"GroupBox", true, 12, 0, 0, 0, 1},
  };
  // Object returns null for names the skin neither defines nor derives. Scrollbar's Image is empty
  // and SunkEdge has no section, so both are absent. MenuBar comes from the menuBar and TileMenu
  // keys of [Personality].
  for (const Case& c : cases) {
    TDataSkinObject* o = s.data.Object(c.name);
    ASSERT_EQ(o != nullptr, c.present) << c.name;
    if (!o) continue;
    EXPECT_EQ(o->Map->Empty() ? 0 : o->Map->Width(), c.imageWidth) << c.name;
    EXPECT_EQ(o->LeftWidth, c.left) << c.name;
    EXPECT_EQ(o->TopHeight, c.top) << c.name;
    EXPECT_EQ(o->Tile, c.tile) << c.name;
    EXPECT_EQ(o->Frame, c.frame) << c.name;
  }

  // PressedColour2 is not given, so it takes ButtonFace. NormalColour is not given and has no
  // fallback, so it reads -1.
  auto* group = dynamic_cast<TDataSkinBoxLabel*>(s.data.Object("GroupBox"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->BackgroundLeftShift, 6);
  EXPECT_EQ(group->NormalColour2, int32_t(RGB(1, 2, 3)));
  EXPECT_EQ(group->PressedColour2, int32_t(RGB(9, 9, 9)));  // ButtonFace
  EXPECT_EQ(group->NormalColour, -1);

  // A Tabs Border image and an UpDown GlyphImage both become the object's second image, Map2
  // (pane.bmp, width 8).
  auto* tabs = dynamic_cast<TDataSkinBorder*>(s.data.Object("Tabs"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->Map2->Width(), 8);
  auto* updown = dynamic_cast<TDataSkinBorder*>(s.data.Object("UpDown.Vert"));
  ASSERT_NE(updown, nullptr);
  EXPECT_EQ(updown->Map2->Width(), 8);

  auto* combo = dynamic_cast<TDataSkinBorder*>(s.data.Object("ComboButton"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->NormalColour, 255);
  // Map2 is Map mirrored left to right: for the 3-wide image, pixel x of Map2 equals pixel 2 - x
  // of Map.
  for (int x = 0; x < 3; ++x)
    EXPECT_EQ(ColorToRGB(combo->Map2->Canvas()->Pixel(x, 0)), ColorToRGB(combo->Map->Canvas()->Pixel(2 - x, 0)));

  // Derived: the arrow has the key colour replaced by ButtonFace, the tool
  // bar a gradient from a light ButtonFace downwards.
  TDataSkinObject* arrow = s.data.Object("ComboxArrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(ColorToRGB(arrow->Map->Canvas()->Pixel(0, 0)), ColorToRGB(combo->Map->Canvas()->Pixel(0, 0)));
  EXPECT_EQ(ColorToRGB(arrow->Map->Canvas()->Pixel(2, 0)), RGB(9, 9, 9));
  TDataSkinObject* toolbar = s.data.Object("Toolbar");
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->Map->Width(), 10);
  EXPECT_EQ(toolbar->Map->Height(), 40);
  // The toolbar image is 10 by 40. Its top row is ButtonFace mixed with white at weight 150.
  EXPECT_EQ(ColorToRGB(toolbar->Map->Canvas()->Pixel(5, 0)), ColorToRGB(MixColors(TColor(RGB(9, 9, 9)), clWhite, 150)));
  // The expected value is Bmp's default colour for top.bmp's pixel at (40/3, 6/2/3) = (13, 1). So
  // the colour is sampled from the top border image at a third of its width and a third of half
  // its height.
  EXPECT_EQ(s.data.TopColour(), RGB(40 / 3, 6 / 2 / 3, 50));

  TDataSkinButton* b = s.data.Buttons();
  // bar.bmp (12 by 3) has no frame key, and the button frame count reads 5. CheckButtonFrame=0
  // does not stick: the check and radio frame counts are the image width divided by its height.
  EXPECT_EQ(b->Frame, 5);
  EXPECT_EQ(b->CheckFrame, 4);  // 52 / 13
  EXPECT_EQ(b->RadioFrame, 7);  // 112 / 16
}

class SkinDataMessageTest : public ::testing::Test {
 protected:
  // The window system is reset before forms start, so each test begins without windows left by an
  // earlier one.
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    // Every modal dialog is answered with IDOK at once and its text recorded. A load that shows a
    // message then neither blocks the test nor passes unseen.
    ctl::SetDialogAnswerHook([this](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
      shown.push_back(d.text);
      return IDOK;
    });
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the hook first, so no dialog answered during teardown reaches
    // a test that is already finished.
    ctl::SetDialogAnswerHook(nullptr);
    DoneForms();
    win::ResetWindowSystem();
  }
  std::vector<WideString> shown;
};

TEST_F(SkinDataMessageTest, DamagedInputLeavesImagesEmptyAndOldVersionsUnread) {
  // A bitmap entry that is no bitmap, and an empty skin.
  Loaded s(Packed("[TitlebarSkin]\r\nSkinName=First\r\n[Tabs]\r\nImage=junk.bmp\r\n[MDICONTROLS]\r\nImage=junk.bmp\r\n",
                  {{"junk.bmp", "BM\x10\x00garbage"}}));
  ASSERT_TRUE(s.ok);
  ASSERT_NE(s.data.Object("Tabs"), nullptr);
  EXPECT_TRUE(s.data.Object("Tabs")->Map->Empty());
  // The MDI section still produces its three buttons, even though their strip could not be read.
  EXPECT_EQ(s.data.SysButtons().size(), 3u);

  // An archive of an unknown version: nothing is read, the model stays.
  std::string old = Packed("[TitlebarSkin]\r\nSkinName=Second\r\n", {}, 12345);
  // The same component is reloaded from an archive written with another version number.
  s.data.SkinStream()->Clear();
  s.data.SkinStream()->WriteBuffer(old.data(), int64_t(old.size()));
  EXPECT_FALSE(s.data.LoadSkinFromStream());
  // The refusal shows exactly one message, and the model of the earlier skin remains.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"This is Older Skin File\rPlease update to new version !");
  EXPECT_EQ(s.data.SkinName(), "First");
  EXPECT_FALSE(s.data.Empty()) << "the skin in use stays in use";
}

TEST(SkinData, ComponentDefaultsAndVetoes) {
  TSkinData d(nullptr);
  EXPECT_FALSE(d.Active());
  EXPECT_EQ(d.DisableTag, 99);
  EXPECT_EQ(d.SkinControls.Bits(), 0x1FFFFBu);
  EXPECT_FALSE(d.SkinControls.Contains(xcMenuItem));
  EXPECT_TRUE(d.Options == (TSkinOptions{xoPreview, xoToolbarBK, xoCaptionButtonHint}));
  // Skin3rd starts with 118 entries, each mapping a class name to a lowercase skin kind.
  EXPECT_EQ(d.Skin3rd()->Count(), 118);
  EXPECT_EQ(d.Skin3rd()->Values("TcxGroupbox"), "groupbox");
  EXPECT_EQ(d.Skin3rd()->Values("TPngBitBtn"), "pngbitbtn");
  EXPECT_EQ(d.Version(), "5.40.07.15");
  // Version ignores writes and keeps its built-in text.
  d.SetVersion("1");
  EXPECT_EQ(d.Version(), "5.40.07.15");
  EXPECT_EQ(d.SkinStore(), "(none)");
  EXPECT_TRUE(d.Empty());

  // SysMonthCal32 is refused by default. TfrPreview is allowed until xcFastReport joins
  // SkinControls, which turns it into a veto.
  EXPECT_FALSE(d.FormSkinAllowed("SysMonthCal32"));
  EXPECT_TRUE(d.FormSkinAllowed("TfrPreview"));
  d.SkinControls.Include(xcFastReport);
  EXPECT_FALSE(d.FormSkinAllowed("TfrPreview"));
  // LastFormSkinName keeps the name from the most recent FormSkinAllowed call, even when that call
  // refused it.
  EXPECT_EQ(d.LastFormSkinName(), "TfrPreview");
  // The handler's assignment to doSkin is the final answer here: it allows SysMonthCal32, which
  // the defaults refuse, and refuses TForm1.
  d.OnFormSkin = TFormSkinEvent::Func([](TObject*, const AnsiString& name, bool& doSkin) { doSkin = name == "SysMonthCal32"; });
  EXPECT_TRUE(d.FormSkinAllowed("SysMonthCal32"));
  EXPECT_FALSE(d.FormSkinAllowed("TForm1"));

  // After loading, a main menu in the set keeps menu items out; without a
  // skin the component does not stay active.
  d.SkinControls.Include(xcMenuItem);
  // Loaded is what applies the rules: SetActive alone is followed by the checks of the set and of
  // Active after Loaded.
  d.SetActive(true);
  d.Loaded();
  EXPECT_FALSE(d.SkinControls.Contains(xcMenuItem));
  EXPECT_TRUE(d.SkinControls.Contains(xcSystemMenu));
  EXPECT_FALSE(d.Active());
}

TEST(SkinData, SkinFileReplacesTheStoredSkin) {
  std::string packed = Packed("[TitlebarSkin]\r\nSkinName=From File\r\n", {});
  std::string path = ::testing::TempDir() + "veneer_data_test.skn";
  // Written in binary, so the packed bytes reach the file unchanged.
  std::ofstream(path, std::ios::binary) << packed;
  TSkinData d(nullptr);
  // SetSkinFile reads the file into SkinStream and loads it: the stream size equals the packed
  // size, and the name is read.
  d.SetSkinFile(path);
  EXPECT_EQ(d.SkinFile(), path);
  EXPECT_EQ(d.SkinStream()->Size(), int64_t(packed.size()));
  EXPECT_FALSE(d.Empty());
  EXPECT_EQ(d.SkinName(), "From File");
  std::remove(path.c_str());

  // A path that does not exist leaves the stream, the name and the model as they were.
  d.SetSkinFile(path + ".missing");
  EXPECT_FALSE(d.Empty()) << "a missing file leaves the skin in use";
  EXPECT_EQ(d.SkinName(), "From File");
  EXPECT_EQ(d.SkinStream()->Size(), int64_t(packed.size()));
}

TEST(SkinData, SkinStreamTravelsWithTheFormAndLoadsOnReading) {
  std::string packed = Packed("[TitlebarSkin]\r\nSkinName=Stored\r\n", {});
  TSkinData written(nullptr);
  // Only the stream is filled; the component itself is never loaded before writing.
  written.SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  TMemoryStream form;
  form.WriteComponent(&written);

  form.SetPosition(0);
  TSkinData read(nullptr);
  // Reading the form restores the stream bytes and loads the skin from them, so SkinName is known
  // without an explicit load.
  form.ReadComponent(&read);
  EXPECT_EQ(read.SkinStream()->Bytes(), packed);
  EXPECT_FALSE(read.Empty());
  EXPECT_EQ(read.SkinName(), "Stored");
}

namespace {

// A root that owns a skin component and publishes handlers a stream can name.
class TSkinHost : public TDataModule {
  TESS_CLASS(TSkinHost, TDataModule)
 public:
  explicit TSkinHost(TComponent* owner) : TDataModule(owner) {}
  // Publishing the five handlers by name lets a form stream store an event as a handler name and
  // resolve it against the root that reads it.
  static void DeclareProperties(TPropertyList& p) {
    p.Method<&TSkinHost::FormSkin>("FormSkin");
    p.Method<&TSkinHost::SkinChanged>("SkinChanged");
    p.Method<&TSkinHost::SkinControl>("SkinControl");
    p.Method<&TSkinHost::BeforeSkin>("BeforeSkin");
    p.Method<&TSkinHost::AfterSkin>("AfterSkin");
  }
  // Refuses only a form named "Vetoed".
  void FormSkin(TObject*, const AnsiString& name, bool& doSkin) { doSkin = name != "Vetoed"; }
  void SkinChanged(TObject*) { seen.push_back("changed"); }
  void SkinControl(TObject*, TObject*, TObject*, TControl*, const AnsiString& cls, TComponent*&) {
    seen.push_back("control " + cls);
  }
  void BeforeSkin(TObject*, HWND, const AnsiString& name) { seen.push_back("before " + name); }
  void AfterSkin(TObject*, HWND, const AnsiString& name) { seen.push_back("after " + name); }
  // Records calls in the order they arrive, so a test can check both which handlers ran and their
  // order.
  std::vector<AnsiString> seen;
};

TEST(SkinData, PublishedPropertiesInTheirOrderAlwaysStored) {
  const char* const order[] = {"Active",     "DisableTag",   "SkinControls", "Options",    "Skin3rd",
                               "SkinFile",   "SkinStore",    "SkinFormtype", "Version",    "MenuUpdate",
                               "MenuMerge",  "OnFormSkin",   "OnSkinChanged", "OnSkinControl",
                               "OnBeforeSkinForm", "OnAfterSkinForm"};
  TSkinData d(nullptr);
  std::vector<std::string> published;
  for (const TPropInfo* p : GetPropList(&d))
    if (TComponent::StaticClass()->FindProperty(p->Name) == nullptr) published.push_back(p->Name);
  EXPECT_EQ(published, std::vector<std::string>(std::begin(order), std::end(order)));

  // A component left at its defaults still writes every property with a
  // value, in the same order (an empty SkinFile and unset events have none).
  TMemoryStream form;
  form.WriteComponent(&d);
  std::string bytes = form.Bytes();
  size_t at = 0;
  for (const char* name : {"Active", "DisableTag", "SkinControls", "Options", "Skin3rd", "SkinStore", "SkinFormtype",
                           "Version", "MenuUpdate", "MenuMerge", "SkinStream"}) {
    // Each name is searched from where the previous one was found, so a change in write order
    // fails the test. SkinStream is written last, though it is not in the published list.
    size_t found = bytes.find(name, at);
    EXPECT_NE(found, std::string::npos) << name;
    if (found != std::string::npos) at = found;
  }
}

TEST(SkinData, PropertiesByNameAndThroughAFormStream) {
  struct Case {
    const char* name;
    std::function<void(TSkinData&)> set;
    std::function<void(const TSkinData&)> check;
  };
  const Case cases[] = {
      {"Active", [](TSkinData& d) { SetEnumProp(&d, "Active", "True"); },
       [](const TSkinData& d) { EXPECT_TRUE(d.Active()); }},
      {"DisableTag", [](TSkinData& d) { SetOrdProp(&d, "DisableTag", 7); },
       [](const TSkinData& d) { EXPECT_EQ(d.DisableTag, 7); }},
      {"SkinControls", [](TSkinData& d) { SetSetProp(&d, "SkinControls", "[xcMainMenu,xcCombo,xcFastReport]"); },
       [](const TSkinData& d) {
         EXPECT_EQ(d.SkinControls.Bits(), TSkinControls({xcMainMenu, xcCombo, xcFastReport}).Bits());
       }},
      {"Options emptied", [](TSkinData& d) { SetSetProp(&d, "Options", "[]"); },
       [](const TSkinData& d) { EXPECT_EQ(d.Options.Bits(), 0u); }},
      {"Options", [](TSkinData& d) { SetSetProp(&d, "Options", "[xoMenuMerge,xoFormScrollbar]"); },
       [](const TSkinData& d) { EXPECT_EQ(d.Options.Bits(), TSkinOptions({xoMenuMerge, xoFormScrollbar}).Bits()); }},
      {"Skin3rd replaced",
       [](TSkinData& d) {
         TStringList lines;
         lines.Add("TGridPanel=panel");
         lines.Add("TOwnCombo=combobox");
         SetObjectProp(&d, "Skin3rd", &lines);
       },
       [](const TSkinData& d) { EXPECT_EQ(d.Skin3rd()->Text(), "TGridPanel=panel\r\nTOwnCombo=combobox\r\n"); }},
      {"SkinFormtype", [](TSkinData& d) { SetEnumProp(&d, "SkinFormtype", "sfOnlyThisForm"); },
       [](const TSkinData& d) { EXPECT_EQ(d.SkinFormtype, sfOnlyThisForm); }},
      {"MenuUpdate", [](TSkinData& d) { SetEnumProp(&d, "MenuUpdate", "False"); },
       [](const TSkinData& d) { EXPECT_FALSE(d.MenuUpdate); }},
      {"MenuMerge", [](TSkinData& d) { SetEnumProp(&d, "MenuMerge", "True"); },
       [](const TSkinData& d) { EXPECT_TRUE(d.MenuMerge); }},
      {"SkinStore ignores writes", [](TSkinData& d) { SetStrProp(&d, "SkinStore", "(Good)"); },
       [](const TSkinData& d) { EXPECT_EQ(GetStrProp(&d, "SkinStore"), "(none)"); }},
      {"Version ignores writes", [](TSkinData& d) { SetStrProp(&d, "Version", "1.0"); },
       [](const TSkinData& d) { EXPECT_EQ(GetStrProp(&d, "Version"), "5.40.07.15"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dialog-scoped component without a skin: reading it back starts no
    // skinning, so what was written is what is read.
    TSkinData written(nullptr);
    // sfDialog stops reading back from starting any skinning.
    written.SkinFormtype = sfDialog;
    c.set(written);
    c.check(written);
    TMemoryStream form;
    form.WriteComponent(&written);
    form.SetPosition(0);
    TSkinData read(nullptr);
    // For the SkinFormtype case, the reader keeps its default form type, so the value from the
    // stream must overwrite it.
    if (std::string(c.name) != "SkinFormtype") read.SkinFormtype = sfDialog;
    form.ReadComponent(&read);
    c.check(read);
    // Everything else arrives unchanged.
    for (const char* other : {"Active", "DisableTag", "SkinControls", "Options", "SkinFormtype", "MenuUpdate",
                              "MenuMerge", "Version"})
      EXPECT_EQ(GetPropValueText(&read, other), GetPropValueText(&written, other)) << other;
    // Skin3rd is an object property, so it is compared by its text rather than by its property
    // value text.
    EXPECT_EQ(read.Skin3rd()->Text(), written.Skin3rd()->Text());
  }
}

TEST(SkinData, EventsTravelByHandlerName) {
  // Registration lets ReadComponent create TSkinData and TSkinHost by class name.
  RegisterClasses({TSkinData::StaticClass(), TSkinHost::StaticClass()});
  TSkinHost source(nullptr);
  source.SetName("SkinHost");
  auto* d = new TSkinData(&source);
  d->SetName("SkinData1");
  d->SkinFormtype = sfDialog;
  // Every handler is bound to source. The stream keeps only the handler names, which the reader
  // looks up on its own root.
  d->OnFormSkin = TFormSkinEvent::Bind<&TSkinHost::FormSkin>(&source);
  d->OnSkinChanged = TNotifyEvent::Bind<&TSkinHost::SkinChanged>(&source);
  d->OnSkinControl = TSkinControlEvent::Bind<&TSkinHost::SkinControl>(&source);
  d->OnBeforeSkinForm = TSkinFormEvent::Bind<&TSkinHost::BeforeSkin>(&source);
  d->OnAfterSkinForm = TSkinFormEvent::Bind<&TSkinHost::AfterSkin>(&source);
  TMemoryStream form;
  form.WriteComponent(&source);

  form.SetPosition(0);
  TSkinHost target(nullptr);
  form.ReadComponent(&target);
  // The child is found by name on the new root, which shows ReadComponent rebuilt it as target's
  // owned component.
  auto* r = dynamic_cast<TSkinData*>(target.FindComponent("SkinData1"));
  ASSERT_NE(r, nullptr);
  // The handler's object is target, not source: the name was resolved against the reading root.
  EXPECT_EQ(GetPropInfo(r, "OnBeforeSkinForm")->GetMethod(r).Data, &target);
  EXPECT_FALSE(r->FormSkinAllowed("Vetoed"));
  EXPECT_TRUE(r->FormSkinAllowed("TForm1"));
  r->SkinChanged();
  TComponent* chosen = nullptr;
  // Handlers are called directly, as the engine would, to confirm each reaches target's method.
  r->OnSkinControl(r, r, nullptr, nullptr, "TBUTTON", chosen);
  r->OnBeforeSkinForm(r, nullptr, "TForm1");
  r->OnAfterSkinForm(r, nullptr, "TForm1");
  EXPECT_EQ(target.seen, (std::vector<AnsiString>{"changed", "control TBUTTON", "before TForm1", "after TForm1"}));
  // Nothing reached source: none of its handlers are left in the read component.
  EXPECT_TRUE(source.seen.empty());
}

}  // namespace

namespace {
// Each 10-wide frame of sunk.bmp has its own red level, and each 18-wide frame of combo.bmp its
// own green level. A pixel's colour then shows which source frame it came from.
constexpr COLORREF Sunk[4] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)};
constexpr COLORREF Button[4] = {RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0), RGB(0, 40, 0)};
constexpr COLORREF Glyph = RGB(0, 0, 200);
COLORREF PixelOf(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixel(x, y)); }
}  // namespace

TEST(SkinData, TheComboBoxIsComposedFromTheSunkenEdgeAndItsButton) {
  // Sunken edge and combo button: four plain frames each; the arrow glyph
  // 6 x 4 on magenta.
  Loaded s(Packed("[SunkEdge]\r\nImage=sunk.bmp\r\nFrame=4\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=4\r\nBottomHeight=5\r\n"
                  "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\nLeftWidth=2\r\nRightWidth=2\r\n"
                  "[ExtraImages]\r\nImage=glyph.bmp\r\nFrame=1\r\nTrans=1\r\n",
                  {{"sunk.bmp", Bmp(40, 21, [](int x, int) { return Sunk[x / 10]; })},
                   {"combo.bmp", Bmp(72, 21, [](int x, int) { return Button[x / 18]; })},
                   {"glyph.bmp", Bmp(8, 6, [](int x, int y) {
                      return x == 0 || y == 0 || x == 7 || y == 5 ? RGB(255, 0, 255) : Glyph;
                    })}}));
  ASSERT_TRUE(s.ok);
  // arrowW is the system metric with index 21, plus 2. The layout checks below use it rather than
  // a fixed width, so they hold for any value of that metric.
  const int arrowW = GetSystemMetrics(21) + 2;
  auto* combo = s.data.Object("ComboButton");
  auto* sunk = s.data.Object("SunkEdge");
  ASSERT_TRUE(combo && sunk);
  EXPECT_EQ(combo->Style, 2);
  // The composed image is four 50-wide cells at the sunken edge's height of 21. The top and bottom
  // margins, 4 and 5, come from [SunkEdge].
  EXPECT_EQ(combo->Map->Width(), 200);
  EXPECT_EQ(combo->Map->Height(), 21);
  EXPECT_EQ(combo->Frame, 4);
  EXPECT_EQ(combo->LeftWidth, 2);
  // The button's width plus the sunken edge's right margin of 3.
  EXPECT_EQ(combo->RightWidth, arrowW + 3) << "the button and the edge beside it";
  EXPECT_EQ(combo->TopHeight, 4);
  EXPECT_EQ(combo->BottomHeight, 5);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The button inside the edge: 3 from the right, 4 from the top, 5 from the bottom.
    int cell = 50 * i, part = cell + 50 - 3 - arrowW;
    EXPECT_EQ(PixelOf(combo->Map, cell + 5, 10), Sunk[i]) << "the edge under the whole cell";
    EXPECT_EQ(PixelOf(combo->Map, part + 1, 4), Button[i]) << "the matching button frame in the right part";
    EXPECT_EQ(PixelOf(combo->Map, part + arrowW / 2, 10), Glyph) << "the arrow glyph in the button's middle";
    // The frame stays closed on the button side: edge above, below and right of the button.
    EXPECT_EQ(PixelOf(combo->Map, part + 1, 3), Sunk[i]) << "top edge over the button";
    EXPECT_EQ(PixelOf(combo->Map, part + 1, 16), Sunk[i]) << "bottom edge under the button";
    // Columns 47 to 49 of each cell are the edge's right margin, outside the button.
    EXPECT_EQ(PixelOf(combo->Map, cell + 49, 10), Sunk[i]) << "right edge beside the button";
    EXPECT_EQ(PixelOf(combo->Map, cell + 47, 10), Sunk[i]) << "right edge beside the button";
  }
  // The sunken edge takes the strip mirrored, its margins swapped.
  EXPECT_EQ(sunk->Map->Width(), 200);
  // Sunk's pixel x equals combo's pixel 199 - x: the whole 200-wide strip is mirrored, not each
  // cell on its own.
  for (int x : {0, 7, 31, 120, 199}) EXPECT_EQ(PixelOf(sunk->Map, x, 10), PixelOf(combo->Map, 199 - x, 10)) << x;
  EXPECT_EQ(sunk->LeftWidth, arrowW + 3);
  EXPECT_EQ(sunk->RightWidth, 2);
  // The arrow: a 17 x 17 cut per frame of the button inside the edge.
  TDataSkinObject* arrow = s.data.Object("ComboxArrow");
  ASSERT_TRUE(arrow);
  // Four frames of 17 by 17, cut from the button inside the edge, one per combo frame.
  EXPECT_EQ(arrow->Map->Width(), 68);
  EXPECT_EQ(arrow->Map->Height(), 17);
  EXPECT_EQ(arrow->Frame, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PixelOf(arrow->Map, 17 * i, 0), Button[i]) << i;
    EXPECT_EQ(PixelOf(arrow->Map, 17 * i + 16, 16), Button[i]) << i;
    EXPECT_EQ(PixelOf(arrow->Map, 17 * i + 8, 8), Glyph) << i;
  }
}

TEST(SkinData, StateDerivedFromTheSkinAndTheSystem) {
  // This test starts the window system and forms itself, and tears both down at the end along with
  // the skin manager.
  win::ResetWindowSystem();
  InitForms();
  // The program's icon: 16 x 16, orange with a transparent left column.
  TBitmap colour;
  colour.SetPixelFormat(pf24bit);
  colour.SetSize(16, 16);
  colour.Canvas()->Brush()->SetColor(TColor(RGB(250, 120, 0)));
  colour.Canvas()->FillRect(RECT{0, 0, 16, 16});
  colour.Canvas()->Brush()->SetColor(clBlack);
  colour.Canvas()->FillRect(RECT{0, 0, 1, 16});
  TBitmap mask;
  mask.SetMonochrome(true);
  mask.SetSize(16, 16);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(RECT{0, 0, 16, 16});
  mask.Canvas()->Brush()->SetColor(clWhite);
  // White in the mask marks the left column as transparent, so the icon's visible part is the
  // orange fill.
  mask.Canvas()->FillRect(RECT{0, 0, 1, 16});
  ICONINFO info{};
  info.hbmColor = colour.Handle();
  info.hbmMask = mask.Handle();
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  Application->SetIcon(&icon);

  // Owned by Application, so it is freed when DoneForms ends the forms.
  auto* data = new TSkinData(Application);
  std::string packed = Packed("[Colours]\r\nButtonFace=1,2,3\r\n", {});
  data->SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  ASSERT_TRUE(data->LoadSkinFromStream());
  LOGBRUSH lb{};
  // The brush is made from the loaded ButtonFace colour, RGB(1,2,3).
  ASSERT_TRUE(data->ButtonFaceBrush());
  GetObjectW(data->ButtonFaceBrush(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  // The brush follows the next skin.
  packed = Packed("[Colours]\r\nButtonFace=9,8,7\r\n", {});
  data->SkinStream()->Clear();
  data->SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  ASSERT_TRUE(data->LoadSkinFromStream());
  GetObjectW(data->ButtonFaceBrush(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));

  // The menu glyphs: restore, maximise, minimise, close; white is left out.
  TImageList* glyphs = data->MenuGlyphs();
  EXPECT_EQ(glyphs->Count(), 4);
  EXPECT_EQ(glyphs->Width(), 16);
  EXPECT_EQ(glyphs->Height(), 16);
  for (int i = 0; i < glyphs->Count(); ++i) {
    TBitmap canvas;
    canvas.SetPixelFormat(pf24bit);
    canvas.SetSize(16, 16);
    canvas.Canvas()->Brush()->SetColor(TColor(RGB(0, 200, 0)));
    canvas.Canvas()->FillRect(RECT{0, 0, 16, 16});
    glyphs->Draw(canvas.Canvas(), 0, 0, i);
    int ink = 0, back = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) (PixelOf(&canvas, x, y) == RGB(0, 200, 0) ? back : ink)++;
    EXPECT_GT(ink, 4) << i;
    EXPECT_GT(back, 100) << i;
  }

  // Loading as the main window's component makes the small-icon bitmap.
  EXPECT_TRUE(data->SmallIcon()->Empty());
  data->Loaded();
  TBitmap* small = data->SmallIcon();
  ASSERT_EQ(small->Width(), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(PixelOf(small, 8, 8), RGB(250, 120, 0));
  // The icon's transparent left column comes out magenta, not black.
  EXPECT_EQ(PixelOf(small, 0, 8), RGB(255, 0, 255)) << "transparent icon pixels show magenta";

  // The caption font is the system's, the maximised size the system's.
  NONCLIENTMETRICSW m;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  LOGFONTW lf{};
  GetObjectW(data->CaptionFont()->Handle(), sizeof lf, &lf);
  EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(m.lfCaptionFont.lfFaceName));
  EXPECT_EQ(lf.lfWeight, m.lfCaptionFont.lfWeight);
  EXPECT_EQ(data->MaxWidth(), GetSystemMetrics(61));
  EXPECT_EQ(data->MaxHeight(), GetSystemMetrics(62));
  DoneForms();
  FreeSkinManager();
  win::ResetWindowSystem();
}

TEST(SkinText, AnsiTextGoesThroughTheManagersCodePage) {
  // The manager takes the process's ANSI code page.
  FreeSkinManager();
  EXPECT_EQ(EnsureSkinManager()->CodePage, rtl::GetACP());
  EXPECT_EQ(SkinAnsiToWide("\xC4\xE3\xBA\xC3"), u"\u4F60\u597D");
  FreeSkinManager();
  // The old code page is saved so it can be restored before the test ends.
  UINT saved = rtl::SetACP(1252);
  // A new manager is needed to take the new code page, since the previous one was freed above.
  TSkinManage* m = EnsureSkinManager();
  EXPECT_EQ(m->CodePage, 1252u);
  EXPECT_EQ(SkinAnsiToWide("caf\xE9"), u"caf\u00E9");

  // Drawn wide, or converted to the code page and drawn as ANSI: a text
  // the code page holds looks the same, one it cannot hold does not.
  auto width = [](const WideString& text, bool wide) {
    // The wide-text flag is switched only for this measure and then restored. DT_CALCRECT makes
    // SkinDrawText set r to the text's extent instead of drawing.
    bool was = SkinWideText;
    SkinWideText = wide;
    TBitmap b;
    b.SetSize(400, 40);
    RECT r{0, 0, 400, 40};
    SkinDrawText(b.Canvas()->Handle(), text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SkinWideText = was;
    return r.right - r.left;
  };
  EXPECT_EQ(width(u"caf\u00E9 menu", false), width(u"caf\u00E9 menu", true));
  EXPECT_EQ(width(u"\u4F60\u597D\u4F60\u597D", false), width(u"????", true)) << "not in code page 1252";
  rtl::SetACP(saved);
  FreeSkinManager();
}

// The engine's menu glyphs (restore, maximise, minimise, close in 16 x 16
// cells on white) stand whole inside their cells: no ink on a cell's edge,
// and the maximise box closed on all four sides.
TEST(SkinData, MenuGlyphsStandWholeInTheirCells) {
  std::string_view bytes = BuiltInSkinBitmap("ZORADUZIDE");
  ASSERT_FALSE(bytes.empty());
  TMemoryStream m;
  m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  TBitmap strip;
  strip.LoadFromStream(&m);
  // Four 16 by 16 glyph cells side by side.
  ASSERT_EQ(strip.Width(), 64);
  ASSERT_EQ(strip.Height(), 16);
  // Any pixel that is not white counts as ink.
  auto ink = [&](int x, int y) { return ColorToRGB(strip.Canvas()->Pixel(x, y)) != RGB(255, 255, 255); };
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    // The bounds start past the opposite edges, so the first ink pixel sets all four. If there is
    // no ink, right stays -1.
    int x0 = 16 * g, left = 16, right = -1, top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ink(x0 + x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "the glyph has ink";
    // Strict inequalities keep row and column 0 and 15 of every cell free of ink.
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, 15);
    EXPECT_LT(bottom, 15);
    // For the maximise glyph, every pixel on the outline of its ink's bounding box must be ink,
    // and the box must be square.
    if (g == 1) {
      for (int x = left; x <= right; ++x) {
        EXPECT_TRUE(ink(x0 + x, top)) << "top side at " << x;
        EXPECT_TRUE(ink(x0 + x, bottom)) << "bottom side at " << x;
      }
      for (int y = top; y <= bottom; ++y) {
        EXPECT_TRUE(ink(x0 + left, y)) << "left side at " << y;
        EXPECT_TRUE(ink(x0 + right, y)) << "right side at " << y;
      }
      EXPECT_EQ(right - left, bottom - top) << "a square";
    }
  }
}
