/*
 * Checks that TConnectionParams::Parse turns a connection string into key/value pairs. Keys match
 * whatever their case, and a repeated key keeps its last value. Whitespace around keys and values
 * is trimmed, and quoted values may hold semicolons and doubled quotes. Entries without an equals
 * sign are dropped.
 */
#include <gtest/gtest.h>

#include "platform/ado/connstr.h"

using ado::TConnectionParams;

TEST(ConnectionString, KeysIgnoreCaseAndTheLastOccurrenceWins) {
  // The password key appears twice with different capitalisation, and the later, lower-case
  // occurrence supplies the expected value.
  const WideString program =
      u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Jet OLEDB:Database Password= ; Data Source=/opt/app/Doc.dll;"
      u"Jet OLEDB:database password=~7K902&!q&&";
  struct Case {
    WideString text;
    const char16_t* key;
    bool present;
    WideString value;
  };
  const Case cases[] = {
      {program, u"Data Source", true, u"/opt/app/Doc.dll"},
      {program, u"data source", true, u"/opt/app/Doc.dll"},
      {program, u"Jet OLEDB:Database Password", true, u"~7K902&!q&&"},
      {program, u"Provider", true, u"Microsoft.Jet.OLEDB.4.0"},
      {program, u"User ID", true, u"Admin"},
      {program, u"Mode", false, u""},
      {u"a=1;A=2;a=3", u"a", true, u"3"},
      {u"  Data Source =  x y  ;", u"Data Source", true, u"x y"},
      {u"Data Source='C:\\a;b.dll';k=v", u"Data Source", true, u"C:\\a;b.dll"},
      {u"p=\"say \"\"hi\"\"\";q=1", u"p", true, u"say \"hi\""},
      {u"p=\"say \"\"hi\"\"\";q=1", u"q", true, u"1"},
      {u"junk;x=;y=2", u"x", true, u""},
      {u"junk;x=;y=2", u"junk", false, u""},
      {u"", u"x", false, u""},
  };
  for (const auto& c : cases) {
    TConnectionParams p = TConnectionParams::Parse(c.text);
    // Has and Value are checked separately so that an empty value (x=) stays distinct from an
    // absent key, which also yields an empty Value.
    EXPECT_EQ(p.Has(c.key), c.present) << WideToUtf8(c.text) << " / " << WideToUtf8(c.key);
    EXPECT_EQ(p.Value(c.key), c.value) << WideToUtf8(c.text) << " / " << WideToUtf8(c.key);
  }
}
