// The skin's ini text: which lines count, how sections and keys are found,
// and how values turn into strings and numbers.
#include <gtest/gtest.h>

#include "skin/VeneerIni.h"

namespace {

// The text mixes CRLF, lone LF and lone CR line ends, and includes a comment, a key before any
// section, a repeated key, an indented comment and two sections whose names differ only in case,
// so each parsing rule below has a line to hit.
const char* const kSkin =
    "; made by the skin editor\r\n"
    "Orphan=before every section\r\n"
    "[TitlebarSkin]\r\n"
    "SkinName = Grey Steel   \r\n"
    "\r\n"
    "[Personality]\n"
    "   TopHeight   =   0x1F  \n"
    "LeftWidth=31\r"
    "RightWidth=abc\r\n"
    "BottomHeight=0x\r\n"
    "Empty=\r\n"
    "Twice=first\r\n"
    "Twice=second\r\n"
    "Image=a=b.bmp\r\n"
    "no equals sign here\r\n"
    "  ; an indented comment=1\r\n"
    "[Colours]\r\n"
    "Hilight=10, 36 ,106\r\n"
    "[personality]\r\n"
    "TopHeight=99\r\n"
    "[Empty Section]\r\n"
    "[ Spaced ]\r\n"
    "Key=spaced\r\n";

// Returns a heap object that the caller owns; every test wraps it in a unique_ptr. The string
// stream starts at position zero, so the whole text is parsed.
TQuickIni* Parsed(const std::string& text) {
  auto* ini = new TQuickIni;
  TStringStream s(text);
  ini->LoadFromStream(&s);
  return ini;
}

}  // namespace

TEST(QuickIni, StringLookups) {
  std::unique_ptr<TQuickIni> ini(Parsed(kSkin));
  struct Case {
    const char* section;
    const char* ident;
    const char* expected;  // with default "-"
  };
  // Section and key names match ignoring case, and a value is everything after the first "=",
  // trimmed. "Empty=" and a key past its section both read back as the default.
  const Case cases[] = {
      {"TitlebarSkin", "SkinName", "Grey Steel"},
      {"titlebarskin", "SKINNAME", "Grey Steel"},
      {"Personality", "topheight", "0x1F"},
      {"Personality", "LeftWidth", "31"},  // after a lone CR
      {"Personality", "Empty", "-"},
      {"Personality", "Twice", "first"},
      {"Personality", "Image", "a=b.bmp"},   // split at the first "="
      {"Personality", "Missing", "-"},
      {"Personality", "Hilight", "-"},       // the next section ends the search
      {"Personality", "; an indented comment", "-"},
      {"Colours", "Hilight", "10, 36 ,106"},
      {"Nowhere", "SkinName", "-"},
      {"", "Orphan", "-"},                    // before every section: in none
      {"Empty Section", "Key", "-"},
      {"Spaced", "Key", "-"},                 // the header keeps its inner blanks
      {" Spaced ", "Key", "spaced"},
  };
  // The streamed section/key pair tells which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(ini->ReadString(c.section, c.ident, "-"), c.expected) << c.section << "/" << c.ident;
}

// Both [Personality] and [personality] define TopHeight. The case-insensitive lookup settles on
// the earlier section, giving "0x1F" rather than "99".
TEST(QuickIni, FirstOfTwoSectionsOfOneNameWins) {
  std::unique_ptr<TQuickIni> ini(Parsed(kSkin));
  EXPECT_EQ(ini->ReadString("PERSONALITY", "TopHeight", ""), "0x1F");
}

TEST(QuickIni, IntegerLookups) {
  std::unique_ptr<TQuickIni> ini(Parsed(kSkin));
  struct Case {
    const char* ident;
    int expected;  // with default -7
  };
  const Case cases[] = {
      {"TopHeight", 31}, {"LeftWidth", 31}, {"RightWidth", -7}, {"BottomHeight", -7}, {"Empty", -7}, {"Missing", -7},
  };
  for (const Case& c : cases) EXPECT_EQ(ini->ReadInteger("Personality", c.ident, -7), c.expected) << c.ident;

  // The prefix is case-insensitive (0XfF = 255) and a leading sign is accepted. A value beyond int
  // range, or one with an inner blank such as "1 2", gives the default.
  std::unique_ptr<TQuickIni> more(Parsed("[N]\r\nupper=0XfF\r\nneg=-12\r\nplus=+5\r\nbig=99999999999\r\nspace=1 2\r\n"));
  EXPECT_EQ(more->ReadInteger("N", "upper", 0), 255);
  EXPECT_EQ(more->ReadInteger("N", "neg", 0), -12);
  EXPECT_EQ(more->ReadInteger("N", "plus", 0), 5);
  EXPECT_EQ(more->ReadInteger("N", "big", 3), 3);
  EXPECT_EQ(more->ReadInteger("N", "space", 3), 3);
}

TEST(QuickIni, KeptLinesAndSections) {
  std::unique_ptr<TQuickIni> ini(Parsed(kSkin));
  // Comments and blank lines are gone; the rest is trimmed.
  EXPECT_EQ(ini->Lines()->Get(0), "Orphan=before every section");
  EXPECT_EQ(ini->Lines()->Get(2), "SkinName = Grey Steel");
  EXPECT_EQ(ini->Lines()->Get(3), "[Personality]");
  for (int i = 0; i < ini->Lines()->Count(); ++i) {
    EXPECT_NE(ini->Lines()->Get(i), "");
    EXPECT_NE(ini->Lines()->Get(i)[0], ';');
  }
  // The list is seeded with a stale entry whose object is the list itself. ReadSections must clear
  // it and add names with null objects, in file order. Both spellings of Personality and the empty
  // section are kept, and " Spaced " is reported trimmed, although ReadString only finds it with
  // its blanks.
  TStringList names;
  names.AddObject("stale", &names);
  ini->ReadSections(&names);
  const char* expected[] = {"TitlebarSkin", "Personality", "Colours", "personality", "Empty Section", "Spaced"};
  ASSERT_EQ(names.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(names.Get(i), expected[i]);
    EXPECT_EQ(names.Objects(i), nullptr);
  }
}

TEST(QuickIni, TextEndsAtAZeroByte) {
  // The length 21 counts the embedded zero byte and the [B] section after it. Parsing stops at the
  // zero, so B/y falls back to "none".
  std::unique_ptr<TQuickIni> ini(Parsed(std::string("[A]\r\nx=1\r\n\0[B]\r\ny=2\r\n", 21)));
  EXPECT_EQ(ini->ReadString("A", "x", ""), "1");
  EXPECT_EQ(ini->ReadString("B", "y", "none"), "none");
}

TEST(QuickIni, ParsesFromTheStreamPositionAndReplacesEarlierText) {
  TQuickIni ini;
  TStringStream first("[Old]\r\nk=1\r\n");
  ini.LoadFromStream(&first);
  TStringStream s("garbage[New]\r\nk=2\r\n");
  // Seeking past the seven characters of "garbage" makes parsing begin at "[New]".
  s.Seek(7, soBeginning);
  // The second load throws away the Old section that the first load produced.
  ini.LoadFromStream(&s);
  EXPECT_EQ(ini.ReadString("New", "k", ""), "2");
  EXPECT_EQ(ini.ReadString("Old", "k", "gone"), "gone");
  ini.LoadFromStream(nullptr);  // nothing happens
  EXPECT_EQ(ini.ReadString("New", "k", ""), "2");
}

TEST(QuickIni, MalformedTexts) {
  struct Case {
    const char* what;
    std::string text;
    const char* section;
    const char* ident;
    const char* expected;
  };
  const Case cases[] = {
      {"empty text", "", "A", "k", "-"},
      {"only comments", ";[A]\r\n;k=1\r\n", "A", "k", "-"},
      {"unclosed header", "[A\r\nk=1\r\n", "A", "k", "-"},
      {"header with text after", "[A] x\r\nk=1\r\n", "A", "k", "-"},
      {"empty header", "[]\r\nk=1\r\n", "", "k", "1"},
      {"key without name", "[A]\r\n=1\r\nk=2\r\n", "A", "k", "2"},
      {"value of blanks", "[A]\r\nk=   \r\n", "A", "k", "-"},
      {"tabs and control characters trimmed", "[A]\r\n\tk\t=\t5\x01\r\n", "A", "k", "5"},
      {"LF CR between lines", "[A]\n\rk=3\n\r", "A", "k", "3"},
      {"no final line break", "[A]\r\nk=4", "A", "k", "4"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TQuickIni> ini(Parsed(c.text));
    EXPECT_EQ(ini->ReadString(c.section, c.ident, "-"), c.expected) << c.what;
  }
}

TEST(QuickIni, ReadSectionsWantsAList) {
  TQuickIni ini;
  try {
    // A null list raises EAssertionFailed with the message below. FAIL is reached only if nothing
    // is thrown.
    ini.ReadSections(nullptr);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "The parameter Strings is unassigned!");
  }
}
