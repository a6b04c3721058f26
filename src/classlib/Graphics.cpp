/*
 * Implements the drawing layer of the class library on top of GDI. Font, pen and brush objects
 * build their GDI handle lazily and free it whenever a property changes. A canvas selects those
 * handles into a device context only when a drawing call needs them. Bitmap, icon and JPEG
 * graphics convert to and from in-memory images through the gdi helpers, and a picture owns one
 * graphic chosen by file extension or by stored class name. Changes travel upward through OnChange
 * callbacks: a setter frees the cached handle, the canvas clears its matching valid flag, and the
 * next drawing call reselects.
 */
#include "classlib/Graphics.h"

#include <memory>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gdi/imagefile.h"
#include "platform/rtl/files.h"

// A negative TColor names a system colour, and its low byte is the GetSysColor index. Any other
// value keeps only its low 24 bits, so a flag in the top byte (such as the 0x02000000 that
// TransparentColor adds) is dropped here.
COLORREF ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(int(uint32_t(color) & 0xFF));
  return COLORREF(color) & 0xFFFFFF;
}

// ================================================================ drawing objects

TGraphicsObject::~TGraphicsObject() { FreeHandle(); }

// Nulling the handle makes the next Handle() call rebuild the object from the current properties.
void TGraphicsObject::FreeHandle() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

// Frees the cached handle before the owner is notified, so a listener that reselects gets a handle
// built from the new values.
void TGraphicsObject::Changed() {
  FreeHandle();
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TFont

namespace {
// The default font of the class library: the platform's GUI font.
struct DefaultFontData {
  AnsiString name;
  // Used only when the stock GUI font reports no height. As in LOGFONT, a negative value is the
  // character height without internal leading.
  int height = -12;
};
const DefaultFontData& DefFont() {
  // Built once, on first use, from the stock GUI font. A function-local static is initialised only
  // once, even when several threads call at the same time.
  static DefaultFontData d = [] {
    DefaultFontData r;
    LOGFONTW lf;
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) > 0) {
      r.name = WideToAnsi(lf.lfFaceName);
      if (lf.lfHeight != 0) r.height = lf.lfHeight;
    }
    // If the stock font cannot be read or has no face name, a fixed face name is used instead.
    if (r.name.empty()) r.name = WideToAnsi(u"宋体");
    return r;
  }();
  return d;
}
}  // namespace

// Every new font starts from the shared default face and height. Style, colour, charset and pitch
// take their member defaults.
TFont::TFont() : name_(DefFont().name), height_(DefFont().height) {}

void TFont::DeclareProperties(TPropertyList& p) {
  p.Prop("Charset", &TFont::Charset, &TFont::SetCharset);
  p.Prop("Color", &TFont::Color, &TFont::SetColor);
  p.Prop("Height", &TFont::Height, &TFont::SetHeight);
  p.Prop("Name", &TFont::Name, &TFont::SetName);
  p.Prop("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Size is not stored because it is computed from Height and PixelsPerInch, and Height is stored.
  p.Prop("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Prop("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

// Copies every field directly and then calls Changed() once, so the old handle is freed and
// listeners get a single notification rather than one per setter. A source that is not a TFont
// goes to the base class.
void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    name_ = f->name_;
    height_ = f->height_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTW lf;
    lf.lfHeight = height_;
    // Weight only tells bold from normal; any other weight is lost when the handle is built.
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    WideString face = AnsiToWide(name_);
    // The face is cut to at most LF_FACESIZE - 1 characters. For example, with LF_FACESIZE 32, a
    // 40-character name keeps its first 31.
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    handle_ = CreateFontIndirectW(&lf);
  }
  return static_cast<HFONT>(handle_);
}

// Reads the properties out of an existing font; it does not adopt the handle. Changed() then frees
// the current handle, and the next Handle() builds a new one. A null or unreadable font is
// ignored, and pitch keeps its current value.
void TFont::SetHandle(HFONT font) {
  LOGFONTW lf;
  if (!font || GetObjectW(font, sizeof lf, &lf) <= 0) return;
  name_ = WideToAnsi(lf.lfFaceName);
  height_ = lf.lfHeight;
  style_ = TFontStyles();
  // Only weights of FW_BOLD or more count as bold, so a semi-bold face becomes normal.
  if (lf.lfWeight >= FW_BOLD) style_.Include(fsBold);
  if (lf.lfItalic) style_.Include(fsItalic);
  if (lf.lfUnderline) style_.Include(fsUnderline);
  if (lf.lfStrikeOut) style_.Include(fsStrikeOut);
  charset_ = lf.lfCharSet;
  Changed();
}

void TFont::SetName(const AnsiString& n) {
  // An empty name is ignored, so a font always has a face name.
  if (n.empty() || n == name_) return;
  name_ = n;
  Changed();
}
void TFont::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  Changed();
}
// Converts the pixel height to points, rounding half away from zero. For example, height -16 at 96
// PPI gives v = 1152, and (1152 + 48) / 96 = 12. A positive height gives a negative size.
int TFont::Size() const {
  int v = -height_ * 72;
  return v >= 0 ? (v + PixelsPerInch / 2) / PixelsPerInch : -((-v + PixelsPerInch / 2) / PixelsPerInch);
}
// Adding or subtracting 36, half of 72, rounds to the nearest pixel. For example, 12 points at 96
// PPI gives v = 1152, and (1152 + 36) / 72 = 16, so the height becomes -16.
void TFont::SetSize(int points) {
  int v = points * PixelsPerInch;
  SetHeight(-((v >= 0 ? v + 36 : v - 36) / 72));
}
void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
// The handle stays cached, but OnChange still reaches the canvas, which clears csFontValid so that
// the next RequiredState reapplies SetTextColor.
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // The colour is not part of the font handle.
  if (OnChange) OnChange(this);
}
void TFont::SetCharset(uint8_t c) {
  if (c == charset_) return;
  charset_ = c;
  Changed();
}
void TFont::SetPitch(TFontPitch p) {
  if (p == pitch_) return;
  pitch_ = p;
  Changed();
}

// ---------------------------------------------------------------- TPen

void TPen::DeclareProperties(TPropertyList& p) {
  p.Prop("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
  p.Prop("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  p.Prop("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  p.Prop("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

HPEN TPen::Handle() {
  if (!handle_) {
    // Indexed by TPenStyle, so the order of this table must follow the order of the enum.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // Mode is not part of the GDI pen. The canvas applies it with SetROP2 whenever it selects the
    // pen.
    handle_ = CreatePen(styles[style_], width_, ColorToRGB(color_));
  }
  return static_cast<HPEN>(handle_);
}

void TPen::SetColor(TColor c) { if (c != color_) { color_ = c; Changed(); } }
// Negative widths are ignored. Width 0 is accepted, and GDI draws such a pen one pixel wide.
void TPen::SetWidth(int w) { if (w >= 0 && w != width_) { width_ = w; Changed(); } }
void TPen::SetStyle(TPenStyle s) { if (s != style_) { style_ = s; Changed(); } }
void TPen::SetMode(TPenMode m) { if (m != mode_) { mode_ = m; Changed(); } }

// ---------------------------------------------------------------- TBrush

TBrush::~TBrush() { delete bitmap_; }

void TBrush::DeclareProperties(TPropertyList& p) {
  p.Prop("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
  p.Prop("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

// SetBitmap either copies the source's pattern bitmap or drops this brush's own, so the brush
// never shares a TBitmap with the source.
void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    color_ = b->color_;
    style_ = b->style_;
    SetBitmap(b->bitmap_);
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// A non-empty pattern bitmap overrides both style and colour. A clear style yields a hollow
// BS_NULL brush.
HBRUSH TBrush::Handle() {
  if (!handle_) {
    if (bitmap_ && !bitmap_->Empty()) {
      handle_ = CreatePatternBrush(bitmap_->Handle());
    } else if (style_ == bsSolid) {
      handle_ = CreateSolidBrush(ColorToRGB(color_));
    } else if (style_ == bsClear) {
      LOGBRUSH lb;
      lb.lbStyle = BS_NULL;
      handle_ = CreateBrushIndirect(&lb);
    } else {
      // Indexed by TBrushStyle, so the order of this table must follow the order of the enum.
      static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      handle_ = CreateHatchBrush(hatches[style_], ColorToRGB(color_));
    }
  }
  return static_cast<HBRUSH>(handle_);
}

void TBrush::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // Setting a colour on a clear brush switches it to solid so that the colour shows.
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle s) { if (s != style_) { style_ = s; Changed(); } }
// The brush keeps its own TBitmap and copies b into it; the caller keeps ownership of b. A null b
// removes the pattern.
void TBrush::SetBitmap(TBitmap* b) {
  if (!b) {
    delete bitmap_;
    bitmap_ = nullptr;
  } else {
    if (!bitmap_) bitmap_ = new TBitmap;
    bitmap_->Assign(b);
  }
  Changed();
}

// ================================================================ TCanvas

TCanvas::TCanvas() : font_(new TFont), pen_(new TPen), brush_(new TBrush) {
  // Each drawing object reports its changes back to this canvas so that the matching selection can
  // be dropped.
  font_->OnChange = TNotifyEvent::Bind<&TCanvas::FontChanged>(this);
  pen_->OnChange = TNotifyEvent::Bind<&TCanvas::PenChanged>(this);
  brush_->OnChange = TNotifyEvent::Bind<&TCanvas::BrushChanged>(this);
}

// Detaching the DC first returns its original objects to it before the font, pen and brush that
// own the selected handles are deleted.
TCanvas::~TCanvas() {
  SetHandle(nullptr);
  delete font_;
  delete pen_;
  delete brush_;
}

// Acts only while the font is selected. A stock font takes its place in the DC, and clearing
// csFontValid makes the next drawing call select the rebuilt font.
void TCanvas::FontChanged(TObject*) {
  if (state_.Contains(csFontValid)) {
    state_.Exclude(csFontValid);
    SelectObject(handle_, GetStockObject(SYSTEM_FONT));
  }
}
void TCanvas::PenChanged(TObject*) {
  if (state_.Contains(csPenValid)) {
    state_.Exclude(csPenValid);
    SelectObject(handle_, GetStockObject(BLACK_PEN));
  }
}
void TCanvas::BrushChanged(TObject*) {
  if (state_.Contains(csBrushValid)) {
    state_.Exclude(csBrushValid);
    SelectObject(handle_, GetStockObject(WHITE_BRUSH));
  }
}

HDC TCanvas::Handle() {
  RequiredState({csHandleValid});
  return handle_;
}

// The DC's original objects are put back only when at least one of the canvas's own objects is
// selected. The saved originals are forgotten in either case.
void TCanvas::DeselectHandles() {
  if (handle_ && (state_ * TCanvasState{csFontValid, csPenValid, csBrushValid}) != TCanvasState{}) {
    if (oldFont_) SelectObject(handle_, oldFont_);
    if (oldPen_) SelectObject(handle_, oldPen_);
    if (oldBrush_) SelectObject(handle_, oldBrush_);
  }
  oldFont_ = oldPen_ = oldBrush_ = nullptr;
  state_.Exclude(csFontValid).Exclude(csPenValid).Exclude(csBrushValid);
}

// Passing the current DC does nothing. When switching DCs, the canvas's objects are first
// deselected from the old one. The canvas never deletes the DC here.
void TCanvas::SetHandle(HDC dc) {
  if (dc == handle_) return;
  if (handle_) DeselectHandles();
  handle_ = dc;
  if (dc) state_.Include(csHandleValid);
  else state_.Exclude(csHandleValid);
}

// Does only the work that state_ lacks. For example, with state_ {csHandleValid, csPenValid} and a
// request for {csHandleValid, csPenValid, csBrushValid}, needed is {csBrushValid}, so only the
// brush is selected.
void TCanvas::RequiredState(TCanvasState state) {
  TCanvasState needed = state - state_;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    // CreateHandle is virtual. If it leaves handle_ null, the canvas has no DC and drawing fails
    // with EInvalidOperation.
    CreateHandle();
    if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
  }
  if (needed.Contains(csFontValid)) {
    HGDIOBJ old = SelectObject(handle_, font_->Handle());
    // Only the first SelectObject result is saved, because later reselections return the canvas's
    // own earlier handle rather than the DC's original object.
    if (!oldFont_) oldFont_ = old;
    SetTextColor(handle_, ColorToRGB(font_->Color()));
    state_.Include(csFontValid);
  }
  if (needed.Contains(csPenValid)) {
    HGDIOBJ old = SelectObject(handle_, pen_->Handle());
    if (!oldPen_) oldPen_ = old;
    // Indexed by TPenMode, so the order of this table must follow the order of the enum.
    static const int rop2[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
                               R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
    SetROP2(handle_, rop2[pen_->Mode()]);
    state_.Include(csPenValid);
  }
  if (needed.Contains(csBrushValid)) {
    HGDIOBJ old = SelectObject(handle_, brush_->Handle());
    if (!oldBrush_) oldBrush_ = old;
    SetBkColor(handle_, ColorToRGB(brush_->Color()));
    // Only a solid brush paints the background behind text; every other style leaves it
    // transparent.
    SetBkMode(handle_, brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT);
    state_.Include(csBrushValid);
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

// lockCount_ counts the holds taken through Lock and a successful TryLock. Each one needs a
// matching Unlock.
void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}
bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}
void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

POINT TCanvas::PenPos() {
  RequiredState({csHandleValid});
  POINT p;
  GetCurrentPositionEx(handle_, &p);
  return p;
}

TColor TCanvas::Pixel(int x, int y) {
  RequiredState({csHandleValid});
  COLORREF c = GetPixel(handle_, x, y);
  // GetPixel returns CLR_INVALID for a point outside the clip region, and that is reported as -1.
  return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  ::SetPixel(handle_, x, y, ColorToRGB(c));
  Changed();
}

// Only moves the current position, so no change notifications are sent.
void TCanvas::MoveTo(int x, int y) {
  RequiredState({csHandleValid});
  MoveToEx(handle_, x, y, nullptr);
}

// Each drawing call follows the same order: Changing before the DC is touched, RequiredState to
// select what the GDI call uses, the call itself, and then Changed.
void TCanvas::LineTo(int x, int y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(handle_, x, y);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(handle_, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::Polygon(const std::vector<POINT>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(handle_, points.data(), int(points.size()));
  Changed();
}

void TCanvas::Polyline(const std::vector<POINT>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(handle_, points.data(), int(points.size()));
  Changed();
}

void TCanvas::FillRect(const RECT& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(handle_, &r, brush_->Handle());
  Changed();
}

void TCanvas::FrameRect(const RECT& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FrameRect(handle_, &r, brush_->Handle());
  Changed();
}

void TCanvas::DrawFocusRect(const RECT& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::DrawFocusRect(handle_, &r);
  Changed();
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutA(handle_, x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr);
  // Moves the current position to the end of the drawn text, x plus TextWidth(text).
  MoveTo(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextOutW(int x, int y, const WideString& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutW(handle_, x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr);
  Changed();
}

void TCanvas::TextRect(const RECT& r, int x, int y, const AnsiString& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED;
  // ETO_CLIPPED keeps the text inside r. Unless the brush is clear, ETO_OPAQUE also fills r with
  // the background colour taken from the brush.
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOutA(handle_, x, y, options, &r, text.data(), UINT(text.size()), nullptr);
  Changed();
}

SIZE TCanvas::TextExtent(const AnsiString& text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE s;
  GetTextExtentPoint32A(handle_, text.data(), int(text.size()), &s);
  return s;
}

void TCanvas::CopyRect(const RECT& dest, TCanvas* source, const RECT& src) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // Both canvases need a DC. StretchBlt scales the source rectangle onto dest using the copyMode_
  // raster operation.
  source->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(handle_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source->handle_, src.left,
             src.top, src.right - src.left, src.bottom - src.top, copyMode_);
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  // A null or empty graphic is skipped without any change notification. Otherwise it is drawn at
  // its natural size starting from (x, y).
  if (!graphic || graphic->Empty()) return;
  RECT r{x, y, x + graphic->Width(), y + graphic->Height()};
  Changing();
  RequiredState({csHandleValid});
  graphic->Draw(this, r);
  Changed();
}

void TCanvas::StretchDraw(const RECT& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  graphic->Draw(this, r);
  Changed();
}

// ================================================================ TGraphic

void TGraphic::SetTransparent(bool t) {
  if (t == transparent_) return;
  transparent_ = t;
  Changed();
}

void TGraphic::Changed() {
  // modified_ stays set after the notification; nothing in this code clears it.
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const WideString& fileName) {
  // The file is opened for reading and shared so that others cannot write to it while it loads.
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TGraphic::SaveToFile(const WideString& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(&f);
}

// ================================================================ TBitmap

// The canvas of a bitmap: a memory DC with the bitmap selected.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* b) : bitmap_(b) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // Checks HandleAllocated first so that calling Handle() does not create a DC just to free it.
  // The canvas gives up the DC, the original bitmap is put back, and only then is the DC deleted.
  void FreeContext() {
    HDC dc = HandleAllocated() ? Handle() : nullptr;
    if (!dc) return;
    SetHandle(nullptr);
    if (oldBitmap_) SelectObject(dc, oldBitmap_);
    oldBitmap_ = nullptr;
    DeleteDC(dc);
  }

 protected:
  void CreateHandle() override {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    // The bitmap is selected only if it has a handle or a nonzero width. Otherwise the memory DC
    // keeps its default bitmap.
    if (bitmap_->handle_ || bitmap_->width_ > 0) oldBitmap_ = SelectObject(dc, bitmap_->Handle());
    SetHandle(dc);
  }

 private:
  TBitmap* bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
};

namespace {

// Both 15- and 16-bit formats take 16 bits per pixel. Every format not listed here, pfCustom among
// them, is treated as 32 bits.
int BitsOf(TPixelFormat pf) {
  switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// A 16-bit image reads back as pf15bit. Depths with no matching format become pfCustom.
TPixelFormat FormatOf(int bpp) {
  switch (bpp) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf15bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

// Colours are laid out as 0xRRGGBB. Depths above 8 get an empty palette.
std::vector<uint32_t> PaletteFor(int bpp) {
  std::vector<uint32_t> pal;
  if (bpp == 1) {
    pal = {0x000000, 0xFFFFFF};
  } else if (bpp == 4) {
    pal = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
           0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  } else if (bpp == 8) {
    // A 6 x 6 x 6 colour cube and a ramp of greys.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) pal.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
    // Together with the 216-entry colour cube, these 40 greys fill the 256 entries of an 8-bit
    // palette. i runs from 0 to 39, giving values from 0 to 255; for example, i = 20 gives 20 *
    // 255 / 39 = 130.
    for (int i = 0; i < 40; ++i) {
      uint32_t v = uint32_t(i * 255 / 39);
      pal.push_back(v << 16 | v << 8 | v);
    }
  }
  return pal;
}

// Guards every access to ResTable, which is shared by RegisterBitmapResource and
// FindBitmapResource.
std::mutex gResMutex;
std::map<std::string, std::string>& ResTable() {
  static std::map<std::string, std::string> t;
  return t;
}

}  // namespace

// Names are matched without regard to case because they are upper-cased. Registering the same name
// again replaces its bytes.
void RegisterBitmapResource(const AnsiString& name, std::string bmpBytes) {
  std::lock_guard<std::mutex> lock(gResMutex);
  ResTable()[rtl::UpperCase(std::string_view(name))] = std::move(bmpBytes);
}

// Looks in the registered table first. The bytes are copied while the lock is held, and the lock
// is released before any file is read.
bool FindBitmapResource(const AnsiString& name, std::string& bmpBytes) {
  {
    std::lock_guard<std::mutex> lock(gResMutex);
    auto it = ResTable().find(rtl::UpperCase(std::string_view(name)));
    if (it != ResTable().end()) {
      bmpBytes = it->second;
      return true;
    }
  }
  // Falls back to a .bmp file in res/ beside the executable, trying the name as given, then in
  // upper case, then in lower case.
  WideString dir = rtl::ExeDir() + u"res/";
  for (const WideString& file : {dir + AnsiToWide(name) + u".bmp", dir + AnsiToWide(rtl::UpperCase(std::string_view(name))) + u".bmp",
                                 dir + AnsiToWide(rtl::LowerCase(std::string_view(name))) + u".bmp"})
    if (rtl::TryReadFileBytes(file, bmpBytes)) return true;
  return false;
}

TBitmap::TBitmap() = default;

// The canvas is deleted first so that its DC releases the bitmap before the bitmap itself is
// deleted.
TBitmap::~TBitmap() {
  delete canvas_;
  FreeMask();
  if (handle_) DeleteObject(handle_);
}

void TBitmap::FreeContext() {
  if (canvas_) canvas_->FreeContext();
}

void TBitmap::FreeMask() {
  if (mask_) DeleteObject(mask_);
  mask_ = nullptr;
}

void TBitmap::DefineProperties(TFiler& filer) {
  // An empty bitmap writes no Data. With an ancestor bitmap, Data is written only when the two
  // encoded images differ.
  bool hasData = !Empty();
  if (auto* anc = dynamic_cast<TBitmap*>(filer.Ancestor()); anc && hasData && !anc->Empty()) {
    // Written only when it differs from the ancestor's image.
    TMemoryStream mine, theirs;
    SaveToStream(&mine);
    anc->SaveToStream(&theirs);
    hasData = mine.Bytes() != theirs.Bytes();
  }
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { LoadFromStream(&s); }, [this](TStream& s) { SaveToStream(&s); }, hasData);
}

void TBitmap::Changed() {
  // The mask is computed from the pixels and the transparent colour, so any change throws it away.
  FreeMask();
  TGraphic::Changed();
}

// Replaces the image with a new DIB of w by h at format pf and copies the overlapping top-left
// part of from. For example, going from 10x10 to 20x5 copies 5 rows of 10 pixels and leaves the
// rest zero. Callers send Changed() themselves.
void TBitmap::NewImage(int w, int h, TPixelFormat pf, const gdi::Image* from) {
  // The old bitmap may still be selected in the canvas's memory DC, so that DC is released first.
  FreeContext();
  FreeMask();
  // The old bitmap is kept until the new one exists and is deleted on both success and failure.
  HBITMAP old = handle_;
  handle_ = nullptr;
  // Negative sizes clamp to 0. A zero dimension leaves handle_ null, which makes the bitmap empty.
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  pixelFormat_ = pf;
  if (width_ > 0 && height_ > 0) {
    gdi::Image img;
    img.bitsPerPixel = BitsOf(pf);
    img.palette = PaletteFor(img.bitsPerPixel);
    img.pixels.Resize(width_, height_, 0);
    if (from) {
      // The source palette is used only when it has the same depth and is not empty; otherwise the
      // default palette for the depth stays.
      if (img.bitsPerPixel == from->bitsPerPixel && !from->palette.empty()) img.palette = from->palette;
      for (int y = 0; y < std::min(height_, from->pixels.height); ++y)
        std::copy_n(from->pixels.Row(y), std::min(width_, from->pixels.width), img.pixels.Row(y));
    }
    handle_ = gdi::CreateBitmapFromImage(img);
    // On failure the bitmap is left empty before the exception is thrown.
    if (!handle_) {
      width_ = height_ = 0;
      if (old) DeleteObject(old);
      throw EOutOfResources(rtl::msg::OutOfResources);
    }
  }
  if (old) DeleteObject(old);
}

void TBitmap::SetSize(int w, int h) {
  if (w == width_ && h == height_) return;
  gdi::Image cur;
  // The current pixels are read back so that resizing keeps the overlapping content.
  bool have = handle_ && gdi::ImageFromBitmap(handle_, &cur);
  NewImage(w, h, pixelFormat_, have ? &cur : nullptr);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
  // pfCustom cannot be requested; it only describes depths that have no other format.
  if (pf == pixelFormat_ || pf == pfCustom) return;
  gdi::Image cur;
  bool have = handle_ && gdi::ImageFromBitmap(handle_, &cur);
  NewImage(width_, height_, pf, have ? &cur : nullptr);
  Changed();
}

// Returns row y counted from the top. A bottom-up DIB (positive biHeight) stores the last row
// first. For example, with height 4, y = 1 maps to stored row 2 at byte offset 2 * stride.
void* TBitmap::ScanLine(int y) {
  if (!handle_ || y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  DIBSECTION ds;
  // A bitmap that is not a DIB section has no bmBits, so it has no scan lines to return.
  if (GetObjectW(handle_, sizeof ds, &ds) < int(sizeof(BITMAP)) || !ds.dsBm.bmBits)
    throw EInvalidGraphicOperation("Scan line index out of range");
  auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
  int stride = ds.dsBm.bmWidthBytes;
  bool bottomUp = ds.dsBmih.biHeight > 0;
  return bits + size_t(bottomUp ? height_ - 1 - y : y) * size_t(stride);
}

TCanvas* TBitmap::Canvas() {
  // Created on first use, owned by the bitmap and deleted in the destructor.
  if (!canvas_) canvas_ = new TBitmapCanvas(this);
  return canvas_;
}

HBITMAP TBitmap::Handle() { return handle_; }

// On success the image is rebuilt as a DIB section and the passed handle is deleted, so the bitmap
// takes ownership of it. If the handle cannot be read, the bitmap stays empty and the handle is
// not deleted.
void TBitmap::SetHandle(HBITMAP bitmap) {
  if (bitmap == handle_) return;
  FreeContext();
  FreeMask();
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
  width_ = height_ = 0;
  if (bitmap) {
    // Kept as a DIB section of the same depth, so ScanLine works on it.
    gdi::Image img;
    if (gdi::ImageFromBitmap(bitmap, &img)) {
      NewImage(img.pixels.width, img.pixels.height, FormatOf(img.bitsPerPixel), &img);
      DeleteObject(bitmap);
    }
  }
  Changed();
}

// Hands the handle to the caller, who then owns it. The bitmap becomes empty.
HBITMAP TBitmap::ReleaseHandle() {
  FreeContext();
  HBITMAP h = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  return h;
}

TColor TBitmap::TransparentColor() const {
  // A fixed colour wins unless it is clDefault. In automatic mode the colour comes from the image,
  // and an empty bitmap yields clDefault.
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (!handle_ || width_ == 0 || height_ == 0) return clDefault;
  // The colour of the bottom-left pixel.
  gdi::Image img;
  if (!gdi::ImageFromBitmap(handle_, &img)) return clDefault;
  // The 0x02000000 flag is added to the result; ColorToRGB drops it again when the colour is used.
  return TColor(gdi::ColorFromPixel(img.pixels.Row(height_ - 1)[0])) | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor c) {
  if (c == transparentColor_) return;
  transparentColor_ = c;
  // Setting clDefault returns the bitmap to automatic mode.
  transparentMode_ = c == clDefault ? tmAuto : tmFixed;
  Changed();
}

// Builds a 1-bit mask once and caches it until Changed(); a bit is set where a pixel equals the
// transparent colour. Rows are padded to 16 bits as CreateBitmap expects. For example, width 20
// gives (20 + 15) / 16 * 2 = 4 bytes per row, and x = 10 sets bit 0x20 of byte 1.
HBITMAP TBitmap::MaskHandle() {
  if (!mask_ && handle_) {
    gdi::Image img;
    if (!gdi::ImageFromBitmap(handle_, &img)) return nullptr;
    // Masking off the top byte keeps the value non-negative, so ColorToRGB never reads it as a
    // system colour.
    uint32_t key = gdi::PixelFromColor(ColorToRGB(TransparentColor() & 0xFFFFFF));
    int rowBytes = ((width_ + 15) / 16) * 2;
    std::vector<uint8_t> bits(size_t(rowBytes) * size_t(height_), 0);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (img.pixels.Row(y)[x] == key) bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    mask_ = CreateBitmap(width_, height_, 1, 1, bits.data());
  }
  return mask_;
}

// Turns the image itself into a 1-bit mask: pixels matching transparentColor become white and all
// others black. AddMasked depends on white meaning transparent.
void TBitmap::Mask(TColor transparentColor) {
  if (!handle_) return;
  gdi::Image img;
  if (!gdi::ImageFromBitmap(handle_, &img)) return;
  uint32_t key = gdi::PixelFromColor(ColorToRGB(transparentColor));
  for (uint32_t& p : img.pixels.pixels) p = (p == key) ? 0xFFFFFF : 0x000000;
  img.bitsPerPixel = 1;
  img.palette = PaletteFor(1);
  NewImage(width_, height_, pf1bit, &img);
  Changed();
}

void TBitmap::Assign(TPersistent* source) {
  // A null source empties the bitmap but keeps its pixel format.
  if (!source) {
    NewImage(0, 0, pixelFormat_, nullptr);
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    if (b == this) return;
    gdi::Image img;
    bool have = b->handle_ && gdi::ImageFromBitmap(b->handle_, &img);
    NewImage(b->width_, b->height_, b->pixelFormat_, have ? &img : nullptr);
    transparent_ = b->transparent_;
    transparentColor_ = b->transparentColor_;
    transparentMode_ = b->transparentMode_;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(source)) {
    // Any other graphic is drawn onto a bitmap of its size.
    NewImage(g->Width(), g->Height(), pf24bit, nullptr);
    if (!Empty()) {
      RECT r{0, 0, width_, height_};
      Canvas()->Brush()->SetColor(clWhite);
      Canvas()->FillRect(r);
      Canvas()->StretchDraw(r, g);
    }
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::LoadFromStream(TStream* stream) {
  int64_t start = stream->Position();
  int64_t n = stream->Size() - start;
  std::string bytes(size_t(std::max<int64_t>(n, 0)), '\0');
  if (n > 0) bytes.resize(size_t(stream->Read(bytes.data(), n)));
  gdi::Image img;
  size_t consumed = 0;
  // An empty stream or bytes that ReadBmp rejects restore the stream position before the exception
  // is thrown.
  if (bytes.empty() || !gdi::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img, &consumed)) {
    stream->SetPosition(start);
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // Only this image's bytes are taken from the stream.
  stream->SetPosition(start + int64_t(consumed));
  NewImage(img.pixels.width, img.pixels.height, FormatOf(img.bitsPerPixel), &img);
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) {
  if (!handle_) return;
  gdi::Image img;
  if (!gdi::ImageFromBitmap(handle_, &img)) throw EInvalidGraphic("Bitmap image is not valid");
  int bpp = BitsOf(pixelFormat_);
  // The depth written comes from pixelFormat_. A palette is written only for 8 bits or fewer.
  std::vector<uint8_t> out = gdi::WriteBmp(img.pixels, bpp, bpp <= 8 ? &img.palette : nullptr);
  stream->WriteBuffer(out.data(), int64_t(out.size()));
}

// The instance handle is ignored; the name is looked up through FindBitmapResource.
void TBitmap::LoadFromResourceName(HINSTANCE, const AnsiString& name) {
  std::string bytes;
  if (!FindBitmapResource(name, bytes)) throw EResNotFound(tess::Fmt("Resource %s not found", {name}));
  TStringStream s(bytes);
  LoadFromStream(&s);
}

// The whole bitmap is scaled into rect from this bitmap's own memory DC. Transparent drawing keys
// on TransparentColor; otherwise the destination canvas's CopyMode is used.
void TBitmap::Draw(TCanvas* canvas, const RECT& rect) {
  if (!handle_) return;
  HDC src = Canvas()->Handle();
  HDC dst = canvas->Handle();
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (transparent_) {
    TColor key = TransparentColor();
    TransparentBlt(dst, rect.left, rect.top, w, h, src, 0, 0, width_, height_, ColorToRGB(key & 0xFFFFFF));
  } else {
    StretchBlt(dst, rect.left, rect.top, w, h, src, 0, 0, width_, height_, canvas->CopyMode());
  }
}

// ================================================================ TIcon

TIcon::~TIcon() {
  if (handle_) DestroyIcon(handle_);
}

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

// Takes ownership of icon and destroys the previous one. GetIconInfo returns bitmaps that the
// caller must delete. A monochrome icon has only a mask, holding the AND and XOR halves one above
// the other, so its height is halved; for example, a 32x64 mask gives a 32x32 icon.
void TIcon::SetHandle(HICON icon) {
  if (icon == handle_) return;
  if (handle_) DestroyIcon(handle_);
  handle_ = icon;
  width_ = height_ = 0;
  ICONINFO info;
  if (icon && GetIconInfo(icon, &info)) {
    BITMAP bm;
    HBITMAP probe = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (GetObjectW(probe, sizeof bm, &bm) > 0) {
      width_ = bm.bmWidth;
      height_ = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  Changed();
}

HICON TIcon::ReleaseHandle() {
  HICON h = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  return h;
}

void TIcon::Assign(TPersistent* source) {
  if (auto* i = dynamic_cast<TIcon*>(source)) {
    // CopyIcon gives this icon its own handle, so both objects can destroy theirs.
    SetHandle(i->handle_ ? CopyIcon(i->handle_) : nullptr);
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::LoadFromStream(TStream* stream) {
  auto bad = [] { throw EInvalidGraphic("Icon image is not valid"); };
  int64_t start = stream->Position();
  uint16_t head[3];
  // The header must have reserved field 0, type 1 or 2, and at least one entry. Only the first
  // entry is read.
  if (stream->Read(head, 6) != 6 || head[0] != 0 || (head[1] != 1 && head[1] != 2) || head[2] == 0) bad();
  uint8_t entry[16];
  stream->ReadBuffer(entry, 16);
  uint32_t size, offset;
  std::memcpy(&size, entry + 8, 4);
  std::memcpy(&offset, entry + 12, 4);
  // The offset is relative to where the icon starts and must lie past the header and every entry;
  // for one entry that is at least 22. The data must hold at least a 40-byte header and end inside
  // the stream.
  if (offset < 6 + 16u * head[2] || size < 40 || int64_t(offset) + size > stream->Size() - start) bad();
  stream->SetPosition(start + offset);
  std::string dib(size, '\0');
  stream->ReadBuffer(dib.data(), size);
  // The image is a DIB whose height counts colour and mask rows together.
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, dib.data(), sizeof bih);
  int w = bih.biWidth, h = bih.biHeight / 2;
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) bad();
  // Every field is checked before it sizes anything: a colour count or a
  // header size the bytes cannot hold is a bad icon, not a wrapped length.
  const int bpp = bih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) bad();
  if (bih.biSize < sizeof bih || bih.biSize > dib.size()) bad();
  if (bpp <= 8 && bih.biClrUsed > (1u << bpp)) bad();
  // For 8 bits or fewer, a colour count of 0 means the full 1 << bpp entries. For example, with w
  // = 32 and bpp = 4, headerBytes is 40 + 16 * 4 = 104, colorStride is 16 and maskStride is 4, so
  // 104 + 512 + 128 = 744 bytes are needed.
  size_t colors = bpp <= 8 ? (bih.biClrUsed ? size_t(bih.biClrUsed) : size_t(1) << bpp) : 0;
  size_t headerBytes = size_t(bih.biSize) + colors * 4;
  size_t colorStride = size_t(((w * bpp + 31) / 32) * 4);
  size_t maskStride = size_t(((w + 31) / 32) * 4);
  if (headerBytes + colorStride * size_t(h) + maskStride * size_t(h) > dib.size()) bad();
  // A BMP file of the colour part, read as a bitmap.
  std::string bmp(14, '\0');
  BITMAPINFOHEADER ch = bih;
  ch.biHeight = h;
  ch.biSizeImage = 0;
  std::string body(reinterpret_cast<const char*>(&ch), sizeof ch);
  body += dib.substr(sizeof bih, headerBytes - sizeof bih);
  body += dib.substr(headerBytes, colorStride * size_t(h));
  uint32_t fileSize = uint32_t(14 + body.size()), offBits = uint32_t(14 + headerBytes);
  bmp[0] = 'B';
  bmp[1] = 'M';
  std::memcpy(&bmp[2], &fileSize, 4);
  std::memcpy(&bmp[10], &offBits, 4);
  bmp += body;
  gdi::Image img;
  size_t used = 0;
  if (!gdi::ReadBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &img, &used)) bad();
  HBITMAP color = gdi::CreateBitmapFromImage(img);
  // The AND mask, rows bottom-up, padded to 32 bits; CreateBitmap wants top-down rows padded to 16.
  int rowBytes = ((w + 15) / 16) * 2;
  std::vector<uint8_t> maskBits(size_t(rowBytes) * size_t(h), 0);
  const char* maskData = dib.data() + headerBytes + colorStride * size_t(h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&maskBits[size_t(y) * size_t(rowBytes)], maskData + size_t(h - 1 - y) * maskStride, size_t(rowBytes));
  HBITMAP mask = CreateBitmap(w, h, 1, 1, maskBits.data());
  ICONINFO info;
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  // CreateIconIndirect makes its own copies of both bitmaps, so they are deleted straight away
  // whatever the result.
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  if (!icon) bad();
  SetHandle(icon);
}

// Writes an icon with one 32-bit image. Alpha is forced to opaque, and rows are written bottom-up.
void TIcon::SaveToStream(TStream* stream) {
  if (!handle_) return;
  ICONINFO info;
  if (!GetIconInfo(handle_, &info)) throw EInvalidGraphic("Icon image is not valid");
  gdi::Image color, mask;
  bool ok = info.hbmColor && gdi::ImageFromBitmap(info.hbmColor, &color) && gdi::ImageFromBitmap(info.hbmMask, &mask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (!ok) throw EInvalidGraphic("Icon image is not valid");
  int w = color.pixels.width, h = color.pixels.height;
  std::string dib;
  BITMAPINFOHEADER bih;
  bih.biWidth = w;
  bih.biHeight = h * 2;
  bih.biBitCount = 32;
  dib.append(reinterpret_cast<const char*>(&bih), sizeof bih);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = color.pixels.Row(y)[x] | 0xFF000000u;
      dib.append(reinterpret_cast<const char*>(&p), 4);
    }
  size_t maskStride = size_t(((w + 31) / 32) * 4);
  for (int y = h - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (mask.pixels.Row(y)[x] & 0xFFFFFF) row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
    dib += row;
  }
  uint16_t head[3] = {0, 1, 1};
  stream->WriteBuffer(head, 6);
  uint8_t entry[16] = {};
  // In a directory entry, a width or height of 256 or more is written as 0.
  entry[0] = uint8_t(w >= 256 ? 0 : w);
  entry[1] = uint8_t(h >= 256 ? 0 : h);
  entry[4] = 1;
  entry[6] = 32;
  // 22 is the 6-byte header plus the single 16-byte entry.
  uint32_t size = uint32_t(dib.size()), offset = 22;
  std::memcpy(entry + 8, &size, 4);
  std::memcpy(entry + 12, &offset, 4);
  stream->WriteBuffer(entry, 16);
  stream->WriteBuffer(dib.data(), int64_t(dib.size()));
}

void TIcon::Draw(TCanvas* canvas, const RECT& rect) {
  if (!handle_) return;
  DrawIconEx(canvas->Handle(), rect.left, rect.top, handle_, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr,
             DI_NORMAL);
}

// ================================================================ TJPEGImage

TJPEGImage::TJPEGImage() : bitmap_(new TBitmap) {}
TJPEGImage::~TJPEGImage() { delete bitmap_; }

// The decoded pixels live in bitmap_, so the size, emptiness and drawing all come from it.
int TJPEGImage::Width() const { return bitmap_->Width(); }
int TJPEGImage::Height() const { return bitmap_->Height(); }
void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
bool TJPEGImage::Empty() const { return bitmap_->Empty(); }

void TJPEGImage::Assign(TPersistent* source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    bitmap_->Assign(j->bitmap_);
    CompressionQuality = j->CompressionQuality;
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    bitmap_->Assign(b);
    // A bitmap source is converted to 24 bits, the depth used for JPEG encoding.
    bitmap_->SetPixelFormat(pf24bit);
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

// Reads every remaining byte of the stream, decodes it to 24-bit pixels, and loads those pixels
// into bitmap_ through an in-memory BMP.
void TJPEGImage::LoadFromStream(TStream* stream) {
  int64_t n = stream->Size() - stream->Position();
  std::string bytes(size_t(std::max<int64_t>(n, 0)), '\0');
  if (n > 0) bytes.resize(size_t(stream->Read(bytes.data(), n)));
  gdi::Image img;
  img.bitsPerPixel = 24;
  if (bytes.empty() || !gdi::ReadJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img.pixels))
    throw EInvalidGraphic("JPEG error #53");
  TMemoryStream bmp;
  std::vector<uint8_t> out = gdi::WriteBmp(img.pixels, 24);
  bmp.WriteBuffer(out.data(), int64_t(out.size()));
  bmp.SetPosition(0);
  bitmap_->LoadFromStream(&bmp);
  Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) {
  if (Empty()) return;
  gdi::Image img;
  if (!gdi::ImageFromBitmap(bitmap_->Handle(), &img)) throw EInvalidGraphic("JPEG error #53");
  // Encodes the bitmap's current pixels with CompressionQuality; an empty image writes nothing.
  std::vector<uint8_t> out = gdi::WriteJpeg(img.pixels, CompressionQuality);
  stream->WriteBuffer(out.data(), int64_t(out.size()));
}

void TJPEGImage::Draw(TCanvas* canvas, const RECT& rect) { bitmap_->Draw(canvas, rect); }

// ================================================================ TPicture

namespace {
struct FileFormat {
  AnsiString extension;
  AnsiString description;
  TGraphicClass cls;
};
// Extensions are kept in lower case. Both jpg and jpeg map to TJPEGImage.
std::vector<FileFormat>& Formats() {
  static std::vector<FileFormat> formats = {
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
  };
  return formats;
}
std::mutex gFormatMutex;
}  // namespace

// Matching ignores case, and the leading dot is optional; for example, ".JPG" becomes "jpg" and
// finds TJPEGImage. An unknown extension returns null.
TGraphicClass TPicture::GraphicClassOf(const AnsiString& extension) {
  std::lock_guard<std::mutex> lock(gFormatMutex);
  AnsiString ext = rtl::LowerCase(std::string_view(extension));
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (auto& f : Formats())
    if (f.extension == ext) return f.cls;
  return nullptr;
}

TPicture::~TPicture() { delete graphic_; }

void TPicture::GraphicChanged(TObject*) {
  if (OnChange) OnChange(this);
}

// Keeps the graphic only if its class is exactly cls. Otherwise the old graphic and its contents
// are discarded in favour of an empty instance, and no change is reported.
void TPicture::ForceType(TClass cls) {
  if (graphic_ && graphic_->ClassType() == cls) return;
  delete graphic_;
  graphic_ = static_cast<TGraphic*>(cls->Create());
  graphic_->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
}

// Stores a copy of g, so the caller keeps ownership of g. The copy is made before the old graphic
// is deleted, so passing the picture's own graphic still works.
void TPicture::SetGraphic(TGraphic* g) {
  if (!g) {
    delete graphic_;
    graphic_ = nullptr;
  } else {
    auto* copy = static_cast<TGraphic*>(g->ClassType()->Create());
    copy->Assign(g);
    delete graphic_;
    graphic_ = copy;
    graphic_->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
  }
  GraphicChanged(this);
}

void TPicture::DefineProperties(TFiler& filer) {
  // The layout is one length byte, the graphic's class name, and then the graphic's own stream
  // data.
  auto write = [this](TStream& s) {
    AnsiString name = graphic_->ClassName();
    uint8_t n = uint8_t(name.size());
    s.WriteBuffer(&n, 1);
    s.WriteBuffer(name.data(), n);
    graphic_->SaveToStream(&s);
  };
  // The class must be one of the registered formats. The new graphic is loaded before the old one
  // is deleted, so a failure leaves the current graphic in place.
  auto read = [this](TStream& s) {
    uint8_t n = 0;
    s.ReadBuffer(&n, 1);
    AnsiString name(n, '\0');
    if (n) s.ReadBuffer(name.data(), n);
    TGraphicClass cls = nullptr;
    {
      std::lock_guard<std::mutex> lock(gFormatMutex);
      for (auto& f : Formats())
        if (f.cls && f.cls->ClassNameIs(name)) cls = f.cls;
    }
    if (!cls) throw EReadError(tess::Fmt("Class %s not found", {name}));
    std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(cls->Create()));
    g->LoadFromStream(&s);
    delete graphic_;
    graphic_ = g.release();
    graphic_->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
    GraphicChanged(this);
  };
  // Data is written only when there is a graphic that is not empty.
  filer.DefineBinaryProperty("Data", read, write, graphic_ && !graphic_->Empty());
}

// Any graphic of another class is replaced by an empty bitmap.
TBitmap* TPicture::Bitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(graphic_);
}

TIcon* TPicture::Icon() {
  ForceType(TIcon::StaticClass());
  return static_cast<TIcon*>(graphic_);
}

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    SetGraphic(p->graphic_);
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::LoadFromFile(const WideString& fileName) {
  // ExtractFileExt keeps the dot, and it is removed here before the lookup.
  AnsiString ext = WideToAnsi(rtl::ExtractFileExt(fileName));
  if (!ext.empty()) ext.erase(0, 1);
  TGraphicClass cls = GraphicClassOf(ext);
  if (!cls) throw EInvalidGraphic(tess::Fmt("Unknown picture file extension (.%s)", {ext}));
  // The file is loaded into a new graphic first, so an exception keeps the previous one.
  std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(cls->Create()));
  g->LoadFromFile(fileName);
  delete graphic_;
  graphic_ = g.release();
  graphic_->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
  GraphicChanged(this);
}

void TPicture::SaveToFile(const WideString& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

// ================================================================ Frame3D

void Frame3D(TCanvas* canvas, RECT& rect, TColor topColor, TColor bottomColor, int width) {
  // Draws width nested rings directly on the DC without change notifications, shrinking rect by
  // one pixel on each side per ring. rect is updated for the caller; for example, 0,0,10,10 with
  // width 2 ends as 2,2,8,8. The loop stops early once rect is empty.
  HDC dc = canvas->Handle();
  HBRUSH top = CreateSolidBrush(ColorToRGB(topColor));
  HBRUSH bottom = CreateSolidBrush(ColorToRGB(bottomColor));
  for (int i = 0; i < width && rect.right - rect.left > 0 && rect.bottom - rect.top > 0; ++i) {
    LONG l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    RECT edge{l, t, r, t + 1};  // top, without the top-right corner
    ::FillRect(dc, &edge, top);
    edge = RECT{l, t, l + 1, b + 1};  // left, with the bottom-left corner
    ::FillRect(dc, &edge, top);
    edge = RECT{l + 1, b, r + 1, b + 1};  // bottom
    ::FillRect(dc, &edge, bottom);
    edge = RECT{r, t, r + 1, b};  // right, with the top-right corner
    ::FillRect(dc, &edge, bottom);
    InflateRect(&rect, -1, -1);
  }
  DeleteObject(top);
  DeleteObject(bottom);
}

// ================================================================ image lists

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::DeclareProperties(TPropertyList& p) {
  p.Prop("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  p.Prop("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
}

// Stored images have the old size, so a new width clears them all. Sizes of zero or less are
// ignored.
void TCustomImageList::SetWidth(int w) {
  if (w == width_ || w <= 0) return;
  width_ = w;
  Clear();
}
void TCustomImageList::SetHeight(int h) {
  if (h == height_ || h <= 0) return;
  height_ = h;
  Clear();
}

void TCustomImageList::Check(int index) const {
  if (index < 0 || index >= count_) throw EInvalidOperation("Invalid ImageList Index");
}

// Cuts the image into cells width_ wide and returns the index of the first one added. For example,
// with width 16 a 48-wide image adds 3 cells, and a 40-wide image adds 2 and drops the last 8
// columns. Pixels the source does not cover stay zero.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  gdi::Image img, msk;
  gdi::ImageFromBitmap(image->Handle(), &img);
  bool haveMask = mask && !mask->Empty() && gdi::ImageFromBitmap(mask->Handle(), &msk);
  int first = count_;
  int n = std::max(1, img.pixels.width / width_);
  for (int i = 0; i < n; ++i) {
    gdi::Surface s(width_, height_, 0);
    // A mask byte of 1 means the pixel is drawn and 0 means it is transparent; every pixel starts
    // opaque.
    std::vector<uint8_t> m(size_t(width_) * size_t(height_), 1);
    for (int y = 0; y < height_ && y < img.pixels.height; ++y)
      for (int x = 0; x < width_; ++x) {
        int sx = i * width_ + x;
        if (sx >= img.pixels.width) continue;
        s.Row(y)[x] = img.pixels.Row(y)[sx];
        // A mask bitmap is white where the image is transparent.
        if (haveMask && y < msk.pixels.height && sx < msk.pixels.width && (msk.pixels.Row(y)[sx] & 0xFFFFFF) != 0)
          m[size_t(y) * size_t(width_) + size_t(x)] = 0;
      }
    images_.push_back(std::move(s));
    masks_.push_back(std::move(m));
    ++count_;
  }
  if (OnChange) OnChange(this);
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  TBitmap mask;
  mask.Assign(image);
  // Pixels of maskColor become white in the mask, and Add treats white as transparent.
  mask.Mask(maskColor);
  return Add(image, &mask);
}

// Images after index move down by one.
void TCustomImageList::Delete(int index) {
  Check(index);
  images_.erase(images_.begin() + index);
  masks_.erase(masks_.begin() + index);
  --count_;
  if (OnChange) OnChange(this);
}

void TCustomImageList::Clear() {
  images_.clear();
  masks_.clear();
  count_ = 0;
  if (OnChange) OnChange(this);
}

// Replaces the contents of image with a 24-bit copy of the stored image, passed through an
// in-memory BMP.
void TCustomImageList::GetBitmap(int index, TBitmap* image) {
  Check(index);
  gdi::Image img;
  img.pixels = images_[size_t(index)];
  img.bitsPerPixel = 24;
  std::vector<uint8_t> out = gdi::WriteBmp(img.pixels, 24);
  TMemoryStream s;
  s.WriteBuffer(out.data(), int64_t(out.size()));
  s.SetPosition(0);
  image->LoadFromStream(&s);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  Check(index);
  HDC dc = canvas->Handle();
  const gdi::Surface& s = images_[size_t(index)];
  const std::vector<uint8_t>& m = masks_[size_t(index)];
  // Draws each opaque pixel one at a time, and transparent ones are left untouched.
  if (enabled) {
    for (int yy = 0; yy < height_; ++yy)
      for (int xx = 0; xx < width_; ++xx)
        if (m[size_t(yy) * size_t(width_) + size_t(xx)]) SetPixelV(dc, x + xx, y + yy, gdi::ColorFromPixel(s.Row(yy)[xx]));
    return;
  }
  // Disabled: the dark parts of the image in the shadow colour, with a
  // highlight copy one pixel down and to the right.
  auto dark = [&](int xx, int yy) {
    if (!m[size_t(yy) * size_t(width_) + size_t(xx)]) return false;
    uint32_t p = s.Row(yy)[xx];
    // Weights 30, 59 and 11 on the three channels, scaled by 100. A pixel is dark below 19200: all
    // channels at 128 give 12800 and count as dark, while all at 200 give 20000 and do not.
    int lum = int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11;
    return lum < 192 * 100;
  };
  // The highlight pass runs first, so the shadow pass covers it wherever the two overlap.
  COLORREF hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
  for (int yy = 0; yy < height_; ++yy)
    for (int xx = 0; xx < width_; ++xx)
      if (dark(xx, yy)) SetPixelV(dc, x + xx + 1, y + yy + 1, hi);
  for (int yy = 0; yy < height_; ++yy)
    for (int xx = 0; xx < width_; ++xx)
      if (dark(xx, yy)) SetPixelV(dc, x + xx, y + yy, sh);
}
