// The element classes of a skin: every kind reads and writes its section.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "skin2/SKUtils.h"
#include "skin2/SkinData.h"

namespace {

// The file name is empty; the text is split into lines and given to the ini as its whole contents.
std::unique_ptr<TMemIniFile> IniOf(const char* text) {
  auto ini = std::make_unique<TMemIniFile>(u"");
  TStringList l;
  l.SetTextStr(text);
  ini->SetStrings(&l);
  return ini;
}

// Section key=value lines as one text.
std::string SectionText(TMemIniFile& ini, const AnsiString& section) {
  // Gives the key=value lines in their stored order, so whole sections can be compared as one
  // string.
  TStringList v;
  ini.ReadSectionValues(section, &v);
  return v.GetTextStr();
}

// An element of either family behind one face.
struct Element {
  std::unique_ptr<TskDataSkinControl> ctrl;
  std::unique_ptr<TskDataSkinObject> obj;
  void Load(TCustomIniFile* ini) { ctrl ? ctrl->LoadFromFile(ini) : obj->LoadFromFile(ini); }
  void Save(TCustomIniFile* ini) { ctrl ? ctrl->SaveToFile(ini) : obj->SaveToFile(ini); }
};

Element Make(bool control, const AnsiString& kind, const AnsiString& name) {
  Element e;
  if (control) e.ctrl.reset(CreateSkinControl(kind, name));
  else e.obj.reset(CreateSkinObject(kind, name));
  return e;
}

struct KindCase {
  bool control;
  std::string kind;
};

// Controls come first, then objects; a kind present in both families appears twice.
std::vector<KindCase> AllKinds() {
  std::vector<KindCase> out;
  for (auto& k : SkinControlKinds()) out.push_back({true, k});
  for (auto& k : SkinObjectKinds()) out.push_back({false, k});
  return out;
}

// The other word of each enumeration and alignment default.
const std::map<std::string, std::string> kOtherWord{
    {"fphorizontal", "fpvertical"}, {"rkround", "rkhorizontal"}, {"gkhorizontal", "gkvertical"},
    {"cmdefault", "cmrollup"},      {"mkdefault", "mkpush"},     {"tacenter", "taleftjustify"}};

bool IsInteger(const std::string& s) {
  int v;
  return rtl::TryStrToInt(s, v);
}

class EveryKind : public ::testing::TestWithParam<KindCase> {};

// Fills every key the element writes with a value of its own, loads that
// into a fresh element and saves it again: each key must come back as
// given, so a field read from one key and written under another (or two
// keys sharing a field) shows.
TEST_P(EveryKind, EachKeyComesBackAsGiven) {
  const KindCase& k = GetParam();
  Element probe = Make(k.control, k.kind, "probe");
  ASSERT_TRUE(probe.ctrl || probe.obj) << k.kind;
  // Saving a fresh element writes each of its keys with its default value, which gives both the
  // key list and the shape of each value.
  TMemIniFile defaults(u"");
  probe.Save(&defaults);
  TStringList keys;
  defaults.ReadSection("probe", &keys);
  ASSERT_GT(keys.Count(), 0);

  // First pass: distinct numbers; keys that read them as booleans answer 0.
  TMemIniFile src(u"");
  // n advances by 4 per key, so no two values collide. For example, a key with default "0,0,0,0"
  // gets "2,3,4,5", and the next key starts at 6.
  int n = 2;
  std::set<std::string> lineKeys;
  for (int i = 0; i < keys.Count(); ++i) {
    std::string key = keys[i];
    std::string def = defaults.ReadString("probe", key, "");
    std::string v;
    // A key ending in "linecount" belongs to a list of lines: it gets a count of 2 and two lines
    // under base + "line0" and base + "line1".
    if (key.size() > 9 && key.substr(key.size() - 9) == "linecount") {
      std::string base = key.substr(0, key.size() - 9);
      src.WriteString("probe", key, "2");
      src.WriteString("probe", base + "line0", "ab" + std::to_string(n));
      src.WriteString("probe", base + "line1", "cd" + std::to_string(n++));
      continue;
    }
    size_t commas = std::count(def.begin(), def.end(), ',');
    if (kOtherWord.count(def)) v = kOtherWord.at(def);
    else if (commas == 3) v = std::to_string(n) + "," + std::to_string(n + 1) + "," + std::to_string(n + 2) + "," +
                               std::to_string(n + 3);
    else if (commas == 1) v = std::to_string(n) + "," + std::to_string(n + 1);
    else if (IsInteger(def)) v = std::to_string(n);
    else v = "text" + std::to_string(n);
    n += 4;
    // A line key already written for its linecount key is not overwritten when it appears later in
    // the key list.
    if (!src.ValueExists("probe", key)) src.WriteString("probe", key, v);
  }
  Element first = Make(k.control, k.kind, "probe");
  first.Load(&src);
  TMemIniFile once(u"");
  first.Save(&once);
  // Keys whose number came back as 0 are booleans; text that came back
  // empty is a font style.
  for (int i = 0; i < keys.Count(); ++i) {
    std::string key = keys[i];
    std::string given = src.ReadString("probe", key, "");
    std::string got = once.ReadString("probe", key, "");
    // A number that came back as 0 was read as a boolean and is given again as 1. Text that came
    // back empty was read as a font style and is given again as two styles.
    if (IsInteger(given) && got == "0") src.WriteString("probe", key, "1");
    if (given.rfind("text", 0) == 0 && got.empty()) src.WriteString("probe", key, "fsitalic,fsstrikeout");
  }

  Element second = Make(k.control, k.kind, "probe");
  second.Load(&src);
  TMemIniFile out(u"");
  second.Save(&out);
  // An up-down writes zeros for its corners and client area whatever it was given, so the expected
  // section is zeroed to match before the compare.
  if (k.kind == "updown") {
    // An up-down keeps no frame: corners and client area are written as zeros.
    for (const char* key : {"lefttoppoint", "righttoppoint", "leftbottompoint", "rightbottompoint"}) {
      EXPECT_EQ(out.ReadString("probe", key, ""), "0,0");
      src.WriteString("probe", key, "0,0");
    }
    EXPECT_EQ(out.ReadString("probe", "clientrect", ""), "0,0,0,0");
    src.WriteString("probe", "clientrect", "0,0,0,0");
  }
  // The whole section must match line for line, so a lost key, a renamed key or a changed value
  // shows in the compare.
  EXPECT_EQ(SectionText(out, "probe"), SectionText(src, "probe")) << k.kind;
}

TEST_P(EveryKind, MissingSectionLoadsDefaultsAndSaveErasesForeignKeys) {
  const KindCase& k = GetParam();
  // The section is named "e", so the element named "absent" finds nothing and keeps its defaults
  // of -1 and a null rectangle.
  auto ini = IniOf("[e]\r\nforeign=1\r\npictureindex=5\r\ncursorindex=7\r\n");
  Element e = Make(k.control, k.kind, "absent");
  e.Load(ini.get());
  if (e.ctrl) {
    EXPECT_EQ(e.ctrl->PictureIndex, -1);
    EXPECT_EQ(e.ctrl->MaskPictureIndex, -1);
    EXPECT_EQ(e.ctrl->CursorIndex, -1);
    EXPECT_TRUE(skutils::IsNullRect(e.ctrl->SkinRect));
  } else {
    EXPECT_EQ(e.obj->CursorIndex, -1);
    EXPECT_EQ(e.obj->ActivePictureIndex, -1);
  }
  Element named = Make(k.control, k.kind, "e");
  named.Load(ini.get());
  // Saving into the same ini rewrites the section: the foreign key is gone, while cursorindex
  // keeps the 7 that was read.
  named.Save(ini.get());
  EXPECT_FALSE(ini->ValueExists("e", "foreign"));
  EXPECT_EQ(ini->ReadInteger("e", "cursorindex", 0), 7);
}

// Kinds are prefixed with their family so that a kind found in both families still gives distinct
// test names.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(AllKinds()), [](const auto& info) {
  return std::string(info.param.control ? "control_" : "object_") + info.param.kind;
});

// Kind words match case-sensitively and must belong to the asked family. "memo" makes an
// edit-control element and "mainmenubarbutton" makes a standard-button object.
TEST(Kinds, UnknownWordsCreateNothing) {
  EXPECT_EQ(CreateSkinControl("knob", "x"), nullptr);
  EXPECT_EQ(CreateSkinControl("", "x"), nullptr);
  EXPECT_EQ(CreateSkinControl("Button", "x"), nullptr);  // case matters
  EXPECT_EQ(CreateSkinObject("stdlabel", "x"), nullptr);  // a control kind only
  std::unique_ptr<TskDataSkinControl> c(CreateSkinControl("memo", "m"));
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->Is<TskDataSkinEditControl>());
  EXPECT_EQ(c->IDName, "m");
  std::unique_ptr<TskDataSkinObject> o(CreateSkinObject("mainmenubarbutton", "b"));
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->Is<TskDataSkinStdButton>());
}

// ---------------------------------------------------------------- read rules

struct ReadCase {
  const char* name;
  bool control;
  const char* kind;
  const char* section;  // lines of the element's section
  std::function<void(TObject*)> check;
};

class ReadRules : public ::testing::TestWithParam<ReadCase> {};

// The lines are put under an [el] section, and the element is named "el" to match.
TEST_P(ReadRules, SectionGivesFields) {
  const ReadCase& c = GetParam();
  std::string text = std::string("[el]\r\n") + c.section;
  auto ini = IniOf(text.c_str());
  Element e = Make(c.control, c.kind, "el");
  ASSERT_TRUE(e.ctrl || e.obj);
  e.Load(ini.get());
  c.check(e.ctrl ? static_cast<TObject*>(e.ctrl.get()) : static_cast<TObject*>(e.obj.get()));
}

// Gives null when o is not a T.
template <class T>
T* As(TObject* o) {
  return dynamic_cast<T*>(o);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRules,
    ::testing::Values(
        ReadCase{"FramesCountZeroReadsAsOne", true, "framegauge", "framescount=0\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesCount, 1); }},
        ReadCase{"FramesCountNegativeReadsAsOne", true, "animate", "framescount=-4\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesCount, 1); }},
        ReadCase{"FramesCountKept", true, "switch", "framescount=6\r\nframesplacement=fpvertical\r\n",
                 [](TObject* o) {
                   // A placement written in lower case is read as given.
                   EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesCount, 6);
                   EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesPlacement, fpVertical);
                 }},
        ReadCase{"PlacementCapitalsReadVertical", true, "framegauge", "framesplacement=FPHORIZONTAL\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesPlacement, fpVertical); }},
        ReadCase{"PlacementAbsentIsHorizontal", true, "framegauge", "",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameControl>(o)->FramesPlacement, fpHorizontal); }},
        ReadCase{"RegulatorUnknownKindIsVertical", true, "frameregulator", "kind=rkdiagonal\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameRegulator>(o)->Kind, rkVertical); }},
        ReadCase{"RegulatorAbsentKindIsRound", false, "frameregulator", "",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinFrameRegulatorObject>(o)->Kind, rkRound); }},
        ReadCase{"GaugeUnknownKindIsVertical", false, "gauge", "kind=gkround\r\nminvalue=3\r\nmaxvalue=9\r\n",
                 [](TObject* o) {
                   // Any kind word other than the known ones reads as gkVertical, while the value
                   // keys are still read.
                   auto* g = As<TskDataSkinGauge>(o);
                   EXPECT_EQ(g->Kind, gkVertical);
                   EXPECT_EQ(g->MinValue, 3);
                   EXPECT_EQ(g->MaxValue, 9);
                 }},
        ReadCase{"CommandToTray", false, "stdbutton", "command=cmminimizetotray\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinStdButton>(o)->Command, cmMinimizeToTray); }},
        ReadCase{"CommandUnknown", false, "stdbutton", "command=cmhelp\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinStdButton>(o)->Command, cmMinimizeToTray); }},
        ReadCase{"CommandDefault", false, "animate", "command=cmdefault\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinAnimate>(o)->Command, cmDefault); }},
        ReadCase{"CommandAbsentAndClose", false, "mainmenubarbutton", "",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinStdButton>(o)->Command, cmDefault); }},
        ReadCase{"CommandClose", false, "stdbutton", "command=cmclose\r\ngroupindex=2\r\n",
                 [](TObject* o) {
                   // cmclose is read as cmClose, and the button's groupindex is read next to it.
                   EXPECT_EQ(As<TskDataSkinStdButton>(o)->Command, cmClose);
                   EXPECT_EQ(As<TskDataSkinButton>(o)->GroupIndex, 2);
                 }},
        ReadCase{"MorphUnknownIsDefault", true, "button", "morphing=1\r\nmorphkind=mkswirl\r\n",
                 [](TObject* o) {
                   // An unknown morph word falls back to mkDefault, while morphing=1 still reads
                   // as true.
                   EXPECT_TRUE(As<TskDataSkinButtonControl>(o)->Morphing);
                   EXPECT_EQ(As<TskDataSkinButtonControl>(o)->MorphKind, mkDefault);
                 }},
        ReadCase{"MorphPush", false, "caption", "morphkind=mkpush\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinObject>(o)->MorphKind, mkPush); }},
        ReadCase{"UpDownHasNoFrame", true, "updown",
                 "clientrect=2,2,20,20\r\nlefttoppoint=3,3\r\nrightbottompoint=9,9\r\nupbuttonrect=1,2,3,4\r\n",
                 [](TObject* o) {
                   // The up-down drops clientrect and the corner points but keeps upbuttonrect.
                   auto* u = As<TskDataSkinUpDownControl>(o);
                   EXPECT_TRUE(skutils::IsNullRect(u->ClientRect));
                   EXPECT_EQ(u->ClientRect.right, 0);
                   EXPECT_EQ(u->LeftTopPoint.x, 0);
                   EXPECT_EQ(u->RightBottomPoint.y, 0);
                   EXPECT_EQ(u->UpButtonRect.right, 3);
                 }},
        ReadCase{"CustomControlKeepsItsFrame", true, "splitter", "clientrect=2,2,20,20\r\nstretcheffect=1\r\n",
                 [](TObject* o) {
                   // A splitter keeps the clientrect it was given, unlike the up-down.
                   auto* c = As<TskDataSkinCustomControl>(o);
                   EXPECT_EQ(c->ClientRect.right, 20);
                   EXPECT_TRUE(c->StretchEffect);
                 }},
        ReadCase{"StdLabelDefaults", true, "stdlabel", "",
                 [](TObject* o) {
                   // With an empty section, these defaults come from the element itself.
                   auto* l = As<TskDataSkinStdLabelControl>(o);
                   EXPECT_EQ(l->FontName, rtl::WideToAnsi(u"宋体"));
                   EXPECT_EQ(l->FontHeight, 14);
                   EXPECT_EQ(l->ActiveFontColor, 16711680);
                   EXPECT_EQ(l->FontColor, 0);
                   EXPECT_TRUE(l->FontStyle.Empty());
                 }},
        ReadCase{"LabelObjectReadsFontNameAnyCase", false, "label",
                 "FONTNAME=Arial\r\nalignment=taleftjustify\r\ntextvalue=Hi\r\n",
                 [](TObject* o) {
                   // The upper-case FONTNAME key is still read, so key lookup ignores case.
                   auto* l = As<TskDataSkinLabel>(o);
                   EXPECT_EQ(l->FontName, "Arial");
                   EXPECT_EQ(l->Alignment, taLeftJustify);
                   EXPECT_EQ(l->TextValue, "Hi");
                 }},
        ReadCase{"ListBoxScrollBarNames", true, "listbox", "hscrollbarname=myh\r\n",
                 [](TObject* o) {
                   // Only the given name changes; the other scrollbar names keep their defaults.
                   auto* l = As<TskDataSkinListBox>(o);
                   EXPECT_EQ(l->VScrollBarName, "vscrollbar");
                   EXPECT_EQ(l->HScrollBarName, "myh");
                   EXPECT_EQ(l->BothHScrollBarName, "bothhscrollbar");
                 }},
        ReadCase{"ButtonDisabledRectSpelling", false, "button", "disableskinrsect=1,2,30,40\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinButton>(o)->DisabledSkinRect.bottom, 40); }},
        ReadCase{"MainMenuItemUnenabledColor", false, "mainmenuitem", "unenabledfontcolor=255\r\n",
                 [](TObject* o) { EXPECT_EQ(As<TskDataSkinMainMenuItem>(o)->UnenabledFontColor, 255); }},
        ReadCase{"BitLabelSymbolsAndMagenta", false, "bitlabel",
                 "symbolslinecount=2\r\nsymbolsline0=0123\r\nsymbolsline1=4567\r\n",
                 [](TObject* o) {
                   // The count key gives two lines, and the second holds "4567".
                   auto* b = As<TskDataSkinBitLabel>(o);
                   ASSERT_EQ(b->Symbols->Count(), 2);
                   EXPECT_EQ((*b->Symbols)[1], "4567");
                   EXPECT_EQ(b->TransparentColor, 16711935);
                 }},
        ReadCase{"AnimateDefaults", false, "animate", "",
                 [](TObject* o) {
                   auto* a = As<TskDataSkinAnimate>(o);
                   EXPECT_EQ(a->CountFrames, 1);
                   EXPECT_EQ(a->TimerInterval, 50);
                 }},
        ReadCase{"ButtonControlDefaults", true, "menubutton", "fontstyle=fsbold\r\n",
                 [](TObject* o) {
                   // The fontstyle word fsbold is read into the style set.
                   auto* b = As<TskDataSkinButtonControl>(o);
                   EXPECT_EQ(b->AnimateInterval, 25);
                   EXPECT_TRUE(b->FontStyle.Contains(fsBold));
                   EXPECT_EQ(b->PictureIndex, -1);
                 }},
        ReadCase{"NegativeRectKeepsSign", true, "bevel", "skinrect=-2,-3,10,12\r\nlightcolor=16777215\r\n",
                 [](TObject* o) {
                   // Negative rectangle values keep their sign.
                   auto* b = As<TskDataSkinBevel>(o);
                   EXPECT_EQ(b->SkinRect.left, -2);
                   EXPECT_EQ(b->SkinRect.top, -3);
                   EXPECT_EQ(b->LightColor, 16777215);
                 }},
        ReadCase{"UserObjectOnlyItsThreeKeys", false, "userobject",
                 "rollup=1\r\nskinrect=1,2,3,4\r\ncursorindex=3\r\nhint=no\r\nactivepictureindex=4\r\n",
                 [](TObject* o) {
                   // Only rollup, skinrect and cursorindex are read; hint and activepictureindex
                   // stay at their defaults.
                   auto* u = As<TskDataUserObject>(o);
                   EXPECT_TRUE(u->RollUp);
                   EXPECT_EQ(u->SkinRect.right, 3);
                   EXPECT_EQ(u->CursorIndex, 3);
                   EXPECT_EQ(u->Hint, "");
                   EXPECT_EQ(u->ActivePictureIndex, -1);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The label writes its key as "fontname" in lower case. The user object's Save erases the stale
// key and leaves exactly its three keys, in order.
TEST(WriteRules, LabelWritesLowerCaseFontNameAndUserObjectThreeKeys) {
  TMemIniFile ini(u"");
  TskDataSkinLabel l("lab");
  l.FontName = "Arial";
  l.SaveToFile(&ini);
  TStringList keys;
  ini.ReadSection("lab", &keys);
  bool lower = false, mixed = false;
  for (int i = 0; i < keys.Count(); ++i) {
    lower = lower || keys[i] == "fontname";
    mixed = mixed || keys[i] == "fontName";
  }
  EXPECT_TRUE(lower);
  EXPECT_FALSE(mixed);

  TskDataUserObject u("user");
  ini.WriteString("user", "stale", "1");
  u.SaveToFile(&ini);
  TStringList ukeys;
  ini.ReadSection("user", &ukeys);
  EXPECT_EQ(ukeys.GetTextStr(), "rollup\r\nskinrect\r\ncursorindex\r\n");
}

// Inherited keys are written before the memo's own, so pictureindex comes first and bgcolor and
// activebgcolor come last. An empty font style is written as an empty value, and morphkind is not
// written at all.
TEST(WriteRules, AncestorKeysComeFirst) {
  TMemIniFile ini(u"");
  TskDataSkinMemoControl m("memo");
  m.SaveToFile(&ini);
  TStringList keys;
  ini.ReadSection("memo", &keys);
  ASSERT_GT(keys.Count(), 20);
  EXPECT_EQ(keys[0], "pictureindex");
  EXPECT_EQ(keys[4], "lefttoppoint");
  EXPECT_EQ(keys[keys.Count() - 2], "bgcolor");
  EXPECT_EQ(keys[keys.Count() - 1], "activebgcolor");
  EXPECT_EQ(ini.ReadString("memo", "fontstyle", "?"), "");
  EXPECT_EQ(ini.ReadString("memo", "morphkind", "none"), "none");
}

}  // namespace
