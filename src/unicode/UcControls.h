// Wide texts for controls of the class library and Unicode windows for the
// windowed ones.
//
// A windowed wide control creates its window from a window class registered
// as "<class name>.UnicodeClass" with the W functions, so the window keeps
// its text in UTF-16 and receives WM_CHAR as UTF-16 code units. A trap
// object sits between the window and the control: the class library still
// sees its messages (text messages it sends itself are converted by the
// window system), and the window still gets the real characters.
//
// Controls without a window (labels, and windowed controls between two
// windows) keep their wide caption and hint in a helper object beside the
// ANSI property; when other code changes the ANSI property the wide value
// follows it.
#pragma once

#include "classlib/Controls.h"
#include "unicode/UcClasses.h"
#include "unicode/UcSystem.h"

// ---------------------------------------------------------------- helpers

// The wide caption and hint of one control. Frees itself with the control.
class TWideControlHelper : public TWideComponentHelper {
  TESS_CLASS(TWideControlHelper, TWideComponentHelper)
 public:
  using TWideComponentHelper::TWideComponentHelper;
  TControl* Control() const { return static_cast<TControl*>(Component()); }
  WideString WideCaption;
  WideString WideHint;
};

// The helper list of all controls (owning, sorted by control address).
TComponentList* WideControlHelpers();
// The control's helper, or nullptr.
TWideControlHelper* FindWideControlHelper(TControl* control);

// ---------------------------------------------------------------- wide texts

WideString GetWideControlText(TControl* control);
void SetWideControlText(TControl* control, const WideString& value);
WideString GetWideControlHint(TControl* control);
void SetWideControlHint(TControl* control, const WideString& value);
// The first non-empty wide hint of the control and its parents.
WideString FindWideHint(TControl* control);
// The part before / after the first "|"; without a bar, the whole hint.
WideString ShortHintPart(const WideString& hint);
WideString LongHintPart(const WideString& hint);

// ---------------------------------------------------------------- Unicode windows

// Registers "<params.WinClassName>.UnicodeClass" (class name cut to 63
// characters) with the W functions and returns its name. A class of that
// name with another procedure is replaced. Failures raise EOSError.
void RegisterWideWindowClass(const TCreateParams& params, WideString& wideClassName);

// Makes the control's window as a Unicode window; called from a wide
// control's CreateWindowHandle. systemClass names a registered class whose
// procedure becomes the control's default procedure (empty: DefWindowProcW).
// Off the Unicode platform the window is made as the class library makes it.
void CreateWideWindowHandle(TWinControl* control, const TCreateParams& params, const WideString& systemClass);

// Hooks the control's Unicode window so that the class library's message
// handling and the UTF-16 window live together, and sets the window text
// (the wide caption kept while the control had no window, else
// initialCaption). Raises EUcInternalError when the window is not Unicode.
void SubClassUnicodeControl(TWinControl* control, const AnsiString& initialCaption);

// The registered message "UcUnicodeVcl.DestroyWindow": a Unicode window
// that receives it gives its control back to the class library's own
// message handling (the control's text is kept for its next window).
UINT UcDestroyWindowMessage();

// ---------------------------------------------------------------- stored tests

// Whether the wide Caption / Hint of a control belongs in its form file:
// not while an action link supplies it.
// The link a wide control makes for an action (WideActionLinkClass of unit
// UcActnList over inheritedLink's class; inheritedLink, the link the class
// library would make, is freed).
TControlActionLink* NewWideActionLink(TControl* control, TControlActionLink* inheritedLink);
bool IsWideCaptionStored(TControl* control);
bool IsWideHintStored(TControl* control);

// ---------------------------------------------------------------- wide hints

// A hint window that shows wide text. A Unicode window answering
// CM_HINTSHOW puts this class in place of a plain THintWindow and marks the
// hint data as wide; the window then shows the control's wide short hint.
class TUcCustomHintWindow : public THintWindow {
  TESS_CLASS(TUcCustomHintWindow, THintWindow)
 public:
  explicit TUcCustomHintWindow(TComponent* owner);
  void ActivateHint(RECT rect, const AnsiString& hint) override;
  void ActivateHintData(RECT rect, const AnsiString& hint, void* data) override;
  RECT CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;
  void WndProc(TMessage& message) override;

 protected:
  void CreateWindowHandle(const TCreateParams& params) override;
  void Paint(HDC dc) override;

 private:
  bool activating_ = false;
  bool blockPaint_ = false;
};

// CM_HINTSHOW of a wide control: puts the wide hint window in place of a
// plain one and marks the hint data as wide.
void ProcessWideHintShow(TControl* control, THintInfo& info);
// True for hint data marked wide by CM_HINTSHOW (the hint info itself).
bool IsWideHintData(const void* data);
// The text a wide hint shows: the control's wide short hint while its ANSI
// form is still the hint text, else the hint text widened.
WideString WideHintText(const THintInfo& info);

// ---------------------------------------------------------------- list items

// A list control that takes wide items.
class IWideListControl : public IInterface {
 public:
  static constexpr TGUID IID{0xC1801F41, 0x51E9, 0x4DB5, {0x8D, 0xB8, 0x58, 0xAC, 0x86, 0x69, 0x8C, 0x2E}};
  using Base = IInterface;
  virtual void AddItem(const WideString& item, TObject* object) = 0;

 protected:
  ~IWideListControl() = default;
};

// Adds item to a wide list control, or (converted to ANSI) to the items of
// a list box or combo box. False for a control that has no items.
bool AddWideListItem(TControl* control, const WideString& item, TObject* object);
