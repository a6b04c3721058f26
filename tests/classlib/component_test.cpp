/*
 * Tests classlib components: how an owner frees the components it owns, how component names are
 * checked, how states pass from owner to child, and how free notification clears references across
 * owners. The list tests cover TList edits and index errors, owning and non-owning object lists,
 * component lists that drop members freed elsewhere, reference-counted interface lists, and
 * collections. TCountedComponent's static live counter is shared by all tests, so each test that
 * counts sets it to zero first. TTestWidget's Buddy is the reference kept up to date through free
 * notification.
 */
#include <gtest/gtest.h>

#include "classlib/Classes.h"
#include "classlib/Contnrs.h"
#include "fixtures.h"

// ---------------------------------------------------------------- ownership

TEST(Components, OwnerFreesWhatItOwnsLastFirst) {
  TCountedComponent::live = 0;
  auto* root = new TCountedComponent(nullptr);
  auto* a = new TCountedComponent(root);
  auto* b = new TCountedComponent(root);
  // The grandchild is kept in no variable; only freeing a frees it, and the live count shows it.
  new TCountedComponent(a);  // grandchild, owned by a
  EXPECT_EQ(TCountedComponent::live, 4);
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->Components(0), a);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // Valid indexes are 0 and 1, so index 2 throws EListError.
  EXPECT_THROW(root->Components(2), EListError);

  // Freeing a child removes it from its owner.
  b->Free();
  EXPECT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(TCountedComponent::live, 3);

  // Freeing root frees a, which in turn frees the grandchild, so live falls from 3 to 0.
  root->Free();
  EXPECT_EQ(TCountedComponent::live, 0);
}

TEST(Components, InsertAndRemoveMoveOwnership) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  c->SetName("Moved");
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  // The lookup matches "MOVED" against "Moved", so names compare without regard to case.
  EXPECT_EQ(second.FindComponent("MOVED"), c);
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  // After RemoveComponent, c has no owner, so the test must free it itself.
  c->Free();
}

TEST(Components, NamesAreValidatedWithTheLibraryTexts) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Button1");
  struct Case { const char* name; const char* error; };
  // Each case renames b while a is named "Button1": "button1" clashes with it in any case, a
  // leading digit or a space is rejected, and "Ok_2" and the empty name are accepted.
  const Case cases[] = {
      {"button1", "A component named button1 already exists"},
      {"1Button", "'1Button' is not a valid component name"},
      {"Has Space", "'Has Space' is not a valid component name"},
      {"Ok_2", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    if (c.error) {
      try {
        b->SetName(c.name);
        // Reaching this line means SetName did not throw.
        ADD_FAILURE() << c.name;
      } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      EXPECT_NO_THROW(b->SetName(c.name)) << c.name;
      EXPECT_EQ(b->Name(), c.name);
    }
  }
  // Renaming a component to its own name in other letter case is allowed.
  EXPECT_NO_THROW(a->SetName("BUTTON1"));
}

TEST(Components, DesigningAndDestroyingStates) {
  TComponent root(nullptr);
  root.SetDesigning(true);
  auto* child = new TComponent(&root);  // inherits designing from its owner
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));

  // While an owner is freed, it and everything it owns are marked destroying.
  struct Child : TComponent {
    using TComponent::TComponent;
    // The flags point at test locals because the destructor runs inside owner->Free, and the
    // object is gone afterwards.
    bool* selfDestroying;
    bool* ownerDestroying;
    ~Child() override {
      *selfDestroying = ComponentState().Contains(csDestroying);
      *ownerDestroying = Owner() && Owner()->ComponentState().Contains(csDestroying);
    }
  };
  bool selfFlag = false, ownerFlag = false;
  auto* owner = new TComponent(nullptr);
  auto* c = new Child(owner);
  c->selfDestroying = &selfFlag;
  c->ownerDestroying = &ownerFlag;
  owner->Free();
  EXPECT_TRUE(selfFlag);
  // The owner lets go of a child before freeing it.
  EXPECT_FALSE(ownerFlag);
}

// ---------------------------------------------------------------- free notification

TEST(FreeNotification, ReferenceIsClearedWhenTheTargetIsFreed) {
  // Across owners: only free notification can tell.
  TComponent formA(nullptr), formB(nullptr);
  auto* widget = new TTestWidget(&formA);
  auto* target = new TComponent(&formB);
  widget->SetBuddy(target);
  EXPECT_EQ(widget->Buddy(), target);
  target->Free();
  EXPECT_EQ(widget->Buddy(), nullptr);

  // Between siblings of one owner.
  auto* sibling = new TComponent(&formA);
  widget->SetBuddy(sibling);
  sibling->Free();
  EXPECT_EQ(widget->Buddy(), nullptr);

  // When the owner frees both, the one that goes first is forgotten.
  auto* t2 = new TComponent(&formA);
  widget->SetBuddy(t2);
  // Freeing the two components in turn must not leave widget referring to a freed t2; the owner
  // ends up empty.
  formA.DestroyComponents();
  EXPECT_EQ(formA.ComponentCount(), 0);
}

TEST(FreeNotification, WorksBothWaysAndCanBeRemoved) {
  TTestWidget a(nullptr), b(nullptr);
  a.SetBuddy(&b);
  b.SetBuddy(&a);
  {
    auto* c = new TTestWidget(nullptr);
    // Changing a's buddy removes a's notification on b, but b's notification on a stays.
    a.SetBuddy(c);  // a stops listening to b, but b still listens to a
    c->Free();
    EXPECT_EQ(a.Buddy(), nullptr);
  }
  EXPECT_EQ(b.Buddy(), &a);
  auto* d = new TTestWidget(nullptr);
  d->SetBuddy(&a);
  a.RemoveFreeNotification(d);
  // d is no longer told about a; b still is. Freeing d must not touch a.
  d->Free();
  EXPECT_EQ(b.Buddy(), &a);
}

// ---------------------------------------------------------------- lists

TEST(Lists, PointerListEditsAndErrors) {
  // Trace: [x,y]; Insert gives [z,x,y]; Move gives [x,y,z]; Exchange gives [y,x,z]; Remove returns
  // 1, leaving [y,z]; Pack then drops the added nullptr, so Count is 2.
  int x = 1, y = 2, z = 3;
  TList l;
  l.Add(&x);
  l.Add(&y);
  l.Insert(0, &z);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l[0], &z);
  l.Move(0, 2);
  EXPECT_EQ(l.Last(), &z);
  l.Exchange(0, 1);
  EXPECT_EQ(l.First(), &y);
  EXPECT_EQ(l.Remove(&x), 1);
  EXPECT_EQ(l.IndexOf(&x), -1);
  l.Add(nullptr);
  l.Pack();
  EXPECT_EQ(l.Count(), 2);
  try {
    l.Delete(5);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  EXPECT_THROW(l.Insert(-1, &x), EListError);
}

TEST(Lists, ObjectListOwnsUnlessExtracted) {
  TCountedComponent::live = 0;
  {
    TObjectList list;
    list.Add(new TCountedComponent(nullptr));
    auto* kept = new TCountedComponent(nullptr);
    list.Add(kept);
    list.Add(new TCountedComponent(nullptr));
    EXPECT_EQ(TCountedComponent::live, 3);
    // The list owns its items, so Delete frees one, while Extract removes kept without freeing it.
    list.Delete(0);
    EXPECT_EQ(TCountedComponent::live, 2);
    EXPECT_EQ(list.Extract(kept), kept);
    EXPECT_EQ(list.Count(), 1);
    kept->Free();
    // By default the class must match exactly, so TComponent is not found; with false a descendant
    // matches too.
    EXPECT_EQ(list.FindInstanceOf(TCountedComponent::StaticClass()), 0);
    EXPECT_EQ(list.FindInstanceOf(TComponent::StaticClass()), -1);
    EXPECT_EQ(list.FindInstanceOf(TComponent::StaticClass(), false), 0);
  }
  EXPECT_EQ(TCountedComponent::live, 0);

  TObjectList notOwning(false);
  auto* c = new TCountedComponent(nullptr);
  notOwning.Add(c);
  // A list built with false only forgets its items on Clear; c stays alive until it is freed
  // explicitly.
  notOwning.Clear();
  EXPECT_EQ(TCountedComponent::live, 1);
  c->Free();
}

TEST(Lists, ComponentListDropsComponentsFreedElsewhere) {
  TCountedComponent::live = 0;
  TComponent owner(nullptr);
  auto* list = new TComponentList(true);
  auto* a = new TCountedComponent(&owner);
  auto* b = new TCountedComponent(&owner);
  list->Add(a);
  list->Add(b);
  // The list is told when a is freed and removes it; freeing the list then frees b, which also
  // leaves b's owner empty.
  a->Free();  // freed by someone else: the list forgets it
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0), b);
  list->Free();  // owns b: frees it
  EXPECT_EQ(TCountedComponent::live, 0);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Lists, InterfaceListHoldsReferences) {
  struct Obj : TInterfacedObject {
    int* flag;
    explicit Obj(int* f) : flag(f) {}
    ~Obj() override { *flag = 1; }
  };
  int freed = 0;
  auto* list = new TInterfaceList;
  // listRef holds a reference to the list itself, so the list stays alive after i goes out of
  // scope.
  IPtr<IInterface> listRef = Supports<IInterface>(list);
  {
    IPtr<IInterface> i = Supports<IInterface>(new Obj(&freed));
    list->Add(i.Get());
    EXPECT_EQ(list->IndexOf(i.Get()), 0);
  }
  // The list's own reference keeps Obj alive after i is released; Delete drops it and the
  // destructor runs.
  EXPECT_EQ(freed, 0);  // the list still holds it
  list->Delete(0);
  EXPECT_EQ(freed, 1);
  EXPECT_THROW(list->Get(0), EListError);
}

TEST(Lists, CollectionsCreateItemsOfTheirClass) {
  TCollection c(TTestItem::StaticClass());
  auto* a = static_cast<TTestItem*>(c.Add());
  auto* b = static_cast<TTestItem*>(c.Add());
  a->SetCaption("a");
  b->SetCaption("b");
  // IDs follow the order of creation and stay with the items: after b moves to index 0, ID 0 is
  // still a.
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  b->SetIndex(0);
  EXPECT_EQ(c.Items(0), b);
  EXPECT_EQ(c.FindItemID(0), a);
  TCollection copy(TTestItem::StaticClass());
  copy.Add();
  // Assign throws EConvertError here, because TTestItem has no Assign of its own.
  EXPECT_THROW(copy.Assign(&c), EConvertError);  // items without Assign of their own
  // Deleting an item removes it from its collection, so Count falls to 1.
  delete a;
  EXPECT_EQ(c.Count(), 1);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}
