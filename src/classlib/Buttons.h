// Speed buttons (drawn on their parent, with a down state shared by a
// group) and bit buttons (push buttons of a standard kind), both showing a
// glyph beside their caption.
//
// A glyph bitmap holds up to four images side by side (NumGlyphs): up,
// disabled, clicked and down. Its bottom-left pixel gives the colour that is
// left out when it is drawn. Without a disabled image the disabled look is
// made from the up image: its dark pixels drawn as an embossed shadow.
#pragma once

#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using TNumGlyphs = int;

// The glyph and caption painter buttons share.
class TButtonGlyph {
 public:
  TButtonGlyph();
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;
  TBitmap* Glyph() const { return glyph_; }
  // Copies the bitmap (nullptr or an empty one clears the glyph).
  void SetGlyph(TBitmap* b);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs n);
  // The size of one image.
  SIZE GlyphSize() const;
  // Draws one image at (x, y) without its transparent colour.
  void DrawGlyph(HDC dc, int x, int y, TButtonState state);
  // Lays glyph and caption out in client, moved by offset (a pressed
  // button's look), and draws both. margin -1 centres the pair; spacing -1
  // centres the caption in the room beside the glyph.
  void Draw(HDC dc, RECT client, POINT offset, const AnsiString& caption, TButtonLayout layout, int margin,
            int spacing, TButtonState state, TFont* font);
  // Where Draw puts the glyph and the caption (client coordinates).
  void CalcLayout(HDC dc, RECT client, POINT offset, const AnsiString& caption, TButtonLayout layout, int margin,
                  int spacing, POINT& glyphPos, RECT& textRect);
  TNotifyEvent OnChange;

 private:
  void Changed();
  // The bitmap changed (assigned, drawn on or read from a stream): a strip
  // of square images tells how many it holds.
  void BitmapChanged();
  TBitmap* Cell(TButtonState state);
  TBitmap* glyph_;
  TNumGlyphs numGlyphs_ = 1;
  TBitmap* cells_[4] = {nullptr, nullptr, nullptr, nullptr};  // made on demand
};

class TSpeedButton : public TGraphicControl {
  TESS_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;
  TControlActionLink* NewActionLink() override;
  static void DeclareProperties(TPropertyList& p);
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; Invalidate(); }
  TBitmap* Glyph() const { return glyph_.Glyph(); }
  void SetGlyph(TBitmap* b) { glyph_.SetGlyph(b); }
  TNumGlyphs NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs n) { glyph_.SetNumGlyphs(n); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v) { layout_ = v; Invalidate(); }
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; Invalidate(); }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; Invalidate(); }
  TButtonState State() const { return state_; }
  void Click() override;
  void WndProc(TMessage& m) override;

 protected:
  void Paint(HDC dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void GlyphChanged(TObject*) { Invalidate(); }
  bool down_ = false, allowAllUp_ = false, flat_ = false, dragging_ = false;
  int groupIndex_ = 0;
  TButtonState state_ = bsUp;
  TButtonGlyph glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1, spacing_ = 4;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A push button drawn by the class library with a glyph. The standard kinds
// bring caption, modal result and a glyph of their own (bkClose closes the
// form); a glyph set by the program makes the button bkCustom.
class TBitBtn : public TButton {
  TESS_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TBitmap* Glyph() const { return glyph_.Glyph(); }
  void SetGlyph(TBitmap* b);
  bool GlyphStored() const { return kind_ == bkCustom; }
  TNumGlyphs NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs n) { glyph_.SetNumGlyphs(n); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v) { layout_ = v; Invalidate(); }
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; Invalidate(); }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; Invalidate(); }
  // An image list whose ImageIndex image stands for the glyph when the
  // button has no glyph bitmap (DisabledIndex while disabled; -1 none).
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; Invalidate(); }
  int DisabledIndex() const { return disabledIndex_; }
  void SetDisabledIndex(int v) { disabledIndex_ = v; Invalidate(); }
  void Click() override;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  virtual void DrawItem(const DRAWITEMSTRUCT& d);
  void Notification(TComponent* c, TOperation op) override;

 private:
  void GlyphChanged(TObject*) { Invalidate(); }
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1, disabledIndex_ = -1;
  TBitBtnKind kind_ = bkCustom;
  TButtonGlyph glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1, spacing_ = 4;
};

// The built-in glyph of a standard kind: two 18 x 18 images (up, disabled)
// on an olive ground; nullptr for bkCustom. The caller owns the bitmap.
TBitmap* CreateKindGlyph(TBitBtnKind kind);

TESS_ENUM_NAMES(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                "bkRetry", "bkIgnore", "bkAll");
TESS_ENUM_NAMES(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom");
