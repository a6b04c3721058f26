// Actions: commands with a caption, hint, enabled/checked/visible state and
// an OnExecute handler, shared by the controls and menu items linked to them.
// Links carry every change of an action to its clients; at idle time the
// application asks each action to update itself (OnUpdate).
#pragma once

#include <functional>
#include <vector>

#include "classlib/Classes.h"

class TBasicActionLink;
class TControl;

class TBasicAction : public TComponent {
  TESS_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* owner);
  ~TBasicAction() override;

  // Runs OnExecute; true when it ran.
  virtual bool Execute();
  // Runs OnUpdate; true when it ran.
  virtual bool Update();
  virtual bool HandlesTarget(TObject* target) { return false; }
  void SetActionComponent(TComponent* c) { actionComponent_ = c; }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

  void RegisterChanges(TBasicActionLink* link);
  void UnRegisterChanges(TBasicActionLink* link);

 protected:
  // Tells every link that the action changed.
  void Change();
  std::vector<TBasicActionLink*> clients_;
  TComponent* actionComponent_ = nullptr;
};

// Where actions without a handler of their own are offered (CM_ACTIONEXECUTE
// or CM_ACTIONUPDATE): set by the application object; true when taken.
using TActionDispatcher = std::function<bool(TBasicAction* action, UINT message)>;
void SetActionDispatcher(TActionDispatcher dispatcher);

class TActionList;

class TContainedAction : public TBasicAction {
  TESS_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
  ~TContainedAction() override;
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* list);
  // Form streams: an action is written inside its list.
  bool HasParent() const override { return actionList_ != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  AnsiString Category() const { return category_; }
  void SetCategory(const AnsiString& c) { category_ = c; }
  int Index() const;
  bool Execute() override;
  bool Update() override;

 private:
  TActionList* actionList_ = nullptr;
  AnsiString category_;
  friend class TActionList;
};

class TCustomAction : public TContainedAction {
  TESS_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* owner) : TContainedAction(owner) {}
  static void DeclareProperties(TPropertyList& p);

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  uint16_t ShortCut() const { return shortCut_; }
  void SetShortCut(uint16_t v);
  int HelpContext() const { return helpContext_; }
  // Without OnExecute, an enabled action still counts as executed when
  // DisableIfNoHandler is off.
  bool DisableIfNoHandler() const { return disableIfNoHandler_; }
  void SetDisableIfNoHandler(bool v) { disableIfNoHandler_ = v; }
  bool Execute() override;

 private:
  AnsiString caption_, hint_;
  bool enabled_ = true, checked_ = false, visible_ = true, disableIfNoHandler_ = true;
  int imageIndex_ = -1;
  uint16_t shortCut_ = 0;
  int helpContext_ = 0;
};

class TAction : public TCustomAction {
  TESS_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// An action that carries a hint to the application's status line.
class THintAction : public TCustomAction {
  TESS_CLASS(THintAction, TCustomAction)
 public:
  explicit THintAction(TComponent* owner) : TCustomAction(owner) { SetDisableIfNoHandler(false); }
};

using TActionEvent = TEvent<void(TBasicAction* action, bool& handled)>;

class TActionList : public TComponent {
  TESS_CLASS(TActionList, TComponent)
 public:
  explicit TActionList(TComponent* owner) : TComponent(owner) {}
  ~TActionList() override;
  int ActionCount() const { return int(actions_.size()); }
  TContainedAction* Actions(int index) const;
  void AddAction(TContainedAction* a);
  void RemoveAction(TContainedAction* a);
  // Lets OnExecute/OnUpdate of the list take an action first.
  virtual bool ExecuteAction(TBasicAction* a);
  virtual bool UpdateAction(TBasicAction* a);
  // Updates every action of the list (idle time).
  void UpdateActions();
  bool State() const { return enabled_; }
  void SetState(bool enabled) { enabled_ = enabled; }

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  std::vector<TContainedAction*> actions_;
  bool enabled_ = true;
};

// A client's end of the bond with an action.
class TBasicActionLink : public TObject {
  TESS_CLASS(TBasicActionLink, TObject)
 public:
  explicit TBasicActionLink(TObject* client) : client_(client) {}
  ~TBasicActionLink() override;
  TBasicAction* Action() const { return action_; }
  virtual void SetAction(TBasicAction* a);
  virtual bool Execute(TComponent* component = nullptr);
  virtual bool Update();
  TObject* Client() const { return client_; }
  void SetOnChange(TNotifyEvent e) { onChange_ = std::move(e); }
  // Called by the action when it changed.
  virtual void Change();

 protected:
  TObject* client_;
  TBasicAction* action_ = nullptr;
  TNotifyEvent onChange_;
};

class TActionLink : public TBasicActionLink {
  TESS_CLASS(TActionLink, TBasicActionLink)
 public:
  using TBasicActionLink::TBasicActionLink;
  // Whether the client's caption (hint) still follows the action's: only
  // then is the client's own text not worth storing.
  virtual bool IsCaptionLinked() const;
  virtual bool IsHintLinked() const;
  // Told of the action's new caption (hint) before the action keeps it.
  virtual void SetCaption(const AnsiString&) {}
  virtual void SetHint(const AnsiString&) {}
};

// The link of a control: the control takes the action's caption, enabled
// state, hint and visibility, and its click runs the action.
class TControlActionLink : public TActionLink {
  TESS_CLASS(TControlActionLink, TActionLink)
 public:
  explicit TControlActionLink(TControl* control);
  TControl* Control() const;
  bool IsCaptionLinked() const override;
  bool IsHintLinked() const override;
  // The control takes the new text while it still shows the action's.
  void SetCaption(const AnsiString& value) override;
  void SetHint(const AnsiString& value) override;
};

// The links of windowed controls, of buttons and of speed buttons.
class TWinControlActionLink : public TControlActionLink {
  TESS_CLASS(TWinControlActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
};

class TButtonActionLink : public TWinControlActionLink {
  TESS_CLASS(TButtonActionLink, TWinControlActionLink)
 public:
  using TWinControlActionLink::TWinControlActionLink;
};

class TSpeedButtonActionLink : public TControlActionLink {
  TESS_CLASS(TSpeedButtonActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
};
