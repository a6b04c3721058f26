/*
 * Tests the string list: sorted insertion under each duplicates rule, binary search, sorting,
 * index errors, the text, comma and delimited forms, name=value lines, change events, attached
 * objects, assignment, and saving and loading files. Each test builds a fresh TStringList and
 * drives it through its public methods. It then compares the lines, copied out by Lines, with
 * expected vectors. Error cases are matched by exact message text through ExpectError.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/Classes.h"
#include "platform/rtl/files.h"

namespace {

std::vector<AnsiString> Lines(const TStrings& l) {
  std::vector<AnsiString> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

// Runs f and requires an EStringListError whose what() equals text exactly. Returning normally
// records a failure but lets the test go on. An exception of any other type is not caught here and
// ends the test as an error.
void ExpectError(const std::function<void()>& f, const char* text) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << text;
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

}  // namespace

// ---------------------------------------------------------------- sorted lists

TEST(StringList, SortedAddWithEachDuplicatesRule) {
  struct Case {
    TDuplicates rule;
    bool caseSensitive;
    const char* added;
    int expectIndex;  // -1: raises the duplicates error
    std::vector<AnsiString> after;
  };
  // Start: apple, Banana, cherry (sorted case-insensitively).
  const Case cases[] = {
      {dupIgnore, false, "banana", 1, {"apple", "Banana", "cherry"}},
      {dupAccept, false, "banana", 1, {"apple", "banana", "Banana", "cherry"}},
      {dupError, false, "BANANA", -1, {"apple", "Banana", "cherry"}},
      {dupIgnore, false, "date", 3, {"apple", "Banana", "cherry", "date"}},
      {dupError, false, "Avocado", 1, {"apple", "Avocado", "Banana", "cherry"}},
      // Case-sensitive: "banana" is a different line and sorts before "Banana".
      {dupError, true, "banana", 1, {"apple", "banana", "Banana", "cherry"}},
      {dupIgnore, true, "Banana", 1, {"apple", "Banana", "cherry"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    // Case sensitivity is set before the lines go in, so the first SetSorted(true) already orders
    // by the rule under test. Even case-sensitively, apple stays before Banana, so letters are
    // compared first and case only breaks ties.
    l.SetCaseSensitive(c.caseSensitive);
    l.Add("cherry");
    l.Add("apple");
    l.Add("Banana");
    l.SetSorted(true);
    l.SetDuplicates(c.rule);
    if (c.expectIndex < 0) {
      ExpectError([&] { l.Add(c.added); }, "String list does not allow duplicates");
    } else {
      // With dupIgnore, Add returns the index of the existing equal line (1 for "banana" against
      // Banana) and inserts nothing. With dupAccept the new line goes before its equals, so
      // "banana" lands at 1 and Banana moves to 2.
      EXPECT_EQ(l.Add(c.added), c.expectIndex) << c.added;
    }
    EXPECT_EQ(Lines(l), c.after) << c.added << " rule " << int(c.rule);
  }
}

TEST(StringList, FindReportsInsertionPointAndFirstOfEquals) {
  TStringList l;
  l.SetDuplicates(dupAccept);
  l.SetSorted(true);
  for (const char* s : {"b", "d", "d", "d", "f"}) l.Add(s);
  struct Case { const char* text; bool found; int index; };
  // With b(0) d(1) d(2) d(3) f(4), a hit gives the first of the equal lines, and "D" matches
  // case-insensitively. A miss gives the insertion point: "e" sorts after all three d's and gets
  // 4, and "g" gets Count, 5.
  const Case cases[] = {
      {"a", false, 0}, {"b", true, 0}, {"c", false, 1}, {"d", true, 1}, {"D", true, 1},
      {"e", false, 4}, {"f", true, 4}, {"g", false, 5},
  };
  for (const auto& c : cases) {
    // -7 is not a possible result, so the check proves Find writes the index on a miss too.
    int i = -7;
    EXPECT_EQ(l.Find(c.text, i), c.found) << c.text;
    EXPECT_EQ(i, c.index) << c.text;
  }
  EXPECT_EQ(l.IndexOf("d"), 1);
  EXPECT_EQ(l.IndexOf("x"), -1);
}

TEST(StringList, SortOrdersAndSortedListsRefuseEdits) {
  TStringList l;
  // Sort compares as text, not numbers: "10" sorts before "9" because '1' precedes '9'. Zebra ends
  // up last because z folds after every other first letter.
  for (const char* s : {"pear", "Apple", "fig", "apple", "Zebra", "banana", "10", "9"}) l.Add(s);
  l.Sort();
  std::vector<AnsiString> v = Lines(l);
  // Case-insensitive order; equal lines keep some order, so check by folding.
  for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(rtl::CompareText(v[i - 1], v[i]), 0) << v[i - 1] << " " << v[i];
  EXPECT_EQ(v.front(), "10");
  EXPECT_EQ(v.back(), "Zebra");

  l.SetCaseSensitive(true);
  l.SetSorted(true);
  v = Lines(l);
  // Small letters before capitals where only case differs.
  auto apple = std::find(v.begin(), v.end(), "apple");
  auto Apple = std::find(v.begin(), v.end(), "Apple");
  EXPECT_LT(apple, Apple);

  // Both calls could break the sort order, so a sorted list refuses them with one message.
  ExpectError([&] { l.Insert(0, "x"); }, "Operation not allowed on sorted list");
  ExpectError([&] { l.Put(0, "x"); }, "Operation not allowed on sorted list");
  // Sort on a sorted list does nothing; Exchange is allowed.
  l.Sort();
  EXPECT_EQ(Lines(l), v);
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList l;
  l.Add("one");
  struct Case { const char* what; std::function<void()> f; const char* text; };
  const Case cases[] = {
      {"Get", [&] { l.Get(1); }, "List index out of bounds (1)"},
      {"Get(-1)", [&] { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Delete", [&] { l.Delete(3); }, "List index out of bounds (3)"},
      {"Insert", [&] { l.Insert(2, "x"); }, "List index out of bounds (2)"},
      {"Exchange", [&] { l.Exchange(0, 9); }, "List index out of bounds (9)"},
      {"Objects", [&] { l.Objects(4); }, "List index out of bounds (4)"},
      {"PutObject", [&] { l.PutObject(5, nullptr); }, "List index out of bounds (5)"},
  };
  for (const auto& c : cases) ExpectError(c.f, c.text);
  EXPECT_EQ(Lines(l), std::vector<AnsiString>{"one"});  // unchanged
  // Insert accepts Count as its index and appends. For Get, Delete and the others, the highest
  // valid index is Count-1, which is why Insert(2) on one line failed above.
  l.Insert(1, "two");  // inserting at Count is allowed
  EXPECT_EQ(l.Count(), 2);
}

TEST(StringList, SortedIndexOfNameMatchesAWholeName) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"color=red", "Col=1", "size=10", "name"}) l.Add(s);
  // Sorted, the list is Col=1, color=red, name, size=10. "COLOR" matches color=red and "col"
  // matches Col=1, so neither a prefix nor a longer name counts.
  EXPECT_EQ(l.Get(l.IndexOfName("COLOR")), "color=red");
  EXPECT_EQ(l.Get(l.IndexOfName("col")), "Col=1");
  EXPECT_EQ(l.IndexOfName("name"), -1);  // a line without separator has no name
  EXPECT_EQ(l.IndexOfName("siz"), -1);
}

// ---------------------------------------------------------------- text forms

TEST(Strings, TextCutsAtEveryBreakAndJoinsWithCrLf) {
  TStringList l;
  l.SetText("a\r\nb\rc\nd");
  EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // A break at the very end closes the last line without starting another, so only one empty line
  // follows "x".
  l.SetText("x\r\n\r\n");
  EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"x", ""}));
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Text(), "");
}

TEST(Strings, DelimitedAndCommaText) {
  struct Case { const char* text; std::vector<AnsiString> lines; const char* back; };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}, "a,b,c"},
      {"a b,c", {"a", "b", "c"}, "a,b,c"},  // blanks separate too
      {"\"a b\",c", {"a b", "c"}, "\"a b\",c"},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
      {"a,,b", {"a", "", "b"}, "a,,b"},
      {"a,", {"a", ""}, "a,"},
      {"  lead,trail  ", {"lead", "trail"}, "lead,trail"},
      {"\"\"", {""}, "\"\""},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(Lines(l), c.lines) << c.text;
    // Writing back quotes lines holding blanks or quotes, doubling inner quotes. An empty line
    // among others stays bare ("a,,b"), but a list holding only one empty line is written as a
    // quoted pair so it does not read back as no lines.
    EXPECT_EQ(l.CommaText(), c.back) << c.text;
  }

  TStringList l;
  l.SetDelimiter(';');
  l.SetQuoteChar('\'');
  l.SetDelimitedText("x;'y;z';w");
  EXPECT_EQ(Lines(l), (std::vector<AnsiString>{"x", "y;z", "w"}));
  EXPECT_EQ(l.DelimitedText(), "x;'y;z';w");
  // The comma text keeps its own delimiter and quote whatever the list's are.
  EXPECT_EQ(l.CommaText(), "x,y;z,w");
  EXPECT_EQ(l.Delimiter(), ';');

  // Chinese text in the ANSI code page: trail bytes are never taken for delimiters.
  TStringList cn;
  cn.SetDelimiter('|');
  // Exactly two pieces, and an exact round trip of the second, show the multibyte characters were
  // split only at the real delimiter.
  cn.SetDelimitedText(WideToAnsi(u"中文|字幕"));
  ASSERT_EQ(cn.Count(), 2);
  EXPECT_EQ(AnsiToWide(cn[1]), u"字幕");
}

TEST(Strings, NamesAndValues) {
  TStringList l;
  l.Add("Width=100");
  l.Add("plain");
  l.Add("Title=A=B");
  // Lookup by name ignores case, and the split is at the first separator only, so "Title=A=B" has
  // the value "A=B".
  EXPECT_EQ(l.Values("width"), "100");
  EXPECT_EQ(l.Values("title"), "A=B");
  EXPECT_EQ(l.Names(0), "Width");
  EXPECT_EQ(l.Names(1), "");
  EXPECT_EQ(l.ValueFromIndex(1), "");  // no separator, no value
  l.SetValue("Height", "50");
  EXPECT_EQ(l.Get(3), "Height=50");
  // An empty value removes the whole line. "WIDTH" finds "Width=100" because names match
  // case-insensitively.
  l.SetValue("WIDTH", "");
  EXPECT_EQ(l.IndexOfName("Width"), -1);
  l.SetNameValueSeparator(':');
  l.Add("k:v");
  EXPECT_EQ(l.Values("K"), "v");
}

// ---------------------------------------------------------------- events, objects, assignment

TEST(Strings, ChangeEventsAndUpdateBrackets) {
  TStringList l;
  std::vector<std::string> log;
  l.OnChanging = TNotifyEvent::Func([&](TObject* s) { log.push_back(s == &l ? "changing" : "?"); });
  l.OnChange = TNotifyEvent::Func([&](TObject* s) { log.push_back(s == &l ? "change" : "?"); });
  l.Add("a");
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "change"}));
  log.clear();
  // Inside the bracket the three edits raise nothing. EndUpdate then raises a single OnChange
  // without an OnChanging.
  l.BeginUpdate();
  l.Add("b");
  l.Add("c");
  l.Delete(0);
  EXPECT_TRUE(log.empty());
  l.EndUpdate();
  EXPECT_EQ(log, std::vector<std::string>{"change"});
  log.clear();
  l.SetText("x\r\ny");  // a bulk change: one pair of events at most
  EXPECT_EQ(log, std::vector<std::string>{"change"});
  log.clear();
  l.Clear();
  l.Clear();  // already empty: no events
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "change"}));
}

TEST(Strings, ObjectsTravelWithTheirLines) {
  TComponent a(nullptr), b(nullptr);
  TStringList l;
  // Sort, Move and Assign carry each pointer with its line: after Sort "a" and &a are at 0, and
  // after Move(1, 0) &b is back at 0.
  l.AddObject("b", &b);
  l.AddObject("a", &a);
  l.Sort();
  EXPECT_EQ(l.Objects(0), &a);
  EXPECT_EQ(l.IndexOfObject(&b), 1);
  l.Move(1, 0);
  EXPECT_EQ(l.Objects(0), &b);
  TStringList copy;
  copy.Assign(&l);
  EXPECT_EQ(copy.Objects(1), &a);
  EXPECT_TRUE(copy.Equals(&l));
  TComponent notStrings(nullptr);
  try {
    copy.Assign(&notStrings);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TStringList");
  }
}

TEST(Strings, FilesAreWrittenAndReadInTheAnsiCodePage) {
  // mkdtemp fills in the XXXXXX and creates a fresh directory, which the rm at the end removes.
  char tmpl[] = "/tmp/classlib_strings_XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  WideString name = Utf8ToWide(dir + "/lines.txt");
  TStringList l;
  l.Add(WideToAnsi(u"第一行"));
  l.Add("second");
  l.SaveToFile(name);
  // GBK bytes with CR LF, no byte order mark.
  EXPECT_EQ(rtl::ReadFileBytes(name), std::string("\xB5\xDA\xD2\xBB\xD0\xD0\r\nsecond\r\n"));
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_EQ(Lines(back), Lines(l));
  // A missing file raises EFOpenError rather than giving an empty list.
  EXPECT_THROW(back.LoadFromFile(Utf8ToWide(dir + "/missing.txt")), EFOpenError);
  std::system(("rm -rf '" + dir + "'").c_str());
}
