// The wide edits, memos, list boxes, check list box, labels and buttons on a
// shown form, and the wide application's message hook, driven by injected
// input. The process code page is 1252 unless a test says otherwise, so any
// Chinese text that passes through ANSI comes back as question marks.
#include <gtest/gtest.h>

#include <map>

#include "classlib/Messages.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialogs.h"
#include "unicode/UcCheckLst.h"
#include "unicode/UcGraphics.h"
#include "unicode/UcStdCtrls.h"

#include "ucform.h"
#include "support/win_input.h"

namespace {

const WideString kChinese = u"\u4E2D\u6587\u5B57\u5E55";  // four characters outside code page 1252
// Accented Latin letters, an en dash, curly quotes and one character outside the Basic
// Multilingual Plane, which takes two UTF-16 units.
const WideString kMixed = u"na\u00EFve caf\u00E9 \u2013 \u201Cquoted\u201D \U0001F600";

class UcStdCtrlsTest : public UcFormTest {};

// ---------------------------------------------------------------- typed text

struct TypedCase {
  const char* name;
  // Process code page for the case; it is passed to the fixture's constructor.
  UINT acp;
  WideString typed;
};
const TypedCase kTyped[] = {
    {"ChineseUnder1252", 1252, kChinese},
    {"ChineseUnder936", 936, kChinese},
    {"OutsideCodePage936", 936, kMixed},
    {"OutsideCodePage1252", 1252, kMixed},
    {"AsciiUnder936", 936, u"plain words"},
};

class TypedText : public UcFormTest, public ::testing::WithParamInterface<TypedCase> {
 protected:
  // GetParam is available in the constructor, so the form is built under the case's code page.
  TypedText() : UcFormTest(GetParam().acp) {}
};

TEST_P(TypedText, ReachesEditAndMemoUnchanged) {
  auto* edit = Add<TUcEdit>(10, 10, 300, 22);
  auto* memo = Add<TUcMemo>(10, 50, 300, 120);
  std::vector<int> keys;
  // Records each key press as an unsigned byte, 0 to 255.
  edit->OnKeyPress = TKeyPressEvent::Func([&](TObject*, char& k) { keys.push_back(uint8_t(k)); });
  Click(edit);
  // Typing goes to the focused window, so the rest of the test would mean nothing without focus.
  ASSERT_TRUE(edit->Focused());
  Type(GetParam().typed);
  EXPECT_EQ(edit->Text(), GetParam().typed);
  Click(memo);
  Type(GetParam().typed);
  // Enter puts "\r\n" into the memo, giving two lines.
  Key(VK_RETURN);
  Type(u"2");
  EXPECT_EQ(memo->Text(), GetParam().typed + u"\r\n2");
  ASSERT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(0), GetParam().typed);
  // The class library's key event sees every character above U+00FF as 255.
  ASSERT_EQ(keys.size(), GetParam().typed.size());
  // Units from 0x80 to 0xFF are not checked, since their byte depends on the code page.
  for (size_t i = 0; i < keys.size(); ++i)
    if (GetParam().typed[i] > 0xFF) EXPECT_EQ(keys[i], 255) << i;
    else if (GetParam().typed[i] < 0x80) EXPECT_EQ(keys[i], GetParam().typed[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Uc, TypedText, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcStdCtrlsTest, OnMessageSeesWideCharactersAndMaySwallowThem) {
  auto* edit = Add<TUcEdit>(10, 10, 200, 22);
  std::vector<WPARAM> seen;
  Application->OnMessage = TMessageEvent::Func([&](MSG& msg, bool& handled) {
    if (msg.message != WM_CHAR) return;
    seen.push_back(msg.wParam);
    // Setting handled stops the message from reaching the edit, so only the first and third
    // characters are entered.
    handled = msg.wParam == 0x6587;  // swallows the second character
  });
  Click(edit);
  Type(kChinese.substr(0, 3));
  Application->OnMessage = nullptr;
  // wParam carries the full UTF-16 value of each character, including the one that was swallowed.
  EXPECT_EQ(seen, (std::vector<WPARAM>{0x4E2D, 0x6587, 0x5B57}));
  EXPECT_EQ(edit->Text(), u"\u4E2D\u5B57");
}

// A modeless dialog of other code, made of Unicode windows: the
// application hands it its dialog keys, and characters typed into it arrive
// as UTF-16.
std::vector<WORD> dialogCommands;
// Records the control id of each button click. The list is global because a free function serves
// as the window procedure.
LRESULT DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) dialogCommands.push_back(LOWORD(w));
  return DefWindowProcW(h, msg, w, l);
}

TEST_F(UcStdCtrlsTest, AModelessUnicodeDialogGetsItsKeysAndWideCharacters) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = win::ProcFromFunctionW(&DialogProc);
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"UcTestDialog";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND dialog = CreateWindowExW(0, u"UcTestDialog", u"", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 300, 260, 120,
                                nullptr, nullptr, wc.hInstance, nullptr);
  // The dialog is built from the wide class, so its windows are Unicode windows.
  ASSERT_TRUE(IsWindowUnicode(dialog));
  // Makes a tab-stop child of the dialog; the id travels in the menu argument, as child windows
  // require.
  auto child = [&](const char16_t* cls, DWORD style, int y, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 200, 22, dialog,
                           reinterpret_cast<HMENU>(intptr_t(id)), wc.hInstance, nullptr);
  };
  HWND first = child(u"EDIT", WS_BORDER, 10, 10);
  HWND second = child(u"EDIT", WS_BORDER, 40, 11);
  // The default push button answers Enter with a BN_CLICKED carrying IDOK.
  child(u"BUTTON", BS_DEFPUSHBUTTON, 70, IDOK);
  dialogCommands.clear();
  // Clicks the centre of the first edit and checks it has the focus.
  auto clickFirst = [&] {
    RECT r;
    GetWindowRect(first, &r);
    win::InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::InjectMouseButton(0, true);
    win::InjectMouseButton(0, false);
    Pump();
    ASSERT_EQ(GetFocus(), first);
  };
  auto text = [](HWND h) {
    WideChar buf[64] = {};
    GetWindowTextW(h, buf, 64);
    return WideString(buf);
  };

  // Not the application's dialog: Tab and Enter are the edit's.
  clickFirst();
  Key(VK_TAB);
  Key(VK_RETURN);
  EXPECT_EQ(GetFocus(), first);
  EXPECT_TRUE(dialogCommands.empty());
  // A Tab aimed at the first edit is not taken as a dialog message while no dialog handle is set.
  MSG none{};
  none.hwnd = first;
  none.message = WM_KEYDOWN;
  none.wParam = VK_TAB;
  EXPECT_FALSE(IsWideDialogMessage(none));

  // From here the application passes messages for this window through its dialog handling.
  Application->SetDialogHandle(dialog);
  // Clears anything the earlier keys left, so the check that the first edit is empty proves where
  // the later text went.
  SetWindowTextW(first, u"");
  clickFirst();
  Key(VK_TAB);
  // Tab now moves the focus to the next tab-stop edit.
  EXPECT_EQ(GetFocus(), second);
  Type(kMixed);
  // The whole text, including the surrogate pair, arrives intact in the second edit.
  EXPECT_EQ(text(second), kMixed);
  EXPECT_EQ(text(first), u"");
  Key(VK_RETURN);
  // Enter clicks the default button exactly once.
  EXPECT_EQ(dialogCommands, std::vector<WORD>{WORD(IDOK)});
  // The dialog handle is cleared before the window is destroyed.
  Application->SetDialogHandle(nullptr);
  DestroyWindow(dialog);
}

TEST(UcApplicationTitle, WideTitleSetBeforeTheWindowShowsOnIt) {
  UINT old = rtl::SetACP(1252);
  // No fixture here: the test starts and ends the window system and the form units itself, in
  // reverse order at the end.
  win::ResetWindowSystem();
  InitForms();
  UcFormsInitialize();
  UcApplication->SetTitle(kChinese);
  // The title is set while the application window does not exist yet.
  EXPECT_FALSE(Application->HandleAllocated());
  EXPECT_EQ(UcApplication->Title(), kChinese);
  // Reading Handle creates the window, which must receive the stored wide title.
  HWND h = Application->Handle();
  // The text the window keeps (what a task bar shows).
  WideChar buf[32] = {};
  // DefWindowProcW returns the text kept by the window, without going through the window's own
  // procedure.
  DefWindowProcW(h, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(WideString(buf), kChinese);
  EXPECT_EQ(UcApplication->Title(), kChinese);
  // ANSI title set by other code wins.
  Application->SetTitle("Tessivo");
  EXPECT_EQ(UcApplication->Title(), u"Tessivo");
  UcFormsFinalize();
  DoneForms();
  win::ResetWindowSystem();
  rtl::SetACP(old);
}

// ---------------------------------------------------------------- edits and memos

TEST_F(UcStdCtrlsTest, EditSelectionCountsCharacters) {
  auto* edit = Add<TUcEdit>(10, 10, 200, 22);
  edit->SetText(kChinese + u"abc");
  // Positions count UTF-16 characters: start 2 and length 3 cover the last two Chinese characters
  // and then 'a'.
  edit->SetSelStart(2);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_EQ(edit->SelText(), u"\u5B57\u5E55a");
}

TEST_F(UcStdCtrlsTest, PasswordCharacterAboveFFShowsAsItself) {
  auto* edit = Add<TUcEdit>(10, 10, 200, 22);
  edit->SetPasswordChar(u'\u25CF');
  EXPECT_EQ(edit->PasswordChar(), u'\u25CF');
  // The ANSI side cannot hold the character and keeps '*' in its place.
  EXPECT_EQ(edit->TCustomEdit::PasswordChar(), '*');
  // The window itself holds the real character.
  EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
  // A character the ANSI side can hold is itself on both sides.
  edit->SetPasswordChar(u'#');
  EXPECT_EQ(edit->TCustomEdit::PasswordChar(), '#');
  EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), '#');
  // The ANSI setter used by other code wins.
  edit->TCustomEdit::SetPasswordChar('x');
  EXPECT_EQ(edit->PasswordChar(), u'x');
}

// The edit's window is told of a new password character once, with the
// character itself (not first with its ANSI form).
std::vector<WPARAM> passwordMessages;
// Window procedure that PasswordRecorder forwards to; it is set from SetWindowLongPtrW's return
// value.
WNDPROC editProc = nullptr;
// Records each EM_SETPASSWORDCHAR and passes every message on to the edit's own procedure.
LRESULT PasswordRecorder(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == EM_SETPASSWORDCHAR) passwordMessages.push_back(w);
  return CallWindowProcW(editProc, h, msg, w, l);
}

TEST_F(UcStdCtrlsTest, ANewPasswordCharacterReachesTheWindowOnceAsItself) {
  auto* edit = Add<TUcEdit>(10, 10, 200, 22);
  HWND h = edit->Handle();
  passwordMessages.clear();
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(win::ProcFromFunctionW(&PasswordRecorder))));
  edit->SetPasswordChar(u'\u25CF');
  edit->SetPasswordChar(u'\u25A0');  // the same ANSI form "*"
  // The same character again sends no message.
  edit->SetPasswordChar(u'\u25A0');
  // The original procedure is restored before the checks.
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
  EXPECT_EQ(passwordMessages, (std::vector<WPARAM>{0x25CF, 0x25A0}));
  // The handle is unchanged, so the window was not recreated by the new password character.
  EXPECT_EQ(edit->Handle(), h);
  EXPECT_EQ(SendMessageW(h, EM_GETPASSWORDCHAR, 0, 0), 0x25A0);
  EXPECT_EQ(edit->TCustomEdit::PasswordChar(), '*');
  // What is typed is kept as typed.
  Click(edit);
  Type(u"a\u4E2D");
  EXPECT_EQ(edit->Text(), u"a\u4E2D");
}

// A read-only edit or memo: on an ANSI platform with a Far East system
// locale the window is made writable and then set read-only; either way
// typing changes nothing.
struct ReadOnlyCase {
  const char* name;
  UINT acp;
  // Selects whether the code sees a Unicode or an ANSI platform.
  bool unicode;
  // Whether ES_READONLY is expected in the style the window is created with.
  bool createdReadOnly;
};
// Only ANSI platforms with a Far East code page (936, 932) create the window writable.
const ReadOnlyCase kReadOnly[] = {
    {"UnicodePlatform936", 936, true, true},
    {"AnsiPlatform936", 936, false, false},
    {"AnsiPlatform932", 932, false, false},
    {"AnsiPlatform1252", 1252, false, true},
};

// Creation style of each window, keyed by its handle.
std::map<HWND, LONG> createdStyles;
HHOOK cbtHook = nullptr;
LRESULT CbtRecorder(int code, WPARAM w, LPARAM l) {
  // For HCBT_CREATEWND, wParam is the new window and lParam points to its creation data.
  if (code == HCBT_CREATEWND) createdStyles[reinterpret_cast<HWND>(w)] = reinterpret_cast<CBT_CREATEWNDW*>(l)->lpcs->style;
  return CallNextHookEx(cbtHook, code, w, l);
}

class ReadOnlyEdits : public UcFormTest, public ::testing::WithParamInterface<ReadOnlyCase> {
 protected:
  ReadOnlyEdits() : UcFormTest(GetParam().acp) {}
};

TEST_P(ReadOnlyEdits, AreMadeAsTheSystemNeeds) {
  // Held for the whole test body.
  TUcPlatformOverride platform(GetParam().unicode);
  createdStyles.clear();
  // The hook watches only this thread's windows.
  cbtHook = SetWindowsHookExW(WH_CBT, &CbtRecorder, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(cbtHook);
  auto* edit = new TUcEdit(form);
  edit->SetReadOnly(true);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 200, 22);
  auto* memo = new TUcMemo(form);
  memo->SetReadOnly(true);
  memo->SetParent(form);
  memo->SetBounds(10, 50, 200, 80);
  // Reading the handles creates both windows while the hook is installed.
  HWND e = edit->Handle(), m = memo->Handle();
  UnhookWindowsHookEx(cbtHook);
  cbtHook = nullptr;
  for (HWND h : {e, m}) {
    ASSERT_TRUE(createdStyles.count(h));
    EXPECT_EQ((createdStyles[h] & ES_READONLY) != 0, GetParam().createdReadOnly);
    // Whatever the creation style, the finished window is read-only.
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & ES_READONLY);
  }
  Click(edit);
  Type(u"ab");
  EXPECT_EQ(edit->Text(), u"");
  Click(memo);
  Type(u"cd");
  EXPECT_EQ(memo->Text(), u"");
}

INSTANTIATE_TEST_SUITE_P(Uc, ReadOnlyEdits, ::testing::ValuesIn(kReadOnly),
                         [](const auto& info) { return std::string(info.param.name); });

struct MemoLinesCase {
  const char* name;
  std::vector<WideString> added;
  WideString text;
};
// Text gives every added line its "\r\n", the last one included, and empty lines are kept.
const MemoLinesCase kMemoAdds[] = {
    {"OneLine", {kChinese}, kChinese + u"\r\n"},
    {"TwoLines", {u"S", u"T"}, u"S\r\nT\r\n"},
    {"EmptyLineBetween", {u"S", u"", u"T"}, u"S\r\n\r\nT\r\n"},
    {"EmptyFirst", {u"", kChinese}, u"\r\n" + kChinese + u"\r\n"},
};

class MemoAdds : public UcFormTest, public ::testing::WithParamInterface<MemoLinesCase> {};

TEST_P(MemoAdds, EveryAddedLineIsKept) {
  auto* memo = Add<TUcMemo>(10, 10, 300, 150);
  for (const WideString& line : GetParam().added) memo->Lines()->Add(line);
  EXPECT_EQ(memo->Text(), GetParam().text);
  ASSERT_EQ(memo->Lines()->Count(), int(GetParam().added.size()));
  for (size_t i = 0; i < GetParam().added.size(); ++i) EXPECT_EQ(memo->Lines()->Strings(int(i)), GetParam().added[i]);
}

INSTANTIATE_TEST_SUITE_P(Uc, MemoAdds, ::testing::ValuesIn(kMemoAdds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcStdCtrlsTest, MemoLinesAppendInsertReplaceAndSurviveRecreation) {
  auto* memo = Add<TUcMemo>(10, 10, 300, 150);
  // A bare "\n" and a bare "\r" each end a line, giving three lines. Text joins them with "\r\n"
  // and adds none after the last.
  memo->Lines()->SetTextStr(u"one\n\u4E8C\rthree");
  EXPECT_EQ(memo->Text(), u"one\r\n\u4E8C\r\nthree");
  memo->Lines()->Add(u"\u56DB");
  EXPECT_EQ(memo->Text(), u"one\r\n\u4E8C\r\nthree\r\n\u56DB");
  memo->Lines()->Insert(1, kChinese);
  memo->Lines()->Put(0, u"\u4E00");
  // After the insert and the replace, the lines are 一, kChinese, 二, three, 四; deleting index 3
  // removes "three".
  memo->Lines()->Delete(3);
  EXPECT_EQ(memo->Text(), u"\u4E00\r\n" + kChinese + u"\r\n\u4E8C\r\n\u56DB");
  // The window is recreated; the lines must survive it.
  memo->SetScrollBars(ssVertical);  // a new window
  EXPECT_EQ(memo->Lines()->Count(), 4);
  EXPECT_EQ(memo->Lines()->Strings(1), kChinese);
  memo->Lines()->Clear();
  EXPECT_EQ(memo->Lines()->Count(), 0);
  EXPECT_EQ(memo->Text(), u"");
}

// ---------------------------------------------------------------- lists

// A list box whose window refuses one text.
class TRefusingListBox : public TUcListBox {
  TESS_CLASS(TRefusingListBox, TUcListBox)
 public:
  explicit TRefusingListBox(TComponent* owner) : TUcListBox(owner) {}
  // Refuses an add or insert of the text "refused" as if out of space, without passing the message
  // on. The null check keeps a message without a string from being read.
  void WndProc(TMessage& m) override {
    if ((m.Msg == LB_INSERTSTRING || m.Msg == LB_ADDSTRING) && m.LParam &&
        WideString(reinterpret_cast<const WideChar*>(m.LParam)) == u"refused") {
      m.Result = LB_ERRSPACE;
      return;
    }
    TUcListBox::WndProc(m);
  }
};

TEST_F(UcStdCtrlsTest, ListBoxKeepsWideItemsSelectionAndTopAcrossRecreation) {
  auto* list = Add<TUcListBox>(10, 10, 200, 60);
  TObject tags[12];
  // Twelve items, kChinese followed by 'A' to 'L', each with its own tag as data.
  for (int i = 0; i < 12; ++i) list->Items()->AddObject(kChinese + WideString(1, WideChar(u'A' + i)), &tags[i]);
  list->SetTopIndex(5);
  list->SetItemIndex(7);
  // Switching multi-select on recreates the window; switching it off does so again.
  list->SetMultiSelect(true);  // a new window
  list->SetMultiSelect(false);
  ASSERT_EQ(list->Items()->Count(), 12);
  EXPECT_EQ(list->Items()->Strings(3), kChinese + u"D");
  EXPECT_EQ(list->Items()->Objects(3), &tags[3]);
  EXPECT_EQ(list->ItemIndex(), 7);
  EXPECT_EQ(list->TopIndex(), 5);
  EXPECT_EQ(list->Items()->IndexOf(kChinese + u"d"), 3);  // the window ignores case
  EXPECT_EQ(list->Items()->IndexOf(u"missing"), -1);
}

TEST_F(UcStdCtrlsTest, ListBoxPutKeepsDataAndSelectionAndAFailedPutKeepsTheItem) {
  auto* list = Add<TRefusingListBox>(10, 10, 200, 80);
  TObject a, b;
  list->Items()->AddObject(u"first", &a);
  list->Items()->AddObject(u"second", &b);
  list->SetItemIndex(1);
  // The text is replaced while the item's data and the selection stay.
  list->Items()->Put(1, kChinese);
  EXPECT_EQ(list->Items()->Strings(1), kChinese);
  EXPECT_EQ(list->Items()->Objects(1), &b);
  EXPECT_EQ(list->ItemIndex(), 1);
  // The refused replacement throws and leaves item 0, its data and the selection as they were.
  EXPECT_THROW(list->Items()->Put(0, u"refused"), EOutOfResources);
  ASSERT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Strings(0), u"first");
  EXPECT_EQ(list->Items()->Objects(0), &a);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_THROW(list->Items()->Add(u"refused"), EOutOfResources);
  // An index past the end throws EListError.
  EXPECT_THROW(list->Items()->Strings(5), EListError);
  // Texts and data swap, and the selection follows its item from 1 to 0.
  list->Items()->Exchange(0, 1);
  EXPECT_EQ(list->Items()->Strings(0), kChinese);
  EXPECT_EQ(list->Items()->Objects(0), &b);
  EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(UcStdCtrlsTest, ListBoxCopiesItsSelectionWide) {
  auto* from = Add<TUcListBox>(10, 10, 150, 80);
  auto* to = Add<TUcListBox>(200, 10, 150, 80);
  TObject tag;
  from->Items()->Add(u"x");
  from->Items()->AddObject(kChinese, &tag);
  // Clicks three pixels below the top of item 1 to select it.
  ClickAt(from, 20, from->ItemRect(1).top + 3);
  EXPECT_EQ(from->ItemIndex(), 1);
  // Appends the selected item, with its data, to the other list.
  from->CopySelection(to);
  ASSERT_EQ(to->Items()->Count(), 1);
  EXPECT_EQ(to->Items()->Strings(0), kChinese);
  EXPECT_EQ(to->Items()->Objects(0), &tag);
}

TEST_F(UcStdCtrlsTest, CheckListBoxKeepsStatesAndFlagsAcrossRecreation) {
  auto* list = Add<TUcCheckListBox>(10, 10, 200, 120);
  // Items are prefixes of kChinese, one to four characters long, so item 3 is the full string.
  for (int i = 0; i < 4; ++i) list->Items()->Add(kChinese.substr(0, size_t(i + 1)));
  // The check box of item 1 is clicked by the user.
  int checks = 0;
  list->OnClickCheck = TNotifyEvent::Func([&](TObject*) { ++checks; });
  // x = 6 falls on item 1's check box, which raises OnClickCheck once.
  ClickAt(list, 6, list->ItemRect(1).top + 4);
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(list->Checked(1));
  list->SetAllowGrayed(true);
  list->SetState(2, cbGrayed);
  list->SetItemEnabled(3, false);
  list->SetHeader(0, true);
  // The window is recreated; states, enabled flags and headers must survive.
  list->SetMultiSelect(true);  // a new window
  ASSERT_EQ(list->Items()->Count(), 4);
  EXPECT_EQ(list->Items()->Strings(3), kChinese);
  EXPECT_EQ(list->State(1), cbChecked);
  EXPECT_EQ(list->State(2), cbGrayed);
  EXPECT_EQ(list->State(0), cbUnchecked);
  EXPECT_FALSE(list->ItemEnabled(3));
  EXPECT_TRUE(list->ItemEnabled(1));
  EXPECT_TRUE(list->Header(0));
  EXPECT_FALSE(list->Header(1));
}

TEST_F(UcStdCtrlsTest, ListItemsAreDrawnFromTheirWideText) {
  auto* list = Add<TUcListBox>(10, 10, 200, 80);
  list->Items()->Add(u"");
  list->Items()->Add(kChinese);
  RECT empty = list->ItemRect(0), filled = list->ItemRect(1);
  COLORREF window = ColorToRGB(clWindow);
  // The empty item draws no pixel other than the window colour; the filled one draws more than 20.
  EXPECT_EQ(InkIn(list, empty, window), 0);
  EXPECT_GT(InkIn(list, filled, window), 20);
}

// ---------------------------------------------------------------- labels and buttons

TEST_F(UcStdCtrlsTest, LabelMeasuresAndDrawsItsWideCaption) {
  auto* label = Add<TUcLabel>(10, 10, 10, 10);
  label->SetCaption(u"");
  int spaceWidth = label->Width();
  EXPECT_GT(spaceWidth, 0);  // an empty caption measures as one space
  label->SetCaption(kChinese);
  HDC dc = GetDC(nullptr);
  // Measures with the label's font on a screen DC, then restores the old object before the DC is
  // released.
  HGDIOBJ old = SelectObject(dc, label->Font()->Handle());
  SIZE size = WideTextSize(dc, kChinese);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The label's width matches the measured width of its caption.
  EXPECT_EQ(label->Width(), size.cx);
  EXPECT_EQ(label->Caption(), kChinese);
  // The ANSI side holds question marks.
  EXPECT_EQ(label->TCustomLabel::Caption(), "????");
  // Drawn enabled in the font colour; disabled twice, highlight then shadow.
  RECT all{0, 0, label->Width(), label->Height()};
  COLORREF face = ColorToRGB(form->Color());
  int enabledInk = InkIn(label, all, face);
  EXPECT_GT(enabledInk, 20);
  // Pump and Update finish the repaint before the screen is composed.
  label->SetEnabled(false);
  Pump();
  form->Update();
  const gdi::Surface& screen = win::ComposeScreen();
  // Lighter than the face: the highlight copy; the shadow colour itself.
  auto lighter = [face](COLORREF c) {
    return GetRValue(c) > GetRValue(face) && GetGValue(c) > GetGValue(face) && GetBValue(c) > GetBValue(face);
  };
  int highlight = 0, shadow = 0;
  // Scans the label's area plus one more row and column.
  for (int y = 0; y < label->Height() + 1; ++y)
    for (int x = 0; x < label->Width() + 1; ++x) {
      POINT p = label->ClientToScreen(POINT{x, y});
      COLORREF c = support::ColorOf(screen, p.x, p.y);
      if (lighter(c)) ++highlight;
      if (c == ColorToRGB(clBtnShadow)) ++shadow;
    }
  EXPECT_GT(highlight, 0);
  EXPECT_GT(shadow, 0);
}

TEST_F(UcStdCtrlsTest, LabelCaptionFollowsItsAnsiCaptionWhenOtherCodeSetsIt) {
  auto* label = Add<TUcLabel>(10, 10, 10, 10);
  label->SetCaption(kChinese);
  // The base class's ANSI setter replaces the wide caption.
  label->TCustomLabel::SetCaption("plain");
  EXPECT_EQ(label->Caption(), u"plain");
}

TEST_F(UcStdCtrlsTest, ButtonShowsItsWideCaptionAndAnswersClickAndAccelerator) {
  auto* button = Add<TUcButton>(10, 10, 160, 28);
  button->SetCaption(u"&\u00D6ffnen \u4E2D");
  int clicks = 0;
  button->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
  WideChar buf[32] = {};
  GetWindowTextW(button->Handle(), buf, 32);
  EXPECT_EQ(WideString(buf), u"&\u00D6ffnen \u4E2D");
  char cls[64] = {};
  GetClassNameA(button->Handle(), cls, sizeof cls);
  // The window comes from a Unicode class named after the component class.
  EXPECT_STREQ(cls, "TUcButton.UnicodeClass");
  Click(button);
  EXPECT_EQ(clicks, 1);
  // Alt+O: the accelerator is the wide character Ö, compared without case.
  button->SetCaption(u"\u4E2D&O");
  // Alt is held around the O stroke; Pump then delivers the keys.
  win::InjectKey(VK_MENU, true);
  support::InjectKeyStroke('O');
  win::InjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
