// Text output and measurement: pango and cairo draw onto the surfaces;
// fontconfig finds a font for every character, so Chinese always shows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/gdi/gdiobj.h"
#include "platform/rtl/codepage.h"

namespace gdi {

namespace {

// Recursive because code already holding the lock calls functions that take it again, such as
// DrawRun calling MeasureRun.
std::recursive_mutex& PangoLock() {
  static std::recursive_mutex m;
  return m;
}

PangoContext* Context() {
  // The shared context is built once, on first use, and never released; hinted metrics with slight
  // hinting and grey antialiasing apply to every layout made from it.
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, opt);
    cairo_font_options_destroy(opt);
    pango_cairo_context_set_resolution(c, 96);
    pango_context_set_language(c, pango_language_from_string("zh-cn"));
    return c;
  }();
  return ctx;
}

// The family list fontconfig is asked for, by the face name the program uses.
std::string FamilyFor(const std::u16string& face) {
  // Latin names are matched case-insensitively through a lowercased copy, while the Chinese names
  // are compared with the UTF-8 original.
  std::string f = rtl::WideToUtf8(face);
  std::string lower;
  for (char c : f) lower += char(std::tolower(static_cast<unsigned char>(c)));
  const char* sans = "DejaVu Sans, Noto Sans CJK SC";
  const char* mono = "DejaVu Sans Mono, Noto Sans Mono CJK SC";
  const char* serif = "DejaVu Serif, Noto Serif CJK SC";
  static const char* sansNames[] = {"", "tahoma", "ms sans serif", "ms shell dlg", "ms shell dlg 2", "segoe ui",
                                    "arial", "microsoft sans serif", "verdana", "system", "helvetica"};
  static const char* monoNames[] = {"courier new", "courier", "fixedsys", "terminal", "consolas", "lucida console"};
  static const char* serifNames[] = {"times new roman", "times", "georgia"};
  for (const char* n : sansNames) if (lower == n) return sans;
  for (const char* n : monoNames) if (lower == n) return mono;
  for (const char* n : serifNames) if (lower == n) return serif;
  // Chinese faces of the platform: the CJK family, which also has Latin letters.
  if (f == "宋体" || f == "新宋体" || f == "黑体" || f == "微软雅黑" || lower == "simsun" || lower == "nsimsun" ||
      lower == "simhei" || lower == "microsoft yahei")
    return "Noto Sans CJK SC, DejaVu Sans";
  // An unknown face is asked for by name first, with the sans list after it as fallback.
  return f + ", " + sans;
}

// Every UTF-16 unit from 0x1100 up, surrogate halves included, counts as double width for the test
// font and as a break opportunity when wrapping.
bool IsWide(char16_t c) { return c >= 0x1100; }

}  // namespace

// A font resolved for measuring and drawing, created by Realize, cached in FontObj::realized and
// freed through ReleaseRealizedFont; desc stays null for the test face.
struct RealFont {
  bool test = false;
  int height = 16, ascent = 12, descent = 4, internalLeading = 0, externalLeading = 0;
  int aveWidth = 8, maxWidth = 16, weight = 400;
  int narrow = 8;  // test font advances
  bool italic = false, underline = false, strike = false, fixedPitch = false;
  PangoFontDescription* desc = nullptr;
  std::u16string face;
  ~RealFont() {
    if (desc) pango_font_description_free(desc);
  }
};

void ReleaseRealizedFont(void* realized) { delete static_cast<RealFont*>(realized); }

namespace {

void MeasureMetrics(RealFont* rf) {
  PangoFontMetrics* m = pango_context_get_metrics(Context(), rf->desc, pango_language_from_string("zh-cn"));
  PangoFontMetrics* en = pango_context_get_metrics(Context(), rf->desc, pango_language_from_string("en"));
  // The larger ascent and descent of the Chinese and English metrics are taken and rounded up to
  // whole pixels, so both scripts fit in the cell.
  int asc = std::max(pango_font_metrics_get_ascent(m), pango_font_metrics_get_ascent(en));
  int desc = std::max(pango_font_metrics_get_descent(m), pango_font_metrics_get_descent(en));
  rf->ascent = (asc + PANGO_SCALE - 1) / PANGO_SCALE;
  rf->descent = (desc + PANGO_SCALE - 1) / PANGO_SCALE;
  rf->height = rf->ascent + rf->descent;
  // aveWidth is the English approximate width rounded to the nearest pixel, at least 1; maxWidth
  // is twice the rounded Chinese approximate width, but never below aveWidth.
  rf->aveWidth = std::max(1, (pango_font_metrics_get_approximate_char_width(en) + PANGO_SCALE / 2) / PANGO_SCALE);
  rf->maxWidth = std::max(rf->aveWidth, (pango_font_metrics_get_approximate_char_width(m) + PANGO_SCALE / 2) / PANGO_SCALE * 2);
  pango_font_metrics_unref(m);
  pango_font_metrics_unref(en);
}

// What measuring a font gives, by what the measure depends on.
struct MetricsKey {
  // The family is the resolved list, so face names mapping to the same list share an entry; height
  // is the requested value with its sign.
  std::string family;
  int height, weight;
  bool italic;
  bool operator<(const MetricsKey& o) const {
    return std::tie(family, height, weight, italic) < std::tie(o.family, o.height, o.weight, o.italic);
  }
};
struct Metrics {
  int em, ascent, descent, height, aveWidth, maxWidth, internalLeading;
};
// Under the pango lock.
std::map<MetricsKey, Metrics>& KnownMetrics() {
  // Entries are added and never removed, and the map is only touched under the pango lock.
  static std::map<MetricsKey, Metrics> known;
  return known;
}

RealFont* Realize(FontObj* f) {
  // A realized font is cached on the FontObj, so later calls return the same object without
  // touching Pango.
  if (f->realized) return static_cast<RealFont*>(f->realized);
  auto* rf = new RealFont;
  rf->weight = f->weight ? f->weight : FW_NORMAL;
  rf->italic = f->italic;
  rf->underline = f->underline;
  rf->strike = f->strikeOut;
  rf->face = f->face;
  // The test face skips Pango: for height -20, h is 20, descent 5, ascent 15 and narrow 10 unless
  // a positive width is given.
  if (rtl::WideToUtf8(f->face) == kTestFontFace) {
    rf->test = true;
    int h = f->height ? std::abs(f->height) : 16;
    rf->height = h;
    rf->descent = h / 4;
    rf->ascent = h - rf->descent;
    rf->narrow = f->width > 0 ? f->width : std::max(1, h / 2);
    rf->aveWidth = rf->narrow;
    rf->maxWidth = 2 * rf->narrow;
    rf->fixedPitch = true;
  } else {
    std::lock_guard<std::recursive_mutex> g(PangoLock());
    rf->desc = pango_font_description_new();
    const std::string family = FamilyFor(f->face);
    pango_font_description_set_family(rf->desc, family.c_str());
    // The weight is clamped to 100..1000 before the cast to PangoWeight.
    pango_font_description_set_weight(rf->desc, PangoWeight(std::clamp(rf->weight, 100, 1000)));
    pango_font_description_set_style(rf->desc, f->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Asking the font machinery for metrics is slow, and every control
    // makes fonts of the same few kinds: each kind is measured once.
    const MetricsKey key{family, f->height, rf->weight, f->italic};
    auto& known = KnownMetrics();
    // A known kind reuses its em size and metrics and skips measuring.
    if (auto it = known.find(key); it != known.end()) {
      const Metrics& m = it->second;
      pango_font_description_set_absolute_size(rf->desc, m.em * PANGO_SCALE);
      rf->ascent = m.ascent;
      rf->descent = m.descent;
      rf->height = m.height;
      rf->aveWidth = m.aveWidth;
      rf->maxWidth = m.maxWidth;
      rf->internalLeading = m.internalLeading;
    } else {
      // Negative heights give the character (em) height, positive ones the cell.
      int em = f->height < 0 ? -f->height : f->height > 0 ? f->height : 12;
      pango_font_description_set_absolute_size(rf->desc, em * PANGO_SCALE);
      MeasureMetrics(rf);
      // A positive cell height is corrected once: if height 16 first measures as 19, em becomes
      // round(16 * 16 / 19) = 13 and the font is measured again; that second result is kept even
      // if not exact.
      if (f->height > 0 && rf->height != f->height) {
        em = std::max(1, int(std::lround(double(em) * f->height / rf->height)));
        pango_font_description_set_absolute_size(rf->desc, em * PANGO_SCALE);
        MeasureMetrics(rf);
      }
      // internalLeading is the cell height above the em size, never negative.
      rf->internalLeading = std::max(0, rf->height - em);
      known.emplace(key, Metrics{em, rf->ascent, rf->descent, rf->height, rf->aveWidth, rf->maxWidth,
                                 rf->internalLeading});
    }
    // Fixed pitch is inferred from the family text containing Mono.
    rf->fixedPitch = family.find("Mono") != std::string::npos;
  }
  f->realized = rf;
  return rf;
}

PangoLayout* MakeLayout(RealFont* rf, std::u16string_view s, std::string* utf8) {
  *utf8 = rtl::WideToUtf8(s);
  // The caller owns the returned layout and must release it with g_object_unref; single-paragraph
  // mode keeps line-break characters from splitting it into lines.
  PangoLayout* layout = pango_layout_new(Context());
  pango_layout_set_font_description(layout, rf->desc);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8->c_str(), int(utf8->size()));
  // The attributes carry no range, so underline and strikethrough cover the whole text.
  if (rf->underline || rf->strike) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (rf->underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (rf->strike) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

}  // namespace

// Extent after each UTF-16 unit of s (the second unit of a pair repeats it).
std::vector<int> CharExtents(RealFont* rf, std::u16string_view s) {
  std::vector<int> out(s.size(), 0);
  if (s.empty()) return out;
  if (rf->test) {
    int x = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      // In the test path a low surrogate repeats the previous extent, so a pair advances once, by
      // the double width its high half gets: with narrow 8, A followed by a pair gives 8, 24, 24.
      if (c >= 0xDC00 && c < 0xE000 && i > 0) { out[i] = x; continue; }
      x += IsWide(c) ? 2 * rf->narrow : rf->narrow;
      out[i] = x;
    }
    return out;
  }
  std::lock_guard<std::recursive_mutex> g(PangoLock());
  std::string utf8;
  PangoLayout* layout = MakeLayout(rf, s, &utf8);
  // Map UTF-16 index -> UTF-8 byte index at the end of that character.
  size_t byte = 0;
  // byte holds the UTF-8 offset of the current character's start, advanced by each unit's encoded
  // length: 1 to 3 bytes, 4 for a high surrogate with a unit after it, 0 for a low surrogate.
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    size_t len;
    if (c < 0x80) len = 1;
    else if (c < 0x800) len = 2;
    else if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) len = 4;
    else if (c >= 0xDC00 && c < 0xE000) len = 0;
    else len = 3;
    if (len == 0) { out[i] = i ? out[i - 1] : 0; continue; }
    PangoRectangle pos;
    pango_layout_index_to_pos(layout, int(byte), &pos);
    // A negative width means the box extends to the left, so x is then taken as the right edge;
    // the result is rounded from Pango units to the nearest pixel.
    int right = pos.width >= 0 ? pos.x + pos.width : pos.x;
    out[i] = (right + PANGO_SCALE / 2) / PANGO_SCALE;
    byte += len;
  }
  // The whole run's width is the layout's logical width (kerning included).
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // The last extent comes from the logical width, so it equals what MeasureRun returns for the
  // same text.
  out.back() = (logical.width + PANGO_SCALE / 2) / PANGO_SCALE;
  // Extents are forced non-decreasing, so rounding never makes a later one smaller than an earlier
  // one.
  for (size_t i = 1; i < out.size(); ++i) out[i] = std::max(out[i], out[i - 1]);
  g_object_unref(layout);
  return out;
}

int MeasureRun(RealFont* rf, std::u16string_view s) {
  if (s.empty()) return 0;
  // The test font sums per-character advances; other fonts take the layout's logical width rounded
  // to pixels.
  if (rf->test) return CharExtents(rf, s).back();
  std::lock_guard<std::recursive_mutex> g(PangoLock());
  std::string utf8;
  PangoLayout* layout = MakeLayout(rf, s, &utf8);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return (logical.width + PANGO_SCALE / 2) / PANGO_SCALE;
}

namespace {

// Draws s with the cell's top-left at surface (sx, sy), clipped to the
// target's clip and, if given, to extra (surface coordinates).
void DrawRun(DCObj* dc, DrawTarget& t, RealFont* rf, int sx, int sy, std::u16string_view s, uint32_t color,
             const RECT* extra) {
  if (s.empty()) return;
  // The target's clip is copied before intersecting, so the DC's own clip is left as it was.
  Region clip = t.clip;
  if (extra) clip &= Region(*extra);
  if (clip.Empty()) return;
  if (rf->test) {
    auto ext = CharExtents(rf, s);
    int x = sx;
    for (size_t i = 0; i < s.size(); ++i) {
      int adv = ext[i] - (i ? ext[i - 1] : 0);
      char16_t c = s[i];
      // Test glyphs are solid boxes from one pixel below the cell top down to the baseline, one
      // pixel narrower than the advance; blanks draw nothing. At x 0, sy 0, advance 8 and ascent
      // 12 the box is (0, 1)-(7, 12).
      if (adv > 0 && c != u' ' && c != u'\t' && c != 0x3000) {
        RECT box{x, sy + 1, x + adv - 1, sy + rf->ascent};
        clip.ForEachIn(box, [&](const RECT& r) {
          for (int y = r.top; y < r.bottom; ++y) std::fill(t.surf->Row(y) + r.left, t.surf->Row(y) + r.right, color);
        });
      }
      x += adv;
    }
    int w = x - sx;
    auto line = [&](int y) {
      clip.ForEachIn(RECT{sx, y, sx + w, y + 1}, [&](const RECT& r) {
        std::fill(t.surf->Row(r.top) + r.left, t.surf->Row(r.top) + r.right, color);
      });
    };
    // The underline sits one pixel below the baseline, the strike line halfway up the ascent.
    if (rf->underline) line(sy + rf->ascent + 1);
    if (rf->strike) line(sy + rf->ascent / 2);
    return;
  }
  std::lock_guard<std::recursive_mutex> g(PangoLock());
  // Cairo draws straight into the surface's pixels: RGB24 uses 32-bit pixels with the top byte
  // unused, the same layout as the surface, with a stride of width * 4.
  cairo_surface_t* cs = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.surf->pixels.data()),
                                                            CAIRO_FORMAT_RGB24, t.surf->width, t.surf->height,
                                                            t.surf->width * 4);
  cairo_t* cr = cairo_create(cs);
  int w = MeasureRun(rf, s);
  // Only clip rectangles near the text, within one cell height around the measured run, are added
  // to the cairo clip path.
  RECT textBox{sx - rf->height, sy - rf->height, sx + w + rf->height, sy + 2 * rf->height};
  clip.ForEachIn(textBox, [&](const RECT& r) { cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top); });
  cairo_clip(cr);
  cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
  std::string utf8;
  PangoLayout* layout = MakeLayout(rf, s, &utf8);
  // cairo_move_to places the layout's top-left corner, so subtracting the layout's baseline puts
  // the baseline at sy + ascent, matching the cell metrics.
  int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
  cairo_move_to(cr, sx, sy + rf->ascent - baseline);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  // The flush makes the drawing visible in the pixel buffer; destroying a surface made for
  // existing data leaves that buffer in place.
  cairo_surface_flush(cs);
  cairo_surface_destroy(cs);
}

RealFont* DCFont(DCObj* dc) {
  FontObj* f = dc->st.font.get();
  // Without a selected font, the stock SYSTEM_FONT is realized instead.
  if (!f) f = static_cast<FontObj*>(static_cast<GdiObject*>(GetStockObject(SYSTEM_FONT)));
  return Realize(f);
}

void FillBk(DCObj* dc, DrawTarget& t, const RECT& r, const RECT* extra) {
  // r is in surface coordinates and is clipped to the target's clip and, if given, to extra.
  Region clip = t.clip;
  if (extra) clip &= Region(*extra);
  uint32_t bk = PixelFromColor(dc->st.bkColor);
  clip.ForEachIn(r, [&](const RECT& rc) {
    for (int y = rc.top; y < rc.bottom; ++y) std::fill(t.surf->Row(y) + rc.left, t.surf->Row(y) + rc.right, bk);
  });
}

// Text output shared by TextOut and ExtTextOut.
BOOL OutputText(HDC h, int x, int y, UINT options, const RECT* rc, std::u16string_view s, const INT* dx) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  RealFont* rf = DCFont(dc);
  UINT align = dc->st.textAlign;
  // With TA_UPDATECP the DC's current position replaces the given x and y.
  if (align & TA_UPDATECP) {
    x = dc->st.curPos.x;
    y = dc->st.curPos.y;
  }
  std::vector<int> ext;
  // With dx the extents are running sums of the caller's advances, one per UTF-16 unit of s.
  if (dx) {
    int acc = 0;
    for (size_t i = 0; i < s.size(); ++i) ext.push_back(acc += dx[i]);
  } else {
    ext = CharExtents(rf, s);
  }
  int width = ext.empty() ? 0 : ext.back();
  int left = x;
  // TA_CENTER shares its bit with TA_RIGHT, and TA_BASELINE with TA_BOTTOM, so the full values are
  // compared first; a run 40 wide centred at x 100 starts at 80.
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - rf->ascent;
  else if (align & TA_BOTTOM) top = y - rf->height;
  RECT extra{}, *clipTo = nullptr;
  // rc is mapped to surface coordinates; it clips the text only with ETO_CLIPPED and is filled
  // with the background only with ETO_OPAQUE.
  if (rc) extra = RECT{dc->SX(rc->left), dc->SY(rc->top), dc->SX(rc->right), dc->SY(rc->bottom)};
  if (rc && (options & ETO_CLIPPED)) clipTo = &extra;
  if (rc && (options & ETO_OPAQUE)) FillBk(dc, t, extra, nullptr);
  int sx = dc->SX(left), sy = dc->SY(top);
  // In OPAQUE mode the text cell is filled unless ETO_OPAQUE has already filled rc.
  if (dc->st.bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE)))
    FillBk(dc, t, RECT{sx, sy, sx + width, sy + rf->height}, clipTo);
  uint32_t color = PixelFromColor(dc->st.textColor);
  if (dx) {
    // Each character, a surrogate pair kept whole, is drawn separately at the sum of the preceding
    // advances, so the caller's spacing replaces the font's.
    int px = sx;
    for (size_t i = 0; i < s.size(); ++i) {
      size_t n = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
      DrawRun(dc, t, rf, px, sy, s.substr(i, n), color, clipTo);
      for (size_t k = 0; k < n; ++k) px += dx[i + k];
      i += n - 1;
    }
  } else {
    DrawRun(dc, t, rf, sx, sy, s, color, clipTo);
  }
  // Only x moves, by the width away from the alignment point; with TA_CENTER it stays.
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) {
      dc->st.curPos.x = x - width;
    } else {
      dc->st.curPos.x = x + width;
    }
  }
  return TRUE;
}

// --- DrawText ----------------------------------------------------------------------

struct TextLine {
  std::u16string text;
  int underline = -1;  // index of the prefixed character
};

int TabWidth(RealFont* rf, UINT format) {
  // DT_TABSTOP's count of average widths sits in bits 24..31, where DrawTextImpl moved it; zero or
  // missing means 8, so with aveWidth 7 stops fall every 56 pixels.
  int n = (format & DT_TABSTOP) ? int((format >> 24) & 0xFF) : 8;
  if (n <= 0) n = 8;
  return n * rf->aveWidth;
}

// Width of a line, expanding tabs when asked.
int LineWidth(RealFont* rf, std::u16string_view s, UINT format) {
  if (!(format & DT_EXPANDTABS) || s.find(u'\t') == std::u16string_view::npos) return MeasureRun(rf, s);
  int tab = TabWidth(rf, format);
  int x = 0;
  size_t start = 0;
  while (true) {
    size_t p = s.find(u'\t', start);
    x += MeasureRun(rf, s.substr(start, p == std::u16string_view::npos ? std::u16string_view::npos : p - start));
    if (p == std::u16string_view::npos) break;
    // Each tab jumps to the next stop strictly past x: with stops of 56, x 10 goes to 56 and x 56
    // to 112.
    x = (x / tab + 1) * tab;
    start = p + 1;
  }
  return x;
}

bool IsBreakSpace(char16_t c) { return c == u' ' || c == 0x3000; }

// Splits a paragraph into lines no wider than width (at least one character per line).
void WrapParagraph(RealFont* rf, const TextLine& para, int width, UINT format, std::vector<TextLine>* out) {
  const std::u16string& s = para.text;
  size_t n = s.size();
  size_t start = 0;
  // Emitted lines lose trailing blanks, and keep the underline index only if it falls in the kept
  // text.
  auto emit = [&](size_t a, size_t b) {
    TextLine l;
    l.text = s.substr(a, b - a);
    while (!l.text.empty() && IsBreakSpace(l.text.back())) l.text.pop_back();
    if (para.underline >= int(a) && para.underline < int(b) && para.underline - int(a) < int(l.text.size()))
      l.underline = para.underline - int(a);
    out->push_back(std::move(l));
  };
  // An empty paragraph stays as one empty line.
  if (n == 0) {
    out->push_back(para);
    return;
  }
  while (start < n) {
    // Longest prefix [start, end) ending at a break opportunity that fits.
    size_t lastBreak = 0;  // 0: none yet
    size_t i = start;
    size_t fitEnd = start;
    while (i < n) {
      // Steps by whole characters, keeping a surrogate pair together.
      size_t next = i + ((s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < n) ? 2 : 1);
      std::u16string_view candidate(s.data() + start, next - start);
      // Trailing spaces never make a line too wide.
      size_t visible = candidate.size();
      while (visible > 0 && IsBreakSpace(candidate[visible - 1])) --visible;
      // The scan stops at the first character that makes the visible part too wide; blanks alone
      // never stop it.
      if (LineWidth(rf, candidate.substr(0, visible), format) > width && visible > 0) break;
      fitEnd = next;
      // A break is allowed after spaces and around East Asian characters.
      bool breakAfter = IsBreakSpace(s[i]) || IsWide(s[i]) || (next < n && IsWide(s[next]));
      // With DT_NOFULLWIDTHCHARBREAK no break follows a wide non-blank character, though a narrow
      // character may still break before a wide one.
      if (breakAfter && !(format & DT_NOFULLWIDTHCHARBREAK && IsWide(s[i]) && !IsBreakSpace(s[i]))) lastBreak = next;
      i = next;
    }
    size_t end;
    // The whole rest fits, or the line ends at the last break opportunity, or it is cut where it
    // stops fitting, at least one unit on, so start always advances.
    if (fitEnd >= n) end = n;
    else if (lastBreak > start) end = lastBreak;
    else end = std::max(fitEnd, start + 1);  // a word too long for the line is broken
    emit(start, end);
    start = end;
    while (start < n && IsBreakSpace(s[start])) ++start;
  }
}

void ApplyEllipsis(RealFont* rf, TextLine* line, int width, UINT format) {
  // All three ellipsis flags act the same: units are dropped from the end until the rest plus the
  // dots fits; if nothing fits, the line is just the dots.
  if (LineWidth(rf, line->text, format) <= width) return;
  const std::u16string dots = u"...";
  std::u16string& t = line->text;
  size_t keep = t.size();
  while (keep > 0) {
    --keep;
    // A low surrogate is dropped with its high half, so no pair is split.
    if (keep > 0 && t[keep] >= 0xDC00 && t[keep] < 0xE000) --keep;
    if (LineWidth(rf, t.substr(0, keep) + dots, format) <= width) break;
  }
  t = t.substr(0, keep) + dots;
  // An underline on a character that was cut is removed.
  if (line->underline >= int(keep)) line->underline = -1;
}

// Draws one line; tabs expand when asked.
void DrawLine(DCObj* dc, DrawTarget& t, RealFont* rf, int sx, int sy, const std::u16string& s, UINT format,
              uint32_t color, const RECT* clip) {
  if (!(format & DT_EXPANDTABS) || s.find(u'\t') == std::u16string::npos) {
    DrawRun(dc, t, rf, sx, sy, s, color, clip);
    return;
  }
  // Uses the same tab stops as LineWidth, so drawn text matches the measured width.
  int tab = TabWidth(rf, format);
  int x = 0;
  size_t start = 0;
  while (true) {
    size_t p = s.find(u'\t', start);
    std::u16string piece = s.substr(start, p == std::u16string::npos ? std::u16string::npos : p - start);
    DrawRun(dc, t, rf, sx + x, sy, piece, color, clip);
    x += MeasureRun(rf, piece);
    if (p == std::u16string::npos) break;
    x = (x / tab + 1) * tab;
    start = p + 1;
  }
}

}  // namespace

int DrawTextImpl(HDC h, std::u16string_view text, RECT* rc, UINT format) {
  DCObj* dc = DCFrom(h);
  if (!dc || !rc) return 0;
  RealFont* rf = DCFont(dc);
  // With DT_TABSTOP, bits 8..15 hold the tab size, not flags.
  if (format & DT_TABSTOP) format = (format & ~0xFF00u) | DT_TABSTOP | (format & 0xFF00u) << 16;
  // Prefix characters.
  TextLine all;
  // A doubled ampersand gives one, an ampersand before x gives x and marks it for underlining
  // unless DT_HIDEPREFIX, and a lone one at the end is dropped; a later mark replaces an earlier
  // one.
  bool prefixes = !(format & DT_NOPREFIX);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (prefixes && c == u'&') {
      if (i + 1 < text.size()) {
        ++i;
        if (text[i] != u'&' && !(format & DT_HIDEPREFIX)) all.underline = int(all.text.size());
        all.text += text[i];
      }
      continue;
    }
    all.text += c;
  }
  // Paragraphs.
  std::vector<TextLine> paras;
  // A single line keeps any CR and LF in its text.
  if (format & DT_SINGLELINE) {
    paras.push_back(all);
  } else {
    size_t start = 0;
    const std::u16string& s = all.text;
    // Paragraphs end at CR, LF or CR LF, and each takes the underline if it falls in its range,
    // shifted to its own start.
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == u'\r' || s[i] == u'\n') {
        TextLine p;
        p.text = s.substr(start, i - start);
        if (all.underline >= int(start) && all.underline < int(i)) p.underline = all.underline - int(start);
        paras.push_back(std::move(p));
        if (i < s.size() && s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
    // A trailing line break does not open another line.
    if (paras.size() > 1 && paras.back().text.empty() && !s.empty() && (s.back() == u'\n' || s.back() == u'\r'))
      paras.pop_back();
  }
  // Empty text gives no lines and a total height of 0.
  if (all.text.empty()) paras.clear();
  int width = rc->right - rc->left;
  std::vector<TextLine> lines;
  for (const TextLine& p : paras) {
    // Wrapping uses a width of at least 1, so a rectangle of zero or negative width still gets one
    // character per line.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) WrapParagraph(rf, p, std::max(width, 1), format, &lines);
    else lines.push_back(p);
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (TextLine& l : lines) ApplyEllipsis(rf, &l, width, format);
  int lineHeight = rf->height + ((format & DT_EXTERNALLEADING) ? rf->externalLeading : 0);
  int total = int(lines.size()) * lineHeight;
  std::vector<int> widths;
  int maxWidth = 0;
  for (const TextLine& l : lines) {
    widths.push_back(LineWidth(rf, l.text, format));
    maxWidth = std::max(maxWidth, widths.back());
  }
  int top = rc->top;
  if (format & DT_SINGLELINE) {
    // Vertical alignment applies only to single lines: with a rectangle 30 high and a line of 16,
    // top moves down by 7.
    if (format & DT_VCENTER) top = rc->top + (rc->bottom - rc->top - total) / 2;
    else if (format & DT_BOTTOM) top = rc->bottom - total;
  }
  // DT_CALCRECT only resizes rc to the widest line and total height and returns the height, before
  // any drawing target is made.
  if (format & DT_CALCRECT) {
    rc->right = rc->left + maxWidth;
    rc->bottom = rc->top + total;
    return total;
  }
  DrawTarget t(dc);
  if (!t.ok()) return 0;
  RECT clipRect{dc->SX(rc->left), dc->SY(rc->top), dc->SX(rc->right), dc->SY(rc->bottom)};
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &clipRect;
  uint32_t color = PixelFromColor(dc->st.textColor);
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = rc->left;
    if (format & DT_CENTER) x = rc->left + (width - widths[i]) / 2;
    else if (format & DT_RIGHT) x = rc->right - widths[i];
    int y = top + int(i) * lineHeight;
    int sx = dc->SX(x), sy = dc->SY(y);
    // The opaque background covers each line's measured width and line height, not the whole
    // rectangle.
    if (dc->st.bkMode == OPAQUE) FillBk(dc, t, RECT{sx, sy, sx + widths[i], sy + lineHeight}, clip);
    // With DT_PREFIXONLY only the underline of the prefixed character is drawn.
    if (!(format & DT_PREFIXONLY)) DrawLine(dc, t, rf, sx, sy, lines[i].text, format, color, clip);
    if (lines[i].underline >= 0) {
      const std::u16string& s = lines[i].text;
      int u = lines[i].underline;
      // The underline starts at the width of the text before the marked character and spans that
      // character's own width, one pixel below the baseline.
      int ux = LineWidth(rf, std::u16string_view(s).substr(0, size_t(u)), format);
      int uw = LineWidth(rf, std::u16string_view(s).substr(0, size_t(u) + 1), format) - ux;
      RECT ul{sx + ux, sy + rf->ascent + 1, sx + ux + uw, sy + rf->ascent + 2};
      Region c = t.clip;
      if (clip) c &= Region(*clip);
      c.ForEachIn(ul, [&](const RECT& r) { std::fill(t.surf->Row(r.top) + r.left, t.surf->Row(r.top) + r.right, color); });
    }
  }
  // With vertical alignment the result is the distance from rc->top to the bottom of the text.
  if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM))) return top + total - rc->top;
  return total;
}

}  // namespace gdi

using namespace gdi;

namespace {

std::u16string_view WideArg(LPCWSTR s, int count) {
  if (!s) return {};
  // A negative count takes the text up to its terminating NUL.
  if (count < 0) return std::u16string_view(s);
  return std::u16string_view(s, size_t(count));
}

WideString AnsiArg(LPCSTR s, int count) {
  if (!s) return {};
  // Conversion goes through the ANSI code page, so the wide length may differ from count.
  if (count < 0) return rtl::AnsiToWide(std::string_view(s));
  return rtl::AnsiToWide(std::string_view(s, size_t(count)));
}

template <class TM>
void FillMetrics(RealFont* rf, TM* tm) {
  tm->tmHeight = rf->height;
  tm->tmAscent = rf->ascent;
  tm->tmDescent = rf->descent;
  tm->tmInternalLeading = rf->internalLeading;
  tm->tmExternalLeading = rf->externalLeading;
  tm->tmAveCharWidth = rf->aveWidth;
  tm->tmMaxCharWidth = rf->maxWidth;
  tm->tmWeight = rf->weight;
  tm->tmItalic = rf->italic;
  tm->tmUnderlined = rf->underline;
  tm->tmStruckOut = rf->strike;
  // As in the Windows convention, TMPF_FIXED_PITCH is set when the font is not fixed pitch.
  tm->tmPitchAndFamily = BYTE((rf->fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | TMPF_VECTOR);
  // The character set is reported as GB2312 for every font.
  tm->tmCharSet = GB2312_CHARSET;
}

}  // namespace

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* tm) {
  DCObj* dc = DCFrom(h);
  if (!dc || !tm) return FALSE;
  *tm = TEXTMETRICW();
  FillMetrics(DCFont(dc), tm);
  return TRUE;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm) {
  DCObj* dc = DCFrom(h);
  if (!dc || !tm) return FALSE;
  *tm = TEXTMETRICA();
  FillMetrics(DCFont(dc), tm);
  return TRUE;
}

int GetTextFaceW(HDC h, int count, LPWSTR face) {
  DCObj* dc = DCFrom(h);
  if (!dc) return 0;
  const std::u16string& f = DCFont(dc)->face;
  // Without a buffer the length plus terminator is returned; otherwise at most count - 1 units are
  // copied, then a terminator, and the copied count is returned.
  if (!face) return int(f.size()) + 1;
  if (count <= 0) return 0;
  size_t n = std::min<size_t>(f.size(), size_t(count - 1));
  std::copy(f.begin(), f.begin() + long(n), face);
  face[n] = 0;
  return int(n);
}

int GetTextFaceA(HDC h, int count, LPSTR face) {
  DCObj* dc = DCFrom(h);
  if (!dc) return 0;
  AnsiString f = rtl::WideToAnsi(DCFont(dc)->face);
  if (!face) return int(f.size()) + 1;
  if (count <= 0) return 0;
  // The same as the wide form, counted in ANSI bytes.
  size_t n = std::min<size_t>(f.size(), size_t(count - 1));
  std::memcpy(face, f.data(), n);
  face[n] = 0;
  return int(n);
}

BOOL GetTextExtentExPointW(HDC h, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  DCObj* dc = DCFrom(h);
  if (!dc || (count > 0 && !text) || count < 0) return FALSE;
  RealFont* rf = DCFont(dc);
  std::u16string_view s(text ? text : u"", size_t(count));
  // dx receives one extent per unit, so it must hold count entries.
  std::vector<int> ext = CharExtents(rf, s);
  if (dx) std::copy(ext.begin(), ext.end(), dx);
  // fit counts leading units whose extent is within maxExtent; extents never decrease, so the
  // count stops at the first that exceeds it.
  if (fit) {
    int n = 0;
    while (n < count && ext[size_t(n)] <= maxExtent) ++n;
    *fit = n;
  }
  if (size) *size = SIZE{ext.empty() ? 0 : ext.back(), rf->height};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, SIZE* size) {
  DCObj* dc = DCFrom(h);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  RealFont* rf = DCFont(dc);
  *size = SIZE{MeasureRun(rf, std::u16string_view(text ? text : u"", size_t(count))), rf->height};
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, SIZE* size) {
  if (count < 0) return FALSE;
  WideString w = AnsiArg(text, count);
  return GetTextExtentPoint32W(h, w.c_str(), int(w.size()), size);
}

UINT SetTextAlign(HDC h, UINT align) {
  DCObj* dc = DCFrom(h);
  if (!dc) return GDI_ERROR;
  // The swap stores the new alignment and returns the previous one.
  std::swap(dc->st.textAlign, align);
  return align;
}

UINT GetTextAlign(HDC h) {
  DCObj* dc = DCFrom(h);
  return dc ? dc->st.textAlign : GDI_ERROR;
}

BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return OutputText(h, x, y, 0, nullptr, WideArg(text, count), nullptr);
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  WideString w = AnsiArg(text, count);
  return OutputText(h, x, y, 0, nullptr, w, nullptr);
}

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const INT* dx) {
  return OutputText(h, x, y, options, rc, WideArg(text, int(count)), dx);
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const INT* dx) {
  WideString w = AnsiArg(text, int(count));
  // Advances given per byte follow the characters they belong to.
  std::vector<INT> wdx;
  if (dx && text) {
    std::string_view a(text, count);
    size_t bi = 0;
    for (size_t wi = 0; wi < w.size(); ++wi) {
      int adv = 0;
      // A lead byte followed by another byte forms one character whose two advances are summed for
      // its UTF-16 unit: advances 8 and 8 give 16.
      size_t bytes = (bi < a.size() && rtl::IsDBCSLeadByte(static_cast<unsigned char>(a[bi])) && bi + 1 < a.size()) ? 2 : 1;
      for (size_t k = 0; k < bytes && bi < a.size(); ++k) adv += dx[bi++];
      wdx.push_back(adv);
    }
  }
  return OutputText(h, x, y, options, rc, w, dx ? wdx.data() : nullptr);
}

int DrawTextW(HDC h, LPCWSTR text, int count, RECT* rc, UINT format) {
  return DrawTextImpl(h, WideArg(text, count), rc, format);
}

int DrawTextA(HDC h, LPCSTR text, int count, RECT* rc, UINT format) {
  WideString w = AnsiArg(text, count);
  return DrawTextImpl(h, w, rc, format);
}
