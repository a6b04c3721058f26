// Unicode windows of windowed controls and the wide captions and hints of
// any control, through the real window system. The process code page is
// 1252 in most cases, so Chinese text that passes through ANSI anywhere
// comes back as question marks.
#include <gtest/gtest.h>

#include "classlib/ActnList.h"
#include "classlib/Messages.h"
#include "classlib/StdCtrls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"
#include "unicode/UcControls.h"
#include "unicode/UcGraphics.h"
#include "support/acp_guard.h"

namespace {

// Four characters, none of which code page 1252 can represent.
const WideString kChinese = u"\u4E2D\u6587\u5B57\u5E55";
const WideString kOther = u"\u82F1\u8BED\u89C6\u9891";  // same ANSI form as kChinese under 1252

using support::AcpGuard;

// What the "system class" under the wide box saw of WM_CHAR and WM_SETTEXT.
struct Recorder {
  std::vector<WPARAM> chars;
  int setTexts = 0;
};
// Global because the window procedure is a free function; SetUp resets it before each test.
Recorder recorder;

// Default procedure of the class beneath the wide window: it records what reaches it and then
// hands the message to DefWindowProcW, so text messages still change the window's text.
LRESULT RecorderProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CHAR) recorder.chars.push_back(w);
  if (msg == WM_SETTEXT) ++recorder.setTexts;
  return DefWindowProcW(h, msg, w, l);
}

void RegisterRecorderClass() {
  WNDCLASSW probe{};
  // SetUp runs for every test, so the class is registered only once per process; a second
  // RegisterClassW for the same name would fail.
  if (GetClassInfoW(GetModuleHandleW(nullptr), u"UcTestRecorder", &probe)) return;
  WNDCLASSW wc{};
  // The same value is what DestroyWindowMessageReturnsControlToClassLibrary expects as the
  // control's DefWndProc.
  wc.lpfnWndProc = win::ProcFromFunctionW(&RecorderProc);
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"UcTestRecorder";
  ASSERT_NE(RegisterClassW(&wc), 0);
}

// A windowed control as the wide controls make it: a Unicode window over
// the recorder class; top level unless it has a parent.
class TWideBox : public TWinControl {
  TESS_CLASS(TWideBox, TWinControl)
 public:
  explicit TWideBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 100, 20);
    // The key is stored as uint8_t so a char above 127 compares as its unsigned value, such as 255
    // in the tests below.
    OnKeyPress = TKeyPressEvent::Func([this](TObject*, char& key) { keys.push_back(uint8_t(key)); });
  }
  void WndProc(TMessage& m) override {
    // Counted before the base procedure runs, so every CM_TEXTCHANGED that reaches the control is
    // seen.
    if (m.Msg == CM_TEXTCHANGED) ++textChanges;
    TWinControl::WndProc(m);
  }
  using TWinControl::DestroyHandle;
  std::vector<int> keys;
  int textChanges = 0;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWinControl::CreateParams(p);
    // A child window cannot be created without a parent, so a parentless box becomes a popup
    // window.
    if (!Parent()) p.Style = (p.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
    p.WindowClass.hInstance = GetModuleHandleA(nullptr);
  }
  // The window is made Unicode, with its default procedure taken from the UcTestRecorder class;
  // that is how the recorder sees what passes the control.
  void CreateWindowHandle(const TCreateParams& p) override { CreateWideWindowHandle(this, p, u"UcTestRecorder"); }
};

// A control without a window.
class TWideLabel : public TGraphicControl {
  TESS_CLASS(TWideLabel, TGraphicControl)
 public:
  explicit TWideLabel(TComponent* owner) : TGraphicControl(owner) {}
  void WndProc(TMessage& m) override {
    // Counts text changes of a control that has no window, for SameAnsiFormStillNoticed.
    if (m.Msg == CM_TEXTCHANGED) ++textChanges;
    TGraphicControl::WndProc(m);
  }
  int textChanges = 0;
};

class UcControls : public ::testing::Test {
 protected:
  // The recorder's class is made sure to exist, then the recorder is emptied for this test.
  void SetUp() override {
    RegisterRecorderClass();
    recorder = Recorder();
  }
  // Every test runs under code page 1252 unless it sets another guard inside.
  AcpGuard acp_{1252};
};

// ---------------------------------------------------------------- windows

TEST_F(UcControls, WindowIsUnicodeAndBelongsToTheControl) {
  auto* box = new TWideBox(nullptr);
  // Handle() creates the window on first use.
  HWND h = box->Handle();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindowUnicode(h));
  char16_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  // The Unicode window class is named after the control's class.
  EXPECT_EQ(WideString(cls), u"TWideBox.UnicodeClass");
  // FindControl maps the window back to its control.
  EXPECT_EQ(FindControl(h), box);
  delete box;
  // Deleting the control destroys its window.
  EXPECT_FALSE(IsWindow(h));
}

struct PlatformCase {
  const char* name;
  bool unicode;
  bool keepsChinese;
};
// On the Unicode platform the text survives; on the ANSI one it passes through code page 1252 and
// comes back as question marks.
const PlatformCase kPlatforms[] = {{"Unicode", true, true}, {"Ansi", false, false}};

class UcControlsPlatform : public UcControls, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(UcControlsPlatform, CaptionRoundTripInWindow) {
  // The override lasts for the test, and the window made under it follows its setting.
  TUcPlatformOverride platform(GetParam().unicode);
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  EXPECT_EQ(bool(IsWindowUnicode(h)), GetParam().unicode);
  SetWideControlText(box, kChinese);
  // The expected loss is computed by the same round trip through ANSI, not written out by hand.
  WideString lost = rtl::AnsiToWide(rtl::WideToAnsi(kChinese));
  EXPECT_EQ(GetWideControlText(box), GetParam().keepsChinese ? kChinese : lost);
  // The class library's own ANSI view is the converted text.
  EXPECT_EQ(box->Text(), rtl::WideToAnsi(kChinese));
  if (GetParam().unicode) {
    char16_t buf[32] = {};
    GetWindowTextW(h, buf, 32);
    EXPECT_EQ(WideString(buf), kChinese);
  }
  delete box;
}

INSTANTIATE_TEST_SUITE_P(Platforms, UcControlsPlatform, ::testing::ValuesIn(kPlatforms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcControls, AnsiTextOfUnicodeWindowFollowsTheCodePage) {
  // Code page 936 can represent the Chinese text, so the ANSI view is its 936 form and an ANSI
  // text set by the class library converts back to the same wide characters.
  AcpGuard gbk(936);
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  SetWideControlText(box, kChinese);
  EXPECT_EQ(box->Text(), rtl::WideToAnsi(kChinese, 936));
  // ANSI text set by the class library arrives converted in the window.
  box->SetText(rtl::WideToAnsi(kOther, 936));
  EXPECT_EQ(GetWideControlText(box), kOther);
  delete box;
}

TEST_F(UcControls, SameTextTwiceSetsTheWindowOnce) {
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  // Creating the window sends messages of its own, so the counters are reset afterwards.
  recorder = Recorder();
  box->textChanges = 0;
  SetWideControlText(box, kChinese);
  SetWideControlText(box, kChinese);
  // The second identical set sends neither WM_SETTEXT nor CM_TEXTCHANGED.
  EXPECT_EQ(recorder.setTexts, 1);
  EXPECT_EQ(box->textChanges, 1);
  delete box;
}

TEST_F(UcControls, CharactersReachKeyEventAndWindow) {
  struct Case {
    WPARAM sent;
    int keySeen;      // what the class library's key event gets
    WPARAM windowGot;  // what the window's default procedure gets
  };
  // 'A' and 0xE9 reach the key event unchanged. For 0x4E2D and 0x00FF the key event sees 255, yet
  // the window still gets the character that was sent, as the key event did not change it.
  const Case cases[] = {{u'A', 'A', u'A'}, {0xE9, 0xE9, 0xE9}, {0x4E2D, 255, 0x4E2D}, {0x00FF, 255, 0x00FF}};
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    box->keys.clear();
    recorder.chars.clear();
    SendMessageW(h, WM_CHAR, c.sent, 1);
    ASSERT_EQ(box->keys.size(), 1u);
    EXPECT_EQ(box->keys[0], c.keySeen);
    ASSERT_EQ(recorder.chars.size(), 1u);
    EXPECT_EQ(recorder.chars[0], c.windowGot);
  }
  // Posted and dispatched through the queue as well.
  recorder.chars.clear();
  // PeekMessageW is limited to this window and drains its queue, so the posted character takes the
  // same path as a sent one.
  PostMessageW(h, WM_CHAR, 0x6587, 1);
  MSG msg;
  while (PeekMessageW(&msg, h, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_EQ(recorder.chars.size(), 1u);
  EXPECT_EQ(recorder.chars[0], WPARAM(0x6587));
  delete box;
}

TEST_F(UcControls, KeyEventMayReplaceTheCharacter) {
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  // A key event that writes a new key makes the window receive that key instead of the wide
  // character.
  box->OnKeyPress = TKeyPressEvent::Func([](TObject*, char& key) { key = 'x'; });
  SendMessageW(h, WM_CHAR, 0x4E2D, 1);
  ASSERT_EQ(recorder.chars.size(), 1u);
  EXPECT_EQ(recorder.chars[0], WPARAM('x'));
  delete box;
}

TEST_F(UcControls, RecreatedWindowKeepsWideText) {
  auto* box = new TWideBox(nullptr);
  HWND first = box->Handle();
  SetWideControlText(box, kChinese);
  // RecreateWnd destroys the first window and makes a new one; the wide text must be carried
  // across.
  box->RecreateWnd();
  HWND second = box->Handle();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindowUnicode(second));
  EXPECT_EQ(GetWideControlText(box), kChinese);
  // Characters still arrive intact in the new window.
  SendMessageW(second, WM_CHAR, 0x4E2D, 1);
  ASSERT_FALSE(recorder.chars.empty());
  EXPECT_EQ(recorder.chars.back(), WPARAM(0x4E2D));
  delete box;
}

TEST_F(UcControls, AnsiTextSetBetweenWindowsWins) {
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  SetWideControlText(box, kChinese);
  // Without a window the wide text is still returned.
  box->DestroyHandle();
  EXPECT_EQ(GetWideControlText(box), kChinese);
  // An ANSI text set while there is no window differs from the kept text's ANSI form, so it
  // replaces the wide text and the next window is created with it.
  box->SetText("Plain");
  EXPECT_EQ(GetWideControlText(box), u"Plain");
  HWND h = box->Handle();
  char16_t buf[32] = {};
  GetWindowTextW(h, buf, 32);
  EXPECT_EQ(WideString(buf), u"Plain");
  delete box;
}

TEST_F(UcControls, TextKeptWhileWithoutWindow) {
  auto* parent = new TWideBox(nullptr);
  auto* box = new TWideBox(nullptr);
  box->SetParent(parent);
  SetWideControlText(box, kChinese);  // no window yet
  // The wide text is kept without creating a window, and the window Handle() makes afterwards
  // starts with it.
  EXPECT_FALSE(box->HandleAllocated());
  EXPECT_EQ(GetWideControlText(box), kChinese);
  HWND h = box->Handle();
  char16_t buf[32] = {};
  GetWindowTextW(h, buf, 32);
  EXPECT_EQ(WideString(buf), kChinese);
  delete parent;  // frees the child with its window
}

TEST_F(UcControls, DestroyWindowMessageReturnsControlToClassLibrary) {
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  SetWideControlText(box, kChinese);
  // The message takes the Unicode handling off the control: its WindowProc is the control's own
  // WndProc again and its DefWndProc is the recorder procedure.
  SendMessageW(h, UcDestroyWindowMessage(), 0, 0);
  EXPECT_TRUE(box->WindowProc == TWndMethod::Bind<&TControl::WndProc>(box));
  EXPECT_EQ(box->DefWndProc(), win::ProcFromFunctionW(&RecorderProc));
  // Messages still reach the control.
  box->keys.clear();
  SendMessageA(h, WM_CHAR, 'q', 1);
  ASSERT_EQ(box->keys.size(), 1u);
  EXPECT_EQ(box->keys[0], 'q');
  // The text went to the helper: the next window shows it again.
  box->RecreateWnd();
  EXPECT_EQ(GetWideControlText(box), kChinese);
  delete box;
}

TEST_F(UcControls, SubclassingAnAnsiWindowIsRefused) {
  // Under the ANSI platform override the window is created as an ANSI window.
  TUcPlatformOverride ansi(false);
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  ASSERT_FALSE(IsWindowUnicode(box->WindowHandle()));
  try {
    SubClassUnicodeControl(box, "x");
    // ADD_FAILURE, not FAIL, so the box is still deleted when no exception comes.
    ADD_FAILURE() << "no exception";
  } catch (const EUcInternalError& e) {
    EXPECT_EQ(e.Message(), "Internal Error: SubClassUnicodeControl.Control is not Unicode.");
  }
  delete box;
}

// ---------------------------------------------------------------- controls without window

TEST_F(UcControls, LabelCaptionKeptAndFollowsAnsiChanges) {
  auto* label = new TWideLabel(nullptr);
  SetWideControlText(label, kChinese);
  EXPECT_EQ(GetWideControlText(label), kChinese);
  // Caption() is the ANSI form of the wide text, question marks under 1252.
  EXPECT_EQ(label->Caption(), rtl::WideToAnsi(kChinese));
  // An ANSI caption set later replaces the wide text.
  label->SetCaption("Plain");
  EXPECT_EQ(GetWideControlText(label), u"Plain");
  delete label;
}

TEST_F(UcControls, SameAnsiFormStillNoticed) {
  auto* label = new TWideLabel(nullptr);
  SetWideControlText(label, kChinese);
  label->textChanges = 0;
  // kOther has the same ANSI form as kChinese under 1252, yet the change must still send
  // CM_TEXTCHANGED and update the ANSI caption.
  SetWideControlText(label, kOther);
  EXPECT_GT(label->textChanges, 0);
  EXPECT_EQ(GetWideControlText(label), kOther);
  EXPECT_EQ(label->Caption(), rtl::WideToAnsi(kOther));
  delete label;
}

TEST_F(UcControls, HelperGoesWithItsControl) {
  auto* label = new TWideLabel(nullptr);
  SetWideControlText(label, kChinese);
  // Setting a wide text creates the control's helper.
  ASSERT_NE(FindWideControlHelper(label), nullptr);
  int before = WideControlHelpers()->Count();
  delete label;
  // Deleting the control removes exactly one helper from the shared list.
  EXPECT_EQ(WideControlHelpers()->Count(), before - 1);
}

// ---------------------------------------------------------------- hints

TEST_F(UcControls, HintParts) {
  struct Case {
    WideString hint, shortPart, longPart;
  };
  // Only the first bar splits, so "s|l|m" gives "s" and "l|m". Without a bar both parts are the
  // whole hint; a leading bar gives an empty short part; an empty hint gives two empty parts.
  const Case cases[] = {{u"a|b", u"a", u"b"},
                        {u"whole", u"whole", u"whole"},
                        {u"|long", u"", u"long"},
                        {u"s|l|m", u"s", u"l|m"},
                        {u"", u"", u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortHintPart(c.hint), c.shortPart);
    EXPECT_EQ(LongHintPart(c.hint), c.longPart);
  }
}

TEST_F(UcControls, WideHintsKeptAndFoundUpTheParents) {
  auto* parent = new TWideBox(nullptr);
  auto* label = new TWideLabel(nullptr);
  label->SetParent(parent);
  SetWideControlHint(parent, kChinese + u"|" + kOther);
  EXPECT_EQ(GetWideControlHint(parent), kChinese + u"|" + kOther);
  // The label has no wide hint of its own, so FindWideHint walks up to the parent's.
  EXPECT_EQ(FindWideHint(label), kChinese + u"|" + kOther);
  SetWideControlHint(label, kOther);
  // Once the label has its own hint, that one is found first.
  EXPECT_EQ(FindWideHint(label), kOther);
  // A hint the program sets as ANSI replaces the wide one.
  label->SetHint("ansi");
  EXPECT_EQ(GetWideControlHint(label), u"ansi");
  delete parent;
}

TEST_F(UcControls, WideHintShownByUnicodeWindow) {
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  SetWideControlHint(box, kChinese + u"|" + kOther);
  THintInfo info;
  info.HintControl = box;
  info.HintWindowClass = THintWindow::StaticClass();
  info.HintStr = "short";
  // CM_HINTSHOW swaps THintWindow for TUcCustomHintWindow, marks HintData as wide hint data and
  // sets HintStr to the ANSI form of the hint's short part.
  box->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintWindowClass, TUcCustomHintWindow::StaticClass());
  ASSERT_TRUE(IsWideHintData(info.HintData));
  EXPECT_EQ(info.HintStr, rtl::WideToAnsi(kChinese));
  EXPECT_EQ(WideHintText(info), kChinese);

  // The hint window is created through the class reference that the info now names.
  auto* hint = static_cast<TUcCustomHintWindow*>(info.HintWindowClass->Create(nullptr));
  // The computed rect must exceed these bounds, so it leaves room for text.
  RECT r = hint->CalcHintRect(400, info.HintStr, info.HintData);
  EXPECT_GT(r.right, 6);
  EXPECT_GT(r.bottom, 2);
  OffsetRect(&r, 10, 10);
  // Shown with the hint data, the window is Unicode and its text is the wide short part.
  hint->ActivateHintData(r, info.HintStr, info.HintData);
  EXPECT_TRUE(IsWindowUnicode(hint->WindowHandle()));
  EXPECT_EQ(GetWideControlText(hint), kChinese);
  // A caption set later sizes the window to the text.
  SetWideControlText(hint, kChinese + kChinese);
  HDC dc = GetDC(nullptr);
  // The hint's own font is selected into a screen DC so the text is measured as the window draws
  // it; the old object is put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, hint->Font()->Handle());
  SIZE size = WideTextSize(dc, kChinese + kChinese);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_GT(size.cx, 0);
  // The window is the measured text plus 6 pixels in each direction.
  EXPECT_EQ(hint->Width(), size.cx + 6);
  EXPECT_EQ(hint->Height(), size.cy + 6);
  delete hint;
  delete box;
}

class TOtherHintWindow : public THintWindow {
  TESS_CLASS(TOtherHintWindow, THintWindow)
 public:
  explicit TOtherHintWindow(TComponent* owner) : THintWindow(owner) {}
};

TEST_F(UcControls, OtherHintWindowClassLeftAlone) {
  auto* box = new TWideBox(nullptr);
  box->HandleNeeded();
  SetWideControlHint(box, kChinese);
  THintInfo info;
  info.HintControl = box;
  // A hint window class other than THintWindow is passed in.
  info.HintWindowClass = TOtherHintWindow::StaticClass();
  info.HintStr = "plain";
  box->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintWindowClass, TOtherHintWindow::StaticClass());
  // Nothing is changed: class, data and string stay as given.
  EXPECT_EQ(info.HintData, nullptr);
  EXPECT_EQ(info.HintStr, "plain");
  // Data that CM_HINTSHOW did not mark is not taken for a wide hint.
  int other = 0;
  EXPECT_FALSE(IsWideHintData(&other));
  delete box;
}

TEST_F(UcControls, CaptionAndHintNotStoredWhileActionSuppliesThem) {
  auto* label = new TWideLabel(nullptr);
  // Without an action the wide caption and hint are stored.
  EXPECT_TRUE(IsWideCaptionStored(label));
  EXPECT_TRUE(IsWideHintStored(label));
  auto* action = new TAction(nullptr);
  // The action supplies caption and hint, so they are no longer stored with the control.
  label->SetAction(action);
  EXPECT_FALSE(IsWideCaptionStored(label));
  EXPECT_FALSE(IsWideHintStored(label));
  // The label is deleted before the action it refers to.
  delete label;
  delete action;
}

TEST_F(UcControls, NotifyFormatAnswersByAskingWindow) {
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  // The ANSI override lasts only while this lambda makes the second box, so its window is ANSI
  // while the first stays Unicode.
  auto* ansiBox = [] {
    TUcPlatformOverride ansi(false);
    auto* b = new TWideBox(nullptr);
    b->HandleNeeded();
    return b;
  }();
  // WM_NOTIFYFORMAT's query code; the answer is 2 for Unicode and 1 for ANSI.
  constexpr LPARAM kQuery = 3;
  EXPECT_EQ(SendMessageW(h, WM_NOTIFYFORMAT, WPARAM(h), kQuery), 2);  // Unicode
  // The answer follows the window named in wParam, not the window asked.
  EXPECT_EQ(SendMessageW(h, WM_NOTIFYFORMAT, WPARAM(ansiBox->WindowHandle()), kQuery), 1);  // ANSI
  {
    TUcPlatformOverride ansi(false);
    // Under the ANSI override even the Unicode window is answered as ANSI.
    EXPECT_EQ(SendMessageW(h, WM_NOTIFYFORMAT, WPARAM(h), kQuery), 1);
  }
  delete ansiBox;
  delete box;
}

TEST_F(UcControls, ImeCharBecomesChar) {
  auto* box = new TWideBox(nullptr);
  HWND h = box->Handle();
  // PlatformIsXP is cleared for this one message and restored right after, so later tests see the
  // saved value.
  bool savedXp = PlatformIsXP;
  PlatformIsXP = false;
  // WM_IME_CHAR reaches the recorder as WM_CHAR with the same character, while the key event sees
  // 255 as for other characters outside the code page.
  SendMessageW(h, WM_IME_CHAR, 0x5B57, 1);
  PlatformIsXP = savedXp;
  ASSERT_EQ(recorder.chars.size(), 1u);
  EXPECT_EQ(recorder.chars[0], WPARAM(0x5B57));
  ASSERT_EQ(box->keys.size(), 1u);
  EXPECT_EQ(box->keys[0], 255);
  delete box;
}

TEST_F(UcControls, CanvasMeasuresWideText) {
  TCanvas canvas;
  // A memory DC gives the canvas a handle to measure with.
  HDC dc = CreateCompatibleDC(nullptr);
  canvas.SetHandle(dc);
  canvas.Font()->SetSize(20);
  SIZE one = CanvasWideTextSize(&canvas, kChinese.substr(0, 1));
  SIZE four = CanvasWideTextSize(&canvas, kChinese);
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 0);
  // Four characters measure wider than three times one.
  EXPECT_GT(four.cx, 3 * one.cx);
  EXPECT_EQ(CanvasWideTextWidth(&canvas, kChinese), four.cx);
  EXPECT_EQ(CanvasWideTextHeight(&canvas, kChinese), four.cy);
  // Empty text has zero width.
  EXPECT_EQ(CanvasWideTextWidth(&canvas, u""), 0);
  // The handle is taken from the canvas before the DC is deleted.
  canvas.SetHandle(nullptr);
  DeleteDC(dc);
}

class TWideList : public TWideBox, public IWideListControl {
  TESS_CLASS(TWideList, TWideBox)
  TESS_INTERFACES(IWideListControl)
 public:
  explicit TWideList(TComponent* owner) : TWideBox(owner) {}
  // The IUnknown methods go to TWideBox, so the interface is found through the control itself.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TWideBox::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TWideBox::_AddRef(); }
  ULONG _Release() override { return TWideBox::_Release(); }
  // Records each item as passed, keeping the wide string and its object together.
  void AddItem(const WideString& item, TObject* object) override { items.emplace_back(item, object); }
  std::vector<std::pair<WideString, TObject*>> items;
};

TEST_F(UcControls, ListItemsWideWhereTheControlTakesThem) {
  TWideList wide(nullptr);
  TObject tag;
  // A control offering IWideListControl gets the wide item and the object as given.
  EXPECT_TRUE(AddWideListItem(&wide, kChinese, &tag));
  ASSERT_EQ(wide.items.size(), 1u);
  EXPECT_EQ(wide.items[0].first, kChinese);
  EXPECT_EQ(wide.items[0].second, &tag);

  auto* form = new TWideBox(nullptr);
  // The list box needs a parent to get a window; deleting the form frees it.
  auto* ansi = new TListBox(nullptr);
  ansi->SetParent(form);
  // Without the interface the item is added in its ANSI form, with the same object.
  EXPECT_TRUE(AddWideListItem(ansi, u"caf\u00E9", &tag));
  ASSERT_EQ(ansi->Items()->Count(), 1);
  EXPECT_EQ(ansi->Items()->Strings(0), rtl::WideToAnsi(u"caf\u00E9"));
  EXPECT_EQ(ansi->Items()->Objects(0), &tag);
  delete form;

  TWideLabel label(nullptr);
  // A control that takes no list items makes AddWideListItem return false.
  EXPECT_FALSE(AddWideListItem(&label, kChinese, nullptr));
}

}  // namespace
