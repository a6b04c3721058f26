// Menus: items in a tree, the menu bar of a form and popup menus. Each item
// with no children has a command number; the platform menu is built from
// the tree and rebuilt when an item changes. Popup menus are tracked with a
// hidden window, the popup list, as their owner: it receives the menu's
// WM_COMMAND, WM_MENUSELECT, WM_DRAWITEM and WM_MEASUREITEM and passes them
// to the items. The popup list is a global that may be replaced.
#pragma once

#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "platform/controls/controls.h"

class EMenuError : public Exception {
 public:
  using Exception::Exception;
};

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+S", "Shift+F5", "Del", ... (empty for no shortcut).
AnsiString ShortCutToText(TShortCut shortCut);
// The reverse; 0 when the text names no key.
TShortCut TextToShortCut(const AnsiString& text);
// The caption without accelerator marks ("&&" stays one "&").
AnsiString StripHotkey(const AnsiString& text);

class TMenu;
class TMenuItem;

// The link of a menu item: the item takes the action's caption, state,
// hint and shortcut, and its click runs the action.
class TMenuActionLink : public TActionLink {
  TESS_CLASS(TMenuActionLink, TActionLink)
 public:
  explicit TMenuActionLink(TMenuItem* item);
  TMenuItem* Item() const;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
};

// The state of an owner-drawn item; the members follow the platform's ODS_*
// bits one for one (odSelected is bit 0, odComboBoxEdit bit 12).
enum TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
TOwnerDrawState OwnerDrawStateFromBits(UINT itemState);

using TMenuDrawItemEvent = TEvent<void(TObject* sender, HDC dc, RECT rect, bool selected)>;
using TAdvancedMenuDrawItemEvent = TEvent<void(TObject* sender, TCanvas* canvas, RECT rect, TOwnerDrawState state)>;
using TMenuMeasureItemEvent = TEvent<void(TObject* sender, HDC dc, int& width, int& height)>;

class TMenuItem : public TComponent {
  TESS_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  static void DeclareProperties(TPropertyList& p);

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  // The platform command number of an item without children.
  UINT Command() const { return command_; }
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Delete(int index);
  void Remove(TMenuItem* item);
  void Clear();
  int IndexOf(TMenuItem* item) const;
  TMenuItem* Find(const AnsiString& caption) const;
  // The submenu handle of an item with children.
  HMENU Handle();
  TMenu* GetParentMenu() const;

  // Form streams: an item is written inside its parent item or menu.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TBasicAction* Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }
  void SetAction(TBasicAction* a);
  TMenuActionLink* ActionLink() const { return actionLink_; }
  // The link an item makes when it is given an action.
  virtual TMenuActionLink* NewActionLink();
  virtual void InitiateAction();
  virtual void Click();

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;

  // Owner drawing. DrawItem draws with the state the item's own properties
  // give (selected as told); AdvancedDrawItem is told the platform's state
  // and whether the item sits in a menu bar. Without an event the item
  // draws itself: background, check mark or its image of the parent menu's
  // Images, caption and shortcut text.
  virtual void DrawItem(HDC dc, RECT rect, bool selected);
  virtual void AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel);
  virtual void MeasureItem(HDC dc, int& width, int& height);
  virtual void MenuChanged(bool rebuild);
  // An item of a menu bar (a top-level item of a main menu).
  bool IsTopLevel() const;
  // The state the item's own properties give.
  TOwnerDrawState OwnState(bool selected) const;
  // The glyph column of a popup item: the parent menu's image width, or 16.
  int GlyphWidth() const;
  // Where the caption of an owner-drawn item goes inside its rectangle.
  RECT TextRect(RECT itemRect, bool topLevel) const;
  // The platform's WM_DRAWITEM / WM_MEASUREITEM for this item, on a canvas
  // of the given device context in the menu font.
  void DispatchDrawItem(HDC dc, RECT rect, UINT itemState);
  void DispatchMeasureItem(HDC dc, int& width, int& height);

 protected:
  void Notification(TComponent* c, TOperation op) override;
  virtual void ActionChange(TBasicAction* sender, bool checkDefaults);
  // Appends this item to a platform menu.
  virtual void AppendTo(HMENU menu, bool topLevel);
  void RebuildHandle();
  friend class TMenu;

 private:
  AnsiString caption_, hint_;
  bool checked_ = false, enabled_ = true, visible_ = true, default_ = false, radioItem_ = false;
  int groupIndex_ = 0, imageIndex_ = -1;
  TShortCut shortCut_ = 0;
  UINT command_ = 0;
  HMENU handle_ = nullptr;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item
  std::vector<TMenuItem*> items_;
  TMenuActionLink* actionLink_ = nullptr;
};

class TMenu : public TComponent {
  TESS_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  // The platform menu (menu bar or popup).
  virtual HMENU Handle();
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v);
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v) { biDiMode_ = v; }
  // True when the system locale reads right to left (Middle East) and the
  // menu's reading order is not left to right.
  bool IsRightToLeft() const;
  // Runs the item with this command number; false when none has it.
  bool DispatchCommand(UINT command);
  TMenuItem* FindItem(UINT value, bool byHandle) const;
  // The images items draw by their ImageIndex; a menu with images is
  // owner-drawn.
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  // Passes a platform WM_DRAWITEM / WM_MEASUREITEM of a menu item to the
  // item of this menu it names; false when it names none.
  bool DispatchDrawItem(const DRAWITEMSTRUCT& d);
  bool DispatchMeasureItem(MEASUREITEMSTRUCT& m, HWND window);
  // Whether item is one of this menu's items (at any depth).
  bool HoldsItem(const TMenuItem* item) const;
  static void DeclareProperties(TPropertyList& p);
  // Whether a key and shift state is one of the items' shortcuts (the item runs).
  bool IsShortCut(WORD key, TShiftState shift);
  virtual void MenuChanged(TMenuItem* source, bool rebuild);
  TNotifyEvent OnChange;

 protected:
  virtual HMENU CreateMenuHandle();
  virtual bool TopLevelItems() const { return false; }
  void Notification(TComponent* c, TOperation op) override;
  TMenuItem* items_;
  HMENU handle_ = nullptr;
  bool ownerDraw_ = false;
  TCustomImageList* images_ = nullptr;
  TBiDiMode biDiMode_ = bdLeftToRight;
  friend class TMenuItem;
};

class TCustomForm;

class TMainMenu : public TMenu {
  TESS_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  // The window whose menu bar this is (set by the form).
  void SetWindowHandle(HWND h) { window_ = h; }
  HWND WindowHandle() const { return window_; }
  // Tells the form that holds the menu (CM_MENUCHANGED) after OnChange.
  void MenuChanged(TMenuItem* source, bool rebuild) override;

 protected:
  HMENU CreateMenuHandle() override;
  bool TopLevelItems() const override { return true; }
  HWND window_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
  TESS_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point and tracks it (modal); the chosen
  // item's command arrives through the popup list afterwards.
  virtual void Popup(int x, int y);
  bool AutoPopup() const { return autoPopup_; }
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
  POINT PopupPoint() const { return popupPoint_; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment v) { alignment_ = v; }
  TNotifyEvent OnPopup;

 protected:
  HMENU CreateMenuHandle() override;
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  POINT popupPoint_{};
  TPopupAlignment alignment_ = paLeft;
};

// The owner window of tracked popup menus.
class TPopupList : public TObject {
  TESS_CLASS(TPopupList, TObject)
 public:
  TPopupList();
  ~TPopupList() override;
  HWND Window();
  void Add(TPopupMenu* m);
  void Remove(TPopupMenu* m);
  int Count() const { return int(menus_.size()); }
  TPopupMenu* Menus(int i) const { return menus_[size_t(i)]; }
  virtual void WndProc(TMessage& m);

 protected:
  std::vector<TPopupMenu*> menus_;
  HWND window_ = nullptr;
  WNDPROC instance_ = nullptr;
};

// The popup list in use; a replacement takes over the listed menus.
extern TPopupList* PopupList;

// The text alignment of a menu's items as DrawText flags: a popup menu's
// alignment, left for other menus.
UINT PopupAlignmentFlags(TMenu* menu);

TESS_ENUM_NAMES(TPopupAlignment, "paLeft", "paRight", "paCenter");
TESS_ENUM_NAMES(TOwnerDrawStateItem, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused", "odDefault",
                "odHotLight", "odInactive", "odNoAccel", "odNoFocusRect", "odReserved1", "odReserved2",
                "odComboBoxEdit");
