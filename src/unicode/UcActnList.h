// Wide captions and hints of actions, and how controls linked to an action
// take them. An action with the wide interface keeps its wide texts in a
// helper component it owns, beside its ANSI Caption and Hint; while a wide
// text is being set, the links hear of the change before the action has
// stored it and read the new wide text from the helper.
#pragma once

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "unicode/UcClasses.h"

// An action that keeps wide texts.
class IWideCustomAction : public IInterface {
 public:
  static constexpr TGUID IID{0x59D0AE37, 0x8161, 0x4AD6, {0x91, 0x02, 0x14, 0xB2, 0x8E, 0x57, 0x61, 0xEB}};
  using Base = IInterface;

 protected:
  ~IWideCustomAction() = default;
};

// The wide caption and hint of one action (owned by the action).
class TCustomActionHelper : public TComponent {
  TESS_CLASS(TCustomActionHelper, TComponent)
 public:
  explicit TCustomActionHelper(TComponent* owner);
  TCustomAction* Action() const { return action_; }
  WideString Caption();
  void SetCaption(const WideString& value);
  WideString Hint();
  void SetHint(const WideString& value);
  // True while a wide caption (hint) is being set and the action does not
  // yet hold its ANSI form.
  bool SettingCaption() const;
  bool SettingHint() const;
  // The wide caption (hint) being set, while SettingCaption (SettingHint).
  WideString NewCaption() const { return caption_.wide; }
  WideString NewHint() const { return hint_.wide; }

 private:
  struct Side {
    WideString wide;
    bool setting = false;
    WideString previous;
    AnsiString newAnsi;
  };
  WideString Get(Side& side, const AnsiString& ansi);
  void Set(Side& side, const WideString& value, const AnsiString& ansi,
           const std::function<void(const AnsiString&)>& setAnsi);
  TCustomAction* action_;
  Side caption_, hint_;
};

// The helper of an action (made on first use); nullptr for an action
// without the wide interface.
TCustomActionHelper* ActionHelper(TBasicAction* action);

WideString GetActionCaption(TBasicAction* action);
void SetActionCaption(TBasicAction* action, const WideString& value);
WideString GetActionHint(TBasicAction* action);
void SetActionHint(TBasicAction* action, const WideString& value);
// What a client gets when the action announces a new ANSI text: the wide
// text being set, or else the announced text widened.
WideString NewActionCaption(TBasicAction* action, const WideString& announced);
WideString NewActionHint(TBasicAction* action, const WideString& announced);

// Called by the wide controls' ActionChange before the inherited one: the
// control takes the action's wide caption and hint.
void WideControlActionChange(TControl* control, TBasicAction* sender, bool checkDefaults);

// The links of wide controls, one over each of the class library's links.
// The caption (hint) counts as linked only while the control's wide text
// is the action's as well; a new text of the action reaches the control,
// wide, only while it is linked.
class TUcControlActionLink : public TControlActionLink {
  TESS_CLASS(TUcControlActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
  void SetCaption(const AnsiString& value) override;
  void SetHint(const AnsiString& value) override;
};

class TUcWinControlActionLink : public TWinControlActionLink {
  TESS_CLASS(TUcWinControlActionLink, TWinControlActionLink)
 public:
  using TWinControlActionLink::TWinControlActionLink;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
  void SetCaption(const AnsiString& value) override;
  void SetHint(const AnsiString& value) override;
};

class TUcButtonActionLink : public TButtonActionLink {
  TESS_CLASS(TUcButtonActionLink, TButtonActionLink)
 public:
  using TButtonActionLink::TButtonActionLink;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
  void SetCaption(const AnsiString& value) override;
  void SetHint(const AnsiString& value) override;
};

class TUcSpeedButtonActionLink : public TSpeedButtonActionLink {
  TESS_CLASS(TUcSpeedButtonActionLink, TSpeedButtonActionLink)
 public:
  using TSpeedButtonActionLink::TSpeedButtonActionLink;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
  void SetCaption(const AnsiString& value) override;
  void SetHint(const AnsiString& value) override;
};

// The wide link class for a control: speed buttons, button controls, other
// windowed controls, other controls. inheritedClass, the class library's
// link class of that control, must be the parent of the class chosen
// (EUcInternalError otherwise).
TClass WideActionLinkClass(TControl* control, TClass inheritedClass);

class TUcAction : public TAction, public IWideCustomAction {
  TESS_CLASS(TUcAction, TAction)
  TESS_INTERFACES(IWideCustomAction)
 public:
  explicit TUcAction(TComponent* owner) : TAction(owner) {}
  static void DeclareProperties(TPropertyList& p);
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TAction::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TAction::_AddRef(); }
  ULONG _Release() override { return TAction::_Release(); }
  WideString Caption() const { return GetActionCaption(const_cast<TUcAction*>(this)); }
  void SetCaption(const WideString& v) { SetActionCaption(this, v); }
  WideString Hint() const { return GetActionHint(const_cast<TUcAction*>(this)); }
  void SetHint(const WideString& v) { SetActionHint(this, v); }
  // Inherited, then the ANSI texts from the source's wide ones.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;
};

class TUcHintAction : public THintAction, public IWideCustomAction {
  TESS_CLASS(TUcHintAction, THintAction)
  TESS_INTERFACES(IWideCustomAction)
 public:
  explicit TUcHintAction(TComponent* owner) : THintAction(owner) {}
  static void DeclareProperties(TPropertyList& p);
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return THintAction::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return THintAction::_AddRef(); }
  ULONG _Release() override { return THintAction::_Release(); }
  WideString Hint() const { return GetActionHint(const_cast<TUcHintAction*>(this)); }
  void SetHint(const WideString& v) { SetActionHint(this, v); }
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;
};
