// Skinned popup-menu windows and the drawing of menu items over their
// skinned background.
#include "skin/VeneerMenu.h"

#include <algorithm>

#include "classlib/Forms.h"
#include "platform/controls/menu.h"
#include "platform/win/kernel.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
constexpr int MenuFrame = 3;  // the platform's frame around a popup's items
constexpr int ItemFrames = 5;  // the MenuItem image: five states side by side

// A clear top bit of GetVersion marks the NT family.
bool NTPlatform() { return !(GetVersion() & 0x80000000u); }

// The platform version from 5.2 on (the window DC then serves the frame).
bool WindowDCForFrame() {
  DWORD v = GetVersion();
  // The low byte is the major version and the next byte the minor, so 5.1 gives false and 5.2 or
  // 6.0 give true.
  int major = int(v & 0xFF), minor = int((v >> 8) & 0xFF);
  return NTPlatform() && (major > 5 || (major == 5 && minor > 1));
}

// Returns null unless the object exists and has an image, so callers need test only one pointer.
TDataSkinObject* MenuItemObject(TSkinData* d) {
  TDataSkinObject* o = d ? d->Object("MenuItem") : nullptr;
  return HasImage(o) ? o : nullptr;
}

TDataSkinObject* MenuBackgroundObject(TSkinData* d) {
  TDataSkinObject* o = d ? d->Object("MenuBackground") : nullptr;
  return HasImage(o) ? o : nullptr;
}

}  // namespace

TVeneerPopMenu::TVeneerPopMenu() : background_(new TBitmap) { background_->SetPixelFormat(pf24bit); }

TVeneerPopMenu::~TVeneerPopMenu() {
  Unhook();
  // The stub can outlive this object after Unhook; clearing self keeps it from calling back into
  // freed memory.
  if (link_) link_->self = nullptr;
  delete background_;
}

// A second Hook while hooked is ignored. The stub made from link_ replaces the window procedure,
// and the previous procedure is kept both here and in the link so messages can be passed on.
void TVeneerPopMenu::Hook(HWND Wnd, TSkinData* Data, HMENU Menu) {
  if (hooked_) return;
  hwnd_ = Wnd;
  data_ = Data;
  MenuHandle = Menu;
  link_ = ProcLink::Make(this, false, stub_);
  oldProc_ = WNDPROC(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
  link_->old = oldProc_;
  SetWindowLongPtrA(Wnd, GWLP_WNDPROC, LONG_PTR(stub_));
  hooked_ = true;
  OwnerDrawn = false;
}

void TVeneerPopMenu::Unhook() {
  if (!hooked_) return;
  hooked_ = false;
  if (frameRgn_) DeleteObject(frameRgn_);
  frameRgn_ = nullptr;
  link_->self = nullptr;
  // The old procedure is restored only if ours is still the one installed; putting it back over a
  // later subclass would cut that subclass off.
  if (IsWindow(hwnd_) && WNDPROC(GetWindowLongPtrA(hwnd_, GWLP_WNDPROC)) == stub_) {
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, LONG_PTR(oldProc_));
    FreeObjectInstance(stub_);
  }
  // Otherwise a later subclass still calls the stub: it stays and passes
  // every message on to the procedure before us.
  stub_ = nullptr;
  // Frees the background bitmap's memory until the next paint.
  background_->SetSize(0, 0);
}

LRESULT TVeneerPopMenu::CallOld(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // With no earlier procedure, the platform default handles the message.
  if (!oldProc_) return DefWindowProcA(hwnd_, Msg, wParam, lParam);
  return CallWindowProcA(oldProc_, hwnd_, Msg, wParam, lParam);
}

// Frame and print painting need skin data that is not empty and a MenuBackground object with an
// image.
bool TVeneerPopMenu::CanPaint() const { return data_ && !data_->Empty() && MenuBackgroundObject(data_); }

LRESULT TVeneerPopMenu::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  handled_ = false;
  // This query is answered even when the manager is inactive, so others can always tell the window
  // is hooked.
  if (Msg == SM_ISSKINNED) return 1;
  TSkinManage* m = SkinManager();
  // While the skin manager is missing or inactive, every message goes straight to the earlier
  // procedure.
  if (!m || !m->Active) return CallOld(Msg, wParam, lParam);
  switch (Msg) {
    case WM_DESTROY: {
      WNDPROC old = oldProc_;
      HWND wnd = hwnd_;
      Unhook();
      // The window and procedure are copied before Unhook, and the message goes to the procedure
      // that was in place before the hook.
      return old ? CallWindowProcA(old, wnd, Msg, wParam, lParam) : DefWindowProcA(wnd, Msg, wParam, lParam);
    }
    case WM_ERASEBKGND:
      // On NT without xoMenuBG the earlier procedure erases; in every case 1 is returned so the
      // background is not erased again.
      if (NTPlatform() && !data_->Options.Contains(xoMenuBG)) CallOld(Msg, wParam, lParam);
      return 1;
    case WM_NCPAINT:
      // Only a wParam of 1, the whole frame, is skinned; a real update region goes to the earlier
      // procedure.
      if (!CanPaint() || wParam != 1) return CallOld(Msg, wParam, lParam);
      PaintFrame(wParam);
      return 0;
    case WM_PRINT:
      if (!CanPaint()) return CallOld(Msg, wParam, lParam);
      return PrintPaint(HDC(wParam), lParam);
    default:
      return CallOld(Msg, wParam, lParam);
  }
}

void TVeneerPopMenu::ComposeBackground(int Wd, int Ht) {
  // Not checked for null: callers reach this only after CanPaint has confirmed the object.
  TDataSkinObject* o = MenuBackgroundObject(data_);
  RECT margins{o->LeftWidth, o->TopHeight, o->RightWidth, o->BottomHeight};
  // Slices the skin image into the window size, keeping the four margins and stretching or tiling
  // (Tile == 1) the middle. If no image comes back, the bitmap keeps its new size but is not
  // redrawn.
  auto img = SliceSkinImage(RECT{0, 0, Wd, Ht}, o->Map, margins, false, o->Tile == 1, FramesOf(o), 1);
  background_->SetSize(Wd, Ht);
  if (img) BitBlt(background_->Canvas()->Handle(), 0, 0, Wd, Ht, img->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TVeneerPopMenu::PaintFrame(WPARAM Region) {
  // From version 5.2 on the whole window DC is used; earlier versions get a DC limited to the
  // update region.
  HDC dc = WindowDCForFrame() ? GetWindowDC(hwnd_)
                              : GetDCEx(hwnd_, HRGN(Region), DCX_WINDOW | DCX_INTERSECTRGN | DCX_USESTYLE);
  if (!dc) return;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  // The background is composed at the window's full size, in window coordinates, with the frame
  // included.
  int w = W(wr), h = H(wr);
  ComposeBackground(w, h);
  HDC src = background_->Canvas()->Handle();
  // The frame strips first, so the frame is there at once, then the rest.
  BitBlt(dc, 0, 0, w, MenuFrame, src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, h - MenuFrame, w, MenuFrame, src, 0, h - MenuFrame, SRCCOPY);
  BitBlt(dc, 0, 0, MenuFrame, h, src, 0, 0, SRCCOPY);
  BitBlt(dc, w - MenuFrame, 0, MenuFrame, h, src, w - MenuFrame, 0, SRCCOPY);
  // The full copy then fills the item area inside the frame.
  BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
  ReleaseDC(hwnd_, dc);
}

LRESULT TVeneerPopMenu::PrintPaint(HDC DC, LPARAM Flags) {
  // A null DC prints nothing and returns 0.
  if (!DC) return 0;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  int w = W(wr), h = H(wr);
  ComposeBackground(w, h);
  BitBlt(DC, 0, 0, w, h, background_->Canvas()->Handle(), 0, 0, SRCCOPY);
  // Transparent mode lets the earlier procedure's text land on the skin background without boxes.
  int oldMode = SetBkMode(DC, TRANSPARENT);
  // The platform prints the menu inside the frame, over the background.
  HRGN clip = CreateRectRgn(MenuFrame, MenuFrame, w - MenuFrame, h - MenuFrame);
  SelectClipRgn(DC, clip);
  // The clip is removed and deleted and the mode restored after printing, so the caller's DC is
  // left as it was given.
  LRESULT r = CallOld(WM_PRINT, WPARAM(DC), Flags);
  SelectClipRgn(DC, nullptr);
  DeleteObject(clip);
  SetBkMode(DC, oldMode);
  return r;
}

// ---------------------------------------------------------------------------
// item drawing
// ---------------------------------------------------------------------------

TFont* SkinMenuFont() {
  // With a Screen its menu font is used. Otherwise one font is built on first use from the
  // system's non-client metrics and kept for the process; if the query fails it stays a default
  // TFont.
  if (Screen) return Screen->MenuFont();
  static TFont* font = [] {
    auto* f = new TFont;
    NONCLIENTMETRICSW m;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
      HFONT h = CreateFontIndirectW(&m.lfMenuFont);
      f->SetHandle(h);
      DeleteObject(h);
    }
    return f;
  }();
  return font;
}

namespace {

// A missing menu reads left to right.
bool MenuReadsRightToLeft(TMenu* Menu) { return Menu && Menu->IsRightToLeft(); }

}  // namespace

TSkinMenuItem SkinMenuItemOf(TMenuItem* Item, TMenu* FallbackMenu) {
  TSkinMenuItem it;
  WideString wide = GetWideStrPropByName(Item, "Caption");
  // The wide Caption property is preferred; the ANSI caption is converted only when the wide one
  // is empty and the ANSI one is not.
  it.Caption = wide.empty() && !Item->Caption().empty() ? AnsiToWide(Item->Caption()) : wide;
  it.Enabled = Item->Enabled();
  it.Checked = Item->Checked();
  it.Default = Item->Default();
  it.ShortCut = Item->ShortCut();
  it.ImageIndex = Item->ImageIndex();
  TMenu* menu = Item->GetParentMenu();
  if (menu) it.Images = menu->Images();
  // Images come only from the item's own menu, but right-to-left reading falls back to
  // FallbackMenu when the item has none.
  it.RightToLeft = MenuReadsRightToLeft(menu ? menu : FallbackMenu);
  // ParentMenu is the handle ItemBackground uses to find the popup's background bitmap.
  if (Item->Parent()) it.ParentMenu = Item->Parent()->Handle();
  return it;
}

TSkinMenuItem SkinMenuItemFromPlatform(HMENU Menu, UINT Id, TMenu* BarMenu) {
  TSkinMenuItem it;
  char text[81] = {};
  // At most 80 characters are read. An empty caption becomes "-" and so is drawn as a separator.
  GetMenuStringA(Menu, Id, text, 80, MF_BYCOMMAND);
  it.Caption = text[0] ? AnsiToWide(text) : WideString(u"-");
  UINT state = GetMenuState(Menu, Id, MF_BYCOMMAND);
  // An id that is not found reports -1; it is treated as enabled and unchecked. Default, ShortCut
  // and Images stay at their defaults.
  if (state == UINT(-1)) state = 0;
  it.Enabled = !(state & (MFS_GRAYED | MFS_DISABLED));
  it.Checked = (state & MFS_CHECKED) != 0;
  it.RightToLeft = MenuReadsRightToLeft(BarMenu);
  it.ParentMenu = Menu;
  return it;
}

namespace {

// Caption and shortcut text. Measuring leaves the rectangle as it finds it
// for a separator; an empty text or "&" alone is measured as one line.
void MenuText(TSkinData* d, TCanvas* C, const TSkinMenuItem& it, bool selected, WideString text, RECT& r,
              UINT flags) {
  HDC dc = C->Handle();
  // The added space makes the measure return one line's height instead of an empty rectangle.
  if ((flags & DT_CALCRECT) && (text.empty() || text == u"&")) text += u" ";
  if (text == u"-") {
    if (flags & DT_CALCRECT) return;
    RECT line = r;
    OffsetRect(&line, 0, 4);
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  C->Brush()->SetStyle(bsClear);
  if (it.Default) {
    TFontStyles style = C->Font()->Style();
    style.Include(fsBold);
    C->Font()->SetStyle(style);
  }
  COLORREF colour;
  // A disabled item uses the skin's button shadow unless that matches the menu text colour and
  // would look enabled; the system button shadow is then used.
  if (it.Enabled)
    colour = d->Colour(selected ? scHilightText : scMenuText);
  else if (d->Colour(scButtonShadow) == d->Colour(scMenuText))
    colour = ColorToRGB(clBtnShadow);
  else
    colour = d->Colour(scButtonShadow);
  C->Font()->SetColor(TColor(colour));
  // The canvas hands its font and colours to the device context.
  C->Handle();
  SelectObject(dc, C->Font()->Handle());
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  SkinDrawText(dc, text, r, flags);
}

// A checkered brush of the button face and highlight colours.
HBRUSH DitherBrush() {
  COLORREF a = ColorToRGB(clBtnFace), b = ColorToRGB(clBtnHighlight);
  TBitmap pattern;
  pattern.SetPixelFormat(pf24bit);
  pattern.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.Canvas()->SetPixel(x, y, TColor(((x + y) & 1) ? b : a));
  return CreatePatternBrush(pattern.Handle());
}

// The item's glyph, check mark, caption and shortcut in R of the canvas.
void DrawItemContent(TSkinData* d, TCanvas* C, const TSkinMenuItem& it, const RECT& R, bool selected) {
  HDC dc = C->Handle();
  TDataSkinObject* itemObj = MenuItemObject(d);
  int leftW = itemObj ? itemObj->LeftWidth : 0;
  // The glyph box is as wide as the image list, or 16 without one, and at least 16 for a checked
  // item. For example, R.left 0, leftW 4 and 20-pixel images give a box from 5 to 25.
  int g = it.Images ? it.Images->Width() : 16;
  if (it.Checked) g = std::max(g, 16);
  bool rtl = it.RightToLeft;
  bool line = it.Caption == u"-";
  RECT box;
  if (!rtl) {
    // A separator gets a zero-width box at the edge, so its text area starts near the item's edge.
    box.left = line ? 0 : R.left + 1 + leftW;
    box.right = line ? 0 : box.left + g;
  } else {
    box.right = line ? R.right : R.right - 1 - leftW;
    box.left = line ? R.right : box.right - g;
  }
  box.top = R.top + 1;
  box.bottom = box.top + g;
  // An image is drawn only for an index inside the image list.
  bool image = it.Images && it.ImageIndex >= 0 && it.Images->Count() > it.ImageIndex;
  if (image) {
    // A checked image sits on the dithered box; left to right it also gets a sunken edge and is
    // centred as if 16 pixels high.
    if (it.Checked) {
      HBRUSH dither = DitherBrush();
      FillRect(dc, &box, dither);
      DeleteObject(dither);
      if (!rtl) {
        box.top = R.top + (H(R) - 16) / 2;
        DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
      }
    } else if (!rtl) {
      box.top = R.top + (H(R) - it.Images->Height()) / 2;
    }
    it.Images->Draw(C, box.left, box.top, it.ImageIndex, it.Enabled);
  } else if (it.Checked) {
    // Without an image the system check bitmap marks a checked item. Its black pixels are set one
    // by one in the button-text colour, so the background under the white ones stays.
    HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECK));
    if (check) {
      BITMAP bm{};
      GetObjectA(check, sizeof bm, &bm);
      TBitmap mark;
      mark.SetHandle(check);
      // Centred in the glyph box: with g 16 and a 13-pixel mark, x is box.left + 1 + 1.
      int x = box.left + (g - bm.bmWidth) / 2 + 1;
      int y = rtl ? box.top + (g - bm.bmHeight) / 2 + 1 : R.top + (H(R) - bm.bmHeight) / 2 + 1;
      // The check bitmap is black on white: its black pixels take the
      // button-text colour, its white ones leave the background.
      HDC mdc = mark.Canvas()->Handle();
      COLORREF ink = ColorToRGB(clBtnText);
      for (int yy = 0; yy < bm.bmHeight; ++yy)
        for (int xx = 0; xx < bm.bmWidth; ++xx)
          if (GetPixel(mdc, xx, yy) == RGB(0, 0, 0)) SetPixel(dc, x + xx, y + yy, ink);
    }
  }
  // The caption, centred in the text area's height.
  UINT flags = DT_SINGLELINE | DT_EXPANDTABS;
  // The text area starts 3 pixels past the glyph box and keeps 1 pixel from the far edge.
  RECT area = rtl ? RECT{R.left + 1, R.top, box.left - 3, R.bottom} : RECT{box.right + 3, R.top, R.right - 1, R.bottom};
  if (rtl) flags |= DT_RIGHT | DT_RTLREADING;
  RECT tr = area;
  // The caption is measured first so it can be centred: an area 20 high and text 14 high shift it
  // down by 3.
  MenuText(d, C, it, selected, it.Caption, tr, flags | DT_CALCRECT | DT_NOCLIP);
  OffsetRect(&tr, 0, (H(area) - H(tr)) / 2);
  // Right to left, the full area width is kept so DT_RIGHT aligns the caption to the area's right
  // edge.
  if (rtl) {
    tr.left = area.left;
    tr.right = area.right;
  }
  MenuText(d, C, it, selected, it.Caption, tr, flags);
  if (it.ShortCut && !line) {
    WideString sc = AnsiToWide(ShortCutToText(it.ShortCut));
    if (!rtl) {
      // The shortcut begins where the caption ends and is right-aligned 10 pixels short of the
      // area's edge; right to left it fills the area from 10 pixels in.
      RECT s{tr.right, tr.top, area.right - 10, tr.bottom};
      MenuText(d, C, it, selected, sc, s, DT_RIGHT);
    } else {
      RECT s{area.left + 10, tr.top, area.right, tr.bottom};
      MenuText(d, C, it, selected, sc, s, 0);
    }
  }
}

// The piece of the popup's background under the item, or the menu colour.
void ItemBackground(TSkinData* d, TCanvas* C, const TSkinMenuItem& it, const RECT& R) {
  TBitmap* bg = nullptr;
  if (TSkinManage* m = SkinManager()) bg = m->FindPopupBitmap(it.ParentMenu);
  int w = W(R), h = H(R);
  if (bg && !bg->Empty()) {
    // The popup's background includes its frame while the item's rectangle does not, hence the
    // MenuFrame offset when copying from it.
    BitBlt(C->Handle(), 0, 0, w, h, bg->Canvas()->Handle(), R.left + MenuFrame, R.top + MenuFrame, SRCCOPY);
  } else {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(TColor(d->Colour(scMenu)));
    C->FillRect(RECT{0, 0, w, h});
  }
}

}  // namespace

std::unique_ptr<TBitmap> SkinMenuSeparator(TSkinData* Data, int Wd, int Ht) {
  TDataSkinObject* o = MenuItemObject(Data);
  if (!o || Wd <= 0 || Ht <= 0) return nullptr;
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(Wd, Ht);
  // The image holds five frames side by side; the separator uses the second, from fw to 2 * fw.
  // Only the bottom Ht rows are used when the image is taller; a shorter image is stretched to Ht.
  int fw = o->Map->Width() / ItemFrames, ih = o->Map->Height();
  int top = ih > Ht ? ih - Ht : 0;
  int lw = o->LeftWidth, rw = o->RightWidth;
  TCanvas* c = b->Canvas();
  TCanvas* s = o->Map->Canvas();
  SetStretchBltMode(c->Handle(), COLORONCOLOR);
  // The left and right margins are copied at their own widths, and only the middle is stretched.
  // For example, a 250-pixel map gives fw 50; with margins of 5, source columns 55 to 95 stretch
  // to Wd - 10.
  c->CopyRect(RECT{0, 0, lw, Ht}, s, RECT{fw, top, fw + lw, ih});
  c->CopyRect(RECT{Wd - rw, 0, Wd, Ht}, s, RECT{2 * fw - rw, top, 2 * fw, ih});
  c->CopyRect(RECT{lw, 0, Wd - rw, Ht}, s, RECT{fw + lw, top, 2 * fw - rw, ih});
  return b;
}

void DrawSkinMenuItem(TSkinData* Data, const TSkinMenuItem& Item, HDC DC, const RECT& Rect, bool Selected,
                      TSkinMenuDrawKind Kind) {
  int w = W(Rect), h = H(Rect);
  // Nothing is drawn without skin data or for an empty rectangle.
  if (!Data || w <= 0 || h <= 0) return;
  // The item is composed off screen and copied to DC in one BitBlt at the end.
  TBitmap work;
  work.SetPixelFormat(pf24bit);
  work.SetSize(w, h);
  TCanvas* C = work.Canvas();
  C->SetFont(SkinMenuFont());
  RECT R{0, 0, w, h};
  TDataSkinObject* o = MenuItemObject(Data);
  if (o) {
    // The popup background goes down first so the item image's transparent parts show it.
    ItemBackground(Data, C, Item, Rect);
    // Only the mdEvent kind draws a separator from the skin image; other kinds draw "-" as an item
    // with an etched line.
    if (Kind == mdEvent && Item.Caption == u"-") {
      if (auto sep = SkinMenuSeparator(Data, w, h)) DrawTransparent(C->Handle(), R, sep.get(), TColor(0xFF00FF));
    } else {
      RECT margins{o->LeftWidth, o->TopHeight, o->RightWidth, o->BottomHeight};
      // Frame 4 of the five is used for a selected item and frame 1 otherwise.
      DrawSkinImage(C->Handle(), R, o->Map, false, o->Tile == 1, o->Trans != 0, ItemFrames, Selected ? 4 : 1, margins);
      DrawItemContent(Data, C, Item, R, Selected);
    }
  } else {
    // Without a MenuItem image the item is filled with the highlight or menu colour.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(TColor(Data->Colour(Selected ? scHilight : scMenu)));
    C->FillRect(R);
    DrawItemContent(Data, C, Item, R, Selected);
  }
  BitBlt(DC, Rect.left, Rect.top, w, h, C->Handle(), 0, 0, SRCCOPY);
}

SIZE MeasureSkinMenuText(TSkinData* Data, HDC DC, const AnsiString& Text, int GivenHeight) {
  // The menu font is selected only for the measure; the DC's previous object is put back.
  HGDIOBJ old = SelectObject(DC, SkinMenuFont()->Handle());
  RECT r{0, 0, 0, 0};
  WideString wide = AnsiToWide(Text);
  if (!wide.empty()) SkinDrawText(DC, wide, r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SelectObject(DC, old);
  // For example, text 60 wide with a MenuItem left margin of 4 gives a width of 90.
  int width = W(r) + 26;
  if (TDataSkinObject* o = MenuItemObject(Data)) width += o->LeftWidth;
  // Empty text, a separator, is 8 high; other items are GivenHeight + 4, plus 4 more outside the
  // NT family.
  int height = Text.empty() ? 8 : GivenHeight + 4;
  if (!NTPlatform()) height += 4;
  return SIZE{width, height};
}
