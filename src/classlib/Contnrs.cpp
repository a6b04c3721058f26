#include "classlib/Contnrs.h"

#include <algorithm>

TObjectList::~TObjectList() {
  // Clear here: the list's own Notify must see the deletions.
  Clear();
}

void TObjectList::Notify(void* item, TListNotification action) {
  if (ownsObjects_ && action == lnDeleted) static_cast<TObject*>(item)->Free();
  TList::Notify(item, action);
}

int TObjectList::FindInstanceOf(TClass cls, bool exact, int startAt) const {
  for (int i = std::max(startAt, 0); i < Count(); ++i) {
    auto* o = static_cast<TObject*>(Get(i));
    if (!o) continue;
    if (exact ? o->ClassType() == cls : o->InheritsFrom(cls)) return i;
  }
  return -1;
}

// The component that hears when a listed component is freed.
class TComponentList::Nexus : public TComponent {
 public:
  explicit Nexus(TComponentList* list) : TComponent(nullptr), list_(list) {}
  TComponentList* list_;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove && list_) list_->ComponentFreed(c);
    TComponent::Notification(c, op);
  }
};

TComponentList::TComponentList(bool ownsObjects) : TObjectList(ownsObjects) {}

TComponentList::~TComponentList() {
  Clear();
  if (nexus_) {
    nexus_->list_ = nullptr;
    delete nexus_;
  }
}

void TComponentList::ComponentFreed(TComponent* c) {
  // The component is going away on its own: drop it without freeing it.
  while (IndexOf(c) >= 0) Extract(c);
}

void TComponentList::Notify(void* item, TListNotification action) {
  auto* c = static_cast<TComponent*>(item);
  if (action == lnAdded) {
    if (!nexus_) nexus_ = new Nexus(this);
    nexus_->FreeNotification(c);
  } else if (nexus_ && IndexOf(c) < 0) {
    nexus_->RemoveFreeNotification(c);
  }
  TObjectList::Notify(item, action);
}
