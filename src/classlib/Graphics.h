// Graphics objects of the class library over the drawing layer: colours,
// fonts, pens, brushes, the canvas, bitmaps, icons, JPEG images and pictures
// with registered file formats.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "classlib/Classes.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile.h"

// ---------------------------------------------------------------- colours

// An RGB value (red in the low byte) or, when negative, a system colour
// (0x80000000 | index).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor SysColor(int index) { return TColor(0x80000000u | uint32_t(index)); }
constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);

// The RGB value of a colour, system colours resolved.
COLORREF ColorToRGB(TColor color);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
TESS_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut");
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
TESS_ENUM_NAMES(TFontPitch, "fpDefault", "fpVariable", "fpFixed");
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
TESS_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame");
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen,
  pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
TESS_ENUM_NAMES(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask",
                "pmXor", "pmNotXor");
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
TESS_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                "bsCross", "bsDiagCross");
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
TESS_ENUM_NAMES(TPixelFormat, "pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit",
                "pfCustom");
enum TTransparentMode { tmAuto, tmFixed };
TESS_ENUM_NAMES(TTransparentMode, "tmAuto", "tmFixed");

using TCopyMode = DWORD;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

namespace rtl {
class EInvalidGraphic : public Exception { public: using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { public: using Exception::Exception; };
class EResNotFound : public Exception { public: using Exception::Exception; };
}  // namespace rtl
using rtl::EInvalidGraphic;
using rtl::EInvalidGraphicOperation;
using rtl::EResNotFound;

// ---------------------------------------------------------------- drawing objects

// A font, pen or brush: its handle is made when first asked for and dropped
// whenever a property changes.
class TGraphicsObject : public TPersistent {
  TESS_CLASS(TGraphicsObject, TPersistent)
 public:
  ~TGraphicsObject() override;
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  void FreeHandle();
  HGDIOBJ handle_ = nullptr;
};

class TFont : public TGraphicsObject {
  TESS_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  static void DeclareProperties(TPropertyList& p);
  void Assign(TPersistent* source) override;

  HFONT Handle();
  void SetHandle(HFONT font);  // takes the font's settings
  AnsiString Name() const { return name_; }
  void SetName(const AnsiString& n);
  int Height() const { return height_; }
  void SetHeight(int h);
  int Size() const;  // points at PixelsPerInch
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  uint8_t Charset() const { return charset_; }
  void SetCharset(uint8_t c);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch p);
  int PixelsPerInch = 96;

 private:
  AnsiString name_;
  int height_ = -12;
  TFontStyles style_;
  TColor color_ = clWindowText;
  uint8_t charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
};

class TPen : public TGraphicsObject {
  TESS_CLASS(TPen, TGraphicsObject)
 public:
  static void DeclareProperties(TPropertyList& p);
  void Assign(TPersistent* source) override;
  HPEN Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  int Width() const { return width_; }
  void SetWidth(int w);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle s);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode m);

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject {
  TESS_CLASS(TBrush, TGraphicsObject)
 public:
  ~TBrush() override;
  static void DeclareProperties(TPropertyList& p);
  void Assign(TPersistent* source) override;
  HBRUSH Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s);
  // A pattern brush of a copy of the bitmap (nullptr: back to colour and style).
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* b);

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  TBitmap* bitmap_ = nullptr;
};

// ---------------------------------------------------------------- canvas

class TGraphic;

enum TCanvasStateItem { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStateItem>;

// Drawing on a device context. The handle may be set to any outside DC (it
// is not freed then); the font, pen and brush are selected into it when a
// drawing operation first needs them, and deselected when the handle goes.
class TCanvas : public TPersistent {
  TESS_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return handle_ != nullptr; }
  TFont* Font() const { return font_; }
  void SetFont(TFont* f) { font_->Assign(f); }
  TPen* Pen() const { return pen_; }
  TBrush* Brush() const { return brush_; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode m) { copyMode_ = m; }
  POINT PenPos();
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor c);

  // Serialises drawing from several threads: Lock waits, TryLock does not.
  void Lock();
  bool TryLock();
  void Unlock();
  int LockCount() const { return lockCount_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Polygon(const std::vector<POINT>& points);
  void Polyline(const std::vector<POINT>& points);
  void FillRect(const RECT& r);   // with the brush
  void FrameRect(const RECT& r);  // with the brush
  void DrawFocusRect(const RECT& r);
  void TextOut(int x, int y, const AnsiString& text);
  void TextOutW(int x, int y, const WideString& text);
  // Text clipped to r; drawn at (x, y).
  void TextRect(const RECT& r, int x, int y, const AnsiString& text);
  SIZE TextExtent(const AnsiString& text);
  int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }
  void CopyRect(const RECT& dest, TCanvas* source, const RECT& src);
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const RECT& r, TGraphic* graphic);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  void RequiredState(TCanvasState state);
  void Changing();
  void Changed();
  void DeselectHandles();

 private:
  void FontChanged(TObject*);
  void PenChanged(TObject*);
  void BrushChanged(TObject*);
  HDC handle_ = nullptr;
  TCanvasState state_;
  TFont* font_;
  TPen* pen_;
  TBrush* brush_;
  TCopyMode copyMode_ = cmSrcCopy;
  HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

// ---------------------------------------------------------------- graphics

class TGraphic : public TPersistent {
  TESS_CLASS(TGraphic, TPersistent)
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;
  virtual bool Empty() const = 0;
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool t);
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  void LoadFromFile(const WideString& fileName);
  void SaveToFile(const WideString& fileName);
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }
  TNotifyEvent OnChange;
  // Draws into rect of the canvas (stretched to it).
  virtual void Draw(TCanvas* canvas, const RECT& rect) = 0;

 protected:
  virtual void Changed();
  bool transparent_ = false;
  bool modified_ = false;
};

class TBitmapCanvas;

// A bitmap held as a DIB section in its pixel format. Streams hold one BMP
// file image; reading takes exactly the bytes of that image.
class TBitmap : public TGraphic {
  TESS_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* source) override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int w) override { SetSize(w, height_); }
  void SetHeight(int h) override { SetSize(width_, h); }
  // Keeps the pixels that still fit.
  void SetSize(int w, int h);
  bool Empty() const override { return !handle_; }
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat pf);
  bool Monochrome() const { return pixelFormat_ == pf1bit; }
  void SetMonochrome(bool m) { SetPixelFormat(m ? pf1bit : pfDevice); }
  // Row y of the pixels (row 0 at the top) in the pixel format's layout.
  void* ScanLine(int y);
  TCanvas* Canvas();
  HBITMAP Handle();
  // Takes ownership of a bitmap handle.
  void SetHandle(HBITMAP bitmap);
  HBITMAP ReleaseHandle();

  TColor TransparentColor() const;
  void SetTransparentColor(TColor c);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  // A monochrome bitmap, white where the pixels have the transparent
  // colour and black elsewhere (made on demand).
  HBITMAP MaskHandle();
  // Turns the bitmap itself into that mask.
  void Mask(TColor transparentColor);

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  // In a form stream the image is the binary property "Data" (a BMP file).
  void DefineProperties(TFiler& filer) override;
  // A bitmap resource of the program (see RegisterBitmapResource).
  void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
  void Draw(TCanvas* canvas, const RECT& rect) override;


 protected:
  void Changed() override;

 private:
  friend class TBitmapCanvas;
  void NewImage(int w, int h, TPixelFormat pf, const gdi::Image* from);
  void FreeContext();
  void FreeMask();
  HBITMAP handle_ = nullptr;
  HBITMAP mask_ = nullptr;
  int width_ = 0, height_ = 0;
  TPixelFormat pixelFormat_ = pfDevice;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  TBitmapCanvas* canvas_ = nullptr;
};

// Program resources: named BMP images the program carries. A name is looked
// up among registered images first, then as "<name>.bmp" in the "res"
// folder beside the executable.
void RegisterBitmapResource(const AnsiString& name, std::string bmpBytes);
bool FindBitmapResource(const AnsiString& name, std::string& bmpBytes);

// An icon: a colour image with an AND mask.
class TIcon : public TGraphic {
  TESS_CLASS(TIcon, TGraphic)
 public:
  TIcon() = default;
  ~TIcon() override;
  void Assign(TPersistent* source) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int) override;
  void SetHeight(int) override;
  bool Empty() const override { return !handle_; }
  HICON Handle() const { return handle_; }
  // Takes ownership of the icon.
  void SetHandle(HICON icon);
  HICON ReleaseHandle();
  // ICO files: the first image (BMP-based, 1 to 32 bits).
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void Draw(TCanvas* canvas, const RECT& rect) override;

 private:
  HICON handle_ = nullptr;
  int width_ = 0, height_ = 0;
};

// A JPEG image decoded through libjpeg; drawn through a bitmap of its pixels.
class TJPEGImage : public TGraphic {
  TESS_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  void Assign(TPersistent* source) override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int) override;
  void SetHeight(int) override;
  bool Empty() const override;
  int CompressionQuality = 90;
  // Raises EInvalidGraphic "JPEG error #%d" on undecodable data.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void Draw(TCanvas* canvas, const RECT& rect) override;
  TBitmap* Bitmap() const { return bitmap_; }

 private:
  TBitmap* bitmap_;
};

using TGraphicClass = TClass;

// A graphic of any registered kind; file formats are chosen by extension.
class TPicture : public TPersistent {
  TESS_CLASS(TPicture, TPersistent)
 public:
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* source) override;
  TGraphic* Graphic() const { return graphic_; }
  void SetGraphic(TGraphic* g);  // copies it
  // The graphic as a bitmap (a new empty one replaces another kind).
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  // Raises EInvalidGraphic "Unknown picture file extension (.%s)" for
  // extensions no format claims.
  void LoadFromFile(const WideString& fileName);
  void SaveToFile(const WideString& fileName);
  static TGraphicClass GraphicClassOf(const AnsiString& extension);
  // In a form stream the picture is the binary property "Data": the graphic's
  // class name and the graphic's own stream (a registered format's class).
  void DefineProperties(TFiler& filer) override;
  TNotifyEvent OnChange;

 private:
  void ForceType(TClass cls);
  void GraphicChanged(TObject*);
  TGraphic* graphic_ = nullptr;
};

// A raised or sunken frame: width one-pixel rings inside rect, each with
// its top and left sides (and the bottom-left corner) in topColor and its
// bottom and right sides (and the top-right corner) in bottomColor. rect
// comes back shrunk by width on every side.
void Frame3D(TCanvas* canvas, RECT& rect, TColor topColor, TColor bottomColor, int width);

// ---------------------------------------------------------------- image lists

// Equal-sized images kept side by side in one bitmap with a mask.
class TCustomImageList : public TComponent {
  TESS_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;
  static void DeclareProperties(TPropertyList& p);
  int Width() const { return width_; }
  void SetWidth(int w);
  int Height() const { return height_; }
  void SetHeight(int h);
  int Count() const { return count_; }
  TColor BkColor = clNone;
  // Images cut from a strip (as many as fit its width); mask may be nullptr
  // (then every pixel is drawn). Returns the index of the first.
  int Add(TBitmap* image, TBitmap* mask);
  // As Add, with the pixels of maskColor transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  // Enabled: the image over the canvas through its mask; disabled: its
  // shape embossed in the button highlight and shadow colours.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  // A copy of one image.
  void GetBitmap(int index, TBitmap* image);
  TNotifyEvent OnChange;

 private:
  void Check(int index) const;
  int width_ = 16, height_ = 16, count_ = 0;
  std::vector<gdi::Surface> images_;
  std::vector<std::vector<uint8_t>> masks_;  // 1 = drawn
};

class TImageList : public TCustomImageList {
  TESS_CLASS(TImageList, TCustomImageList)
 public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
