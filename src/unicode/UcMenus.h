// Menu items with UTF-16 captions and hints, the wide popup menu, and the
// wide helpers for shortcut texts and accelerator characters. The platform
// menu keeps the wide text: after every change the item's string there is
// replaced with SetMenuItemInfoW.
#pragma once

#include "classlib/Menus.h"
#include "platform/win/kernel.h"
#include "unicode/UcSystem.h"

// The shortcut's text with the key's character on the current keyboard
// layout ("Ctrl+A", "Shift+F5", "Del").
WideString ShortCutToWideText(TShortCut shortCut);
// 1-based position of the accelerator character (the character after a
// single "&"; "&&" is a literal ampersand; the last mark wins); 0 if none.
int WideAcceleratorPos(const WideString& caption);
// The accelerator character as a one-character text, or empty.
WideString WideAcceleratorChar(const WideString& caption);
// The caption without accelerator marks ("&&" becomes "&"); with a Far East
// system locale a trailing "(&X)" group goes whole.
WideString RemoveWideAccelerators(const WideString& text);
// The stripped captions compared without case (exact: with case).
bool SameWideCaption(const WideString& a, const WideString& b);
bool SameWideCaptionExact(const WideString& a, const WideString& b);
// Moves dest's accelerator marks to where source (the class library's
// ANSI caption, widened) has them. Raises EUcInternalError when the texts
// do not match.
void SyncHotKeyPosition(const WideString& source, WideString& dest);

class TUcMenuItem : public TMenuItem {
  TESS_CLASS(TUcMenuItem, TMenuItem)
 public:
  explicit TUcMenuItem(TComponent* owner) : TMenuItem(owner) {}
  static void DeclareProperties(TPropertyList& p);
  WideString Caption() const;
  void SetCaption(const WideString& value);
  WideString Hint() const;
  void SetHint(const WideString& value);
  // The wide caption and hint are stored unless they are the action's.
  bool IsCaptionStored() const;
  bool IsHintStored() const;
  TMenuActionLink* NewActionLink() override;
  void MenuChanged(bool rebuild) override;
  // A changed keyboard layout first rewrites the shortcut texts.
  void InitiateAction() override;
  void Loaded() override;
  // Writes the wide caption (and the shortcut text) into the platform menu.
  void UpdateMenuString();
  void DefineProperties(TFiler& filer) override;
  // Owner-drawn items: the class library draws background, check mark and
  // glyph; the wide caption and shortcut text are drawn here with the wide
  // text functions, and measured with them.
  void AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel) override;
  void MeasureItem(HDC dc, int& width, int& height) override;

 protected:
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  // The class library appends the item with its ANSI caption; the wide
  // caption replaces it there.
  void AppendTo(HMENU menu, bool topLevel) override;

 private:
  void WriteMenuString(HMENU menu, int pos);
  // One menu text drawn (or, with DT_CALCRECT, measured) in the colours of
  // the item's state.
  void DrawWideMenuText(TCanvas* canvas, const WideString& text, RECT& rect, bool selected, UINT flags);
  bool ignoreMenuChanged_ = false;
  mutable WideString caption_;
  mutable WideString hint_;
  // The keyboard layout the platform string was last written under (its
  // shortcut text depends on it).
  HKL keyboardLayout_ = nullptr;
};

// The wide hint of any menu item.
WideString WideGetMenuItemHint(TMenuItem* item);
// Rewrites the platform strings of every wide item below root.
void UpdateWideMenuStrings(TMenuItem* root);
// On a Middle East system, rewrites the platform string of the menu's first
// visible item.
void RewriteFirstItemString(TMenu* menu);

// The owner window of wide popup menus while they are tracked: a selected
// item's wide hint becomes the application's wide hint.
class TUcPopupList : public TPopupList {
  TESS_CLASS(TUcPopupList, TPopupList)
 public:
  TUcPopupList() = default;
  void WndProc(TMessage& m) override;
  // The global popup list a wide popup menu replaced while it is tracked;
  // it is the global one again once the menu loop has begun.
  void SetReplacedList(TPopupList* list) { replaced_ = list; }

 private:
  TPopupList* replaced_ = nullptr;
};

// The unit's start and end (counted): the process's wide popup list is made
// at the start and freed at the end.
void UcMenusInitialize();
void UcMenusFinalize();
// The process's wide popup list (made here when the unit was not started).
TUcPopupList* WidePopupList();

class TUcPopupMenu : public TPopupMenu {
  TESS_CLASS(TUcPopupMenu, TPopupMenu)
 public:
  explicit TUcPopupMenu(TComponent* owner);
  ~TUcPopupMenu() override;
  // Tracked with the wide popup list as the global one.
  void Popup(int x, int y) override;
  void MenuChanged(TMenuItem* source, bool rebuild) override;
};
