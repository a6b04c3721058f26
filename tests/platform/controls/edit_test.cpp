// Edit controls driven by typed text and keys.
#include "ctltest.h"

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

TEST_F(EditTest, SingleLineKeepsOnlyTheFirstLine) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SetWindowTextW(e, u"first\r\nsecond");
  EXPECT_EQ(TextW(e), u"first");
  SendMessageW(e, EM_SETSEL, 5, 5);
  SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u" more\nlines"));
  EXPECT_EQ(TextW(e), u"first more");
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
  POINT p = ScreenOf(e, 1 + 8 * 2 + 1, 8);
  Down(p);
  MoveTo(ScreenOf(e, 1 + 8 * 5 + 1, 8));
  Up(ScreenOf(e, 1 + 8 * 5 + 1, 8));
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

}  // namespace
}  // namespace ctltest
