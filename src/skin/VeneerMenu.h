// Skinned popup menus. Every popup menu of the process is shown in a window
// of class "#32768"; the skin manager hooks a TVeneerPopMenu to each one
// when it is created. The object paints the menu's frame and background
// from the skin's menu-background image; the items are owner-drawn over the
// same background by the item drawing below (the skinned window that owns
// the menu answers WM_MEASUREITEM and WM_DRAWITEM, and class-library menu
// items get the engine's draw and measure events).
#pragma once

#include <memory>

#include "classlib/Classes.h"
#include "classlib/Graphics.h"
#include "classlib/Menus.h"
#include "skin/SkinProcLink.h"

class TSkinData;

class TVeneerPopMenu : public TObject {
  TESS_CLASS(TVeneerPopMenu, TObject)
 public:
  TVeneerPopMenu();
  ~TVeneerPopMenu() override;

  // Replaces the window procedure of the menu window.
  void Hook(HWND Wnd, TSkinData* Data, HMENU Menu = nullptr);
  // Puts the window procedure back; afterwards the object is inert.
  void Unhook();
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);
  using ProcLink = TSkinProcLink<TVeneerPopMenu, &TVeneerPopMenu::WndProc>;

  HWND Handle() const { return hwnd_; }
  bool Hooked() const { return hooked_; }
  TSkinData* SkinData() const { return data_; }
  // The skin's menu background sliced to the window's size (empty until
  // the frame is first painted).
  TBitmap* Background() const { return background_; }
  // The menu shown in the window; 0 until it is learned.
  HMENU MenuHandle = nullptr;
  // The popup opened from the skinned menu bar, or the engine drew one of
  // its items.
  bool OwnerDrawn = false;

 private:
  LRESULT CallOld(UINT Msg, WPARAM wParam, LPARAM lParam);
  // True when the skin has a menu background to paint with.
  bool CanPaint() const;
  void ComposeBackground(int W, int H);
  void PaintFrame(WPARAM Region);
  LRESULT PrintPaint(HDC DC, LPARAM Flags);

  WNDPROC oldProc_ = nullptr;
  WNDPROC stub_ = nullptr;
  std::shared_ptr<ProcLink> link_;
  bool handled_ = false;
  bool hooked_ = false;
  HWND hwnd_ = nullptr;
  TSkinData* data_ = nullptr;
  int colour_ = -1;
  TBitmap* background_;
  HRGN frameRgn_ = nullptr;
};

// ---------------------------------------------------------------------------
// Drawing of one menu item over the skinned popup background.
// ---------------------------------------------------------------------------

// What the item drawing reads of an item: a class-library item or a
// temporary one built from a platform menu.
struct TSkinMenuItem {
  WideString Caption;
  bool Enabled = true;
  bool Checked = false;
  bool Default = false;
  TShortCut ShortCut = 0;
  TCustomImageList* Images = nullptr;
  int ImageIndex = -1;
  bool RightToLeft = false;
  // The menu whose window shows the item (its background is looked up by it).
  HMENU ParentMenu = nullptr;
};

// The skin's menu font (the screen's menu font).
TFont* SkinMenuFont();
// A class-library item as the drawing reads it.
TSkinMenuItem SkinMenuItemOf(TMenuItem* Item, TMenu* FallbackMenu = nullptr);
// A temporary item from the platform menu Menu: the item with command Id
// (caption "-" when it has no text; disabled when grayed; its check mark).
TSkinMenuItem SkinMenuItemFromPlatform(HMENU Menu, UINT Id, TMenu* BarMenu = nullptr);

// The drawing variants; each composes the item in a work bitmap and copies
// it to Rect of DC.
enum TSkinMenuDrawKind {
  mdEvent,      // a class-library item's draw event: "-" gets the separator image
  mdTemporary,  // an item built from a platform menu: "-" is the etched line of the text
};
void DrawSkinMenuItem(TSkinData* Data, const TSkinMenuItem& Item, HDC DC, const RECT& Rect, bool Selected,
                      TSkinMenuDrawKind Kind);
// The separator image of a class-library separator, w x h (magenta where
// the background shows through).
std::unique_ptr<TBitmap> SkinMenuSeparator(TSkinData* Data, int W, int H);
// The text rule of items measured from a platform menu: the size of an item
// with Text given the platform's proposed height.
SIZE MeasureSkinMenuText(TSkinData* Data, HDC DC, const AnsiString& Text, int GivenHeight);
