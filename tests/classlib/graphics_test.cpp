/*
 * Tests for the bitmap, picture, canvas, image-list, icon and frame helpers of the graphics
 * library. A few helpers in an anonymous namespace set up the data. ColorFor picks a colour for
 * each pixel that the given pixel format can store without loss, and Fill paints a whole bitmap
 * with those colours through its canvas. BmpBytes saves a bitmap as a BMP byte string, and TempDir
 * gives each file test a scratch directory that it deletes afterwards. Most tests round-trip an
 * image through a stream or file, or draw onto a canvas, and then compare single pixels with
 * colours worked out from the drawing calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "classlib/Graphics.h"
#include "platform/rtl/files.h"

namespace {

// Colours every format can hold exactly.
TColor ColorFor(TPixelFormat pf, int x, int y) {
  // Every colour is a pure function of format and position, so a reloaded bitmap can be compared
  // pixel by pixel with no stored copy.
  switch (pf) {
    // Only pure white and pure black, which one bit a pixel can hold; for example (1, 2) gives 3 %
    // 3 == 0, so white.
    case pf1bit: return ((x + y) % 3 == 0) ? clWhite : clBlack;
    case pf4bit: {
      // Sixteen fixed colours chosen by (x * 3 + y) % 16; for example x = 2, y = 1 gives index 7,
      // clGray.
      static const TColor vga[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                   clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
      return vga[(x * 3 + y) % 16];
    }
    // Each channel is a multiple of 51 from 0 to 255 in six steps; for example x = 5 gives red
    // 255.
    case pf8bit: return TColor(RGB(BYTE((x % 6) * 51), BYTE((y % 6) * 51), BYTE(((x + y) % 6) * 51)));
    case pf15bit: {
      // Five bits a channel: levels that widen back to eight bits unchanged.
      static const BYTE levels[] = {0x00, 0x08, 0x10, 0x18, 0xFF};
      // Example: x = 3, y = 1 gives red levels[3] = 0x18, green levels[1] = 0x08 and blue
      // levels[(3 + 2) % 5 = 0] = 0x00.
      return TColor(RGB(levels[x % 5], levels[y % 5], levels[(x + 2 * y) % 5]));
    }
    // 24- and 32-bit formats store any byte, so arbitrary values are used; at (12, 6) this gives
    // 229, 224 and 75.
    default: return TColor(RGB(BYTE(x * 19 + 1), BYTE(y * 37 + 2), BYTE(x * y + 3)));
  }
}

// Paints through the canvas, so the bitmap must already have its format and size.
void Fill(TBitmap& b, TPixelFormat pf) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Canvas()->SetPixel(x, y, ColorFor(pf, x, y));
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/classlib_gfx_XXXXXX";
    // mkdtemp replaces the X characters in tmpl in place; path_ takes a copy before the local
    // buffer goes out of scope.
    path_ = ::mkdtemp(tmpl);
  }
  // Removes the directory and everything the test wrote into it by running a shell command.
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  // Joins the name onto the directory path and converts the UTF-8 result to the wide strings that
  // the file APIs take.
  WideString File(const char* name) const { return Utf8ToWide(path_ + "/" + name); }

 private:
  std::string path_;
};

std::string BmpBytes(TBitmap& b) {
  TStringStream s;
  b.SaveToStream(&s);
  return s.DataString();
}

}  // namespace

TEST(Bitmaps, EachPixelFormatGoesThroughBmpStreams) {
  struct Case { TPixelFormat pf; int bits; };
  // The header is expected to report 16 bits a pixel for pf15bit, not 15.
  const Case cases[] = {{pf1bit, 1}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
  for (const auto& c : cases) {
    TBitmap b;
    b.SetPixelFormat(c.pf);
    b.SetSize(13, 7);  // odd width: rows are padded
    Fill(b, c.pf);
    std::string bytes = BmpBytes(b);
    ASSERT_GT(bytes.size(), 54u) << c.bits;
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    uint16_t bitCount;
    // Reads the two-byte field at offset 28, which the tests treat as the bit count, in host byte
    // order.
    std::memcpy(&bitCount, bytes.data() + 28, 2);
    EXPECT_EQ(bitCount, c.bits);

    TBitmap back;
    TStringStream in(bytes);
    back.LoadFromStream(&in);
    // Loading must consume exactly the bytes that saving produced, padding included.
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
    EXPECT_EQ(back.PixelFormat(), c.pf) << c.bits;
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(back.Canvas()->Pixel(x, y), ColorFor(c.pf, x, y)) << c.bits << " bits at " << x << "," << y;
  }
}

TEST(Bitmaps, ReadingTakesExactlyOneImageFromTheStream) {
  TBitmap a, b;
  a.SetPixelFormat(pf24bit);
  a.SetSize(3, 2);
  Fill(a, pf24bit);
  b.SetPixelFormat(pf8bit);
  b.SetSize(5, 5);
  Fill(b, pf8bit);
  std::string first = BmpBytes(a), second = BmpBytes(b);
  // Two images back to back, then trailing text that neither load may touch.
  TStringStream s(first + second + "TAIL");
  TBitmap x, y;
  x.LoadFromStream(&s);
  EXPECT_EQ(s.Position(), int64_t(first.size()));
  y.LoadFromStream(&s);
  EXPECT_EQ(s.Position(), int64_t(first.size() + second.size()));
  EXPECT_EQ(s.ReadString(4), "TAIL");
  EXPECT_EQ(x.Width(), 3);
  EXPECT_EQ(y.Width(), 5);
  EXPECT_EQ(y.PixelFormat(), pf8bit);

  // Damaged images are refused and leave the stream where it was.
  std::string bad = first;
  bad[28] = 7;  // no such bit count
  // Four damaged inputs: an unknown bit count, a copy cut to 40 bytes, the signature alone, and
  // nothing at all.
  for (const std::string& data : {bad, first.substr(0, 40), std::string("BM"), std::string()}) {
    // The two-byte prefix puts the image at position 2, so a reader that rewinds to 0 instead of
    // its start point fails the check.
    TStringStream in("xx" + data);
    in.SetPosition(2);
    TBitmap t;
    try {
      t.LoadFromStream(&in);
      ADD_FAILURE() << data.size();
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_EQ(in.Position(), 2);
    // A refused load must leave the target bitmap empty.
    EXPECT_TRUE(t.Empty());
  }
}

TEST(Bitmaps, ScanLinesAndCanvasSeeTheSamePixels) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 3);
  // In 24 bits a pixel each pixel takes three bytes in blue, green, red order, so bytes 3 to 5 are
  // pixel 1.
  auto* row = static_cast<uint8_t*>(b.ScanLine(2));
  row[3] = 0x11;  // pixel (1, 2): blue, green, red
  row[4] = 0x22;
  row[5] = 0x33;
  EXPECT_EQ(b.Canvas()->Pixel(1, 2), TColor(RGB(0x33, 0x22, 0x11)));
  b.Canvas()->SetPixel(0, 0, TColor(RGB(1, 2, 3)));
  auto* top = static_cast<uint8_t*>(b.ScanLine(0));
  // SetPixel with red 1, green 2, blue 3 stores blue first: byte 0 is 3 and byte 2 is 1.
  EXPECT_EQ(top[0], 3);
  EXPECT_EQ(top[2], 1);
  // The height is 3, so row 3 is out of range.
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);

  // Changing the format keeps the picture.
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(b.Canvas()->Pixel(1, 2), TColor(RGB(0x33, 0x22, 0x11)));
  auto* p32 = static_cast<uint32_t*>(b.ScanLine(2));
  // The 32-bit value puts blue in its lowest byte, so the low 24 bits read 0x332211.
  EXPECT_EQ(p32[1] & 0xFFFFFF, 0x332211u);
  // Growing keeps what fits.
  b.SetSize(6, 6);
  // Pixel (0, 0) lies inside the old 4 x 3 area, so it survives the resize.
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), TColor(RGB(1, 2, 3)));
}

TEST(Bitmaps, TransparencyMaskAndMonochrome) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 4);
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect(RECT{0, 0, 4, 4});
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(RECT{1, 1, 3, 3});
  // Automatic: the bottom-left pixel's colour.
  EXPECT_EQ(b.TransparentColor() & 0xFFFFFF, clFuchsia);
  b.SetTransparent(true);

  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(6, 6);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(RECT{0, 0, 6, 6});
  target.Canvas()->Draw(1, 1, &b);
  // Target (1, 1) receives b's pixel (0, 0), which is fuchsia and therefore skipped, so the white
  // fill remains.
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clWhite);  // key colour left out
  EXPECT_EQ(target.Canvas()->Pixel(2, 2), clRed);
  b.SetTransparentColor(clRed);  // fixed: now the red part is the hole
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  // With red as the key, (2, 2) keeps the red from the first draw and the fuchsia border is now
  // copied.
  target.Canvas()->Draw(1, 1, &b);
  EXPECT_EQ(target.Canvas()->Pixel(2, 2), clRed);  // what was there stays
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clFuchsia);

  // The mask: monochrome, white where the transparent colour is.
  HBITMAP mask = b.MaskHandle();
  BITMAP bm;
  ASSERT_GT(GetObjectW(mask, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  // Pixel (2, 2) lies in the red square, the current key, so the mask is white there; fuchsia (0,
  // 0) is black.
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);

  // Mask with fuchsia as the key turns the bitmap monochrome: fuchsia pixels become white and all
  // the others black.
  b.Mask(clFuchsia);
  EXPECT_TRUE(b.Monochrome());
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), clWhite);
  EXPECT_EQ(b.Canvas()->Pixel(2, 2), clBlack);
}

TEST(Bitmaps, ResourcesOfTheProgram) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(2, 2);
  Fill(src, pf24bit);
  RegisterBitmapResource("TESTTRACK", BmpBytes(src));
  TBitmap b;
  // Registered as TESTTRACK and found as testtrack, so the lookup ignores case.
  b.LoadFromResourceName(nullptr, "testtrack");
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Canvas()->Pixel(1, 1), ColorFor(pf24bit, 1, 1));
  try {
    b.LoadFromResourceName(nullptr, "NOSUCHBITMAP");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource NOSUCHBITMAP not found");
  }
}

TEST(Pictures, JpegThroughTheRegisteredFormat) {
  TempDir dir;
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(32, 16);
  // Two flat halves, so JPEG loss can be checked with a tolerance well away from the edge.
  src.Canvas()->Brush()->SetColor(TColor(RGB(200, 40, 40)));
  src.Canvas()->FillRect(RECT{0, 0, 16, 16});
  src.Canvas()->Brush()->SetColor(TColor(RGB(30, 60, 220)));
  src.Canvas()->FillRect(RECT{16, 0, 32, 16});
  TJPEGImage jpeg;
  jpeg.Assign(&src);
  // The same data is saved under a lower-case and an upper-case extension; both must be read back
  // as JPEG.
  for (const char* name : {"photo.jpg", "photo2.JPEG"}) {
    WideString file = dir.File(name);
    jpeg.SaveToFile(file);
    std::string bytes = rtl::ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 2u);
    // The file must begin with the JPEG start-of-image marker.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    TPicture pic;
    pic.LoadFromFile(file);
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_TRUE(pic.Graphic()->Is<TJPEGImage>()) << name;
    EXPECT_EQ(pic.Width(), 32);
    EXPECT_EQ(pic.Height(), 16);
    // Drawn through a bitmap, the colours come back close to the originals.
    TBitmap shown;
    shown.Assign(pic.Graphic());
    COLORREF left = ColorToRGB(shown.Canvas()->Pixel(4, 8)), right = ColorToRGB(shown.Canvas()->Pixel(28, 8));
    // A tolerance of 12 a channel allows for lossy compression.
    EXPECT_NEAR(GetRValue(left), 200, 12);
    EXPECT_NEAR(GetBValue(left), 40, 12);
    EXPECT_NEAR(GetBValue(right), 220, 12);
    EXPECT_NEAR(GetRValue(right), 30, 12);
  }
  EXPECT_EQ(TPicture::GraphicClassOf(".bmp"), TBitmap::StaticClass());
  // A GIF extension has no registered graphic class, so loading fails with an error that names the
  // extension.
  rtl::WriteFileBytes(dir.File("x.gif"), "GIF89a");
  TPicture pic;
  try {
    pic.LoadFromFile(dir.File("x.gif"));
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.gif)");
  }
  rtl::WriteFileBytes(dir.File("broken.jpg"), "not a jpeg");
  EXPECT_THROW(pic.LoadFromFile(dir.File("broken.jpg")), EInvalidGraphic);
  // A bitmap file through the picture.
  src.SaveToFile(dir.File("plain.bmp"));
  pic.LoadFromFile(dir.File("plain.bmp"));
  EXPECT_TRUE(pic.Graphic()->Is<TBitmap>());
  // Pixel (20, 3) lies in the right half, which was filled blue before saving.
  EXPECT_EQ(pic.Bitmap()->Canvas()->Pixel(20, 3), TColor(RGB(30, 60, 220)));
}

TEST(Canvas, DrawsIntoAnOutsideDeviceContext) {
  TBitmap surface;
  surface.SetPixelFormat(pf32bit);
  surface.SetSize(40, 30);
  HDC dc = CreateCompatibleDC(nullptr);
  // ReleaseHandle hands the bitmap handle to the test, which selects it into its own DC and
  // deletes it at the end.
  HGDIOBJ old = SelectObject(dc, surface.ReleaseHandle());
  {
    TCanvas c;
    c.SetHandle(dc);
    c.Brush()->SetColor(clBlue);
    c.FillRect(RECT{0, 0, 40, 30});
    c.Brush()->SetColor(clYellow);
    c.FrameRect(RECT{2, 2, 10, 10});
    c.Pen()->SetColor(clRed);
    c.Brush()->SetColor(clLime);
    // The red pen draws the outline and the lime brush fills the inside; (20, 2) lies outside the
    // rounded corner, so it stays blue.
    c.RoundRect(20, 2, 38, 20, 6, 6);
    EXPECT_EQ(TColor(GetPixel(dc, 2, 5)), clYellow);
    EXPECT_EQ(TColor(GetPixel(dc, 5, 5)), clBlue);  // frame only
    EXPECT_EQ(TColor(GetPixel(dc, 29, 10)), clLime);
    EXPECT_EQ(TColor(GetPixel(dc, 29, 2)), clRed);
    EXPECT_EQ(TColor(GetPixel(dc, 20, 2)), clBlue);  // rounded corner
    EXPECT_EQ(c.Pixel(0, 29), clBlue);
    // Detaches the DC before the canvas is destroyed; the check after the block shows the DC still
    // works.
    c.SetHandle(nullptr);
    // The outside DC is not freed with the canvas.
  }
  EXPECT_EQ(TColor(GetPixel(dc, 0, 0)), clBlue);
  HGDIOBJ mine = SelectObject(dc, old);
  DeleteObject(mine);
  DeleteDC(dc);
}

TEST(Canvas, TextMeasuresAndCopyModes) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(60, 20);
  TCanvas* c = b.Canvas();
  c->Font()->SetName(gdi::kTestFontFace);
  c->Font()->SetHeight(-16);
  // Three characters of 8 pixels each, half of the 16-pixel height, give 24.
  EXPECT_EQ(c->TextWidth("abc"), 24);  // the test font: half the height per character
  EXPECT_EQ(c->TextHeight("abc"), 16);
  c->Brush()->SetColor(clWhite);
  c->FillRect(RECT{0, 0, 60, 20});
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(0, 0, "ab");
  EXPECT_EQ(c->Pixel(3, 8), clBlack);  // ink of the first box
  // Two characters of 8 pixels each move the pen to x = 16.
  EXPECT_EQ(c->PenPos().x, 16);        // the pen follows the text
  // The text starts at x = 30 and would reach 46, but the clip rectangle ends at 34.
  c->TextRect(RECT{30, 0, 34, 20}, 30, 0, "zz");
  EXPECT_EQ(c->Pixel(33, 8), clBlack);
  EXPECT_EQ(c->Pixel(36, 8), clWhite);  // clipped to the rectangle

  // CopyRect with the copy mode: an inverting copy of white gives black.
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(4, 4);
  src.Canvas()->Brush()->SetColor(clWhite);
  src.Canvas()->FillRect(RECT{0, 0, 4, 4});
  c->SetCopyMode(cmNotSrcCopy);
  c->CopyRect(RECT{50, 0, 54, 4}, src.Canvas(), RECT{0, 0, 4, 4});
  EXPECT_EQ(c->Pixel(51, 1), clBlack);
  c->SetCopyMode(cmSrcCopy);
  // StretchDraw scales the graphic to the rectangle.
  src.Canvas()->Brush()->SetColor(clRed);
  src.Canvas()->FillRect(RECT{0, 0, 2, 4});
  // The 4 x 4 source, red on its left half, is stretched to 8 x 8 at x 40 to 48: x 40 to 43
  // becomes red and 44 to 47 white.
  c->StretchDraw(RECT{40, 10, 48, 18}, &src);
  EXPECT_EQ(c->Pixel(42, 14), clRed);
  EXPECT_EQ(c->Pixel(46, 14), clWhite);
}

TEST(Canvas, LockSerialisesThreads) {
  TCanvas c;
  // The canvas lock is re-entrant; the count rises with each Lock by the same thread.
  c.Lock();
  c.Lock();  // nested locking by the same thread
  EXPECT_EQ(c.LockCount(), 2);
  bool other = true;
  // Another thread's TryLock must fail while the lock is held.
  std::thread t([&] { other = c.TryLock(); });
  t.join();
  EXPECT_FALSE(other);
  c.Unlock();
  c.Unlock();
  // After both Unlock calls another thread can take the lock, and it releases the lock if TryLock
  // succeeds.
  std::thread t2([&] {
    other = c.TryLock();
    if (other) c.Unlock();
  });
  t2.join();
  EXPECT_TRUE(other);
}

TEST(ImageLists, MaskedStripDrawnEnabledAndDisabled) {
  TBitmap strip;
  strip.SetPixelFormat(pf24bit);
  strip.SetSize(24, 8);  // three 8 x 8 images
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(RECT{0, 0, 24, 8});
  strip.Canvas()->Brush()->SetColor(clBlack);
  strip.Canvas()->FillRect(RECT{10, 2, 14, 6});  // image 1: a dark square
  TImageList list(nullptr);
  list.SetWidth(8);
  list.SetHeight(8);
  // AddMasked returns the index of the first new image; the 24-pixel strip splits into 24 / 8 = 3
  // images.
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 3);

  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(20, 10);
  target.Canvas()->Brush()->SetColor(clGreen);
  target.Canvas()->FillRect(RECT{0, 0, 20, 10});
  list.Draw(target.Canvas(), 0, 0, 1, true);
  // Image 1 covers strip x 8 to 15, so the square at strip x 10 to 13 is image x 2 to 5 and covers
  // target (3, 3).
  EXPECT_EQ(target.Canvas()->Pixel(3, 3), clBlack);
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clGreen);  // masked out
  list.Draw(target.Canvas(), 10, 0, 1, false);
  EXPECT_EQ(target.Canvas()->Pixel(13, 3), TColor(ColorToRGB(clBtnShadow)));
  // Disabled drawing shows the square's shape in shadow, plus highlight at image (6, 6), one pixel
  // below and right of the square's last pixel (5, 5).
  EXPECT_EQ(target.Canvas()->Pixel(16, 6), TColor(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(target.Canvas()->Pixel(10, 0), clGreen);
  // Index 3 is past the last of the three images; the call relies on the default for the enabled
  // flag.
  EXPECT_THROW(list.Draw(target.Canvas(), 0, 0, 3), EInvalidOperation);
  TBitmap one;
  // Copies image 1 into its own 8 x 8 bitmap.
  list.GetBitmap(1, &one);
  EXPECT_EQ(one.Width(), 8);
  EXPECT_EQ(one.Canvas()->Pixel(2, 2), clBlack);
}

TEST(Icons, IcoFilesRoundTrip) {
  TBitmap color;
  color.SetPixelFormat(pf24bit);
  color.SetSize(16, 16);
  color.Canvas()->Brush()->SetColor(clRed);
  color.Canvas()->FillRect(RECT{0, 0, 16, 16});
  color.Canvas()->Brush()->SetColor(clBlack);  // transparent pixels are black in the image
  color.Canvas()->FillRect(RECT{0, 0, 8, 16});
  TBitmap mask;
  mask.SetPixelFormat(pf1bit);
  mask.SetSize(16, 16);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(RECT{0, 0, 16, 16});
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(RECT{0, 0, 8, 16});  // left half transparent
  ICONINFO info;
  info.hbmColor = color.Handle();
  info.hbmMask = mask.Handle();
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  EXPECT_EQ(icon.Width(), 16);
  TStringStream s;
  icon.SaveToStream(&s);
  // Rewinds before reading, because saving leaves the position at the end.
  s.SetPosition(0);
  TIcon back;
  back.LoadFromStream(&s);
  ASSERT_FALSE(back.Empty());
  EXPECT_EQ(back.Height(), 16);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(16, 16);
  target.Canvas()->Brush()->SetColor(clBlue);
  target.Canvas()->FillRect(RECT{0, 0, 16, 16});
  target.Canvas()->Draw(0, 0, &back);
  // The mask keeps the right half opaque (red), while the left half lets the blue target show
  // through.
  EXPECT_EQ(target.Canvas()->Pixel(12, 8), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(3, 8), clBlue);
  TStringStream junk(std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0'));
  // These 22 bytes must be refused with the graphic error.
  EXPECT_THROW(back.LoadFromStream(&junk), EInvalidGraphic);
}

// Icon files whose fields do not fit their bytes raise the graphic error,
// never a library exception or a crash.
TEST(Icons, HostileIconFilesRaiseTheGraphicError) {
  // Builds a one-image icon file; put appends v low byte first, for example put(0x0101, 2) appends
  // the byte 1 twice.
  auto icon = [](uint32_t biSize, uint16_t bitCount, uint32_t clrUsed, int32_t width, int32_t height) {
    std::string f("\0\0\1\0\1\0", 6);
    auto put = [&f](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) f += char(v >> (8 * i));
    };
    put(0x0101, 2);  // 1 x 1, no palette
    put(0, 2);
    put(1, 2);
    put(bitCount, 2);
    put(40, 4);  // bytes of the image
    put(22, 4);  // where it starts
    put(biSize, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(bitCount, 2);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    put(clrUsed, 4);
    put(0, 4);
    return f;
  };
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"colours used of -16 (a 62-byte file)", icon(40, 8, uint32_t(-16), 1, 2)},
      {"more colours than the bit count allows", icon(40, 4, 17, 1, 2)},
      {"header size past the image", icon(0x7FFFFFFF, 8, 0, 1, 2)},
      {"header size below the header", icon(12, 8, 0, 1, 2)},
      {"no bit count", icon(40, 0, 0, 1, 2)},
      {"a bit count of 33", icon(40, 33, 0, 1, 2)},
  };
  // A load that succeeds and any other std::exception both count as failures; the message of the
  // other exception is reported.
  for (const auto& c : cases) {
    TStringStream s(c.file);
    TIcon i;
    try {
      i.LoadFromStream(&s);
      ADD_FAILURE() << c.what << ": read";
    } catch (const EInvalidGraphic&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
  }
}

TEST(Canvas, Frame3DRingsAndShrinks) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(10, 8);
  b.Canvas()->Brush()->SetColor(clGreen);
  b.Canvas()->FillRect(RECT{0, 0, 10, 8});
  RECT r{1, 1, 9, 7};
  // Two rings shrink r by one pixel on each side per ring: {1, 1, 9, 7} becomes {3, 3, 7, 5}.
  Frame3D(b.Canvas(), r, clWhite, clGray, 2);
  EXPECT_EQ(r, (RECT{3, 3, 7, 5}));
  struct Case { int x, y; TColor c; };
  // Top and left get the first colour and right and bottom the second; the bottom-left corner is
  // white and the top-right corner is gray.
  const Case cases[] = {
      {1, 1, clWhite}, {5, 1, clWhite}, {1, 4, clWhite}, {1, 6, clWhite},  // top, left, bottom-left corner
      {8, 1, clGray},  {8, 4, clGray},  {5, 6, clGray},  {8, 6, clGray},   // top-right corner, right, bottom
      {2, 2, clWhite}, {7, 5, clGray},  {7, 2, clGray},  {2, 5, clWhite},  // the second ring
      {0, 0, clGreen}, {9, 7, clGreen}, {4, 3, clGreen},                   // outside and inside untouched
  };
  for (const auto& c : cases) EXPECT_EQ(b.Canvas()->Pixel(c.x, c.y), c.c) << c.x << "," << c.y;
}
