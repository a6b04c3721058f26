/*
 * Packs and reads the stored-skin library's skins. A stored-skin component turns a skin ini and
 * the bitmaps it names into one zlib-compressed block, or copies that block from a compressed skin
 * file. The skin data component expands the block and rebuilds its pictures and element lists from
 * it. Once expanded, a block holds an int32 format, the picture records of that format (a flag
 * byte, then a bitmap only when the flag is 0), an int32 count of numbered pictures followed by
 * their bitmaps, and finally the ini lines. LoadFromCompressedStoredSkin runs the steps in order:
 * it tells the forms, clears the old skin, reads through ReadSkin (whose order of section reads
 * matters) and tells the forms again.
 */
#include "skin2/SkinData.h"

#include <algorithm>

#include "classlib/Forms.h"
#include "platform/rtl/files.h"
#include "skin2/SKUtils.h"
#include "skin2/skzlibcompress.h"

namespace {

// The highest picture layout a reader understands, and the one written.
constexpr int32_t kMaxSkinFormat = 3;
// Every block and file this code writes carries format 2, the five-record layout; formats 1 and 3
// can only be read. A format raised here without a matching case in PictureRecords falls to the
// default two-record layout.
constexpr int32_t kWrittenSkinFormat = 2;

// Names which bitmap member a picture record fills; ReadSkin maps each slot to its TBitmap.
enum PictureSlot { psPicture, psInactive, psMask, psRollUp, psRollUpMask };

// The picture records of each layout, in stream order.
std::vector<PictureSlot> PictureRecords(int32_t format) {
  // The list must match, record for record, what LoadFromIniFile writes for kWrittenSkinFormat.
  // Being off by one record shifts every later byte, so the picture count and the ini text would
  // then be read from inside a bitmap.
  switch (format) {
    // Format 1 has no inactive picture, so its second record is already the mask.
    case 1: return {psPicture, psMask, psRollUp, psRollUpMask};
    case 2: return {psPicture, psInactive, psMask, psRollUp, psRollUpMask};
    case 3: return {psPicture, psInactive, psMask};
    // Format 0, negative formats and any other value not listed read only a picture record and a
    // mask record.
    default: return {psPicture, psMask};
  }
}

// A word's position in this array is its effect constant: "iebrightness" is ieBrightness (0)
// through "ieinvert" is ieInvert (5). The order must therefore follow the ie constants in
// SkinData.h.
const char* const kInactiveEffectWords[] = {"iebrightness", "iedarkness", "iegrayscale",
                                            "ienoise",      "iesplitblur", "ieinvert"};

// Maps an inactiveeffect word to its constant by comparing with ==. For example "ienoise" gives 3,
// while an unknown word gives ieGrayScale. A missing key never arrives here empty, because
// ReadFormInfo passes "iebrightness" as the default.
int InactiveEffectOf(const AnsiString& word) {
  // The bound 6 is the array's length, so adding a word means raising it too.
  for (int i = 0; i < 6; ++i)
    if (word == kInactiveEffectWords[i]) return i;
  return ieGrayScale;
}

// The default lines of TskResourceStrData.
const char* const kDefaultResStrings[] = {
    "MI_MINCAPTION=Mi&nimize",
    "MI_MAXCAPTION=Ma&ximize",
    "MI_CLOSECAPTION=&Close",
    "MI_RESTORECAPTION=&Restore",
    "MI_MINTOTRAYCAPTION=Minimize to &Tray",
    "MI_ROLLUPCAPTION=Ro&llUp",
    "MINBUTTON_HINT=Minimize",
    "MAXBUTTON_HINT=Maximize",
    "CLOSEBUTTON_HINT=Close",
    "TRAYBUTTON_HINT=Minimize to Tray",
    "ROLLUPBUTTON_HINT=RollUp",
    "MENUBUTTON_HINT=System menu",
    "EDIT_UNDO=Undo",
    "EDIT_COPY=Copy",
    "EDIT_CUT=Cut",
    "EDIT_PASTE=Paste",
    "EDIT_DELETE=Delete",
    "EDIT_SELECTALL=Select All",
    "MSG_BTN_YES=&Yes",
    "MSG_BTN_NO=&No",
    "MSG_BTN_OK=OK",
    "MSG_BTN_CANCEL=Cancel",
    "MSG_BTN_ABORT=&Abort",
    "MSG_BTN_RETRY=&Retry",
    "MSG_BTN_IGNORE=&Ignore",
    "MSG_BTN_ALL=&All",
    "MSG_BTN_NOTOALL=N&oToAll",
    "MSG_BTN_YESTOALL=Yes to &All",
    "MSG_BTN_HELP=&Help",
    "MSG_BTN_OPEN=&Open",
    "MSG_BTN_SAVE=&Save",
    "MSG_BTN_CLOSE=Close",
    "MSG_BTN_BACK_HINT=Go To Last Folder Visited",
    "MSG_BTN_UP_HINT=Up One Level",
    "MSG_BTN_NEWFOLDER_HINT=Create New Folder",
    "MSG_BTN_VIEWMENU_HINT=View Menu",
    "MSG_BTN_STRETCH_HINT=Stretch",
    "MSG_FILENAME=File name:",
    "MSG_FILETYPE=File type:",
    "MSG_NEWFOLDER=New folder",
    "MSG_LV_DETAILS=Details",
    "MSG_LV_ICON=Large icons",
    "MSG_LV_SMALLICON=Small icons",
    "MSG_LV_LIST=List",
    "MSG_PREVIEWSKIN=Preview",
    "MSG_PREVIEWBUTTON=Button",
    "MSG_CAP_WARNING=Warning",
    "MSG_CAP_ERROR=Error",
    "MSG_CAP_INFORMATION=Information",
    "MSG_CAP_CONFIRM=Confirm",
    "CALC_CAP=Calculator",
    "ERROR=Error",
    "COLORGRID_CAP=Basic colors",
    "CUSTOMCOLORGRID_CAP=Custom colors",
    "ADDCUSTOMCOLORBUTTON_CAP=Add to Custom Colors",
    "FONTDLG_COLOR=Color:",
    "FONTDLG_NAME=Name:",
    "FONTDLG_SIZE=Size:",
    "FONTDLG_HEIGHT=Height:",
    "FONTDLG_EXAMPLE=Example",
    "FONTDLG_STYLE=Style",
    "FONTDLG_SCRIPT=Script:",
    "DB_DELETE_QUESTION=Delete record?",
    "DB_MULTIPLEDELETE_QUESTION=Delete all selected records?",
    "NODISKINDRIVE=There is no disk in Drive or Drive is not ready",
    "NOVALIDDRIVEID=Not a valid Drive ID",
    "FLV_NAME=Name",
    "FLV_SIZE=Size",
    "FLV_TYPE=Type",
    "FLV_LOOKIN=Look in: ",
    "FLV_MODIFIED=Modified",
    "FLV_ATTRIBUTES=Attributes",
    "FLV_DISKSIZE=Disk Size",
    "FLV_FREESPACE=Free Space",
    "PRNDLG_NAME=Name:",
    "PRNDLG_PRINTER=Printer",
    "PRNDLG_PROPERTIES=Properties...",
    "PRNDLG_TYPE=Type:",
    "PRNDLG_STATUS=Status:",
    "PRNDLG_WHERE=Where:",
    "PRNDLG_COMMENT=Comment:",
    "PRNDLG_PRINTRANGE=Print range",
    "PRNDLG_COPIES=Copies",
    "PRNDLG_NUMCOPIES=Number of copies:",
    "PRNDLG_COLLATE=Collate",
    "PRNDLG_ALL=All",
    "PRNDLG_PAGES=Pages",
    "PRNDLG_SELECTION=Selection",
    "PRNDLG_PRINTTOFILE=Print to file",
    "PRNDLG_FROM=from:",
    "PRNDLG_TO=to:",
    "PRNDLG_ORIENTATION=Orientation",
    "PRNDLG_PAPER=Paper",
    "PRNDLG_PORTRAIT=Portrait",
    "PRNDLG_LANDSCAPE=Landscape",
    "PRNDLG_SOURCE=Source:",
    "PRNDLG_SIZE=Size:",
    "PRNDLG_MARGINS=Margins (millimeters)",
    "PRNDLG_MARGINS_INCHES=Margins (inches)",
    "PRNDLG_LEFT=Left:",
    "PRNDLG_RIGHT=Right:",
    "PRNDLG_TOP=Top:",
    "PRNDLG_BOTTOM=Bottom:",
    "PRNDLG_WARNING=There are no printers in your system!",
    "FIND_NEXT=Find Next",
    "FIND_WHAT=Find what:",
    "FIND_DIRECTION=Direction",
    "FIND_DIRECTIONUP=Up",
    "FIND_DIRECTIONDOWN=Down",
    "FIND_MATCH_CASE=Match case",
    "FIND_MATCH_WHOLE_WORD_ONLY=Match whole word only",
    "FIND_REPLACE_WITH=Replace with:",
    "FIND_REPLACE=Replace",
    "FIND_REPLACE_All=Replace All",
    "FIND_REPLACE_CLOSE=Close",
};

// The text after the last folder delimiter (backslash, slash) or drive colon.
AnsiString LastNamePart(const AnsiString& name) {
  // find_last_of finds whichever of the three delimiters comes last. So "C:\skins\blue.ini" gives
  // "blue.ini", and "C:blue.ini" also gives "blue.ini".
  size_t p = name.find_last_of("\\/:");
  // A name with no delimiter comes back whole.
  return p == AnsiString::npos ? name : name.substr(p + 1);
}

// Returns the folder part with its delimiter, so folder + name joins without adding one.
// "C:\skins\blue.ini" gives "C:\skins\", and a bare "blue.ini" gives an empty folder, which leaves
// picture names as they are written in the ini.
AnsiString FolderOf(const AnsiString& name) {
  size_t p = name.find_last_of("\\/:");
  return p == AnsiString::npos ? AnsiString() : name.substr(0, p + 1);
}

// Every file open in this file converts the name through here first.
WideString ToWide(const AnsiString& s) { return rtl::AnsiToWide(s); }

// Splits "name:rest" at the first colon; no colon gives ok = false.
bool SplitAtColon(const AnsiString& entry, AnsiString& name, AnsiString& rest) {
  // Splits at the first colon only, so "a:b:c" gives name "a" and rest "b:c". An element name
  // cannot contain a colon, while the rest can.
  size_t p = entry.find(':');
  if (p == AnsiString::npos) return false;
  name = entry.substr(0, p);
  rest = entry.substr(p + 1);
  return true;
}

}  // namespace

// All five sections must exist, even if empty. [SKINAREAS], [POPUPWINDOW] and [HINTWINDOW] are not
// required, since their readers fall back to defaults.
bool IsValidSkinIni(TCustomIniFile* ini) {
  for (const char* s : {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"})
    if (!ini->SectionExists(s)) return false;
  return true;
}

// ---------------------------------------------------------------- TskCompressedStoredSkin

TskCompressedStoredSkin::TskCompressedStoredSkin(TComponent* owner)
    : TComponent(owner), data_(new TMemoryStream()) {}

// data_ is owned from construction to here and never replaced, so the pointer CompressedData
// returns stays valid for the component's whole life.
TskCompressedStoredSkin::~TskCompressedStoredSkin() { delete data_; }

// Only these three names are declared; the packed bytes travel through DefineProperties instead.
void TskCompressedStoredSkin::DeclareProperties(TPropertyList& p) {
  p.Prop("Description", &TskCompressedStoredSkin::Description, &TskCompressedStoredSkin::SetDescription);
  p.Prop("FileName", &TskCompressedStoredSkin::FileName, &TskCompressedStoredSkin::SetFileName);
  p.Prop("CompressedFileName", &TskCompressedStoredSkin::CompressedFileName,
         &TskCompressedStoredSkin::SetCompressedFileName);
}

// Adds the binary property CompressedData next to the declared ones, so the packed skin is stored
// in the form stream itself.
void TskCompressedStoredSkin::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "CompressedData",
      [this](TStream& s) {
        // Reading replaces the old block with every byte left after the stream's current position,
        // then rewinds so that readers start at the block's beginning.
        data_->Clear();
        data_->CopyFrom(&s, s.Size() - s.Position());
        data_->SetPosition(0);
      },
      [this](TStream& s) {
        // An empty block writes no bytes at all.
        if (data_->Size() > 0) s.WriteBuffer(data_->Memory(), data_->Size());
      },
      true);
}

// True only for a component edited in the designer outside of streaming. While a form is read,
// FileName and CompressedFileName are set from the stream and must not reload their files; the
// packed bytes arrive through CompressedData instead.
static bool DesignTimeOnly(const TComponent* c) {
  return c->ComponentState().Contains(csDesigning) && !c->ComponentState().Contains(csReading) &&
         !c->ComponentState().Contains(csLoading);
}

void TskCompressedStoredSkin::SetFileName(const AnsiString& v) {
  // The last name part is stored whatever the load below does; the full path v is used only for
  // loading.
  fileName_ = LastNamePart(v);
  // An empty name changes only the stored name and leaves CompressedData as it was.
  if (DesignTimeOnly(this) && !v.empty()) LoadFromIniFile(v);
}

void TskCompressedStoredSkin::SetCompressedFileName(const AnsiString& v) {
  compressedFileName_ = LastNamePart(v);
  if (DesignTimeOnly(this) && !v.empty()) LoadFromCompressedFile(v);
}

// Expands the whole of data_ into stream; LoadFromCompressedStoredSkin rewinds stream before
// reading it.
void TskCompressedStoredSkin::DeCompressToStream(TMemoryStream* stream) { DecompressStream(stream, data_); }

void TskCompressedStoredSkin::LoadFromIniFile(const AnsiString& fileName) {
  // The ini is read once as text: these lines are validated here and later appended unchanged to
  // the packed block.
  TStringList lines;
  lines.LoadFromFile(ToWide(fileName));
  // An in-memory ini with no file of its own, filled from the lines already read.
  TMemIniFile ini(u"");
  ini.SetStrings(&lines);
  // Returning before the Clear below keeps the previous block when the file is not a skin ini.
  if (!IsValidSkinIni(&ini)) return;
  data_->Clear();
  // Picture names in [PICTURES] are relative to the ini's own folder.
  AnsiString folder = FolderOf(fileName);
  TMemoryStream raw;
  try {
    // The records written below must match PictureRecords(kWrittenSkinFormat): these five keys, in
    // this order.
    raw.WriteValue<int32_t>(kWrittenSkinFormat);
    for (const char* key : {"picture", "inactivepicture", "mask", "rolluppicture", "rollupmask"}) {
      AnsiString name = ini.ReadString("PICTURES", key, "");
      TBitmap b;
      // A named picture that fails to load throws, and the handler below catches it; an empty name
      // leaves b empty.
      if (!name.empty()) b.LoadFromFile(ToWide(folder + name));
      // Flag byte 1 marks an absent picture and writes no bitmap; flag 0 is followed by the bitmap
      // itself.
      if (b.Empty()) {
        raw.WriteValue<uint8_t>(1);
      } else {
        raw.WriteValue<uint8_t>(0);
        b.SaveToStream(&raw);
      }
    }
    TStringList names;
    skutils::ReadList(&ini, "PICTURES", "activepictures", &names);
    // The numbered pictures carry no flag bytes, only their count, so every listed file must load.
    // ReadSkin relies on this count to find where the ini text starts.
    raw.WriteValue<int32_t>(names.Count());
    for (int i = 0; i < names.Count(); ++i) {
      TBitmap b;
      b.LoadFromFile(ToWide(folder + names[i]));
      b.SaveToStream(&raw);
    }
    // The ini text comes last and runs to the end of the block.
    lines.SaveToStream(&raw);
    CompressStream(&raw, data_);
  } catch (...) {
    // A failure part way through leaves CompressedData empty rather than half-written, and the
    // error still reaches the caller.
    data_->Clear();
    throw;
  }
  // Rewinds the new block for its readers.
  data_->SetPosition(0);
}

void TskCompressedStoredSkin::LoadFromCompressedFile(const AnsiString& fileName) {
  // Cleared first, so a file that cannot be opened, has an unknown format or is damaged leaves
  // CompressedData empty.
  data_->Clear();
  TFileStream f(ToWide(fileName), fmOpenRead | fmShareDenyWrite);
  // A compressed skin file is an int32 format, an int32 length and then that many bytes of
  // compressed block.
  int32_t format = f.ReadValue<int32_t>();
  // Formats up to kMaxSkinFormat are accepted. A file of format 4, for example, returns here with
  // CompressedData empty and no error.
  if (format > kMaxSkinFormat) return;
  int32_t length = f.ReadValue<int32_t>();
  // The length must fit in what is left of the file. In a 108-byte file, 100 bytes follow the 8
  // header bytes, so a length of 120 or -1 raises EReadError, while 100 copies the rest.
  if (length < 0 || length > f.Size() - f.Position()) throw EReadError(rtl::msg::ReadError);
  // A length of 0 leaves the block empty, which IsEmpty then reports.
  if (length > 0) data_->CopyFrom(&f, length);
  data_->SetPosition(0);
}

void TskCompressedStoredSkin::SaveToCompressedFile(const AnsiString& fileName) {
  TFileStream f(ToWide(fileName), fmCreate);
  // Writes the same two-field header that LoadFromCompressedFile reads back, with format 2.
  f.WriteValue<int32_t>(kWrittenSkinFormat);
  // The size goes out as int32, matching the reader's length field.
  f.WriteValue<int32_t>(int32_t(data_->Size()));
  if (data_->Size() > 0) f.WriteBuffer(data_->Memory(), data_->Size());
}

// ---------------------------------------------------------------- TskResourceStrData

TskResourceStrData::TskResourceStrData(TComponent* owner) : TComponent(owner), resStrings_(new TStringList()) {
  // Every component starts with the built-in texts; assigning ResStrings replaces all of them.
  for (const char* line : kDefaultResStrings) resStrings_->Add(line);
}

TskResourceStrData::~TskResourceStrData() { delete resStrings_; }

void TskResourceStrData::DeclareProperties(TPropertyList& p) {
  p.Prop("ResStrings", &TskResourceStrData::ResStrings, &TskResourceStrData::SetResStrings);
  // The declared default matches charSet_'s initializer.
  p.Prop("CharSet", &TskResourceStrData::CharSet, &TskResourceStrData::SetCharSet).Default(1);
}

// ---------------------------------------------------------------- TskSkinData

TskSkinData::TskSkinData(TComponent* owner)
    : TComponent(owner),
      Picture(new TBitmap()),
      InactivePicture(new TBitmap()),
      Mask(new TBitmap()),
      RollUpPicture(new TBitmap()),
      RollUpMask(new TBitmap()),
      ActivePicturesNames(new TStringList()) {}

TskSkinData::~TskSkinData() {
  // Empty is set before anything is freed. The element lists are cleared next, and only then are
  // the bitmaps and the names list deleted.
  Empty = true;
  ClearObjects();
  delete Picture;
  delete InactivePicture;
  delete Mask;
  delete RollUpPicture;
  delete RollUpMask;
  delete ActivePicturesNames;
}

void TskSkinData::DeclareProperties(TPropertyList& p) {
  // The declared default matches enableSkinEffects_'s initializer.
  p.Prop("EnableSkinEffects", &TskSkinData::EnableSkinEffects, &TskSkinData::SetEnableSkinEffects).Default(1);
  p.Prop("CompressedStoredSkin", &TskSkinData::CompressedStoredSkin, &TskSkinData::SetCompressedStoredSkin);
  p.Prop("ResourceStrData", &TskSkinData::ResourceStrData, &TskSkinData::SetResourceStrData);
}

void TskSkinData::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  // Only removals matter. A freed stored skin or string component must not stay referenced, since
  // the next setter call would unregister from it.
  if (op != opRemove) return;
  if (c == storedSkin_) storedSkin_ = nullptr;
  if (c == resourceStrData_) resourceStrData_ = nullptr;
}

void TskSkinData::SetCompressedStoredSkin(TskCompressedStoredSkin* v) {
  // Unregisters from the old component only when it changes; setting the same one again just
  // registers once more.
  if (storedSkin_ && storedSkin_ != v) storedSkin_->RemoveFreeNotification(this);
  storedSkin_ = v;
  if (!v) return;
  // Registers for removal notice, so that Notification can clear storedSkin_ when v is freed.
  v->FreeNotification(this);
  // Outside the designer, assigning a stored skin loads it at once, including an assignment made
  // while the form is read. In the designer nothing loads.
  if (!ComponentState().Contains(csDesigning)) LoadFromCompressedStoredSkin(v);
}

void TskSkinData::SetResourceStrData(TskResourceStrData* v) {
  if (resourceStrData_ && resourceStrData_ != v) resourceStrData_->RemoveFreeNotification(this);
  resourceStrData_ = v;
  if (v) v->FreeNotification(this);
  // The message goes out even when v is nullptr, so the forms also learn that the strings were
  // removed.
  if (!ComponentState().Contains(csDesigning)) SendSkinDataMessage(WM_CHANGERESSTRDATA);
}

int TskSkinData::GetControlIndex(const AnsiString& name) const {
  // A linear search that returns the first match; with duplicate names, a later element can never
  // be found by name.
  for (size_t i = 0; i < CtrlList.size(); ++i)
    if (CtrlList[i]->IDName == name) return int(i);
  return -1;
}

void TskSkinData::ClearObjects() {
  // The lists own their elements, so clearing them deletes every area, object, control and
  // numbered picture.
  AreaList.clear();
  ObjectList.clear();
  CtrlList.clear();
  ActivePictures.clear();
  ActivePicturesNames->Clear();
  // Only the picture index of the two window settings is reset; their other fields keep the old
  // skin's values until the next read overwrites them.
  PopupWindow.WindowPictureIndex = -1;
  HintWindow.WindowPictureIndex = -1;
}

void TskSkinData::ClearAll() {
  ClearObjects();
  // Assign(nullptr) empties each bitmap but keeps the object, so Picture, Mask and the other
  // pointers stay valid for code that holds them.
  for (TBitmap* b : {Picture, InactivePicture, Mask, RollUpPicture, RollUpMask}) b->Assign(nullptr);
  PictureName.clear();
  InactivePictureName.clear();
  MaskName.clear();
  RollUpPictureName.clear();
  RollUpMaskName.clear();
  // Nothing of the previous skin's description stays either.
  SkinName.clear();
  SkinAuthor.clear();
  AuthorEmail.clear();
  AuthorURL.clear();
  SkinComments.clear();
  Empty = true;
}

void TskSkinData::SendSkinDataMessage(UINT msg) {
  // The component itself travels as wParam, so a form served by several skin data components can
  // tell which one sent the message.
  WPARAM w = reinterpret_cast<WPARAM>(this);
  // When the owner is a form, it is told first, before any other form.
  auto* ownerForm = dynamic_cast<TCustomForm*>(Owner());
  // SendMessageA is synchronous: the form has handled the message before the next form is sent it.
  if (ownerForm) SendMessageA(ownerForm->Handle(), msg, w, 1000);
  // Without a Screen, only the owner form hears of the change.
  if (!Screen) return;
  // A form may close while it handles the message: walk a copy.
  std::vector<TCustomForm*> forms;
  for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
  for (TCustomForm* f : forms) {
    // Skipped so that the owner form gets each message once.
    if (f == ownerForm) continue;
    bool stillThere = false;
    // A form closed by an earlier handler has left Screen's list, so it is found missing here and
    // nothing is sent to it.
    for (int i = 0; i < Screen->FormCount(); ++i) stillThere = stillThere || Screen->Forms(i) == f;
    if (stillThere) SendMessageA(f->Handle(), msg, w, 1000);
  }
}

void TskSkinData::LoadFromCompressedStoredSkin(TskCompressedStoredSkin* skin) {
  // A null or empty stored skin returns before any message is sent, leaving the current skin
  // untouched.
  if (!skin || skin->IsEmpty()) return;
  // Empty and WM_BEFORECHANGESKINDATA come before ClearAll, so the forms hear of the change while
  // the old skin still exists.
  Empty = true;
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  ClearAll();
  TMemoryStream stream;
  try {
    skin->DeCompressToStream(&stream);
    stream.SetPosition(0);
    // The block must hold at least the 4-byte format, and the format must not exceed
    // kMaxSkinFormat. Otherwise the function returns with the skin cleared and Empty still true.
    if (stream.Size() < 4 || stream.ReadValue<int32_t>() > kMaxSkinFormat) return;
    // ReadSkin rewinds and reads the format again itself.
    ReadSkin(&stream);
  } catch (...) {
    // Nothing of a half-read skin stays behind.
    ClearAll();
    // The error is rethrown after clearing; Empty is still true from above.
    throw;
  }
  // Empty turns false only after a full read, before the forms are told.
  Empty = false;
  // Each form gets WM_CHANGESKINDATA before any form gets WM_AFTERCHANGESKINDATA.
  SendSkinDataMessage(WM_CHANGESKINDATA);
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
}

void TskSkinData::ReadSkin(TMemoryStream* stream) {
  // Starts over at the format, so the caller may leave the stream anywhere.
  stream->SetPosition(0);
  int32_t format = stream->ReadValue<int32_t>();
  // The records depend on the format. Format 3, for example, reads picture, inactive picture and
  // mask, so the roll-up bitmaps stay as ClearAll left them.
  for (PictureSlot slot : PictureRecords(format)) {
    TBitmap* target = slot == psPicture    ? Picture
                      : slot == psInactive ? InactivePicture
                      : slot == psMask     ? Mask
                      : slot == psRollUp   ? RollUpPicture
                                           : RollUpMask;
    // Flag 0 means a bitmap follows. Any other flag means the picture is absent, and no further
    // bytes are read for it.
    if (stream->ReadValue<uint8_t>() == 0) target->LoadFromStream(stream);
    else target->Assign(nullptr);
  }
  // The count is only believed as far as there are bytes for the pictures.
  int32_t count = stream->ReadValue<int32_t>();
  // A zero or negative count adds no picture. Each picture needs at least one byte left, so a
  // count larger than the data raises EReadError once the stream runs out, rather than allocating
  // further.
  for (int32_t i = 0; i < count; ++i) {
    if (stream->Position() >= stream->Size()) throw EReadError("Stream read error");
    // The bitmap is in the list before it is read, so ClearAll frees it if the read throws.
    ActivePictures.push_back(std::make_unique<TBitmap>());
    ActivePictures.back()->LoadFromStream(stream);
  }
  TStringList lines;
  // The rest of the block is the skin ini.
  lines.LoadFromStream(stream);
  TMemIniFile ini(u"");
  ini.SetStrings(&lines);

  SkinName = ini.ReadString("VERSION", "skinname", "");
  SkinAuthor = ini.ReadString("VERSION", "skinauthor", "");
  AuthorEmail = ini.ReadString("VERSION", "authoremail", "");
  AuthorURL = ini.ReadString("VERSION", "authorurl", "");
  SkinComments = ini.ReadString("VERSION", "skincomments", "");
  PictureName = ini.ReadString("PICTURES", "picture", "");
  // MaskName must be read before ReadFormInfo, which uses it to decide whether to adjust the mask
  // area and the hit-test corners.
  MaskName = ini.ReadString("PICTURES", "mask", "");
  RollUpPictureName = ini.ReadString("PICTURES", "rolluppicture", "");
  RollUpMaskName = ini.ReadString("PICTURES", "rollupmask", "");
  // LoadFromIniFile packs the numbered bitmaps in this list's order. For a block packed from an
  // ini, ActivePicturesNames[i] therefore names ActivePictures[i].
  skutils::ReadList(&ini, "PICTURES", "activepictures", ActivePicturesNames);

  ReadFormInfo(&ini);
  ReadPopupWindow(&ini);
  ReadHintWindow(&ini);
  // Areas, objects and controls each only append to lists that ClearAll emptied beforehand.
  ReadAreas(&ini);
  ReadObjects(&ini);
  ReadControls(&ini);
}

void TskSkinData::ReadFormInfo(TCustomIniFile* ini) {
  using namespace skutils;
  const char* s = "FORMINFO";
  LTPoint = ReadPoint(ini, s, "lefttoppoint");
  RTPoint = ReadPoint(ini, s, "righttoppoint");
  LBPoint = ReadPoint(ini, s, "leftbottompoint");
  RBPoint = ReadPoint(ini, s, "rightbottompoint");
  ClRect = ReadRect(ini, s, "clientrect");
  BGPictureIndex = ini->ReadInteger(s, "bgpictureindex", -1);
  MDIBGPictureIndex = ini->ReadInteger(s, "mdibgpictureindex", -1);
  LeftStretch = ReadBoolean(ini, s, "leftstretch");
  RightStretch = ReadBoolean(ini, s, "rightstretch");
  TopStretch = ReadBoolean(ini, s, "topstretch");
  BottomStretch = ReadBoolean(ini, s, "bottomstretch");
  ButtonsRect = ReadRect(ini, s, "buttonsrect");
  CaptionRect = ReadRect(ini, s, "captionrect");
  ButtonsOffset = ini->ReadInteger(s, "buttonsoffset", 0);
  ButtonsInLeft = ReadBoolean(ini, s, "buttonsinleft");
  MaskRectArea = ReadRect(ini, s, "maskrectarea");
  HitTestLTPoint = ReadPoint(ini, s, "hittestlefttoppoint");
  HitTestRTPoint = ReadPoint(ini, s, "hittestrighttoppoint");
  HitTestLBPoint = ReadPoint(ini, s, "hittestleftbottompoint");
  HitTestRBPoint = ReadPoint(ini, s, "hittestrightbottompoint");
  // The mask adjustments run only for a skin that names a mask picture.
  if (!MaskName.empty()) {
    // The masked area always holds the client area; hit-test corners
    // default to the frame corners.
    if (IsNullRect(MaskRectArea)) {
      MaskRectArea = ClRect;
    } else {
      // The mask area grows until it contains the client rect. Mask {5,5,100,80} with client rect
      // {10,0,90,90} becomes {5,0,100,90}.
      MaskRectArea.left = std::min(MaskRectArea.left, ClRect.left);
      MaskRectArea.top = std::min(MaskRectArea.top, ClRect.top);
      MaskRectArea.right = std::max(MaskRectArea.right, ClRect.right);
      MaskRectArea.bottom = std::max(MaskRectArea.bottom, ClRect.bottom);
    }
    // Hit-test corners are copied from the corner points as read, before the clamping below moves
    // those points.
    if (IsNullPoint(HitTestLTPoint)) HitTestLTPoint = LTPoint;
    if (IsNullPoint(HitTestRTPoint)) HitTestRTPoint = RTPoint;
    if (IsNullPoint(HitTestLBPoint)) HitTestLBPoint = LBPoint;
    if (IsNullPoint(HitTestRBPoint)) HitTestRBPoint = RBPoint;
  }
  RollUpLeftPoint = ReadPoint(ini, s, "rollupleftpoint");
  RollUpRightPoint = ReadPoint(ini, s, "rolluprightpoint");
  MainMenuRect = ReadRect(ini, s, "mainmenurect");
  IconRect = ReadRect(ini, s, "iconrect");
  MainMenuPopupUp = ReadBoolean(ini, s, "mainmenupopupup");
  BorderWidth = ini->ReadInteger(s, "borderwidth", 0);
  FormCursorIndex = ini->ReadInteger(s, "cursorindex", -1);
  AutoRenderingInActiveImage = ReadBoolean(ini, s, "autorenderinginactiveimage");
  // A missing key reads as "iebrightness", while a present but unknown word gives ieGrayScale.
  InActiveEffect = InactiveEffectOf(ini->ReadString(s, "inactiveeffect", "iebrightness"));
  // Clamping runs only when RBPoint differs from LTPoint in both x and y; an equal x or y leaves
  // all four corners as read.
  if (RBPoint.x != LTPoint.x && RBPoint.y != LTPoint.y) {
    // Corner pictures stay inside the client rectangle.
    LTPoint.x = std::max(LTPoint.x, ClRect.left);
    LTPoint.y = std::max(LTPoint.y, ClRect.top);
    // For example, with ClRect {10,20,380,290}, LTPoint (2,30) becomes (10,30) and RBPoint
    // (400,300) becomes (380,290).
    RTPoint.x = std::min(RTPoint.x, ClRect.right);
    RTPoint.y = std::max(RTPoint.y, ClRect.top);
    LBPoint.x = std::max(LBPoint.x, ClRect.left);
    LBPoint.y = std::min(LBPoint.y, ClRect.bottom);
    RBPoint.x = std::min(RBPoint.x, ClRect.right);
    RBPoint.y = std::min(RBPoint.y, ClRect.bottom);
  }
}

void TskSkinData::ReadPopupWindow(TCustomIniFile* ini) {
  using namespace skutils;
  const char* s = "POPUPWINDOW";
  TskDataSkinPopupWindow& w = PopupWindow;
  // Every key has a default, so a skin without [POPUPWINDOW] gets picture index -1 and zero points
  // and rectangles.
  w.WindowPictureIndex = ini->ReadInteger(s, "windowpictureindex", -1);
  w.MaskPictureIndex = ini->ReadInteger(s, "maskpictureindex", -1);
  w.LTPoint = ReadPoint(ini, s, "lefttoppoint");
  w.RTPoint = ReadPoint(ini, s, "righttoppoint");
  w.LBPoint = ReadPoint(ini, s, "leftbottompoint");
  w.RBPoint = ReadPoint(ini, s, "rightbottompoint");
  w.CursorIndex = ini->ReadInteger(s, "cursorindex", -1);
  w.ItemsRect = ReadRect(ini, s, "itemsrect");
  w.ScrollMarkerColor = ini->ReadInteger(s, "scrollmarkercolor", 0);
  w.ScrollMarkerActiveColor = ini->ReadInteger(s, "scrollmarkeractivecolor", 0);
  w.LeftStretch = ReadBoolean(ini, s, "leftstretch");
  w.RightStretch = ReadBoolean(ini, s, "rightstretch");
  w.TopStretch = ReadBoolean(ini, s, "topstretch");
  w.BottomStretch = ReadBoolean(ini, s, "bottomstretch");
}

void TskSkinData::ReadHintWindow(TCustomIniFile* ini) {
  using namespace skutils;
  const char* s = "HINTWINDOW";
  TskDataSkinHintWindow& w = HintWindow;
  w.WindowPictureIndex = ini->ReadInteger(s, "windowpictureindex", -1);
  w.MaskPictureIndex = ini->ReadInteger(s, "maskpictureindex", -1);
  w.LTPoint = ReadPoint(ini, s, "lefttoppoint");
  w.RTPoint = ReadPoint(ini, s, "righttoppoint");
  w.LBPoint = ReadPoint(ini, s, "leftbottompoint");
  w.RBPoint = ReadPoint(ini, s, "rightbottompoint");
  w.ClRect = ReadRect(ini, s, "clientrect");
  // Without the keys, the hint font is the shared default name at height 14.
  w.FontName = ini->ReadString(s, "fontname", skDefaultFontName());
  w.FontHeight = ini->ReadInteger(s, "fontheight", 14);
  w.FontStyle = ReadFontStyles(ini, s, "fontstyle");
  w.FontColor = ini->ReadInteger(s, "fontcolor", 0);
  w.LeftStretch = ReadBoolean(ini, s, "leftstretch");
  w.RightStretch = ReadBoolean(ini, s, "rightstretch");
  w.TopStretch = ReadBoolean(ini, s, "topstretch");
  w.BottomStretch = ReadBoolean(ini, s, "bottomstretch");
}

void TskSkinData::ReadAreas(TCustomIniFile* ini) {
  // Every index up to the count and the last one present, a missing one as
  // an empty area; never more areas than the section has keys.
  const int count = ini->ReadInteger("SKINAREAS", "count", 0);
  // keys.values pairs each index found with its entry in index order (rbegin gives the highest),
  // and keys.keys caps how many areas are made.
  const skutils::IndexedKeys keys = skutils::ReadIndexedKeys(ini, "SKINAREAS", "", count);
  // -1 when no entry was found, which makes the loop below add nothing.
  const int last = keys.values.empty() ? -1 : keys.values.rbegin()->first;
  // Entries at indices 0, 1 and 3 give last = 3, and indices 0 to 3 are visited while below
  // keys.keys. Index 2 becomes an area with an empty name and skutils::NullRect(), so AreaList
  // position i always matches ini index i.
  for (int i = 0; i <= last && i < keys.keys; ++i) {
    AnsiString name, rect;
    // An entry without a colon also becomes such an empty area, which keeps later positions in
    // step.
    if (SplitAtColon(keys.Value(i), name, rect))
      AreaList.push_back(std::make_unique<TskDataSkinArea>(name, skutils::StrToRect(rect)));
    else
      AreaList.push_back(std::make_unique<TskDataSkinArea>(AnsiString(), skutils::NullRect()));
  }
}

void TskSkinData::ReadObjects(TCustomIniFile* ini) {
  // Every index up to the count that the section holds, in index order.
  const int count = ini->ReadInteger("SKINOBJECTS", "count", 0);
  for (const auto& [i, entry] : skutils::ReadIndexedKeys(ini, "SKINOBJECTS", "", count).values) {
    AnsiString name, kind;
    // Unlike areas, objects are not padded. A missing index, an entry without a colon or an
    // unknown kind word is skipped, so ObjectList positions need not match ini indices.
    if (!SplitAtColon(entry, name, kind)) continue;
    // The entry is "name:kind"; the kind word after the first colon chooses the class.
    std::unique_ptr<TskDataSkinObject> o(CreateSkinObject(kind, name));
    if (!o) continue;
    ObjectList.push_back(std::move(o));
    // LoadFromFile runs after push_back, so an element whose section fails to read is already
    // owned by ObjectList and is freed by ClearAll.
    ObjectList.back()->LoadFromFile(ini);
  }
}

void TskSkinData::ReadControls(TCustomIniFile* ini) {
  // Every index up to the count that the section holds, in index order.
  const int count = ini->ReadInteger("SKINCONTROLS", "count", 0);
  // Controls follow the same skipping rules as objects; GetControlIndex searches the order that
  // results.
  for (const auto& [i, entry] : skutils::ReadIndexedKeys(ini, "SKINCONTROLS", "", count).values) {
    AnsiString name, kind;
    if (!SplitAtColon(entry, name, kind)) continue;
    std::unique_ptr<TskDataSkinControl> c(CreateSkinControl(kind, name));
    if (!c) continue;
    CtrlList.push_back(std::move(c));
    CtrlList.back()->LoadFromFile(ini);
  }
}
