// A whole packed skin, read the way the skin model reads it: the ini entry
// found by its extension and parsed, the bitmaps it names fetched and
// prepared with the bitmap utilities.
#include <gtest/gtest.h>

#include "skin/ImgUtil.h"
#include "skinpack/SkinPack.h"
#include "skin/SkinReader.h"
#include "skin/VeneerIni.h"
#include "skin/bmp_file.h"

namespace {

}  // namespace

TEST(PackedSkin, IniAndBitmapsComeOutReadyToUse) {
  const char* ini =
      "[TitlebarSkin]\r\n"
      "SkinName=Test Steel\r\n"
      "[ComboButton]\r\n"
      "Image=Combo.BMP\r\n"
      "Frame=2\r\n"
      "LeftWidth=0x2\r\n"
      "[Colours]\r\n"
      "ButtonFace=212,208,200\r\n";
  // Two frames of 4 x 3; the left column of each frame is the key colour.
  std::string combo = BmpFile(8, 3, [](int x, int y) { return x % 4 == 0 ? RGB(255, 0, 255) : RGB(x * 30, y * 40, 7); });
  std::string other = BmpFile(5, 5, [](int x, int y) { return RGB(x, y, 99); });
  std::string file = skinpack::PackSkinFile(
      skinpack::BuildArchive(70000, {{"Other.bmp", other}, {"Steel.ini", ini}, {"combo.bmp", combo}}, 69));

  TStringStream packed(file);
  TSkinReader reader;
  ASSERT_TRUE(reader.LoadFromStream(&packed));

  TMemoryStream scratch;
  AnsiString iniName;
  ASSERT_TRUE(reader.FindEntry(".ini", &scratch, iniName));
  EXPECT_EQ(iniName, "steel.ini");
  TQuickIni parsed;
  parsed.LoadFromStream(&scratch);
  EXPECT_EQ(parsed.ReadString("TitlebarSkin", "SkinName", ""), "Test Steel");
  EXPECT_EQ(parsed.ReadInteger("ComboButton", "LeftWidth", 0), 2);
  EXPECT_EQ(parsed.ReadInteger("ComboButton", "Frame", 1), 2);

  TMemoryStream image;
  reader.GetEntry(parsed.ReadString("ComboButton", "Image", ""), &image);
  ASSERT_GT(image.Size(), 0);
  TBitmap button;
  button.LoadFromStream(&image);
  ASSERT_EQ(button.Width(), 8);
  ASSERT_EQ(button.Height(), 3);

  // The combo arrow: the key colour replaced by the button face, then the
  // image mirrored left to right.
  ReplaceKeyColor(&button, TColor(RGB(212, 208, 200)));
  MirrorHorizontal(&button);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) {
      int old = 7 - x;
      COLORREF want = old % 4 == 0 ? RGB(212, 208, 200) : RGB(old * 30, y * 40, 7);
      EXPECT_EQ(COLORREF(button.Canvas()->Pixel(x, y)) & 0xFFFFFF, want) << x << "," << y;
    }
}
