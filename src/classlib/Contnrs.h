// Object lists: TObjectList frees the objects it owns when they leave the
// list; TComponentList also drops a component that is freed elsewhere.
#pragma once

#include "classlib/Classes.h"

// Holds TObject pointers in a TList; Notify frees each object that leaves the list as lnDeleted
// when ownsObjects_ is set. The typed members only cast to and from TList's void pointers.
class TObjectList : public TList {
  TESS_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TObjectList() override;
  int Add(TObject* obj) { return TList::Add(obj); }
  void Insert(int index, TObject* obj) { TList::Insert(index, obj); }
  int Remove(TObject* obj) { return TList::Remove(obj); }
  TObject* Extract(TObject* obj) { return static_cast<TObject*>(TList::Extract(obj)); }
  int IndexOf(TObject* obj) const { return TList::IndexOf(obj); }
  TObject* Items(int index) const { return static_cast<TObject*>(Get(index)); }
  void SetItem(int index, TObject* obj) { Put(index, obj); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  // Index of the first object of exactly (or, with exact false, at least) the class.
  int FindInstanceOf(TClass cls, bool exact = true, int startAt = 0) const;

 protected:
  void Notify(void* item, TListNotification action) override;

 private:
  // Set once at construction; true by default.
  bool ownsObjects_;
};

// Also keeps a hidden Nexus component that registers for the free notification of every added
// component. When a listed component is freed elsewhere, every entry of it is extracted without
// being freed.
class TComponentList : public TObjectList {
  TESS_CLASS(TComponentList, TObjectList)
 public:
  explicit TComponentList(bool ownsObjects = true);
  ~TComponentList() override;
  int Add(TComponent* c) { return TObjectList::Add(c); }
  void Insert(int index, TComponent* c) { TObjectList::Insert(index, c); }
  int Remove(TComponent* c) { return TObjectList::Remove(c); }
  // Takes the component out without freeing it.
  TComponent* Extract(TComponent* c) { return static_cast<TComponent*>(TObjectList::Extract(c)); }
  int IndexOf(TComponent* c) const { return TObjectList::IndexOf(c); }
  TComponent* Items(int index) const { return static_cast<TComponent*>(Get(index)); }
  TComponent* First() const { return static_cast<TComponent*>(TList::First()); }
  TComponent* Last() const { return static_cast<TComponent*>(TList::Last()); }

 protected:
  void Notify(void* item, TListNotification action) override;

 private:
  class Nexus;
  friend class Nexus;
  void ComponentFreed(TComponent* c);
  // Made on the first add and deleted by the destructor after its back pointer to the list is
  // cleared.
  Nexus* nexus_ = nullptr;
};
