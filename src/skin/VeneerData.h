// The skin component and the skin model it holds: the packed skin file kept
// in the form ("SkinStream"), unpacked and its ini text read into named skin
// images, a colour table and the caption-button descriptions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Controls.h"
#include "classlib/Graphics.h"

class TSkinReader;
class TQuickIni;

// A named skin image with the margins for nine-slice drawing.
class TDataSkinObject : public TObject {
  TESS_CLASS(TDataSkinObject, TObject)
 public:
  TDataSkinObject();
  ~TDataSkinObject() override;

  int32_t LeftWidth = 0;
  int32_t TopHeight = 0;
  int32_t RightWidth = 0;
  int32_t BottomHeight = 0;
  TBitmap* Map;  // owned; empty when the skin gave no usable image
  int32_t Trans = 0;  // non-zero: magenta is transparent
  int32_t Tile = 0;   // 0 stretch the middle parts, 1 tile
  AnsiString IDName;
  int32_t Frame = 1;  // equal frames side by side, one per state
  int32_t Style = 0;
  int32_t NormalColour = -1;
  int32_t MouseOverColour = -1;
  int32_t PressedColour = -1;
  int32_t NormalColour2 = 0;
  int32_t MouseOverColour2 = 0;
  int32_t PressedColour2 = 0;
  // Whether the skin gave each of the three Colour2 keys.
  bool NormalColour2Given = false;
  bool MouseOverColour2Given = false;
  bool PressedColour2Given = false;
};

class TDataSkinBorder : public TDataSkinObject {
  TESS_CLASS(TDataSkinBorder, TDataSkinObject)
 public:
  TDataSkinBorder();
  ~TDataSkinBorder() override;
  TBitmap* Map2;  // owned second image
};

// The caption: text placement and colours. LeftWidth, TopHeight and
// RightWidth hold the text shift, vertical shift and right clip.
class TDataSkinTitle : public TDataSkinObject {
  TESS_CLASS(TDataSkinTitle, TDataSkinObject)
 public:
  static constexpr int32_t NotGiven = 0x1FFFFFFF;
  int32_t TextAlignment = 0;
  int32_t Textbackground = 0;
  int32_t FontHeight = 14;
  int32_t TXTBackleft = 0;
  int32_t TXTBackRight = 0;
  int32_t ActiveTextColor = NotGiven;
  int32_t InActiveTextColor = NotGiven;
};

// The push button, with the check-box and radio-button glyph strips.
class TDataSkinButton : public TDataSkinObject {
  TESS_CLASS(TDataSkinButton, TDataSkinObject)
 public:
  TDataSkinButton();
  ~TDataSkinButton() override;
  TBitmap* CheckMap;  // owned
  TBitmap* RadioMap;  // owned
  int32_t CheckFrame = 0;
  int32_t RadioFrame = 0;
};

// A caption button.
class TDataSkinSysButton : public TDataSkinObject {
  TESS_CLASS(TDataSkinSysButton, TDataSkinObject)
 public:
  int32_t Action = 0;
  int32_t Align = 0;
  int32_t Xcoord = 0;
  int32_t Ycoord = 0;
  int32_t CombineOp = -1;
  int32_t Visibility = 0;
  int32_t Visibility1 = 0;
};

// The group box.
class TDataSkinBoxLabel : public TDataSkinObject {
  TESS_CLASS(TDataSkinBoxLabel, TDataSkinObject)
 public:
  int32_t BackgroundLeftShift = 0;
  int32_t BackgroundRightShift = 0;
  int32_t BackgroundAlignment = 0;
};

enum TSkinControlType {
  xcMainMenu, xcPopupMenu, xcMenuItem, xcToolbar, xcControlbar, xcCombo, xcCheckBox, xcRadioButton,
  xcProgress, xcScrollbar, xcEdit, xcButton, xcBitBtn, xcSpeedButton, xcSpin, xcPanel, xcGroupBox,
  xcStatusBar, xcTab, xcTrackBar, xcSystemMenu, xcFastReport
};
using TSkinControls = TSet<TSkinControlType>;

enum TSkinOption {
  xoMDIScrollbar, xoMenuMerge, xoTransparent, xoPreview, xoParentBackGround, xoNoFocusRect,
  xoToolbarBK, xoToolbarButton, xoMDIChildBorder, xoMenuBG, xoCaptionButtonHint, xoFormScrollbar
};
using TSkinOptions = TSet<TSkinOption>;

enum TSkinFormType { sfMainform, sfOnlyThisForm, sfDialog, sfDLL };

TESS_ENUM_NAMES(TSkinControlType, "xcMainMenu", "xcPopupMenu", "xcMenuItem", "xcToolbar", "xcControlbar", "xcCombo",
                "xcCheckBox", "xcRadioButton", "xcProgress", "xcScrollbar", "xcEdit", "xcButton", "xcBitBtn",
                "xcSpeedButton", "xcSpin", "xcPanel", "xcGroupBox", "xcStatusBar", "xcTab", "xcTrackBar",
                "xcSystemMenu", "xcFastReport");
TESS_ENUM_NAMES(TSkinOption, "xoMDIScrollbar", "xoMenuMerge", "xoTransparent", "xoPreview", "xoParentBackGround",
                "xoNoFocusRect", "xoToolbarBK", "xoToolbarButton", "xoMDIChildBorder", "xoMenuBG",
                "xoCaptionButtonHint", "xoFormScrollbar");
TESS_ENUM_NAMES(TSkinFormType, "sfMainform", "sfOnlyThisForm", "sfDialog", "sfDLL");

// Slots of the colour table.
constexpr int SkinColourCount = 19;
enum TSkinColourSlot {
  scWindowText = 0, scTitleTextActive = 1, scTitleTextNoActive = 2, scButtonFace = 3, scButtonText = 4,
  scButtonHilight = 5, scButtonlight = 6, scButtonShadow = 7, scButtonDkShadow = 8, scHilightText = 11,
  scHilight = 12, scMenubar = 13, scMenuBarText = 14, scMenuText = 15, scMenu = 16, scScrollbar = 18
};

// Text drawn for the painters: wide when the process runs wide, else
// converted to ANSI in the skin manager's code page.
int SkinDrawText(HDC DC, const WideString& Text, RECT& Rect, UINT Flags);
// Whether the process draws wide text (the NT platform); tests switch it.
extern bool SkinWideText;
// ANSI text as wide text in the skin manager's code page.
WideString SkinAnsiToWide(const AnsiString& Text);

// The decimal numbers of Text, separated by any other characters, as red,
// green and blue (missing numbers 0; each at most 255).
COLORREF ParseSkinColour(const AnsiString& Text);

using TFormSkinEvent = TEvent<void(TObject* Sender, const AnsiString& aName, bool& DoSkin)>;
class TControl;
// Chooses the painter of a control (SkinnedControl stays nullptr: the usual rules choose).
using TSkinControlEvent = TEvent<void(TObject* Sender, TObject* SkinData, TObject* Form, TControl* Control,
                                      const AnsiString& ControlClass, TComponent*& SkinnedControl)>;
// Around skinning one window: its handle and window class name.
using TSkinFormEvent = TEvent<void(TObject* Sender, HWND ahwnd, const AnsiString& aName)>;

class TSkinData : public TComponent {
  TESS_CLASS(TSkinData, TComponent)
 public:
  static constexpr uint32_t DefaultSkinControls = 0x1FFFFB;

  explicit TSkinData(TComponent* AOwner);
  ~TSkinData() override;

  // -- published properties
  bool Active() const { return active_; }
  void SetActive(bool Value);
  int DisableTag = 99;
  TSkinControls SkinControls = TSkinControls::FromBits(DefaultSkinControls);
  TSkinOptions Options{xoPreview, xoToolbarBK, xoCaptionButtonHint};
  TStringList* Skin3rd() const { return skin3rd_; }
  const AnsiString& SkinFile() const { return skinFile_; }
  void SetSkinFile(const AnsiString& Value);
  AnsiString SkinStore() const;
  void SetSkinStore(const AnsiString&) {}
  TSkinFormType SkinFormtype = sfMainform;
  AnsiString Version() const { return "5.40.07.15"; }
  void SetVersion(const AnsiString&) {}
  bool MenuUpdate = true;
  bool MenuMerge = false;
  TFormSkinEvent OnFormSkin;
  TNotifyEvent OnSkinChanged;
  TSkinControlEvent OnSkinControl;
  TSkinFormEvent OnBeforeSkinForm;
  TSkinFormEvent OnAfterSkinForm;
  static void DeclareProperties(TPropertyList& p);

  // -- the stored skin and loading it
  TMemoryStream* SkinStream() const { return stored_; }
  // Unpacks the stored skin and reads its ini into the model. False when
  // the archive could not be read (the previous model stays as it was).
  bool LoadSkinFromStream();
  void DefineProperties(TFiler& Filer) override;
  void Loaded() override;

  // Whether a window of the class aName is to be skinned.
  bool FormSkinAllowed(const AnsiString& aName);
  const AnsiString& LastFormSkinName() const { return lastFormName_; }
  void SkinChanged();
  // After a new skin was read at run time: the skinned windows take it.
  void Reapply();

  // -- the model
  bool Empty() const { return noSkin_; }
  // Counts the skins loaded: pictures painters keep between paints are
  // made again when it changes.
  unsigned Generation() const { return generation_; }
  const AnsiString& SkinName() const { return skinName_; }
  COLORREF Colour(int Slot) const { return colours_[Slot]; }
  bool ColourGiven(int Slot) const { return colourGiven_[Slot]; }
  TDataSkinBorder* Left() const { return left_.get(); }
  TDataSkinBorder* Right() const { return right_.get(); }
  TDataSkinBorder* Top() const { return top_.get(); }
  TDataSkinBorder* Bottom() const { return bottom_.get(); }
  TDataSkinButton* Buttons() const { return buttons_.get(); }
  TDataSkinTitle* Title() const { return title_.get(); }
  // A skin object by its section name ("Progress", "Tab.Pane", "MenuBar",
  // ...), nullptr when the skin has none.
  TDataSkinObject* Object(const AnsiString& Name) const;
  const std::vector<std::unique_ptr<TDataSkinSysButton>>& SysButtons() const { return sysButtons_; }
  // The colour sampled from the top border (ButtonFace without one).
  COLORREF TopColour() const { return topColour_; }
  int TileLeftMenu() const { return tileLeftMenu_; }
  int TileRightMenu() const { return tileRightMenu_; }
  // How many images the last load decoded: each image of the skin once,
  // however many sections name it.
  int ImagesDecoded() const { return imagesDecoded_; }

  // -- state derived from the skin and the system
  // A solid brush of the ButtonFace colour, made again at every load.
  HBRUSH ButtonFaceBrush() const { return buttonFaceBrush_; }
  // The 16 x 16 glyphs of the built-in bitmap "ZORADUZIDE" (restore,
  // maximise, minimise, close; white transparent) for the system menu.
  TImageList* MenuGlyphs() const { return menuGlyphs_; }
  // The application's small icon on magenta at the small-icon size (empty
  // when the application has none); made when the component loads.
  TBitmap* SmallIcon() const { return smallIcon_; }
  void MakeSmallIcon();
  // The system's caption font (non-client metrics).
  TFont* CaptionFont() const { return captionFont_; }
  void ReadCaptionFont();
  // The size of a maximised window.
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }

  // Caption-button hints: shown at Where (screen) when xoCaptionButtonHint
  // is in Options and none is shown yet; hidden again by HideHint.
  void ShowHint(const AnsiString& Text, POINT Where);
  void HideHint();
  bool HintShown() const { return hintShown_; }
  THintWindow* HintWindow() const { return hint_; }
  // How long the mouse has rested on the hot caption button (ms).
  int HoverTime = 0;

 private:
  // Accessors of the published fields above.
  int GetDisableTag() const { return DisableTag; }
  void SetDisableTag(int Value) { DisableTag = Value; }
  TSkinControls GetSkinControls() const { return SkinControls; }
  void SetSkinControls(TSkinControls Value) { SkinControls = Value; }
  TSkinOptions GetOptions() const { return Options; }
  void SetOptions(TSkinOptions Value) { Options = Value; }
  TStrings* GetSkin3rd() const;
  void SetSkin3rd(TStrings* Value);
  TSkinFormType GetSkinFormtype() const { return SkinFormtype; }
  void SetSkinFormtype(TSkinFormType Value) { SkinFormtype = Value; }
  bool GetMenuUpdate() const { return MenuUpdate; }
  void SetMenuUpdate(bool Value) { MenuUpdate = Value; }
  bool GetMenuMerge() const { return MenuMerge; }
  void SetMenuMerge(bool Value) { MenuMerge = Value; }

  void ReadSections(TSkinReader& reader, TQuickIni& ini);
  void LoadImage(TSkinReader& reader, const AnsiString& value, TBitmap* dest);
  // The images of the skin being read, each decoded once however many
  // sections name it (empty for an entry that is no image).
  std::map<AnsiString, std::unique_ptr<TBitmap>> decoded_;
  int imagesDecoded_ = 0;
  TDataSkinObject* ReadObject(TSkinReader& reader, TQuickIni& ini, const AnsiString& section,
                              std::unique_ptr<TDataSkinObject> made, const AnsiString& imageKey = "Image");
  void ReadColour2(TQuickIni& ini, const AnsiString& section, TDataSkinObject* o);
  void ReadBorders(TSkinReader& reader, TQuickIni& ini);
  void ReadColours(TQuickIni& ini);
  void ReadSysButtons(TSkinReader& reader, TQuickIni& ini);
  void ReadButtons(TSkinReader& reader, TQuickIni& ini);
  void ReadTitle(TSkinReader& reader, TQuickIni& ini);

  bool active_ = false;
  AnsiString skinFile_;
  TStringList* skin3rd_;
  TMemoryStream* stored_;
  bool noSkin_ = true;
  unsigned generation_ = 0;
  AnsiString skinName_;
  AnsiString lastFormName_;
  COLORREF colours_[SkinColourCount] = {};
  bool colourGiven_[SkinColourCount] = {};
  std::unique_ptr<TDataSkinBorder> left_, right_, top_, bottom_;
  std::unique_ptr<TDataSkinButton> buttons_;
  std::unique_ptr<TDataSkinTitle> title_;
  std::map<AnsiString, std::unique_ptr<TDataSkinObject>> objects_;
  std::vector<std::unique_ptr<TDataSkinSysButton>> sysButtons_;
  COLORREF topColour_ = 0;
  HBRUSH buttonFaceBrush_ = nullptr;
  TImageList* menuGlyphs_;
  TBitmap* smallIcon_;
  TFont* captionFont_;
  int maxWidth_ = 0, maxHeight_ = 0;
  THintWindow* hint_;
  bool hintShown_ = false;
  int tileLeftMenu_ = 1;
  int tileRightMenu_ = 1;
};
