// Which painter each child control of a skinned window gets. The rules are
// tables walked top to bottom; the first row that matches decides.
#include <algorithm>
#include <functional>
#include <vector>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "classlib/TypInfo.h"
#include "platform/controls/controls.h"
#include "platform/rtl/sysutils.h"
#include "skin/VeneerSubClass.h"

namespace {

// True when the control's class or one of its ancestors carries the name.
bool IsA(const TObject* o, const char* name) {
  for (TClass c = o->ClassType(); c; c = c->Parent)
    if (rtl::SameText(c->Name, name)) return true;
  return false;
}

// A painter kind is enabled only when the skin data's SkinControls set contains that control type.
// Most attach paths below test this before creating a painter.
bool Gate(TSkinData* d, TSkinControlType t) { return d->SkinControls.Contains(t); }

// Reads the window's GWL_STYLE bits, which are used below to test scroll-bar, child and
// button-type styles.
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }

}  // namespace

// Creates painter P for a class-library control and hooks it with InitControl. Callers here mostly
// discard the returned pointer.
template <class P>
P* TSkinChildren::AttachTo(TWinControl* Control, bool SetColour) {
  auto* p = new P(Control);
  p->InitControl(Painters, Data, SetColour, FormValue);
  return p;
}

// Same as AttachTo, but for a bare window with no class-library object. P is built with nullptr,
// and InitHwnd takes the skin data before the painter list, the reverse of InitControl's order.
template <class P>
P* TSkinChildren::AttachHwnd(HWND Window) {
  auto* p = new P(nullptr);
  p->InitHwnd(Window, Data, Painters, FormValue);
  return p;
}

// Counts a control as painted when the painter list already holds it, or when the control answers
// SM_ISSKINNED with 1. Every path below checks this so a control never gets a second painter.
bool TSkinChildren::Painted(TControl* Control) const {
  if (Painters->FindControl(Control)) return true;
  return Control->Perform(SM_ISSKINNED, 0, 0) == 1;
}

// Copies the children into a vector before any of them is skinned, so the loop does not index
// Controls() while SkinVclControls runs. Each child is skinned with this control as its parent.
void TSkinChildren::WalkChildren(TWinControl* Control) {
  std::vector<TControl*> children;
  for (int i = 0; i < Control->ControlCount(); ++i) children.push_back(Control->Controls(i));
  for (TControl* c : children) SkinVclControls(c, Control);
}

// Skins a whole form in three passes. First it purges finished painters and records the form in
// SkinnedForm, which is handed to OnSkinControl. Then it skins every owned control and popup menu.
// Last, it sweeps the tab order for windowed controls still unpainted.
void TSkinChildren::SkinVclChildren(TWinControl* Form) {
  Painters->PurgeFinished();
  SkinnedForm = Form;
  std::vector<TComponent*> components;
  for (int i = 0; i < Form->ComponentCount(); ++i) components.push_back(Form->Components(i));
  for (TComponent* c : components)
    if (auto* control = dynamic_cast<TControl*>(c)) SkinVclControls(control, control->Parent());
  // Popup menus are skinned only when the popup-menu gate is on and a SkinMenu callback is set.
  // Forms of class TwwRichEditForm are skipped, and so is any menu whose Tag equals DisableTag.
  if (Gate(Data, xcPopupMenu) && SkinMenu && !Form->ClassNameIs("TwwRichEditForm"))
    for (TComponent* c : components)
      if (IsA(c, "TPopupMenu") && c->Tag() != Data->DisableTag) SkinMenu(c);
  // The tab-order pass picks up windowed controls that the component pass left alone. It only
  // takes controls that have a handle, are not disabled by tag and are not yet painted.
  TList order;
  Form->GetTabOrderList(&order);
  for (int i = 0; i < order.Count(); ++i) {
    auto* c = static_cast<TWinControl*>(order.Get(i));
    if (!c->HandleAllocated() || c->Tag() == Data->DisableTag || Painted(c)) continue;
    SkinVclControls(c, c->Parent());
  }
}

// Kind selects the image strip. Per the row comments, 1 is the radio strip and 2 the check strip;
// the TCX check-box classes pass 3. Kind is assigned before InitControl runs.
void TSkinChildren::AttachImage(TWinControl* Control, int Kind) {
  auto* p = new TSkinObjImage(Control);
  p->Kind = Kind;
  p->InitControl(Painters, Data, false, FormValue);
}

// Looks up "classname=kind" lines in the skin's third-party list, case-insensitively; the first
// line starting with the key wins. It returns false only when no line matches, which lets the
// built-in rows run. For example, "TMyGrid=Container" becomes key "tmygrid=", kind "container",
// and the grid's children get walked.
bool TSkinChildren::SkinThirdPartyControl(const AnsiString& ClassName, TControl* Control) {
  auto upper = [](TObject* o) { return rtl::UpperCase(o->ClassName()); };
  AnsiString key = rtl::LowerCase(ClassName) + "=";
  AnsiString line;
  TStrings* list = Data->Skin3rd();
  bool found = false;
  for (int i = 0; i < list->Count(); ++i) {
    AnsiString l = rtl::LowerCase(list->Get(i));
    if (l.rfind(key, 0) == 0) {
      line = l;
      found = true;
      break;
    }
  }
  if (!found) return false;
  // The kind is the text after the first '=', up to 50 characters. A kind of "nil" claims the
  // control but attaches no painter.
  AnsiString kind = line.substr(line.find('=') + 1, 50);
  if (kind == "nil") return true;
  auto* win = dynamic_cast<TWinControl*>(Control);
  // The null pointer argument only carries the painter type P. A painter is attached only to a
  // windowed control whose gate is on; otherwise the lambda returns null.
  auto attach = [&](auto* tag, TSkinControlType gate, bool setColour) {
    using P = std::remove_pointer_t<decltype(tag)>;
    if (win && Gate(Data, gate)) return static_cast<TSkinControl*>(AttachTo<P>(win, setColour));
    return static_cast<TSkinControl*>(nullptr);
  };
  if (kind == "combobox") {
    attach(static_cast<TSkinComBox*>(nullptr), xcCombo, false);
  } else if (kind == "comboboxex") {
    // Extended switches the combo painter's Paint to a plain two-line frame and the ComboxArrow
    // image, instead of the SunkEdge and ComboButton images.
    if (win && Gate(Data, xcCombo)) {
      auto* p = new TSkinComBox(win);
      p->Extended = true;
      p->InitControl(Painters, Data, false, FormValue);
    }
  } else if (kind == "edit") {
    // The edit painter is attached only when the window and client rectangles differ in width or
    // height. A 100×21 window with a 96×17 client qualifies; a borderless one does not. This
    // mirrors the early return in TSkinEdit::Paint.
    if (win && Gate(Data, xcEdit)) {
      RECT wr, cr;
      GetWindowRect(win->Handle(), &wr);
      GetClientRect(win->Handle(), &cr);
      if (wr.right - wr.left != cr.right || wr.bottom - wr.top != cr.bottom) AttachTo<TSkinEdit>(win, false);
    }
  } else if (kind == "radiobutton") {
    attach(static_cast<TSkinRadioButton*>(nullptr), xcRadioButton, true);
  } else if (kind == "panel") {
    if (win && Gate(Data, xcPanel)) {
      // The control's published Transparent property is set to True before the box painter is
      // attached with its own Transparent flag.
      SetPropByName(win, "Transparent", "True");
      auto* p = new TSkinBox(win);
      p->Transparent = true;
      p->InitControl(Painters, Data, true, FormValue);
    }
  } else if (kind == "trackbar") {
    // Track bars from the list are gated by the button gate, not by xcTrackBar as in the built-in
    // rows.
    if (win && Gate(Data, xcButton)) {
      SetPropByName(win, "Transparent", "True");
      AttachTo<TSkinTrackBar>(win, true);
    }
  } else if (kind == "button") {
    attach(static_cast<TSkinButton*>(nullptr), xcButton, true);
  } else if (kind == "bitbtn") {
    if (win && Gate(Data, xcButton)) {
      // Only a "tcxbutton=" line whose Kind property reads cxbkDropDownButton gets the menu-button
      // painter. Every other bitbtn gets the bit-button painter.
      if (line.rfind("tcxbutton=", 0) == 0 && GetPropText(win, "Kind") == "cxbkDropDownButton")
        AttachTo<TSkinMenuButton>(win, true);
      else
        AttachTo<TSkinBitButton>(win, true);
    }
  } else if (kind == "pngbitbtn") {
    if (win && Gate(Data, xcButton)) {
      auto* p = new TSkinBitButton(win);
      // GlyphProperty names the published property the painter reads its glyph from.
      p->GlyphProperty = "PngImage";
      p->InitControl(Painters, Data, true, FormValue);
    }
  } else if (kind == "pngspeedbutton" || kind == "speedbutton") {
    // Speed buttons are graphic controls without a window, so this branch requires win to be null
    // and hooks the painter with InitGraphicControl. "speedbutton" is gated by xcSpeedButton,
    // "pngspeedbutton" by xcButton.
    if (!win && Gate(Data, kind == "speedbutton" ? xcSpeedButton : xcButton)) {
      auto* p = new TSkinSpeedButton(Control);
      if (kind == "pngspeedbutton") p->GlyphProperty = "PngImage";
      p->InitGraphicControl(Painters, Data, FormValue);
    }
  } else if (kind == "menubtn") {
    attach(static_cast<TSkinMenuButton*>(nullptr), xcButton, true);
  } else if (kind == "tab") {
    attach(static_cast<TSkinTab*>(nullptr), xcTab, true);
  } else if (kind == "advpagecontrol") {
    attach(static_cast<TSkinAdvPage*>(nullptr), xcTab, true);
  } else if (kind == "datetimepicker") {
    attach(static_cast<TSkinDateTime*>(nullptr), xcCombo, false);
  } else if (kind == "mediaplayer") {
    attach(static_cast<TSkinMP*>(nullptr), xcButton, false);
  } else if (kind == "progress") {
    attach(static_cast<TSkinProgress*>(nullptr), xcProgress, false);
  } else if (kind == "scrollbar") {
    if (win && Gate(Data, xcScrollbar)) {
      // The container's children are skinned first; the scroll-bar painter is then attached to the
      // container itself.
      WalkChildren(win);
      AttachTo<TSkinScrollbar>(win, false);
    }
  } else if (kind == "singlescrollbar" || kind == "embedscrollbar") {
    attach(static_cast<TSkinScrollbar*>(nullptr), xcScrollbar, false);
  } else if (kind == "container") {
    if (win) WalkChildren(win);
  } else if (kind == "groupbox") {
    attach(static_cast<TSkinGroupBox*>(nullptr), xcGroupBox, true);
  } else if (kind == "radiogroup" || kind == "checkgroup") {
    bool radio = kind == "radiogroup";
    // A radio group needs only the radio gate for its buttons, while a check group needs both the
    // panel and radio gates. Child classes containing "TRZ" get the image painter (1 = radio
    // strip, 2 = check strip). The group box is attached afterwards under its own gate, whether or
    // not the buttons were skinned.
    bool buttonsOn = radio ? Gate(Data, xcRadioButton) : (Gate(Data, xcPanel) && Gate(Data, xcRadioButton));
    if (win && buttonsOn) {
      for (int i = 0; i < win->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(win->Controls(i));
        if (!child || Painted(child)) continue;
        bool rz = upper(child).find("TRZ") != AnsiString::npos;
        if (rz) AttachImage(child, radio ? 1 : 2);
        else if (radio) AttachTo<TSkinRadioButton>(child, true);
        else AttachTo<TSkinCheckBox>(child, true);
      }
    }
    attach(static_cast<TSkinGroupBox*>(nullptr), xcGroupBox, true);
  } else if (kind == "checkbox") {
    attach(static_cast<TSkinCheckBox*>(nullptr), xcCheckBox, true);
  }
  // A kind whose gate is off, or one without a painter here, still claims the control.
  return true;
}

// Picks a painter for one control, in this order: the disable tag, parentless or already painted
// controls, the OnSkinControl callback, the third-party list, three excluded class names, and
// finally the rows table.
void TSkinChildren::SkinVclControls(TControl* Control, TWinControl* Parent) {
  if (!Control) return;
  auto* win = dynamic_cast<TWinControl*>(Control);
  // For a disabled radio or check group (found by substring of the lowercased class name),
  // DisableTag is copied to its children. The tab-order pass and the tag test here then skip those
  // children as well.
  if (Control->Tag() == Data->DisableTag) {
    AnsiString cls = rtl::LowerCase(Control->ClassName());
    if (win && (cls.find("radiogroup") != AnsiString::npos || cls.find("checkgroup") != AnsiString::npos))
      for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->SetTag(Data->DisableTag);
    return;
  }
  // A parentless or already painted control gets no painter; only its popup menu is skinned.
  if (!Control->Parent() || Painted(Control)) {
    if (SkinMenu && Control->PopupMenu()) SkinMenu(Control->PopupMenu());
    return;
  }
  // Forces a window handle before any row runs, because some tests and painters read the handle,
  // such as the scroll-style test and the DC edit's AttachHwnd.
  if (win) win->HandleNeeded();
  AnsiString upper = rtl::UpperCase(Control->ClassName());
  // The callback may return a painter in chosen. A TSkinSpeedButton is hooked as a graphic control
  // and anything else with InitControl; panels also get their children walked. A null or
  // non-TSkinControl result falls through to the lists below.
  if (Data->OnSkinControl) {
    TComponent* chosen = nullptr;
    Data->OnSkinControl(Painters ? static_cast<TObject*>(Data) : nullptr, Data, SkinnedForm, Control, upper, chosen);
    if (auto* p = dynamic_cast<TSkinControl*>(chosen)) {
      if (auto* sb = dynamic_cast<TSkinSpeedButton*>(p)) sb->InitGraphicControl(Painters, Data, FormValue);
      else p->InitControl(Painters, Data, true, FormValue);
      if (win && IsA(Control, "TCustomPanel")) WalkChildren(win);
      return;
    }
  }
  if (SkinThirdPartyControl(Control->ClassName(), Control)) return;
  if (upper == "TDBCOMBOBOXEH" || upper == "TFRDESIGNERPAGE" || upper == "TFRPBOX") return;

  // The first row whose test passes decides the control's fate. If that row's gate is off, the
  // control gets nothing, and later rows are not tried.
  struct Row {
    std::function<bool()> test;
    int gate;  // a TSkinControlType, or -1 for none
    std::function<void()> act;
  };
  // The tab rows match only when the skin has a Tabs image; otherwise tab controls fall through to
  // later rows.
  bool tabImages = HasImage(Data->Object("Tabs"));
  // named matches the upper-cased class name exactly against each listed name, which the closure
  // copies. isA builds an ancestor test instead.
  auto named = [&](std::initializer_list<const char*> names) {
    return [&, names] {
      for (const char* n : names)
        if (upper == n) return true;
      return false;
    };
  };
  auto isA = [&](const char* name) { return [&, name] { return IsA(Control, name); }; };
  const std::vector<Row> rows = {
      {[&] { return tabImages && IsA(Control, "TCustomTabControl") && !IsA(Control, "TPageControl"); }, xcTab,
       [&] { AttachTo<TSkinTab>(win, true); }},
      {[&] { return tabImages && IsA(Control, "TPageControl"); }, xcTab,
       [&] {
         // Page controls in any style other than tsTabs get the tab-button painter.
         if (GetPropText(win, "Style") != "tsTabs") AttachTo<TSkinTabBtn>(win, true);
         else AttachTo<TSkinTab>(win, true);
       }},
      {[&] { return FrameSkinned && IsA(Control, "TToolButton"); }, -1,
       [&] {
         // Tool buttons are taken only when FrameSkinned is set. They get no painter; only their
         // DropdownMenu, when it is a component, is passed to SkinMenu.
         if (SkinMenu) {
           if (auto* menu = dynamic_cast<TComponent*>(GetObjectPropByName(Control, "DropdownMenu"))) SkinMenu(menu);
         }
       }},
      {[&] { return tabImages && upper == "TTABSET"; }, xcTab, [&] { AttachTo<TSkinTab31>(win, true); }},
      {isA("TTabSheet"), xcTab, [&] { AttachTo<TSkinTabSheet>(win, true); }},
      {[&] { return tabImages && upper == "TTABBEDNOTEBOOK"; }, xcTab, [&] { AttachTo<TSkinTab>(win, true); }},
      {named({"TMVCPANEL"}), -1, [&] { WalkChildren(win); }},
      // Radio buttons are check boxes of the class library, but take the radio strip.
      {[&] { return IsA(Control, "TCustomCheckBox") && !IsA(Control, "TRadioButton"); }, xcCheckBox,
       [&] { AttachTo<TSkinCheckBox>(win, true); }},
      {isA("TTrackBar"), xcTrackBar, [&] { AttachTo<TSkinTrackBar>(win, true); }},
      {named({"TUPDOWN", "TSPINBUTTON"}), xcSpin, [&] { AttachTo<TSkinUpDown>(win, true); }},
      {named({"TMEDIAPLAYER"}), xcButton, [&] { AttachTo<TSkinMP>(win, false); }},
      {named({"TDBNAVIGATOR"}), xcPanel,
       [&] {
         AttachTo<TSkinBox>(win, true);
         WalkChildren(win);
       }},
      // Check boxes take the check strip (kind 2), radio buttons the radio strip (kind 1).
      {named({"TRZDBCHECKBOX", "TRZCHECKBOX"}), xcCheckBox, [&] { AttachImage(win, 2); }},
      {named({"TRZRADIOBUTTON", "TRZDBRADIOBUTTON"}), xcRadioButton, [&] { AttachImage(win, 1); }},
      {named({"TCXDBCHECKBOX", "TCXCHECKBOX"}), xcCheckBox, [&] { AttachImage(win, 3); }},
      {[&] { return IsA(Control, "TCustomGroupBox") || IsA(Control, "TCustomRadioGroup"); }, xcPanel,
       [&] {
         WalkChildren(win);
         AttachTo<TSkinGroupBox>(win, true);
       }},
      {isA("TRadioButton"), xcRadioButton, [&] { AttachTo<TSkinRadioButton>(win, true); }},
      {[&] { return upper == "TUCCOMBOBOX" || IsA(Control, "TCustomComboBox"); }, xcCombo,
       [&] { AttachTo<TSkinComBox>(win, false); }},
      {named({"TRICHEDIT", "TWWDBRICHEDIT", "TDXDBMEMO"}), xcScrollbar, [&] { AttachTo<TSkinScrollbar>(win, false); }},
      {isA("TSpeedButton"), xcSpeedButton,
       [&] { (new TSkinSpeedButton(Control))->InitGraphicControl(Painters, Data, FormValue); }},
      {isA("TCustomPanel"), xcPanel,
       [&] {
         WalkChildren(win);
         AttachTo<TSkinBox>(win, true);
       }},
      {named({"TDXTREELIST", "TDXDBTREELIST", "TDXDBGRID"}), xcScrollbar,
       [&] { AttachTo<TSkinScrollbar>(win, false); }},
      {isA("TCustomListView"), xcScrollbar,
       [&] { (new TSkinListView(win))->InitScrollControl(win, Data, Painters, FormValue); }},
      {isA("TCustomMemo"), xcScrollbar, [&] { AttachTo<TSkinScrollbar>(win, false); }},
      // Scroll-bar controls, status bars and progress bars: the class
      // library's own controls, which would otherwise keep the classic look.
      {isA("TScrollBar"), xcScrollbar, [&] { AttachTo<TSkinScControl>(win, false); }},
      {isA("TStatusBar"), xcStatusBar, [&] { AttachTo<TSkinStatusBar>(win, false); }},
      {isA("TProgressBar"), xcProgress, [&] { AttachTo<TSkinProgress>(win, false); }},
      {[&] {
         // Any windowed control with WS_VSCROLL or WS_HSCROLL gets the scroll-bar painter. This
         // row sits before the button and edit rows, so an edit with a scroll style takes this
         // painter rather than the edit painter.
         if (!win) return false;
         if (StyleOf(win->Handle()) & (WS_VSCROLL | WS_HSCROLL)) return true;
         return IsA(Control, "TCustomListBox") || IsA(Control, "TMemo") || IsA(Control, "TCustomTreeView");
       },
       xcScrollbar, [&] { AttachTo<TSkinScrollbar>(win, false); }},
      // A bit button keeps its glyph: it gets the glyph-drawing button painter.
      {isA("TBitBtn"), xcBitBtn, [&] { AttachTo<TSkinBitButton>(win, true); }},
      {isA("TButton"), xcButton, [&] { AttachTo<TSkinButton>(win, true); }},
      {isA("TCustomEdit"), xcEdit, [&] { AttachTo<TSkinEdit>(win, false); }},
      {[&] { return upper == "TDCEDIT" || upper == "TDCDBEDIT"; }, -1,
       [&] {
         // NumButtons picks the painter: 1 gives the combo painter by object, 0 gives the edit
         // painter by handle, and any other count gets none. The gates are checked here rather
         // than in the row.
         int64_t buttons = GetOrdPropByName(win, "NumButtons");
         if (buttons == 1 && Gate(Data, xcCombo)) AttachTo<TSkinComBox>(win, false);
         else if (buttons == 0 && Gate(Data, xcEdit)) AttachHwnd<TSkinEdit>(win->Handle());
       }},
      {[&] { return IsA(Control, "TCustomForm"); }, xcPanel,
       [&] {
         // A form nested as a control gets a box painter, and then each component it owns is
         // skinned.
         AttachTo<TSkinBox>(win, true);
         for (int i = 0; i < win->ComponentCount(); ++i)
           if (auto* c = dynamic_cast<TControl*>(win->Components(i))) SkinVclControls(c, c->Parent());
       }},
  };
  // Controls without a window pass only when they are speed buttons or tool buttons, because every
  // other action dereferences win. A matching row always ends the search, whether or not it
  // attached anything.
  for (const Row& row : rows) {
    if (!row.test()) continue;
    if (row.gate >= 0 && !Gate(Data, TSkinControlType(row.gate))) return;
    if (!win && !IsA(Control, "TSpeedButton") && !IsA(Control, "TToolButton")) return;
    row.act();
    return;
  }
}

// Collects the direct children (the top child, then its GW_HWNDNEXT siblings) before skinning any.
// Only windows with WS_CHILD that the painter list does not yet know are skinned.
void TSkinChildren::SkinChildWindows(HWND Window) {
  std::vector<HWND> children;
  for (HWND c = GetTopWindow(Window); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children)
    if ((StyleOf(c) & WS_CHILD) && !Painters->FindWindow(c)) SkinChildWindowsByClass(c);
}

void TSkinChildren::SkinChildWindowsByClass(HWND Window) {
  AnsiString cls = LowerClassName(Window);
  DWORD style = StyleOf(Window);
  // BS_TYPEMASK isolates the button type. Group boxes, bitmap buttons and owner-drawn buttons are
  // left unskinned.
  DWORD type = style & BS_TYPEMASK;
  auto gateOn = [&](TSkinControlType t) { return Gate(Data, t); };
  if (cls == "button") {
    if (type == BS_GROUPBOX || (style & BS_BITMAP) || type == BS_OWNERDRAW) return;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON) {
      if (gateOn(xcButton)) AttachHwnd<TSkinButton>(Window);
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      if (gateOn(xcRadioButton)) AttachHwnd<TSkinRadioButton>(Window);
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
      if (gateOn(xcCheckBox)) AttachHwnd<TSkinCheckBox>(Window);
    }
    return;
  }
  if (cls == "combobox") {
    // The low two style bits give the combo type; simple combos get no painter here.
    if ((style & 3) != CBS_SIMPLE && gateOn(xcCombo)) AttachHwnd<TSkinComBox>(Window);
    return;
  }
  if (cls == "comboboxex32") {
    // A ComboBoxEx32 is skinned only when it already has a child window.
    if (GetWindow(Window, GW_CHILD) && gateOn(xcCombo)) AttachHwnd<TSkinComBox>(Window);
    return;
  }
  if (cls == "scrollbar") {
    // Only size boxes and grips are blocks of the face colour; real bars
    // keep their own drawing.
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) AttachHwnd<TSkinSizer>(Window);
    return;
  }
  if (cls == "systreeview32") return;
  if (cls == "#32770") {
    // Unless style bit 0x10000 is set, the dialog's children are skinned first, then the dialog
    // itself gets a box painter.
    if (!(style & 0x10000)) {
      SkinChildWindows(Window);
      AttachHwnd<TSkinBoxH>(Window);
    }
    return;
  }
  if (cls == "tpanel" || cls == "tucpanel.unicodeclass" || cls == "tucsilentpaintpanel.unicodeclass" ||
      cls == "tsilentpaintpanel") {
    // Panels take the skin's button-face colour. Silent-paint panels keep their children
    // unskinned.
    if (cls != "tsilentpaintpanel") SkinChildWindows(Window);
    if (TWinControl* c = FindControl(Window)) c->SetColor(TColor(Data->Colour(scButtonFace)));
    return;
  }
  if (cls == "tcheckbox") {
    if (gateOn(xcCheckBox)) AttachHwnd<TSkinCheckBox>(Window);
  } else if (cls == "tcombobox") {
    if (gateOn(xcCombo)) AttachHwnd<TSkinComBox>(Window);
  } else if (cls == "tbutton") {
    if (gateOn(xcButton)) AttachHwnd<TSkinButton>(Window);
  } else if (cls == "tprogressbar") {
    // Progress bars and toolbars get painters here without any gate check.
    AttachHwnd<TSkinProgress>(Window);
  } else if (cls == "systabcontrol32") {
    // Tab controls are skipped when style bit 0x2000 is set.
    if (!(style & 0x2000) && gateOn(xcTab)) AttachHwnd<TSkinTab>(Window);
  } else if (cls == "toolbarwindow32") {
    AttachHwnd<TSkinBoxH>(Window);
  } else if (cls == "edit") {
    if (gateOn(xcEdit)) AttachHwnd<TSkinEdit>(Window);
  }
}
