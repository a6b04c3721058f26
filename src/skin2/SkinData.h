// The stored-skin library's skin model: one skin (an ini text and its
// bitmaps) held in memory by the skin data component, which unpacks it from
// the zlib-compressed block of a stored-skin component and tells the
// application's forms before and after the change.
//
// Each skinnable thing of a skin is an element with its own ini section,
// named by its IDName: control elements (kinds listed in [SKINCONTROLS]) and
// object elements (kinds listed in [SKINOBJECTS]). Every element class reads
// and writes its ancestors' keys first, then its own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "platform/rtl/windef.h"

// ---------------------------------------------------------------- enumerations

// Frame placement of frame controls and frame objects ("framesplacement").
constexpr int fpHorizontal = 0, fpVertical = 1;
// Kind of the frame regulators ("kind").
constexpr int rkRound = 0, rkHorizontal = 1, rkVertical = 2;
// Kind of the gauge object ("kind").
constexpr int gkHorizontal = 0, gkVertical = 1;
// Caption button commands ("command").
constexpr int cmClose = 0, cmMaximize = 1, cmMinimize = 2, cmSysMenu = 3, cmDefault = 4, cmRollUp = 5,
              cmMinimizeToTray = 6;
// Morphing effects ("morphkind").
constexpr int mkDefault = 0, mkGradient = 1, mkLeftGradient = 2, mkRightGradient = 3, mkLeftSlide = 4,
              mkRightSlide = 5, mkPush = 6;
// Rendering of the inactive form picture ([FORMINFO] "inactiveeffect").
constexpr int ieBrightness = 0, ieDarkness = 1, ieGrayScale = 2, ieNoise = 3, ieSplitBlur = 4, ieInvert = 5;

// The font name elements and windows use when the skin names none ("宋体").
AnsiString skDefaultFontName();

// ---------------------------------------------------------------- element bases

// One key of an element's section: how it is read into the element and
// written from it.
struct TskElementKey {
  // Reads one key into the element passed in; the string names the section to read. Keys() holds
  // one entry per key.
  std::function<void(TObject*, TCustomIniFile*, const AnsiString&)> Load;
  // The writing counterpart of Load, used by SaveToFile.
  std::function<void(TObject*, TCustomIniFile*, const AnsiString&)> Save;
};
using TskElementKeys = std::vector<TskElementKey>;

// Base of the elements listed in [SKINCONTROLS]. ReadControls creates them through
// CreateSkinControl, stores them in TskSkinData::CtrlList and calls LoadFromFile with the whole
// skin ini.
class TskDataSkinControl : public TObject {
  TESS_CLASS(TskDataSkinControl, TObject)
 public:
  explicit TskDataSkinControl(const AnsiString& idName);
  // Reads the element's keys from the section named IDName.
  virtual void LoadFromFile(TCustomIniFile* ini);
  // Erases the section named IDName and writes every key of the element.
  virtual void SaveToFile(TCustomIniFile* ini);
  // The keys of the element's section: its base's, then its own.
  virtual const TskElementKeys& Keys() const;
  // Taken from the part of the [SKINCONTROLS] entry before the first colon; GetControlIndex
  // compares against it with case mattering.
  AnsiString IDName;
  // The indices are -1 and the rect all zero until the section supplies them.
  int PictureIndex = -1;
  int MaskPictureIndex = -1;
  int CursorIndex = -1;
  RECT SkinRect = {0, 0, 0, 0};
};

// Base of the elements listed in [SKINOBJECTS]. ReadObjects creates them through CreateSkinObject
// into TskSkinData::ObjectList, skipping entries it cannot split or whose kind is unknown.
class TskDataSkinObject : public TObject {
  TESS_CLASS(TskDataSkinObject, TObject)
 public:
  explicit TskDataSkinObject(const AnsiString& idName);
  virtual void LoadFromFile(TCustomIniFile* ini);
  virtual void SaveToFile(TCustomIniFile* ini);
  virtual const TskElementKeys& Keys() const;
  // The part of the [SKINOBJECTS] entry before the first colon.
  AnsiString IDName;
  AnsiString Hint;
  bool RollUp = false;
  int ActivePictureIndex = -1;
  bool SkinRectInAPicture = false;
  int CursorIndex = -1;
  RECT SkinRect = {0, 0, 0, 0};
  RECT ActiveSkinRect = {0, 0, 0, 0};
  RECT InActiveSkinRect = {0, 0, 0, 0};
  bool Morphing = false;
  // Starts as mkDefault, the first of the morphing effects.
  int MorphKind = mkDefault;
};

// ---------------------------------------------------------------- element classes

class TskDataSkinBevel : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinBevel, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  int LightColor = 0;
  int DarkColor = 0;
};

// Adds the slider's colours, ruler and thumb rects after the base control keys.
class TskDataSkinSlider : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinSlider, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  int BGColor = 0;
  RECT HRulerRect = {0, 0, 0, 0};
  RECT HThumbRect = {0, 0, 0, 0};
  RECT VRulerRect = {0, 0, 0, 0};
  RECT VThumbRect = {0, 0, 0, 0};
  int EdgeSize = 0;
  int PointsColor = 0;
};

class TskDataSkinTreeView : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinTreeView, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int BGColor = 0;
};

class TskDataSkinRichEdit : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinRichEdit, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int BGColor = 0;
};

class TskDataSkinListView : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinListView, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int BGColor = 0;
};

// Adds items, buttons and track mark colours after the base control keys; the button fields are
// strings, not rects.
class TskDataSkinMainMenuBar : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinMainMenuBar, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  RECT ItemsRect = {0, 0, 0, 0};
  AnsiString MenuBarItem;
  AnsiString CloseButton;
  AnsiString MinButton;
  AnsiString MaxButton;
  AnsiString SysMenuButton;
  int TrackMarkColor = 0;
  int TrackMarkActiveColor = 0;
};

// The richest direct control element: tab states, client area, corner points, offsets and four
// font colours.
class TskDataSkinTabControl : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinTabControl, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  RECT TabRect = {0, 0, 0, 0};
  RECT ActiveTabRect = {0, 0, 0, 0};
  RECT FocusTabRect = {0, 0, 0, 0};
  RECT MouseInTabRect = {0, 0, 0, 0};
  RECT ClientRect = {0, 0, 0, 0};
  // -1 when the section gives no background picture index.
  int BGPictureIndex = -1;
  POINT LeftTopPoint = {0, 0};
  POINT RightTopPoint = {0, 0};
  POINT LeftBottomPoint = {0, 0};
  POINT RightBottomPoint = {0, 0};
  int TabLeftOffset = 0;
  int TabRightOffset = 0;
  RECT TabsBGRect = {0, 0, 0, 0};
  bool TabStretchEffect = false;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int FocusFontColor = 0;
  int MouseInFontColor = 0;
  AnsiString UpDown;
};

// A grid reads two separate fonts: the cell font and the Fixed one, each defaulting to the shared
// name at height 14.
class TskDataSkinGridControl : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinGridControl, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  RECT FixedCellRect = {0, 0, 0, 0};
  RECT SelectCellRect = {0, 0, 0, 0};
  RECT FocusCellRect = {0, 0, 0, 0};
  int FixedCellLeftOffset = 0;
  int FixedCellRightOffset = 0;
  RECT FixedCellTextRect = {0, 0, 0, 0};
  int CellLeftOffset = 0;
  int CellRightOffset = 0;
  RECT CellTextRect = {0, 0, 0, 0};
  int LinesColor = 0;
  int BGColor = 0;
  int BGPictureIndex = -1;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int SelectFontColor = 0;
  int FocusFontColor = 0;
  AnsiString FixedFontName = skDefaultFontName();
  int FixedFontHeight = 14;
  TFontStyles FixedFontStyle;
  int FixedFontColor = 0;
  bool CellStretchEffect = false;
  bool FixedCellStretchEffect = false;
};

// Besides its keys, it overrides LoadFromFile; the three keyless subclasses and the regulator
// below inherit both.
class TskDataSkinFrameControl : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinFrameControl, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  void LoadFromFile(TCustomIniFile* ini) override;
  // One frame unless the section says otherwise.
  int FramesCount = 1;
  // 0 is fpHorizontal.
  int FramesPlacement = 0;
};

// Declares no Keys of its own, so it reads exactly the frame control's keys; only the kind word
// that created it sets it apart.
class TskDataSkinAnimateControl : public TskDataSkinFrameControl {
  TESS_CLASS(TskDataSkinAnimateControl, TskDataSkinFrameControl)
 public:
  using TskDataSkinFrameControl::TskDataSkinFrameControl;
};

// Like the animate control, it reads only the frame control's keys and differs only by its kind
// word.
class TskDataSkinSwitchControl : public TskDataSkinFrameControl {
  TESS_CLASS(TskDataSkinSwitchControl, TskDataSkinFrameControl)
 public:
  using TskDataSkinFrameControl::TskDataSkinFrameControl;
};

// Reads only the frame control's keys; it is a separate class so that its kind word creates a
// distinct type.
class TskDataSkinFrameGauge : public TskDataSkinFrameControl {
  TESS_CLASS(TskDataSkinFrameGauge, TskDataSkinFrameControl)
 public:
  using TskDataSkinFrameControl::TskDataSkinFrameControl;
};

// Adds the regulator kind to the frame control's keys.
class TskDataSkinFrameRegulator : public TskDataSkinFrameControl {
  TESS_CLASS(TskDataSkinFrameRegulator, TskDataSkinFrameControl)
 public:
  using TskDataSkinFrameControl::TskDataSkinFrameControl;
  const TskElementKeys& Keys() const override;
  // 0 is rkRound.
  int Kind = 0;
};

// Base of the many control elements below it. Its corner points, client rect and stretch flag are
// read before each subclass's own keys.
class TskDataSkinCustomControl : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinCustomControl, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  POINT LeftTopPoint = {0, 0};
  POINT RightTopPoint = {0, 0};
  POINT LeftBottomPoint = {0, 0};
  POINT RightBottomPoint = {0, 0};
  RECT ClientRect = {0, 0, 0, 0};
  bool StretchEffect = false;
};

// Adds an item rect and a background picture index to the custom control keys.
class TskDataSkinControlBar : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinControlBar, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ItemRect = {0, 0, 0, 0};
  int BGPictureIndex = -1;
};

// Adds three up-button rects and three down-button rects to the custom control keys.
class TskDataSkinUpDownControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinUpDownControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  // Overrides both LoadFromFile and SaveToFile, not only Keys.
  void LoadFromFile(TCustomIniFile* ini) override;
  void SaveToFile(TCustomIniFile* ini) override;
  RECT UpButtonRect = {0, 0, 0, 0};
  RECT ActiveUpButtonRect = {0, 0, 0, 0};
  RECT DownUpButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT ActiveDownButtonRect = {0, 0, 0, 0};
  RECT DownDownButtonRect = {0, 0, 0, 0};
};

// A combo box reads item, focus and button rects, its own font, and a list box name.
class TskDataSkinComboBox : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinComboBox, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ItemRect = {0, 0, 0, 0};
  RECT FocusItemRect = {0, 0, 0, 0};
  int ItemLeftOffset = 0;
  int ItemRightOffset = 0;
  RECT ItemTextRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int FocusFontColor = 0;
  AnsiString ListBoxName;
  RECT ButtonRect = {0, 0, 0, 0};
  RECT ActiveButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT UnenabledButtonRect = {0, 0, 0, 0};
  bool ItemStretchEffect = false;
  bool FocusItemStretchEffect = false;
};

// A list box reads item states, a caption with its own font, up/down/check button rects and three
// scroll bar names.
class TskDataSkinListBox : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinListBox, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ItemRect = {0, 0, 0, 0};
  RECT ActiveItemRect = {0, 0, 0, 0};
  RECT FocusItemRect = {0, 0, 0, 0};
  int ItemLeftOffset = 0;
  int ItemRightOffset = 0;
  RECT ItemTextRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int FocusFontColor = 0;
  RECT CaptionRect = {0, 0, 0, 0};
  AnsiString CaptionFontName = skDefaultFontName();
  int CaptionFontHeight = 14;
  TFontStyles CaptionFontStyle;
  int CaptionFontColor = 0;
  RECT UpButtonRect = {0, 0, 0, 0};
  RECT ActiveUpButtonRect = {0, 0, 0, 0};
  RECT DownUpButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT ActiveDownButtonRect = {0, 0, 0, 0};
  RECT DownDownButtonRect = {0, 0, 0, 0};
  RECT CheckButtonRect = {0, 0, 0, 0};
  RECT ActiveCheckButtonRect = {0, 0, 0, 0};
  RECT DownCheckButtonRect = {0, 0, 0, 0};
  // These three names are kept unless the section gives others.
  AnsiString VScrollBarName = "vscrollbar";
  AnsiString HScrollBarName = "hscrollbar";
  AnsiString BothHScrollBarName = "bothhscrollbar";
};

// Reads every list box key first, then its three check rects.
class TskDataSkinCheckListBox : public TskDataSkinListBox {
  TESS_CLASS(TskDataSkinCheckListBox, TskDataSkinListBox)
 public:
  using TskDataSkinListBox::TskDataSkinListBox;
  const TskElementKeys& Keys() const override;
  RECT CheckImageRect = {0, 0, 0, 0};
  RECT ItemCheckRect = {0, 0, 0, 0};
  RECT UnCheckImageRect = {0, 0, 0, 0};
};

// A scroll bar reads track, button, thumb and glyph rects, each in a normal, active and down
// state.
class TskDataSkinScrollBarControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinScrollBarControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT TrackArea = {0, 0, 0, 0};
  RECT UpButtonRect = {0, 0, 0, 0};
  RECT ActiveUpButtonRect = {0, 0, 0, 0};
  RECT DownUpButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT ActiveDownButtonRect = {0, 0, 0, 0};
  RECT DownDownButtonRect = {0, 0, 0, 0};
  RECT ThumbRect = {0, 0, 0, 0};
  RECT ActiveThumbRect = {0, 0, 0, 0};
  RECT DownThumbRect = {0, 0, 0, 0};
  int ThumbOffset1 = 0;
  int ThumbOffset2 = 0;
  bool ThumbTransparent = false;
  int ThumbTransparentColor = 0;
  RECT GlyphRect = {0, 0, 0, 0};
  RECT ActiveGlyphRect = {0, 0, 0, 0};
  RECT DownGlyphRect = {0, 0, 0, 0};
};

// Adds an active skin rect, font, three font colours and up/down button rects to the custom
// control keys.
class TskDataSkinSpinEditControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinSpinEditControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ActiveSkinRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int DisabledFontColor = 0;
  RECT UpButtonRect = {0, 0, 0, 0};
  RECT ActiveUpButtonRect = {0, 0, 0, 0};
  RECT DownUpButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT ActiveDownButtonRect = {0, 0, 0, 0};
  RECT DownDownButtonRect = {0, 0, 0, 0};
};

// Adds an active skin rect, font, three font colours and four button rects to the custom control
// keys.
class TskDataSkinEditControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinEditControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ActiveSkinRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int DisabledFontColor = 0;
  int ActiveFontColor = 0;
  RECT ButtonRect = {0, 0, 0, 0};
  RECT ActiveButtonRect = {0, 0, 0, 0};
  RECT DownButtonRect = {0, 0, 0, 0};
  RECT UnenabledButtonRect = {0, 0, 0, 0};
};

// Reads every edit key first, then its two background colours.
class TskDataSkinMemoControl : public TskDataSkinEditControl {
  TESS_CLASS(TskDataSkinMemoControl, TskDataSkinEditControl)
 public:
  using TskDataSkinEditControl::TskDataSkinEditControl;
  const TskElementKeys& Keys() const override;
  int BGColor = 0;
  int ActiveBGColor = 0;
};

// The element kind the skinned link label looks up by name (SkinDataName, "stdlabel" unless
// changed) for its font and colours.
class TskDataSkinStdLabelControl : public TskDataSkinControl {
  TESS_CLASS(TskDataSkinStdLabelControl, TskDataSkinControl)
 public:
  using TskDataSkinControl::TskDataSkinControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 16711680;
};

class TskDataSkinLabelControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinLabelControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
};

// A control label drawn from symbol pictures rather than a font.
class TskDataSkinBitLabelControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinBitLabelControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  ~TskDataSkinBitLabelControl() override;
  RECT SkinTextRect = {0, 0, 0, 0};
  int SymbolWidth = 0;
  int SymbolHeight = 0;
  // This initializer allocates a new list for each element, and the class declares its own
  // destructor.
  TStringList* Symbols = new TStringList();
};

// A track bar reads its track area, button rects, orientation and button transparency.
class TskDataSkinTrackBarControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinTrackBarControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT TrackArea = {0, 0, 0, 0};
  RECT ButtonRect = {0, 0, 0, 0};
  RECT ActiveButtonRect = {0, 0, 0, 0};
  bool Vertical = false;
  bool ButtonTransparent = false;
  int ButtonTransparentColor = 0;
};

// Declares no Keys, so a splitter reads only the custom control keys.
class TskDataSkinSplitterControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinSplitterControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
};

// A gauge control reads its progress area and rect, offsets, orientation, font and progress
// transparency and stretching.
class TskDataSkinGaugeControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinGaugeControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT ProgressArea = {0, 0, 0, 0};
  RECT ProgressRect = {0, 0, 0, 0};
  int BeginOffset = 0;
  int EndOffset = 0;
  bool Vertical = false;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  bool ProgressTransparent = false;
  int ProgressTransparentColor = 0;
  bool ProgressStretch = false;
};

// A button control reads a font, four font colours, morphing, state rects and an animation frame
// count.
class TskDataSkinButtonControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinButtonControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int DisabledFontColor = 0;
  int DownFontColor = 0;
  bool Morphing = false;
  // 0 is mkDefault.
  int MorphKind = 0;
  RECT ActiveSkinRect = {0, 0, 0, 0};
  RECT DownSkinRect = {0, 0, 0, 0};
  RECT DisabledSkinRect = {0, 0, 0, 0};
  RECT AnimateSkinRect = {0, 0, 0, 0};
  int FrameCount = 0;
  int AnimateInterval = 25;
};

// Reads the button control keys first, then TrackButtonRect.
class TskDataSkinMenuButtonControl : public TskDataSkinButtonControl {
  TESS_CLASS(TskDataSkinMenuButtonControl, TskDataSkinButtonControl)
 public:
  using TskDataSkinButtonControl::TskDataSkinButtonControl;
  const TskElementKeys& Keys() const override;
  RECT TrackButtonRect = {0, 0, 0, 0};
};

// A check or radio control reads a font, four font colours, morphing and the image rects of each
// checked and unchecked state.
class TskDataSkinCheckRadioControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinCheckRadioControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int UnenabledFontColor = 0;
  int FrameFontColor = 0;
  bool Morphing = false;
  int MorphKind = 0;
  RECT ActiveSkinRect = {0, 0, 0, 0};
  RECT CheckImageArea = {0, 0, 0, 0};
  RECT TextArea = {0, 0, 0, 0};
  RECT CheckImageRect = {0, 0, 0, 0};
  RECT UnCheckImageRect = {0, 0, 0, 0};
  RECT ActiveCheckImageRect = {0, 0, 0, 0};
  RECT ActiveUnCheckImageRect = {0, 0, 0, 0};
  RECT UnenabledCheckImageRect = {0, 0, 0, 0};
  RECT UnenabledUnCheckImageRect = {0, 0, 0, 0};
};

// Adds only a background picture index to the custom control keys.
class TskDataSkinScrollBoxControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinScrollBoxControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  int BGPictureIndex = -1;
};

// A panel reads a background picture, caption and alignment, a font, check image rects and frame
// rects with offsets.
class TskDataSkinPanelControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinPanelControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  int BGPictureIndex = -1;
  RECT CaptionRect = {0, 0, 0, 0};
  // Centered unless the section says otherwise.
  TAlignment Alignment = taCenter;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  RECT CheckImageRect = {0, 0, 0, 0};
  RECT UnCheckImageRect = {0, 0, 0, 0};
  RECT MarkFrameRect = {0, 0, 0, 0};
  RECT FrameRect = {0, 0, 0, 0};
  RECT FrameTextRect = {0, 0, 0, 0};
  int FrameLeftOffset = 0;
  int FrameRightOffset = 0;
};

// An expandable panel reads the rects of its rolled and normal states and of its close, roll and
// restore buttons, in three states each.
class TskDataSkinExPanelControl : public TskDataSkinCustomControl {
  TESS_CLASS(TskDataSkinExPanelControl, TskDataSkinCustomControl)
 public:
  using TskDataSkinCustomControl::TskDataSkinCustomControl;
  const TskElementKeys& Keys() const override;
  RECT RollHSkinRect = {0, 0, 0, 0};
  RECT RollVSkinRect = {0, 0, 0, 0};
  int RollLeftOffset = 0;
  int RollRightOffset = 0;
  int RollTopOffset = 0;
  int RollBottomOffset = 0;
  RECT RollVCaptionRect = {0, 0, 0, 0};
  RECT RollHCaptionRect = {0, 0, 0, 0};
  RECT CloseButtonRect = {0, 0, 0, 0};
  RECT CloseButtonActiveRect = {0, 0, 0, 0};
  RECT CloseButtonDownRect = {0, 0, 0, 0};
  RECT HRollButtonRect = {0, 0, 0, 0};
  RECT HRollButtonActiveRect = {0, 0, 0, 0};
  RECT HRollButtonDownRect = {0, 0, 0, 0};
  RECT HRestoreButtonRect = {0, 0, 0, 0};
  RECT HRestoreButtonActiveRect = {0, 0, 0, 0};
  RECT HRestoreButtonDownRect = {0, 0, 0, 0};
  RECT VRollButtonRect = {0, 0, 0, 0};
  RECT VRollButtonActiveRect = {0, 0, 0, 0};
  RECT VRollButtonDownRect = {0, 0, 0, 0};
  RECT VRestoreButtonRect = {0, 0, 0, 0};
  RECT VRestoreButtonActiveRect = {0, 0, 0, 0};
  RECT VRestoreButtonDownRect = {0, 0, 0, 0};
  RECT CaptionRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
};

// Overrides Keys but adds no fields to the base object's.
class TskDataUserObject : public TskDataSkinObject {
  TESS_CLASS(TskDataUserObject, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
};

// An object label drawn from symbol pictures, with an optional transparent colour.
class TskDataSkinBitLabel : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinBitLabel, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  ~TskDataSkinBitLabel() override;
  AnsiString TextValue;
  int SymbolWidth = 0;
  int SymbolHeight = 0;
  // This initializer allocates a new list for each element; the class declares its own destructor.
  TStringList* Symbols = new TStringList();
  bool Transparent = false;
  int TransparentColor = 16711935;
};

// An animation object reads its frame count, cycling, button style, timer, command and down rect.
class TskDataSkinAnimate : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinAnimate, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  // One frame unless the section says otherwise.
  int CountFrames = 1;
  bool Cycle = false;
  bool ButtonStyle = false;
  int TimerInterval = 50;
  // 4 is cmDefault.
  int Command = 4;
  RECT DownSkinRect = {0, 0, 0, 0};
};

class TskDataSkinLabel : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinLabel, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  TAlignment Alignment = taCenter;
  AnsiString TextValue;
};

// Declares no Keys, so a switch object reads only the base object keys.
class TskDataSkinSwitch : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinSwitch, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
};

// Adds a value range and a kind to the base object keys.
class TskDataSkinGauge : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinGauge, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  int MinValue = 0;
  int MaxValue = 0;
  // 0 is gkHorizontal.
  int Kind = 0;
};

// Adds a value range, frame count, frame placement and regulator kind to the base object keys.
class TskDataSkinFrameRegulatorObject : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinFrameRegulatorObject, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  int MinValue = 0;
  int MaxValue = 0;
  int CountFrames = 0;
  // 0 is fpHorizontal.
  int FramesPlacement = 0;
  // 0 is rkRound.
  int Kind = 0;
};

// Adds a value range, frame count and frame placement to the base object keys.
class TskDataSkinFrameGaugeObject : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinFrameGaugeObject, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  int MinValue = 0;
  int MaxValue = 0;
  int CountFrames = 0;
  int FramesPlacement = 0;
};

// A track bar object reads button rects, its begin and end points, a value range and button
// transparency.
class TskDataSkinTrackBar : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinTrackBar, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  RECT ButtonRect = {0, 0, 0, 0};
  RECT ActiveButtonRect = {0, 0, 0, 0};
  POINT BeginPoint = {0, 0};
  POINT EndPoint = {0, 0};
  int MinValue = 0;
  int MaxValue = 0;
  bool MouseDownChangeValue = false;
  bool ButtonTransparent = false;
  int ButtonTransparentColor = 0;
};

// Adds a down rect, a disabled rect and a group index to the base object keys.
class TskDataSkinButton : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinButton, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  RECT DownRect = {0, 0, 0, 0};
  RECT DisabledSkinRect = {0, 0, 0, 0};
  // -1 unless the section sets a group.
  int GroupIndex = -1;
};

// Reads the button object keys first, then its command and four restore rects.
class TskDataSkinStdButton : public TskDataSkinButton {
  TESS_CLASS(TskDataSkinStdButton, TskDataSkinButton)
 public:
  using TskDataSkinButton::TskDataSkinButton;
  const TskElementKeys& Keys() const override;
  // 4 is cmDefault; the commands run from cmClose (0) to cmMinimizeToTray (6).
  int Command = 4;
  RECT RestoreRect = {0, 0, 0, 0};
  RECT RestoreActiveRect = {0, 0, 0, 0};
  RECT RestoreDownRect = {0, 0, 0, 0};
  RECT RestoreInactiveRect = {0, 0, 0, 0};
};

// Declares no Keys, so it reads exactly the std button keys and differs only by its kind word.
class TskDataSkinMainMenuBarButton : public TskDataSkinStdButton {
  TESS_CLASS(TskDataSkinMainMenuBarButton, TskDataSkinStdButton)
 public:
  using TskDataSkinStdButton::TskDataSkinStdButton;
};

// A menu item reads item and divider offsets, a divider rect, its text rect, a font with three
// colours and two stretch flags.
class TskDataSkinMenuItem : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinMenuItem, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  int ItemLeftOffset = 0;
  int ItemRightOffset = 0;
  RECT DividerRect = {0, 0, 0, 0};
  int DividerLeftOffset = 0;
  int DividerRightOffset = 0;
  RECT TextRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int UnenabledFontColor = 0;
  bool StretchEffect = false;
  bool DividerStretchEffect = false;
};

// A main menu item reads item offsets, down and text rects, a font with four colours and a stretch
// flag.
class TskDataSkinMainMenuItem : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinMainMenuItem, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  int ItemLeftOffset = 0;
  int ItemRightOffset = 0;
  RECT DownRect = {0, 0, 0, 0};
  RECT TextRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  int DownFontColor = 0;
  int UnenabledFontColor = 0;
  bool StretchEffect = false;
};

// Declares no Keys, so it reads exactly the main menu item keys.
class TskDataSkinMainMenuBarItem : public TskDataSkinMainMenuItem {
  TESS_CLASS(TskDataSkinMainMenuBarItem, TskDataSkinMainMenuItem)
 public:
  using TskDataSkinMainMenuItem::TskDataSkinMainMenuItem;
};

// A caption reads a text rect, a font, alignment, shadow and light colours, and frame rects with
// offsets.
class TskDataSkinCaption : public TskDataSkinObject {
  TESS_CLASS(TskDataSkinCaption, TskDataSkinObject)
 public:
  using TskDataSkinObject::TskDataSkinObject;
  const TskElementKeys& Keys() const override;
  bool DefaultCaption = false;
  RECT TextRect = {0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  int ActiveFontColor = 0;
  // Centered unless the section says otherwise.
  TAlignment Alignment = taCenter;
  bool Shadow = false;
  int ShadowColor = 0;
  bool Light = false;
  int LightColor = 0;
  int ActiveLightColor = 0;
  int ActiveShadowColor = 0;
  RECT FrameRect = {0, 0, 0, 0};
  RECT ActiveFrameRect = {0, 0, 0, 0};
  RECT FrameTextRect = {0, 0, 0, 0};
  int FrameLeftOffset = 0;
  int FrameRightOffset = 0;
};

// ---------------------------------------------------------------- kinds

// A new control element of the [SKINCONTROLS] kind word, nullptr for a word
// that names no control kind.
TskDataSkinControl* CreateSkinControl(const AnsiString& kind, const AnsiString& idName);
// A new object element of the [SKINOBJECTS] kind word, nullptr when unknown.
TskDataSkinObject* CreateSkinObject(const AnsiString& kind, const AnsiString& idName);
// The kind words, in the order of the kind tables.
std::vector<AnsiString> SkinControlKinds();
// ReadObjects passes CreateSkinObject the word after the first colon of each [SKINOBJECTS] entry.
std::vector<AnsiString> SkinObjectKinds();

// ---------------------------------------------------------------- skin data component

// Messages the skin data component sends to the application's forms
// (wParam: the component, lParam: 1000).
constexpr UINT WM_BEFORECHANGESKINDATA = 0x0400 + 201;
// Sent once the new skin is fully read and Empty is false.
constexpr UINT WM_CHANGESKINDATA = 0x0400 + 202;
// Sent after every form has had WM_CHANGESKINDATA.
constexpr UINT WM_AFTERCHANGESKINDATA = 0x0400 + 203;
// Sent by SetResourceStrData outside the designer, also when the strings are removed.
constexpr UINT WM_CHANGERESSTRDATA = 0x0400 + 250;

// The settings of a skinned popup window ([POPUPWINDOW]).
struct TskDataSkinPopupWindow {
  // ClearObjects resets this to -1, and ReadPopupWindow sets it again.
  int WindowPictureIndex = -1;
  int MaskPictureIndex = -1;
  POINT LTPoint{0, 0}, RTPoint{0, 0}, LBPoint{0, 0}, RBPoint{0, 0};
  int CursorIndex = -1;
  RECT ItemsRect{0, 0, 0, 0};
  int ScrollMarkerColor = 0;
  int ScrollMarkerActiveColor = 0;
  bool LeftStretch = false, RightStretch = false, TopStretch = false, BottomStretch = false;
};

// The settings of a skinned hint window ([HINTWINDOW]).
struct TskDataSkinHintWindow {
  // ClearObjects resets this to -1, and ReadHintWindow sets it again.
  int WindowPictureIndex = -1;
  int MaskPictureIndex = -1;
  POINT LTPoint{0, 0}, RTPoint{0, 0}, LBPoint{0, 0}, RBPoint{0, 0};
  RECT ClRect{0, 0, 0, 0};
  AnsiString FontName = skDefaultFontName();
  int FontHeight = 14;
  TFontStyles FontStyle;
  int FontColor = 0;
  bool LeftStretch = false, RightStretch = false, TopStretch = false, BottomStretch = false;
};

// A named rectangle of the form picture ([SKINAREAS]).
class TskDataSkinArea : public TObject {
  TESS_CLASS(TskDataSkinArea, TObject)
 public:
  // ReadAreas creates one for each index up to the last found; a missing or colon-less entry gets
  // an empty name and skutils::NullRect().
  TskDataSkinArea(const AnsiString& idName, const RECT& r) : IDName(idName), AreaRect(r) {}
  AnsiString IDName;
  RECT AreaRect;
};

// The compressed stored skin: one zlib block (the form property
// "CompressedData") holding a format number, the pictures and the skin ini.
class TskCompressedStoredSkin : public TComponent {
  TESS_CLASS(TskCompressedStoredSkin, TComponent)
 public:
  // Starts with an empty CompressedData, so IsEmpty stays true until something is packed or
  // streamed in.
  explicit TskCompressedStoredSkin(TComponent* owner);
  ~TskCompressedStoredSkin() override;
  static void DeclareProperties(TPropertyList& p);

  // Stored and streamed only; the loading code never reads it.
  AnsiString Description() const { return description_; }
  void SetDescription(const AnsiString& v) { description_ = v; }
  // Setting either name while designing packs that file into CompressedData;
  // only the name's last part is kept.
  AnsiString FileName() const { return fileName_; }
  // For example, "C:\skins\blue.ini" stores "blue.ini", while the full path is used to pack the
  // file.
  void SetFileName(const AnsiString& v);
  AnsiString CompressedFileName() const { return compressedFileName_; }
  void SetCompressedFileName(const AnsiString& v);

  // The live, owned stream; a successful load through either Load method leaves it rewound to
  // position 0.
  TMemoryStream* CompressedData() const { return data_; }
  // When this is true, LoadFromCompressedStoredSkin returns without touching the current skin.
  bool IsEmpty() const { return data_->Size() == 0; }
  // Expands the whole of CompressedData into stream.
  void DeCompressToStream(TMemoryStream* stream);
  // Packs a skin ini and the pictures it names (in the ini's folder) into
  // CompressedData. An ini that is not a valid skin leaves it as it was; a
  // missing picture raises EFOpenError and leaves it empty.
  void LoadFromIniFile(const AnsiString& fileName);
  // Copies the data block of a compressed skin file into CompressedData; a
  // file of an unknown format leaves it empty; a block that is shorter than
  // its length says raises EReadError and leaves it empty.
  void LoadFromCompressedFile(const AnsiString& fileName);
  // Writes CompressedData as a compressed skin file (format 2).
  void SaveToCompressedFile(const AnsiString& fileName);

 protected:
  // Streams the packed block as the binary property CompressedData: reading takes all remaining
  // bytes, and writing puts out nothing for an empty block.
  void DefineProperties(TFiler& filer) override;

 private:
  // FileName and CompressedFileName hold only last name parts, so they record where the data came
  // from but give no path to reload it.
  AnsiString description_, fileName_, compressedFileName_;
  // Owned and created in the constructor; the destructor deletes it.
  TMemoryStream* data_;
};

// The replaceable texts of skinned windows (lines KEY=Text).
class TskResourceStrData : public TComponent {
  TESS_CLASS(TskResourceStrData, TComponent)
 public:
  // Fills ResStrings with the built-in default lines.
  explicit TskResourceStrData(TComponent* owner);
  ~TskResourceStrData() override;
  static void DeclareProperties(TPropertyList& p);
  // The live list; the setter copies v's lines into it and keeps the same object.
  TStrings* ResStrings() const { return resStrings_; }
  void SetResStrings(TStrings* v) { resStrings_->Assign(v); }
  // 1 unless set; the declared default is also 1.
  uint8_t CharSet() const { return charSet_; }
  void SetCharSet(uint8_t v) { charSet_ = v; }
  // The text of a key, empty when the key is absent.
  AnsiString GetResStr(const AnsiString& key) const { return resStrings_->Values(key); }

 private:
  // Owned and deleted in the destructor.
  TStringList* resStrings_;
  uint8_t charSet_ = 1;
};

// True when the ini has [VERSION], [PICTURES], [FORMINFO], [SKINOBJECTS]
// and [SKINCONTROLS].
bool IsValidSkinIni(TCustomIniFile* ini);

// Holds one skin in memory: its pictures, window settings and element lists. The component tells
// the application's forms when that skin changes or when its resource strings are replaced.
class TskSkinData : public TComponent {
  TESS_CLASS(TskSkinData, TComponent)
 public:
  // Creates the five bitmaps and the names list, so these pointers are never null during the
  // component's life.
  explicit TskSkinData(TComponent* owner);
  ~TskSkinData() override;
  static void DeclareProperties(TPropertyList& p);

  // True unless set; the declared default is also 1.
  bool EnableSkinEffects() const { return enableSkinEffects_; }
  void SetEnableSkinEffects(bool v) { enableSkinEffects_ = v; }
  TskCompressedStoredSkin* CompressedStoredSkin() const { return storedSkin_; }
  // Loads the stored skin at once (except while designing).
  void SetCompressedStoredSkin(TskCompressedStoredSkin* v);
  TskResourceStrData* ResourceStrData() const { return resourceStrData_; }
  // Tells the forms with WM_CHANGERESSTRDATA (except while designing).
  void SetResourceStrData(TskResourceStrData* v);

  // Replaces the whole skin by the one the stored skin holds. An empty
  // stored skin changes nothing. Damaged data raises the error that found
  // it; the skin is then left empty.
  void LoadFromCompressedStoredSkin(TskCompressedStoredSkin* skin);
  // Index in CtrlList of the first control named name (case matters), -1.
  int GetControlIndex(const AnsiString& name) const;
  // Empties the element lists and names list and resets the two window picture indices, but keeps
  // the bitmaps, the skin names and Empty.
  void ClearObjects();
  // Does everything ClearObjects does and also empties the five bitmaps, their names and the
  // [VERSION] texts, leaving Empty true.
  void ClearAll();
  // Sends msg to the owner form first, then to every other form.
  void SendSkinDataMessage(UINT msg);

  // True until a load completes. It is set true at the start of each load and in the destructor,
  // and set false only after ReadSkin succeeds.
  bool Empty = true;
  // Read from [VERSION]; each is empty when its key is absent.
  AnsiString SkinName, SkinAuthor, AuthorEmail, AuthorURL, SkinComments;
  // Each of the five bitmaps keeps the same pointer for the component's life; loading changes only
  // their content.
  TBitmap* Picture;
  TBitmap* InactivePicture;
  TBitmap* Mask;
  TBitmap* RollUpPicture;
  TBitmap* RollUpMask;
  // The file names from [PICTURES]; the bitmaps themselves come from the packed block, not from
  // these files.
  AnsiString PictureName, InactivePictureName, MaskName, RollUpPictureName, RollUpMaskName;
  // The numbered pictures (owned) and their file names.
  std::vector<std::unique_ptr<TBitmap>> ActivePictures;
  // Owned; filled from the "activepictures" list of [PICTURES].
  TStringList* ActivePicturesNames;

  // [FORMINFO]
  POINT LTPoint{0, 0}, RTPoint{0, 0}, LBPoint{0, 0}, RBPoint{0, 0};
  // After ReadFormInfo, the four corner points lie within this rect when clamping applied, and
  // MaskRectArea contains it when a mask is named.
  RECT ClRect{0, 0, 0, 0};
  // Both are -1 when their keys are absent.
  int BGPictureIndex = -1, MDIBGPictureIndex = -1;
  bool LeftStretch = false, RightStretch = false, TopStretch = false, BottomStretch = false;
  RECT ButtonsRect{0, 0, 0, 0}, CaptionRect{0, 0, 0, 0};
  int ButtonsOffset = 0;
  bool ButtonsInLeft = false;
  // When a mask is named, a null area becomes ClRect and any other area grows until it contains
  // ClRect.
  RECT MaskRectArea{0, 0, 0, 0};
  // When a mask is named, a null corner takes the matching frame corner as read.
  POINT HitTestLTPoint{0, 0}, HitTestRTPoint{0, 0}, HitTestLBPoint{0, 0}, HitTestRBPoint{0, 0};
  POINT RollUpLeftPoint{0, 0}, RollUpRightPoint{0, 0};
  RECT MainMenuRect{0, 0, 0, 0}, IconRect{0, 0, 0, 0};
  bool MainMenuPopupUp = false;
  int BorderWidth = 0;
  int FormCursorIndex = -1;
  bool AutoRenderingInActiveImage = false;
  // ieBrightness when the key is absent and ieGrayScale for an unknown word.
  int InActiveEffect = ieBrightness;

  TskDataSkinPopupWindow PopupWindow;
  TskDataSkinHintWindow HintWindow;
  // Position i holds the [SKINAREAS] entry of index i, padded with empty areas.
  std::vector<std::unique_ptr<TskDataSkinArea>> AreaList;
  // Owned; in index order, without the entries ReadObjects skipped.
  std::vector<std::unique_ptr<TskDataSkinObject>> ObjectList;
  // Owned; in index order, without the entries ReadControls skipped; GetControlIndex searches it.
  std::vector<std::unique_ptr<TskDataSkinControl>> CtrlList;

 protected:
  // Clears storedSkin_ or resourceStrData_ when that component is freed.
  void Notification(TComponent* c, TOperation op) override;

 private:
  // Reads a whole expanded block; the section reads inside it must keep their order, since
  // ReadFormInfo needs MaskName.
  void ReadSkin(TMemoryStream* stream);
  void ReadFormInfo(TCustomIniFile* ini);
  void ReadPopupWindow(TCustomIniFile* ini);
  void ReadHintWindow(TCustomIniFile* ini);
  void ReadAreas(TCustomIniFile* ini);
  void ReadObjects(TCustomIniFile* ini);
  void ReadControls(TCustomIniFile* ini);
  bool enableSkinEffects_ = true;
  // Registered for free notification while set, so it never points to a freed component.
  TskCompressedStoredSkin* storedSkin_ = nullptr;
  TskResourceStrData* resourceStrData_ = nullptr;
};
