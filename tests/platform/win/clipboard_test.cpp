// The clipboard: text in both forms, ownership of the memory, the open/close
// protocol, and sharing text with the display's clipboard.
#include "wintest.h"

#include <cstring>

using namespace wintest;

namespace {

// Each test starts with code page 936 in force, no clipboard host installed and an empty
// clipboard. TearDown puts the code page back and removes any host a test installed, so a host
// whose lambdas capture a finished test's locals is not left in place.
class Clipboard : public WinTest {
 protected:
  UINT oldAcp = 0;
  void SetUp() override {
    WinTest::SetUp();
    // SetACP answers the code page it replaces, which is kept in oldAcp for TearDown; the CF_TEXT
    // forms the tests compare against are made while 936 is in force.
    oldAcp = rtl::SetACP(936);
    win::SetClipboardHost({});
    // Opening with no owner, emptying and closing clears whatever an earlier test left, so every
    // test starts with no formats.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
  }
  void TearDown() override {
    win::SetClipboardHost({});
    rtl::SetACP(oldAcp);
    WinTest::TearDown();
  }
  static void PutWide(const std::u16string& t) {
    // The size counts the terminator in 2-byte units: 11 characters take (11 + 1) * 2 = 24 bytes.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * 2);
    std::memcpy(GlobalLock(h), t.c_str(), (t.size() + 1) * 2);
    GlobalUnlock(h);
    // On success SetClipboardData answers the same handle and the clipboard then holds the memory,
    // so the helper never frees it.
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, h), h);
  }
  static void PutAnsi(const std::string& t) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, t.size() + 1);
    std::memcpy(GlobalLock(h), t.c_str(), t.size() + 1);
    GlobalUnlock(h);
    ASSERT_EQ(SetClipboardData(CF_TEXT, h), h);
  }
  static std::u16string GetWide() {
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (!h) return u"<none>";
    // The string is read up to its first null character.
    std::u16string r(static_cast<const char16_t*>(GlobalLock(h)));
    GlobalUnlock(h);
    return r;
  }
  static std::string GetAnsi() {
    HANDLE h = GetClipboardData(CF_TEXT);
    if (!h) return "<none>";
    std::string r(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return r;
  }
};

}  // namespace

TEST_F(Clipboard, TextIsOfferedInBothForms) {
  const std::u16string chinese = u"\u5B57\u5E55 subtitles";
  HWND owner = Make("w", WS_POPUP, 0, 0, 1, 1);
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_FALSE(OpenClipboard(owner));  // already open
  ASSERT_TRUE(EmptyClipboard());
  PutWide(chinese);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), owner);
  // Only CF_UNICODETEXT was put, yet CF_TEXT is offered.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetWide(), chinese);
  EXPECT_EQ(GetAnsi(), rtl::WideToAnsi(chinese));
  EmptyClipboard();
  PutAnsi(rtl::WideToAnsi(u"\u4E2D\u6587"));
  EXPECT_EQ(GetWide(), u"\u4E2D\u6587");
  CloseClipboard();
  // Closed: nothing can be read or written.
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  HGLOBAL h = GlobalAlloc(GHND, 4);
  // With the clipboard closed the handle is refused, so the test still holds it: the first
  // GlobalFree answers null for success and the second answers the handle back.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // a second free is refused
}

TEST_F(Clipboard, TextIsSharedWithTheDisplaysClipboard) {
  std::u16string hostText = u"from the desktop";
  bool hostHas = true;
  std::vector<std::u16string> pushed;
  // The first function fills in the host's text and answers whether the host has any; the second
  // receives text the clipboard hands to the host.
  win::SetClipboardHost({[&](std::u16string* t) {
                           if (hostHas) *t = hostText;
                           return hostHas;
                         },
                         [&](const std::u16string& t) { pushed.push_back(t); }});
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetWide(), u"from the desktop");
  EmptyClipboard();
  PutWide(u"\u4E2D\u6587 copy");
  CloseClipboard();
  // Closing after a write pushes the wide text to the host exactly once.
  EXPECT_EQ(pushed, (std::vector<std::u16string>{u"\u4E2D\u6587 copy"}));
  hostText = u"\u4E2D\u6587 copy";  // the host now holds what we gave it
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetWide(), u"\u4E2D\u6587 copy");
  CloseClipboard();
  hostText = u"changed outside";
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Text read from the host is also offered as CF_TEXT.
  EXPECT_EQ(GetAnsi(), "changed outside");
  CloseClipboard();
  EXPECT_EQ(pushed.size(), 1u);  // reading never writes back
}
