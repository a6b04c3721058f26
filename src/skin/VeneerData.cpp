/*
 * TSkinData holds one skin model and keeps it in step with the skin manager. The skin's archive
 * bytes live in stored_, filled from SkinFile or from the streamed SkinStream property.
 * LoadSkinFromStream opens that archive and loads its ini, and ReadSections then rebuilds the
 * borders, colours, caption buttons, button and title data and the named image objects. Images
 * decoded during one load are shared through decoded_. SetActive, Reapply and Loaded pass commands
 * to the skin manager so that windows are skinned, reskinned or restored. The file also holds the
 * colour parser, the text helpers for painters and the built-in list of other vendors' control
 * classes.
 */
#include "skin/VeneerData.h"

#include "skin/SkinManage.h"

#include "classlib/Forms.h"

#include <algorithm>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "skin/ImgUtil.h"
#include "skin/VeneerForm.h"
#include "skin/SkinReader.h"
#include "skin/VeneerIni.h"
#include "skin/ProgramSkin.h"

// ---------------------------------------------------------------- skin objects

TDataSkinObject::TDataSkinObject() : Map(new TBitmap) {}
// Each skin object owns its bitmaps: they are made in the constructor and freed in the destructor.
TDataSkinObject::~TDataSkinObject() { delete Map; }
TDataSkinBorder::TDataSkinBorder() : Map2(new TBitmap) {}
TDataSkinBorder::~TDataSkinBorder() { delete Map2; }
TDataSkinButton::TDataSkinButton() : CheckMap(new TBitmap), RadioMap(new TBitmap) {}
TDataSkinButton::~TDataSkinButton() {
  delete CheckMap;
  delete RadioMap;
}

// Reads up to three runs of decimal digits in order as red, green and blue, and skips any other
// character, a minus sign included. Each channel is capped at 255 digit by digit, and channels
// with no digits stay 0. For example, "12, 34, 56" gives RGB(12,34,56), "300 5" gives RGB(255,5,0)
// and "-7" gives RGB(7,0,0).
COLORREF ParseSkinColour(const AnsiString& Text) {
  int channel[3] = {0, 0, 0};
  int n = 0;
  size_t i = 0;
  while (i < Text.size() && n < 3) {
    if (Text[i] < '0' || Text[i] > '9') {
      ++i;
      continue;
    }
    int v = 0;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') {
      v = std::min(255, v * 10 + (Text[i] - '0'));
      ++i;
    }
    channel[n++] = v;
  }
  return RGB(channel[0], channel[1], channel[2]);
}

// ---------------------------------------------------------------- text for the painters

bool SkinWideText = !(GetVersion() & 0x80000000u);

// Text is converted with the skin manager's code page when one exists, otherwise with the system
// ANSI code page.
static UINT SkinCodePage() {
  TSkinManage* m = SkinManager();
  return m ? m->CodePage : rtl::GetACP();
}

WideString SkinAnsiToWide(const AnsiString& Text) { return rtl::AnsiToWide(Text, SkinCodePage()); }

int SkinDrawText(HDC DC, const WideString& Text, RECT& Rect, UINT Flags) {
  // The wide path passes the length explicitly. The ANSI path converts with the same code page as
  // SkinAnsiToWide and passes -1, so DrawTextA measures up to the terminator.
  if (SkinWideText) return DrawTextW(DC, reinterpret_cast<LPCWSTR>(Text.c_str()), int(Text.size()), &Rect, Flags);
  AnsiString a = rtl::WideToAnsi(Text, SkinCodePage());
  return DrawTextA(DC, a.c_str(), -1, &Rect, Flags);
}

// ---------------------------------------------------------------- other vendors' controls

namespace {

struct Skin3rdGroup {
  const char* kind;
  std::vector<const char*> classes;
};

// Each group maps a painter kind to the class names drawn with it. The constructor turns every
// class into one "Class=kind" line of Skin3rd, so a name listed twice gives two identical lines.
const std::vector<Skin3rdGroup>& DefaultSkin3rd() {
  static const std::vector<Skin3rdGroup> groups = {
      {"scrollbar", {"TCategoryButtons", "TVirtualStringTree", "TVirtualDrawTree", "TAdvPanelGroup", "THTMLViewer",
                     "TDBCtrlGrid", "TImageEnMView", "TImageEnView", "TAdvMemo", "TDBAdvMemo"}},
      {"pngspeedbutton", {"TPngSpeedbutton"}},
      {"pngbitbtn", {"TPngBitBtn"}},
      {"Panel", {"TTBXDockablePanel", "TControlBar", "TTBDock", "TTBToolbar", "TLMDGROUPBOX", "TLMDSIMPLEPANEL",
                 "TLMDDBCalendar", "TLMDButtonPanel", "TLMDLMDCalculator", "TLMDHeaderPanel", "TLMDTechnicalLine",
                 "TLMDLMDClock"}},
      {"combobox", {"TComboboxex", "TcxDBLookupComboBox", "TcxDBComboBox", "TcxDBDateEdit", "TcxDBImageComboBox",
                    "TcxDBCalcEdit", "TcxDBBlobEdit", "TcxDBPopupEdit", "TcxDBFontNameComboBox",
                    "TcxDBShellComboBox", "TRxLookupEdit", "TRxDBLookupCombo", "TRzDateTimeEdit", "TRzColorEdit",
                    "TRzDateTimePicker", "TRzDBDateTimeEdit", "TRzDbColorEdit", "TRzDBDateTimePicker",
                    "TLMDListCombobox", "TLMDCheckListCombobox", "TLMDHeaderListCombobox", "TLMDImageCombobox",
                    "TLMDColorCombobox", "TLMDFontCombobox", "TLMDFontSizeCombobox", "TLMDFontSizeCombobox",
                    "TLMDPrinterCombobox", "TLMDDriveCombobox", "TLMDCalculatorComboBox",
                    "TLMDTrackBarComboBox", "TLMDCalendarComboBox", "TLMDTreeComboBox", "TWWTempKeyCombo"}},
      {"speedbutton", {"TRxSpeedButton", "TfrSpeedButton", "TfrTBButton"}},
      {"panel", {"TRzGroup", "TLMDCalculator", "TLMDTrackbar"}},
      {"button", {"TRzButton"}},
      {"bitbtn", {"TRzBitbtn", "TLMDButton", "TcxButton"}},
      {"menubtn", {"TRzMenuButton"}},
      {"CheckGroup", {"TRzCheckGroup", "TLMDCheckGroup", "TLMDDBCheckGroup"}},
      {"Radiogroup", {"TRzRadioGroup", "TRzDBRadioGroup"}},
      {"Edit", {"TRzButtonEdit", "TLMDEDIT", "TLMDMASKEDIT", "TLMDBROWSEEDIT", "TLMDEXTSPINEDIT", "TLMDCALENDAREDIT",
                "TLMDFILEOPENEDIT", "TLMDFILESAVEEDIT", "TLMDCOLOREDIT", "TLMDDBEDIT", "TLMDDBMASKEDIT",
                "TLMDDBEXTSPINEDIT", "TLMDDBSPINEDIT", "TLMDDBEDITDBLookup", "TLMDEDITDBLookup", "TWWDBEDIT",
                "TOVCPICTUREFIELD", "TOVCDBPICTUREFIELD", "TOVCSLIDEREDIT", "TOVCDBSLIDEREDIT", "TOVCSIMPLEFIELD",
                "TOVCDBSIMPLEFIELD", "TO32DBFLEXEDIT", "TOVCNUMERICFIELD", "TOVCDBNUMERICFIELD"}},
      {"Radiobutton", {"TRzDBRadioButton", "TLMDRadiobutton"}},
      {"Groupbox", {"TLMDGroupBox"}},
      {"Checkbox", {"TDBCheckboxEh", "TDBCheckboxEh", "TLMDCHECKBOX", "TLMDDBCHECKBOX"}},
      {"radiogroup", {"TLMDRADIOGROUP", "TLMDDBRADIOGROUP", "TWWRADIOGROUP", "TcxDBRadioGroup", "TcxRadioGroup"}},
      {"edit", {"TLMDCalculatorEdit"}},
      {"Combobox", {"TDBLookupCombobox", "TWWDBCombobox", "TWWDBLookupCombo", "TWWDBCombobox", "TWWKeyCombo",
                    "TWWDBDateTimePicker"}},
      {"groupbox", {"TcxGroupbox"}},
  };
  return groups;
}

// The image-object sections read as they are, in reading order around the
// objects with extra keys.
const char* const kPlainBefore[] = {"Progress.Chunk", "GroupBoxEdge"};
// These section names are read in this order after the combo button, the sunken edge and its
// mirror. ExtraImages must be among them because the combo composition in ReadSections draws its
// glyph.
const char* const kAfterComboButton[] = {"ExtraImages", "Headerbar", "MenuItem", "MenuBackground", "Scrollbar",
                                         "HorzScroll", "VertScroll", "HorzScrollThumb", "VertScrollThumb",
                                         "Trackbar.ThumbHorz", "Trackbar.ThumbVert", "Trackbar.ThumbLeft",
                                         "Trackbar.ThumbRight", "Trackbar.ThumbUp", "Trackbar.ThumbDown"};

// One colour of the [Colours] section: the slot in colours_, the ini key, and the system colour
// used when the key is absent.
struct ColourKey {
  int slot;
  const char* key;
  TColor fallback;
};
const ColourKey kColourKeys[] = {
    {scWindowText, "WindowText", clWindowText},     {scTitleTextActive, "TitleTextActive", clCaptionText},
    {scTitleTextNoActive, "TitleTextNoActive", clInactiveCaptionText},
    {scButtonFace, "ButtonFace", clBtnFace},        {scButtonText, "ButtonText", clBtnText},
    {scButtonHilight, "ButtonHilight", clBtnHighlight}, {scButtonlight, "Buttonlight", clBtnHighlight},
    {scButtonShadow, "ButtonShadow", clBtnShadow},  {scButtonDkShadow, "ButtonDkShadow", cl3DDkShadow},
    {scHilightText, "HilightText", clHighlightText}, {scHilight, "Hilight", clHighlight},
    {scMenubar, "Menubar", clNone},                 {scMenuBarText, "MenuBarText", clMenuText},
    {scMenuText, "MenuText", clMenuText},           {scMenu, "Menu", clMenu},
    {scScrollbar, "Scrollbar", clScrollBar},
};

// Null objects, objects without a bitmap and empty bitmaps all count as unusable, so composition
// steps can test once.
bool ImageUsable(TDataSkinObject* o) { return o && o->Map && !o->Map->Empty(); }

// A copy of part of src (24-bit).
void CopyPart(TBitmap* src, const RECT& part, TBitmap* dest) {
  // An empty or inverted part, or an empty source, leaves dest at 0 x 0 instead of copying nothing
  // into a sized bitmap.
  dest->SetPixelFormat(pf24bit);
  int w = part.right - part.left, h = part.bottom - part.top;
  if (w <= 0 || h <= 0 || src->Empty()) {
    dest->SetSize(0, 0);
    return;
  }
  dest->SetSize(w, h);
  dest->Canvas()->CopyRect(RECT{0, 0, w, h}, src->Canvas(), part);
}

}  // namespace

// ---------------------------------------------------------------- the component

TSkinData::TSkinData(TComponent* AOwner)
    : TComponent(AOwner), skin3rd_(new TStringList), stored_(new TMemoryStream) {
  // Skin3rd starts with the built-in mapping; a streamed Skin3rd later replaces it through
  // SetSkin3rd.
  for (const auto& g : DefaultSkin3rd())
    for (const char* c : g.classes) skin3rd_->Add(AnsiString(c) + "=" + g.kind);
  left_ = std::make_unique<TDataSkinBorder>();
  right_ = std::make_unique<TDataSkinBorder>();
  top_ = std::make_unique<TDataSkinBorder>();
  bottom_ = std::make_unique<TDataSkinBorder>();
  buttons_ = std::make_unique<TDataSkinButton>();
  title_ = std::make_unique<TDataSkinTitle>();
  // The engine's built-in menu glyphs, four 16 x 16 images on white.
  menuGlyphs_ = new TImageList(nullptr);
  menuGlyphs_->SetWidth(16);
  menuGlyphs_->SetHeight(16);
  // An empty entry leaves the glyph list empty, so menu items with image indices 0 to 3 draw no
  // glyph.
  std::string_view glyphs = BuiltInSkinBitmap("ZORADUZIDE");
  if (!glyphs.empty()) {
    TBitmap strip;
    TMemoryStream m;
    m.WriteBuffer(glyphs.data(), int64_t(glyphs.size()));
    m.SetPosition(0);
    strip.LoadFromStream(&m);
    // White counts as transparent in the strip; AddMasked cuts it into 16-pixel-wide images.
    menuGlyphs_->AddMasked(&strip, clWhite);
  }
  smallIcon_ = new TBitmap;
  smallIcon_->SetPixelFormat(pf24bit);
  // Pixels of clSkinKey, which MakeSmallIcon paints around the icon, are drawn transparent.
  smallIcon_->SetTransparentColor(clSkinKey);
  captionFont_ = new TFont;
  ReadCaptionFont();
  maxWidth_ = GetSystemMetrics(61);
  maxHeight_ = GetSystemMetrics(62);
  hint_ = new THintWindow(nullptr);
}

// The manager is told first, so it no longer refers to this object while its members are freed.
TSkinData::~TSkinData() {
  if (TSkinManage* m = SkinManager()) m->UnregisterSkinData(this);
  delete menuGlyphs_;
  delete skin3rd_;
  delete stored_;
  delete smallIcon_;
  delete captionFont_;
  if (buttonFaceBrush_) DeleteObject(buttonFaceBrush_);
  delete hint_;
}

// The caption font follows the system's non-client metrics; if the query fails, the font keeps its
// previous value.
void TSkinData::ReadCaptionFont() {
  NONCLIENTMETRICSW m;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) return;
  if (HFONT f = CreateFontIndirectW(&m.lfCaptionFont)) {
    captionFont_->SetHandle(f);
    DeleteObject(f);
  }
}

// Renders the application's small icon at small-icon size over the key colour. The bitmap is left
// 0 x 0 when there is no application or no icon. When CopyImage fails, the original is drawn
// stretched, and only a copy made here is destroyed.
void TSkinData::MakeSmallIcon() {
  smallIcon_->SetSize(0, 0);
  if (!Application) return;
  HICON icon = HICON(SendMessageA(Application->Handle(), WM_GETICON, ICON_SMALL, 0));
  if (!icon) return;
  int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  HICON copy = HICON(CopyImage(icon, IMAGE_ICON, cx, cy, 0));
  smallIcon_->SetSize(cx, cy);
  TCanvas* c = smallIcon_->Canvas();
  c->Brush()->SetColor(clSkinKey);
  c->FillRect(RECT{0, 0, cx, cy});
  DrawIconEx(c->Handle(), 0, 0, copy ? copy : icon, cx, cy, 0, nullptr, DI_NORMAL);
  if (copy) DestroyIcon(copy);
}

void TSkinData::ShowHint(const AnsiString& Text, POINT Where) {
  // hintShown_ keeps HoverTick, which calls this on every tick inside the show window, from
  // activating the hint again. Empty texts, which CaptionHint gives for unknown actions, show
  // nothing.
  if (!Options.Contains(xoCaptionButtonHint) || hintShown_ || Text.empty()) return;
  // The text is measured with a 0x7FFF maximum width and the rectangle then moved so its top-left
  // corner is at Where.
  RECT r = hint_->CalcHintRect(0x7FFF, Text, nullptr);
  OffsetRect(&r, Where.x, Where.y);
  hint_->ActivateHint(r, Text);
  hintShown_ = true;
}

void TSkinData::HideHint() {
  // The window is only hidden, never freed, so the next ShowHint can reuse it; hintShown_ clears
  // even when no handle was made.
  if (hint_->HandleAllocated()) ShowWindow(hint_->Handle(), SW_HIDE);
  hintShown_ = false;
}

// An unchanged value returns at once. While designing or loading, only the flag is stored, and
// Loaded acts on it later.
void TSkinData::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  TSkinManage* m = SkinManager();
  if (!m) return;  // not loaded yet: Loaded starts skinning
  if (SkinFormtype == sfMainform || SkinFormtype == sfOnlyThisForm) {
    // A skin still being read, or one that failed to read, is not switched on; switching off
    // always goes through.
    if (Value && noSkin_) return;
    m->CommandData = this;
    m->SetCommand(Value ? 1 : 2, 250);
    if (Value && SkinFormtype == sfMainform) m->Active = true;
  }
}

void TSkinData::SetSkinFile(const AnsiString& Value) {
  skinFile_ = Value;
  if (ComponentState().Contains(csDesigning)) {
    noSkin_ = true;
    if (!Value.empty() && stored_->Size() > 0) stored_->Clear();
    return;
  }
  // A file that is missing or cannot be read leaves the skin in use, and
  // the windows skinned with it, as they are.
  WideString path = rtl::AnsiToWide(Value);
  if (Value.empty() || !rtl::FileExists(path)) return;
  // The previous archive bytes are kept so that a file that loads but fails to parse as a skin
  // archive puts them back. An exception while reading the file returns before stored_ is touched
  // by LoadSkinFromStream.
  std::string previous = stored_->Bytes();
  try {
    stored_->LoadFromFile(path);
  } catch (const Exception&) {
    return;
  }
  stored_->SetPosition(0);
  if (LoadSkinFromStream()) {
    Reapply();
    return;
  }
  stored_->Clear();
  stored_->WriteBuffer(previous.data(), int64_t(previous.size()));
  stored_->SetPosition(0);
}

// Registers with the manager even when inactive. Only an active skin with the manager's State not
// 0 asks for command 3, so windows are repainted with the new model.
void TSkinData::Reapply() {
  if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  TSkinManage* m = SkinManager();
  if (!m) return;
  m->RegisterSkinData(this);
  if (active_ && m->State != 0) {
    m->CommandData = this;
    m->SetCommand(3, 250);
  }
}

void TSkinData::DeclareProperties(TPropertyList& p) {
  // All of them are always stored: none carries a default.
  p.Prop("Active", &TSkinData::Active, &TSkinData::SetActive);
  p.Prop("DisableTag", &TSkinData::GetDisableTag, &TSkinData::SetDisableTag);
  p.Prop("SkinControls", &TSkinData::GetSkinControls, &TSkinData::SetSkinControls);
  p.Prop("Options", &TSkinData::GetOptions, &TSkinData::SetOptions);
  p.Prop("Skin3rd", &TSkinData::GetSkin3rd, &TSkinData::SetSkin3rd);
  p.Prop("SkinFile", &TSkinData::SkinFile, &TSkinData::SetSkinFile);
  p.Prop("SkinStore", &TSkinData::SkinStore, &TSkinData::SetSkinStore);
  p.Prop("SkinFormtype", &TSkinData::GetSkinFormtype, &TSkinData::SetSkinFormtype);
  p.Prop("Version", &TSkinData::Version, &TSkinData::SetVersion);
  p.Prop("MenuUpdate", &TSkinData::GetMenuUpdate, &TSkinData::SetMenuUpdate);
  p.Prop("MenuMerge", &TSkinData::GetMenuMerge, &TSkinData::SetMenuMerge);
  p.Event("OnFormSkin", &TSkinData::OnFormSkin);
  p.Event("OnSkinChanged", &TSkinData::OnSkinChanged);
  p.Event("OnSkinControl", &TSkinData::OnSkinControl);
  p.Event("OnBeforeSkinForm", &TSkinData::OnBeforeSkinForm);
  p.Event("OnAfterSkinForm", &TSkinData::OnAfterSkinForm);
}

TStrings* TSkinData::GetSkin3rd() const { return skin3rd_; }

void TSkinData::SetSkin3rd(TStrings* Value) {
  if (Value != skin3rd_) skin3rd_->Assign(Value);
}

AnsiString TSkinData::SkinStore() const {
  // "(Good)" appears only at design time and only when archive bytes are held; at run time the
  // property always reads "(none)".
  if (ComponentState().Contains(csDesigning) && stored_->Size() > 0) return "(Good)";
  return "(none)";
}

void TSkinData::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "SkinStream",
      [this](TStream& s) {
        // The streamed archive is parsed at once at run time. At design time, only the bytes are
        // kept so they are written back unchanged.
        ReadSkinStream(s, stored_);
        if (!ComponentState().Contains(csDesigning)) LoadSkinFromStream();
      },
      [this](TStream& s) { WriteSkinStream(s, stored_); }, true);
}

void TSkinData::Loaded() {
  TComponent::Loaded();
  if (ComponentState().Contains(csDesigning)) return;
  // The manager is made here if none exists yet, unlike SetActive and Reapply, which do nothing
  // without one.
  TSkinManage* m = EnsureSkinManager();
  m->RegisterSkinData(this);
  ReadCaptionFont();
  if (SkinFormtype == sfMainform) {
    m->InstallSkinHook();
    // A main-form skin whose archive never finished loading, so noSkin_ is still true, starts
    // inactive.
    if (active_ && noSkin_) active_ = false;
    if (active_) {
      m->CommandData = this;
      m->SetCommand(1, 250);
    }
    // The main menu and menu items exclude each other: with xcMainMenu, xcMenuItem is dropped;
    // without it, xcSystemMenu is dropped.
    if (SkinControls.Contains(xcMainMenu))
      SkinControls.Exclude(xcMenuItem);
    else
      SkinControls.Exclude(xcSystemMenu);
    MakeSmallIcon();
  } else if (active_ && !noSkin_) {
    m->Active = true;
    if (m->State == 0) m->State = 1;
    if (auto* form = dynamic_cast<TWinControl*>(Owner()); form && form->HandleAllocated()) m->SkinWindow(form->Handle());
  }
}

// The name is recorded before the decision, also when the event vetoes. An OnFormSkin handler
// replaces both built-in refusals: the month-calendar class, and names starting "Tfr" when
// xcFastReport is set.
bool TSkinData::FormSkinAllowed(const AnsiString& aName) {
  lastFormName_ = aName;
  if (OnFormSkin) {
    bool doSkin = true;
    OnFormSkin(this, aName, doSkin);
    return doSkin;
  }
  if (aName == "SysMonthCal32") return false;
  if (SkinControls.Contains(xcFastReport) && aName.compare(0, 3, "Tfr") == 0) return false;
  return true;
}

void TSkinData::SkinChanged() {
  if (OnSkinChanged) OnSkinChanged(this);
}

// Keys are stored upper-cased, so lookups ignore case; a missing name gives null.
TDataSkinObject* TSkinData::Object(const AnsiString& Name) const {
  auto it = objects_.find(rtl::UpperCase(Name));
  return it == objects_.end() ? nullptr : it->second.get();
}

// The archive is read from position 0 whatever the stream position was. A skin without an ini
// entry is still read, with every key at its default.
bool TSkinData::LoadSkinFromStream() {
  if (ComponentState().Contains(csDesigning)) return false;
  TSkinReader reader;
  stored_->SetPosition(0);
  // An archive that cannot be read changes nothing: the model in use stays.
  if (!reader.LoadFromStream(stored_)) return false;
  // noSkin_ stays true while the sections are read. ReadSections sets it false only at its end, so
  // a throw part way leaves the skin marked as unusable.
  noSkin_ = true;
  TQuickIni ini;
  TMemoryStream scratch;
  AnsiString iniName;
  if (reader.FindEntry(".ini", &scratch, iniName)) {
    scratch.SetPosition(0);
    ini.LoadFromStream(&scratch);
  }
  // The image cache lives for one load only. Clearing it before and after means the bitmaps of the
  // previous archive are never reused and none are held between loads.
  decoded_.clear();
  imagesDecoded_ = 0;
  ReadSections(reader, ini);
  decoded_.clear();
  // generation_ changes once per successful load.
  ++generation_;
  return true;
}

// ---------------------------------------------------------------- reading the ini

void TSkinData::LoadImage(TSkinReader& reader, const AnsiString& value, TBitmap* dest) {
  dest->SetSize(0, 0);
  // Only names ending in exactly ".bmp" are looked up.
  if (value.size() < 4 || value.compare(value.size() - 4, 4, ".bmp") != 0) return;
  // The cache key is lower-cased, so "A.bmp" and "a.bmp" share one decoded image. A failed entry
  // stays cached as an empty bitmap, so later references skip the archive.
  auto& decoded = decoded_[rtl::LowerCase(value)];
  if (!decoded) {
    decoded = std::make_unique<TBitmap>();
    TMemoryStream data;
    reader.GetEntry(value, &data);
    if (data.Size() == 0) return;
    ++imagesDecoded_;
    try {
      data.SetPosition(0);
      decoded->LoadFromStream(&data);
    } catch (const Exception&) {
      // A damaged bitmap is no image: painters draw the standard look.
      decoded->SetSize(0, 0);
    }
  }
  // dest stays 0 x 0 for anything not found, empty or damaged, which ImageUsable and the painters
  // read as no image.
  if (!decoded->Empty()) dest->Assign(decoded.get());
}

// A missing key falls back to the button-face colour, so ReadColours must have run first; the
// Given flag records whether the ini set the colour.
void TSkinData::ReadColour2(TQuickIni& ini, const AnsiString& section, TDataSkinObject* o) {
  auto read = [&](const char* key, bool& given) {
    AnsiString v = ini.ReadString(section, key, "");
    given = !v.empty();
    return int32_t(v.empty() ? colours_[scButtonFace] : ParseSkinColour(v));
  };
  o->NormalColour2 = read("NormalColour2", o->NormalColour2Given);
  o->MouseOverColour2 = read("MouseOverColour2", o->MouseOverColour2Given);
  o->PressedColour2 = read("PressedColour2", o->PressedColour2Given);
}

// A section without the image key yields null, and the object in made is destroyed. Otherwise the
// object is stored under the upper-cased section name, replacing any earlier one, and a pointer is
// returned that stays valid while objects_ holds it.
TDataSkinObject* TSkinData::ReadObject(TSkinReader& reader, TQuickIni& ini, const AnsiString& section,
                                       std::unique_ptr<TDataSkinObject> made, const AnsiString& imageKey) {
  AnsiString image = ini.ReadString(section, imageKey, "");
  if (image.empty()) return nullptr;
  TDataSkinObject* o = made.get();
  o->IDName = section;
  LoadImage(reader, image, o->Map);
  o->Style = ini.ReadInteger(section, "Style", 0);
  o->LeftWidth = ini.ReadInteger(section, "LeftWidth", 0);
  o->RightWidth = ini.ReadInteger(section, "RightWidth", 0);
  o->TopHeight = ini.ReadInteger(section, "TopHeight", 0);
  o->BottomHeight = ini.ReadInteger(section, "BottomHeight", 0);
  // Painters divide the image by the frame count: a count below one is one.
  o->Frame = std::max(1, ini.ReadInteger(section, "Frame", 1));
  o->Trans = ini.ReadInteger(section, "Trans", 0);
  o->Tile = ini.ReadInteger(section, "Tile", 0);
  // Any Tile above 1 is reset to 0, so only 0 and 1 reach the painters; negative values pass
  // unchanged.
  if (o->Tile > 1) o->Tile = 0;
  o->NormalColour = ini.ReadInteger(section, "NormalColour", -1);
  o->MouseOverColour = ini.ReadInteger(section, "MouseOverColour", -1);
  o->PressedColour = ini.ReadInteger(section, "PressedColour", -1);
  ReadColour2(ini, section, o);
  objects_[rtl::UpperCase(section)] = std::move(made);
  return o;
}

void TSkinData::ReadBorders(TSkinReader& reader, TQuickIni& ini) {
  const char* names[] = {"Left", "Right", "Top", "Bottom"};
  TDataSkinBorder* borders[] = {left_.get(), right_.get(), top_.get(), bottom_.get()};
  // The two margin keys of each border go to the axis along the edge. For Left and Right they
  // become top and bottom heights, for Top and Bottom they become left and right widths, and all
  // other margins are zeroed.
  for (int i = 0; i < 4; ++i) {
    AnsiString n = names[i];
    TDataSkinBorder* b = borders[i];
    b->IDName = n;
    LoadImage(reader, ini.ReadString("Personality", n, ""), b->Map);
    int first = ini.ReadInteger("Personality", n + "TopHeight", 0);
    int second = ini.ReadInteger("Personality", n + "BotHeight", 0);
    b->LeftWidth = b->RightWidth = b->TopHeight = b->BottomHeight = 0;
    if (i < 2) {
      b->TopHeight = first;
      b->BottomHeight = second;
    } else {
      b->LeftWidth = first;
      b->RightWidth = second;
    }
    b->Frame = std::max(1, ini.ReadInteger("Personality", n + "Frame", 1));
    // Stretch is capped at 1, and Trans defaults to 1 here, unlike the image objects where it
    // defaults to 0.
    b->Tile = std::min(1, ini.ReadInteger("Personality", n + "Stretch", 1));
    b->Trans = ini.ReadInteger("Personality", n + "Trans", 1);
  }
}

void TSkinData::ReadColours(TQuickIni& ini) {
  // All given flags are cleared first, so slots absent from kColourKeys also read as not given.
  for (int i = 0; i < SkinColourCount; ++i) colourGiven_[i] = false;
  for (const ColourKey& k : kColourKeys) {
    AnsiString v = ini.ReadString("Colours", k.key, "");
    if (!v.empty()) {
      colours_[k.slot] = ParseSkinColour(v);
      colourGiven_[k.slot] = true;
    } else {
      // The menu bar takes the button face colour when absent, which relies on ButtonFace coming
      // before Menubar in kColourKeys.
      colours_[k.slot] = k.slot == scMenubar ? colours_[scButtonFace] : ColorToRGB(k.fallback);
    }
  }
}

// Each [Button...] section other than the plain button sections becomes one caption button, in
// section order. Three MDI child buttons are then appended from one strip.
void TSkinData::ReadSysButtons(TSkinReader& reader, TQuickIni& ini) {
  sysButtons_.clear();
  TStringList sections;
  ini.ReadSections(&sections);
  bool haveMax = false;
  int maxX = 0, maxY = 0;
  for (int s = 0; s < sections.Count(); ++s) {
    AnsiString name = sections[s];
    AnsiString upper = rtl::UpperCase(name);
    if (upper == "BUTTONS" || upper == "BUTTON.RADIO" || upper == "BUTTON.CHECKBOX" || upper == "BUTTON") continue;
    if (upper.compare(0, 6, "BUTTON") != 0) continue;
    int action = ini.ReadInteger(name, "Action", 0);
    // A section with action -1 is kept only when its Visibility is explicitly 0.
    if (action == -1 && ini.ReadInteger(name, "Visibility", -1) != 0) continue;

    auto b = std::make_unique<TDataSkinSysButton>();
    b->IDName = upper;
    b->Action = action;
    b->Align = ini.ReadInteger(name, "Align", 0);
    b->Xcoord = ini.ReadInteger(name, "Xcoord", 0);
    b->Ycoord = ini.ReadInteger(name, "Ycoord", 0);
    b->Visibility = ini.ReadInteger(name, "Visibility", 0);
    b->Visibility1 = ini.ReadInteger(name, "Visibility1", action == -1 ? -1 : 0);
    b->CombineOp = ini.ReadInteger(name, "CombineOp", -1);
    b->Frame = std::max(0, ini.ReadInteger(name, "frame", 0));
    LoadImage(reader, ini.ReadString(name, "ButtonImage", ""), b->Map);
    // A button of action 4 takes the coordinates of a maximize button with Visibility 2, but only
    // one that appears in an earlier section.
    if (b->Action == 1 && b->Visibility == 2) {
      haveMax = true;
      maxX = b->Xcoord;
      maxY = b->Ycoord;
    } else if (b->Action == 4 && haveMax) {
      b->Xcoord = maxX;
      b->Ycoord = maxY;
    }
    if (b->Frame == 0) {
      b->Frame = 6;
      if (!b->Map->Empty() && b->Map->Height() > 0)
        b->Frame = double(b->Map->Width()) / double(b->Map->Height()) <= 3.8 ? 3 : 6;
      if (b->Action < 0) b->Frame = 6;
      // Actions 3 and 11 lose their own image, so ButtonImage falls back to the window's icon for
      // them.
      if (b->Action == 3 || b->Action == 11) b->Map->SetSize(0, 0);
    }
    sysButtons_.push_back(std::move(b));
  }

  // The caption buttons of MDI child windows, from one strip of 12 parts.
  TBitmap mdi;
  LoadImage(reader, ini.ReadString("MDICONTROLS", "Image", ""), &mdi);
  // The strip holds 12 equal parts and each MDI button takes 4 of them. A 192-pixel strip gives w
  // = 16, the button of action 7 takes x 0 to 64 at Xcoord 60, and the buttons of actions 8 and 9
  // sit at Xcoord 40 and 20.
  int w = mdi.Empty() ? 0 : mdi.Width() / 12;
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_unique<TDataSkinSysButton>();
    b->IDName = "MDIBUTTON" + std::to_string(i + 1);
    b->Action = 7 + i;
    b->Align = b->Visibility = b->Visibility1 = 100;
    b->Frame = 4;
    b->Xcoord = (3 - i) * (w + 4);
    if (w > 0) CopyPart(&mdi, RECT{4 * w * i, 0, 4 * w * (i + 1), mdi.Height()}, b->Map);
    sysButtons_.push_back(std::move(b));
  }
}

void TSkinData::ReadButtons(TSkinReader& reader, TQuickIni& ini) {
  TDataSkinButton* b = buttons_.get();
  const AnsiString s = "Buttons";
  b->IDName = s;
  b->LeftWidth = ini.ReadInteger(s, "LeftWidth", 0);
  b->RightWidth = ini.ReadInteger(s, "RightWidth", 0);
  b->TopHeight = ini.ReadInteger(s, "TopHeight", 0);
  b->BottomHeight = ini.ReadInteger(s, "BottomHeight", 0);
  b->Trans = ini.ReadInteger(s, "Trans", 0);
  LoadImage(reader, ini.ReadString(s, "Bitmap", ""), b->Map);
  b->Tile = ini.ReadInteger(s, "Tile", 0);
  if (b->Tile > 1) b->Tile = 0;
  LoadImage(reader, ini.ReadString(s, "CheckButton", ""), b->CheckMap);
  LoadImage(reader, ini.ReadString(s, "RadioButton", ""), b->RadioMap);
  b->NormalColour = ini.ReadInteger(s, "NormalColour", -1);
  b->MouseOverColour = ini.ReadInteger(s, "MouseOverColour", -1);
  b->PressedColour = ini.ReadInteger(s, "PressedColour", -1);
  b->RadioFrame = ini.ReadInteger(s, "RadioButtonFrame", 0);
  b->CheckFrame = ini.ReadInteger(s, "CheckButtonFrame", 0);
  ReadColour2(ini, s, b);
  // The push-button image is always read as 5 frames; the ini has no frame key for it.
  b->Frame = 5;
}

void TSkinData::ReadTitle(TSkinReader& reader, TQuickIni& ini) {
  TDataSkinTitle* t = title_.get();
  const AnsiString p = "Personality";
  t->IDName = "Title";
  LoadImage(reader, ini.ReadString(p, "TextBack", ""), t->Map);
  t->LeftWidth = ini.ReadInteger(p, "TextShift", 0);
  t->TopHeight = ini.ReadInteger(p, "TextShiftVert", 0);
  t->RightWidth = ini.ReadInteger(p, "TextRightClip", 0);
  t->BottomHeight = 0;
  t->TextAlignment = ini.ReadInteger(p, "TextAlignment", 0);
  t->Textbackground = ini.ReadInteger(p, "Textbackground", 0);
  t->TXTBackleft = ini.ReadInteger(p, "TXTBackleft", 0);
  t->TXTBackRight = ini.ReadInteger(p, "TXTBackRight", 0);
  auto colour = [&](const AnsiString& key) {
    int r = ini.ReadInteger(p, key + "R", -1), g = ini.ReadInteger(p, key + "G", -1),
        b = ini.ReadInteger(p, key + "B", -1);
    // A colour is given only when all three channel keys are present and none is negative. Each
    // channel is capped at 255, so R=300 G=10 B=10 gives RGB(255,10,10).
    if (r < 0 || g < 0 || b < 0) return TDataSkinTitle::NotGiven;
    return int32_t(RGB(std::min(r, 255), std::min(g, 255), std::min(b, 255)));
  };
  t->ActiveTextColor = colour("ActiveText");
  t->InActiveTextColor = colour("InActiveText");
  t->FontHeight = ini.ReadInteger("Fonts", "FontHeight", 14);
}

// The built-in track grooves "TRACK" (24x8) and "TRACKVERT" (8x24): a flat
// light channel with a one-pixel grey rim and three-pixel margins.
static void RegisterTrackResources() {
  // The grooves are built and registered once per process, so later skin loads reuse the same
  // resources.
  static bool done = false;
  if (done) return;
  done = true;
  for (bool vertical : {false, true}) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    int w = vertical ? 8 : 24, h = vertical ? 24 : 8;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Corner pixels get the lighter rim colour, the other edge pixels the darker one, and the
        // inside the channel colour.
        bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
        COLORREF c = corner ? RGB(214, 216, 220) : rim ? RGB(168, 172, 178) : RGB(226, 229, 233);
        b.Canvas()->SetPixel(x, y, TColor(c));
      }
    TMemoryStream m;
    b.SaveToStream(&m);
    RegisterBitmapResource(vertical ? "TRACKVERT" : "TRACK", m.Bytes());
  }
}

// Order matters here. Colours come first because ReadColour2 falls back on button face, and
// ComboButton, SunkEdge and ExtraImages must be read before the combo strip is composed from them.
void TSkinData::ReadSections(TSkinReader& reader, TQuickIni& ini) {
  objects_.clear();
  skinName_ = ini.ReadString("TitlebarSkin", "SkinName", "");
  ReadBorders(reader, ini);
  ReadColours(ini);
  ReadSysButtons(reader, ini);
  ReadButtons(reader, ini);
  ReadTitle(reader, ini);

  // The progress bar's Tile is clamped to one rather than reset.
  if (auto* o = ReadObject(reader, ini, "Progress", std::make_unique<TDataSkinBorder>(), "Bitmap"))
    o->Tile = std::clamp(ini.ReadInteger("Progress", "Tile", 0), 0, 1);
  for (const char* s : kPlainBefore) ReadObject(reader, ini, s, std::make_unique<TDataSkinObject>());

  if (auto* o = ReadObject(reader, ini, "Personality", std::make_unique<TDataSkinObject>(), "menuBar")) {
    // The object is moved to its MENUBAR key. The pointer o still names the same object because
    // only the unique_ptr moved.
    objects_["MENUBAR"] = std::move(objects_["PERSONALITY"]);
    objects_.erase("PERSONALITY");
    o->IDName = "MenuBar";
    o->Tile = std::min(1, ini.ReadInteger("Personality", "TileMenu", 1));
    o->Frame = 1;
    o->LeftWidth = o->RightWidth = o->TopHeight = o->BottomHeight = 0;
  }
  tileLeftMenu_ = ini.ReadInteger("Personality", "TileLeftMenu", 1);
  tileRightMenu_ = ini.ReadInteger("Personality", "TileRightMenu", 1);

  if (auto* o = static_cast<TDataSkinBoxLabel*>(
          ReadObject(reader, ini, "GroupBox", std::make_unique<TDataSkinBoxLabel>()))) {
    o->BackgroundAlignment = ini.ReadInteger("GroupBox", "BackgroundAlignment", 0);
    o->BackgroundLeftShift = ini.ReadInteger("GroupBox", "BackgroundLeftShift", 0);
    o->BackgroundRightShift = ini.ReadInteger("GroupBox", "BackgroundRightShift", 0);
  }
  if (auto* o = static_cast<TDataSkinBorder*>(ReadObject(reader, ini, "Tabs", std::make_unique<TDataSkinBorder>())))
    LoadImage(reader, ini.ReadString("Tabs", "Border", ""), o->Map2);
  ReadObject(reader, ini, "StatusBarEdges", std::make_unique<TDataSkinObject>());
  if (auto* o = ReadObject(reader, ini, "Tab.Pane", std::make_unique<TDataSkinObject>())) {
    // Each Tab.Pane margin is capped at 4 pixels.
    o->LeftWidth = std::min(4, o->LeftWidth);
    o->RightWidth = std::min(4, o->RightWidth);
    o->TopHeight = std::min(4, o->TopHeight);
    o->BottomHeight = std::min(4, o->BottomHeight);
  }
  ReadObject(reader, ini, "ToolBars", std::make_unique<TDataSkinObject>());
  auto* combo = static_cast<TDataSkinBorder*>(
      ReadObject(reader, ini, "ComboButton", std::make_unique<TDataSkinBorder>()));
  ReadObject(reader, ini, "SunkEdge", std::make_unique<TDataSkinObject>());
  // Map2 is only filled when the combo button has an image; otherwise it keeps what it held
  // before.
  if (combo && !combo->Map->Empty()) {
    // The second image is the first mirrored left to right.
    combo->Map2->Assign(combo->Map);
    combo->Map2->SetPixelFormat(pf24bit);
    MirrorHorizontal(combo->Map2);
  }
  for (const char* s : kAfterComboButton) ReadObject(reader, ini, s, std::make_unique<TDataSkinObject>());
  for (const char* s : {"UpDown.Horz", "UpDown.Vert"})
    if (auto* o = static_cast<TDataSkinBorder*>(ReadObject(reader, ini, s, std::make_unique<TDataSkinBorder>())))
      LoadImage(reader, ini.ReadString(s, "GlyphImage", ""), o->Map2);
  RegisterTrackResources();
  // Track is looked up under its upper-cased name, which matches the TRACK resource registered
  // above, as TRACKVERT does.
  for (const char* s : {"Track", "TRACKVERT"})
    if (!ReadObject(reader, ini, s, std::make_unique<TDataSkinObject>())) {
      // A skin without its own track groove gets the program's built-in one.
      auto o = std::make_unique<TDataSkinObject>();
      o->IDName = s;
      o->Map->LoadFromResourceName(nullptr, rtl::UpperCase(s));
      o->LeftWidth = o->RightWidth = o->TopHeight = o->BottomHeight = 3;
      o->Tile = 0;
      o->Frame = 1;
      ReadColour2(ini, s, o.get());
      objects_[rtl::UpperCase(s)] = std::move(o);
    }

  // Glyph frame counts of the check-box and radio-button strips.
  TDataSkinButton* b = buttons_.get();
  auto frames = [](TBitmap* strip) {
    if (strip->Empty()) return 4;
    // Glyphs are taken as 13 pixels wide on strips under 16 high and 16 otherwise, with at least 4
    // frames. A 52 x 13 strip gives 4, and a 104 x 16 strip gives 6.
    int glyph = strip->Height() < 16 ? 13 : 16;
    return std::max(4, strip->Width() / glyph);
  };
  if (b->CheckFrame <= 0) b->CheckFrame = frames(b->CheckMap);
  if (b->RadioFrame <= 0) b->RadioFrame = frames(b->RadioMap);

  // The combo box composed once: per frame of the sunken edge a 50 x 21
  // cell on magenta with the edge over the whole cell, the matching combo
  // button in its right part and the arrow glyph on it. The combo button
  // takes the strip, the sunken edge the strip mirrored.
  TDataSkinObject* sunk = Object("SunkEdge");
  if (combo && sunk && ImageUsable(combo) && ImageUsable(sunk)) {
    const int cw = 50, ch = 21, arrowW = GetSystemMetrics(21) + 2;
    // The strip has one 50-pixel cell per sunken-edge frame, so 3 frames give a 150 x 21 strip.
    // Combo and glyph frames beyond their own counts reuse their last frame.
    int frames = std::max(1, sunk->Frame);
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.SetSize(cw * frames, ch);
    strip.Canvas()->Brush()->SetColor(clSkinKey);
    strip.Canvas()->FillRect(RECT{0, 0, cw * frames, ch});
    HDC dc = strip.Canvas()->Handle();
    TDataSkinObject* glyph = Object("ExtraImages");
    for (int i = 0; i < frames; ++i) {
      RECT cell{i * cw, 0, (i + 1) * cw, ch};
      DrawSkinImage(dc, cell, sunk->Map, false, sunk->Tile == 1, sunk->Trans != 0, frames, i + 1,
                    RECT{sunk->LeftWidth, sunk->TopHeight, sunk->RightWidth, sunk->BottomHeight});
      // The button sits inside the edge, so the frame stays closed on
      // the button side too.
      RECT part{cell.right - sunk->RightWidth - arrowW, sunk->TopHeight, cell.right - sunk->RightWidth,
                ch - sunk->BottomHeight};
      int cf = std::max(1, combo->Frame);
      DrawSkinImage(dc, part, combo->Map, false, combo->Tile == 1, combo->Trans != 0, cf, std::min(i + 1, cf),
                    RECT{combo->LeftWidth, combo->TopHeight, combo->RightWidth, combo->BottomHeight});
      if (glyph && ImageUsable(glyph)) {
        int gf = std::max(1, glyph->Frame);
        DrawSkinFrameCentred(dc, part, glyph->Map, true, gf, std::min(i + 1, gf));
      }
    }
    // Both objects now share the composed strip. The combo keeps a 2-pixel left margin and a right
    // margin wide enough for the button. The sunken edge gets the mirror with those margins
    // swapped, so the button side is kept whole when stretched.
    combo->Map->Assign(&strip);
    combo->Frame = frames;
    combo->Style = 2;
    combo->TopHeight = sunk->TopHeight;
    combo->BottomHeight = sunk->BottomHeight;
    combo->LeftWidth = 2;
    combo->RightWidth = arrowW + sunk->RightWidth;
    sunk->Map->Assign(&strip);
    sunk->Map->SetPixelFormat(pf24bit);
    MirrorHorizontal(sunk->Map);
    sunk->LeftWidth = arrowW + sunk->RightWidth;
    sunk->RightWidth = 2;
  }

  // The combo-box arrow: with the composed strip a 17 x 17 cut of each
  // frame's button (the part inside the edge);
  // else the combo button with the key colour painted over.
  if (combo && !Object("ComboxArrow")) {
    auto arrow = std::make_unique<TDataSkinObject>();
    arrow->IDName = "ComboxArrow";
    // The 17 x 17 cut is valid only for the strip composed above, which Style 2 marks. edge
    // recovers the sunken edge's right width, so each frame's cut ends just inside that edge.
    if (sunk && combo->Style == 2 && ImageUsable(combo)) {
      int frames = std::max(1, combo->Frame);
      int fw = combo->Map->Width() / frames;
      arrow->Map->SetPixelFormat(pf24bit);
      arrow->Map->SetSize(17 * frames, 17);
      // CopyRect stretches the button part into 17 x 17, and COLORONCOLOR drops pixels instead of
      // blending them.
      SetStretchBltMode(arrow->Map->Canvas()->Handle(), COLORONCOLOR);
      const int arrowW = GetSystemMetrics(21) + 2, edge = combo->RightWidth - arrowW;
      const int h = combo->Map->Height();
      for (int i = 0; i < frames; ++i) {
        int right = (i + 1) * fw - edge;
        arrow->Map->Canvas()->CopyRect(RECT{17 * i, 0, 17 * (i + 1), 17}, combo->Map->Canvas(),
                                       RECT{right - arrowW, combo->TopHeight, right, h - combo->BottomHeight});
      }
      arrow->Frame = frames;
    } else {
      arrow->Map->Assign(combo->Map);
      // Without the composed strip, the arrow is the combo button with its key colour replaced by
      // the button face colour.
      if (!arrow->Map->Empty()) ReplaceKeyColor(arrow->Map, TColor(colours_[scButtonFace]));
      arrow->Frame = combo->Frame;
    }
    ReadColour2(ini, "ComboxArrow", arrow.get());
    objects_["COMBOXARROW"] = std::move(arrow);
  }

  // The colour one third into the top border, then the tool-bar gradient.
  topColour_ = colours_[scButtonFace];
  TBitmap* topMap = top_->Map;
  if (!topMap->Empty() && topMap->Width() > 0 && topMap->Height() > 0)
    topColour_ = ColorToRGB(topMap->Canvas()->Pixel(topMap->Width() / 3, topMap->Height() / top_->Frame / 3));
  auto toolbar = std::make_unique<TDataSkinObject>();
  toolbar->IDName = "Toolbar";
  toolbar->Map->SetPixelFormat(pf24bit);
  toolbar->Map->SetSize(10, 40);
  TColor upper = MixColors(TColor(colours_[scButtonFace]), clWhite, 150);
  TColor lower = MixColors(TColor(0x808080), TColor(topColour_), 150);
  int sat = ColorSaturation(TColor(topColour_));
  // Strongly saturated caption colours set the lower end from the caption colour and white. A
  // saturation of 180 gives a weight of 45 * 25 / 140 + 50 = 58.
  if (sat > 110) lower = MixColors(TColor(topColour_), clWhite, (225 - sat) * 25 / 140 + 50);
  GradientFill(toolbar->Map->Canvas()->Handle(), RECT{0, 0, 10, 40}, upper, true, lower);
  ReadColour2(ini, "Toolbar", toolbar.get());
  objects_["TOOLBAR"] = std::move(toolbar);

  if (buttonFaceBrush_) DeleteObject(buttonFaceBrush_);
  // The brush is remade on every load so it always matches the button face colour just read.
  buttonFaceBrush_ = CreateSolidBrush(colours_[scButtonFace]);
  noSkin_ = false;
}
