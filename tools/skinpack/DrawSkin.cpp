// The images of the program's skin, drawn pixel by pixel: a light, flat look
// with one accent colour. Every image is a 24-bit BMP; magenta marks the
// pixels a keyed image leaves out.
#include "skinpack/DrawSkin.h"

#include <cmath>
#include <functional>

#include "classlib/Classes.h"
#include "classlib/Graphics.h"

namespace skinpack {
namespace {

// Key is the colour a keyed image leaves out, and it is also Image's default fill, so any pixel no
// frame writes stays see-through.
constexpr COLORREF Key = RGB(255, 0, 255);
// The accent comes in three strengths: Accent for selected and pressed marks, AccentSoft for hot
// borders and AccentWash for hot or pressed fills.
constexpr COLORREF Accent = RGB(47, 111, 222);
constexpr COLORREF AccentSoft = RGB(143, 179, 238);
constexpr COLORREF AccentWash = RGB(227, 236, 251);
// Ink draws glyphs and InkMuted draws disabled or inactive ones.
constexpr COLORREF Ink = RGB(31, 35, 41);
constexpr COLORREF InkMuted = RGB(138, 144, 153);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Face = RGB(245, 246, 248);
constexpr COLORREF Line = RGB(213, 218, 225);
constexpr COLORREF LineStrong = RGB(196, 202, 211);
// Each pair picks active against inactive frames; LeftBorder, TopBorder, BottomBorder and
// CaptionButton choose between them.
constexpr COLORREF CaptionActive = RGB(233, 238, 245);
constexpr COLORREF CaptionInactive = RGB(244, 245, 247);
constexpr COLORREF OutlineActive = RGB(154, 164, 178);
constexpr COLORREF OutlineInactive = RGB(201, 206, 214);
constexpr COLORREF Separator = RGB(216, 221, 228);

using Pixel = std::function<COLORREF(int x, int y)>;

// A w x h canvas stored row by row at index y * w + x. at() does no range check, so callers must
// keep x0 + fw <= w and y0 + fh <= h when they fill.
struct Image {
  int w, h;
  std::vector<COLORREF> px;
  Image(int w, int h, COLORREF fill = Key) : w(w), h(h), px(size_t(w * h), fill) {}
  COLORREF& at(int x, int y) { return px[size_t(y * w + x)]; }
  // f gets coordinates local to the rectangle, with (0, 0) at (x0, y0), so one Pixel function
  // draws the same frame wherever a strip places it. A negative fw or fh means the full width or
  // height.
  void Fill(const Pixel& f, int x0 = 0, int y0 = 0, int fw = -1, int fh = -1) {
    if (fw < 0) fw = w;
    if (fh < 0) fh = h;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) at(x0 + x, y0 + y) = f(x, y);
  }
};

// A 24-bit scan line holds each pixel as blue, green, red bytes, so the COLORREF channels are
// written in that swapped order. The result is the bytes of the saved bitmap stream.
std::string Bmp(const Image& im) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(im.w, im.h);
  for (int y = 0; y < im.h; ++y) {
    auto* row = static_cast<uint8_t*>(b.ScanLine(y));
    for (int x = 0; x < im.w; ++x) {
      COLORREF c = im.px[size_t(y * im.w + x)];
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}

// A rounded box of w x h: inside fill, a one-pixel border, key colour
// outside the rounded corners.
Pixel RoundBox(int w, int h, int r, COLORREF fill, COLORREF border) {
  // The centre is the pixel's nearest point on the inner rectangle from r - 0.5 to w - r - 0.5, so
  // d is non-zero only in the corner squares. For w = h = 16 and r = 4, pixel (0, 0) gives d =
  // hypot(3, 3) ≈ 4.24 > 4, so it is Key. Pixel (0, 2) gives hypot(3, 1) ≈ 3.16, which falls in
  // the ring above r - 1 and is border. Pixel (1, 1) gives about 2.83 and is fill.
  return [=](int x, int y) -> COLORREF {
    double cx = x < r ? r - 0.5 : x >= w - r ? w - r - 0.5 : x + 0.5;
    double cy = y < r ? r - 0.5 : y >= h - r ? h - r - 0.5 : y + 0.5;
    double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    if (d > r) return Key;
    // Along the straight sides d is 0, so only the edge tests draw the one-pixel border there.
    if (d > r - 1 || x == 0 || y == 0 || x == w - 1 || y == h - 1) return border;
    return fill;
  };
}

Pixel Flat(COLORREF c) {
  return [=](int, int) { return c; };
}

// Frames side by side, one per entry.
Image Strip(int fw, int fh, const std::vector<Pixel>& frames) {
  // The strip is fw * count wide. Frame i covers columns i * fw to i * fw + fw - 1, and Fill
  // writes every pixel of it. A Pixel made for a taller box is only sampled in its top fh rows.
  Image im(fw * int(frames.size()), fh);
  for (size_t i = 0; i < frames.size(); ++i) im.Fill(frames[i], int(i) * fw, 0, fw, fh);
  return im;
}

// Frames stacked, one per entry.
Image Stack(int fw, int fh, const std::vector<Pixel>& frames) {
  // This is the same as Strip, but frame i covers rows i * fh onward.
  Image im(fw, fh * int(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) im.Fill(frames[i], 0, int(i) * fh, fw, fh);
  return im;
}

// A glyph drawn over a base: glyph(x, y) says whether the pixel is ink.
Pixel Over(Pixel base, std::function<bool(int, int)> glyph, COLORREF ink) {
  // The glyph is tested first, so base is only asked for the pixels the glyph leaves.
  return [=](int x, int y) { return glyph(x, y) ? ink : base(x, y); };
}

// The left frame border: the caption's colour in its upper part, a rounded
// upper corner, the outline outside.
Pixel LeftBorder(bool active, int w, int h, int caption) {
  // Only the top-left 7 x 7 square is rounded. Column 0 and the last row are outline. Rows 0 and 1
  // are accent when active; when inactive, row 0 is outline and row 1 is fill. Row caption - 1 is
  // the separator. With caption 32 that is row 31, the row TopBorder uses, so the side and top
  // pieces line up.
  COLORREF outline = active ? OutlineActive : OutlineInactive;
  COLORREF fill = active ? CaptionActive : CaptionInactive;
  const int r = 7;
  return [=](int x, int y) -> COLORREF {
    if (y < r && x < r) {
      double d = std::hypot(r - (x + 0.5), r - (y + 0.5));
      if (d > r) return Key;
      if (d > r - 1) return outline;
    }
    if (x == 0 || y == h - 1) return outline;
    if (y < 2) return active ? Accent : (y == 0 ? outline : fill);
    if (y == caption - 1) return Separator;
    (void)w;
    return fill;
  };
}

// Reads column w - 1 - x, so right.bmp is the left border flipped. For w = 5, column 4 shows
// LeftBorder's outline column 0.
Pixel Mirror(Pixel p, int w) {
  return [=](int x, int y) { return p(w - 1 - x, y); };
}

// x is ignored, so the 24-wide frame tiles to any width. Row 31 is the last row because the frame
// is caption = 32 high.
Pixel TopBorder(bool active) {
  COLORREF fill = active ? CaptionActive : CaptionInactive;
  return [=](int, int y) -> COLORREF {
    if (y < 2) return active ? Accent : (y == 0 ? OutlineInactive : fill);
    if (y == 31) return Separator;
    return fill;
  };
}

// Row 4 is the last row of the 5-high frames stacked in bottom.bmp, so the outline lies on the
// window's outer edge.
Pixel BottomBorder(bool active) {
  COLORREF fill = active ? CaptionActive : CaptionInactive;
  return [=](int, int y) { return y == 4 ? (active ? OutlineActive : OutlineInactive) : fill; };
}

// Caption-button glyphs in a 10 x 10 box at (15, 10) of a 40 x 29 frame.
bool GlyphMinimize(int x, int y) { return y == 15 && x >= 15 && x < 25; }
// Only the edges of the square from x 15 to 24 and y 10 to 19 are drawn.
bool GlyphMaximize(int x, int y) {
  bool in = x >= 15 && x < 25 && y >= 10 && y < 20;
  return in && (x == 15 || x == 24 || y == 10 || y == 19);
}
// The front square is 8 x 8 at (15, 12). The back square is shifted 2 right and 2 up, and only its
// parts outside the front are drawn: its right and top edges, its left edge above row 12, and its
// bottom row right of x 22.
bool GlyphRestore(int x, int y) {
  bool front = x >= 15 && x < 23 && y >= 12 && y < 20 && (x == 15 || x == 22 || y == 12 || y == 19);
  bool back = x >= 17 && x < 25 && y >= 10 && y < 18 && (x == 24 || y == 10 || (x == 17 && y < 12) || (y == 17 && x > 22));
  return front || back;
}
// The two diagonals, dx == dy and dx == 9 - dy, have 10 pixels each. They share none, since that
// would need 2 * dy == 9, so the cross is even.
bool GlyphClose(int x, int y) {
  int dx = x - 15, dy = y - 10;
  return dx >= 0 && dx < 10 && dy >= 0 && dy < 10 && (dx == dy || dx == 9 - dy);
}

// Four 40 x 29 frames in order: normal on the active caption, pressed, hot, and inactive. The
// close button gets its own hot and pressed colours with White ink.
Image CaptionButton(bool (*glyph)(int, int), bool close) {
  COLORREF hot = close ? RGB(232, 17, 35) : RGB(220, 227, 236);
  COLORREF pressed = close ? RGB(197, 15, 31) : RGB(203, 211, 222);
  COLORREF hotInk = close ? White : Ink;
  // The plain function pointer is wrapped so that Over, which takes a std::function, can capture
  // it.
  std::function<bool(int, int)> g = glyph;
  return Strip(40, 29, {Over(Flat(CaptionActive), g, Ink), Over(Flat(pressed), g, hotInk), Over(Flat(hot), g, hotInk),
                        Over(Flat(CaptionInactive), g, InkMuted)});
}

// The program's mark: a rounded accent square with a white T.
Image SystemIcon() {
  // Fill and border are both Accent, so the ring is invisible and only the rounded corners are
  // keyed. The T's bar covers rows 4–5, x 4–11; its stem covers x 7–8, rows 6–12.
  Pixel box = RoundBox(16, 16, 4, Accent, Accent);
  return Strip(16, 16, {Over(box, [](int x, int y) { return (y >= 4 && y < 6 && x >= 4 && x < 12) || (x >= 7 && x < 9 && y >= 6 && y < 13); }, White)});
}

// Each stroke is two pixels thick. The short one runs down-right over x 3–5 (rows 5 to 8). The
// long one rises over x 5–9 from row 8 to row 3, and the two meet at x 5.
bool Tick(int x, int y) {
  // A check mark in a 13 x 13 box.
  return (x >= 3 && x <= 5 && y == x + 3) || (x >= 3 && x <= 5 && y == x + 2) || (x >= 5 && x <= 9 && y == 13 - x) ||
         (x >= 5 && x <= 9 && y == 12 - x);
}

Image Checks(bool radio) {
  auto shape = [&](COLORREF fill, COLORREF border) -> Pixel {
    if (!radio) return RoundBox(13, 13, 3, fill, border);
    return [=](int x, int y) -> COLORREF {
      double d = std::hypot(x - 6.0, y - 6.0);
      return d > 6.5 ? Key : d > 5.5 ? border : fill;
    };
  };
  auto mark = [&](Pixel base, COLORREF ink) -> Pixel {
    if (!radio) return Over(base, Tick, ink);
    return Over(base, [](int x, int y) { return std::hypot(x - 6.0, y - 6.0) <= 2.5; }, ink);
  };
  // Unchecked normal, hot, pressed, disabled; checked the same.
  return Strip(13, 13, {shape(White, LineStrong), shape(AccentWash, AccentSoft), shape(AccentWash, Accent),
                        shape(Face, Line), mark(shape(Accent, Accent), White), mark(shape(RGB(66, 128, 232), RGB(66, 128, 232)), White),
                        mark(shape(RGB(35, 92, 190), RGB(35, 92, 190)), White), mark(shape(Line, Line), White)});
}

// Three rows from cy, with half-widths 2, 1 and 0, give 5, 3 and 1 pixels; for cx = 8 the first
// row covers x 6–10. Callers swap or flip coordinates to point it other ways.
bool ArrowDown(int x, int y, int cx, int cy) {
  int dy = y - cy;
  return dy >= 0 && dy < 3 && std::abs(x - cx) <= 2 - dy;
}

}  // namespace

// Returns pairs of file name and BMP bytes, in the order they are added.
std::vector<std::pair<std::string, std::string>> DrawProgramSkin() {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](const char* name, const Image& im) { out.emplace_back(name, Bmp(im)); };
  // The side pieces are 32 + 8 + 5 = 45 rows high: the caption plus the rows below it.
  const int caption = 32, side = 5, sideH = caption + 8 + 5;
  add("left.bmp", Strip(side, sideH, {LeftBorder(true, side, sideH, caption), LeftBorder(false, side, sideH, caption)}));
  add("right.bmp", Strip(side, sideH, {Mirror(LeftBorder(true, side, sideH, caption), side),
                                       Mirror(LeftBorder(false, side, sideH, caption), side)}));
  add("top.bmp", Stack(24, caption, {TopBorder(true), TopBorder(false)}));
  add("bottom.bmp", Stack(24, 5, {BottomBorder(true), BottomBorder(false)}));
  // Both frames are wholly keyed, so nothing is drawn behind text.
  add("textback.bmp", Stack(4, 4, {Flat(Key), Flat(Key)}));
  add("menubar.bmp", Strip(8, 24, {Flat(Face)}));
  add("close.bmp", CaptionButton(GlyphClose, true));
  add("maximize.bmp", CaptionButton(GlyphMaximize, false));
  add("restore.bmp", CaptionButton(GlyphRestore, false));
  add("minimize.bmp", CaptionButton(GlyphMinimize, false));
  add("sysicon.bmp", SystemIcon());
  {
    // Three small caption buttons for child windows (minimise, restore,
    // close), four frames each.
    Image mdi(192, 16, Face);
    // Twelve 16-wide frames fill the 192 columns. b = i / 4 picks the glyph and i % 4 the state: 1
    // pressed, 2 hot, 3 muted ink. For example, i = 9 gives the third glyph, pressed.
    for (int i = 0; i < 12; ++i) {
      int b = i / 4, state = i % 4;
      COLORREF bg = state == 2 ? RGB(220, 227, 236) : state == 1 ? RGB(203, 211, 222) : Face;
      COLORREF ink = state == 3 ? InkMuted : Ink;
      // The lambda captures b, bg and ink by reference; that holds only because Fill calls it at
      // once, inside the same pass of the loop.
      mdi.Fill([&](int x, int y) -> COLORREF {
        bool g = b == 0 ? (y == 11 && x >= 4 && x < 12)
                 : b == 1 ? ((x == 4 || x == 11 || y == 4 || y == 11) && x >= 4 && x < 12 && y >= 4 && y < 12)
                          : ((x - 4 == y - 4 || x - 4 == 11 - y) && x >= 4 && x < 12 && y >= 4 && y < 12);
        return g ? ink : bg;
      }, i * 16, 0, 16, 16);
    }
    add("mdicontrols.bmp", mdi);
  }
  // Five 24 x 24 frames, each a rounded box in its own fill and border colours.
  add("button.bmp", Strip(24, 24, {RoundBox(24, 24, 4, White, LineStrong), RoundBox(24, 24, 4, RGB(240, 245, 253), AccentSoft),
                                   RoundBox(24, 24, 4, AccentWash, Accent), RoundBox(24, 24, 4, Face, Line),
                                   RoundBox(24, 24, 4, White, Accent)}));
  add("check.bmp", Checks(false));
  add("radio.bmp", Checks(true));
  add("progress.bmp", Strip(24, 12, {RoundBox(24, 12, 4, RGB(230, 233, 238), Line)}));
  add("chunk.bmp", Strip(12, 12, {RoundBox(12, 12, 4, Accent, Accent)}));
  // A Key fill leaves only the rounded border, so the group's background shows through.
  add("groupedge.bmp", Strip(16, 16, {RoundBox(16, 16, 4, Key, Line)}));
  add("grouplabel.bmp", Strip(16, 16, {Flat(Face)}));
  // The boxes are 28 high but sampled in 24-row frames, so their bottom border and lower corners
  // are cut off and each tab stays open at the bottom. The selected tab adds a two-row accent line
  // on top.
  add("tabs.bmp", Strip(24, 24, {RoundBox(24, 28, 4, RGB(238, 240, 243), Line),
                                 RoundBox(24, 28, 4, RGB(246, 248, 251), LineStrong),
                                 Over(RoundBox(24, 28, 4, White, Line), [](int, int y) { return y < 2; }, Accent),
                                 RoundBox(24, 28, 4, Face, Line)}));
  // Drawn opaque under the pages: square corners, no key colour.
  add("tabborder.bmp", Strip(24, 24, {Over(Flat(White), [](int x, int y) { return x == 0 || y == 0 || x == 23 || y == 23; }, Line)}));
  add("statusedge.bmp", Strip(8, 8, {Over(Flat(RGB(240, 242, 245)), [](int, int y) { return y == 0; }, Line)}));
  add("tabpane.bmp", Strip(8, 8, {Over(Flat(White), [](int x, int y) { return x == 0 || y == 0 || x == 7 || y == 7; }, Line)}));
  add("toolbars.bmp", Strip(8, 8, {Over(Flat(Face), [](int, int y) { return y == 7; }, RGB(225, 229, 234))}));
  {
    auto arrow = [](int x, int y) { return ArrowDown(x, y, 8, 9); };
    add("combobutton.bmp", Strip(17, 21, {Over(Flat(White), arrow, Ink), Over(Flat(RGB(238, 243, 252)), arrow, Ink),
                                          Over(Flat(AccentWash), arrow, Accent), Over(Flat(Face), arrow, InkMuted)}));
  }
  add("sunkedge.bmp", Strip(24, 21, {RoundBox(24, 21, 3, White, LineStrong), RoundBox(24, 21, 3, White, AccentSoft),
                                     RoundBox(24, 21, 3, White, Accent), RoundBox(24, 21, 3, Face, Line)}));
  {
    auto arrow = [](int x, int y) { return ArrowDown(x, y, 4, 2); };
    add("arrowdown.bmp", Strip(9, 6, {Over(Flat(Key), arrow, Ink), Over(Flat(Key), arrow, Ink), Over(Flat(Key), arrow, Accent),
                                      Over(Flat(Key), arrow, InkMuted)}));
  }
  add("header.bmp", Strip(16, 24, {Over(Flat(Face), [](int x, int y) { return y == 23 || x == 15; }, Line),
                                   Over(Flat(RGB(236, 239, 243)), [](int x, int y) { return y == 23 || x == 15; }, Line),
                                   Over(Flat(RGB(226, 231, 238)), [](int x, int y) { return y == 23 || x == 15; }, LineStrong)}));
  // Menu items: five states side by side. Normal items let the menu's
  // background show; frame 2 gives separators a thin line four rows above
  // its bottom; the selected item is an accent box.
  add("menuitem.bmp", Strip(24, 24, {Flat(Key), Over(Flat(Key), [](int x, int y) { return y == 20 && x >= 2 && x < 22; }, Separator),
                                     Flat(Key), RoundBox(24, 24, 4, Accent, Accent), Flat(Key)}));
  add("menuback.bmp", Strip(8, 8, {Over(Flat(White), [](int x, int y) { return x == 0 || y == 0 || x == 7 || y == 7; }, Line)}));
  {
    // Arrows of the four directions (normal, pressed, disabled, hot), then
    // the grips of the horizontal and vertical thumbs (normal, pressed, hot).
    const int s = 16;
    // Left and up flip one axis (15 - x or 15 - y) after the swap or without it. For left,
    // ArrowDown(y, 15 - x, 8, 6) is one pixel wide at x 7 and five wide at x 9, so it points left.
    auto arrowFor = [](int dir) {
      return [dir](int x, int y) {
        switch (dir) {
          case 0: return ArrowDown(y, 15 - x, 8, 6);  // left
          case 1: return ArrowDown(y, x, 8, 6);        // right
          case 2: return ArrowDown(x, 15 - y, 8, 6);  // up
          default: return ArrowDown(x, y, 8, 6);       // down
        }
      };
    };
    // The strip holds 16 arrow frames (four per direction), then six grip frames, then one empty
    // keyed frame: 23 frames, 368 pixels wide.
    std::vector<Pixel> frames;
    for (int dir = 0; dir < 4; ++dir) {
      auto arrow = arrowFor(dir);
      frames.push_back(Over(RoundBox(s, s, 3, RGB(240, 242, 245), RGB(240, 242, 245)), arrow, InkMuted));
      frames.push_back(Over(RoundBox(s, s, 3, RGB(210, 216, 224), RGB(210, 216, 224)), arrow, Ink));
      frames.push_back(Over(RoundBox(s, s, 3, Face, Face), arrow, RGB(200, 204, 210)));
      frames.push_back(Over(RoundBox(s, s, 3, RGB(226, 230, 236), RGB(226, 230, 236)), arrow, Accent));
    }
    // Three 6-pixel lines at 5, 8 and 11, across the thumb's length.
    auto horzGrip = [](int x, int y) { return y >= 5 && y < 11 && (x == 5 || x == 8 || x == 11); };
    auto vertGrip = [](int x, int y) { return x >= 5 && x < 11 && (y == 5 || y == 8 || y == 11); };
    for (auto grip : {std::function<bool(int, int)>(horzGrip), std::function<bool(int, int)>(vertGrip)})
      for (COLORREF ink : {RGB(120, 128, 140), White, RGB(90, 98, 110)}) frames.push_back(Over(Flat(Key), grip, ink));
    // A final, wholly keyed frame.
    frames.push_back(Flat(Key));
    add("scrollbar.bmp", Strip(s, s, frames));
  }
  // Tracks: 1 enabled, 3 disabled (2 and 4 as 1).
  for (const char* name : {"horzscroll.bmp", "vertscroll.bmp"})
    add(name, Strip(16, 16, {Flat(RGB(240, 242, 245)), Flat(RGB(240, 242, 245)), Flat(Face), Flat(RGB(240, 242, 245))}));
  // Three solid rounded frames, darker in turn.
  for (const char* name : {"horzthumb.bmp", "vertthumb.bmp"})
    add(name, Strip(16, 16, {RoundBox(16, 16, 4, RGB(199, 205, 214), RGB(199, 205, 214)),
                             RoundBox(16, 16, 4, RGB(174, 182, 194), RGB(174, 182, 194)),
                             RoundBox(16, 16, 4, RGB(148, 157, 171), RGB(148, 157, 171))}));
  {
    // Four frames: normal, hot, pressed, disabled; every state except disabled has an Accent
    // border.
    auto thumb = [](int w, int h) {
      return Strip(w, h, {RoundBox(w, h, 3, White, Accent), RoundBox(w, h, 3, AccentWash, Accent),
                          RoundBox(w, h, 3, Accent, Accent), RoundBox(w, h, 3, Face, Line)});
    };
    add("thumbhorz.bmp", thumb(11, 19));
    add("thumbvert.bmp", thumb(19, 11));
    add("thumbleft.bmp", thumb(19, 11));
    add("thumbright.bmp", thumb(19, 11));
    add("thumbup.bmp", thumb(11, 19));
    add("thumbdown.bmp", thumb(11, 19));
  }
  add("track.bmp", Strip(16, 6, {RoundBox(16, 6, 3, Line, Line)}));
  add("trackvert.bmp", Strip(6, 16, {RoundBox(6, 16, 3, Line, Line)}));
  // Four frames: normal, hot, pressed, disabled.
  auto upDown = [](int w, int h) {
    return Strip(w, h, {RoundBox(w, h, 3, White, LineStrong), RoundBox(w, h, 3, RGB(238, 243, 252), AccentSoft),
                        RoundBox(w, h, 3, AccentWash, Accent), RoundBox(w, h, 3, Face, Line)});
  };
  add("updownhorz.bmp", upDown(12, 16));
  add("updownvert.bmp", upDown(16, 12));
  // Frame 0 is one pixel wide at x 2 and widens to seven at x 5, so it points left. Frame 1 is
  // widest at x 2 and narrows to x 5, so it points right.
  add("updownhorzglyph.bmp", Strip(8, 8, {Over(Flat(Key), [](int x, int y) { return std::abs(y - 4) <= x - 2 && x < 6; }, Ink),
                                           Over(Flat(Key), [](int x, int y) { return std::abs(y - 4) <= 5 - x && x > 1; }, Ink)}));
  // Flipping y with 7 - y makes the first frame point up; the second points down.
  add("updownvertglyph.bmp", Strip(8, 8, {Over(Flat(Key), [](int x, int y) { return ArrowDown(x, 7 - y, 4, 2); }, Ink),
                                           Over(Flat(Key), [](int x, int y) { return ArrowDown(x, y, 4, 2); }, Ink)}));
  return out;
}

// The built-in bitmaps of the engine: menu glyphs (restore, maximise,
// minimise, close; 16 x 16 each, white is transparent) and the two track
// bars used when a skin has none.
std::vector<std::pair<std::string, std::string>> DrawBuiltInBitmaps() {
  // White, not Key, marks the background here.
  std::vector<std::pair<std::string, std::string>> out;
  Image glyphs(64, 16, White);
  // Shifting by (12, 7) moves the 10 x 10 glyph box at (15, 10) of a caption button to (3, 3)–(12,
  // 12), centring it in a 16 x 16 cell.
  glyphs.Fill([](int x, int y) { return GlyphRestore(x + 12, y + 7) ? Ink : White; }, 0, 0, 16, 16);
  glyphs.Fill([](int x, int y) { return GlyphMaximize(x + 12, y + 7) ? Ink : White; }, 16, 0, 16, 16);
  glyphs.Fill([](int x, int y) { return GlyphMinimize(x + 12, y + 7) ? Ink : White; }, 32, 0, 16, 16);
  glyphs.Fill([](int x, int y) { return GlyphClose(x + 12, y + 7) ? Ink : White; }, 48, 0, 16, 16);
  out.emplace_back("ZORADUZIDE", Bmp(glyphs));
  // The program's icon, 32 x 32 on magenta: an accent tile with a white
  // caption line over two subtitle lines.
  out.emplace_back("MAINICON", Bmp(Strip(32, 32, {Over(Over(RoundBox(32, 32, 7, Accent, Accent),
                                                           [](int x, int y) { return y >= 8 && y < 12 && x >= 7 && x < 25; }, White),
                                                      [](int x, int y) { return (y >= 17 && y < 20 && x >= 7 && x < 25) || (y >= 23 && y < 26 && x >= 7 && x < 19); },
                                                      AccentWash)})));
  // These tracks use LineStrong, where the skin's track.bmp uses Line.
  out.emplace_back("TRACK", Bmp(Strip(16, 6, {RoundBox(16, 6, 3, LineStrong, LineStrong)})));
  out.emplace_back("TRACKVERT", Bmp(Strip(6, 16, {RoundBox(6, 16, 3, LineStrong, LineStrong)})));
  return out;
}

}  // namespace skinpack
