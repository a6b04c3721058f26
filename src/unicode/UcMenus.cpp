/*
 * Keeps UTF-16 captions and hints beside the class library's ANSI ones on menu items, and writes
 * the wide caption into the platform menu when the library appends, changes or rebuilds items. The
 * two captions are reconciled through the accelerator helpers: when the ANSI caption's "&" marks
 * move, SyncHotKeyPosition moves them in the wide copy. Owner-drawn items let the library paint
 * background, check mark and glyph with its ANSI texts emptied, then draw and measure the wide
 * texts. Wide popup menus are tracked through one process-wide TUcPopupList, counted by
 * UcMenusInitialize and UcMenusFinalize, which turns WM_MENUSELECT into wide application hints. An
 * action link compares the wide texts, which decides whether caption and hint are stored.
 */
#include "unicode/UcMenus.h"

#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "platform/controls/menu.h"
#include "platform/win/winapi.h"
#include "unicode/UcActnList.h"
#include "unicode/UcClasses.h"
#include "unicode/UcControls.h"
#include "unicode/UcForms.h"
#include "unicode/UcGraphics.h"
#include "unicode/UcSysUtils.h"
#include "platform/rtl/scope.h"

namespace {

// Both conversions use the default code page, so a wide text sent through ToAnsi and back loses
// the characters that code page lacks; the comparisons below rely on this round trip.
AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }

// The system locale's language is Chinese, Japanese or Korean.
bool FarEastLocale() {
  UINT cp = rtl::GetACP();
  return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// "(&X)" at position i of text.
bool ParenthesisedAccelerator(const WideString& text, size_t i) {
  // Needs four characters from i, and the one at i + 2 may be anything. For "File(&F)" and i = 4:
  // 7 < 8, with "(", "&" and ")" in place, so it matches.
  return i + 3 < text.size() && text[i] == u'(' && text[i + 1] == u'&' && text[i + 3] == u')';
}

// The keys for which ShortCutToWideText takes the name from the class library's ShortCutToText;
// other keys are named from the keyboard layout.
bool NamedByClassLibrary(WORD key) {
  return key == 0x08 || key == 0x09 || key == 0x0D || key == 0x1B || (key >= 0x20 && key <= 0x28) || key == 0x2D ||
         key == 0x2E || (key >= 0x70 && key <= 0x87);
}

}  // namespace

// ================================================================ texts

WideString ShortCutToWideText(TShortCut shortCut) {
  // On an ANSI platform the class library's text is only widened.
  if (!UnicodePlatform) return ToWide(ShortCutToText(shortCut));
  // The low byte holds the virtual key; the modifier flags sit in higher bits and are tested
  // below.
  WORD key = shortCut & 0xFF;
  WideString name;
  if (NamedByClassLibrary(key)) {
    // The class library's name of the key alone; the prefixes follow below.
    name = ToWide(ShortCutToText(key));
  } else if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) || (key >= 0x60 && key <= 0x69)) {
    // Keys in these ranges are named by the character MapVirtualKeyW gives for them on the current
    // layout; only its low 16 bits are kept.
    WideChar c = WideChar(MapVirtualKeyW(key, 2) & 0xFFFF);
    // For keys up to 0x39, when the mapped character is not the key code itself, the key code is
    // still used as the name if VkKeyScanW maps that character back to this very key (its low
    // byte).
    if (key <= 0x39 && c != WideChar(key)) {
      SHORT scan = VkKeyScanW(WideChar(key));
      if (scan != -1 && (scan & 0xFF) == key) c = WideChar(key);
    }
    // A zero character leaves the name empty, and the whole text comes out empty below.
    if (c) name = WideString(1, c);
  } else {
    // MapVirtualKeyW with 0 gives the scan code, which GetKeyNameTextW expects in bits 16 and up,
    // hence the shift; a zero scan code leaves the name empty.
    UINT scan = MapVirtualKeyW(key, 0);
    if (scan) {
      // 256 characters are asked for in a buffer of 257, leaving room for the terminator; a
      // negative or zero count gives an empty name.
      WideChar buf[257] = {};
      int n = GetKeyNameTextW(LONG(scan << 16), buf, 256);
      name.assign(buf, size_t(std::max(n, 0)));
    }
  }
  // Without a key name there is no text at all, not even the modifier prefix.
  if (name.empty()) return WideString();
  WideString prefix;
  // The prefixes come in the order Shift, Ctrl, Alt: Shift and Ctrl with a key named "A" give
  // "Shift+Ctrl+A".
  if (shortCut & scShift) prefix += u"Shift+";
  if (shortCut & scCtrl) prefix += u"Ctrl+";
  if (shortCut & scAlt) prefix += u"Alt+";
  return prefix + name;
}

// Trace for "&&Save &As": at 0 the pair "&&" is skipped whole; at 7 the "&" is followed by "A" at
// 8, so pos = 9, and caption[8] is the accelerator. A "&" in the last place is passed over by the
// size check.
int WideAcceleratorPos(const WideString& caption) {
  int pos = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&' || i + 1 >= caption.size()) continue;
    // Stepping onto the marked character keeps the second "&" of a pair from starting a mark of
    // its own.
    ++i;
    if (caption[i] != u'&') pos = int(i) + 1;
  }
  return pos;
}

WideString WideAcceleratorChar(const WideString& caption) {
  int pos = WideAcceleratorPos(caption);
  // pos is 1-based, so the character is at pos - 1.
  return pos ? WideString(1, caption[size_t(pos - 1)]) : WideString();
}

WideString RemoveWideAccelerators(const WideString& text) {
  bool farEast = FarEastLocale();
  WideString out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Checked before the plain "&" case, so with a Far East locale "File(&F)" becomes "File" and
    // not "File(F)".
    if (farEast && ParenthesisedAccelerator(text, i)) {
      i += 3;
      continue;
    }
    if (text[i] == u'&') {
      // A pair "&&" leaves one "&"; a lone "&" at the end is dropped.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

bool SameWideCaption(const WideString& a, const WideString& b) {
  return WideSameText(RemoveWideAccelerators(a), RemoveWideAccelerators(b));
}

bool SameWideCaptionExact(const WideString& a, const WideString& b) {
  return RemoveWideAccelerators(a) == RemoveWideAccelerators(b);
}

void SyncHotKeyPosition(const WideString& source, WideString& dest) {
  // Equal ANSI forms mean there is nothing to move.
  if (ToAnsi(source) == ToAnsi(dest)) return;
  // When the texts differ in more than their marks after the ANSI round trip, dest is left as it
  // is and nothing is raised.
  if (RemoveWideAccelerators(ToWide(ToAnsi(source))) != RemoveWideAccelerators(ToWide(ToAnsi(dest)))) return;
  bool farEast = FarEastLocale();
  // The marks of dest are removed and then inserted at source's positions; since both stripped
  // texts match, an index into source lines up with dest after each insertion. For source "Sa&ve"
  // and dest "&Save", dest becomes "Save", and then "Sa&ve" with the "&" at 2.
  dest = RemoveWideAccelerators(dest);
  for (size_t i = 0; i < source.size() && i <= dest.size(); ++i) {
    if (farEast && ParenthesisedAccelerator(source, i)) {
      // The stripped dest has no "(&X)" group at all, so the whole group is copied from source.
      dest.insert(i, source.substr(i, 4));
      i += 3;
      continue;
    }
    if (source[i] == u'&') {
      dest.insert(i, 1, u'&');
      // Steps past the inserted mark; the loop's own step then passes the marked character, so a
      // "&&" in source is copied as a pair.
      ++i;
    }
  }
  // The final ANSI comparison catches any placement that did not reproduce source, such as
  // characters the code page narrows differently.
  if (ToAnsi(source) != ToAnsi(dest))
    throw EUcInternalError(rtl::FormatW(u"Internal Error: SyncHotKeyPosition Failed (\"%s\" <> \"%s\").",
                                        {ToAnsi(source), ToAnsi(dest)}));
}

// ================================================================ items

void TUcMenuItem::DeclareProperties(TPropertyList& p) {
  // Caption and hint are written to the stream only when the linked action does not supply them.
  p.Prop("Caption", &TUcMenuItem::Caption, &TUcMenuItem::SetCaption).Stored(&TUcMenuItem::IsCaptionStored);
  p.Prop("Hint", &TUcMenuItem::Hint, &TUcMenuItem::SetHint).Stored(&TUcMenuItem::IsHintStored);
}

WideString TUcMenuItem::Caption() const {
  AnsiString ansi = TMenuItem::Caption();
  // The class library may have moved the accelerator marks of the ANSI
  // caption; the wide caption follows them.
  if (ToAnsi(caption_) != ansi && RemoveWideAccelerators(ToWide(ToAnsi(caption_))) ==
                                      RemoveWideAccelerators(ToWide(ansi))) {
    // A caption whose marks cannot be moved keeps them; reading it never fails.
    WideString synced = caption_;
    // The move is tried on a copy, so caption_ changes only when it succeeds.
    try {
      SyncHotKeyPosition(ToWide(ansi), synced);
      caption_ = synced;
    } catch (const EUcInternalError&) {
    }
  }
  return GetSyncedWideString(caption_, ansi);
}

void TUcMenuItem::SetCaption(const WideString& value) {
  // Reading Caption() first brings caption_ in line with marks the library moved, before the new
  // value is set against it.
  Caption();
  SetSyncedWideString(value, caption_, TMenuItem::Caption(),
                      [this](const AnsiString& a) { TMenuItem::SetCaption(a); });
  // An ANSI caption that stayed the same announced no change.
  UpdateMenuString();
}

WideString TUcMenuItem::Hint() const { return GetSyncedWideString(hint_, TMenuItem::Hint()); }

void TUcMenuItem::SetHint(const WideString& value) {
  SetSyncedWideString(value, hint_, TMenuItem::Hint(), [this](const AnsiString& a) { TMenuItem::SetHint(a); });
}

void TUcMenuItem::Loaded() {
  TMenuItem::Loaded();
  // csLoading blocks WriteMenuString while loading, so the wide caption is written here once
  // loading ends.
  UpdateMenuString();
}

void TUcMenuItem::MenuChanged(bool rebuild) {
  // Set by TQuietAnsiTexts while drawing swaps in temporary ANSI texts, so those swaps rebuild
  // nothing.
  if (ignoreMenuChanged_) return;
  TMenuItem::MenuChanged(rebuild);
  // The rebuilt platform menu holds ANSI strings of this item and its
  // siblings.
  UpdateWideMenuStrings(Parent() ? Parent() : this);
  RewriteFirstItemString(GetParentMenu());
}

void TUcMenuItem::InitiateAction() {
  // keyboardLayout_ stays null until a first write, and then no rewrite happens here; a different
  // current layout can give the shortcut keys other characters.
  if (keyboardLayout_ && keyboardLayout_ != GetKeyboardLayout(0)) MenuChanged(false);
  TMenuItem::InitiateAction();
}

void TUcMenuItem::UpdateMenuString() {
  // Hidden items have no platform entry, which is also why only visible siblings are counted.
  if (!Parent() || !GetParentMenu() || !Visible()) return;
  TMenuItem* parent = Parent();
  // Items of the top level sit in the menu's own handle, deeper items in their parent item's
  // submenu.
  HMENU menu = parent->Parent() ? parent->Handle() : GetParentMenu()->Handle();
  // The item's place among the visible items of its menu.
  int pos = 0;
  // With siblings A (visible), B (hidden) and then this item, pos is 1.
  for (int i = 0; i < parent->Count() && parent->Items(i) != this; ++i)
    if (parent->Items(i)->Visible()) ++pos;
  WriteMenuString(menu, pos);
}

void TUcMenuItem::AppendTo(HMENU menu, bool topLevel) {
  TMenuItem::AppendTo(menu, topLevel);
  // The library appended the item last, so its position is count - 1; a failing count gives a
  // negative position, which WriteMenuString rejects.
  WriteMenuString(menu, GetMenuItemCount(menu) - 1);
}

void TUcMenuItem::WriteMenuString(HMENU menu, int pos) {
  // Recorded before any early return, so InitiateAction compares with the layout of the last
  // attempt.
  keyboardLayout_ = GetKeyboardLayout(0);
  if (!UnicodePlatform || !Parent() || !GetParentMenu() || !Visible() || pos < 0) return;
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  WideChar probe[2] = {};
  info.dwTypeData = probe;
  // A count of 0 with MIIM_TYPE reads the item's type without copying its text.
  info.cch = 0;
  if (!GetMenuItemInfoW(menu, UINT(pos), TRUE, &info)) return;
  // Bitmaps, separators and owner-drawn entries hold no string to replace; owner-drawn items are
  // painted by AdvancedDrawItem instead.
  if (info.fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)) return;
  TMenuItem* parent = Parent();
  WideString text = Caption();
  bool topLevelOfMainMenu = !parent->Parent() && GetParentMenu()->Is<TMainMenu>();
  // Items without children get their shortcut after a tab, except items on the bar of a main menu:
  // "&Open" with its shortcut "Ctrl+O" becomes "&Open\tCtrl+O".
  if (Count() == 0 && ShortCut() && !topLevelOfMainMenu) text += u"\t" + ShortCutToWideText(ShortCut());
  WideChar current[1024] = {};
  int n = GetMenuStringW(menu, UINT(pos), current, 1023, MF_BYPOSITION);
  // Comparing with the present string skips SetMenuItemInfoW and the bar redraw when nothing
  // changed.
  if (WideString(current, size_t(std::max(n, 0))) == text) return;
  MENUITEMINFOW set{};
  set.cbSize = sizeof(set);
  set.fMask = MIIM_TYPE;
  set.fType = MFT_STRING;
  set.dwTypeData = text.data();
  set.cch = UINT(text.size());
  if (!SetMenuItemInfoW(menu, UINT(pos), TRUE, &set)) RaiseLastOSError();
  // Only the bar of a main menu needs a redraw, and only for its top-level items.
  if (auto* mm = dynamic_cast<TMainMenu*>(GetParentMenu()); mm && mm->WindowHandle() && !parent->Parent())
    DrawMenuBar(mm->WindowHandle());
}

void TUcMenuItem::ActionChange(TBasicAction* sender, bool checkDefaults) {
  // Only actions offering IWideCustomAction supply wide texts; the library's own handling below
  // follows in every case.
  if (sender && sender->Is<TCustomAction>() && Supports<IWideCustomAction>(sender)) {
    // With checkDefaults, only a caption or hint that is still empty is taken from the action.
    if (!checkDefaults || Caption().empty()) SetCaption(GetActionCaption(sender));
    if (!checkDefaults || Hint().empty()) SetHint(GetActionHint(sender));
  }
  TMenuItem::ActionChange(sender, checkDefaults);
}

void TUcMenuItem::DefineProperties(TFiler& filer) {
  TMenuItem::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}

WideString WideGetMenuItemHint(TMenuItem* item) {
  // Plain items have only an ANSI hint, which is widened.
  if (auto* wide = dynamic_cast<TUcMenuItem*>(item)) return wide->Hint();
  return ToWide(item->Hint());
}

void RewriteFirstItemString(TMenu* menu) {
  // A Middle East system rebuilds the first item of a menu on its own
  // (reading order): its wide string is written again.
  if (!menu || GetSystemMetrics(SM_MIDEASTENABLED) == 0) return;
  // Only the first visible item is considered; when it is not a wide item nothing is rewritten.
  TMenuItem* items = menu->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    if (!item->Visible()) continue;
    if (auto* wide = dynamic_cast<TUcMenuItem*>(item)) wide->UpdateMenuString();
    return;
  }
}

void UpdateWideMenuStrings(TMenuItem* root) {
  // Each child's subtree is rewritten before the child itself, from the last child to the first.
  for (int i = root->Count() - 1; i >= 0; --i) {
    TMenuItem* child = root->Items(i);
    UpdateWideMenuStrings(child);
    if (auto* wide = dynamic_cast<TUcMenuItem*>(child)) wide->UpdateMenuString();
  }
}

// ================================================================ owner drawing

namespace {

// The major version of the running system (the drawing details below
// changed with it).
DWORD SystemMajorVersion() {
  // Asked once and cached for the process; a failing query gives 0, which fails every ">= 5" test
  // below.
  static const DWORD major = [] {
    OSVERSIONINFOW info;
    return GetVersionExW(&info) ? info.dwMajorVersion : DWORD(0);
  }();
  return major;
}

// Sets the item's ANSI caption and shortcut without the item announcing a
// change, and puts them back when it goes (also on exceptions).
class TQuietAnsiTexts {
 public:
  // Saves the item's current ANSI caption and shortcut, then sets the given ones; the destructor
  // puts the saved ones back.
  TQuietAnsiTexts(TMenuItem* item, bool& ignore, const AnsiString& caption, TShortCut shortCut)
      : item_(item), ignore_(ignore), caption_(item->TMenuItem::Caption()), shortCut_(item->ShortCut()) {
    Set(caption, shortCut);
  }
  ~TQuietAnsiTexts() {
    // Runs during unwinding as well, so errors from restoring are swallowed.
    try {
      Set(caption_, shortCut_);
    } catch (...) {
    }
  }

 private:
  void Set(const AnsiString& caption, TShortCut shortCut) {
    ignore_ = true;
    // ignore_ is the item's ignoreMenuChanged_; it is cleared even when a setter throws, so later
    // menu changes are not suppressed.
    rtl::ScopeExit done([&] { ignore_ = false; });
    item_->TMenuItem::SetCaption(caption);
    item_->SetShortCut(shortCut);
  }
  TMenuItem* item_;
  bool& ignore_;
  AnsiString caption_;
  TShortCut shortCut_;
};

}  // namespace

void TUcMenuItem::DrawWideMenuText(TCanvas* canvas, const WideString& text, RECT& rect, bool selected, UINT flags) {
  if (!UnicodePlatform) {
    // The ANSI platform draws the narrowed text as it is, without state colours.
    AnsiString ansi = ToAnsi(text);
    DrawTextA(canvas->Handle(), ansi.c_str(), int(ansi.size()), &rect, flags);
    return;
  }
  TMenu* menu = GetParentMenu();
  // Right-to-left menus align and read the text from the right.
  if (menu && menu->IsRightToLeft()) flags |= DT_RIGHT | DT_RTLREADING;
  WideString shown = text;
  // When measuring, an empty text or a lone "&" (only a prefix mark) gets a space, so the measure
  // covers a character cell.
  if ((flags & DT_CALCRECT) && (shown.empty() || shown == u"&")) shown += u" ";
  canvas->Brush()->SetStyle(bsClear);
  TFont* font = canvas->Font();
  if (Default()) font->SetStyle(font->Style() + TFontStyles{fsBold});
  // Measuring an empty text makes the canvas select its font, bold or not, into the handle before
  // the raw GDI calls below.
  CanvasWideTextSize(canvas, WideString());  // the canvas's font in its handle
  HDC dc = canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  if (!Enabled() && !(flags & DT_CALCRECT)) {
    // Disabled text is embossed: a highlight copy offset by one pixel down and right, then the
    // shadow colour on top; selected items leave out the highlight copy.
    if (!selected) {
      RECT shadow = rect;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawTextW(dc, shown.c_str(), int(shown.size()), &shadow, flags);
    }
    // When the selection colour equals the shadow colour, disabled text on a selected item would
    // vanish, so it is drawn in the highlight colour.
    bool highlightIsShadow = ColorToRGB(clHighlight) == ColorToRGB(clBtnShadow);
    SetTextColor(dc, ColorToRGB(selected && highlightIsShadow ? clBtnHighlight : clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(font->Color()));
  }
  DrawTextW(dc, shown.c_str(), int(shown.size()), &rect, flags);
}

void TUcMenuItem::AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel) {
  TMenu* menu = GetParentMenu();
  // Menus drawn through the owner's own events are left wholly to the library.
  bool ownEvent = menu && (menu->OwnerDraw() || menu->Images()) && (OnAdvancedDrawItem || OnDrawItem);
  if (!UnicodePlatform || IsLine() || ownEvent) {
    TMenuItem::AdvancedDrawItem(canvas, rect, state, topLevel);
    return;
  }
  WideString caption = Caption();
  TShortCut shortCut = ShortCut();
  {
    // Background, check mark and glyph without the ANSI texts.
    TQuietAnsiTexts quiet(this, ignoreMenuChanged_, AnsiString(), 0);
    TMenuItem::AdvancedDrawItem(canvas, rect, state, topLevel);
  }
  bool selected = state.Contains(odSelected);
  UINT flags = PopupAlignmentFlags(menu) | DT_SINGLELINE | DT_EXPANDTABS;
  // DT_HIDEPREFIX is added from major version 5 on, when the state asks for no accelerator marks.
  if (SystemMajorVersion() >= 5 && state.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
  if (state.Contains(odDefault)) canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{fsBold});
  RECT text = TextRect(rect, topLevel);
  if (topLevel) {
    TCustomImageList* images = menu ? menu->Images() : nullptr;
    // On the bar, a glyph moves the text right by the image width plus 2 pixels.
    if (images && ImageIndex() >= 0) text.left += images->Width() + 2;
    flags = (flags & ~UINT(DT_RIGHT)) | DT_CENTER;
  }
  // The text is centred vertically in the item.
  RECT calc = text;
  DrawWideMenuText(canvas, caption, calc, selected, flags | DT_CALCRECT | DT_NOCLIP);
  int height = calc.bottom - calc.top;
  // The measured height is centred in the item: for a rect from 0 to 20 and a height of 16, the
  // text runs from 2 to 18.
  text.top = rect.top + ((rect.bottom - rect.top) - height) / 2;
  text.bottom = text.top + height;
  bool oldStyleBar = SystemMajorVersion() >= 5 && !PlatformIsXP;
  // When PlatformIsXP is false from major version 5 on, a selected bar item's text moves one pixel
  // right.
  if (selected && topLevel && oldStyleBar) OffsetRect(&text, 1, 0);
  if (selected && !(topLevel && oldStyleBar)) canvas->Brush()->SetColor(clHighlight);
  DrawWideMenuText(canvas, caption, text, selected, flags);
  if (shortCut && !topLevel) {
    const WideString keys = ShortCutToWideText(shortCut);
    const UINT keyFlags = DT_RIGHT | DT_SINGLELINE | DT_EXPANDTABS;
    // The shortcut is right-aligned to end 10 pixels before the item's right edge.
    RECT sc{text.left, text.top, rect.right - 10, text.bottom};
    if (menu && menu->IsRightToLeft()) {
      // At the left: from 10 pixels in, as wide as the text.
      RECT calc{0, 0, 0, 0};
      DrawWideMenuText(canvas, keys, calc, selected, keyFlags | DT_CALCRECT | DT_NOCLIP);
      sc.left = rect.left + 10;
      // The measured width of the keys sets the right edge, so the text starts 10 pixels in.
      sc.right = sc.left + (calc.right - calc.left);
    }
    DrawWideMenuText(canvas, keys, sc, selected, keyFlags);
  }
}

void TUcMenuItem::MeasureItem(HDC dc, int& width, int& height) {
  if (!UnicodePlatform || IsLine()) {
    TMenuItem::MeasureItem(dc, width, height);
    return;
  }
  TMenuMeasureItemEvent own = OnMeasureItem;
  // The item's own handler is detached while the library measures the ANSI texts, restored even on
  // exceptions, and called last with the size adjusted for the wide texts.
  OnMeasureItem = TMenuMeasureItemEvent();
  {
    rtl::ScopeExit restore([&] { OnMeasureItem = own; });
    TMenuItem::MeasureItem(dc, width, height);
  }
  UINT flags = DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE | PopupAlignmentFlags(GetParentMenu());
  auto measure = [&](const WideString& text) {
    // Padded as in DrawWideMenuText, so measuring and drawing agree.
    WideString shown = text.empty() || text == u"&" ? text + u" " : text;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, shown.c_str(), int(shown.size()), &r, flags);
    return int(r.right - r.left);
  };
  // The class library measured the ANSI texts; the wide ones take the room.
  width += measure(Caption()) - measure(ToWide(TMenuItem::Caption()));
  if (ShortCut() && !IsTopLevel())
    width += measure(ShortCutToWideText(ShortCut())) - measure(ToWide(ShortCutToText(ShortCut())));
  if (OnMeasureItem) OnMeasureItem(this, dc, width, height);
}

// ================================================================ popup

namespace {
TUcPopupList* widePopupList = nullptr;
int menusInitCount = 0;
}  // namespace

void UcMenusInitialize() {
  // Only the first start makes the list, and not when WidePopupList already made one.
  if (menusInitCount++ == 0 && !widePopupList) widePopupList = new TUcPopupList();
}

void UcMenusFinalize() {
  // An end without a start does nothing; only the last of the counted ends frees the list.
  if (menusInitCount == 0 || --menusInitCount > 0) return;
  delete widePopupList;
  widePopupList = nullptr;
}

TUcPopupList* WidePopupList() {
  // Made on first use when the unit was not started; a later final UcMenusFinalize frees it too.
  if (!widePopupList) widePopupList = new TUcPopupList();
  return widePopupList;
}

void TUcPopupList::WndProc(TMessage& m) {
  if (m.Msg == WM_MENUSELECT) {
    // WM_MENUSELECT packs the item id and flags into wParam and the menu handle into lParam.
    UINT id = LOWORD(m.WParam), flags = HIWORD(m.WParam);
    HMENU menu = reinterpret_cast<HMENU>(m.LParam);
    TMenuItem* found = nullptr;
    for (int i = 0; i < Count() && !found; ++i) {
      if (flags & MF_POPUP) {
        // For an item opening a submenu the id is its position, so the submenu's handle is looked
        // up and the item is found by that handle.
        HMENU sub = menu ? GetSubMenu(menu, int(id)) : nullptr;
        if (sub) found = Menus(i)->FindItem(UINT(reinterpret_cast<UINT_PTR>(sub)), true);
      } else {
        found = Menus(i)->FindItem(id, false);
      }
    }
    if (found) {
      // A found item's long hint part becomes the application hint, and the message goes no
      // further, so the library cannot replace it with the ANSI hint.
      if (UcApplication) UcApplication->SetHint(LongHintPart(WideGetMenuItemHint(found)));
      return;
    }
    // No item was found: the wide hint is cleared and the library handles the message.
    if (UcApplication) UcApplication->SetHint(WideString());
    TPopupList::WndProc(m);
    return;
  }
  if (m.Msg == WM_ENTERMENULOOP) {
    if (replaced_) PopupList = replaced_;
    // The first item of each tracked menu is rewritten as its loop begins, for Middle East
    // systems.
    for (int i = 0; i < Count(); ++i) RewriteFirstItemString(Menus(i));
  }
  TPopupList::WndProc(m);
}

TUcPopupMenu::TUcPopupMenu(TComponent* owner) : TPopupMenu(owner) {
  // From the class library's popup list to the wide one.
  if (PopupList) PopupList->Remove(this);
  WidePopupList()->Add(this);
}

TUcPopupMenu::~TUcPopupMenu() {
  // A menu outliving the unit's end has no list to leave.
  if (widePopupList) widePopupList->Remove(this);
}

void TUcPopupMenu::Popup(int x, int y) {
  // The platform menu is made (with ANSI strings) before it shows; the
  // wide strings replace them.
  Handle();
  UpdateWideMenuStrings(Items());
  TPopupList* saved = PopupList;
  PopupList = WidePopupList();
  WidePopupList()->SetReplacedList(saved);
  // The global list and the replaced one are put back even when Popup throws.
  rtl::ScopeExit restore([&] {
    PopupList = saved;
    WidePopupList()->SetReplacedList(nullptr);
  });
  TPopupMenu::Popup(x, y);
}

void TUcPopupMenu::MenuChanged(TMenuItem* source, bool rebuild) {
  TPopupMenu::MenuChanged(source, rebuild);
  // Only a menu whose platform handle exists has strings to rewrite.
  if (handle_) UpdateWideMenuStrings(Items());
}

// ================================================================ action link

namespace {

// The class library's link, with the wide texts compared as well; captions
// differing only in accelerator marks or case still count as the action's.
class TUcMenuActionLink : public TMenuActionLink {
  TESS_CLASS(TUcMenuActionLink, TMenuActionLink)
 public:
  using TMenuActionLink::TMenuActionLink;
  bool IsCaptionLinked() const override {
    // Linked only when the library finds it linked and the wide captions match apart from
    // accelerator marks and case.
    return TMenuActionLink::IsCaptionLinked() &&
           SameWideCaption(static_cast<TUcMenuItem*>(Item())->Caption(), GetActionCaption(action_));
  }
  bool IsHintLinked() const override {
    // The wide hints must match exactly, case included.
    return TMenuActionLink::IsHintLinked() && static_cast<TUcMenuItem*>(Item())->Hint() == GetActionHint(action_);
  }
};

}  // namespace

TMenuActionLink* TUcMenuItem::NewActionLink() { return new TUcMenuActionLink(this); }

// Without an action link the texts are always stored.
bool TUcMenuItem::IsCaptionStored() const { return !ActionLink() || !ActionLink()->IsCaptionLinked(); }

bool TUcMenuItem::IsHintStored() const { return !ActionLink() || !ActionLink()->IsHintLinked(); }
