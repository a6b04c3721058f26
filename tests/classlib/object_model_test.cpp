/*
 * Exercises the runtime class model: class references with names, parents and virtual
 * construction, reference-counted interfaces looked up by GUID, bound method pointers used as
 * events, and published properties read and written by name. The widget and item classes come from
 * the shared fixtures and are used as declared there. TCounter is defined here to show a class
 * that offers two interfaces and counts its own destruction, so release on the last reference can
 * be observed.
 */
#include <gtest/gtest.h>

#include "classlib/Classes.h"
#include "classlib/TypInfo.h"
#include "fixtures.h"

// ---------------------------------------------------------------- classes and class references

TEST(ObjectModel, ClassNamesAndInheritance) {
  TTestWidget w(nullptr);
  EXPECT_EQ(w.ClassName(), "TTestWidget");
  // ClassNameIs compares without regard to letter case, unlike the exact ClassName string above.
  EXPECT_TRUE(w.ClassNameIs("ttestwidget"));
  EXPECT_TRUE(w.InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(w.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_TRUE(w.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(w.InheritsFrom(TStrings::StaticClass()));
  // Parent is the direct base only, so the widget's parent is TComponent, while InheritsFrom walks
  // the whole chain.
  EXPECT_EQ(TTestWidget::StaticClass()->Parent, TComponent::StaticClass());
  TObject* o = &w;
  EXPECT_EQ(o->ClassType(), TTestWidget::StaticClass());
  EXPECT_NE(o->As<TComponent>(), nullptr);
  // As<T> returns a pointer for a compatible class and throws EInvalidCast, rather than returning
  // null, for an unrelated one.
  EXPECT_THROW(o->As<TStringList>(), EInvalidCast);
}

TEST(ObjectModel, VirtualConstructorThroughClassReference) {
  TComponent owner(nullptr);
  TClass cls = TTestWidget::StaticClass();
  // Create on a class reference runs the most derived constructor and passes the owner along,
  // which is why the owner's ComponentCount rises to 1.
  TObject* o = cls->Create(&owner);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ClassType(), cls);
  auto* c = static_cast<TComponent*>(o);
  EXPECT_EQ(c->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);

  // A default-constructible class and a collection item class.
  TObject* list = TStringList::StaticClass()->Create();
  EXPECT_TRUE(list->Is<TStringList>());
  // Made with no owner, so the test frees it itself.
  list->Free();
  TCollection coll(TTestItem::StaticClass());
  // For a collection item class the second argument is the collection, which the new item joins at
  // once.
  TObject* item = TTestItem::StaticClass()->Create(nullptr, &coll);
  EXPECT_EQ(coll.Count(), 1);
  EXPECT_EQ(static_cast<TCollectionItem*>(item)->Collection(), &coll);

  // Abstract classes have no constructor.
  EXPECT_TRUE(TStrings::StaticClass()->IsAbstract());
  try {
    TStrings::StaticClass()->Create();
    FAIL();
  } catch (const EComponentError& e) {
    // Abstract classes report IsAbstract, and Create on them throws EComponentError naming the
    // class instead of returning null.
    EXPECT_STREQ(e.what(), "Cannot create an instance of abstract class TStrings");
  }
}

// ---------------------------------------------------------------- interfaces

class ICounter : public IInterface {
 public:
  // Each interface carries a fixed IID that Supports matches against; the two IIDs differ in their
  // last fields, so a query for one never returns the other.
  static constexpr TGUID IID{0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int Next() = 0;
};
class INamed : public IInterface {
 public:
  static constexpr TGUID IID{0x1A2B3C4D, 0x0001, 0x0003, {1, 2, 3, 4, 5, 6, 7, 9}};
  virtual AnsiString NameOf() = 0;
};

class TCounter : public TInterfacedObject, public ICounter, public INamed {
  // The two macros name the class with its parent and the interfaces it offers; the test below
  // shows queries for both listed interfaces succeed and one for IStream fails.
  TESS_CLASS(TCounter, TInterfacedObject)
  TESS_INTERFACES(ICounter, INamed)
 public:
  // Counts destructor runs over all instances; the test resets it to 0 first so earlier runs do
  // not count.
  static inline int destroyed = 0;
  ~TCounter() override { ++destroyed; }
  // These three methods arrive through both interface bases, so each is overridden once here and
  // sent to TInterfacedObject, giving one reference count for the whole object.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TInterfacedObject::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TInterfacedObject::_AddRef(); }
  ULONG _Release() override { return TInterfacedObject::_Release(); }
  int Next() override { return ++n_; }
  AnsiString NameOf() override { return "counter"; }

 private:
  int n_ = 0;
};

TEST(Interfaces, QueriedByGuidAndFreedWithTheLastReference) {
  TCounter::destroyed = 0;
  {
    // Supports takes the new object and hands back a counted pointer; from here on the object
    // lives only as long as some IPtr holds it.
    IPtr<ICounter> counter = Supports<ICounter>(new TCounter);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    IPtr<INamed> named = Supports<INamed>(counter.Get());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->NameOf(), "counter");
    // Both interfaces lead to the same object.
    IPtr<IInterface> a = Supports<IInterface>(counter.Get());
    IPtr<IInterface> b = Supports<IInterface>(named.Get());
    // Queries for IInterface through either interface give the same pointer, which is how object
    // identity is compared.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_FALSE(Supports<IStream>(counter.Get()));
    EXPECT_EQ(TCounter::destroyed, 0);
  }
  // Leaving the block releases all four IPtr values; the count reaches zero on the last one, so
  // the destructor runs exactly once.
  EXPECT_EQ(TCounter::destroyed, 1);
}

TEST(Interfaces, ComponentsAreNotCounted) {
  auto* c = new TComponent(nullptr);
  {
    // A component answers IInterface, but releasing that reference does not free it, so after the
    // block Free must still be called.
    IPtr<IInterface> i = Supports<IInterface>(c);
    ASSERT_TRUE(i);
  }
  // Still alive after the interface let go.
  EXPECT_EQ(c->ComponentCount(), 0);
  c->Free();
}

TEST(Interfaces, GuidTextRoundTrip) {
  TGUID g = StringToGUID("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  EXPECT_TRUE(g == ISequentialStream::IID);
  EXPECT_EQ(GUIDToString(IStream::IID), "{0000000C-0000-0000-C000-000000000046}");
  // The bad inputs are an empty string, a text one digit short, one with a non-hex letter, and one
  // without braces and with extra digits; each must throw EConvertError.
  for (const char* bad : {"", "{0C733A30-2A1C-11CE-ADE5-00AA0044773}", "{0C733A30-2A1C-11CE-ADE5-00AA0044773G}",
                          "0C733A30-2A1C-11CE-ADE5-00AA0044773D00"})
    EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
}

// ---------------------------------------------------------------- method pointers

struct Receiver {
  int clicks = 0;
  int other = 0;
  void Click(TObject*) { ++clicks; }
  void Other(TObject*) { ++other; }
};

TEST(Events, MethodPointersCompareByObjectAndMethod) {
  Receiver r1, r2;
  // Bind fixes the method as a template argument and stores the object pointer, so equality
  // compares both the object and the method.
  TNotifyEvent a = TNotifyEvent::Bind<&Receiver::Click>(&r1);
  TNotifyEvent b = TNotifyEvent::Bind<&Receiver::Click>(&r1);
  TNotifyEvent c = TNotifyEvent::Bind<&Receiver::Click>(&r2);
  TNotifyEvent d = TNotifyEvent::Bind<&Receiver::Other>(&r1);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == d);
  // Method() exposes the stored pair, and its Data member is the bound object pointer.
  EXPECT_TRUE(a.Method() == b.Method());
  EXPECT_EQ(a.Method().Data, &r1);
  a(nullptr);
  d(nullptr);
  EXPECT_EQ(r1.clicks, 1);
  EXPECT_EQ(r1.other, 1);
  TNotifyEvent none;
  // A default-constructed event is empty, tests false and compares equal to nullptr.
  EXPECT_FALSE(bool(none));
  EXPECT_TRUE(none == nullptr);

  int calls = 0;
  TNotifyEvent f = TNotifyEvent::Func([&](TObject*) { ++calls; });
  TNotifyEvent g = f;
  TNotifyEvent h = TNotifyEvent::Func([&](TObject*) { ++calls; });
  EXPECT_TRUE(f == g);
  // Lambda events compare equal only for copies of the same event; two separately made lambdas
  // with identical bodies are different.
  EXPECT_FALSE(f == h);
  g(nullptr);
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- published properties

TEST(PublishedProperties, EveryKindReadAndWrittenByName) {
  TTestWidget w(nullptr);
  TComponent other(nullptr);
  other.SetName("Other");

  // Property names match without regard to case, as the lowercase 'count' read shows.
  SetOrdProp(&w, "Count", 7);
  EXPECT_EQ(w.CountValue(), 7);
  EXPECT_EQ(GetOrdProp(&w, "count"), 7);

  SetEnumProp(&w, "Align", "taCenter");
  EXPECT_EQ(w.Align(), taCenter);
  EXPECT_EQ(GetEnumProp(&w, "Align"), "taCenter");
  // Boolean properties take enum text too; 'false' is accepted in lower case and read back as
  // 'False'.
  SetEnumProp(&w, "Enabled", "false");
  EXPECT_FALSE(w.Enabled());
  EXPECT_EQ(GetEnumProp(&w, "Enabled"), "False");
  // A name not among the enum's values throws EPropertyConvertError and leaves no partial change
  // to test.
  EXPECT_THROW(SetEnumProp(&w, "Align", "taMiddle"), EPropertyConvertError);

  SetSetProp(&w, "Styles", "[tsItalic, tsBold]");
  EXPECT_EQ(w.Styles(), (TTestStyles{tsBold, tsItalic}));
  // The set text is parsed in any order with blanks after commas, and read back in declaration
  // order, bracketed and without blanks, when the third argument is true.
  EXPECT_EQ(GetSetProp(&w, "Styles", true), "[tsBold,tsItalic]");

  SetStrProp(&w, "Caption", "Hello");
  EXPECT_EQ(w.Caption(), "Hello");
  SetWideStrProp(&w, "Hint", u"提示");
  EXPECT_EQ(w.Hint(), u"提示");
  EXPECT_EQ(GetWideStrProp(&w, "Caption"), u"Hello");
  // String and wide-string properties convert across: a wide value read as ANSI equals WideToAnsi
  // of the same text.
  EXPECT_EQ(GetStrProp(&w, "Hint"), WideToAnsi(u"提示"));

  // Char and wide-char properties are set from text of one character; the ANSI one takes 'K' and
  // the wide one a CJK character.
  SetPropValueText(&w, "Accel", u"K");
  EXPECT_EQ(w.Accel(), 'K');
  SetPropValueText(&w, "WideAccel", u"中");
  EXPECT_EQ(w.WideAccel(), u'中');
  EXPECT_EQ(GetPropValueText(&w, "WideAccel"), u"中");

  SetObjectProp(&w, "Buddy", &other);
  EXPECT_EQ(w.Buddy(), &other);
  // GetObjectProp returns null, not an error, when the object is not of the class asked for, while
  // SetObjectProp throws EInvalidCast for a value of the wrong class.
  EXPECT_EQ(GetObjectProp(&w, "Buddy", TComponent::StaticClass()), &other);
  EXPECT_EQ(GetObjectProp(&w, "Buddy", TStrings::StaticClass()), nullptr);
  EXPECT_THROW(SetObjectProp(&w, "Buddy", w.Lines()), EInvalidCast);
  // Clears the link so the widget holds no pointer to 'other', which is destroyed before it at the
  // end of the test.
  w.SetBuddy(nullptr);

  EXPECT_EQ(GetPropValueText(&w, "Align"), u"taCenter");
  EXPECT_EQ(GetPropValueText(&w, "Count"), u"7");
  // SetPropValueText parses integers with the '$' hex prefix, so $10 gives 16, and text that is no
  // number throws EConvertError.
  SetPropValueText(&w, "Count", u"$10");
  EXPECT_EQ(w.CountValue(), 16);
  EXPECT_THROW(SetPropValueText(&w, "Count", u"x"), EConvertError);
}

TEST(PublishedProperties, MetadataKindsDefaultsAndStoredRules) {
  TTestWidget w(nullptr);
  struct Case { const char* name; TTypeKind kind; };
  const Case cases[] = {
      {"Count", tkInteger}, {"Big", tkInt64}, {"Enabled", tkEnumeration}, {"Align", tkEnumeration},
      {"Styles", tkSet}, {"Caption", tkLString}, {"Hint", tkWString}, {"Accel", tkChar},
      {"WideAccel", tkWChar}, {"Ratio", tkFloat}, {"Font", tkClass}, {"Buddy", tkClass},
      {"Name", tkLString}, {"Tag", tkInt64},
  };
  // Name and Tag come from the component base, and Tag is reported as a 64-bit integer.
  for (const auto& c : cases) EXPECT_EQ(PropType(&w, c.name), c.kind) << c.name;

  // Inherited properties come first, in declaration order.
  auto props = GetPropList(&w);
  // The index checks below need at least three entries, so a shorter list stops the test here.
  ASSERT_GE(props.size(), 3u);
  EXPECT_EQ(props[0]->Name, "Name");
  EXPECT_EQ(props[1]->Name, "Tag");
  EXPECT_EQ(props[2]->Name, "Count");

  const TPropInfo* secret = GetPropInfo(&w, "Secret");
  w.SetSecret("shown");
  // Secret has a stored rule that depends on its value: 'shown' is stored and 'hidden' is not;
  // Name reports not stored for this widget.
  EXPECT_TRUE(IsStoredProp(&w, secret));
  w.SetSecret("hidden");
  EXPECT_FALSE(IsStoredProp(&w, secret));
  EXPECT_FALSE(IsStoredProp(&w, GetPropInfo(&w, "Name")));

  EXPECT_TRUE(IsDefaultPropValue(&w, GetPropInfo(&w, "Enabled")));
  w.SetEnabled(false);
  EXPECT_FALSE(IsDefaultPropValue(&w, GetPropInfo(&w, "Enabled")));

  EXPECT_FALSE(IsPublishedProp(&w, "Missing"));
  try {
    GetOrdProp(&w, "Missing");
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_STREQ(e.what(), "Unknown property: 'Missing'");
  }
  // A property with no setter throws EPropertyError on write but still reads, and writing an
  // ordinal to a string property throws as well.
  EXPECT_THROW(SetOrdProp(&w, "ReadOnlyValue", 1), EPropertyError);
  EXPECT_EQ(GetOrdProp(&w, "ReadOnlyValue"), 42);
  EXPECT_THROW(SetOrdProp(&w, "Caption", 1), EPropertyError);
}
