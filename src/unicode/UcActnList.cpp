/*
 * Keeps wide captions and hints for actions with IWideCustomAction in a TCustomActionHelper that
 * the action owns, and gives wide controls action links that show those texts. Setting a wide text
 * records the old value and the new ANSI form in the helper's Side, then hands the value to
 * SetSyncedWideString, whose callback sets the ANSI text on the action. While that runs, the
 * action's links are told of the change. They call NewActionCaption or NewActionHint, which return
 * the wide text being set rather than the announced ANSI text widened. The action classes publish
 * the wide texts and let Assign copy them from actions or controls.
 */
#include "unicode/UcActnList.h"

#include "classlib/Buttons.h"
#include "classlib/StdCtrls.h"
#include "unicode/UcControls.h"
#include "platform/rtl/scope.h"

namespace {
// Both conversions go through the default code page.
AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }
}  // namespace

// ================================================================ helper

TCustomActionHelper::TCustomActionHelper(TComponent* owner)
    : TComponent(owner), action_(dynamic_cast<TCustomAction*>(owner)) {}

// During a set, while the action does not yet hold the new ANSI text, readers see the text from
// before the set. Otherwise, the stored wide text and the action's current ANSI text go to
// GetSyncedWideString.
WideString TCustomActionHelper::Get(Side& side, const AnsiString& ansi) {
  if (side.setting && ansi != side.newAnsi) return side.previous;
  return GetSyncedWideString(side.wide, ansi);
}

void TCustomActionHelper::Set(Side& side, const WideString& value, const AnsiString& ansi,
                              const std::function<void(const AnsiString&)>& setAnsi) {
  // previous is taken before setting is raised, because from then on Get may answer with previous
  // itself.
  side.previous = Get(side, ansi);
  side.newAnsi = ToAnsi(value);
  side.setting = true;
  // setting is lowered on every way out, also when the ANSI setter throws.
  rtl::ScopeExit done([&] { side.setting = false; });
  SetSyncedWideString(value, side.wide, ansi, [&](const AnsiString& a) {
    // The forced change through an empty text: the links must not take
    // the old wide text for it.
    if (a.empty() && !side.newAnsi.empty()) side.previous.clear();
    setAnsi(a);
  });
}

WideString TCustomActionHelper::Caption() { return Get(caption_, action_->Caption()); }
void TCustomActionHelper::SetCaption(const WideString& value) {
  Set(caption_, value, action_->Caption(), [this](const AnsiString& a) { action_->SetCaption(a); });
}
WideString TCustomActionHelper::Hint() { return Get(hint_, action_->Hint()); }
void TCustomActionHelper::SetHint(const WideString& value) {
  Set(hint_, value, action_->Hint(), [this](const AnsiString& a) { action_->SetHint(a); });
}
// For example, setting "Open" while the action still holds "Close" gives true. Once the action
// holds "Open" it is false, although setting is still raised.
bool TCustomActionHelper::SettingCaption() const { return caption_.setting && action_->Caption() != caption_.newAnsi; }
bool TCustomActionHelper::SettingHint() const { return hint_.setting && action_->Hint() != hint_.newAnsi; }

// Looks for the helper among the action's owned components and makes one on first use. The new
// helper has the action as owner, so later calls find the same helper.
TCustomActionHelper* ActionHelper(TBasicAction* action) {
  if (!action || !action->Is<TCustomAction>() || !Supports<IWideCustomAction>(action)) return nullptr;
  for (int i = 0; i < action->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TCustomActionHelper*>(action->Components(i))) return h;
  return new TCustomActionHelper(action);
}

WideString GetActionCaption(TBasicAction* action) {
  if (TCustomActionHelper* h = ActionHelper(action)) return h->Caption();
  auto* a = dynamic_cast<TCustomAction*>(action);
  // Without the wide interface, the ANSI caption is widened; a non-TCustomAction gives an empty
  // text.
  return a ? ToWide(a->Caption()) : WideString();
}

void SetActionCaption(TBasicAction* action, const WideString& value) {
  if (TCustomActionHelper* h = ActionHelper(action)) h->SetCaption(value);
  else if (auto* a = dynamic_cast<TCustomAction*>(action)) a->SetCaption(ToAnsi(value));
}

WideString GetActionHint(TBasicAction* action) {
  if (TCustomActionHelper* h = ActionHelper(action)) return h->Hint();
  auto* a = dynamic_cast<TCustomAction*>(action);
  return a ? ToWide(a->Hint()) : WideString();
}

void SetActionHint(TBasicAction* action, const WideString& value) {
  if (TCustomActionHelper* h = ActionHelper(action)) h->SetHint(value);
  else if (auto* a = dynamic_cast<TCustomAction*>(action)) a->SetHint(ToAnsi(value));
}

WideString NewActionCaption(TBasicAction* action, const WideString& announced) {
  TCustomActionHelper* h = ActionHelper(action);
  // During a set, the link must show the wide text being set, because the announced text is only
  // its ANSI form.
  return h && h->SettingCaption() ? h->NewCaption() : announced;
}

WideString NewActionHint(TBasicAction* action, const WideString& announced) {
  TCustomActionHelper* h = ActionHelper(action);
  return h && h->SettingHint() ? h->NewHint() : announced;
}

// ================================================================ links

namespace {

// A link counts as linked only when the inherited test holds and the control's wide text equals
// the action's wide text.
bool WideCaptionLinked(TControl* c, TBasicAction* a) { return GetWideControlText(c) == GetActionCaption(a); }
bool WideHintLinked(TControl* c, TBasicAction* a) { return GetWideControlHint(c) == GetActionHint(a); }

}  // namespace

// Defines the same four overrides for each link class. A new action text reaches the control only
// while linked, and it comes through NewActionCaption or NewActionHint.
#define UC_DEFINE_LINK(Link, Base)                                                                              \
  bool Link::IsCaptionLinked() const { return Base::IsCaptionLinked() && WideCaptionLinked(Control(), action_); } \
  bool Link::IsHintLinked() const { return Base::IsHintLinked() && WideHintLinked(Control(), action_); }          \
  void Link::SetCaption(const AnsiString& value) {                                                              \
    if (IsCaptionLinked()) SetWideControlText(Control(), NewActionCaption(action_, ToWide(value)));             \
  }                                                                                                             \
  void Link::SetHint(const AnsiString& value) {                                                                 \
    if (IsHintLinked()) SetWideControlHint(Control(), NewActionHint(action_, ToWide(value)));                   \
  }

UC_DEFINE_LINK(TUcControlActionLink, TControlActionLink)
UC_DEFINE_LINK(TUcWinControlActionLink, TWinControlActionLink)
UC_DEFINE_LINK(TUcButtonActionLink, TButtonActionLink)
UC_DEFINE_LINK(TUcSpeedButtonActionLink, TSpeedButtonActionLink)

#undef UC_DEFINE_LINK

TClass WideActionLinkClass(TControl* control, TClass inheritedClass) {
  // Button controls are tested before other windowed controls, so the more specific link class is
  // chosen.
  TClass chosen = control->Is<TSpeedButton>()      ? TUcSpeedButtonActionLink::StaticClass()
                  : control->Is<TButtonControl>() ? TUcButtonActionLink::StaticClass()
                  : control->Is<TWinControl>()    ? TUcWinControlActionLink::StaticClass()
                                                  : TUcControlActionLink::StaticClass();
  // For example, a button whose existing link class is TButtonActionLink gets TUcButtonActionLink,
  // whose Parent is that class. Any other mismatch raises.
  if (chosen->Parent != inheritedClass)
    throw EUcInternalError("UC Internal Error: the control's action link class is not the wide link's parent.");
  return chosen;
}

TControlActionLink* NewWideActionLink(TControl* control, TControlActionLink* inheritedLink) {
  // A null link is treated as the base TControlActionLink. The old link is deleted once its class
  // is read, so the caller must not use it afterwards.
  TClass inheritedClass = inheritedLink ? inheritedLink->ClassType() : TControlActionLink::StaticClass();
  delete inheritedLink;
  TClass cls = WideActionLinkClass(control, inheritedClass);
  // Only the four wide classes can come back from WideActionLinkClass, so each one is built
  // directly.
  if (cls == TUcSpeedButtonActionLink::StaticClass()) return new TUcSpeedButtonActionLink(control);
  if (cls == TUcButtonActionLink::StaticClass()) return new TUcButtonActionLink(control);
  if (cls == TUcWinControlActionLink::StaticClass()) return new TUcWinControlActionLink(control);
  return new TUcControlActionLink(control);
}

void WideControlActionChange(TControl* control, TBasicAction* sender, bool checkDefaults) {
  if (!sender || !sender->Is<TCustomAction>() || !Supports<IWideCustomAction>(sender)) return;
  // The checks above guarantee the action has the wide interface, so ActionHelper returns a
  // helper, making one if needed.
  TCustomActionHelper* h = ActionHelper(sender);
  WideString caption = h->SettingCaption() ? h->Caption() : GetActionCaption(sender);
  WideString hint = h->SettingHint() ? h->Hint() : GetActionHint(sender);
  WideString text = GetWideControlText(control);
  // With checkDefaults, the text is replaced only when it is empty or still equals the control's
  // Name. An example is a control named Button1 that still shows "Button1".
  if (!checkDefaults || text.empty() || text == ToWide(control->Name())) SetWideControlText(control, caption);
  if (!checkDefaults || GetWideControlHint(control).empty()) SetWideControlHint(control, hint);
}

// ================================================================ actions

namespace {
// The qualified calls set TCustomAction's own ANSI Caption and Hint from the source's texts, read
// wide and then narrowed. Any other source returns false so the caller falls back to the inherited
// Assign.
bool AssignWideTexts(TCustomAction* self, TPersistent* source) {
  if (auto* a = dynamic_cast<TCustomAction*>(source)) {
    self->TCustomAction::SetCaption(ToAnsi(GetActionCaption(a)));
    self->TCustomAction::SetHint(ToAnsi(GetActionHint(a)));
    return true;
  }
  if (auto* c = dynamic_cast<TControl*>(source)) {
    self->TCustomAction::SetCaption(ToAnsi(GetWideControlText(c)));
    self->TCustomAction::SetHint(ToAnsi(GetWideControlHint(c)));
    return true;
  }
  return false;
}
}  // namespace

void TUcAction::DeclareProperties(TPropertyList& p) {
  // The published Caption and Hint are the wide accessors, which go through the helper.
  p.Prop("Caption", &TUcAction::Caption, &TUcAction::SetCaption);
  p.Prop("Hint", &TUcAction::Hint, &TUcAction::SetHint);
}

void TUcAction::Assign(TPersistent* source) {
  // The class library's actions take nothing by Assign; actions and
  // controls give their texts here.
  if (!AssignWideTexts(this, source)) TAction::Assign(source);
}

void TUcAction::DefineProperties(TFiler& filer) {
  TAction::DefineProperties(filer);
  // The inherited properties are defined first, then DefineWidePropertyCompanions adds its own for
  // this action.
  DefineWidePropertyCompanions(filer, this);
}

// Only Hint is published wide here.
void TUcHintAction::DeclareProperties(TPropertyList& p) { p.Prop("Hint", &TUcHintAction::Hint, &TUcHintAction::SetHint); }

void TUcHintAction::Assign(TPersistent* source) {
  // The class library's actions take nothing by Assign; actions and
  // controls give their texts here.
  if (!AssignWideTexts(this, source)) THintAction::Assign(source);
}

void TUcHintAction::DefineProperties(TFiler& filer) {
  THintAction::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}
