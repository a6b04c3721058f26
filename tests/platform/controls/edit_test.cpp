// Edit controls driven by typed text and keys.
#include "ctltest.h"
#include "platform/controls/dialogs.h"

namespace ctltest {
namespace {

class EditTest : public ControlsTest {
 protected:
  HWND Edit(DWORD style, int w = 200, int h = 24, int id = 5) {
    HWND e = Child(u"Edit", u"", style | WS_TABSTOP, 10, 10, w, h, id);
    SetFocus(e);
    Pump();
    log.notes.clear();
    return e;
  }
  std::u16string Line(HWND e, int line) {
    char16_t buf[256] = {};
    WORD cap = 255;
    std::memcpy(buf, &cap, sizeof cap);
    LRESULT n = SendMessageW(e, EM_GETLINE, WPARAM(line), LPARAM(buf));
    return std::u16string(buf, size_t(n));
  }
  int Count(WORD code) {
    int n = 0;
    for (auto& x : log.notes)
      if (x.msg == WM_COMMAND && x.code == code) ++n;
    return n;
  }
};

TEST_F(EditTest, TypedChineseAndEnglishReadBackInBothForms) {
  for (UINT cp : {936u, 1252u}) {
    SCOPED_TRACE(cp);
    rtl::SetACP(cp);
    HWND e = Edit(ES_AUTOHSCROLL);
    win::InjectText(u"Hello 字幕");
    Pump();
    EXPECT_EQ(TextW(e), u"Hello 字幕");
    EXPECT_EQ(GetWindowTextLengthW(e), 8);
    EXPECT_EQ(TextA(e), rtl::WideToAnsi(u"Hello 字幕", cp));
    if (cp == 936) EXPECT_EQ(TextA(e), "Hello \xD7\xD6\xC4\xBB");
    EXPECT_EQ(Count(EN_CHANGE), 8) << "one EN_CHANGE per typed character";
    DestroyWindow(e);
  }
}

TEST_F(EditTest, KeyboardEditingMovesTheCaretAndSelects) {
  HWND e = Edit(ES_AUTOHSCROLL);
  win::InjectText(u"abcdef");
  Pump();
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_BACK);  // removes "d"
  Pump();
  EXPECT_EQ(TextW(e), u"abcef");
  Key(VK_HOME);
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(TextW(e), u"bcef");
  KeyWith(VK_SHIFT, VK_RIGHT);
  KeyWith(VK_SHIFT, VK_RIGHT);
  Pump();
  DWORD a = 0, b = 0;
  SendMessageW(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 2u);
  win::InjectText(u"中");
  Pump();
  EXPECT_EQ(TextW(e), u"中ef") << "typing replaces the selection";
  KeyWith(VK_CONTROL, 'Z');  // Ctrl+Z comes as character 0x1A
  Pump();
  EXPECT_EQ(TextW(e), u"bcef");
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), TRUE);
  SendMessageW(e, EM_SETMODIFY, FALSE, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(EditTest, LimitReadOnlyNumberAndPassword) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SendMessageW(e, EM_LIMITTEXT, 4, 0);
  win::InjectText(u"abcdef");
  Pump();
  EXPECT_EQ(TextW(e), u"abcd");
  EXPECT_GE(Count(EN_MAXTEXT), 1);
  // WM_SETTEXT is not limited by the typing limit.
  SetWindowTextW(e, u"longer than four");
  EXPECT_EQ(TextW(e), u"longer than four");

  HWND ro = Edit(ES_AUTOHSCROLL | ES_READONLY, 200, 24, 6);
  SetWindowTextW(ro, u"fixed");
  SetFocus(ro);
  win::InjectText(u"xy");
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(TextW(ro), u"fixed");

  HWND num = Edit(ES_AUTOHSCROLL | ES_NUMBER, 200, 24, 7);
  win::InjectText(u"1a2");
  Pump();
  EXPECT_EQ(TextW(num), u"12");

  HWND pw = Edit(ES_AUTOHSCROLL | ES_PASSWORD, 200, 24, 8);
  EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), u'*');
  win::InjectText(u"秘密pw");
  Pump();
  EXPECT_EQ(TextW(pw), u"秘密pw") << "the text is kept; only the drawing hides it";
  SendMessageW(pw, EM_SETPASSWORDCHAR, u'#', 0);
  EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), u'#');
}

// Text set as a whole is kept whole, also in a single-line edit; only a
// paste stops at the first line break there.
TEST_F(EditTest, TextSetAsAWholeKeepsItsLineBreaks) {
  struct Case {
    DWORD style;
    const char16_t* text;
    const char16_t* expect;
  } cases[] = {
      {ES_AUTOHSCROLL, u"first\r\nsecond", u"first\r\nsecond"},
      {ES_AUTOHSCROLL, u"a\nb\rc", u"a\nb\rc"},
      {ES_MULTILINE | ES_AUTOVSCROLL, u"first\r\nsecond", u"first\r\nsecond"},
  };
  int id = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style);
    HWND e = Edit(c.style, 200, 60, id++);
    EXPECT_EQ(SendMessageW(e, WM_SETTEXT, 0, LPARAM(c.text)), TRUE);
    EXPECT_EQ(TextW(e), c.expect);
    SendMessageW(e, EM_SETSEL, 0, 0);
    SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u"x\r\ny"));
    EXPECT_EQ(TextW(e), u"x\r\ny" + std::u16string(c.expect));
  }
  HWND created = Child(u"Edit", u"one\r\ntwo", ES_AUTOHSCROLL, 10, 100, 200, 24, 40);
  EXPECT_EQ(TextW(created), u"one\r\ntwo") << "the text given at creation";

  // A paste into a single line takes the first line; a number edit takes a
  // pasted text as it is (only typing is checked).
  HWND from = Edit(ES_MULTILINE | ES_AUTOVSCROLL, 200, 60, 41);
  SetWindowTextW(from, u"12a\r\nnext");
  SendMessageW(from, EM_SETSEL, 0, -1);
  SendMessageW(from, WM_COPY, 0, 0);
  HWND single = Edit(ES_AUTOHSCROLL, 200, 24, 42);
  KeyWith(VK_CONTROL, 'V');
  EXPECT_EQ(TextW(single), u"12a");
  HWND number = Edit(ES_AUTOHSCROLL | ES_NUMBER, 200, 24, 43);
  KeyWith(VK_CONTROL, 'V');
  EXPECT_EQ(TextW(number), u"12a");
  win::InjectText(u"b4");
  Pump();
  EXPECT_EQ(TextW(number), u"12a4") << "typed letters are refused";
}

// Answers to messages, each as the original gives it.
TEST_F(EditTest, MessagesAnswerAsTheOriginal) {
  HWND single = Edit(ES_AUTOHSCROLL, 200, 24, 50);
  HWND multi = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, 200, 16 * 3 + 4, 51);
  SetWindowTextW(single, u"abc");
  SetWindowTextW(multi, u"abc");
  MSG escape{};
  escape.hwnd = multi;
  escape.message = WM_KEYDOWN;
  escape.wParam = VK_ESCAPE;
  struct Case {
    const char* what;
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT expect;
  } cases[] = {
      {"single default limit", single, EM_GETLIMITTEXT, 0, 0, 30000},
      {"multi default limit", multi, EM_GETLIMITTEXT, 0, 0, 30000},
      {"single position at the end", single, EM_POSFROMCHAR, 3, 0, -1},
      {"single position past the end", single, EM_POSFROMCHAR, 4, 0, -1},
      {"multi position past the end", multi, EM_POSFROMCHAR, 4, 0, -1},
      {"single position of the last character", single, EM_POSFROMCHAR, 2, 0, MAKELRESULT(1 + 16, 4)},
      {"multi position at the end", multi, EM_POSFROMCHAR, 3, 0, MAKELRESULT(1 + 24, 0)},
      {"typed character", single, WM_CHAR, 'd', 0, 1},
      {"typed control character", single, WM_CHAR, 0x01, 0, 1},
      {"multi nothing to scroll", multi, EM_SCROLL, SB_LINEDOWN, 0, 0},
      {"multi unknown scroll request", multi, EM_SCROLL, SB_THUMBPOSITION, 0, FALSE},
      {"single scroll", single, EM_SCROLL, SB_LINEDOWN, 0, FALSE},
      {"single dialog code", single, WM_GETDLGCODE, 0, 0,
       DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
      {"multi dialog code", multi, WM_GETDLGCODE, 0, 0,
       DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
      {"multi dialog code for Escape", multi, WM_GETDLGCODE, VK_ESCAPE, LPARAM(&escape),
       DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(c.hwnd, c.msg, c.wParam, c.lParam), c.expect);
  }

  // Limits: 0 asks for the most each kind takes.
  struct Limit {
    HWND hwnd;
    WPARAM set;
    LRESULT expect;
  } limits[] = {
      {single, 0, 0x7FFFFFFE}, {multi, 0, LRESULT(0xFFFFFFFFu)}, {single, 0xFFFFFFFFu, 0x7FFFFFFE},
      {multi, 12, 12},         {single, 5, 5},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.set);
    SendMessageW(l.hwnd, EM_SETLIMITTEXT, l.set, 0);
    EXPECT_EQ(SendMessageW(l.hwnd, EM_GETLIMITTEXT, 0, 0), l.expect);
  }

  // Scrolling a text longer than the window answers the lines scrolled.
  SetWindowTextW(multi, u"1\r\n2\r\n3\r\n4\r\n5\r\n6");
  EXPECT_EQ(SendMessageW(multi, EM_SCROLL, SB_LINEDOWN, 0), MAKELRESULT(1, TRUE));
  EXPECT_EQ(SendMessageW(multi, EM_SCROLL, SB_LINEUP, 0), MAKELRESULT(WORD(-1), TRUE));
  EXPECT_EQ(SendMessageW(multi, EM_SCROLL, SB_LINEUP, 0), 0) << "already at the top";
}

// Without automatic scrolling an edit takes no more text than it shows:
// what does not fit is refused and the parent hears EN_MAXTEXT.
TEST_F(EditTest, WithoutAutoScrollTextThatDoesNotFitIsRefused) {
  struct Case {
    const char* what;
    DWORD style;
    int w, h;
    const char16_t* typed;
    const char16_t* expect;
    bool maxText;
  } cases[] = {
      // 8 pixels a character, one pixel of margin each side: 6 fit in 50.
      {"single line", 0, 50, 24, u"abcdefghij", u"abcdef", true},
      {"single line scrolling", ES_AUTOHSCROLL, 50, 24, u"abcdefghij", u"abcdefghij", false},
      // Two lines of 16 pixels show; the third is refused, and the letters
      // after the refused line break stay on the second line.
      {"multi-line", ES_MULTILINE | ES_WANTRETURN, 100, 36, u"ab\rcd\ref", u"ab\r\ncdef", true},
      {"multi-line scrolling", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 100, 36, u"ab\rcd\ref",
       u"ab\r\ncd\r\nef", false},
  };
  int id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(c.style, c.w, c.h, id);
    win::InjectText(c.typed);
    Pump();
    EXPECT_EQ(TextW(e), c.expect);
    EXPECT_EQ(Count(EN_MAXTEXT) > 0, c.maxText);
    log.notes.clear();
    // Text set as a whole is never refused.
    const char16_t* whole = (c.style & ES_MULTILINE) ? u"1\r\n2\r\n3\r\n4" : u"0123456789abc";
    SetWindowTextW(e, whole);
    EXPECT_EQ(TextW(e), whole);
    ++id;
  }
}

// Notifications go to the window given as the parent at creation: a control
// moved under another parent, and a top-level edit owned by the host.
TEST_F(EditTest, NotificationsGoToTheParentGivenAtCreation) {
  HWND other = CreateWindowExW(0, u"Host", u"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND moved = Edit(ES_AUTOHSCROLL, 200, 24, 70);
  SetParent(moved, other);
  HWND owned = CreateWindowExW(0, u"Edit", u"", WS_OVERLAPPED | WS_VISIBLE | ES_AUTOHSCROLL, 50, 50, 100, 30, host,
                               reinterpret_cast<HMENU>(intptr_t(71)), nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  for (HWND e : {moved, owned}) {
    log.notes.clear();
    SetFocus(e);
    win::InjectText(u"x");
    Pump();
    bool heard = false;
    for (const Note& n : log.notes) heard |= n.from == e && n.code == EN_CHANGE;
    EXPECT_TRUE(heard) << "the host created it";
  }
  DestroyWindow(owned);
  DestroyWindow(other);
}

int gEnded = 0;
INT_PTR RecordingDialogProc(HWND, UINT m, WPARAM w, LPARAM) {
  if (m != WM_COMMAND || (LOWORD(w) != IDOK && LOWORD(w) != IDCANCEL)) return FALSE;
  gEnded = LOWORD(w);
  return TRUE;
}

// A multi-line edit of a dialog takes Enter and Escape from the dialog's
// loop: Escape closes the dialog, Enter without ES_WANTRETURN presses the
// default button, with it starts a new line.
TEST_F(EditTest, MultiLineEditInADialogAnswersEnterAndEscape) {
  struct Case {
    DWORD style;
    UINT key;
    int endedWith;           // the dialog's end code, 0 when it stays open
    const char16_t* text;    // what the edit holds after the key
  } cases[] = {
      {ES_MULTILINE, VK_ESCAPE, IDCANCEL, u"ab"},
      {ES_MULTILINE, VK_RETURN, IDOK, u"ab"},
      {ES_MULTILINE | ES_WANTRETURN, VK_RETURN, 0, u"ab\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    gEnded = 0;
    ctl::DialogTemplate tpl;
    tpl.style |= WS_VISIBLE;
    tpl.clientWidth = 300;
    tpl.clientHeight = 150;
    ctl::DialogItem edit;
    edit.className = u"Edit";
    edit.text = u"ab";
    edit.style = WS_VISIBLE | WS_TABSTOP | c.style;
    edit.rect = RECT{10, 10, 210, 70};
    edit.id = 80;
    ctl::DialogItem ok;
    ok.className = u"Button";
    ok.text = u"OK";
    ok.style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.rect = RECT{10, 100, 70, 124};
    ok.id = IDOK;
    tpl.items = {edit, ok};
    HWND dlg = ctl::CreateDialogFromTemplate(tpl, host, &RecordingDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    HWND e = GetDlgItem(dlg, 80);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 2, 2);
    support::InjectKeyStroke(c.key);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    EXPECT_EQ(TextW(e), c.text);
    EXPECT_EQ(gEnded, c.endedWith);
    DestroyWindow(dlg);
  }
}

TEST_F(EditTest, LineFunctionsCountWrappedVisualLines) {
  // Test font: Latin 8 pixels, ideographs 16; the format rectangle is the
  // client width less one pixel of margin on each side.
  HWND e = Edit(ES_MULTILINE | ES_WANTRETURN, 8 * 10 + 2, 200);
  SetWindowTextW(e, u"alpha beta gamma\r\n中文字幕翻译工具\r\n\r\nend");
  struct Expect {
    int index;
    int length;
    std::u16string text;
  };
  const Expect expected[] = {
      {0, 11, u"alpha beta "}, {11, 5, u"gamma"},                // wrapped at a blank
      {18, 5, u"中文字幕翻"}, {23, 3, u"译工具"},                   // ideographs: 5 per line
      {28, 0, u""},                                                // the empty line
      {30, 3, u"end"},
  };
  ASSERT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), LRESULT(std::size(expected)));
  for (int i = 0; i < int(std::size(expected)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, WPARAM(i), 0), expected[i].index);
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, WPARAM(expected[i].index), 0), expected[i].length);
    EXPECT_EQ(Line(e, i), expected[i].text);
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, WPARAM(expected[i].index), 0), i);
  }
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 99, 0), -1);
  // The caret line: EM_LINEINDEX -1 after a caret move.
  SendMessageW(e, EM_SETSEL, 24, 24);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, WPARAM(-1), 0), 23);
  // Typing a return splits a line with CR LF.
  SendMessageW(e, EM_SETSEL, 33, 33);
  win::InjectText(u"\r!");
  Pump();
  EXPECT_EQ(TextW(e), u"alpha beta gamma\r\n中文字幕翻译工具\r\n\r\nend\r\n!");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), LRESULT(std::size(expected) + 1));
}

TEST_F(EditTest, VerticalScrollBarFollowsTheLines) {
  HWND e = Edit(ES_MULTILINE | WS_VSCROLL, 120, 16 * 3);
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += u"line\r\n";
  text += u"last";
  SetWindowTextW(e, text.c_str());
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 10);
  EXPECT_EQ(si.nPage, 3u);
  EXPECT_EQ(si.nPos, 0);
  Key(VK_NEXT);
  Key(VK_NEXT);
  Pump();
  si.fMask = SIF_POS;
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(si.nPos, 0);
  SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, ClickPlacesTheCaretAndDragSelects) {
  HWND e = Edit(ES_AUTOHSCROLL, 200, 24);
  SetWindowTextW(e, u"abcdefgh");
  // Character boundaries at 1 + 8 * n pixels (margin of one pixel).
  POINT p = support::ScreenPoint(e, 1 + 8 * 2 + 1, 8);
  Down(p);
  MoveTo(support::ScreenPoint(e, 1 + 8 * 5 + 1, 8));
  Up(support::ScreenPoint(e, 1 + 8 * 5 + 1, 8));
  Pump();
  DWORD a = 0, b = 0;
  SendMessageW(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 5u);
  LRESULT pos = SendMessageW(e, EM_POSFROMCHAR, 3, 0);
  EXPECT_EQ(short(LOWORD(pos)), 1 + 24);
}

TEST_F(EditTest, ClipboardCutCopyPasteButNeverThePassword) {
  HWND a = Edit(ES_AUTOHSCROLL, 200, 24, 5);
  HWND b = Edit(ES_AUTOHSCROLL, 200, 24, 6);
  SetWindowTextW(a, u"复制 this");
  SendMessageW(a, EM_SETSEL, 0, 2);
  SetFocus(a);
  KeyWith(VK_CONTROL, 'C');
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* ansi = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi, "\xB8\xB4\xD6\xC6") << "the A form of the copied text";
  CloseClipboard();
  SetFocus(b);
  KeyWith(VK_CONTROL, 'V');
  KeyWith(VK_CONTROL, 'V');
  EXPECT_EQ(TextW(b), u"复制复制");
  SendMessageW(a, EM_SETSEL, 2, 7);
  SendMessageW(a, WM_CUT, 0, 0);
  EXPECT_EQ(TextW(a), u"复制");
  SendMessageW(b, EM_SETSEL, 0, -1);
  SendMessageW(b, WM_PASTE, 0, 0);
  EXPECT_EQ(TextW(b), u" this");

  HWND pw = Edit(ES_AUTOHSCROLL | ES_PASSWORD, 200, 24, 7);
  SetWindowTextW(pw, u"secret");
  SendMessageW(pw, EM_SETSEL, 0, -1);
  SendMessageW(pw, WM_COPY, 0, 0);
  SendMessageW(pw, WM_CUT, 0, 0);
  EXPECT_EQ(TextW(pw), u"secret");
  SendMessageW(b, EM_SETSEL, 0, -1);
  SendMessageW(b, WM_PASTE, 0, 0);
  EXPECT_EQ(TextW(b), u" this") << "the clipboard still holds the cut text, not the password";
}

// In an edit whose text is at its limit, typing over a selection has the
// room the selection frees.
TEST_F(EditTest, TypingOverASelectionInAFullEditUsesTheRoomItFrees) {
  struct Case {
    const char* what;
    bool byMouse;             // double-click on "world", else Shift+Ctrl+Left from the end
    const char16_t* typed;
    const char16_t* expect;
    bool maxText;
  } cases[] = {
      {"a word for a word by mouse", true, u"there", u"hello there", false},
      {"a word for a word by keys", false, u"there", u"hello there", false},
      {"a shorter word", true, u"you", u"hello you", false},
      {"a longer word is cut at the limit", false, u"everyone", u"hello every", true},
  };
  int id = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Edit(ES_AUTOHSCROLL, 200, 24, id++);
    SendMessageW(e, EM_SETLIMITTEXT, 11, 0);
    win::InjectText(u"hello world");
    Pump();
    ASSERT_EQ(TextW(e), u"hello world");
    log.notes.clear();
    win::InjectText(u"!");
    Pump();
    EXPECT_EQ(TextW(e), u"hello world") << "full: nothing more goes in";
    EXPECT_EQ(Count(EN_MAXTEXT), 1);
    log.notes.clear();
    if (c.byMouse) {
      Click(e, 1 + 8 * 8, 8);
      Click(e, 1 + 8 * 8, 8);
    } else {
      win::InjectKey(VK_SHIFT, true);
      Pump();
      KeyWith(VK_CONTROL, VK_LEFT);
      win::InjectKey(VK_SHIFT, false);
      Pump();
    }
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    ASSERT_EQ(a, 6u);
    ASSERT_EQ(b, 11u);
    win::InjectText(c.typed);
    Pump();
    EXPECT_EQ(TextW(e), c.expect);
    EXPECT_EQ(Count(EN_MAXTEXT) > 0, c.maxText);
    DestroyWindow(e);
  }
}

// An edit whose text was set past its limit has no room at all: typing over
// a selection takes the selection away and puts nothing in.
TEST_F(EditTest, TypingOverASelectionPastTheLimitRemovesIt) {
  HWND e = Edit(ES_AUTOHSCROLL, 200, 24, 95);
  SendMessageW(e, EM_SETLIMITTEXT, 5, 0);
  SetWindowTextW(e, u"abcdefgh");
  SendMessageW(e, EM_SETSEL, 8, 8);
  log.notes.clear();
  win::InjectText(u"x");
  Pump();
  EXPECT_EQ(TextW(e), u"abcdefgh") << "nothing to remove, nothing comes";
  EXPECT_EQ(Count(EN_MAXTEXT), 1);
  win::InjectKey(VK_SHIFT, true);
  Pump();
  Key(VK_LEFT);
  Pump();
  win::InjectKey(VK_SHIFT, false);
  Pump();
  win::InjectText(u"x");
  Pump();
  EXPECT_EQ(TextW(e), u"abcdefg");
  EXPECT_EQ(Count(EN_CHANGE), 1);
}

}  // namespace
}  // namespace ctltest
