// The element classes of a skin: each names the keys of its section in a
// table (key, form, default, field) after its base's; the two bases read
// and write the whole table of whatever element they are.

#include "skin2/SKUtils.h"
#include "skin2/SkinData.h"

// Reads and writes one ini section per skin element, and creates elements from a kind word. Each
// class's Keys() builds a static table of TskElementKey entries once, on first call. Each entry
// binds a load closure and a save closure to one member pointer and one key name. A derived table
// begins with a copy of its base's table. The bases' LoadFromFile and SaveToFile run that table
// over the section named by IDName, and a save erases the section first. skDefaultFontName returns
// the Ansi form of the same wide literal that the font-name keys use as their default. The kind
// tables at the end map words to factories, and the two creators return nullptr for an unknown
// word.
AnsiString skDefaultFontName() { return rtl::WideToAnsi(u"宋体"); }

namespace {

// The words of an enumeration, in ordinal order; a word matching none reads
// as Other.
struct EnumWords {
  // The position in this vector is the ordinal. Reordering or inserting words changes what every
  // stored word reads back as, and which word is written for a field's value.
  std::vector<const char*> Words;
  // Other must be a valid index into Words, because OrdinalToWord indexes with it unchecked when
  // the ordinal is out of range.
  int Other;
};

// An unrecognised placement word reads as 1, so "fpdiagonal" loads as 1 and is saved back as
// "fpvertical".
const EnumWords kPlacementWords{{"fphorizontal", "fpvertical"}, 1};
// An unrecognised kind reads as 2 and is written back as "rkvertical".
const EnumWords kRegulatorKindWords{{"rkround", "rkhorizontal", "rkvertical"}, 2};
// An unrecognised gauge kind reads as 1 and is written back as "gkvertical".
const EnumWords kGaugeKindWords{{"gkhorizontal", "gkvertical"}, 1};
// Other is 6, the last word, so an unknown command word loads as the same ordinal as
// "cmminimizetotray".
const EnumWords kCommandWords{
    {"cmclose", "cmmaximize", "cmminimize", "cmsysmenu", "cmdefault", "cmrollup", "cmminimizetotray"}, 6};
// Other is 0, so an unknown morph word falls back to "mkdefault", which is also the default the
// KeyE entries pass.
const EnumWords kMorphWords{
    {"mkdefault", "mkgradient", "mkleftgradient", "mkrightgradient", "mkleftslide", "mkrightslide", "mkpush"}, 0};

// Every word is compared (exactly), so each value written reads back as
// itself; no match gives Other.
int WordToOrdinal(const EnumWords& w, const AnsiString& text) {
  // The scan runs in vector order and returns the first index whose word equals the text. For
  // kCommandWords, "cmdefault" gives 4.
  for (size_t i = 0; i < w.Words.size(); ++i)
    if (text == w.Words[i]) return int(i);
  // The text is not found here, e.g. "gkdiagonal" with kGaugeKindWords gives 1.
  return w.Other;
}

// Turns an ordinal back into its word for writing. Ordinals that no word has (negative, or at
// least Words.size()) are written as the Other word instead.
AnsiString OrdinalToWord(const EnumWords& w, int v) {
  // Example: kMorphWords with v = 3 gives "mkrightgradient".
  if (v >= 0 && size_t(v) < w.Words.size()) return w.Words[size_t(v)];
  // Example: kMorphWords with v = 9 or v = -1 gives "mkdefault", so a later read yields 0 rather
  // than the out-of-range value.
  return w.Words[size_t(w.Other)];
}

// How a key of each form is read into an element's field and written from it.
template <class C, class F, class Read, class Write>
TskElementKey MakeKey(F C::*field, Read read, Write write) {
  // The closures hold only the member pointer and the read/write functors, never an element, which
  // is why one table can be shared by every instance. The TObject* handed in must really be a C or
  // a class derived from it, since static_cast does no check.
  return TskElementKey{
      [field, read](TObject* o, TCustomIniFile* ini, const AnsiString& sec) { static_cast<C*>(o)->*field = read(ini, sec); },
      [field, write](TObject* o, TCustomIniFile* ini, const AnsiString& sec) {
        // Save reads the field through a const pointer and hands its value to write. The element
        // itself is not changed by saving.
        write(ini, sec, static_cast<const C*>(o)->*field);
      }};
}

// Integer key: an absent key yields def. Colours and picture indexes both go through here, with
// picture indexes using -1 as the default.
template <class C>
TskElementKey KeyI(const char* k, int C::*f, int def) {
  // k is kept as a raw pointer to the caller's literal, so the key names passed to these builders
  // must outlive the static tables; string literals do.
  return MakeKey(
      f, [k, def](TCustomIniFile* ini, const AnsiString& sec) { return ini->ReadInteger(sec, k, def); },
      [k](TCustomIniFile* ini, const AnsiString& sec, int v) { ini->WriteInteger(sec, k, v); });
}
// Rectangle key: reading and writing are left wholly to skutils::ReadRect/WriteRect, and no
// default is passed from here.
template <class C>
TskElementKey KeyR(const char* k, RECT C::*f) {
  return MakeKey(
      f, [k](TCustomIniFile* ini, const AnsiString& sec) { return skutils::ReadRect(ini, sec, k); },
      [k](TCustomIniFile* ini, const AnsiString& sec, const RECT& v) { skutils::WriteRect(ini, sec, k, v); });
}
// Point key, through skutils::ReadPoint/WritePoint, with no default passed from here.
template <class C>
TskElementKey KeyP(const char* k, POINT C::*f) {
  return MakeKey(
      f, [k](TCustomIniFile* ini, const AnsiString& sec) { return skutils::ReadPoint(ini, sec, k); },
      [k](TCustomIniFile* ini, const AnsiString& sec, const POINT& v) { skutils::WritePoint(ini, sec, k, v); });
}
// Boolean key, through skutils::ReadBoolean/WriteBoolean. No default is supplied, so what a
// missing key gives is decided there.
template <class C>
TskElementKey KeyB(const char* k, bool C::*f) {
  return MakeKey(
      f, [k](TCustomIniFile* ini, const AnsiString& sec) { return skutils::ReadBoolean(ini, sec, k); },
      [k](TCustomIniFile* ini, const AnsiString& sec, bool v) { skutils::WriteBoolean(ini, sec, k, v); });
}
// String key whose read and write key names are passed separately. Load looks up readKey and Save
// writes writeKey, so when the two differ a section is read under one name and rewritten under the
// other.
template <class C>
TskElementKey KeyS(const char* readKey, const char* writeKey, AnsiString C::*f, const char16_t* def) {
  // The wide default is converted to AnsiString once, when the table is built. The lambda captures
  // the converted copy by value.
  const AnsiString fallback = rtl::WideToAnsi(def);
  return MakeKey(
      f, [readKey, fallback](TCustomIniFile* ini, const AnsiString& sec) { return ini->ReadString(sec, readKey, fallback); },
      [writeKey](TCustomIniFile* ini, const AnsiString& sec, const AnsiString& v) { ini->WriteString(sec, writeKey, v); });
}
// Font-style key, read and written as whole TFontStyles sets by skutils.
template <class C>
TskElementKey KeyF(const char* k, TFontStyles C::*f) {
  return MakeKey(
      f, [k](TCustomIniFile* ini, const AnsiString& sec) { return skutils::ReadFontStyles(ini, sec, k); },
      [k](TCustomIniFile* ini, const AnsiString& sec, const TFontStyles& v) { skutils::WriteFontStyles(ini, sec, k, v); });
}
// Text alignment key, read and written through skutils::ReadAlignment/WriteAlignment.
template <class C>
TskElementKey KeyA(const char* k, TAlignment C::*f) {
  return MakeKey(
      f, [k](TCustomIniFile* ini, const AnsiString& sec) { return skutils::ReadAlignment(ini, sec, k); },
      [k](TCustomIniFile* ini, const AnsiString& sec, TAlignment v) { skutils::WriteAlignment(ini, sec, k, v); });
}
// A list key fills the element's own string list.
template <class C>
TskElementKey KeyL(const char* k, TStringList* C::*f) {
  // Unlike MakeKey, this works on the list object itself rather than assigning a new value to the
  // member. The pointer member must already point at a list when Load runs.
  return TskElementKey{[f, k](TObject* o, TCustomIniFile* ini, const AnsiString& sec) {
                         TStringList* list = static_cast<C*>(o)->*f;
                         // Clearing first means a second load replaces the lines instead of
                         // appending to those from an earlier load.
                         list->Clear();
                         skutils::ReadStrings(ini, sec, k, list);
                       },
                       [f, k](TObject* o, TCustomIniFile* ini, const AnsiString& sec) {
                         // Save writes the current lines of the same list. The list stays owned by
                         // the element, which deletes it in its destructor.
                         skutils::WriteStrings(ini, sec, k, static_cast<const C*>(o)->*f);
                       }};
}
template <class C>
TskElementKey KeyE(const char* k, int C::*f, const EnumWords& words, const char* def) {
  // The default word is mapped to an ordinal once. A default word not in the list would fall back
  // to Other.
  const int fallback = WordToOrdinal(words, def);
  return MakeKey(
      f,
      [k, &words, fallback](TCustomIniFile* ini, const AnsiString& sec) {
        // The default is passed to ReadString as a word, not a number. Example: a section without
        // "morphkind" returns "mkdefault", which maps back to 0; a section with "mkpush" gives 6.
        return WordToOrdinal(words, ini->ReadString(sec, k, OrdinalToWord(words, fallback)));
      },
      [k, &words](TCustomIniFile* ini, const AnsiString& sec, int v) { ini->WriteString(sec, k, OrdinalToWord(words, v)); });
}

// A derived element's keys: its base's first, then its own.
TskElementKeys WithBaseKeys(const TskElementKeys& base, std::initializer_list<TskElementKey> own) {
  // The base table is copied, not shared, so appending here leaves the base class's own static
  // table unchanged.
  TskElementKeys keys = base;
  // Base entries come first, so on load the base fields are read before the derived ones. On save
  // they appear first in the rewritten section.
  keys.insert(keys.end(), own.begin(), own.end());
  return keys;
}

// Each entry assigns its field from the section or from its default. Fields whose keys are missing
// from the file do not keep their previous values, except where the read function leaves them
// alone.
void LoadElementKeys(TObject* element, const TskElementKeys& keys, TCustomIniFile* ini, const AnsiString& sec) {
  // Entries run strictly in table order. If two entries targeted the same field, the later one
  // would win.
  for (const TskElementKey& k : keys) k.Load(element, ini, sec);
}

// The section is written anew: erased, then every key in order.
void SaveElementKeys(TObject* element, const TskElementKeys& keys, TCustomIniFile* ini, const AnsiString& sec) {
  // Erasing drops any key the table does not know, so after a save the section holds exactly the
  // table's keys in table order.
  ini->EraseSection(sec);
  for (const TskElementKey& k : keys) k.Save(element, ini, sec);
}

}  // namespace

// ---------------------------------------------------------------- bases


TskDataSkinControl::TskDataSkinControl(const AnsiString& idName) : IDName(idName) {}

// The base table of every control class. Its four keys (three picture/cursor indexes defaulting to
// -1, then skinrect) open each derived control table.
const TskElementKeys& TskDataSkinControl::Keys() const {
  using C = TskDataSkinControl;
  // A function-local static is built once, on the first call. C++ makes that initialisation run
  // only once even with concurrent first calls, and every instance shares the result.
  static const TskElementKeys keys{
      KeyI<C>("pictureindex", &C::PictureIndex, -1),
      KeyI<C>("maskpictureindex", &C::MaskPictureIndex, -1),
      KeyI<C>("cursorindex", &C::CursorIndex, -1),
      KeyR<C>("skinrect", &C::SkinRect),
  };
  return keys;
}

// IDName is used verbatim as the section name, so two elements with the same IDName read and write
// the same section.
void TskDataSkinControl::LoadFromFile(TCustomIniFile* ini) { LoadElementKeys(this, Keys(), ini, IDName); }

// Save erases the IDName section and rewrites it from this element's fields in table order.
void TskDataSkinControl::SaveToFile(TCustomIniFile* ini) { SaveElementKeys(this, Keys(), ini, IDName); }


// The object base keeps its section name in IDName just as the control base does.
TskDataSkinObject::TskDataSkinObject(const AnsiString& idName) : IDName(idName) {}

// The base table for the object classes: ten keys starting with the hint string, with morphkind
// read through the morph word list.
const TskElementKeys& TskDataSkinObject::Keys() const {
  using C = TskDataSkinObject;
  static const TskElementKeys keys{
      KeyS<C>("hint", "hint", &C::Hint, u""),
      KeyB<C>("rollup", &C::RollUp),
      KeyI<C>("activepictureindex", &C::ActivePictureIndex, -1),
      KeyB<C>("skinrectinapicture", &C::SkinRectInAPicture),
      KeyI<C>("cursorindex", &C::CursorIndex, -1),
      KeyR<C>("skinrect", &C::SkinRect),
      KeyR<C>("activeskinrect", &C::ActiveSkinRect),
      KeyR<C>("inactiveskinrect", &C::InActiveSkinRect),
      KeyB<C>("morphing", &C::Morphing),
      KeyE<C>("morphkind", &C::MorphKind, kMorphWords, "mkdefault"),
  };
  return keys;
}

// Loads every key of this element's table from the IDName section.
void TskDataSkinObject::LoadFromFile(TCustomIniFile* ini) { LoadElementKeys(this, Keys(), ini, IDName); }

// Because SaveElementKeys erases the section first, any extra keys present in the file are lost on
// save.
void TskDataSkinObject::SaveToFile(TCustomIniFile* ini) { SaveElementKeys(this, Keys(), ini, IDName); }

// ---------------------------------------------------------------- element classes

const TskElementKeys& TskDataSkinBevel::Keys() const {
  using C = TskDataSkinBevel;
  // Calling the base Keys() inside the initialiser builds the base table first, if needed, and
  // then copies it. The two colours default to 0.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyI<C>("lightcolor", &C::LightColor, 0),
      KeyI<C>("darkcolor", &C::DarkColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinSlider::Keys() const {
  using C = TskDataSkinSlider;
  // The slider adds a background colour, horizontal and vertical ruler/thumb rectangles, an edge
  // size and a points colour after the control keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyI<C>("bgcolor", &C::BGColor, 0),
      KeyR<C>("hrulerrect", &C::HRulerRect),
      KeyR<C>("hthumbrect", &C::HThumbRect),
      KeyR<C>("vrulerrect", &C::VRulerRect),
      KeyR<C>("vthumbrect", &C::VThumbRect),
      KeyI<C>("edgesize", &C::EdgeSize, 0),
      KeyI<C>("pointscolor", &C::PointsColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinTreeView::Keys() const {
  using C = TskDataSkinTreeView;
  // The font group (name, height 14, style, colour 0) used here recurs with the same defaults in
  // most text-bearing classes below.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinRichEdit::Keys() const {
  using C = TskDataSkinRichEdit;
  // Same five font and background keys as the tree view, appended after the control keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinListView::Keys() const {
  using C = TskDataSkinListView;
  // Same five font and background keys again, for the list view.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinMainMenuBar::Keys() const {
  using C = TskDataSkinMainMenuBar;
  // The button entries are strings; they default to empty text.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyR<C>("itemsrect", &C::ItemsRect),
      KeyS<C>("menubaritem", "menubaritem", &C::MenuBarItem, u""),
      KeyS<C>("closebutton", "closebutton", &C::CloseButton, u""),
      KeyS<C>("minbutton", "minbutton", &C::MinButton, u""),
      KeyS<C>("maxbutton", "maxbutton", &C::MaxButton, u""),
      KeyS<C>("sysmenubutton", "sysmenubutton", &C::SysMenuButton, u""),
      KeyI<C>("trackmarkcolor", &C::TrackMarkColor, 0),
      KeyI<C>("trackmarkactivecolor", &C::TrackMarkActiveColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinTabControl::Keys() const {
  using C = TskDataSkinTabControl;
  // The tab control carries four tab-state rectangles, four corner points, its own font group and
  // an updown string after the control keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyR<C>("tabrect", &C::TabRect),
      KeyR<C>("activetabrect", &C::ActiveTabRect),
      KeyR<C>("focustabrect", &C::FocusTabRect),
      KeyR<C>("mouseintabrect", &C::MouseInTabRect),
      KeyR<C>("clientrect", &C::ClientRect),
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
      KeyP<C>("lefttoppoint", &C::LeftTopPoint),
      KeyP<C>("righttoppoint", &C::RightTopPoint),
      KeyP<C>("leftbottompoint", &C::LeftBottomPoint),
      KeyP<C>("rightbottompoint", &C::RightBottomPoint),
      KeyI<C>("tableftoffset", &C::TabLeftOffset, 0),
      KeyI<C>("tabrightoffset", &C::TabRightOffset, 0),
      KeyR<C>("tabsbgrect", &C::TabsBGRect),
      KeyB<C>("tabstretcheffect", &C::TabStretchEffect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("focusfontcolor", &C::FocusFontColor, 0),
      KeyI<C>("mouseinfontcolor", &C::MouseInFontColor, 0),
      KeyS<C>("updown", "updown", &C::UpDown, u""),
  });
  return keys;
}

const TskElementKeys& TskDataSkinGridControl::Keys() const {
  using C = TskDataSkinGridControl;
  // The grid keeps two independent font groups: one for ordinary cells and one prefixed "fixed"
  // for fixed cells, each with its own defaults.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyR<C>("fixedcellrect", &C::FixedCellRect),
      KeyR<C>("selectcellrect", &C::SelectCellRect),
      KeyR<C>("focuscellrect", &C::FocusCellRect),
      KeyI<C>("fixedcellleftoffset", &C::FixedCellLeftOffset, 0),
      KeyI<C>("fixedcellrightoffset", &C::FixedCellRightOffset, 0),
      KeyR<C>("fixedcelltextrect", &C::FixedCellTextRect),
      KeyI<C>("cellleftoffset", &C::CellLeftOffset, 0),
      KeyI<C>("cellrightoffset", &C::CellRightOffset, 0),
      KeyR<C>("celltextrect", &C::CellTextRect),
      KeyI<C>("linescolor", &C::LinesColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("selectfontcolor", &C::SelectFontColor, 0),
      KeyI<C>("focusfontcolor", &C::FocusFontColor, 0),
      KeyS<C>("fixedfontname", "fixedfontname", &C::FixedFontName, u"宋体"),
      KeyI<C>("fixedfontheight", &C::FixedFontHeight, 14),
      KeyF<C>("fixedfontstyle", &C::FixedFontStyle),
      KeyI<C>("fixedfontcolor", &C::FixedFontColor, 0),
      KeyB<C>("cellstretcheffect", &C::CellStretchEffect),
      KeyB<C>("fixedcellstretcheffect", &C::FixedCellStretchEffect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinFrameControl::Keys() const {
  using C = TskDataSkinFrameControl;
  // framescount defaults to 1 here, and LoadFromFile below raises any smaller loaded value to 1.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyI<C>("framescount", &C::FramesCount, 1),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
  });
  return keys;
}
void TskDataSkinFrameControl::LoadFromFile(TCustomIniFile* ini) {
  // All keys, including framescount, are read before the clamp, so the clamp sees the value from
  // the file or its default.
  TskDataSkinControl::LoadFromFile(ini);
  // Example: a stored 0 or -3 becomes 1. SaveToFile is not overridden here, so the clamp applies
  // only to loading.
  if (FramesCount < 1) FramesCount = 1;
}




const TskElementKeys& TskDataSkinFrameRegulator::Keys() const {
  using C = TskDataSkinFrameRegulator;
  // This table starts with the frame control's keys (including framescount) and adds the kind word
  // read through the regulator kind list.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinFrameControl::Keys(), {
      KeyE<C>("kind", &C::Kind, kRegulatorKindWords, "rkround"),
  });
  return keys;
}

const TskElementKeys& TskDataSkinCustomControl::Keys() const {
  using C = TskDataSkinCustomControl;
  // The custom-control table adds four corner points, a client rectangle and a stretch flag after
  // the control keys. Many classes below start from it.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyP<C>("lefttoppoint", &C::LeftTopPoint),
      KeyP<C>("righttoppoint", &C::RightTopPoint),
      KeyP<C>("leftbottompoint", &C::LeftBottomPoint),
      KeyP<C>("rightbottompoint", &C::RightBottomPoint),
      KeyR<C>("clientrect", &C::ClientRect),
      KeyB<C>("stretcheffect", &C::StretchEffect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinControlBar::Keys() const {
  using C = TskDataSkinControlBar;
  // The control bar adds an item rectangle and a background picture index defaulting to -1.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("itemrect", &C::ItemRect),
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
  });
  return keys;
}

const TskElementKeys& TskDataSkinUpDownControl::Keys() const {
  using C = TskDataSkinUpDownControl;
  // Six button-state rectangles, three for up and three for down, follow the custom-control keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("upbuttonrect", &C::UpButtonRect),
      KeyR<C>("activeupbuttonrect", &C::ActiveUpButtonRect),
      KeyR<C>("downupbuttonrect", &C::DownUpButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("activedownbuttonrect", &C::ActiveDownButtonRect),
      KeyR<C>("downdownbuttonrect", &C::DownDownButtonRect),
  });
  return keys;
}
// An up-down control has no frame of its own: corners and client area stay empty.
static void ClearFrame(TskDataSkinUpDownControl* c) {
  // All four corners are set to (0,0) in one chained assignment.
  c->LeftTopPoint = c->RightTopPoint = c->LeftBottomPoint = c->RightBottomPoint = POINT{0, 0};
  c->ClientRect = RECT{0, 0, 0, 0};
}
void TskDataSkinUpDownControl::LoadFromFile(TCustomIniFile* ini) {
  // The base load reads the corner and client keys from the file like any other element. The next
  // line then overwrites them, so their stored values never survive a load.
  TskDataSkinCustomControl::LoadFromFile(ini);
  ClearFrame(this);
}
void TskDataSkinUpDownControl::SaveToFile(TCustomIniFile* ini) {
  // Clearing before the base save means the corner and client keys are written to the section as
  // zeros, and this element's own fields are left zeroed too.
  ClearFrame(this);
  TskDataSkinCustomControl::SaveToFile(ini);
}

const TskElementKeys& TskDataSkinComboBox::Keys() const {
  using C = TskDataSkinComboBox;
  // The combo box adds item, text and button rectangles plus its own font group. listboxname
  // defaults to an empty string.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("itemrect", &C::ItemRect),
      KeyR<C>("focusitemrect", &C::FocusItemRect),
      KeyI<C>("itemleftoffset", &C::ItemLeftOffset, 0),
      KeyI<C>("itemrightoffset", &C::ItemRightOffset, 0),
      KeyR<C>("itemtextrect", &C::ItemTextRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("focusfontcolor", &C::FocusFontColor, 0),
      KeyS<C>("listboxname", "listboxname", &C::ListBoxName, u""),
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("unenabledbuttonrect", &C::UnenabledButtonRect),
      KeyB<C>("itemstretcheffect", &C::ItemStretchEffect),
      KeyB<C>("focusitemstretcheffect", &C::FocusItemStretchEffect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinListBox::Keys() const {
  using C = TskDataSkinListBox;
  // The three scroll bar name keys are the only KeyS entries in this table with non-empty
  // defaults.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("itemrect", &C::ItemRect),
      KeyR<C>("activeitemrect", &C::ActiveItemRect),
      KeyR<C>("focusitemrect", &C::FocusItemRect),
      KeyI<C>("itemleftoffset", &C::ItemLeftOffset, 0),
      KeyI<C>("itemrightoffset", &C::ItemRightOffset, 0),
      KeyR<C>("itemtextrect", &C::ItemTextRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("focusfontcolor", &C::FocusFontColor, 0),
      KeyR<C>("captionrect", &C::CaptionRect),
      KeyS<C>("captionfontname", "captionfontname", &C::CaptionFontName, u"宋体"),
      KeyI<C>("captionfontheight", &C::CaptionFontHeight, 14),
      KeyF<C>("captionfontstyle", &C::CaptionFontStyle),
      KeyI<C>("captionfontcolor", &C::CaptionFontColor, 0),
      KeyR<C>("upbuttonrect", &C::UpButtonRect),
      KeyR<C>("activeupbuttonrect", &C::ActiveUpButtonRect),
      KeyR<C>("downupbuttonrect", &C::DownUpButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("activedownbuttonrect", &C::ActiveDownButtonRect),
      KeyR<C>("downdownbuttonrect", &C::DownDownButtonRect),
      KeyR<C>("checkbuttonrect", &C::CheckButtonRect),
      KeyR<C>("activecheckbuttonrect", &C::ActiveCheckButtonRect),
      KeyR<C>("downcheckbuttonrect", &C::DownCheckButtonRect),
      KeyS<C>("vscrollbarname", "vscrollbarname", &C::VScrollBarName, u"vscrollbar"),
      KeyS<C>("hscrollbarname", "hscrollbarname", &C::HScrollBarName, u"hscrollbar"),
      KeyS<C>("bothhscrollbarname", "bothhscrollbarname", &C::BothHScrollBarName, u"bothhscrollbar"),
  });
  return keys;
}

const TskElementKeys& TskDataSkinCheckListBox::Keys() const {
  using C = TskDataSkinCheckListBox;
  // The check list box reuses the whole list box table, then adds three check rectangles.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinListBox::Keys(), {
      KeyR<C>("checkimagerect", &C::CheckImageRect),
      KeyR<C>("itemcheckrect", &C::ItemCheckRect),
      KeyR<C>("uncheckimagerect", &C::UnCheckImageRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinScrollBarControl::Keys() const {
  using C = TskDataSkinScrollBarControl;
  // The scroll bar adds track, button, thumb and glyph rectangles plus two thumb offsets and thumb
  // transparency keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("trackarea", &C::TrackArea),
      KeyR<C>("upbuttonrect", &C::UpButtonRect),
      KeyR<C>("activeupbuttonrect", &C::ActiveUpButtonRect),
      KeyR<C>("downupbuttonrect", &C::DownUpButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("activedownbuttonrect", &C::ActiveDownButtonRect),
      KeyR<C>("downdownbuttonrect", &C::DownDownButtonRect),
      KeyR<C>("thumbrect", &C::ThumbRect),
      KeyR<C>("activethumbrect", &C::ActiveThumbRect),
      KeyR<C>("downthumbrect", &C::DownThumbRect),
      KeyI<C>("thumboffset1", &C::ThumbOffset1, 0),
      KeyI<C>("thumboffset2", &C::ThumbOffset2, 0),
      KeyB<C>("thumbtransparent", &C::ThumbTransparent),
      KeyI<C>("thumbtransparentcolor", &C::ThumbTransparentColor, 0),
      KeyR<C>("glyphrect", &C::GlyphRect),
      KeyR<C>("activeglyphrect", &C::ActiveGlyphRect),
      KeyR<C>("downglyphrect", &C::DownGlyphRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinSpinEditControl::Keys() const {
  using C = TskDataSkinSpinEditControl;
  // The spin edit reads activeskinrect itself, since the custom-control table above holds no such
  // key.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("activeskinrect", &C::ActiveSkinRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("disabledfontcolor", &C::DisabledFontColor, 0),
      KeyR<C>("upbuttonrect", &C::UpButtonRect),
      KeyR<C>("activeupbuttonrect", &C::ActiveUpButtonRect),
      KeyR<C>("downupbuttonrect", &C::DownUpButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("activedownbuttonrect", &C::ActiveDownButtonRect),
      KeyR<C>("downdownbuttonrect", &C::DownDownButtonRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinEditControl::Keys() const {
  using C = TskDataSkinEditControl;
  // The edit control's table is reused as the start of the memo's table below.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("activeskinrect", &C::ActiveSkinRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("disabledfontcolor", &C::DisabledFontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("unenabledbuttonrect", &C::UnenabledButtonRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinMemoControl::Keys() const {
  using C = TskDataSkinMemoControl;
  // The memo inherits the edit control's entire table, then adds two background colours.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinEditControl::Keys(), {
      KeyI<C>("bgcolor", &C::BGColor, 0),
      KeyI<C>("activebgcolor", &C::ActiveBGColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinStdLabelControl::Keys() const {
  using C = TskDataSkinStdLabelControl;
  // The standard label builds on the plain control table, not the custom-control one. It is the
  // only font group here whose activefontcolor default is non-zero.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 16711680),
  });
  return keys;
}

const TskElementKeys& TskDataSkinLabelControl::Keys() const {
  using C = TskDataSkinLabelControl;
  // The label control has just the four-key font group after the custom-control keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
  });
  return keys;
}

// The element owns Symbols and frees it here; the KeyL entry below fills that same list.
TskDataSkinBitLabelControl::~TskDataSkinBitLabelControl() { delete Symbols; }
const TskElementKeys& TskDataSkinBitLabelControl::Keys() const {
  using C = TskDataSkinBitLabelControl;
  // The symbols entry clears and refills the existing list rather than replacing the pointer.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("skintextrect", &C::SkinTextRect),
      KeyI<C>("symbolwidth", &C::SymbolWidth, 0),
      KeyI<C>("symbolheight", &C::SymbolHeight, 0),
      KeyL<C>("symbols", &C::Symbols),
  });
  return keys;
}

const TskElementKeys& TskDataSkinTrackBarControl::Keys() const {
  using C = TskDataSkinTrackBarControl;
  // The track bar control adds track and button rectangles, a vertical flag and button
  // transparency keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("trackarea", &C::TrackArea),
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyB<C>("vertical", &C::Vertical),
      KeyB<C>("buttontransparent", &C::ButtonTransparent),
      KeyI<C>("buttontransparentcolor", &C::ButtonTransparentColor, 0),
  });
  return keys;
}


const TskElementKeys& TskDataSkinGaugeControl::Keys() const {
  using C = TskDataSkinGaugeControl;
  // The gauge control adds progress area and rectangle, begin/end offsets, orientation, a font
  // group and progress transparency and stretch keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("progressarea", &C::ProgressArea),
      KeyR<C>("progressrect", &C::ProgressRect),
      KeyI<C>("beginoffset", &C::BeginOffset, 0),
      KeyI<C>("endoffset", &C::EndOffset, 0),
      KeyB<C>("vertical", &C::Vertical),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyB<C>("progresstransparent", &C::ProgressTransparent),
      KeyI<C>("progresstransparentcolor", &C::ProgressTransparentColor, 0),
      KeyB<C>("progressstretch", &C::ProgressStretch),
  });
  return keys;
}

const TskElementKeys& TskDataSkinButtonControl::Keys() const {
  using C = TskDataSkinButtonControl;
  // framecount defaults to 0 and animateinterval to 25. Unlike the frame control, nothing clamps
  // the frame count after loading.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("disabledfontcolor", &C::DisabledFontColor, 0),
      KeyI<C>("downfontcolor", &C::DownFontColor, 0),
      KeyB<C>("morphing", &C::Morphing),
      KeyE<C>("morphkind", &C::MorphKind, kMorphWords, "mkdefault"),
      KeyR<C>("activeskinrect", &C::ActiveSkinRect),
      KeyR<C>("downskinrect", &C::DownSkinRect),
      KeyR<C>("disabledskinrect", &C::DisabledSkinRect),
      KeyR<C>("animateskinrect", &C::AnimateSkinRect),
      KeyI<C>("framecount", &C::FrameCount, 0),
      KeyI<C>("animateinterval", &C::AnimateInterval, 25),
  });
  return keys;
}

const TskElementKeys& TskDataSkinMenuButtonControl::Keys() const {
  using C = TskDataSkinMenuButtonControl;
  // The menu button is the button control's table plus one extra rectangle.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinButtonControl::Keys(), {
      KeyR<C>("trackbuttonrect", &C::TrackButtonRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinCheckRadioControl::Keys() const {
  using C = TskDataSkinCheckRadioControl;
  // The check/radio control adds its font group, morphing keys and six check-image rectangles
  // covering checked, unchecked, active and unenabled states.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("unenabledfontcolor", &C::UnenabledFontColor, 0),
      KeyI<C>("framefontcolor", &C::FrameFontColor, 0),
      KeyB<C>("morphing", &C::Morphing),
      KeyE<C>("morphkind", &C::MorphKind, kMorphWords, "mkdefault"),
      KeyR<C>("activeskinrect", &C::ActiveSkinRect),
      KeyR<C>("checkimagearea", &C::CheckImageArea),
      KeyR<C>("textarea", &C::TextArea),
      KeyR<C>("checkimagerect", &C::CheckImageRect),
      KeyR<C>("uncheckimagerect", &C::UnCheckImageRect),
      KeyR<C>("activecheckimagerect", &C::ActiveCheckImageRect),
      KeyR<C>("activeuncheckimagerect", &C::ActiveUnCheckImageRect),
      KeyR<C>("unenabledcheckimagerect", &C::UnenabledCheckImageRect),
      KeyR<C>("unenableduncheckimagerect", &C::UnenabledUnCheckImageRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinScrollBoxControl::Keys() const {
  using C = TskDataSkinScrollBoxControl;
  // The scroll box adds only a background picture index defaulting to -1.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
  });
  return keys;
}

const TskElementKeys& TskDataSkinPanelControl::Keys() const {
  using C = TskDataSkinPanelControl;
  // The panel reads its alignment through KeyA, and its frame keys through rectangles and offsets.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
      KeyR<C>("captionrect", &C::CaptionRect),
      KeyA<C>("alignment", &C::Alignment),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyR<C>("checkimagerect", &C::CheckImageRect),
      KeyR<C>("uncheckimagerect", &C::UnCheckImageRect),
      KeyR<C>("markframerect", &C::MarkFrameRect),
      KeyR<C>("framerect", &C::FrameRect),
      KeyR<C>("frametextrect", &C::FrameTextRect),
      KeyI<C>("frameleftoffset", &C::FrameLeftOffset, 0),
      KeyI<C>("framerightoffset", &C::FrameRightOffset, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinExPanelControl::Keys() const {
  using C = TskDataSkinExPanelControl;
  // The extended panel adds roll rectangles and offsets, close/roll/restore button rectangles for
  // each state, and a font group.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinCustomControl::Keys(), {
      KeyR<C>("rollhskinrect", &C::RollHSkinRect),
      KeyR<C>("rollvskinrect", &C::RollVSkinRect),
      KeyI<C>("rollleftoffset", &C::RollLeftOffset, 0),
      KeyI<C>("rollrightoffset", &C::RollRightOffset, 0),
      KeyI<C>("rolltopoffset", &C::RollTopOffset, 0),
      KeyI<C>("rollbottomoffset", &C::RollBottomOffset, 0),
      KeyR<C>("rollvcaptionrect", &C::RollVCaptionRect),
      KeyR<C>("rollhcaptionrect", &C::RollHCaptionRect),
      KeyR<C>("closebuttonrect", &C::CloseButtonRect),
      KeyR<C>("closebuttonactiverect", &C::CloseButtonActiveRect),
      KeyR<C>("closebuttondownrect", &C::CloseButtonDownRect),
      KeyR<C>("hrollbuttonrect", &C::HRollButtonRect),
      KeyR<C>("hrollbuttonactiverect", &C::HRollButtonActiveRect),
      KeyR<C>("hrollbuttondownrect", &C::HRollButtonDownRect),
      KeyR<C>("hrestorebuttonrect", &C::HRestoreButtonRect),
      KeyR<C>("hrestorebuttonactiverect", &C::HRestoreButtonActiveRect),
      KeyR<C>("hrestorebuttondownrect", &C::HRestoreButtonDownRect),
      KeyR<C>("vrollbuttonrect", &C::VRollButtonRect),
      KeyR<C>("vrollbuttonactiverect", &C::VRollButtonActiveRect),
      KeyR<C>("vrollbuttondownrect", &C::VRollButtonDownRect),
      KeyR<C>("vrestorebuttonrect", &C::VRestoreButtonRect),
      KeyR<C>("vrestorebuttonactiverect", &C::VRestoreButtonActiveRect),
      KeyR<C>("vrestorebuttondownrect", &C::VRestoreButtonDownRect),
      KeyR<C>("captionrect", &C::CaptionRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataUserObject::Keys() const {
  using C = TskDataUserObject;
  // A user object has its own three keys, none of the other objects'.
  static const TskElementKeys keys{
      KeyB<C>("rollup", &C::RollUp),
      KeyR<C>("skinrect", &C::SkinRect),
      KeyI<C>("cursorindex", &C::CursorIndex, -1),
  };
  return keys;
}

// The bit label object owns its Symbols list and frees it here, like the bit label control above.
TskDataSkinBitLabel::~TskDataSkinBitLabel() { delete Symbols; }
const TskElementKeys& TskDataSkinBitLabel::Keys() const {
  using C = TskDataSkinBitLabel;
  // transparentcolor defaults to 16711935, the one non-zero colour default among this object's
  // keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyS<C>("textvalue", "textvalue", &C::TextValue, u""),
      KeyI<C>("symbolwidth", &C::SymbolWidth, 0),
      KeyI<C>("symbolheight", &C::SymbolHeight, 0),
      KeyL<C>("symbols", &C::Symbols),
      KeyB<C>("transparent", &C::Transparent),
      KeyI<C>("transparentcolor", &C::TransparentColor, 16711935),
  });
  return keys;
}

const TskElementKeys& TskDataSkinAnimate::Keys() const {
  using C = TskDataSkinAnimate;
  // countframes defaults to 1 but, unlike the frame control, is not raised to 1 after loading. A
  // stored 0 stays 0.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("countframes", &C::CountFrames, 1),
      KeyB<C>("cycle", &C::Cycle),
      KeyB<C>("buttonstyle", &C::ButtonStyle),
      KeyI<C>("timerinterval", &C::TimerInterval, 50),
      KeyE<C>("command", &C::Command, kCommandWords, "cmdefault"),
      KeyR<C>("downskinrect", &C::DownSkinRect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinLabel::Keys() const {
  using C = TskDataSkinLabel;
  // fontname is the one KeyS in this file whose read and write key texts differ: it is looked up
  // as "fontName" and saved as "fontname".
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyS<C>("fontName", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyA<C>("alignment", &C::Alignment),
      KeyS<C>("textvalue", "textvalue", &C::TextValue, u""),
  });
  return keys;
}


const TskElementKeys& TskDataSkinGauge::Keys() const {
  using C = TskDataSkinGauge;
  // minvalue and maxvalue both default to 0. The kind is read through the gauge word list.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyE<C>("kind", &C::Kind, kGaugeKindWords, "gkhorizontal"),
  });
  return keys;
}

const TskElementKeys& TskDataSkinFrameRegulatorObject::Keys() const {
  using C = TskDataSkinFrameRegulatorObject;
  // countframes defaults to 0 here and is not clamped. Placement and kind use the same word lists
  // as the frame control and regulator.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyI<C>("countframes", &C::CountFrames, 0),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
      KeyE<C>("kind", &C::Kind, kRegulatorKindWords, "rkround"),
  });
  return keys;
}

const TskElementKeys& TskDataSkinFrameGaugeObject::Keys() const {
  using C = TskDataSkinFrameGaugeObject;
  // The same keys as the regulator object just above, without the kind.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyI<C>("countframes", &C::CountFrames, 0),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
  });
  return keys;
}

const TskElementKeys& TskDataSkinTrackBar::Keys() const {
  using C = TskDataSkinTrackBar;
  // The track bar object adds button rectangles, begin and end points, a value range and button
  // transparency keys.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyP<C>("beginpoint", &C::BeginPoint),
      KeyP<C>("endpoint", &C::EndPoint),
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyB<C>("mousedownchangevalue", &C::MouseDownChangeValue),
      KeyB<C>("buttontransparent", &C::ButtonTransparent),
      KeyI<C>("buttontransparentcolor", &C::ButtonTransparentColor, 0),
  });
  return keys;
}

const TskElementKeys& TskDataSkinButton::Keys() const {
  using C = TskDataSkinButton;
  // The key texts are matched exactly as spelled here. Renaming "disableskinrsect" would stop
  // existing sections from loading into DisabledSkinRect.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyR<C>("downrect", &C::DownRect),
      KeyR<C>("disableskinrsect", &C::DisabledSkinRect),
      KeyI<C>("groupindex", &C::GroupIndex, -1),
  });
  return keys;
}

const TskElementKeys& TskDataSkinStdButton::Keys() const {
  using C = TskDataSkinStdButton;
  // The standard button extends the button object's table with a command word (default
  // "cmdefault") and four restore rectangles.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinButton::Keys(), {
      KeyE<C>("command", &C::Command, kCommandWords, "cmdefault"),
      KeyR<C>("restorerect", &C::RestoreRect),
      KeyR<C>("restoreactiverect", &C::RestoreActiveRect),
      KeyR<C>("restoredownrect", &C::RestoreDownRect),
      KeyR<C>("restoreinactiverect", &C::RestoreInactiveRect),
  });
  return keys;
}


const TskElementKeys& TskDataSkinMenuItem::Keys() const {
  using C = TskDataSkinMenuItem;
  // The menu item has two font colours beyond the base one, plus separate stretch flags for the
  // item and the divider.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("itemleftoffset", &C::ItemLeftOffset, 0),
      KeyI<C>("itemrightoffset", &C::ItemRightOffset, 0),
      KeyR<C>("dividerrect", &C::DividerRect),
      KeyI<C>("dividerleftoffset", &C::DividerLeftOffset, 0),
      KeyI<C>("dividerrightoffset", &C::DividerRightOffset, 0),
      KeyR<C>("textrect", &C::TextRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("unenabledfontcolor", &C::UnenabledFontColor, 0),
      KeyB<C>("stretcheffect", &C::StretchEffect),
      KeyB<C>("dividerstretcheffect", &C::DividerStretchEffect),
  });
  return keys;
}

const TskElementKeys& TskDataSkinMainMenuItem::Keys() const {
  using C = TskDataSkinMainMenuItem;
  // "unenabledfontColor" is read and written with exactly this spelling, including the capital C.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyI<C>("itemleftoffset", &C::ItemLeftOffset, 0),
      KeyI<C>("itemrightoffset", &C::ItemRightOffset, 0),
      KeyR<C>("downrect", &C::DownRect),
      KeyR<C>("textrect", &C::TextRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyI<C>("downfontcolor", &C::DownFontColor, 0),
      KeyI<C>("unenabledfontColor", &C::UnenabledFontColor, 0),
      KeyB<C>("stretcheffect", &C::StretchEffect),
  });
  return keys;
}


const TskElementKeys& TskDataSkinCaption::Keys() const {
  using C = TskDataSkinCaption;
  // The caption carries shadow and light colours for both normal and active states, along with
  // frame rectangles and offsets.
  static const TskElementKeys keys = WithBaseKeys(TskDataSkinObject::Keys(), {
      KeyB<C>("defaultcaption", &C::DefaultCaption),
      KeyR<C>("textrect", &C::TextRect),
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyA<C>("alignment", &C::Alignment),
      KeyB<C>("shadow", &C::Shadow),
      KeyI<C>("shadowcolor", &C::ShadowColor, 0),
      KeyB<C>("light", &C::Light),
      KeyI<C>("lightcolor", &C::LightColor, 0),
      KeyI<C>("activelightcolor", &C::ActiveLightColor, 0),
      KeyI<C>("activeshadowcolor", &C::ActiveShadowColor, 0),
      KeyR<C>("framerect", &C::FrameRect),
      KeyR<C>("activeframerect", &C::ActiveFrameRect),
      KeyR<C>("frametextrect", &C::FrameTextRect),
      KeyI<C>("frameleftoffset", &C::FrameLeftOffset, 0),
      KeyI<C>("framerightoffset", &C::FrameRightOffset, 0),
  });
  return keys;
}

// ---------------------------------------------------------------- kinds

namespace {
// Each factory allocates with new and hands ownership of the result to the caller of
// CreateSkinControl/CreateSkinObject.
template <class T>
TObject* MakeElement(const AnsiString& idName) { return new T(idName); }

// One row of a kind table: the word matched against the requested kind, and the factory that
// builds the element for it.
struct KindEntry {
  const char* Kind;
  TObject* (*Make)(const AnsiString&);
};

const std::vector<KindEntry>& ControlKinds() {
  // The table is built once, on first use. Its row order is the order SkinControlKinds reports,
  // and a repeated word would make later rows unreachable because Make returns on the first match.
  static const std::vector<KindEntry> kinds{
    {"bevel", &MakeElement<TskDataSkinBevel>},
    {"slider", &MakeElement<TskDataSkinSlider>},
    {"treeview", &MakeElement<TskDataSkinTreeView>},
    {"richedit", &MakeElement<TskDataSkinRichEdit>},
    {"listview", &MakeElement<TskDataSkinListView>},
    {"mainmenubar", &MakeElement<TskDataSkinMainMenuBar>},
    {"tab", &MakeElement<TskDataSkinTabControl>},
    {"grid", &MakeElement<TskDataSkinGridControl>},
    {"animate", &MakeElement<TskDataSkinAnimateControl>},
    {"switch", &MakeElement<TskDataSkinSwitchControl>},
    {"framegauge", &MakeElement<TskDataSkinFrameGauge>},
    {"frameregulator", &MakeElement<TskDataSkinFrameRegulator>},
    {"controlbar", &MakeElement<TskDataSkinControlBar>},
    {"updown", &MakeElement<TskDataSkinUpDownControl>},
    {"combobox", &MakeElement<TskDataSkinComboBox>},
    {"listbox", &MakeElement<TskDataSkinListBox>},
    {"checklistbox", &MakeElement<TskDataSkinCheckListBox>},
    {"scrollbar", &MakeElement<TskDataSkinScrollBarControl>},
    {"spinedit", &MakeElement<TskDataSkinSpinEditControl>},
    {"edit", &MakeElement<TskDataSkinEditControl>},
    {"memo", &MakeElement<TskDataSkinMemoControl>},
    {"stdlabel", &MakeElement<TskDataSkinStdLabelControl>},
    {"label", &MakeElement<TskDataSkinLabelControl>},
    {"bitlabel", &MakeElement<TskDataSkinBitLabelControl>},
    {"trackbar", &MakeElement<TskDataSkinTrackBarControl>},
    {"splitter", &MakeElement<TskDataSkinSplitterControl>},
    {"gauge", &MakeElement<TskDataSkinGaugeControl>},
    {"button", &MakeElement<TskDataSkinButtonControl>},
    {"menubutton", &MakeElement<TskDataSkinMenuButtonControl>},
    {"checkradio", &MakeElement<TskDataSkinCheckRadioControl>},
    {"scrollbox", &MakeElement<TskDataSkinScrollBoxControl>},
    {"panel", &MakeElement<TskDataSkinPanelControl>},
    {"expanel", &MakeElement<TskDataSkinExPanelControl>},

  };
  return kinds;
}

const std::vector<KindEntry>& ObjectKinds() {
  // Several words here (such as "button", "label" or "gauge") also appear in the control table.
  // Which table is searched decides which class is created.
  static const std::vector<KindEntry> kinds{
    {"userobject", &MakeElement<TskDataUserObject>},
    {"bitlabel", &MakeElement<TskDataSkinBitLabel>},
    {"animate", &MakeElement<TskDataSkinAnimate>},
    {"label", &MakeElement<TskDataSkinLabel>},
    {"switch", &MakeElement<TskDataSkinSwitch>},
    {"gauge", &MakeElement<TskDataSkinGauge>},
    {"frameregulator", &MakeElement<TskDataSkinFrameRegulatorObject>},
    {"framegauge", &MakeElement<TskDataSkinFrameGaugeObject>},
    {"trackbar", &MakeElement<TskDataSkinTrackBar>},
    {"button", &MakeElement<TskDataSkinButton>},
    {"stdbutton", &MakeElement<TskDataSkinStdButton>},
    {"mainmenubarbutton", &MakeElement<TskDataSkinMainMenuBarButton>},
    {"menuitem", &MakeElement<TskDataSkinMenuItem>},
    {"mainmenuitem", &MakeElement<TskDataSkinMainMenuItem>},
    {"mainmenubaritem", &MakeElement<TskDataSkinMainMenuBarItem>},
    {"caption", &MakeElement<TskDataSkinCaption>},
  };
  return kinds;
}

TObject* Make(const std::vector<KindEntry>& kinds, const AnsiString& kind, const AnsiString& idName) {
  // Rows are compared to the kind in table order, and the first exact match's factory builds the
  // element with idName.
  for (const KindEntry& k : kinds)
    if (kind == k.Kind) return k.Make(idName);
  // An unknown kind creates nothing and yields nullptr.
  return nullptr;
}
}  // namespace

TskDataSkinControl* CreateSkinControl(const AnsiString& kind, const AnsiString& idName) {
  // The cast relies on every ControlKinds factory building a TskDataSkinControl-derived object. A
  // nullptr from Make passes through unchanged.
  return static_cast<TskDataSkinControl*>(Make(ControlKinds(), kind, idName));
}

TskDataSkinObject* CreateSkinObject(const AnsiString& kind, const AnsiString& idName) {
  // Same as above for objects. The caller gets nullptr for an unknown kind and must delete any
  // element returned.
  return static_cast<TskDataSkinObject*>(Make(ObjectKinds(), kind, idName));
}

std::vector<AnsiString> SkinControlKinds() {
  // The result is a fresh copy of the table's words in table order. Callers cannot change the
  // table through it.
  std::vector<AnsiString> out;
  for (const KindEntry& k : ControlKinds()) out.push_back(k.Kind);
  return out;
}

std::vector<AnsiString> SkinObjectKinds() {
  // Object kind words, in ObjectKinds order, copied into a new vector.
  std::vector<AnsiString> out;
  for (const KindEntry& k : ObjectKinds()) out.push_back(k.Kind);
  return out;
}
