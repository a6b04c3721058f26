/*
 * Actions and their links form a two-way registry: an action keeps the links that registered with
 * it, and each link keeps one action. When an action changes, Change() walks its links and each
 * link forwards the action to its own onChange_ handler. Execution and update requests go to the
 * action list's OnExecute/OnUpdate first, then to the action's own handler, and finally to the
 * process-wide dispatcher. Destructors on each side unregister from the other side, so neither
 * keeps a pointer to an object that is gone.
 */
#include "classlib/ActnList.h"

#include <algorithm>

#include "classlib/Controls.h"
#include "classlib/Messages.h"
#include "platform/rtl/scope.h"

namespace {
// A function-local static is built on first use, so calls made during static initialisation still
// find a valid dispatcher. It stays empty until SetActionDispatcher is called.
TActionDispatcher& Dispatcher() {
  static TActionDispatcher d;
  return d;
}
constexpr UINT kActionExecute = CM_ACTIONEXECUTE;
constexpr UINT kActionUpdate = CM_ACTIONUPDATE;
}  // namespace

void SetActionDispatcher(TActionDispatcher dispatcher) { Dispatcher() = std::move(dispatcher); }

// ---------------------------------------------------------------- TBasicAction

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

// The loop walks a copy because SetAction(nullptr) calls UnRegisterChanges, which erases from
// clients_ while the loop runs.
TBasicAction::~TBasicAction() {
  // Clients forget the action before it goes.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(clients_)) l->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  // With no handler, the action is offered to the dispatcher. The result is false when no
  // dispatcher is set or when the dispatcher declines the action.
  if (!OnExecute) return Dispatcher() && Dispatcher()(this, kActionExecute);
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return Dispatcher() && Dispatcher()(this, kActionUpdate);
  OnUpdate(this);
  return true;
}

// Duplicates are ignored, so each link appears once and gets one Change per change.
void TBasicAction::RegisterChanges(TBasicActionLink* link) {
  if (std::find(clients_.begin(), clients_.end(), link) == clients_.end()) clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) { std::erase(clients_, link); }

void TBasicAction::Change() {
  // The loop walks a copy so that a link's change handler can attach or detach links without
  // breaking the iteration.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(clients_)) l->Change();
}

// ---------------------------------------------------------------- TContainedAction

TContainedAction::~TContainedAction() {
  // Leaving the list here keeps the list from holding a pointer to a destroyed action.
  if (actionList_) actionList_->RemoveAction(this);
}

// AddAction removes the action from its old list and sets actionList_ itself. Passing nullptr only
// removes the action from its current list.
void TContainedAction::SetActionList(TActionList* list) {
  if (list == actionList_) return;
  if (actionList_) actionList_->RemoveAction(this);
  if (list) list->AddAction(this);
}

// This is a linear search through the list, so it costs one pass over the list's actions. It
// returns -1 when the action has no list.
int TContainedAction::Index() const {
  if (!actionList_) return -1;
  for (int i = 0; i < actionList_->ActionCount(); ++i)
    if (actionList_->Actions(i) == this) return i;
  return -1;
}

// The list's OnExecute gets the first chance. When it sets handled, neither the action's own
// handler nor the dispatcher runs.
bool TContainedAction::Execute() {
  if (actionList_ && actionList_->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  // A list whose State is false reports every update as handled, so no OnUpdate of its actions
  // runs.
  if (actionList_ && actionList_->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// ---------------------------------------------------------------- TCustomAction

TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* parent) {
  if (auto* list = dynamic_cast<TActionList*>(parent)) SetActionList(list);
}

// The declared defaults match the fields' initial values: enabled true, checked false, visible
// true and ImageIndex -1.
void TCustomAction::DeclareProperties(TPropertyList& p) {
  p.Prop("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  p.Prop("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Prop("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(1);
  p.Prop("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(0);
  p.Prop("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(1);
  p.Prop("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Prop("Category", &TCustomAction::Category, &TCustomAction::SetCategory);
  p.Event("OnExecute", &TCustomAction::OnExecute);
  p.Event("OnUpdate", &TCustomAction::OnUpdate);
}

// Links hear of the new text before caption_ changes, so TControlActionLink still compares against
// the old caption. For example, a control showing "Open" follows a change from "Open" to "Save",
// while a control showing "Custom" keeps its text.
void TCustomAction::SetCaption(const AnsiString& v) {
  if (v == caption_) return;
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(clients_))
    if (auto* link = dynamic_cast<TActionLink*>(l)) link->SetCaption(v);
  caption_ = v;
  Change();
}
void TCustomAction::SetHint(const AnsiString& v) {
  if (v == hint_) return;
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(clients_))
    if (auto* link = dynamic_cast<TActionLink*>(l)) link->SetHint(v);
  hint_ = v;
  Change();
}
void TCustomAction::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Change();
}
void TCustomAction::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Change();
}
void TCustomAction::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Change();
}
void TCustomAction::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Change();
}
void TCustomAction::SetShortCut(uint16_t v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Change();
}

// Update runs first so that OnUpdate can disable the action. In that case nothing executes and the
// result is false.
bool TCustomAction::Execute() {
  // A disabled action runs nothing; an update first brings the state current.
  Update();
  if (!enabled_) return false;
  return TContainedAction::Execute();
}

// ---------------------------------------------------------------- TActionList

TActionList::~TActionList() {
  // The loop walks a copy because RemoveAction erases from actions_. Each action's actionList_ is
  // cleared as it is removed.
  for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) RemoveAction(a);
}

TContainedAction* TActionList::Actions(int index) const {
  if (index < 0 || index >= int(actions_.size()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return actions_[size_t(index)];
}

void TActionList::AddAction(TContainedAction* a) {
  // Null and duplicate actions are ignored. An action that belongs to another list leaves that
  // list first, so an action is in at most one list.
  if (!a || std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
  if (a->ActionList() && a->ActionList() != this) a->ActionList()->RemoveAction(a);
  actions_.push_back(a);
  a->actionList_ = this;
}

void TActionList::RemoveAction(TContainedAction* a) {
  auto it = std::find(actions_.begin(), actions_.end(), a);
  if (it == actions_.end()) return;
  actions_.erase(it);
  a->actionList_ = nullptr;
}

bool TActionList::ExecuteAction(TBasicAction* a) {
  bool handled = false;
  if (OnExecute) OnExecute(a, handled);
  return handled;
}

bool TActionList::UpdateAction(TBasicAction* a) {
  // A list whose State is false returns true, which blocks all updates.
  if (!enabled_) return true;
  bool handled = false;
  if (OnUpdate) OnUpdate(a, handled);
  return handled;
}

void TActionList::UpdateActions() {
  for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->Update();
}

void TActionList::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Only actions owned by root are reported, so a stream for root lists just its own actions.
  for (TContainedAction* a : actions_)
    if (a->Owner() == root) proc(a);
}

// ---------------------------------------------------------------- links

TBasicActionLink::~TBasicActionLink() {
  if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* a) {
  if (a == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  action_ = a;
  if (action_) action_->RegisterChanges(this);
}

// The action sees the calling component only while Execute runs. ScopeExit clears it even when
// Execute throws, and the check covers the link being detached during execution.
bool TBasicActionLink::Execute(TComponent* component) {
  if (!action_) return false;
  action_->SetActionComponent(component);
  rtl::ScopeExit done([&] {
    if (action_) action_->SetActionComponent(nullptr);
  });
  return action_->Execute();
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

void TBasicActionLink::Change() {
  if (onChange_) onChange_(action_);
}

bool TActionLink::IsCaptionLinked() const { return action_ && action_->Is<TCustomAction>(); }

bool TActionLink::IsHintLinked() const { return action_ && action_->Is<TCustomAction>(); }

TControlActionLink::TControlActionLink(TControl* control) : TActionLink(control) {}

bool TControlActionLink::IsCaptionLinked() const {
  // The static_cast relies on the Is<TCustomAction> test in the base call, which && evaluates
  // first.
  return TActionLink::IsCaptionLinked() && Control()->Caption() == static_cast<TCustomAction*>(action_)->Caption();
}

bool TControlActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && Control()->Hint() == static_cast<TCustomAction*>(action_)->Hint();
}

// client_ is the control that was given to the constructor.
TControl* TControlActionLink::Control() const { return static_cast<TControl*>(client_); }

void TControlActionLink::SetCaption(const AnsiString& value) {
  if (IsCaptionLinked()) Control()->SetCaption(value);
}

void TControlActionLink::SetHint(const AnsiString& value) {
  if (IsHintLinked()) Control()->SetHint(value);
}
