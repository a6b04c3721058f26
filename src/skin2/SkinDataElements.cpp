// The element classes of a skin: each reads and writes the keys of its
// section from a table (key, form, default, field).
#include <variant>

#include "skin2/SKUtils.h"
#include "skin2/SkinData.h"

AnsiString skDefaultFontName() { return rtl::WideToAnsi(u"宋体"); }

namespace {

// The words of an enumeration, in ordinal order; a word matching none reads
// as Other.
struct EnumWords {
  std::vector<const char*> Words;
  int Other;
};

const EnumWords kPlacementWords{{"fphorizontal", "fpvertical"}, 1};
const EnumWords kRegulatorKindWords{{"rkround", "rkhorizontal", "rkvertical"}, 2};
const EnumWords kGaugeKindWords{{"gkhorizontal", "gkvertical"}, 1};
const EnumWords kCommandWords{
    {"cmclose", "cmmaximize", "cmminimize", "cmsysmenu", "cmdefault", "cmrollup", "cmminimizetotray"}, 6};
const EnumWords kMorphWords{
    {"mkdefault", "mkgradient", "mkleftgradient", "mkrightgradient", "mkleftslide", "mkrightslide", "mkpush"}, 0};

// Every word is compared (exactly), so each value written reads back as
// itself; no match gives Other.
int WordToOrdinal(const EnumWords& w, const AnsiString& text) {
  for (size_t i = 0; i < w.Words.size(); ++i)
    if (text == w.Words[i]) return int(i);
  return w.Other;
}

AnsiString OrdinalToWord(const EnumWords& w, int v) {
  if (v >= 0 && size_t(v) < w.Words.size()) return w.Words[size_t(v)];
  return w.Words[size_t(w.Other)];
}

enum class Form { I, R, P, B, S, F, A, L, E };

template <class C>
struct KeyDef {
  const char* ReadKey;
  const char* WriteKey;
  Form Kind;
  std::variant<int C::*, RECT C::*, POINT C::*, bool C::*, AnsiString C::*, TFontStyles C::*, TAlignment C::*,
               TStringList* C::*>
      Field;
  int DefInt = 0;
  const char16_t* DefStr = u"";
  const EnumWords* Words = nullptr;
};
template <class C>
using KeyTable = std::vector<KeyDef<C>>;

template <class C>
KeyDef<C> KeyI(const char* k, int C::*f, int def) { return KeyDef<C>{k, k, Form::I, f, def}; }
template <class C>
KeyDef<C> KeyR(const char* k, RECT C::*f) { return KeyDef<C>{k, k, Form::R, f}; }
template <class C>
KeyDef<C> KeyP(const char* k, POINT C::*f) { return KeyDef<C>{k, k, Form::P, f}; }
template <class C>
KeyDef<C> KeyB(const char* k, bool C::*f) { return KeyDef<C>{k, k, Form::B, f}; }
template <class C>
KeyDef<C> KeyS(const char* readKey, const char* writeKey, AnsiString C::*f, const char16_t* def) {
  return KeyDef<C>{readKey, writeKey, Form::S, f, 0, def};
}
template <class C>
KeyDef<C> KeyF(const char* k, TFontStyles C::*f) { return KeyDef<C>{k, k, Form::F, f}; }
template <class C>
KeyDef<C> KeyA(const char* k, TAlignment C::*f) { return KeyDef<C>{k, k, Form::A, f}; }
template <class C>
KeyDef<C> KeyL(const char* k, TStringList* C::*f) { return KeyDef<C>{k, k, Form::L, f}; }
template <class C>
KeyDef<C> KeyE(const char* k, int C::*f, const EnumWords& words, const char* def) {
  return KeyDef<C>{k, k, Form::E, f, WordToOrdinal(words, def), u"", &words};
}

template <class C>
void LoadKeys(C* obj, TCustomIniFile* ini, const KeyTable<C>& keys) {
  const AnsiString& sec = obj->IDName;
  for (const KeyDef<C>& k : keys) {
    switch (k.Kind) {
      case Form::I: obj->*std::get<int C::*>(k.Field) = ini->ReadInteger(sec, k.ReadKey, k.DefInt); break;
      case Form::R: obj->*std::get<RECT C::*>(k.Field) = skutils::ReadRect(ini, sec, k.ReadKey); break;
      case Form::P: obj->*std::get<POINT C::*>(k.Field) = skutils::ReadPoint(ini, sec, k.ReadKey); break;
      case Form::B: obj->*std::get<bool C::*>(k.Field) = skutils::ReadBoolean(ini, sec, k.ReadKey); break;
      case Form::S:
        obj->*std::get<AnsiString C::*>(k.Field) = ini->ReadString(sec, k.ReadKey, rtl::WideToAnsi(k.DefStr));
        break;
      case Form::F: obj->*std::get<TFontStyles C::*>(k.Field) = skutils::ReadFontStyles(ini, sec, k.ReadKey); break;
      case Form::A: obj->*std::get<TAlignment C::*>(k.Field) = skutils::ReadAlignment(ini, sec, k.ReadKey); break;
      case Form::L: {
        TStringList* list = obj->*std::get<TStringList* C::*>(k.Field);
        list->Clear();
        skutils::ReadStrings(ini, sec, k.ReadKey, list);
        break;
      }
      case Form::E:
        obj->*std::get<int C::*>(k.Field) =
            WordToOrdinal(*k.Words, ini->ReadString(sec, k.ReadKey, OrdinalToWord(*k.Words, k.DefInt)));
        break;
    }
  }
}

template <class C>
void SaveKeys(C* obj, TCustomIniFile* ini, const KeyTable<C>& keys) {
  const AnsiString& sec = obj->IDName;
  for (const KeyDef<C>& k : keys) {
    switch (k.Kind) {
      case Form::I: ini->WriteInteger(sec, k.WriteKey, obj->*std::get<int C::*>(k.Field)); break;
      case Form::R: skutils::WriteRect(ini, sec, k.WriteKey, obj->*std::get<RECT C::*>(k.Field)); break;
      case Form::P: skutils::WritePoint(ini, sec, k.WriteKey, obj->*std::get<POINT C::*>(k.Field)); break;
      case Form::B: skutils::WriteBoolean(ini, sec, k.WriteKey, obj->*std::get<bool C::*>(k.Field)); break;
      case Form::S: ini->WriteString(sec, k.WriteKey, obj->*std::get<AnsiString C::*>(k.Field)); break;
      case Form::F: skutils::WriteFontStyles(ini, sec, k.WriteKey, obj->*std::get<TFontStyles C::*>(k.Field)); break;
      case Form::A: skutils::WriteAlignment(ini, sec, k.WriteKey, obj->*std::get<TAlignment C::*>(k.Field)); break;
      case Form::L: skutils::WriteStrings(ini, sec, k.WriteKey, obj->*std::get<TStringList* C::*>(k.Field)); break;
      case Form::E:
        ini->WriteString(sec, k.WriteKey, OrdinalToWord(*k.Words, obj->*std::get<int C::*>(k.Field)));
        break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- bases

TskDataSkinControl::TskDataSkinControl(const AnsiString& idName) : IDName(idName) {}

static const KeyTable<TskDataSkinControl>& kDataSkinControlKeys() {
  using C = TskDataSkinControl;
  static const KeyTable<C> keys{
      KeyI<C>("pictureindex", &C::PictureIndex, -1),
      KeyI<C>("maskpictureindex", &C::MaskPictureIndex, -1),
      KeyI<C>("cursorindex", &C::CursorIndex, -1),
      KeyR<C>("skinrect", &C::SkinRect),
  };
  return keys;
}

void TskDataSkinControl::LoadFromFile(TCustomIniFile* ini) { LoadKeys(this, ini, kDataSkinControlKeys()); }

void TskDataSkinControl::SaveToFile(TCustomIniFile* ini) {
  ini->EraseSection(IDName);
  SaveKeys(this, ini, kDataSkinControlKeys());
}

TskDataSkinObject::TskDataSkinObject(const AnsiString& idName) : IDName(idName) {}

static const KeyTable<TskDataSkinObject>& kDataSkinObjectKeys() {
  using C = TskDataSkinObject;
  static const KeyTable<C> keys{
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

void TskDataSkinObject::LoadFromFile(TCustomIniFile* ini) { LoadKeys(this, ini, kDataSkinObjectKeys()); }

void TskDataSkinObject::SaveToFile(TCustomIniFile* ini) {
  ini->EraseSection(IDName);
  SaveKeys(this, ini, kDataSkinObjectKeys());
}

// ---------------------------------------------------------------- element classes

TskDataSkinBevel::TskDataSkinBevel(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinBevel>& kDataSkinBevelKeys() {
  using C = TskDataSkinBevel;
  static const KeyTable<C> keys{
      KeyI<C>("lightcolor", &C::LightColor, 0),
      KeyI<C>("darkcolor", &C::DarkColor, 0),
  };
  return keys;
}
void TskDataSkinBevel::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinBevelKeys());
}
void TskDataSkinBevel::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinBevelKeys());
}

TskDataSkinSlider::TskDataSkinSlider(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinSlider>& kDataSkinSliderKeys() {
  using C = TskDataSkinSlider;
  static const KeyTable<C> keys{
      KeyI<C>("bgcolor", &C::BGColor, 0),
      KeyR<C>("hrulerrect", &C::HRulerRect),
      KeyR<C>("hthumbrect", &C::HThumbRect),
      KeyR<C>("vrulerrect", &C::VRulerRect),
      KeyR<C>("vthumbrect", &C::VThumbRect),
      KeyI<C>("edgesize", &C::EdgeSize, 0),
      KeyI<C>("pointscolor", &C::PointsColor, 0),
  };
  return keys;
}
void TskDataSkinSlider::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinSliderKeys());
}
void TskDataSkinSlider::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinSliderKeys());
}

TskDataSkinTreeView::TskDataSkinTreeView(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinTreeView>& kDataSkinTreeViewKeys() {
  using C = TskDataSkinTreeView;
  static const KeyTable<C> keys{
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  };
  return keys;
}
void TskDataSkinTreeView::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinTreeViewKeys());
}
void TskDataSkinTreeView::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinTreeViewKeys());
}

TskDataSkinRichEdit::TskDataSkinRichEdit(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinRichEdit>& kDataSkinRichEditKeys() {
  using C = TskDataSkinRichEdit;
  static const KeyTable<C> keys{
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  };
  return keys;
}
void TskDataSkinRichEdit::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinRichEditKeys());
}
void TskDataSkinRichEdit::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinRichEditKeys());
}

TskDataSkinListView::TskDataSkinListView(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinListView>& kDataSkinListViewKeys() {
  using C = TskDataSkinListView;
  static const KeyTable<C> keys{
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("bgcolor", &C::BGColor, 0),
  };
  return keys;
}
void TskDataSkinListView::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinListViewKeys());
}
void TskDataSkinListView::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinListViewKeys());
}

TskDataSkinMainMenuBar::TskDataSkinMainMenuBar(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinMainMenuBar>& kDataSkinMainMenuBarKeys() {
  using C = TskDataSkinMainMenuBar;
  static const KeyTable<C> keys{
      KeyR<C>("itemsrect", &C::ItemsRect),
      KeyS<C>("menubaritem", "menubaritem", &C::MenuBarItem, u""),
      KeyS<C>("closebutton", "closebutton", &C::CloseButton, u""),
      KeyS<C>("minbutton", "minbutton", &C::MinButton, u""),
      KeyS<C>("maxbutton", "maxbutton", &C::MaxButton, u""),
      KeyS<C>("sysmenubutton", "sysmenubutton", &C::SysMenuButton, u""),
      KeyI<C>("trackmarkcolor", &C::TrackMarkColor, 0),
      KeyI<C>("trackmarkactivecolor", &C::TrackMarkActiveColor, 0),
  };
  return keys;
}
void TskDataSkinMainMenuBar::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinMainMenuBarKeys());
}
void TskDataSkinMainMenuBar::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinMainMenuBarKeys());
}

TskDataSkinTabControl::TskDataSkinTabControl(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinTabControl>& kDataSkinTabControlKeys() {
  using C = TskDataSkinTabControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinTabControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinTabControlKeys());
}
void TskDataSkinTabControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinTabControlKeys());
}

TskDataSkinGridControl::TskDataSkinGridControl(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinGridControl>& kDataSkinGridControlKeys() {
  using C = TskDataSkinGridControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinGridControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinGridControlKeys());
}
void TskDataSkinGridControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinGridControlKeys());
}

TskDataSkinFrameControl::TskDataSkinFrameControl(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinFrameControl>& kDataSkinFrameControlKeys() {
  using C = TskDataSkinFrameControl;
  static const KeyTable<C> keys{
      KeyI<C>("framescount", &C::FramesCount, 1),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
  };
  return keys;
}
void TskDataSkinFrameControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinFrameControlKeys());
  if (FramesCount < 1) FramesCount = 1;
}
void TskDataSkinFrameControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinFrameControlKeys());
}

TskDataSkinAnimateControl::TskDataSkinAnimateControl(const AnsiString& idName) : TskDataSkinFrameControl(idName) {}

TskDataSkinSwitchControl::TskDataSkinSwitchControl(const AnsiString& idName) : TskDataSkinFrameControl(idName) {}

TskDataSkinFrameGauge::TskDataSkinFrameGauge(const AnsiString& idName) : TskDataSkinFrameControl(idName) {}

TskDataSkinFrameRegulator::TskDataSkinFrameRegulator(const AnsiString& idName) : TskDataSkinFrameControl(idName) {}
static const KeyTable<TskDataSkinFrameRegulator>& kDataSkinFrameRegulatorKeys() {
  using C = TskDataSkinFrameRegulator;
  static const KeyTable<C> keys{
      KeyE<C>("kind", &C::Kind, kRegulatorKindWords, "rkround"),
  };
  return keys;
}
void TskDataSkinFrameRegulator::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinFrameControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinFrameRegulatorKeys());
}
void TskDataSkinFrameRegulator::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinFrameControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinFrameRegulatorKeys());
}

TskDataSkinCustomControl::TskDataSkinCustomControl(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinCustomControl>& kDataSkinCustomControlKeys() {
  using C = TskDataSkinCustomControl;
  static const KeyTable<C> keys{
      KeyP<C>("lefttoppoint", &C::LeftTopPoint),
      KeyP<C>("righttoppoint", &C::RightTopPoint),
      KeyP<C>("leftbottompoint", &C::LeftBottomPoint),
      KeyP<C>("rightbottompoint", &C::RightBottomPoint),
      KeyR<C>("clientrect", &C::ClientRect),
      KeyB<C>("stretcheffect", &C::StretchEffect),
  };
  return keys;
}
void TskDataSkinCustomControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinCustomControlKeys());
}
void TskDataSkinCustomControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinCustomControlKeys());
}

TskDataSkinControlBar::TskDataSkinControlBar(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinControlBar>& kDataSkinControlBarKeys() {
  using C = TskDataSkinControlBar;
  static const KeyTable<C> keys{
      KeyR<C>("itemrect", &C::ItemRect),
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
  };
  return keys;
}
void TskDataSkinControlBar::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinControlBarKeys());
}
void TskDataSkinControlBar::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinControlBarKeys());
}

TskDataSkinUpDownControl::TskDataSkinUpDownControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinUpDownControl>& kDataSkinUpDownControlKeys() {
  using C = TskDataSkinUpDownControl;
  static const KeyTable<C> keys{
      KeyR<C>("upbuttonrect", &C::UpButtonRect),
      KeyR<C>("activeupbuttonrect", &C::ActiveUpButtonRect),
      KeyR<C>("downupbuttonrect", &C::DownUpButtonRect),
      KeyR<C>("downbuttonrect", &C::DownButtonRect),
      KeyR<C>("activedownbuttonrect", &C::ActiveDownButtonRect),
      KeyR<C>("downdownbuttonrect", &C::DownDownButtonRect),
  };
  return keys;
}
// An up-down control has no frame of its own: corners and client area stay empty.
static void ClearFrame(TskDataSkinUpDownControl* c) {
  c->LeftTopPoint = c->RightTopPoint = c->LeftBottomPoint = c->RightBottomPoint = POINT{0, 0};
  c->ClientRect = RECT{0, 0, 0, 0};
}
void TskDataSkinUpDownControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinUpDownControlKeys());
  ClearFrame(this);
}
void TskDataSkinUpDownControl::SaveToFile(TCustomIniFile* ini) {
  ClearFrame(this);
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinUpDownControlKeys());
}

TskDataSkinComboBox::TskDataSkinComboBox(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinComboBox>& kDataSkinComboBoxKeys() {
  using C = TskDataSkinComboBox;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinComboBox::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinComboBoxKeys());
}
void TskDataSkinComboBox::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinComboBoxKeys());
}

TskDataSkinListBox::TskDataSkinListBox(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinListBox>& kDataSkinListBoxKeys() {
  using C = TskDataSkinListBox;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinListBox::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinListBoxKeys());
}
void TskDataSkinListBox::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinListBoxKeys());
}

TskDataSkinCheckListBox::TskDataSkinCheckListBox(const AnsiString& idName) : TskDataSkinListBox(idName) {}
static const KeyTable<TskDataSkinCheckListBox>& kDataSkinCheckListBoxKeys() {
  using C = TskDataSkinCheckListBox;
  static const KeyTable<C> keys{
      KeyR<C>("checkimagerect", &C::CheckImageRect),
      KeyR<C>("itemcheckrect", &C::ItemCheckRect),
      KeyR<C>("uncheckimagerect", &C::UnCheckImageRect),
  };
  return keys;
}
void TskDataSkinCheckListBox::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinListBox::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinCheckListBoxKeys());
}
void TskDataSkinCheckListBox::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinListBox::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinCheckListBoxKeys());
}

TskDataSkinScrollBarControl::TskDataSkinScrollBarControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinScrollBarControl>& kDataSkinScrollBarControlKeys() {
  using C = TskDataSkinScrollBarControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinScrollBarControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinScrollBarControlKeys());
}
void TskDataSkinScrollBarControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinScrollBarControlKeys());
}

TskDataSkinSpinEditControl::TskDataSkinSpinEditControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinSpinEditControl>& kDataSkinSpinEditControlKeys() {
  using C = TskDataSkinSpinEditControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinSpinEditControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinSpinEditControlKeys());
}
void TskDataSkinSpinEditControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinSpinEditControlKeys());
}

TskDataSkinEditControl::TskDataSkinEditControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinEditControl>& kDataSkinEditControlKeys() {
  using C = TskDataSkinEditControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinEditControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinEditControlKeys());
}
void TskDataSkinEditControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinEditControlKeys());
}

TskDataSkinMemoControl::TskDataSkinMemoControl(const AnsiString& idName) : TskDataSkinEditControl(idName) {}
static const KeyTable<TskDataSkinMemoControl>& kDataSkinMemoControlKeys() {
  using C = TskDataSkinMemoControl;
  static const KeyTable<C> keys{
      KeyI<C>("bgcolor", &C::BGColor, 0),
      KeyI<C>("activebgcolor", &C::ActiveBGColor, 0),
  };
  return keys;
}
void TskDataSkinMemoControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinEditControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinMemoControlKeys());
}
void TskDataSkinMemoControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinEditControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinMemoControlKeys());
}

TskDataSkinStdLabelControl::TskDataSkinStdLabelControl(const AnsiString& idName) : TskDataSkinControl(idName) {}
static const KeyTable<TskDataSkinStdLabelControl>& kDataSkinStdLabelControlKeys() {
  using C = TskDataSkinStdLabelControl;
  static const KeyTable<C> keys{
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 16711680),
  };
  return keys;
}
void TskDataSkinStdLabelControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinStdLabelControlKeys());
}
void TskDataSkinStdLabelControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinStdLabelControlKeys());
}

TskDataSkinLabelControl::TskDataSkinLabelControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinLabelControl>& kDataSkinLabelControlKeys() {
  using C = TskDataSkinLabelControl;
  static const KeyTable<C> keys{
      KeyS<C>("fontname", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
  };
  return keys;
}
void TskDataSkinLabelControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinLabelControlKeys());
}
void TskDataSkinLabelControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinLabelControlKeys());
}

TskDataSkinBitLabelControl::TskDataSkinBitLabelControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
TskDataSkinBitLabelControl::~TskDataSkinBitLabelControl() { delete Symbols; }
static const KeyTable<TskDataSkinBitLabelControl>& kDataSkinBitLabelControlKeys() {
  using C = TskDataSkinBitLabelControl;
  static const KeyTable<C> keys{
      KeyR<C>("skintextrect", &C::SkinTextRect),
      KeyI<C>("symbolwidth", &C::SymbolWidth, 0),
      KeyI<C>("symbolheight", &C::SymbolHeight, 0),
      KeyL<C>("symbols", &C::Symbols),
  };
  return keys;
}
void TskDataSkinBitLabelControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinBitLabelControlKeys());
}
void TskDataSkinBitLabelControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinBitLabelControlKeys());
}

TskDataSkinTrackBarControl::TskDataSkinTrackBarControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinTrackBarControl>& kDataSkinTrackBarControlKeys() {
  using C = TskDataSkinTrackBarControl;
  static const KeyTable<C> keys{
      KeyR<C>("trackarea", &C::TrackArea),
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyB<C>("vertical", &C::Vertical),
      KeyB<C>("buttontransparent", &C::ButtonTransparent),
      KeyI<C>("buttontransparentcolor", &C::ButtonTransparentColor, 0),
  };
  return keys;
}
void TskDataSkinTrackBarControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinTrackBarControlKeys());
}
void TskDataSkinTrackBarControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinTrackBarControlKeys());
}

TskDataSkinSplitterControl::TskDataSkinSplitterControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}

TskDataSkinGaugeControl::TskDataSkinGaugeControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinGaugeControl>& kDataSkinGaugeControlKeys() {
  using C = TskDataSkinGaugeControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinGaugeControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinGaugeControlKeys());
}
void TskDataSkinGaugeControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinGaugeControlKeys());
}

TskDataSkinButtonControl::TskDataSkinButtonControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinButtonControl>& kDataSkinButtonControlKeys() {
  using C = TskDataSkinButtonControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinButtonControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinButtonControlKeys());
}
void TskDataSkinButtonControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinButtonControlKeys());
}

TskDataSkinMenuButtonControl::TskDataSkinMenuButtonControl(const AnsiString& idName) : TskDataSkinButtonControl(idName) {}
static const KeyTable<TskDataSkinMenuButtonControl>& kDataSkinMenuButtonControlKeys() {
  using C = TskDataSkinMenuButtonControl;
  static const KeyTable<C> keys{
      KeyR<C>("trackbuttonrect", &C::TrackButtonRect),
  };
  return keys;
}
void TskDataSkinMenuButtonControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinButtonControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinMenuButtonControlKeys());
}
void TskDataSkinMenuButtonControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinButtonControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinMenuButtonControlKeys());
}

TskDataSkinCheckRadioControl::TskDataSkinCheckRadioControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinCheckRadioControl>& kDataSkinCheckRadioControlKeys() {
  using C = TskDataSkinCheckRadioControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinCheckRadioControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinCheckRadioControlKeys());
}
void TskDataSkinCheckRadioControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinCheckRadioControlKeys());
}

TskDataSkinScrollBoxControl::TskDataSkinScrollBoxControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinScrollBoxControl>& kDataSkinScrollBoxControlKeys() {
  using C = TskDataSkinScrollBoxControl;
  static const KeyTable<C> keys{
      KeyI<C>("bgpictureindex", &C::BGPictureIndex, -1),
  };
  return keys;
}
void TskDataSkinScrollBoxControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinScrollBoxControlKeys());
}
void TskDataSkinScrollBoxControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinScrollBoxControlKeys());
}

TskDataSkinPanelControl::TskDataSkinPanelControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinPanelControl>& kDataSkinPanelControlKeys() {
  using C = TskDataSkinPanelControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinPanelControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinPanelControlKeys());
}
void TskDataSkinPanelControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinPanelControlKeys());
}

TskDataSkinExPanelControl::TskDataSkinExPanelControl(const AnsiString& idName) : TskDataSkinCustomControl(idName) {}
static const KeyTable<TskDataSkinExPanelControl>& kDataSkinExPanelControlKeys() {
  using C = TskDataSkinExPanelControl;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinExPanelControl::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinExPanelControlKeys());
}
void TskDataSkinExPanelControl::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinCustomControl::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinExPanelControlKeys());
}

TskDataUserObject::TskDataUserObject(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataUserObject>& kDataUserObjectKeys() {
  using C = TskDataUserObject;
  static const KeyTable<C> keys{
      KeyB<C>("rollup", &C::RollUp),
      KeyR<C>("skinrect", &C::SkinRect),
      KeyI<C>("cursorindex", &C::CursorIndex, -1),
  };
  return keys;
}
void TskDataUserObject::LoadFromFile(TCustomIniFile* ini) { LoadKeys(this, ini, kDataUserObjectKeys()); }
void TskDataUserObject::SaveToFile(TCustomIniFile* ini) {
  ini->EraseSection(IDName);
  SaveKeys(this, ini, kDataUserObjectKeys());
}

TskDataSkinBitLabel::TskDataSkinBitLabel(const AnsiString& idName) : TskDataSkinObject(idName) {}
TskDataSkinBitLabel::~TskDataSkinBitLabel() { delete Symbols; }
static const KeyTable<TskDataSkinBitLabel>& kDataSkinBitLabelKeys() {
  using C = TskDataSkinBitLabel;
  static const KeyTable<C> keys{
      KeyS<C>("textvalue", "textvalue", &C::TextValue, u""),
      KeyI<C>("symbolwidth", &C::SymbolWidth, 0),
      KeyI<C>("symbolheight", &C::SymbolHeight, 0),
      KeyL<C>("symbols", &C::Symbols),
      KeyB<C>("transparent", &C::Transparent),
      KeyI<C>("transparentcolor", &C::TransparentColor, 16711935),
  };
  return keys;
}
void TskDataSkinBitLabel::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinBitLabelKeys());
}
void TskDataSkinBitLabel::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinBitLabelKeys());
}

TskDataSkinAnimate::TskDataSkinAnimate(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinAnimate>& kDataSkinAnimateKeys() {
  using C = TskDataSkinAnimate;
  static const KeyTable<C> keys{
      KeyI<C>("countframes", &C::CountFrames, 1),
      KeyB<C>("cycle", &C::Cycle),
      KeyB<C>("buttonstyle", &C::ButtonStyle),
      KeyI<C>("timerinterval", &C::TimerInterval, 50),
      KeyE<C>("command", &C::Command, kCommandWords, "cmdefault"),
      KeyR<C>("downskinrect", &C::DownSkinRect),
  };
  return keys;
}
void TskDataSkinAnimate::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinAnimateKeys());
}
void TskDataSkinAnimate::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinAnimateKeys());
}

TskDataSkinLabel::TskDataSkinLabel(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinLabel>& kDataSkinLabelKeys() {
  using C = TskDataSkinLabel;
  static const KeyTable<C> keys{
      KeyS<C>("fontName", "fontname", &C::FontName, u"宋体"),
      KeyI<C>("fontheight", &C::FontHeight, 14),
      KeyF<C>("fontstyle", &C::FontStyle),
      KeyI<C>("fontcolor", &C::FontColor, 0),
      KeyI<C>("activefontcolor", &C::ActiveFontColor, 0),
      KeyA<C>("alignment", &C::Alignment),
      KeyS<C>("textvalue", "textvalue", &C::TextValue, u""),
  };
  return keys;
}
void TskDataSkinLabel::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinLabelKeys());
}
void TskDataSkinLabel::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinLabelKeys());
}

TskDataSkinSwitch::TskDataSkinSwitch(const AnsiString& idName) : TskDataSkinObject(idName) {}

TskDataSkinGauge::TskDataSkinGauge(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinGauge>& kDataSkinGaugeKeys() {
  using C = TskDataSkinGauge;
  static const KeyTable<C> keys{
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyE<C>("kind", &C::Kind, kGaugeKindWords, "gkhorizontal"),
  };
  return keys;
}
void TskDataSkinGauge::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinGaugeKeys());
}
void TskDataSkinGauge::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinGaugeKeys());
}

TskDataSkinFrameRegulatorObject::TskDataSkinFrameRegulatorObject(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinFrameRegulatorObject>& kDataSkinFrameRegulatorObjectKeys() {
  using C = TskDataSkinFrameRegulatorObject;
  static const KeyTable<C> keys{
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyI<C>("countframes", &C::CountFrames, 0),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
      KeyE<C>("kind", &C::Kind, kRegulatorKindWords, "rkround"),
  };
  return keys;
}
void TskDataSkinFrameRegulatorObject::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinFrameRegulatorObjectKeys());
}
void TskDataSkinFrameRegulatorObject::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinFrameRegulatorObjectKeys());
}

TskDataSkinFrameGaugeObject::TskDataSkinFrameGaugeObject(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinFrameGaugeObject>& kDataSkinFrameGaugeObjectKeys() {
  using C = TskDataSkinFrameGaugeObject;
  static const KeyTable<C> keys{
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyI<C>("countframes", &C::CountFrames, 0),
      KeyE<C>("framesplacement", &C::FramesPlacement, kPlacementWords, "fphorizontal"),
  };
  return keys;
}
void TskDataSkinFrameGaugeObject::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinFrameGaugeObjectKeys());
}
void TskDataSkinFrameGaugeObject::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinFrameGaugeObjectKeys());
}

TskDataSkinTrackBar::TskDataSkinTrackBar(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinTrackBar>& kDataSkinTrackBarKeys() {
  using C = TskDataSkinTrackBar;
  static const KeyTable<C> keys{
      KeyR<C>("buttonrect", &C::ButtonRect),
      KeyR<C>("activebuttonrect", &C::ActiveButtonRect),
      KeyP<C>("beginpoint", &C::BeginPoint),
      KeyP<C>("endpoint", &C::EndPoint),
      KeyI<C>("minvalue", &C::MinValue, 0),
      KeyI<C>("maxvalue", &C::MaxValue, 0),
      KeyB<C>("mousedownchangevalue", &C::MouseDownChangeValue),
      KeyB<C>("buttontransparent", &C::ButtonTransparent),
      KeyI<C>("buttontransparentcolor", &C::ButtonTransparentColor, 0),
  };
  return keys;
}
void TskDataSkinTrackBar::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinTrackBarKeys());
}
void TskDataSkinTrackBar::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinTrackBarKeys());
}

TskDataSkinButton::TskDataSkinButton(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinButton>& kDataSkinButtonKeys() {
  using C = TskDataSkinButton;
  static const KeyTable<C> keys{
      KeyR<C>("downrect", &C::DownRect),
      KeyR<C>("disableskinrsect", &C::DisabledSkinRect),
      KeyI<C>("groupindex", &C::GroupIndex, -1),
  };
  return keys;
}
void TskDataSkinButton::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinButtonKeys());
}
void TskDataSkinButton::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinButtonKeys());
}

TskDataSkinStdButton::TskDataSkinStdButton(const AnsiString& idName) : TskDataSkinButton(idName) {}
static const KeyTable<TskDataSkinStdButton>& kDataSkinStdButtonKeys() {
  using C = TskDataSkinStdButton;
  static const KeyTable<C> keys{
      KeyE<C>("command", &C::Command, kCommandWords, "cmdefault"),
      KeyR<C>("restorerect", &C::RestoreRect),
      KeyR<C>("restoreactiverect", &C::RestoreActiveRect),
      KeyR<C>("restoredownrect", &C::RestoreDownRect),
      KeyR<C>("restoreinactiverect", &C::RestoreInactiveRect),
  };
  return keys;
}
void TskDataSkinStdButton::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinButton::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinStdButtonKeys());
}
void TskDataSkinStdButton::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinButton::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinStdButtonKeys());
}

TskDataSkinMainMenuBarButton::TskDataSkinMainMenuBarButton(const AnsiString& idName) : TskDataSkinStdButton(idName) {}

TskDataSkinMenuItem::TskDataSkinMenuItem(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinMenuItem>& kDataSkinMenuItemKeys() {
  using C = TskDataSkinMenuItem;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinMenuItem::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinMenuItemKeys());
}
void TskDataSkinMenuItem::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinMenuItemKeys());
}

TskDataSkinMainMenuItem::TskDataSkinMainMenuItem(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinMainMenuItem>& kDataSkinMainMenuItemKeys() {
  using C = TskDataSkinMainMenuItem;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinMainMenuItem::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinMainMenuItemKeys());
}
void TskDataSkinMainMenuItem::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinMainMenuItemKeys());
}

TskDataSkinMainMenuBarItem::TskDataSkinMainMenuBarItem(const AnsiString& idName) : TskDataSkinMainMenuItem(idName) {}

TskDataSkinCaption::TskDataSkinCaption(const AnsiString& idName) : TskDataSkinObject(idName) {}
static const KeyTable<TskDataSkinCaption>& kDataSkinCaptionKeys() {
  using C = TskDataSkinCaption;
  static const KeyTable<C> keys{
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
  };
  return keys;
}
void TskDataSkinCaption::LoadFromFile(TCustomIniFile* ini) {
  TskDataSkinObject::LoadFromFile(ini);
  LoadKeys(this, ini, kDataSkinCaptionKeys());
}
void TskDataSkinCaption::SaveToFile(TCustomIniFile* ini) {
  TskDataSkinObject::SaveToFile(ini);
  SaveKeys(this, ini, kDataSkinCaptionKeys());
}

// ---------------------------------------------------------------- kinds

namespace {
template <class T>
TObject* MakeElement(const AnsiString& idName) { return new T(idName); }

struct KindEntry {
  const char* Kind;
  TObject* (*Make)(const AnsiString&);
};

const std::vector<KindEntry>& ControlKinds() {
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
  for (const KindEntry& k : kinds)
    if (kind == k.Kind) return k.Make(idName);
  return nullptr;
}
}  // namespace

TskDataSkinControl* CreateSkinControl(const AnsiString& kind, const AnsiString& idName) {
  return static_cast<TskDataSkinControl*>(Make(ControlKinds(), kind, idName));
}

TskDataSkinObject* CreateSkinObject(const AnsiString& kind, const AnsiString& idName) {
  return static_cast<TskDataSkinObject*>(Make(ObjectKinds(), kind, idName));
}

std::vector<AnsiString> SkinControlKinds() {
  std::vector<AnsiString> out;
  for (const KindEntry& k : ControlKinds()) out.push_back(k.Kind);
  return out;
}

std::vector<AnsiString> SkinObjectKinds() {
  std::vector<AnsiString> out;
  for (const KindEntry& k : ObjectKinds()) out.push_back(k.Kind);
  return out;
}
