// Painters of container-like controls: status bars, group boxes, panels,
// tab controls, tab sets, tab sheets, embedded dialogs and size grips.
#include <algorithm>

#include "classlib/ComCtrls.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/imagelist.h"
#include "platform/rtl/sysutils.h"
#include "skin/ImgUtil.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

// ---------------------------------------------------------------- text helpers

void DrawPanelText(TCanvas* Canvas, RECT Rect, UINT Alignment, const WideString& Text, bool Enabled,
                   bool RightToLeft) {
  // Text is measured on a copy with DT_CALCRECT, then drawn vertically centred one pixel above the
  // true middle. For example, with Rect 20 high and text 13 high, top = Rect.top + (20 - 13) / 2 -
  // 1 = Rect.top + 2. Only DT_CENTER also narrows the box to the text width; left and right
  // alignment keep Rect's full width.
  HDC dc = Canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  // The hollow brush keeps DrawText from filling a box behind the text. The previous brush is
  // selected back in at the end.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  RECT box = Rect;
  SkinDrawText(dc, Text, box, Alignment | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS);
  int h = box.bottom - box.top, w = box.right - box.left;
  int top = Rect.top + ((Rect.bottom - Rect.top) - h) / 2 - 1;
  RECT place{Rect.left, top, Rect.right, top + h};
  if (Alignment & DT_CENTER) {
    place.left = Rect.left + ((Rect.right - Rect.left) - w) / 2;
    place.right = place.left + w;
  }
  // Disabled text takes the button-shadow colour. Enabled text keeps whatever colour the caller
  // already set on the DC.
  if (!Enabled) SetTextColor(dc, ColorToRGB(clBtnShadow));
  UINT flags = Alignment | DT_EXPANDTABS;
  if (RightToLeft) flags |= DT_RTLREADING;
  SkinDrawText(dc, Text, place, flags);
  SelectObject(dc, oldBrush);
}

// Alignment 0 gives DT_LEFT, 1 gives DT_RIGHT and any other value DT_CENTER. The measured
// single-line box is centred both ways in Rect whatever the alignment. For example, Rect 100x20
// and text 40x13 give place = (30, 3, 70, 16).
void DrawCenteredText(TCanvas* Canvas, RECT Rect, int Alignment, const WideString& Text, bool Enabled) {
  HDC dc = Canvas->Handle();
  UINT align = Alignment == 0 ? DT_LEFT : (Alignment == 1 ? DT_RIGHT : DT_CENTER);
  RECT box = Rect;
  SkinDrawText(dc, Text, box, align | DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
  int w = box.right - box.left, h = box.bottom - box.top;
  RECT place{Rect.left + ((Rect.right - Rect.left) - w) / 2, Rect.top + ((Rect.bottom - Rect.top) - h) / 2, 0, 0};
  place.right = place.left + w;
  place.bottom = place.top + h;
  SetBkMode(dc, TRANSPARENT);
  if (!Enabled) SetTextColor(dc, ColorToRGB(clBtnShadow));
  SkinDrawText(dc, Text, place, align | DT_SINGLELINE | DT_EXPANDTABS);
}

// Fills a small wedge with four lines in the canvas pen around (X, Y): 0 up, 1 down, 2 right, any
// other value left. In the up case, row i runs from X-i to X+i, so the rows are 1, 3, 5 and 7
// pixels wide.
void DrawArrowGlyph(TCanvas* Canvas, int X, int Y, int Direction) {
  switch (Direction) {
    case 0:  // up: a wedge, 4 pixels high
      for (int i = 0; i < 4; ++i) {
        Canvas->MoveTo(X - i, Y - 2 + i);
        Canvas->LineTo(X + i + 1, Y - 2 + i);
      }
      break;
    case 1:  // down
      for (int i = 0; i < 4; ++i) {
        Canvas->MoveTo(X - 3 + i, Y - 2 + i);
        Canvas->LineTo(X + 4 - i, Y - 2 + i);
      }
      break;
    case 2:  // right
      for (int i = 0; i < 4; ++i) {
        Canvas->MoveTo(X - 1 + i, Y - 3 + i);
        Canvas->LineTo(X - 1 + i, Y + 4 - i);
      }
      break;
    default:  // left
      for (int i = 0; i < 4; ++i) {
        Canvas->MoveTo(X + 2 - i, Y - 3 + i);
        Canvas->LineTo(X + 2 - i, Y + 4 - i);
      }
      break;
  }
}

// ---------------------------------------------------------------- status bar

bool TSkinStatusBar::BeforeProc(TMessage& M) {
  // Paint and erase are handled here; erase reports 1 so that nothing is cleared behind the
  // composed bar. Every other message goes to the base handler.
  switch (M.Msg) {
    case WM_PAINT:
      PaintWindowArea(M);
      return false;
    case WM_ERASEBKGND:
      M.Result = 1;
      return false;
    default:
      return TSkinControl::BeforeProc(M);
  }
}

// The whole bar is composed on the shared scratch bitmap in local coordinates (0, 0, w, h) and
// then copied to Rect with one BitBlt. Panel data comes from the TStatusBar when control_ is one;
// otherwise it comes from status-bar messages sent to the bare window.
void TSkinStatusBar::Paint(HDC DC, RECT Rect) {
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  TBitmap* bm = SkinScratchBitmap();
  bm->SetSize(w, h);
  TCanvas* cv = bm->Canvas();
  HDC mdc = cv->Handle();
  RECT all{0, 0, w, h};
  FillFace(mdc, all);
  TDataSkinObject* edges = skinData_->Object("StatusBarEdges");
  // A control's font is used with its style set to empty. A bare window uses the font it reports
  // through WM_GETFONT, if it reports one.
  if (control_) {
    cv->SetFont(control_->Font());
    cv->Font()->SetStyle(TFontStyles());
  } else {
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    if (f) SelectObject(cv->Handle(), f);
  }
  // mdc is read again from the canvas after the font changes, and the bevel lambda does the same
  // after each frame it draws.
  mdc = cv->Handle();
  // The edges' text colour when the skin gives one; its default (the face
  // colour) would make the text vanish.
  SetTextColor(mdc, HasImage(edges) && edges->NormalColour2Given ? ColorToRGB(TColor(edges->NormalColour2))
                                                                 : skinData_->Colour(scButtonText));
  // kind 1 is lowered (shadow top-left, highlight bottom-right) and 2 is raised (colours swapped).
  // Without an edges image, 3 draws nothing; with one, DrawSkinFrame picks that frame from the
  // three.
  auto bevel = [&](RECT r, int kind /* 1 lowered, 2 raised, 3 none */) {
    if (HasImage(edges)) {
      DrawSkinFrame(mdc, r, 3, kind, edges);
    } else if (kind != 3) {
      TColor tl = kind == 1 ? clBtnShadow : clBtnHighlight, br = kind == 1 ? clBtnHighlight : clBtnShadow;
      Frame3D(cv, r, tl, br, 1);
    }
    mdc = cv->Handle();
  };
  auto* bar = dynamic_cast<TStatusBar*>(control_);
  // Without a TStatusBar, SB_ISSIMPLE gives the mode and SB_GETPARTS with a zero count and no
  // buffer returns only the number of parts.
  bool simple = bar ? bar->SimplePanel() : (SendMessageW(window_, SB_ISSIMPLE, 0, 0) != 0);
  int panels = bar ? bar->Panels()->Count() : int(SendMessageW(window_, SB_GETPARTS, 0, 0));
  bool rtl = RightToLeft();
  if (!simple && panels > 0) {
    for (int i = 0; i < panels; ++i) {
      RECT r;
      // Panels whose rectangle can't be read are skipped. Each rectangle is widened by 2 so that
      // neighbouring bevels meet, and the last one runs to the bar's right edge.
      if (!SendMessageW(window_, SB_GETRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r))) continue;
      r.right += 2;
      if (i == panels - 1) r.right = w;
      int kind = 1;
      WideString text;
      UINT align = DT_LEFT;
      bool textStyle = true;
      if (bar) {
        TStatusPanel* p = bar->Panels()->Items(i);
        AnsiString b = GetPropText(p, "Bevel");
        // Bevel, alignment and style are read as property text by name. Unrecognised bevel text
        // falls back to lowered (1), and unrecognised alignment falls back to left.
        kind = b == "pbRaised" ? 2 : (b == "pbNone" ? 3 : 1);
        text = rtl::AnsiToWide(p->Text());
        AnsiString a = GetPropText(p, "Alignment");
        align = a == "taRightJustify" ? DT_RIGHT : (a == "taCenter" ? DT_CENTER : DT_LEFT);
        // Owner-drawn panels get their bevel but no text.
        textStyle = GetPropText(p, "Style") != "psOwnerDraw";
      } else {
        // The length is the low word of SB_GETTEXTLENGTHW, with one more slot for the terminator.
        // The buffer is then cut to the length SB_GETTEXTW reports, so the terminator never
        // reaches the text.
        std::u16string buf(size_t(std::max<LRESULT>(0, LOWORD(SendMessageW(window_, SB_GETTEXTLENGTHW, WPARAM(i), 0)))) + 1, u'\0');
        LRESULT got = SendMessageW(window_, SB_GETTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(LOWORD(got));
        text = WideString(buf);
      }
      // Right-to-left swaps left and right alignment; centred text stays centred.
      if (rtl && align != DT_CENTER) align = align == DT_LEFT ? DT_RIGHT : DT_LEFT;
      bevel(r, kind);
      if (textStyle) {
        RECT tr = r;
        InflateRect(&tr, -2, 0);
        DrawPanelText(cv, tr, align, text, true, rtl);
      }
    }
  } else {
    // Simple mode, or a bar with no parts, gets one lowered bevel over the whole bar with the
    // simple text (or the window text), inset 2 pixels each side.
    bevel(all, 1);
    WideString text = bar ? rtl::AnsiToWide(bar->SimpleText()) : ReadWindowText(window_);
    RECT tr = all;
    InflateRect(&tr, -2, 0);
    DrawPanelText(cv, tr, rtl ? DT_RIGHT : DT_LEFT, text, true, rtl);
  }
  TDataSkinObject* extra = skinData_->Object("ExtraImages");
  // The grip picture is drawn only when the window has SBARS_SIZEGRIP and the skin has
  // ExtraImages. Its box is one frame wide and the strip's full height, set one pixel in from the
  // bottom-right corner.
  if ((GetWindowLongPtrW(window_, GWL_STYLE) & SBARS_SIZEGRIP) && HasImage(extra)) {
    int fw = extra->Map->Width() / FramesOf(extra), fh = extra->Map->Height();
    RECT g{w - 1 - fw, h - 1 - fh, w - 1, h - 1};
    DrawSkinFrameStretched(cv->Handle(), g, extra->Map, true, FramesOf(extra), 5);
  }
  BitBlt(DC, Rect.left, Rect.top, w, h, cv->Handle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- group box

void TSkinGroupBox::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // Does nothing on a painter that is already attached. Otherwise mode_ is set to 1 after the base
  // attach, which makes BeforeProc take over paint and erase.
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  mode_ = 1;
}

bool TSkinGroupBox::BeforeProc(TMessage& M) {
  // Only in mode_ 1 are paint and erase taken here; in any other mode everything goes to the base
  // handler.
  if (mode_ == 1 && M.Msg == WM_PAINT) {
    PaintClientArea(M);
    return false;
  }
  if (mode_ == 1 && M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

void TSkinGroupBox::Paint(HDC DC, RECT Rect) {
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  WideString caption = ReadWindowText(window_);
  // The window text comes first; the Caption property is read only when the window text is empty
  // and a control exists.
  if (caption.empty() && control_) caption = GetWideStrPropByName(control_, "Caption");
  // WS_EX_RIGHT moves the caption to the right end of the top edge.
  bool right = (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
  // The frame and caption over the face; a bare window draws them over
  // what its parent painted.
  auto frame = [&](HDC dc) {
    // th, the height of "0" in the DC's current font, sets where the top edge runs. The rounded
    // frame starts at th/2 - 1, so the caption line crosses it.
    SIZE zero{0, 0};
    GetTextExtentPoint32W(dc, u"0", 1, &zero);
    int th = zero.cy;
    // In mode_ 0, two one-pixel rings of face colour are drawn round Rect before the frame.
    if (mode_ == 0) {
      HBRUSH face = CreateSolidBrush(ColorToRGB(Face()));
      RECT o = Rect;
      FrameRect(dc, &o, face);
      InflateRect(&o, -1, -1);
      FrameRect(dc, &o, face);
      DeleteObject(face);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(TColor(skinData_->Colour(scButtonShadow))));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    // The frame uses 5x5 corner ellipses. The hollow brush leaves its inside unpainted.
    RoundRect(dc, 1, th / 2 - 1, w - 1, h - 1, 5, 5);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (!caption.empty()) {
      SetTextColor(dc, ColorToRGB(control_ ? control_->Font()->Color() : clBtnText));
      // An opaque background in the face colour hides the frame line behind the caption.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, ColorToRGB(Face()));
      RECT box{0, 0, w, th};
      SkinDrawText(dc, caption, box, DT_CALCRECT | DT_SINGLELINE);
      int tw = box.right - box.left;
      // The caption sits 8 pixels from the chosen edge. For example, with w = 200 and a caption 50
      // wide aligned right, place = (142, 0, 192, th).
      RECT place = right ? RECT{w - 8 - tw, 0, w - 8, th} : RECT{8, 0, 8 + tw, th};
      UINT flags = DT_SINGLELINE | (right ? DT_RIGHT : DT_LEFT);
      if (RightToLeft()) flags |= DT_RTLREADING;
      SkinDrawText(dc, caption, place, flags);
    }
  };
  // With a control, the drawing is cached in picture_, keyed on the skin, its generation, Rect,
  // mode_, font, font colour, alignment, reading order and caption. Any change in these redraws
  // it; otherwise the cached picture is only copied.
  if (control_) {
    // Over the face everything is known: the picture is kept between
    // paints.
    TPictureKey key;
    // (The face and shadow colours are the skin's: its count stands for them.)
    key.Add(reinterpret_cast<intptr_t>(skinData_)).Add(skinData_->Generation()).Add(Rect).Add(mode_);
    HFONT font = control_->Font()->Handle();
    key.Add(ColorToRGB(control_->Font()->Color())).AddFont(font);
    key.Add(right).Add(RightToLeft()).Add(caption);
    if (!picture_.Holds(key)) {
      HDC pdc = picture_.Start(w, h)->Canvas()->Handle();
      // Shifting the viewport by -Rect.left/-Rect.top lets Rect's coordinates land at (0, 0) of
      // the picture. The origin is reset before the picture is kept.
      SetViewportOrgEx(pdc, -Rect.left, -Rect.top, nullptr);
      HGDIOBJ oldFont = SelectObject(pdc, font);
      FillFace(pdc, Rect);
      frame(pdc);
      SelectObject(pdc, oldFont);
      SetViewportOrgEx(pdc, 0, 0, nullptr);
      picture_.Keep(key);
    }
    BitBlt(DC, Rect.left, Rect.top, w, h, picture_.Bitmap()->Canvas()->Handle(), 0, 0, SRCCOPY);
    // Graphic child controls are painted over the copied picture, and the bare-window path below
    // is skipped.
    control_->PaintControls(DC, nullptr);
    return;
  }
  // A bare window gets only frame and caption, drawn straight onto DC in its own font, with no
  // face fill beforehand.
  if (HFONT f = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0))) SelectObject(DC, f);
  frame(DC);
}

// ---------------------------------------------------------------- panels

void TSkinBox::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // BindOwner returns the control or null, and with null nothing is attached. With SetColour, the
  // control's colour is saved, parent background is turned on, and the colour is replaced by the
  // skin face.
  TWinControl* c = BindOwner(Form, SkinData, FormValue);
  if (!c) return;
  setColour_ = SetColour;
  if (form_) form_->Add(this);
  if (SetColour) {
    SetParentBackground(true);
    savedColour_ = c->Color();
    c->SetColor(TColor(Face()));
  }
  attached_ = true;
  state_ = stAttached;
}

// Puts the saved colour back and marks the painter inactive. A destroyed state is kept rather than
// overwritten with unskinned.
void TSkinBox::Unskin() {
  RestoreColour();
  active_ = false;
  if (state_ != stDestroyed) state_ = stUnskinned;
}

// ---------------------------------------------------------------- tab controls

TSkinTab::TSkinTab(TComponent* AOwner)
    : TSkinControl(AOwner), tabs_(new TBitmap), pane_(new TBitmap), bitmap_(new TBitmap) {
  // Only bitmap_, the off-screen canvas Paint composes on, is forced to 24 bits. tabs_ and pane_
  // take whatever format Prepare assigns them.
  bitmap_->SetPixelFormat(pf24bit);
}

TSkinTab::~TSkinTab() {
  // The painter owns all three bitmaps it made in its constructor.
  delete tabs_;
  delete pane_;
  delete bitmap_;
}

void TSkinTab::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  if (!attached_) return;
  enabled_ = !(GetWindowLongPtrW(window_, GWL_STYLE) & WS_DISABLED);
  // Close boxes are drawn and hit-tested only when control_'s Tag is 7777, it is a TPageControl,
  // and TabPosition reads tpTop.
  closeButtons_ = control_->Tag() == 7777 && control_->Is<TPageControl>() &&
                  GetPropText(control_, "TabPosition") == "tpTop";
  // Prepare must run before painting, because it fills tabs_ and pane_, which BeforeProc and Paint
  // test.
  Prepare();
  AttachUpDown();
  active_ = true;
}

void TSkinTab::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  if (attached_) return;
  TSkinControl::InitHwnd(Window, SkinData, Form, FormValue);
  enabled_ = !(GetWindowLongPtrW(window_, GWL_STYLE) & WS_DISABLED);
  // Set-up is the same as InitControl, for a bare window. There are no close boxes, and focus is
  // read from the current focus window.
  focused_ = GetFocus() == Window;
  Prepare();
  AttachUpDown();
  active_ = true;
}

// Only the first msctls_updown32 child is looked at. It gets its own TSkinUpDown unless the form
// already has a painter for that window.
void TSkinTab::AttachUpDown() {
  for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (LowerClassName(c) != "msctls_updown32") continue;
    if (form_ && form_->FindWindow(c)) return;
    auto* ud = new TSkinUpDown(this);
    ud->InitHwnd(c, skinData_, form_, formValue_);
    return;
  }
}

void TSkinTab::Prepare() {
  DWORD style = DWORD(GetWindowLongPtrW(window_, GWL_STYLE));
  bool bottom = style & TCS_BOTTOM, vertical = style & TCS_VERTICAL;
  // orientation_ is 0 for top, 1 for bottom, 2 for left (vertical) and 3 for right (vertical and
  // bottom).
  orientation_ = bottom ? (vertical ? 3 : 1) : (vertical ? 2 : 0);
  TDataSkinObject* tabs = skinData_ ? skinData_->Object("Tabs") : nullptr;
  // Both images are cleared first, so a skin without a Tabs image leaves them empty. BeforeProc
  // then lets the native control paint.
  tabs_->Assign(nullptr);
  pane_->Assign(nullptr);
  if (!HasImage(tabs)) return;
  tabs_->Assign(tabs->Map);
  TDataSkinObject* paneObj = nullptr;
  // Style 1 skins take the pane from Tab.Pane when it has an image. Otherwise the pane comes from
  // the second map of a border object.
  if (tabs->Style == 1) paneObj = skinData_->Object("Tab.Pane");
  if (paneObj && HasImage(paneObj)) pane_->Assign(paneObj->Map);
  else if (auto* b = dynamic_cast<TDataSkinBorder*>(tabs); b && !b->Map2->Empty()) pane_->Assign(b->Map2);
  // The images suit top tabs. Bottom tabs mirror both images vertically; left and right tabs turn
  // only the pane, and tab pieces are turned one by one in Paint.
  switch (orientation_) {
    case 1:
      MirrorVertical(tabs_);
      if (!pane_->Empty()) MirrorVertical(pane_);
      break;
    case 2:
      if (!pane_->Empty()) RotateLeft(pane_);
      break;
    case 3:
      if (!pane_->Empty()) RotateRight(pane_);
      break;
    default:
      break;
  }
}

// Style and skin images are read again before the base refresh, so a change of either shows on the
// next paint.
void TSkinTab::Refresh() {
  Prepare();
  TSkinControl::Refresh();
}

bool TSkinTab::BeforeProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      // With no tab image, painting goes to the base handler and erase is passed on (true).
      if (tabs_->Empty()) return TSkinControl::BeforeProc(M);
      PaintClientArea(M);
      return false;
    case WM_ERASEBKGND:
      if (tabs_->Empty()) return true;
      M.Result = 1;
      return false;
    case WM_LBUTTONDOWN:
      // Hit-testing uses closeRects_ from the last Paint. The form window gets SkinMsgCloseTab
      // with the tab window and index. An answer of 0, or no form window, lets the page be freed
      // here. A click on any close box is consumed even when the page stays.
      if (closeButtons_) {
        POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
        for (size_t i = 0; i < closeRects_.size(); ++i) {
          if (!PtInRect(&closeRects_[i], p)) continue;
          HWND formWnd = form_ ? form_->Window : nullptr;
          LRESULT answer = formWnd ? SendMessageA(formWnd, SkinMsgCloseTab, reinterpret_cast<WPARAM>(window_),
                                                  LPARAM(i))
                                   : 0;
          auto* pc = dynamic_cast<TPageControl*>(control_);
          if (answer == 0 && pc) {
            // The tab index counts visible pages only; the form may have
            // freed pages meanwhile, so the page is looked up again.
            int visibleIndex = 0;
            for (int k = 0; k < pc->PageCount(); ++k) {
              TTabSheet* sheet = pc->Pages(k);
              if (!sheet->TabVisible()) continue;
              // For example, with pages A (tab hidden), B and C, tab index 1 reaches C, because A
              // is not counted.
              if (visibleIndex++ == int(i)) {
                delete sheet;
                break;
              }
            }
          }
          M.Result = 0;
          return false;
        }
      }
      return TSkinControl::BeforeProc(M);
    default:
      return TSkinControl::BeforeProc(M);
  }
}

// Everything is composed on bitmap_ in this order: parent colour, pane over the display area, then
// for each tab its image, close box, icon and caption. The result is copied to DC everywhere
// except where a visible up-down sits.
void TSkinTab::Paint(HDC DC, RECT Rect) {
  TDataSkinObject* tabsObj = skinData_->Object("Tabs");
  if (!HasImage(tabsObj)) return;
  RECT client;
  GetClientRect(window_, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  RECT display = client;
  // TCM_ADJUSTRECT with FALSE turns the client rectangle into the page's display area. That area
  // is grown by 4 each side and then moved in by one pixel on the tab side.
  SendMessageW(window_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  InflateRect(&display, 4, 4);
  int count = int(SendMessageW(window_, TCM_GETITEMCOUNT, 0, 0));
  int current = int(SendMessageW(window_, TCM_GETCURSEL, 0, 0));
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(window_, TCM_GETIMAGELIST, 0, 0));
  switch (orientation_) {
    case 0: display.top += 1; break;
    case 1: display.bottom -= 1; break;
    case 2: display.left += 1; break;
    default: display.right -= 1; break;
  }
  bitmap_->SetSize(w, h);
  TCanvas* cv = bitmap_->Canvas();
  HDC mdc = cv->Handle();
  FillParentColour(mdc, client);
  // Style 1 takes pane margins from Tab.Pane; other styles use the Tabs object itself but override
  // its margins with 4 on every side.
  TDataSkinObject* paneObj = tabsObj->Style == 1 ? skinData_->Object("Tab.Pane") : tabsObj;
  if (!pane_->Empty()) {
    RECT margins = paneObj ? RECT{paneObj->LeftWidth, paneObj->TopHeight, paneObj->RightWidth, paneObj->BottomHeight}
                           : RECT{};
    if (tabsObj->Style != 1) margins = RECT{4, 4, 4, 4};
    DrawSkinImage(mdc, display, pane_, false, false, false, 1, 1, margins);
  } else {
    FillFace(mdc, display);
  }
  // The font the control lays its tabs out with, so that the captions
  // fit the tabs it measured.
  // (a window given no font lays out with the default GUI font).
  if (HFONT f = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0))) SelectObject(cv->Handle(), f);
  else if (control_) cv->SetFont(control_->Font());
  else SelectObject(cv->Handle(), GetStockObject(DEFAULT_GUI_FONT));
  // mdc is read again from the canvas after the font change, and again after each rotated piece is
  // copied.
  mdc = cv->Handle();
  // closeRects_ is rebuilt on every paint with one entry per tab. A tab whose rectangle can't be
  // read keeps an empty rectangle that no click can hit.
  closeRects_.assign(size_t(std::max(0, count)), RECT{});
  TDataSkinObject tabImage;
  RECT tabMargins{tabsObj->LeftWidth, tabsObj->TopHeight, tabsObj->RightWidth, tabsObj->BottomHeight};
  // Bottom tabs use the mirrored image, so the top and bottom margins swap with it.
  if (orientation_ == 1) std::swap(tabMargins.top, tabMargins.bottom);
  for (int i = 0; i < count; ++i) {
    RECT r;
    if (!SendMessageW(window_, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r))) continue;
    // Top tabs move down one pixel. Bottom tabs move up by the image's bottom margin plus one.
    if (orientation_ == 0) OffsetRect(&r, 0, 1);
    else if (orientation_ == 1) OffsetRect(&r, 0, -(tabsObj->BottomHeight + 1));
    bool cur = i == current;
    if (orientation_ >= 2) {
      // Side tabs: the frame drawn turned into the item's rectangle.
      int tw = r.bottom - r.top, th = r.right - r.left;
      if (tw > 0 && th > 0) {
        TBitmap piece;
        piece.SetPixelFormat(pf24bit);
        piece.SetSize(tw, th);
        DrawSkinImage(piece.Canvas()->Handle(), RECT{0, 0, tw, th}, tabs_, false, tabsObj->Tile == 1, false,
                      FramesOf(tabsObj), cur ? 2 : 1, tabMargins);
        if (orientation_ == 2) RotateLeft(&piece);
        else RotateRight(&piece);
        BitBlt(mdc, r.left, r.top, piece.Width(), piece.Height(), piece.Canvas()->Handle(), 0, 0, SRCCOPY);
        mdc = cv->Handle();
      }
    } else {
      // Frame 2 marks the current tab and frame 1 any other.
      DrawSkinImage(mdc, r, tabs_, false, tabsObj->Tile == 1, tabsObj->Trans == 1, FramesOf(tabsObj), cur ? 2 : 1,
                    tabMargins);
    }
    if (closeButtons_) {
      // The close box is a 6x6 square in the tab's top-right corner, 2 pixels in, crossed by two
      // diagonals. Its rectangle is stored for BeforeProc.
      RECT x{r.right - 8, r.top + 2, r.right - 2, r.top + 8};
      closeRects_[size_t(i)] = x;
      HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(clBtnText));
      HGDIOBJ old = SelectObject(mdc, pen);
      HGDIOBJ oldB = SelectObject(mdc, GetStockObject(HOLLOW_BRUSH));
      Rectangle(mdc, x.left, x.top, x.right, x.bottom);
      MoveToEx(mdc, x.left, x.top, nullptr);
      LineTo(mdc, x.right, x.bottom);
      MoveToEx(mdc, x.right - 1, x.top, nullptr);
      LineTo(mdc, x.left - 1, x.bottom);
      SelectObject(mdc, oldB);
      SelectObject(mdc, old);
      DeleteObject(pen);
    }
    // Captions longer than 80 characters are cut. iImage stays -1 when the item gives no image,
    // and then no icon is drawn.
    char16_t buf[81] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
    item.pszText = buf;
    item.cchTextMax = 80;
    item.iImage = -1;
    SendMessageW(window_, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    WideString text(buf);
    // The skin's second colour is used for text: the mouse-over one for the current tab, the
    // normal one otherwise. Either falls back to button text when the skin doesn't give it.
    SetTextColor(mdc, ColorToRGB(TColor(cur ? tabsObj->MouseOverColour2 : tabsObj->NormalColour2)));
    if (!tabsObj->NormalColour2Given && !cur) SetTextColor(mdc, ColorToRGB(clBtnText));
    if (!tabsObj->MouseOverColour2Given && cur) SetTextColor(mdc, ColorToRGB(clBtnText));
    SetBkMode(mdc, TRANSPARENT);
    RECT box{0, 0, 0, 0};
    SkinDrawText(mdc, text, box, DT_CALCRECT | DT_SINGLELINE);
    int iw = 0, ih = 0;
    if (images && item.iImage >= 0) ImageList_GetIconSize(images, &iw, &ih);
    // Icon and caption are centred together with 3 pixels between them. For example, a tab 80
    // wide, text 30 and icon 16 give total 49, icon at left + 15 and text at left + 34.
    int total = (box.right - box.left) + (iw ? iw + 3 : 0);
    int x = r.left + ((r.right - r.left) - total) / 2;
    int cy = (r.top + r.bottom) / 2;
    if (iw) {
      ImageList_Draw(images, item.iImage, mdc, x, cy - ih / 2, ILD_TRANSPARENT);
      x += iw + 3;
    }
    RECT tr{x, cy - (box.bottom - box.top) / 2, x + (box.right - box.left), cy + (box.bottom - box.top) / 2 + 1};
    SkinDrawText(mdc, text, tr, DT_SINGLELINE | DT_NOCLIP);
  }
  // The up-down of overflowing tabs draws itself.
  HWND ud = nullptr;
  // The last visible up-down child is clipped out of the copy, in client coordinates, so the copy
  // doesn't paint over it. SaveDC and RestoreDC undo the clip afterwards.
  for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (LowerClassName(c) == "msctls_updown32" && IsWindowVisible(c)) ud = c;
  int saved = SaveDC(DC);
  if (ud) {
    RECT ur;
    GetWindowRect(ud, &ur);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&ur), 2);
    ExcludeClipRect(DC, ur.left, ur.top, ur.right, ur.bottom);
  }
  BitBlt(DC, 0, 0, w, h, cv->Handle(), 0, 0, SRCCOPY);
  RestoreDC(DC, saved);
}

// ---------------------------------------------------------------- tab set

TSkinTab31::TSkinTab31(TComponent* AOwner) : TSkinControl(AOwner), tabs_(new TBitmap) {}
TSkinTab31::~TSkinTab31() { delete tabs_; }

// Binds to the owning windowed control, attaches by its handle, and then loads the images through
// Refresh.
void TSkinTab31::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  auto* c = dynamic_cast<TWinControl*>(Owner());
  if (!c) return;
  control_ = c;
  InitHwnd(c->Handle(), SkinData, Form, FormValue);
  Refresh();
}

// Only the Tabs image is used, mirrored vertically. Without it tabs_ stays empty, Paint draws
// nothing, and erase is passed on.
void TSkinTab31::Refresh() {
  TDataSkinObject* tabs = skinData_ ? skinData_->Object("Tabs") : nullptr;
  tabs_->Assign(nullptr);
  if (HasImage(tabs)) {
    tabs_->Assign(tabs->Map);
    MirrorVertical(tabs_);
  }
  Redraw();
}

bool TSkinTab31::BeforeProc(TMessage& M) {
  if (M.Msg == WM_ERASEBKGND && !tabs_->Empty()) {
    M.Result = 1;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

// Tabs are laid out left to right from StartMargin, beginning at FirstIndex, each 9 pixels wider
// than its text. A tab that would pass w - EndMargin is skipped and later ones are still tried.
// For example, with w = 300, EndMargin 20, x = 250 and text 25 wide, 250 + 34 > 280, so that tab
// is skipped.
void TSkinTab31::Paint(HDC DC, RECT Rect) {
  TDataSkinObject* tabsObj = skinData_->Object("Tabs");
  if (!HasImage(tabsObj) || tabs_->Empty()) return;
  RECT client;
  GetClientRect(window_, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  TCanvas* cv = bm.Canvas();
  FillFace(cv->Handle(), client);
  TSelectedFont withFont(cv->Handle(), ControlFont(control_, nullptr));
  auto* tabs = dynamic_cast<TStrings*>(GetObjectPropByName(control_, "Tabs"));
  // Negative margins and first index are clamped to 0. TabIndex is not clamped, so -1 marks no tab
  // as current.
  int first = std::max<int64_t>(0, GetOrdPropByName(control_, "FirstIndex"));
  int selected = int(GetOrdPropByName(control_, "TabIndex"));
  int start = std::max<int64_t>(0, GetOrdPropByName(control_, "StartMargin"));
  int endMargin = std::max<int64_t>(0, GetOrdPropByName(control_, "EndMargin"));
  int limit = w - endMargin;
  int x = start;
  // Top and bottom margins are given swapped, matching the image Refresh mirrored.
  RECT margins{tabsObj->LeftWidth, tabsObj->BottomHeight, tabsObj->RightWidth, tabsObj->TopHeight};
  for (int i = first; tabs && i < tabs->Count(); ++i) {
    WideString text = rtl::AnsiToWide(tabs->Get(i));
    SIZE ts{0, 0};
    GetTextExtentPoint32W(cv->Handle(), text.c_str(), int(text.size()), &ts);
    int tw = ts.cx + 9;
    if (x + tw > limit) continue;
    RECT r{x, 0, x + tw, h};
    bool cur = i == selected;
    DrawSkinImage(cv->Handle(), r, tabs_, false, false, tabsObj->Trans == 1, FramesOf(tabsObj), cur ? 2 : 1,
                  margins);
    SetTextColor(cv->Handle(), ColorToRGB(TColor(cur ? tabsObj->MouseOverColour2 : tabsObj->NormalColour2)));
    DrawPanelText(cv, r, DT_CENTER, text, true);
    x += tw;
  }
  BitBlt(DC, 0, 0, w, h, cv->Handle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- tab buttons

bool TSkinTabBtn::BeforeProc(TMessage& M) {
  // Paint is taken over only while the skin has a button image.
  if (M.Msg == WM_PAINT && HasImage(skinData_->Buttons())) {
    PaintClientArea(M);
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

// Only the band from the highest item top to the lowest item bottom is composed and cached in
// band_; above and below it the parent colour is filled. For example, with h = 200 and items
// spanning 2..24, rows 0..2 and 24..200 get the parent colour and a band 22 high is drawn.
void TSkinTabBtn::Paint(HDC DC, RECT Rect) {
  TDataSkinButton* b = skinData_->Buttons();
  if (!HasImage(b)) return;
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  int count = int(SendMessageW(window_, TCM_GETITEMCOUNT, 0, 0));
  int current = int(SendMessageW(window_, TCM_GETCURSEL, 0, 0));
  // Only the band the buttons stand in is composed off the screen; the
  // rest of the control (under its page) takes the parent's colour.
  std::vector<RECT> items(size_t(std::max(0, count)), RECT{0, 0, 0, 0});
  int top = h, bottom = 0;
  for (int i = 0; i < count; ++i) {
    RECT& r = items[size_t(i)];
    // Item rectangles that can't be read, or are empty, are zeroed. They are then left out of the
    // band's bounds and of the drawing.
    if (!SendMessageW(window_, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) || IsRectEmpty(&r)) {
      r = RECT{0, 0, 0, 0};
      continue;
    }
    top = std::min<int>(top, r.top);
    bottom = std::max<int>(bottom, r.bottom);
  }
  // With no usable items, top stays h and bottom 0. Clamping gives top = bottom = h, so the whole
  // control is filled with parent colour and the method returns before drawing.
  top = std::clamp(top, 0, h);
  bottom = std::clamp(bottom, top, h);
  const TColor parent = GetParentColor();
  if (top > 0) FillColour(DC, RECT{Rect.left, Rect.top, Rect.right, Rect.top + top}, parent);
  if (bottom < h) FillColour(DC, RECT{Rect.left, Rect.top + bottom, Rect.right, Rect.bottom}, parent);
  if (bottom <= top) return;
  const int bh = bottom - top;
  std::vector<WideString> texts(size_t(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    if (IsRectEmpty(&items[size_t(i)])) continue;
    char16_t buf[81] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 80;
    SendMessageW(window_, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    texts[size_t(i)] = WideString(buf);
  }
  // The key covers the skin and its generation, the band's size and offset, the colours, the
  // current tab, the font and every item's rectangle and text. Any change in these redraws the
  // band.
  TPictureKey key;
  key.Add(reinterpret_cast<intptr_t>(skinData_)).Add(skinData_->Generation()).Add(w).Add(bh).Add(top);
  key.Add(ColorToRGB(parent)).Add(ColorToRGB(clBtnText)).Add(current);
  const HFONT font = ControlFont(control_, window_);
  key.AddFont(font);
  for (int i = 0; i < count; ++i) key.Add(items[size_t(i)]).Add(texts[size_t(i)]);
  if (!band_.Holds(key)) {
    TCanvas* cv = band_.Start(w, bh)->Canvas();
    FillColour(cv->Handle(), RECT{0, 0, w, bh}, parent);
    HDC mdc = cv->Handle();
    TSelectedFont withFont(mdc, font);
    for (int i = 0; i < count; ++i) {
      RECT r = items[size_t(i)];
      if (IsRectEmpty(&r)) continue;
      // Item rectangles move up by top into the band's own coordinates.
      OffsetRect(&r, 0, -top);
      bool cur = i == current;
      DrawSkinFrame(mdc, r, FramesOf(b), cur ? 2 : 1, b);
      TColor colour = clBtnText;
      // Button text is the default. The skin's normal second colour applies to other tabs and its
      // pressed second colour to the current one, each only when given.
      if (!cur && b->NormalColour2Given) colour = TColor(b->NormalColour2);
      if (cur && b->PressedColour2Given) colour = TColor(b->PressedColour2);
      SetTextColor(mdc, ColorToRGB(colour));
      DrawCenteredText(cv, r, 2, texts[size_t(i)], true);
    }
    band_.Keep(key);
  }
  BitBlt(DC, Rect.left, Rect.top + top, w, bh, band_.Bitmap()->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- tab sheets

bool TSkinTabSheet::BeforeProc(TMessage& M) {
  // Unless mode_ is 1, erase fills the client with face colour at once, and paint and print-client
  // go to Paint. In mode 1 everything goes to the base handler.
  if (mode_ != 1) {
    if (M.Msg == WM_ERASEBKGND) {
      RECT r;
      GetClientRect(window_, &r);
      FillFace(reinterpret_cast<HDC>(M.WParam), r);
      M.Result = 1;
      return false;
    }
    if (M.Msg == WM_PAINT || M.Msg == WM_PRINTCLIENT) {
      PaintClientArea(M);
      return false;
    }
  }
  return TSkinControl::BeforeProc(M);
}

void TSkinTabSheet::Paint(HDC DC, RECT Rect) {
  // Face first, then graphic child controls over it.
  FillFace(DC, Rect);
  if (control_) control_->PaintControls(DC, nullptr);
}

// ---------------------------------------------------------------- embedded dialogs and tool bars

bool TSkinBoxH::BeforeProc(TMessage& M) {
  // Erase fills the client with face colour and reports 0 in Result.
  if (M.Msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(window_, &r);
    FillFace(reinterpret_cast<HDC>(M.WParam), r);
    M.Result = 0;
    return false;
  }
  // Default handling runs first; its DC settings and brush are then replaced by transparent text
  // on the face colour.
  if (M.Msg == WM_CTLCOLORSTATIC) {
    CallDefault(M);
    // Static text over the face: no box of another colour behind it.
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, ColorToRGB(Face()));
    // One brush is shared by every instance through these statics. It is recreated, and the old
    // one deleted, only when the face colour differs from the one it was made with.
    static HBRUSH brush = nullptr;
    static COLORREF brushColour = 0;
    COLORREF face = ColorToRGB(Face());
    if (!brush || brushColour != face) {
      if (brush) DeleteObject(brush);
      brush = CreateSolidBrush(face);
      brushColour = face;
    }
    M.Result = reinterpret_cast<LRESULT>(brush);
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

// ---------------------------------------------------------------- size grips

bool TSkinSizer::BeforeProc(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    PaintClientArea(M);
    return false;
  }
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

// The grip area gets the face colour only; no grip marks are drawn.
void TSkinSizer::Paint(HDC DC, RECT Rect) { FillFace(DC, Rect); }
