#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classlib/Classes.h"
#include "classlib/TypInfo.h"
#include "fixtures.h"

namespace {

struct Registered {
  Registered() { RegisterClasses({TTestWidget::StaticClass(), TDataModule::StaticClass(), TComponent::StaticClass()}); }
};
const Registered registered;

// A module with two widgets, one holding the other as buddy and a widget
// of another owner-less tree as nothing.
TDataModule* MakeTree() {
  auto* root = new TDataModule(nullptr);
  root->SetName("Module1");
  auto* a = new TTestWidget(root);
  a->SetName("WidgetA");
  a->SetCountValue(-300000);
  a->SetBig(int64_t(1) << 40);
  a->SetEnabled(false);
  a->SetAlign(taRight);
  a->SetStyles({tsBold, tsStrikeOut});
  a->SetCaption(std::string(300, 'c'));  // longer than a short string
  a->SetHint(u"中文提示");
  a->SetAccel('Q');
  a->SetWideAccel(u'字');
  a->SetRatio(2.5);
  a->Font()->SetHeight(-20);
  a->Font()->SetName("Tahoma");
  a->Font()->SetStyle({tsItalic});
  a->Lines()->Add("first");
  a->Lines()->Add(WideToAnsi(u"第二行"));
  auto* i1 = static_cast<TTestItem*>(a->Items()->Add());
  i1->SetCaption("one");
  auto* i2 = static_cast<TTestItem*>(a->Items()->Add());
  i2->SetWidth(99);
  a->note = "a note";
  a->blob = std::string("\0\1\2\xff binary", 11);
  a->SetTag(12345);
  a->SetSecret("kept");

  auto* b = new TTestWidget(root);
  b->SetName("WidgetB");
  b->SetBuddy(a);
  a->SetBuddy(root);  // a reference to the root itself
  return root;
}

std::string Write(TComponent* root, TComponent* ancestor = nullptr) {
  TStringStream s;
  if (ancestor) s.WriteDescendent(root, ancestor);
  else s.WriteComponent(root);
  return s.DataString();
}

}  // namespace

TEST(FormStreams, ComponentTreeRoundTrip) {
  TDataModule* original = MakeTree();
  std::string bytes = Write(original);
  ASSERT_EQ(bytes.substr(0, 4), std::string(kFormStreamSignature, 4));

  TStringStream in(bytes);
  auto* copy = static_cast<TDataModule*>(in.ReadComponent(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassType(), TDataModule::StaticClass());
  EXPECT_EQ(copy->Name(), "Module1");
  ASSERT_EQ(copy->ComponentCount(), 2);
  auto* a = dynamic_cast<TTestWidget*>(copy->FindComponent("WidgetA"));
  auto* b = dynamic_cast<TTestWidget*>(copy->FindComponent("WidgetB"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Owner(), copy);

  EXPECT_EQ(a->CountValue(), -300000);
  EXPECT_EQ(a->Big(), int64_t(1) << 40);
  EXPECT_FALSE(a->Enabled());
  EXPECT_EQ(a->Align(), taRight);
  EXPECT_EQ(a->Styles(), (TTestStyles{tsBold, tsStrikeOut}));
  EXPECT_EQ(a->Caption(), std::string(300, 'c'));
  EXPECT_EQ(a->Hint(), u"中文提示");
  EXPECT_EQ(a->Accel(), 'Q');
  EXPECT_EQ(a->WideAccel(), u'字');
  EXPECT_EQ(a->Ratio(), 2.5);
  EXPECT_EQ(a->Tag(), 12345);
  EXPECT_EQ(a->Secret(), "kept");
  // Sub-object properties.
  EXPECT_EQ(a->Font()->Height(), -20);
  EXPECT_EQ(a->Font()->Name(), "Tahoma");
  EXPECT_EQ(a->Font()->Style(), TTestStyles{tsItalic});
  // A string list through its defined "Strings" property.
  ASSERT_EQ(a->Lines()->Count(), 2);
  EXPECT_EQ(a->Lines()->Get(1), WideToAnsi(u"第二行"));
  // A collection.
  ASSERT_EQ(a->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(a->Items()->Items(0))->Caption(), "one");
  EXPECT_EQ(static_cast<TTestItem*>(a->Items()->Items(0))->Width(), 50);
  EXPECT_EQ(static_cast<TTestItem*>(a->Items()->Items(1))->Width(), 99);
  // Defined properties, text and binary.
  EXPECT_EQ(a->note, "a note");
  EXPECT_EQ(a->blob, std::string("\0\1\2\xff binary", 11));
  // References resolved after reading, before Loaded.
  EXPECT_EQ(b->Buddy(), a);
  EXPECT_EQ(a->Buddy(), copy);
  EXPECT_EQ(b->buddyInLoaded, a);
  // Loaded once each, still loading but no longer reading at that moment.
  EXPECT_EQ(a->loadedCalls, 1);
  EXPECT_TRUE(a->loadingInLoaded);
  EXPECT_FALSE(a->readingInLoaded);
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
  EXPECT_FALSE(copy->ComponentState().Contains(csReading));

  // Writing the copy gives the same bytes.
  EXPECT_EQ(Write(copy), bytes);

  // The references follow the components: freeing a clears b's buddy.
  a->Free();
  EXPECT_EQ(b->Buddy(), nullptr);
  copy->Free();
  original->Free();
}

TEST(FormStreams, DefaultsAndUnstoredPropertiesAreNotWritten) {
  auto* root = new TDataModule(nullptr);
  auto* w = new TTestWidget(root);
  w->SetName("W");
  w->SetSecret("hidden");  // its stored predicate says no
  std::string bytes = Write(root);
  for (const char* absent : {"Count", "Enabled", "Align", "Styles", "Caption", "Hint", "Secret", "Strings", "Note",
                             "Blob", "Items", "Buddy", "Font.Height", "ReadOnlyValue", "Tag"})
    EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
  TStringStream in(bytes);
  auto* copy = static_cast<TDataModule*>(in.ReadComponent(nullptr));
  auto* cw = static_cast<TTestWidget*>(copy->FindComponent("W"));
  EXPECT_TRUE(cw->Enabled());
  EXPECT_EQ(cw->Font()->Height(), -12);
  EXPECT_EQ(cw->Secret(), "");
  copy->Free();
  root->Free();
}

TEST(FormStreams, DescendentWritesOnlyWhatDiffersFromTheAncestor) {
  TDataModule* ancestor = MakeTree();
  TDataModule* derived = MakeTree();
  auto* a = static_cast<TTestWidget*>(derived->FindComponent("WidgetA"));
  a->SetCaption("changed");
  a->Lines()->Add("third");
  std::string bytes = Write(derived, ancestor);
  EXPECT_NE(bytes.find("Caption"), std::string::npos);
  EXPECT_NE(bytes.find("Lines.Strings"), std::string::npos);
  for (const char* same : {"Count", "Hint", "Font.Height", "Note", "Blob", "Buddy", "Styles"})
    EXPECT_EQ(bytes.find(same), std::string::npos) << same;

  // Read over a copy of the ancestor: only the differences change it.
  TDataModule* target = MakeTree();
  TStringStream in(bytes);
  in.ReadComponent(target);
  auto* ta = static_cast<TTestWidget*>(target->FindComponent("WidgetA"));
  EXPECT_EQ(ta->Caption(), "changed");
  EXPECT_EQ(ta->Lines()->Count(), 3);
  EXPECT_EQ(ta->Hint(), u"中文提示");
  EXPECT_EQ(target->ComponentCount(), 2);  // existing components are reused
  target->Free();
  derived->Free();
  ancestor->Free();
}

TEST(FormStreams, UnknownPropertiesAndClasses) {
  // A stream written by a class with a property the reader's class lacks.
  class TWider : public TTestWidget {
    TESS_CLASS(TWider, TTestWidget)
   public:
    using TTestWidget::TTestWidget;
    static void DeclareProperties(TPropertyList& p) { p.Prop("Extra", &TWider::Extra, &TWider::SetExtra); }
    AnsiString Extra() const { return "x"; }
    void SetExtra(const AnsiString&) {}
  };
  TWider wide(nullptr);
  wide.SetName("W");
  wide.SetCountValue(5);
  std::string bytes = Write(&wide);

  TTestWidget narrow(nullptr);
  {
    TStringStream in(bytes);
    try {
      in.ReadComponent(&narrow);
      FAIL();
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Property Extra does not exist");
    }
    EXPECT_FALSE(narrow.ComponentState().Contains(csLoading));
  }
  {
    // With an error handler the value is skipped and reading goes on.
    TStringStream in(bytes);
    TReader reader(&in);
    std::vector<AnsiString> messages;
    reader.OnError = decltype(reader.OnError)::Func([&](TReader*, const AnsiString& m, bool& handled) {
      messages.push_back(m);
      handled = true;
    });
    TTestWidget other(nullptr);
    reader.ReadRootComponent(&other);
    EXPECT_EQ(messages, std::vector<AnsiString>{"Property Extra does not exist"});
    EXPECT_EQ(other.CountValue(), 5);
  }

  // A child of an unregistered class.
  auto* root = new TDataModule(nullptr);
  auto* child = new TWider(root);
  child->SetName("C");
  std::string withChild = Write(root);
  root->Free();
  TStringStream in(withChild);
  try {
    in.ReadComponent(nullptr);
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TWider not found");
  }
}

TEST(FormStreams, DamagedStreamsFailCleanly) {
  TDataModule* tree = MakeTree();
  std::string bytes = Write(tree);
  tree->Free();
  TCountedComponent::live = 0;

  // Every truncation is an error, never a crash or a half-built tree left behind.
  for (size_t cut : {size_t(0), size_t(3), size_t(10), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
    TStringStream in(bytes.substr(0, cut));
    EXPECT_THROW(in.ReadComponent(nullptr), EStreamError) << cut;
  }
  // A wrong signature.
  std::string bad = bytes;
  bad[0] = 'X';
  TStringStream in(bad);
  EXPECT_THROW(in.ReadComponent(nullptr), EReadError);

  // A binary property whose length runs past the end of the stream.
  std::string blobTag = "Blob";
  size_t at = bytes.find(blobTag);
  ASSERT_NE(at, std::string::npos);
  std::string huge = bytes;
  size_t lenAt = at + blobTag.size() + 1;  // after the name and the vaBinary tag
  ASSERT_EQ(uint8_t(huge[lenAt - 1]), uint8_t(vaBinary));
  huge[lenAt + 3] = 0x7F;
  TStringStream hin(huge);
  EXPECT_THROW(hin.ReadComponent(nullptr), EReadError);
}

// Streams nested far deeper than any form raise the read error instead of
// exhausting the stack: components inside components, and lists inside
// lists under a property an error handler skips.
TEST(FormStreams, DeepNestingRaisesTheReadError) {
  const int depth = 20000;
  const std::string component = std::string("\x0aTComponent", 11) + std::string(2, '\0');  // class, no name, no properties
  std::string components = std::string(kFormStreamSignature, 4) + std::string("\x0aTComponent\x01R", 13) + std::string(1, '\0');
  for (int i = 0; i < depth; ++i) components += component;
  components += std::string(size_t(depth) + 1, '\0');

  std::string lists = std::string(kFormStreamSignature, 4) + std::string("\x0aTComponent\x01R", 13) + "\x05Bogus";
  lists += std::string(size_t(depth), char(vaList)) + std::string(size_t(depth), '\0') + std::string(2, '\0');

  for (const std::string* bytes : {&components, &lists}) {
    TStringStream in(*bytes);
    TReader reader(&in);
    reader.OnError = decltype(reader.OnError)::Func([](TReader*, const AnsiString&, bool& handled) { handled = true; });
    TComponent* root = nullptr;
    EXPECT_THROW(root = reader.ReadRootComponent(nullptr), EReadError);
    if (root) root->Free();
  }
  // The same shapes a few levels deep read.
  std::string shallow = std::string(kFormStreamSignature, 4) + std::string("\x0aTComponent\x01R", 13) + std::string(1, '\0');
  for (int i = 0; i < 3; ++i) shallow += component;
  shallow += std::string(4, '\0');
  TStringStream in(shallow);
  TComponent* root = in.ReadComponent(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ComponentCount(), 3);
  root->Free();
}

// A component that fails after its own children were read takes them with
// it; the reader must not touch them afterwards (it did, after free).
TEST(FormStreams, AFailingComponentTakesItsReadChildrenWithIt) {
  auto str = [](const char* s) { return std::string(1, char(std::strlen(s))) + s; };
  const std::string end(1, '\0');
  std::string bytes = std::string(kFormStreamSignature, 4) + str("TDataModule") + str("R") + end +  // root
                      str("TDataModule") + str("C") + end +                                    // child module
                      str("TComponent") + str("G") + end + end +                                // grandchild
                      str("TNoSuchClass") + str("X") + end + end + end + end;
  for (bool handled : {false, true}) {
    TStringStream in(bytes);
    TReader reader(&in);
    if (handled)  // skipping the unknown class, the stream reads whole
      reader.OnError = decltype(reader.OnError)::Func([](TReader*, const AnsiString&, bool& h) { h = true; });
    TComponent* root = nullptr;
    if (handled) {
      root = reader.ReadRootComponent(nullptr);
      ASSERT_NE(root, nullptr);
      ASSERT_NE(root->FindComponent("C"), nullptr);
      EXPECT_NE(root->FindComponent("C")->FindComponent("G"), nullptr);
      root->Free();
    } else {
      EXPECT_THROW(root = reader.ReadRootComponent(nullptr), EClassNotFound);
      EXPECT_EQ(root, nullptr);
    }
  }
}

TEST(FormStreams, WriterAndReaderValueTypes) {
  TStringStream s;
  {
    TWriter w(&s);
    w.WriteInteger(5);
    w.WriteInteger(-200);
    w.WriteInteger(70000);
    w.WriteInteger(int64_t(1) << 33);
    w.WriteString("short");
    w.WriteString(std::string(256, 'L'));
    w.WriteWideString(u"宽");
    w.WriteIdent("True");
    w.WriteIdent("nil");
    w.WriteIdent("alClient");
    w.WriteListBegin();
    w.WriteString("in list");
    w.WriteListEnd();
    w.WriteUTF8Str("utf8 文");
  }
  const std::string& d = s.DataString();
  struct Tag { size_t offset; TValueType type; };
  const Tag tags[] = {{0, vaInt8}, {2, vaInt16}, {5, vaInt32}, {10, vaInt64}, {19, vaString}, {26, vaLString}};
  for (const auto& t : tags) EXPECT_EQ(uint8_t(d[t.offset]), uint8_t(t.type)) << t.offset;

  s.SetPosition(0);
  TReader r(&s);
  EXPECT_EQ(r.ReadInteger(), 5);
  EXPECT_EQ(r.ReadInteger(), -200);
  EXPECT_EQ(r.ReadInteger(), 70000);
  EXPECT_EQ(r.ReadInt64(), int64_t(1) << 33);
  EXPECT_EQ(r.ReadString(), "short");
  EXPECT_EQ(r.ReadString(), std::string(256, 'L'));
  EXPECT_EQ(r.NextValue(), vaWString);
  EXPECT_EQ(r.ReadWideString(), u"宽");
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadIdent(), "nil");
  EXPECT_EQ(r.ReadIdent(), "alClient");
  // A whole list skipped as one value.
  r.SkipValue();
  EXPECT_EQ(r.ReadWideString(), u"utf8 文");
  EXPECT_THROW(r.ReadInteger(), EReadError);  // nothing left
}

TEST(FormStreams, StringListReadsAnsiAndWideItems) {
  // A stream made by hand: "Lines.Strings" holds one ANSI and one wide item.
  TStringStream s;
  {
    TWriter w(&s);
    w.WriteSignature();
    w.WriteStr("TTestWidget");
    w.WriteStr("W");
    w.WriteStr("Lines.Strings");
    w.WriteListBegin();
    w.WriteString("ansi");
    w.WriteWideString(u"宽字");
    w.WriteListEnd();
    w.WriteListEnd();  // properties
    w.WriteListEnd();  // children
  }
  s.SetPosition(0);
  TTestWidget w(nullptr);
  w.Lines()->Add("replaced");
  s.ReadComponent(&w);
  EXPECT_EQ(w.Name(), "W");
  ASSERT_EQ(w.Lines()->Count(), 2);
  EXPECT_EQ(w.Lines()->Get(0), "ansi");
  EXPECT_EQ(w.Lines()->Get(1), WideToAnsi(u"宽字"));
}
