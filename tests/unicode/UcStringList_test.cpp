// Wide string lists: text, sorted lists and their duplicates rules, index
// errors, searching by name, sorting, change events, separators and the
// exchange with the class library's ANSI lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "unicode/UcClasses.h"
#include "unicode/UcSysUtils.h"
#include "unicode/UcWideStrUtils.h"
#include "support/acp_guard.h"

namespace {

using Lines = std::vector<WideString>;

Lines LinesOf(const TWideStrings& s) {
  Lines out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

void Fill(TUcStringList& list, const Lines& lines) {
  for (const auto& l : lines) list.Add(l);
}

using support::AcpGuard;

// ---------------------------------------------------------------- text

struct TextCase {
  const char* name;
  WideString text;
  Lines lines;
};
class TextToLines : public ::testing::TestWithParam<TextCase> {};

// The list starts with "old line" so the test shows SetTextStr replaces the lines rather than
// appending. Text then ends every line, the last included, with CR LF, so {"a","b","c"} joins to
// "a\r\nb\r\nc\r\n".
TEST_P(TextToLines, CutsAtEveryBreakAndJoinsWithCRLF) {
  TUcStringList list;
  list.Add(u"old line");
  list.SetTextStr(GetParam().text);
  EXPECT_EQ(LinesOf(list), GetParam().lines);
  WideString joined;
  for (const auto& l : GetParam().lines) joined += l + u"\r\n";
  EXPECT_EQ(list.Text(), joined);
}

// CR LF counts as one break and a lone CR or LF as one break each, so LF CR leaves an empty line
// between. U+2028 also breaks, but right after CR LF it adds no further line. Empty text gives no
// lines, a lone break gives one empty line, and text without a final break still keeps its last
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToLines,
    ::testing::Values(TextCase{"ThreeKindsOfBreak", u"a\r\nb\rc\n", {u"a", u"b", u"c"}},
                      TextCase{"LineSeparator", u"one\u2028two", {u"one", u"two"}},
                      TextCase{"CRLFThenLineSeparatorIsOneBreak", u"a\r\n\u2028b", {u"a", u"b"}},
                      TextCase{"LFCRIsTwoBreaks", u"a\n\rb", {u"a", u"", u"b"}},
                      TextCase{"EmptyText", u"", {}},
                      TextCase{"OnlyABreak", u"\r\n", {u""}},
                      TextCase{"NoFinalBreak", u"\u4E2D\u6587", {u"\u4E2D\u6587"}},
                      TextCase{"BlankLinesKept", u"a\r\n\r\n\r\nb", {u"a", u"", u"", u"b"}}),
    [](const auto& info) { return info.param.name; });

// GetText hands back a newly allocated buffer that the caller releases with WideStrDispose. A bare
// LF given to SetText comes back as CR LF, and SetText(nullptr) leaves the list empty.
TEST(WideStrings, GetTextGivesAFreshNullTerminatedCopy) {
  TUcStringList list;
  list.SetText(u"x\ny");
  PWideChar p = list.GetText();
  EXPECT_EQ(WideString(p), u"x\r\ny\r\n");
  WideStrDispose(p);
  list.SetText(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------- sorted lists

struct SortedAddCase {
  const char* name;
  TDuplicates rule;
  bool caseSensitive;
  WideString word;
  int index;  // the result of Add; -1: raises
  Lines after;
};
class SortedAdd : public ::testing::TestWithParam<SortedAddCase> {};

// Sorting, the duplicates rule and case sensitivity are all set before Fill, so the list already
// reads Apple, Banana, Cherry when the tested Add runs. On the error path the message is checked,
// and the list must still hold those three lines.
TEST_P(SortedAdd, FollowsTheDuplicatesRule) {
  const SortedAddCase& c = GetParam();
  TUcStringList list;
  list.SetSorted(true);
  list.SetDuplicates(c.rule);
  list.SetCaseSensitive(c.caseSensitive);
  Fill(list, {u"Cherry", u"Apple", u"Banana"});
  if (c.index < 0) {
    try {
      list.Add(c.word);
      FAIL() << "no error";
    } catch (const rtl::EStringListError& e) {
      EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
  } else {
    EXPECT_EQ(list.Add(c.word), c.index);
  }
  EXPECT_EQ(LinesOf(list), c.after);
}

// Ignoring case, "apple" equals "Apple": dupIgnore drops it and returns the existing index 0,
// while dupAccept puts it before its equal line, as "BANANA" goes to 1 ahead of "Banana". With
// case sensitivity on, "apple" sorts after "Cherry" at 3 and is no duplicate. "avocado" lands at
// 1, and U+4E2D sorts after every Latin line at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortedAdd,
    ::testing::Values(
        SortedAddCase{"IgnoreOtherCase", dupIgnore, false, u"apple", 0, {u"Apple", u"Banana", u"Cherry"}},
        SortedAddCase{"AcceptGoesBeforeTheEqualLine", dupAccept, false, u"apple", 0,
                      {u"apple", u"Apple", u"Banana", u"Cherry"}},
        SortedAddCase{"AcceptAmongSeveralEqual", dupAccept, false, u"BANANA", 1,
                      {u"Apple", u"BANANA", u"Banana", u"Cherry"}},
        SortedAddCase{"ErrorOnDuplicate", dupError, false, u"CHERRY", -1, {u"Apple", u"Banana", u"Cherry"}},
        SortedAddCase{"CaseSensitiveIsNoDuplicate", dupError, true, u"apple", 3,
                      {u"Apple", u"Banana", u"Cherry", u"apple"}},
        SortedAddCase{"NewWordInItsPlace", dupIgnore, false, u"avocado", 1,
                      {u"Apple", u"avocado", u"Banana", u"Cherry"}},
        SortedAddCase{"BeyondTheLast", dupIgnore, false, u"\u4E2D", 3, {u"Apple", u"Banana", u"Cherry", u"\u4E2D"}}),
    [](const auto& info) { return info.param.name; });

// Find returns true with the first index of an equal run: "D" matches the d's at 1..3 and reports
// 1. On a miss it gives the insertion place, so "e" gives 4 before "f", "a" gives 0 and "z" gives
// 5, which equals Count. IndexOf gives only a found index, else -1.
TEST(SortedList, FindGivesTheFirstOfEqualLinesOrTheInsertionPlace) {
  TUcStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  Fill(list, {u"b", u"d", u"d", u"d", u"f"});
  int index = -1;
  EXPECT_TRUE(list.Find(u"D", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(u"e", index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(list.Find(u"a", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find(u"z", index));
  EXPECT_EQ(index, 5);
  EXPECT_EQ(list.IndexOf(u"F"), 4);
  EXPECT_EQ(list.IndexOf(u"c"), -1);
}

TEST(SortedList, PutAndInsertAreRefused) {
  TUcStringList list;
  list.SetSorted(true);
  Fill(list, {u"a", u"b"});
  // The unary + turns each captureless lambda into a plain function pointer, so the braced list
  // has one element type. Each of the three calls must throw, and the list must keep a, b.
  for (auto op : {+[](TUcStringList& l) { l.Put(0, u"z"); }, +[](TUcStringList& l) { l.Insert(0, u"z"); },
                  +[](TUcStringList& l) { l.InsertObject(1, u"z", nullptr); }}) {
    try {
      op(list);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EStringListError& e) {
      EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
    }
  }
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
}

// Turning case sensitivity on re-sorts the list by code unit, so the uppercase C and D move ahead
// of a and b. IndexOf then searches with the new comparison and finds "a" at 2.
TEST(SortedList, SwitchingCaseSensitivityKeepsTheOrderFindable) {
  TUcStringList list;
  list.SetSorted(true);
  Fill(list, {u"b", u"C", u"a", u"D"});
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"C", u"D"}));
  list.SetCaseSensitive(true);
  EXPECT_EQ(LinesOf(list), (Lines{u"C", u"D", u"a", u"b"}));
  EXPECT_EQ(list.IndexOf(u"a"), 2);
  EXPECT_EQ(list.IndexOf(u"C"), 0);
}

// ---------------------------------------------------------------- index errors

struct IndexCase {
  const char* name;
  // Runs against the fixed three-line list; index is the number the error message must name.
  std::function<void(TUcStringList&)> op;
  int index;
};
class IndexErrors : public ::testing::TestWithParam<IndexCase> {};

// Each out-of-range call must throw with the bad index in its message and leave a, b, c in place.
// For Exchange(0, 7) the message names 7, because 0 is a valid index.
TEST_P(IndexErrors, RaiseListIndexOutOfBoundsAndLeaveTheListAlone) {
  TUcStringList list;
  Fill(list, {u"a", u"b", u"c"});
  try {
    GetParam().op(list);
    FAIL() << "no error";
  } catch (const rtl::EStringListError& e) {
    EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(GetParam().index) + ")");
  }
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"c"}));
}

// Get, Put, the object accessors and Delete accept 0..Count-1, so 3 fails on a three-line list.
// Insert fails at 4, past Count, and Move is checked on its source index.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexErrors,
    ::testing::Values(IndexCase{"GetBelow", [](TUcStringList& l) { l.Get(-1); }, -1},
                      IndexCase{"GetAtCount", [](TUcStringList& l) { l.Get(3); }, 3},
                      IndexCase{"Put", [](TUcStringList& l) { l.Put(5, u"x"); }, 5},
                      IndexCase{"GetObject", [](TUcStringList& l) { l.GetObject(3); }, 3},
                      IndexCase{"PutObject", [](TUcStringList& l) { l.PutObject(-2, nullptr); }, -2},
                      IndexCase{"Delete", [](TUcStringList& l) { l.Delete(3); }, 3},
                      IndexCase{"ExchangeSecond", [](TUcStringList& l) { l.Exchange(0, 7); }, 7},
                      IndexCase{"InsertPastCount", [](TUcStringList& l) { l.Insert(4, u"x"); }, 4},
                      IndexCase{"MoveFrom", [](TUcStringList& l) { l.Move(9, 0); }, 9}),
    [](const auto& info) { return info.param.name; });

// Unlike Get, Insert accepts Count itself, here 1, and appends there.
TEST(StringList, InsertAtCountAppends) {
  TUcStringList list;
  Fill(list, {u"a"});
  list.Insert(1, u"b");
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
}

// ---------------------------------------------------------------- names, exchange, move

TEST(StringList, IndexOfNameNeedsTheSeparator) {
  // IndexOfName compares the part before the separator without regard to case. "Title" has no '='
  // so it is skipped, and "TITLE=Subtitles" at 2 wins over the later "title=second". Once the
  // separator is ':', no line has a name.
  TUcStringList list;
  Fill(list, {u"Title", u"Other=1", u"TITLE=Subtitles", u"title=second"});
  EXPECT_EQ(list.IndexOfName(u"title"), 2);
  EXPECT_EQ(list.IndexOfName(u"missing"), -1);
  list.SetNameValueSeparator(u':');
  EXPECT_EQ(list.IndexOfName(u"title"), -1);

  // The sorted order becomes a=1, ab=3, b=2, c. So "AB" is found at 1, "b" at 2 rather than the
  // prefix match "ab", and "c" gives -1 because it has no separator.
  TUcStringList sorted;
  sorted.SetSorted(true);
  Fill(sorted, {u"b=2", u"a=1", u"ab=3", u"c"});
  EXPECT_EQ(sorted.IndexOfName(u"AB"), 1);
  EXPECT_EQ(sorted.IndexOfName(u"c"), -1);
  EXPECT_EQ(sorted.IndexOfName(u"b"), 2);
}

// Exchange swaps lines together with their objects. Move(0, 2) lifts three and reinserts it last,
// giving two, one, three. Put changes only the text, so o1 stays at 1.
TEST(StringList, ExchangeAndMoveCarryTheirObjects) {
  TObject o1, o2, o3;
  TUcStringList list;
  list.AddObject(u"one", &o1);
  list.AddObject(u"two", &o2);
  list.AddObject(u"three", &o3);
  list.Exchange(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{u"three", u"two", u"one"}));
  EXPECT_EQ(list.Objects(0), &o3);
  EXPECT_EQ(list.Objects(2), &o1);
  list.Move(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{u"two", u"one", u"three"}));
  EXPECT_EQ(list.Objects(2), &o3);
  EXPECT_EQ(list.IndexOfObject(&o2), 0);
  list.Put(1, u"uno");
  EXPECT_EQ(list.Objects(1), &o1);
}

// ---------------------------------------------------------------- sorting

TEST(StringList, SortMatchesAReferenceOrderAndKeepsObjectsWithTheirLines) {
  // The fixed seed yields the same 300 lines on every run: one to four characters from a to e,
  // each drawn as lowercase or shifted by -32 to uppercase. The list stores only the pointers,
  // while the unique_ptrs keep the objects alive.
  std::mt19937 rng(7);
  TUcStringList list;
  std::vector<std::pair<WideString, TObject*>> reference;
  std::vector<std::unique_ptr<TObject>> objects;
  for (int i = 0; i < 300; ++i) {
    WideString s;
    for (int k = 0; k < 1 + int(rng() % 4); ++k) s.push_back(char16_t(u'a' + rng() % 5 + (rng() % 2 ? 0 : -32)));
    objects.push_back(std::make_unique<TObject>());
    list.AddObject(s, objects.back().get());
    reference.emplace_back(s, objects.back().get());
  }
  // After Sort, neighbours must be in WideCompareText order. Since lines repeat, each line is
  // found again through its object, which must still be paired with the same text.
  list.Sort();
  for (int i = 1; i < list.Count(); ++i) EXPECT_LE(WideCompareText(list[i - 1], list[i]), 0) << i;
  for (const auto& [text, obj] : reference) {
    int at = list.IndexOfObject(obj);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list[at], text);
  }
}

TEST(StringList, CustomSortRunsOnlyOnUnsortedLists) {
  // Gets the list and two indexes and returns a negative, zero or positive difference of line
  // lengths, as a comparison would.
  auto byLength = [](TUcStringList* l, int a, int b) { return int(l->Get(a).size()) - int(l->Get(b).size()); };
  TUcStringList list;
  Fill(list, {u"ccc", u"a", u"bb", u"dddd"});
  list.CustomSort(byLength);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"bb", u"ccc", u"dddd"}));

  // The list is sorted, so after the reverse CustomSort and a Sort it must still be in ascending
  // case-insensitive order.
  TUcStringList sorted;
  sorted.SetSorted(true);
  Fill(sorted, {u"ccc", u"a", u"bb"});
  auto reverse = [](TUcStringList* l, int a, int b) { return -WideCompareText(l->Get(a), l->Get(b)); };
  sorted.CustomSort(reverse);
  sorted.Sort();
  EXPECT_EQ(LinesOf(sorted), (Lines{u"a", u"bb", u"ccc"}));
}

// ---------------------------------------------------------------- change events

class EventLog : public TObject {
 public:
  // Both handlers log the Count at call time, so "changing" shows the size before a change and
  // "changed" the size after.
  std::vector<std::string> log;
  TUcStringList* list = nullptr;
  void Changing(TObject* sender) { log.push_back("changing " + std::to_string(list->Count())); }
  void Changed(TObject* sender) { log.push_back("changed " + std::to_string(list->Count())); }
};

// The list lives on the heap because Free ends it below. A single Add logs changing 0 then changed
// 1. Inside BeginUpdate/EndUpdate nothing is logged until the end, when only "changed" appears
// with the final count: a, b, c less a gives 2. SetTextStr also logs just one "changed".
TEST(StringList, ChangeEventsSurroundEachChangeAndOneUpdate) {
  EventLog events;
  auto* list = new TUcStringList;
  events.list = list;
  list->OnChanging = TNotifyEvent::Bind<&EventLog::Changing>(&events);
  list->OnChange = TNotifyEvent::Bind<&EventLog::Changed>(&events);
  list->Add(u"a");
  EXPECT_EQ(events.log, (std::vector<std::string>{"changing 0", "changed 1"}));
  events.log.clear();
  list->BeginUpdate();
  list->Add(u"b");
  list->Add(u"c");
  list->Delete(0);
  list->EndUpdate();
  // An update is announced once, when it ends.
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed 2"}));
  events.log.clear();
  list->SetTextStr(u"x\r\ny\r\nz");
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed 3"}));
  events.log.clear();
  TUcStringList empty;
  empty.OnChange = TNotifyEvent::Bind<&EventLog::Changed>(&events);
  empty.Clear();  // nothing to clear: no event
  EXPECT_TRUE(events.log.empty());
  list->Free();  // freeing raises no event
  EXPECT_TRUE(events.log.empty());
}

// ---------------------------------------------------------------- separators and assignment

TEST(WideStrings, SeparatorsReadAsDefaultsAndBecomeDefined) {
  // Defined starts at 0. Reading a separator that was never set returns its default and marks it
  // defined, and after all three reads Defined is 7.
  TUcStringList list;
  EXPECT_EQ(list.Defined(), 0u);
  EXPECT_EQ(list.Delimiter(), u',');
  EXPECT_EQ(list.Defined(), unsigned(TWideStrings::sdDelimiter));
  EXPECT_EQ(list.QuoteChar(), u'"');
  EXPECT_EQ(list.NameValueSeparator(), u'=');
  EXPECT_EQ(list.Defined(), 7u);
}

TEST(WideStrings, AssignFromAndToTheClassLibrarysLists) {
  // The conversions in this test go through code page 936, set by AcpGuard.
  AcpGuard acp(936);
  TStringList ansi;
  TObject tag;
  ansi.AddObject(rtl::WideToAnsi(u"\u4E2D\u6587=\u5B57\u5E55"), &tag);
  ansi.Add("plain");
  ansi.SetNameValueSeparator(':');
  ansi.SetDelimiter(';');

  TUcStringList wide;
  wide.Add(u"replaced");
  // Assign replaces "replaced" with the ANSI lines converted to wide. It also copies the objects
  // and the two separators set on ansi.
  wide.Assign(&ansi);
  EXPECT_EQ(LinesOf(wide), (Lines{u"\u4E2D\u6587=\u5B57\u5E55", u"plain"}));
  EXPECT_EQ(wide.Objects(0), &tag);
  // The copied separators stay: they are not read back as the defaults.
  EXPECT_EQ(wide.NameValueSeparator(), u':');
  EXPECT_EQ(wide.Delimiter(), u';');

  wide.Add(u"\u263A");  // outside code page 936
  TStringList back;
  back.Add("replaced");
  // back ends with three lines. The character outside code page 936 comes back as "?", and the
  // object and the ':' separator survive the trip.
  back.Assign(&wide);  // the class library's Assign asks the wide list
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back[0], rtl::WideToAnsi(u"\u4E2D\u6587=\u5B57\u5E55"));
  EXPECT_EQ(back[2], "?");
  EXPECT_EQ(back.Objects(0), &tag);
  EXPECT_EQ(back.NameValueSeparator(), ':');

  TUcStringList copy;
  // A wide-to-wide Assign copies the Defined set along with the lines.
  copy.Assign(&wide);
  EXPECT_EQ(LinesOf(copy), LinesOf(wide));
  EXPECT_EQ(copy.Defined(), wide.Defined());

  TPersistent notAList;
  // Assigning from something that is not a list throws EConvertError and leaves copy's lines
  // untouched.
  EXPECT_THROW(copy.Assign(&notAList), rtl::EConvertError);
  EXPECT_EQ(LinesOf(copy), LinesOf(wide));
}

TEST(WideStrings, AnsiStringsShowAndReplaceTheLinesInTheCodePage) {
  AcpGuard acp(936);
  TUcStringList list;
  Fill(list, {u"\u4E2D\u6587", u"abc"});
  // The view converts through the code page on each Get, and its Put writes back into the wide
  // list, so Put(1, ...) changes list[1].
  TAnsiStrings* ansi = list.AnsiStrings();
  EXPECT_EQ(ansi->Count(), 2);
  EXPECT_EQ(ansi->Get(0), "\xD6\xD0\xCE\xC4");
  ansi->Put(1, "\xD7\xD6");
  EXPECT_EQ(list[1], u"\u5B57");

  // Assigning the property replaces the wide lines with the converted ANSI ones.
  TUcStringList other;
  // other's lines go through its ANSI view and are converted back into list, replacing all of
  // list's lines.
  Fill(other, {u"\u6587", u"x"});
  list.SetAnsiStrings(other.AnsiStrings());
  EXPECT_EQ(LinesOf(list), (Lines{u"\u6587", u"x"}));
  TStringList source;
  source.Add("\xCE\xC4\xD7\xD6");
  // Assigning to the view replaces every wide line, so one line remains.
  list.AnsiStrings()->Assign(&source);
  EXPECT_EQ(LinesOf(list), (Lines{u"\u6587\u5B57"}));

  // An adapter in its own code page.
  list.Add(u"x");
  // This adapter converts through UTF-8 instead of the ANSI code page. SaveToStreamEx ends each
  // line, the last included, with CR LF. The position is reset to 0 so the load starts at the
  // first saved byte.
  TAnsiStringsForWideStringsAdapter utf8(&list, CP_UTF8);
  EXPECT_EQ(utf8.Get(0), "\xE6\x96\x87\xE5\xAD\x97");
  TMemoryStream out;
  utf8.SaveToStreamEx(&out, CP_UTF8);
  EXPECT_EQ(out.Bytes(), "\xE6\x96\x87\xE5\xAD\x97\r\nx\r\n");
  out.SetPosition(0);
  TUcStringList reloaded;
  TAnsiStringsForWideStringsAdapter view(&reloaded);
  view.LoadFromStreamEx(&out, CP_UTF8);
  EXPECT_EQ(LinesOf(reloaded), (Lines{u"\u6587\u5B57", u"x"}));
}

}  // namespace

namespace {

// An adapter that records what the list tells it.
class TRecordingAdapter : public TInterfacedObject, public IWideStringsAdapter {
  TESS_CLASS(TRecordingAdapter, TInterfacedObject)
  TESS_INTERFACES(IWideStringsAdapter)
 public:
  // log is not owned. The destructor writes to it, so the vector must outlive every adapter.
  explicit TRecordingAdapter(std::vector<std::string>* log) : log_(log) {}
  // These three forward COM identity and reference counting to TInterfacedObject.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TInterfacedObject::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TInterfacedObject::_AddRef(); }
  ULONG _Release() override { return TInterfacedObject::_Release(); }
  // Logs the Count it is handed, so the test can see which list was referenced.
  void ReferenceStrings(TWideStrings* strings) override { log_->push_back("reference " + std::to_string(strings->Count())); }
  void ReleaseStrings() override { log_->push_back("release"); }
  ~TRecordingAdapter() override { log_->push_back("freed"); }

 private:
  std::vector<std::string>* log_;
};

// Setting an adapter calls ReferenceStrings at once. Replacing it logs release and then freed
// before the new reference, so the old adapter is gone as soon as the list lets it go. Freeing the
// list does the same for the current one.
TEST(WideStrings, StringsAdapterIsToldWhenReplacedAndWhenTheListGoes) {
  std::vector<std::string> log;
  auto* list = new TUcStringList;
  list->Add(u"a");
  auto* first = new TRecordingAdapter(&log);
  list->SetStringsAdapter(first);
  EXPECT_EQ(log, (std::vector<std::string>{"reference 1"}));
  list->SetStringsAdapter(new TRecordingAdapter(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"reference 1", "release", "freed", "reference 1"}));
  log.clear();
  list->Free();  // the adapter lets go of the list before it is gone
  EXPECT_EQ(log, (std::vector<std::string>{"release", "freed"}));
}

// A list that refuses to insert at one place (as a control's list can).
class RefusingList : public TUcStringList {
 public:
  int refuse = -1;  // -2: every place
  // Throws before the base inserts, so a refused place changes nothing.
  void InsertObject(int index, const WideString& s, TObject* obj) override {
    if (index == refuse || refuse == -2) throw rtl::EStringListError("refused");
    TUcStringList::InsertObject(index, s, obj);
  }
};

// Every case must throw and leave a, b, c with their objects, including a sorted list and targets
// 3 or -1 or source 3 outside 0..2. When place 1 is refused, the move from 0 must not lose line a.
// With every place refused, the bad target 3 must be caught while the line is still in the list,
// since it could not be put back.
TEST(StringList, AMoveThatCannotInsertLeavesTheListUnchanged) {
  struct Case {
    const char* name;
    bool sorted;
    int from, to, refuse;
  };
  const Case cases[] = {
      {"sorted list", true, 0, 2, -1},      {"past the last line", false, 0, 3, -1},
      {"negative place", false, 1, -1, -1}, {"no such line", false, 3, 0, -1},
      {"the list refuses the place", false, 0, 1, 1},
      {"past the last line of a list that would not take the line back", false, 0, 3, -2},
  };
  TObject o1, o2, o3;
  for (const Case& c : cases) {
    RefusingList list;
    list.AddObject(u"a", &o1);
    list.AddObject(u"b", &o2);
    list.AddObject(u"c", &o3);
    list.SetSorted(c.sorted);
    list.refuse = c.refuse;
    EXPECT_THROW(list.Move(c.from, c.to), rtl::EStringListError) << c.name;
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"c"})) << c.name;
    EXPECT_EQ(list.Objects(0), &o1) << c.name;
    EXPECT_EQ(list.Objects(2), &o3) << c.name;
  }
  // To the last place is a move.
  TUcStringList list;
  // Count - 1, here 2, is a valid target, and a goes to the end.
  Fill(list, {u"a", u"b", u"c"});
  list.Move(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{u"b", u"c", u"a"}));
}

}  // namespace
