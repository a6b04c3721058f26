// Tool tips, the tree view's tips for cut-off labels, and the library's
// registration and version.
#include <cstring>

#include "cctest.h"

using cctest::ControlTest;

namespace {

class ToolTipTest : public ControlTest {
 protected:
  HWND tool = nullptr, tip = nullptr;
  int asked = 0;
  // Registers the whole tool window as the tool: TTF_IDISHWND with uId set to its handle and hwnd
  // set to the parent. A null text registers LPSTR_TEXTCALLBACKW, so the tip has to ask the owner
  // for its text with a need-text notification.
  void MakeTip(const char16_t* text) {
    tool = Make("tool", WS_CHILD | WS_VISIBLE, 20, 20, 100, 40, parent);
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, u"", WS_POPUP, 0, 0, 0, 0, parent, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(tip, nullptr);
    TTTOOLINFOW ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = parent;
    ti.uId = UINT_PTR(tool);
    ti.lpszText = const_cast<LPWSTR>(text ? text : LPSTR_TEXTCALLBACKW);
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&ti)));
  }
  // Passes the tip a mouse message as if it had reached the tool, with x and y packed into the low
  // and high words of lParam. The coordinates are in the tool's client space, so 5,5 lies inside
  // the 100 by 40 tool and 200,200 lies outside it.
  void Relay(UINT msg, int x, int y) {
    MSG m;
    m.hwnd = tool;
    m.message = msg;
    m.lParam = MAKELPARAM(WORD(x), WORD(y));
    SendMessageW(tip, TTM_RELAYEVENT, 0, LPARAM(&m));
  }
  // Reads the tool's text into an 80-character zeroed buffer, so a text that fits comes back
  // terminated and an empty answer gives an empty string.
  std::u16string TipText() {
    char16_t buf[80] = {};
    TTTOOLINFOW ti;
    ti.hwnd = parent;
    ti.uId = UINT_PTR(tool);
    ti.lpszText = buf;
    SendMessageW(tip, TTM_GETTEXTW, 80, LPARAM(&ti));
    return buf;
  }
};

}  // namespace

TEST_F(ToolTipTest, HoveringAToolShowsItsTextAfterTheDelay) {
  MakeTip(u"播放");
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TipText(), u"播放");
  Relay(WM_MOUSEMOVE, 5, 5);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip)) << "not before the initial delay";
  // The test clock advances by exactly the reported initial delay, the shortest wait after which
  // the tip is expected to show.
  clock.Advance(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_GT(r.right - r.left, 10);
  // A click hides it; so does the automatic pop after its time.
  Relay(WM_LBUTTONDOWN, 5, 5);
  EXPECT_FALSE(IsWindowVisible(tip));
  // Moving off to a point with no tool and back starts hovering again; the test then waits 500 ms,
  // not the initial delay, before it expects the tip.
  Relay(WM_MOUSEMOVE, 200, 200);  // elsewhere: no tool
  Relay(WM_MOUSEMOVE, 6, 6);
  clock.Advance(500);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  clock.Advance(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  // Deactivated tips stay hidden.
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  Relay(WM_MOUSEMOVE, 200, 200);
  Relay(WM_MOUSEMOVE, 7, 7);
  clock.Advance(1000);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, CallbackTextsAreAskedWithNeedTextInTheOwnersSet) {
  // The owner's notify format picks the character set. Under NFR_UNICODE the tip must send
  // TTN_NEEDTEXTW and under NFR_ANSI TTN_NEEDTEXTA; seen records which one arrived.
  for (LRESULT format : {NFR_UNICODE, NFR_ANSI}) {
    notifyFormat = format;
    UINT seen = 0;
    onNotify = [&](NMHDR* h, LRESULT*) {
      if (h->code == TTN_NEEDTEXTW) {
        seen = h->code;
        auto* di = reinterpret_cast<NMTTDISPINFOW*>(h);
        std::u16string t = u"下一句";
        // The wide answer is copied into the notification's own szText buffer and terminated by
        // hand.
        std::copy(t.begin(), t.end(), di->szText);
        di->szText[t.size()] = 0;
      }
      if (h->code == TTN_NEEDTEXTA) {
        seen = h->code;
        auto* di = reinterpret_cast<NMTTDISPINFOA*>(h);
        // Static, so the pointer placed in lpszText still points at live text after the handler
        // returns and the tip reads it.
        static std::string t;
        t = rtl::WideToAnsi(u"上一句");
        di->lpszText = t.data();
      }
      return false;
    };
    MakeTip(nullptr);
    EXPECT_EQ(TipText(), format == NFR_UNICODE ? u"下一句" : u"上一句");
    EXPECT_EQ(seen, format == NFR_UNICODE ? TTN_NEEDTEXTW : TTN_NEEDTEXTA);
    // Cleared so the check after showing proves that showing asks for the text again rather than
    // reusing what TipText fetched.
    seen = 0;
    Relay(WM_MOUSEMOVE, 5, 5);
    clock.Advance(600);
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(seen, 0u) << "showing asks for the text";
    // Each round builds a new tool and tip through MakeTip, which overwrites the stored handles,
    // so the previous pair is destroyed here.
    DestroyWindow(tip);
    DestroyWindow(tool);
  }
}

TEST_F(ToolTipTest, TreeShowsATipOnlyForCutOffLabels) {
  // The tree is 120 pixels wide, so the short label fits and the long one does not; that
  // difference decides whether the tree's own tip window appears.
  HWND tv = Child(WC_TREEVIEWW, TVS_HASLINES, 10, 10, 120, 100);
  HWND tips = HWND(SendMessageW(tv, TVM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tips, nullptr);
  auto add = [&](const char16_t* s) {
    TVINSERTSTRUCTW ins;
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(s);
    return HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  };
  HTREEITEM shortItem = add(u"短");
  HTREEITEM longItem = add(u"这是一个非常非常长的课程名称，窗口放不下");
  auto rectOf = [&](HTREEITEM h) {
    RECT r{};
    // TVM_GETITEMRECT takes the item handle inside the RECT it fills, so the handle is copied into
    // the first bytes of the rectangle. TRUE asks for the label's rectangle only.
    std::memcpy(&r, &h, sizeof h);
    SendMessageW(tv, TVM_GETITEMRECT, TRUE, LPARAM(&r));
    return r;
  };
  RECT rs = rectOf(shortItem), rl = rectOf(longItem);
  MoveTo(tv, rs.left + 2, (rs.top + rs.bottom) / 2);
  EXPECT_FALSE(IsWindowVisible(tips));
  MoveTo(tv, rl.left + 2, (rl.top + rl.bottom) / 2);
  EXPECT_TRUE(IsWindowVisible(tips));
  RECT client;
  GetClientRect(tv, &client);
  MoveTo(tv, 60, client.bottom - 2);  // below the rows
  EXPECT_FALSE(IsWindowVisible(tips));
  // Leaving the tree takes the tip away too.
  MoveTo(tv, rl.left + 2, (rl.top + rl.bottom) / 2);
  EXPECT_TRUE(IsWindowVisible(tips));
  // This point is on the parent, outside the tree.
  MoveTo(parent, 390, 290);
  EXPECT_FALSE(IsWindowVisible(tips));
  DestroyWindow(tv);
  EXPECT_FALSE(IsWindow(tips)) << "the tree's tip window goes with it";
}

TEST(CommonControls, VersionAndRegistration) {
  // The window system is reset before and after, so class registrations from other tests do not
  // decide the outcome and this test leaves none behind.
  win::ResetWindowSystem();
  DLLVERSIONINFO v;
  ASSERT_EQ(CommonControlsGetVersion(&v), S_OK);
  EXPECT_EQ(v.dwMajorVersion, 6u);
  EXPECT_EQ(v.dwMinorVersion, 0u);
  // A size field too small for the structure is refused, and so is a null pointer.
  v.cbSize = 4;
  EXPECT_EQ(CommonControlsGetVersion(&v), E_INVALIDARG);
  EXPECT_EQ(CommonControlsGetVersion(nullptr), E_INVALIDARG);
  INITCOMMONCONTROLSEX icc;
  icc.dwICC = ICC_WIN95_CLASSES;
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  icc.dwSize = 0;
  EXPECT_FALSE(InitCommonControlsEx(&icc));
  // Each control class must be found both under its wide name and under its ANSI conversion.
  for (const char16_t* name : {TRACKBAR_CLASSW, PROGRESS_CLASSW, UPDOWN_CLASSW, WC_TREEVIEWW, WC_TABCONTROLW,
                               STATUSCLASSNAMEW, TOOLTIPS_CLASSW}) {
    WNDCLASSW wc;
    EXPECT_TRUE(GetClassInfoW(nullptr, name, &wc)) << rtl::WideToUtf8(name);
    WNDCLASSA wa;
    EXPECT_TRUE(GetClassInfoA(nullptr, rtl::WideToAnsi(name).c_str(), &wa)) << rtl::WideToUtf8(name);
  }
  win::ResetWindowSystem();
}
