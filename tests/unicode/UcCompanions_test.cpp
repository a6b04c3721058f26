// Wide properties in form streams: the lists' "Strings" and their older
// names, the UTF-8 and UTF-7 companions of wide properties, the wide-char
// companion, component helpers and the wide texts kept beside ANSI ones.
#include <gtest/gtest.h>

#include "classlib/TypInfo.h"
#include "unicode/UcClasses.h"
#include "support/acp_guard.h"

namespace {

using support::AcpGuard;

// A component with a wide caption, a wide password character and lines, as
// the Unicode controls publish them.
class TUcTestControl : public TComponent {
  TESS_CLASS(TUcTestControl, TComponent)
 public:
  // The control owns its list: it is made here and deleted in the destructor, so Lines() is never
  // null for a live control.
  explicit TUcTestControl(TComponent* owner) : TComponent(owner), lines_(new TUcStringList) {}
  ~TUcTestControl() override { delete lines_; }
  static void DeclareProperties(TPropertyList& p) {
    p.Prop("Caption", &TUcTestControl::Caption, &TUcTestControl::SetCaption);
    // Default(0) makes 0 the stored default, which is why a control whose password character is 0
    // writes no companion for it, as WrittenWhenNotAtTheDefaultAndReadBack checks.
    p.Prop("PasswordChar", &TUcTestControl::PasswordChar, &TUcTestControl::SetPasswordChar).Default(0);
    p.Prop("Lines", &TUcTestControl::Lines, &TUcTestControl::SetLines);
  }
  WideString Caption() const { return caption_; }
  void SetCaption(WideString v) { caption_ = v; }
  WideChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(WideChar c) { passwordChar_ = c; }
  TUcStringList* Lines() const { return lines_; }
  // Assign copies the items into the control's own list, so a list handed in is never adopted and
  // lines_ keeps its single owner.
  void SetLines(TUcStringList* v) { lines_->Assign(v); }
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    // Adds, after the base class's own, the companion properties the tests below write and read
    // back, such as CaptionW, Caption_UTF7, PasswordCharW and PasswordChar_UTF7.
    DefineWidePropertyCompanions(filer, this);
  }

 private:
  WideString caption_;
  WideChar passwordChar_ = 0;
  TUcStringList* lines_;
};

// A hand-written form stream of one TUcTestControl: the properties as the
// writer calls give them.
std::string FormStream(const std::function<void(TWriter&)>& properties) {
  TStringStream s;
  {
    // The writer is confined to this block, so it is destroyed before DataString below reads the
    // stream; the bytes follow the reader's order of signature, class name and component name
    // before any property.
    TWriter w(&s);
    w.WriteSignature();
    w.WriteStr("TUcTestControl");
    w.WriteStr("Control1");
    properties(w);
    w.WriteListEnd();  // properties
    w.WriteListEnd();  // children
  }
  return s.DataString();
}

// Reads a form stream into a fresh control; with an owner as the reader's
// owner (designing or not), or without one.
enum class ReaderOwner { None, Running, Designing };

// The owner lives only for the read and never owns the control, so the returned pointer is its
// sole owner. The caption starts as "initial", which lets a test tell a dropped companion (caption
// unchanged) from an applied one.
std::unique_ptr<TUcTestControl> Read(const std::string& bytes, ReaderOwner ownerKind = ReaderOwner::Running) {
  TComponent owner(nullptr);
  // Designing is set on the owner before reading; the Utf8DroppedWhileDesigning case relies on it
  // to have the companion ignored.
  if (ownerKind == ReaderOwner::Designing) owner.SetDesigning(true);
  auto control = std::make_unique<TUcTestControl>(nullptr);
  control->SetCaption(u"initial");
  TStringStream s(bytes);
  TReader r(&s);
  // With ReaderOwner::None the reader gets no owner at all, and the companion is then dropped even
  // with the legacy switch on.
  if (ownerKind != ReaderOwner::None) r.SetOwner(&owner);
  r.ReadRootComponent(control.get());
  return control;
}

// Scoped setter of the global UcLegacyWideCompanions: it saves the old value and restores it on
// destruction, so a case that turns the switch on cannot leak into later tests, even when an
// expectation fails.
class LegacySwitch {
 public:
  explicit LegacySwitch(bool on) : saved_(UcLegacyWideCompanions) { UcLegacyWideCompanions = on; }
  ~LegacySwitch() { UcLegacyWideCompanions = saved_; }

 private:
  bool saved_;
};

// ---------------------------------------------------------------- companions of wide strings

struct CompanionCase {
  const char* name;
  const char* property;
  std::string value;  // as an ANSI string value
  bool legacy;
  // Which owner Read gives the reader; among the cases only Running lets a companion through.
  ReaderOwner owner;
  WideString caption;  // afterwards
};
class StringCompanion : public ::testing::TestWithParam<CompanionCase> {};

// The companion is written first and PasswordChar after it; reading the password character back
// proves the reader consumed the companion's value whether it was applied or dropped.
TEST_P(StringCompanion, IsConsumedAndAppliedOnlyWithTheLegacySwitchInARunningForm) {
  const CompanionCase& c = GetParam();
  LegacySwitch legacy(c.legacy);
  std::string bytes = FormStream([&](TWriter& w) {
    w.WriteStr(c.property);
    w.WriteString(c.value);
    w.WriteStr("PasswordChar");
    w.WriteWideChar(u'*');
  });
  auto control = Read(bytes, c.owner);
  EXPECT_EQ(control->Caption(), c.caption);
  EXPECT_EQ(control->PasswordChar(), u'*');  // the stream went on after the companion
}

// Only the two cases with the switch on and a running owner change the caption; every other case
// expects "initial". The UTF-8 and UTF-7 values of a pair are expected to give the same text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCompanion,
    ::testing::Values(
        CompanionCase{"Utf8DroppedByDefault", "CaptionW", "\xE4\xB8\xAD\xE6\x96\x87", false, ReaderOwner::Running,
                      u"initial"},
        CompanionCase{"Utf8AppliedWithLegacySwitch", "CaptionW", "\xE4\xB8\xAD\xE6\x96\x87", true,
                      ReaderOwner::Running, u"\u4E2D\u6587"},
        CompanionCase{"Utf8DroppedWhileDesigning", "CaptionW", "\xE4\xB8\xAD", true, ReaderOwner::Designing,
                      u"initial"},
        CompanionCase{"Utf8DroppedWithoutOwner", "CaptionW", "\xE4\xB8\xAD", true, ReaderOwner::None, u"initial"},
        CompanionCase{"Utf7DroppedByDefault", "Caption_UTF7", "+Ti1lhw-", false, ReaderOwner::Running, u"initial"},
        CompanionCase{"Utf7AppliedWithLegacySwitch", "Caption_UTF7", "+Ti1lhw-", true, ReaderOwner::Running,
                      u"\u4E2D\u6587"}),
    [](const auto& info) { return info.param.name; });

// No LegacySwitch is made here and Read uses a running owner; the malformed UTF-7 value makes
// reading throw EUcGeneralError instead of being skipped.
TEST(StringCompanion, MalformedUtf7RaisesWhileReading) {
  std::string bytes = FormStream([](TWriter& w) {
    w.WriteStr("Caption_UTF7");
    w.WriteString("+!");
  });
  EXPECT_THROW(Read(bytes), EUcGeneralError);
}

// ---------------------------------------------------------------- the wide-char companion

TEST(WideCharCompanion, WrittenWhenNotAtTheDefaultAndReadBack) {
  // WriteComponent streams the control's properties together with the companions defined in
  // DefineProperties.
  TUcTestControl control(nullptr);
  control.SetName("Control1");
  control.SetCaption(u"\u5BC6\u7801");
  control.SetPasswordChar(u'\u25CF');
  TStringStream s;
  s.WriteComponent(&control);
  const std::string& bytes = s.DataString();
  // "PasswordCharW" as vaWString, a 32-bit count of 1 and the character.
  std::string companion = std::string("\x0DPasswordCharW") + char(vaWString) + std::string("\x01\0\0\0", 4) + "\xCF\x25";
  // The expected bytes must occur together, so the name, the type tag, the count and the character
  // are checked in that order.
  EXPECT_NE(bytes.find(companion), std::string::npos);

  // Reading those bytes into a fresh control must restore both the wide caption and the wide
  // password character.
  auto copy = Read(bytes);
  EXPECT_EQ(copy->Caption(), u"\u5BC6\u7801");
  EXPECT_EQ(copy->PasswordChar(), u'\u25CF');

  // At its default (0) the companion is not written.
  TUcTestControl plain(nullptr);
  plain.SetName("Control1");
  TStringStream s2;
  s2.WriteComponent(&plain);
  EXPECT_EQ(s2.DataString().find("PasswordCharW"), std::string::npos);
}

// Each case supplies its own property writes, so one case can set PasswordChar first and then
// override it with a companion.
struct CharCompanionCase {
  const char* name;
  std::function<void(TWriter&)> value;
  WideChar expected;
};
class CharCompanion : public ::testing::TestWithParam<CharCompanionCase> {};

TEST_P(CharCompanion, GivesItsFirstCharacter) {
  std::string bytes = FormStream(GetParam().value);
  auto control = Read(bytes);
  EXPECT_EQ(control->PasswordChar(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharCompanion,
    ::testing::Values(
        CharCompanionCase{"Wide", [](TWriter& w) { w.WriteStr("PasswordCharW"); w.WriteWideString(u"\u25CF"); },
                          u'\u25CF'},
        CharCompanionCase{"Ansi", [](TWriter& w) { w.WriteStr("PasswordCharW"); w.WriteString("#"); }, u'#'},
        CharCompanionCase{"EmptyIsZero",
                          [](TWriter& w) {
                            // PasswordChar is set to 'x' first, so the expected 0 shows the empty
                            // companion overwrote it rather than leaving the default in place.
                            w.WriteStr("PasswordChar");
                            w.WriteWideChar(u'x');
                            w.WriteStr("PasswordCharW");
                            w.WriteWideString(u"");
                          },
                          0},
        CharCompanionCase{"Utf7", [](TWriter& w) { w.WriteStr("PasswordChar_UTF7"); w.WriteString("+JjoAYQ-"); },
                          u'\u263A'},
        CharCompanionCase{"EmptyUtf7IsZero",
                          [](TWriter& w) {
                            w.WriteStr("PasswordChar");
                            w.WriteWideChar(u'x');
                            w.WriteStr("PasswordChar_UTF7");
                            w.WriteString("");
                          },
                          0}),
    [](const auto& info) { return info.param.name; });

// A value of two characters cannot become one character; it is rejected as an EReadError whose
// message is checked exactly.
TEST(WideCharCompanion, LongerValueIsAnInvalidPropertyValue) {
  std::string bytes = FormStream([](TWriter& w) {
    w.WriteStr("PasswordCharW");
    w.WriteWideString(u"ab");
  });
  try {
    Read(bytes);
    FAIL() << "no error";
  } catch (const rtl::EReadError& e) {
    EXPECT_STREQ(e.what(), "Invalid property value");
  }
}

// ---------------------------------------------------------------- the lists' "Strings"

TEST(ListStreaming, LinesRoundTripAsWideStrings) {
  TUcTestControl control(nullptr);
  control.SetName("Control1");
  // The second line lies outside the Basic Multilingual Plane, so the round trip must keep a
  // surrogate pair intact.
  control.Lines()->Add(u"\u4E2D\u6587");
  control.Lines()->Add(u"\U0001F600");
  TStringStream s;
  s.WriteComponent(&control);
  // The list's data is written under the nested name Lines.Strings.
  EXPECT_NE(s.DataString().find("Lines.Strings"), std::string::npos);
  auto copy = Read(s.DataString());
  // Text ends every line with CR LF, the last one included.
  EXPECT_EQ(copy->Lines()->Text(), u"\u4E2D\u6587\r\n\U0001F600\r\n");

  // An empty list writes nothing.
  TUcTestControl empty(nullptr);
  empty.SetName("Control1");
  TStringStream s2;
  s2.WriteComponent(&empty);
  EXPECT_EQ(s2.DataString().find("Strings"), std::string::npos);
}

TEST(ListStreaming, WrittenOnlyWhenDifferentFromTheAncestor) {
  TUcStringList ancestor, same, other;
  // All three lists start with "a"; other then gets a second line, so only it differs from the
  // ancestor and only its DefineProperties writes anything.
  for (TUcStringList* l : {&ancestor, &same, &other}) l->Add(u"a");
  other.Add(u"b");
  for (auto [list, expectWritten] : {std::pair{&same, false}, std::pair{&other, true}}) {
    TStringStream s;
    TWriter w(&s);
    // With an ancestor set the writer compares against it; DefineProperties is called directly, so
    // the stream holds nothing but the list's own data.
    w.SetAncestor(&ancestor);
    list->DefineProperties(w);
    EXPECT_EQ(!s.DataString().empty(), expectWritten);
  }
}

struct ListValueCase {
  const char* name;
  const char* property;
  std::function<void(TWriter&)> value;
  bool legacy;
  WideString text;  // afterwards; the list held "old" before
};
class ListValues : public ::testing::TestWithParam<ListValueCase> {};

TEST_P(ListValues, ReadIntoTheLines) {
  // Code page 936 is set so ANSI strings in the stream are converted with it. The list holds "old"
  // before each read, so a case that still ends with "old" shows the value was dropped.
  AcpGuard acp(936);
  LegacySwitch legacy(GetParam().legacy);
  std::string bytes = FormStream([&](TWriter& w) {
    w.WriteStr(std::string("Lines.") + GetParam().property);
    GetParam().value(w);
  });
  TComponent owner(nullptr);
  TUcTestControl control(nullptr);
  control.Lines()->Add(u"old");
  TStringStream s(bytes);
  TReader r(&s);
  r.SetOwner(&owner);
  r.ReadRootComponent(&control);
  EXPECT_EQ(control.Lines()->Text(), GetParam().text);
}

// A list mixing one ANSI item and one wide item; both cases that use it expect each item converted
// into its own line.
void WriteAnsiList(TWriter& w) {
  w.WriteListBegin();
  w.WriteString("\xD6\xD0");
  w.WriteWideString(u"\u6587");
  w.WriteListEnd();
}

// A single string, not a list, is taken as the whole text and split at line breaks, a bare "\n"
// ending a line as "\r\n" does. The long case passes 300 characters, more than 255. Only the
// companion lists WideStringsW and WideStrings_UTF7 depend on the legacy switch; the older name
// WideStrings is read like Strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListValues,
    ::testing::Values(
        ListValueCase{"OneAnsiStringIsTheText", "Strings", [](TWriter& w) { w.WriteString("\xD6\xD0\r\nb"); }, false,
                      u"\u4E2D\r\nb\r\n"},
        ListValueCase{"OneLongAnsiString", "Strings",
                      [](TWriter& w) { w.WriteString(std::string(300, 'x')); }, false,
                      WideString(300, u'x') + u"\r\n"},
        ListValueCase{"OneWideStringIsTheText", "Strings", [](TWriter& w) { w.WriteWideString(u"\u6587\n2"); },
                      false, u"\u6587\r\n2\r\n"},
        ListValueCase{"MixedListConverted", "Strings", WriteAnsiList, false, u"\u4E2D\r\n\u6587\r\n"},
        ListValueCase{"OlderNameWideStrings", "WideStrings", WriteAnsiList, false, u"\u4E2D\r\n\u6587\r\n"},
        ListValueCase{"Utf8ListDroppedOverLines", "WideStringsW",
                      [](TWriter& w) {
                        w.WriteListBegin();
                        w.WriteString("\xE5\xAD\x97");
                        w.WriteListEnd();
                      },
                      false, u"old\r\n"},
        ListValueCase{"Utf8ListWithLegacySwitch", "WideStringsW",
                      [](TWriter& w) {
                        w.WriteListBegin();
                        w.WriteString("\xE5\xAD\x97");
                        w.WriteListEnd();
                      },
                      true, u"\u5B57\r\n"},
        ListValueCase{"Utf7ListDropped", "WideStrings_UTF7",
                      [](TWriter& w) {
                        w.WriteListBegin();
                        w.WriteString("+Ti0-");
                        w.WriteListEnd();
                      },
                      false, u"old\r\n"},
        ListValueCase{"Utf7ListWithLegacySwitch", "WideStrings_UTF7",
                      [](TWriter& w) {
                        w.WriteListBegin();
                        w.WriteString("+Ti0-");
                        // In UTF-7 "+-" stands for a literal plus sign, so this item becomes the
                        // line "a+b".
                        w.WriteString("a+-b");
                        w.WriteListEnd();
                      },
                      true, u"\u4E2D\r\na+b\r\n"}),
    [](const auto& info) { return info.param.name; });

// Unlike the ListValues cases the list starts empty, and the UTF-8 list is applied although no
// LegacySwitch is made; ReadComponent reads with no owner.
TEST(ListStreaming, Utf8ListFillsAnEmptyListEvenWithoutTheSwitch) {
  std::string bytes = FormStream([](TWriter& w) {
    w.WriteStr("Lines.WideStringsW");
    w.WriteListBegin();
    w.WriteString("\xE5\xAD\x97");
    w.WriteListEnd();
  });
  TUcTestControl control(nullptr);
  TStringStream s(bytes);
  s.ReadComponent(&control);
  EXPECT_EQ(control.Lines()->Text(), u"\u5B57\r\n");
}

// ---------------------------------------------------------------- helpers

class TCaptionHelper : public TWideComponentHelper {
  TESS_CLASS(TCaptionHelper, TWideComponentHelper)
 public:
  using TWideComponentHelper::TWideComponentHelper;
  // Payload that ties each helper to the component it was made for, so a lookup can be checked
  // against the right one.
  WideString caption;
};

TEST(ComponentHelpers, KeptSortedByComponentAndGoneWithTheirComponent) {
  TComponentList helpers;
  std::vector<TComponent*> components;
  // Six components without an owner; the test frees each of them itself with Free.
  for (int i = 0; i < 6; ++i) components.push_back(new TComponent(nullptr));
  // Made in an order unrelated to the addresses.
  for (int i : {3, 0, 5, 1, 4, 2}) CreateHelper<TCaptionHelper>(components[size_t(i)], &helpers)->caption = u"c" + rtl::IntToStrW(i);
  // Although created in the order 3, 0, 5, 1, 4, 2, the helpers must sit in the list by ascending
  // component address, as the neighbour comparisons below check.
  ASSERT_EQ(helpers.Count(), 6);
  for (int i = 1; i < helpers.Count(); ++i)
    EXPECT_LT(reinterpret_cast<uintptr_t>(static_cast<TWideComponentHelper*>(helpers.Items(i - 1))->Component()),
              reinterpret_cast<uintptr_t>(static_cast<TWideComponentHelper*>(helpers.Items(i))->Component()));
  for (int i = 0; i < 6; ++i) {
    // Each component finds its own helper, shown by the caption "c0" to "c5" written for it.
    auto* h = static_cast<TCaptionHelper*>(FindWideComponentHelper(&helpers, components[size_t(i)]));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->caption, u"c" + rtl::IntToStrW(i));
  }
  TComponent stranger(nullptr);
  // A component that never got a helper is not found.
  EXPECT_EQ(FindWideComponentHelper(&helpers, &stranger), nullptr);

  // Freeing a component frees its helper and takes it out of the list.
  components[4]->Free();
  EXPECT_EQ(helpers.Count(), 5);
  // After components[4] is gone, the remaining helpers are still found by their components.
  EXPECT_EQ(FindWideComponentHelper(&helpers, components[3])->Component(), components[3]);
  for (int i : {0, 1, 2, 3, 5}) components[size_t(i)]->Free();
  // Once every component is freed the list is empty, although the test never frees a helper
  // itself.
  EXPECT_EQ(helpers.Count(), 0);
}

TEST(ComponentHelpers, PlainConstructorIsNotForUse) {
  try {
    // Constructing with only a component throws EUcInternalError; FAIL is reached only if it does
    // not.
    TWideComponentHelper helper(static_cast<TComponent*>(nullptr));
    FAIL() << "no error";
  } catch (const EUcInternalError& e) {
    EXPECT_STREQ(e.what(), "UC Internal Error: TWideComponentHelper.Create should never be encountered.");
  }
  // Nor through the class reference (as the form reader would create it).
  EXPECT_THROW(TWideComponentHelper::StaticClass()->Create(nullptr), EUcInternalError);
}

// ---------------------------------------------------------------- synced wide texts

struct FakeControl {
  // The ANSI text the control holds.
  AnsiString text;
  // Every value handed to the setter, in order, so a test can see how often and with what the
  // control was set.
  std::vector<AnsiString> sets;
  // The setter records the value and then stores it as the text, as a real control's text would
  // change.
  std::function<void(const AnsiString&)> Setter() {
    return [this](const AnsiString& t) {
      sets.push_back(t);
      text = t;
    };
  }
};

TEST(SyncedWideString, SettingTheSameUnrepresentableTextTwiceChangesNothingTheSecondTime) {
  AcpGuard acp(1252);
  FakeControl control;
  WideString wide;
  SetSyncedWideString(u"\u4E2D\u6587", wide, control.text, control.Setter());
  EXPECT_EQ(control.sets, (std::vector<AnsiString>{"??"}));
  EXPECT_EQ(GetSyncedWideString(wide, control.text), u"\u4E2D\u6587");
  control.sets.clear();
  SetSyncedWideString(u"\u4E2D\u6587", wide, control.text, control.Setter());
  EXPECT_TRUE(control.sets.empty());
}

TEST(SyncedWideString, AnotherTextWithTheSameAnsiFormClearsTheControlFirst) {
  AcpGuard acp(1252);
  FakeControl control;
  WideString wide;
  SetSyncedWideString(u"\u4E2D\u6587", wide, control.text, control.Setter());
  control.sets.clear();
  SetSyncedWideString(u"\u5B57\u5E55", wide, control.text, control.Setter());
  EXPECT_EQ(control.sets, (std::vector<AnsiString>{"", "??"}));
  EXPECT_EQ(GetSyncedWideString(wide, control.text), u"\u5B57\u5E55");
}

// The control's text no longer matches the ANSI form of the kept wide text, so the get takes the
// ANSI text, converts it and stores it as the new wide text.
TEST(SyncedWideString, AnsiTextChangedElsewhereWins) {
  AcpGuard acp(1252);
  FakeControl control;
  WideString wide;
  SetSyncedWideString(u"\u4E2D", wide, control.text, control.Setter());
  control.text = "edited";
  EXPECT_EQ(GetSyncedWideString(wide, control.text), u"edited");
  EXPECT_EQ(wide, u"edited");
  // A representable text is set once, without clearing.
  control.sets.clear();
  SetSyncedWideString(u"caf\u00E9", wide, control.text, control.Setter());
  EXPECT_EQ(control.sets, (std::vector<AnsiString>{"caf\xE9"}));
}

}  // namespace
