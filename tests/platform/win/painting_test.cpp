// The painting model: update regions and WM_PAINT, erasing, clipping of
// children and siblings, window regions, printing, redraw switching, the
// default frame and the composed screen.
#include "wintest.h"

using namespace wintest;
using Log = std::vector<std::string>;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Converts a COLORREF into the pixel form held by ComposeScreen rows, so pixels read from the
// screen can be compared with colours.
uint32_t Px(COLORREF c) { return gdi::PixelFromColor(c); }

class Painting : public WinTest {
 protected:
  // Composes the whole screen and reads one pixel at screen coordinates, indexing row y and then
  // column x.
  uint32_t ScreenAt(int x, int y) { return win::ComposeScreen().Row(y)[x]; }

  // Makes the window paint its whole client area in one colour, counting paints.
  void PaintsIn(HWND h, COLORREF color, int* count = nullptr, RECT* rcPaint = nullptr, RECT* clip = nullptr) {
    // The handler captures the colour and the out pointers by value, so the counters and
    // rectangles they point to must outlive the window's painting. Its bool result tells whether
    // the message was answered here, with *r as the answer.
    gHandlers[h] = [=](HWND hw, UINT m, WPARAM w, LPARAM, LRESULT* r) {
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // rcPaint and the clip box are taken right after BeginPaint, so they report the update
        // area of this paint. FillRect covers the whole client area, but only the clipped, invalid
        // pixels change.
        HDC dc = BeginPaint(hw, &ps);
        if (rcPaint) *rcPaint = ps.rcPaint;
        if (clip) GetClipBox(dc, clip);
        RECT cr;
        GetClientRect(hw, &cr);
        HBRUSH b = CreateSolidBrush(color);
        FillRect(dc, &cr, b);
        DeleteObject(b);
        EndPaint(hw, &ps);
        if (count) ++*count;
        *r = 0;
        return true;
      }
      // WM_PRINTCLIENT draws into the DC passed in wParam, with no BeginPaint and no update
      // region, so WM_PRINT gets the same colour as a real paint.
      if (m == WM_PRINTCLIENT) {
        RECT cr;
        GetClientRect(hw, &cr);
        HBRUSH b = CreateSolidBrush(color);
        FillRect(HDC(w), &cr, b);
        DeleteObject(b);
        return true;
      }
      return false;
    };
  }
};

}  // namespace

TEST_F(Painting, InvalidRectangleGivesExactlyOnePaintClippedToIt) {
  HWND h = Make("w", WS_POPUP | WS_VISIBLE, 50, 50, 100, 80);
  int paints = 0;
  RECT rcPaint{}, clip{};
  PaintsIn(h, kRed, &paints, &rcPaint, &clip);
  Pump();
  EXPECT_EQ(paints, 1);
  // Paint the window white again without going through WM_PAINT.
  HDC dc = GetDC(h);
  RECT all{0, 0, 100, 80};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(h, dc);
  paints = 0;
  RECT r{10, 10, 30, 20};
  uint64_t gen = win::ScreenGeneration();
  InvalidateRect(h, &r, TRUE);
  InvalidateRect(h, &r, FALSE);  // the same spot twice is still one paint
  Pump();
  EXPECT_EQ(paints, 1);
  // The window stands at (50,50), so the rectangle (10,10,30,20) covers screen x 60..79 and y
  // 60..69. Screen point (65,65) lies inside it and turns red, while (55,55) and (85,65) lie
  // outside and stay white.
  EXPECT_EQ(rcPaint, r);
  EXPECT_EQ(clip, r);
  EXPECT_GT(win::ScreenGeneration(), gen);
  EXPECT_EQ(ScreenAt(50 + 15, 50 + 15), Px(kRed));
  EXPECT_EQ(ScreenAt(50 + 5, 50 + 5), Px(RGB(255, 255, 255)));
  EXPECT_EQ(ScreenAt(50 + 35, 50 + 15), Px(RGB(255, 255, 255)));
  // EndPaint validated the area, so nothing is left to dispatch and no update rectangle remains.
  EXPECT_EQ(Pump(), 0);
  RECT upd;
  EXPECT_FALSE(GetUpdateRect(h, &upd, FALSE));
}

TEST_F(Painting, BeginPaintSendsFramePaintAndEraseOnlyWhenAsked) {
  struct Case {
    const char* name;
    UINT flags;
    Log expected;
  };
  // With a plain RDW_ERASE, the erase is sent from BeginPaint while WM_PAINT is handled, so it
  // appears after it. RDW_ERASENOW erases before the paint. RDW_VALIDATE cancels the invalidation,
  // so nothing is sent. RDW_INTERNALPAINT gives a WM_PAINT without any invalid area.
  const Case cases[] = {
      {"erase", RDW_INVALIDATE | RDW_ERASE, {"w:WM_PAINT", "w:WM_ERASEBKGND"}},
      {"no erase", RDW_INVALIDATE, {"w:WM_PAINT"}},
      {"frame", RDW_INVALIDATE | RDW_FRAME, {"w:WM_PAINT", "w:WM_NCPAINT"}},
      {"erase now", RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, {"w:WM_ERASEBKGND", "w:WM_PAINT"}},
      {"update now", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {"w:WM_PAINT", "w:WM_ERASEBKGND"}},
      {"validate", RDW_INVALIDATE | RDW_VALIDATE, {}},
      {"internal paint", RDW_INTERNALPAINT, {"w:WM_PAINT"}},
  };
  HWND h = Make("w", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 60, 60);
  Pump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the log before each case leaves only that case's messages to compare.
    rec.Take();
    RedrawWindow(h, nullptr, nullptr, c.flags);
    Pump();
    EXPECT_EQ(rec.Take(), c.expected);
  }
}

TEST_F(Painting, ChildrenAreClippedOutOfTheParentOnlyWithClipChildren) {
  struct Case {
    const char* name;
    DWORD parentStyle;
    COLORREF atChild;
  };
  // RDW_NOCHILDREN keeps the child from repainting. With WS_CLIPCHILDREN, the parent's fill skips
  // the child, which stays green. Without it, the parent's blue fill covers the child too.
  const Case cases[] = {
      {"WS_CLIPCHILDREN", WS_CLIPCHILDREN, kGreen},
      {"no clipping", 0, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = Make("parent", WS_POPUP | WS_VISIBLE | c.parentStyle, 300, 300, 200, 200);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, parent, u"Rec", WS_EX_NOPARENTNOTIFY);
    PaintsIn(parent, kBlue);
    PaintsIn(child, kGreen);
    Pump();
    // The child sits at (50,50) inside the parent at (300,300), so (375,375) is the child's centre
    // and (310,310) is parent only.
    EXPECT_EQ(ScreenAt(375, 375), Px(kGreen));
    EXPECT_EQ(ScreenAt(310, 310), Px(kBlue));
    // The parent alone paints again.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(ScreenAt(375, 375), Px(c.atChild));
    EXPECT_EQ(ScreenAt(310, 310), Px(kBlue));
    // Destroying the parent also destroys its child, so the next case starts from fresh windows.
    DestroyWindow(parent);
  }
}

TEST_F(Painting, SiblingsAboveAreClippedWithClipSiblings) {
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
  HWND upper = Make("upper", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, u"Rec", WS_EX_NOPARENTNOTIFY);
  HWND lower = Make("lower", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 100, 100, parent, u"Rec",
                    WS_EX_NOPARENTNOTIFY);
  // The child created later comes next in z-order, which puts it below the first.
  ASSERT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);  // the later child sits below
  PaintsIn(parent, kBlue);
  PaintsIn(upper, kRed);
  PaintsIn(lower, kGreen);
  Pump();
  // Only the lower child repaints. WS_CLIPSIBLINGS keeps its fill out of the overlap at x and y
  // 50..99, so (75,75) stays red, while (125,125) lies in the lower child alone.
  RedrawWindow(lower, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(ScreenAt(75, 75), Px(kRed));    // overlap belongs to the upper sibling
  EXPECT_EQ(ScreenAt(125, 125), Px(kGreen));
}

TEST_F(Painting, WindowRegionShapesHitTestingAndTheScreen) {
  HWND back = Make("back", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100);
  HWND front = Make("front", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100);
  PaintsIn(back, kBlue);
  PaintsIn(front, kRed);
  // The front window keeps only its left half.
  EXPECT_EQ(SetWindowRgn(front, CreateRectRgn(0, 0, 50, 100), TRUE), 1);
  Pump();
  EXPECT_EQ(ScreenAt(510, 150), Px(kRed));
  EXPECT_EQ(ScreenAt(570, 150), Px(kBlue));
  // Hit testing follows the region too, so a point in the cut-away half falls through to the
  // window behind.
  EXPECT_EQ(WindowFromPoint(POINT{510, 150}), front);
  EXPECT_EQ(WindowFromPoint(POINT{570, 150}), back);
  rec.Take();
  win::InjectMouseMove(570, 150);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();
  Log log = rec.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "back:WM_LBUTTONDOWN"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "front:WM_LBUTTONDOWN"), log.end());
  // GetWindowRgn copies into a region that already exists, hence the empty one made first.
  // SIMPLEREGION means the copy is a single rectangle.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(front, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box, (RECT{0, 0, 50, 100}));
  DeleteObject(copy);
}

TEST_F(Painting, PrintDrawsTheClientAndChildrenIntoAGivenDC) {
  HWND parent = Make("parent", WS_POPUP, 0, 0, 40, 40);  // hidden: printing does not need the screen
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, parent, u"Rec", WS_EX_NOPARENTNOTIFY);
  PaintsIn(parent, kBlue);
  PaintsIn(child, kGreen);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The parent fills its 40x40 area blue and the child fills its 10x10 square at (10,10) green. So
  // (5,5) reads the parent and (15,15) reads the child, though the parent was never shown.
  SendMessageW(parent, WM_PRINT, WPARAM(mem), PRF_CLIENT | PRF_CHILDREN);
  EXPECT_EQ(GetPixel(mem, 5, 5), kBlue);
  EXPECT_EQ(GetPixel(mem, 15, 15), kGreen);
  // The bitmap is deselected before it is deleted, and the memory DC is freed before the screen DC
  // is released.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  (void)child;
}

TEST_F(Painting, SetRedrawOffSuppressesPainting) {
  HWND h = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  int paints = 0;
  PaintsIn(h, kRed, &paints);
  Pump();
  paints = 0;
  // While redraw is off, the invalidation brings no paint. After turning it back on, one full
  // RedrawWindow gives exactly one paint.
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  EXPECT_EQ(paints, 0);
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  Pump();
  EXPECT_EQ(paints, 1);
}

TEST_F(Painting, DefaultFrameDrawsTheCaptionInTheActivationColour) {
  HWND a = Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  Pump();
  RECT wr;
  GetWindowRect(a, &wr);
  // A point 60 pixels right of and 10 pixels below the window's top-left corner lies in the
  // caption bar.
  int cx = wr.left + 60, cy = wr.top + 10;
  EXPECT_EQ(ScreenAt(cx, cy), Px(GetSysColor(COLOR_ACTIVECAPTION)));
  HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 300, 200);
  Pump();
  // Creating b activated it, so the caption of a turns to the inactive colour.
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(ScreenAt(cx, cy), Px(GetSysColor(COLOR_INACTIVECAPTION)));
  // The class brush erased the client area.
  POINT c{10, 10};
  ClientToScreen(a, &c);
  EXPECT_EQ(ScreenAt(c.x, c.y), Px(GetSysColor(COLOR_WINDOW)));
  // The desktop shows where no window is.
  EXPECT_EQ(ScreenAt(1270, 5), Px(GetSysColor(COLOR_DESKTOP)));
}

TEST_F(Painting, ControlColourMessagesGiveTheClassicBrushes) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  HDC dc = GetDC(h);
  // DefWindowProcW answers these messages with a system colour brush and sets the DC colours to
  // match: the window colour for edits, the 3D face colour for statics, and window text for the
  // text.
  EXPECT_EQ(HBRUSH(DefWindowProcW(h, WM_CTLCOLOREDIT, WPARAM(dc), 0)), GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(HBRUSH(DefWindowProcW(h, WM_CTLCOLORSTATIC, WPARAM(dc), 0)), GetSysColorBrush(COLOR_3DFACE));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  ReleaseDC(h, dc);
}

namespace {
// A 16 x 16 icon of one colour.
HICON SolidIcon(COLORREF c) {
  // The colour bitmap is filled through a memory DC, then deselected before being used for the
  // icon.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP colour = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, colour);
  RECT r{0, 0, 16, 16};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
  SelectObject(dc, old);
  DeleteDC(dc);
  // A 1-bit mask row of 16 pixels takes 2 bytes, so 16 rows need 32 bytes. An all-zero AND mask
  // lets the colour show everywhere.
  std::vector<uint8_t> zeros(16 * 2, 0);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, zeros.data());
  ICONINFO info{};
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // The bitmaps are deleted right after CreateIconIndirect, so the icon is expected to hold copies
  // of them.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}
}  // namespace

TEST_F(Painting, WindowIconsAndTheSystemMenuBox) {
  HICON big = SolidIcon(kRed), small = SolidIcon(kGreen), cls = SolidIcon(kBlue);
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
  Pump();
  // The system-menu box found by hit testing: its left square's centre.
  RECT wr;
  GetWindowRect(h, &wr);
  RECT box{0, 0, 0, 0};
  // Hit testing scans the top-left 60x40 pixels of the window. The first HTSYSMENU pixel sets the
  // box's corner, and later hits widen and lower it.
  for (int y = wr.top; y < wr.top + 40; ++y)
    for (int x = wr.left; x < wr.left + 60; ++x)
      if (SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) {
        if (box.right == 0) box = RECT{x, y, x + 1, y + 1};
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  ASSERT_GT(box.right, 0);
  // The box's height is used as the side of its left square, so a wide box still gives a centre
  // inside the icon's square.
  int side = box.bottom - box.top;
  int cx = box.left + side / 2, cy = box.top + side / 2;
  uint32_t plain = ScreenAt(cx, cy);
  // With no icons set, the box shows something other than red, and that pixel is kept as plain for
  // the end.
  EXPECT_NE(plain, Px(kRed));

  struct Step {
    const char* what;
    WPARAM which;
    HICON set;
    HICON replaced;
    HICON big, small, small2;
    COLORREF shown;
  };
  // WM_SETICON answers with the icon it replaced. ICON_SMALL2 yields the small icon, or the big
  // one when there is none. The box shows the small icon when one is set and otherwise the big
  // one.
  const Step steps[] = {
      {"big icon only", ICON_BIG, big, nullptr, big, nullptr, big, kRed},
      {"and a small one", ICON_SMALL, small, nullptr, big, small, small, kGreen},
      {"the small one taken away", ICON_SMALL, nullptr, small, big, nullptr, big, kRed},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(HICON(SendMessageW(h, WM_SETICON, s.which, LPARAM(s.set))), s.replaced);
    EXPECT_EQ(HICON(SendMessageW(h, WM_GETICON, ICON_BIG, 0)), s.big);
    EXPECT_EQ(HICON(SendMessageW(h, WM_GETICON, ICON_SMALL, 0)), s.small);
    EXPECT_EQ(HICON(SendMessageW(h, WM_GETICON, ICON_SMALL2, 0)), s.small2);
    Pump();
    EXPECT_EQ(ScreenAt(cx, cy), Px(s.shown));
  }
  // A window without icons of its own shows its class's small icon.
  SendMessageW(h, WM_SETICON, ICON_BIG, 0);
  EXPECT_EQ(HICON(SendMessageW(h, WM_GETICON, ICON_BIG, 0)), nullptr);
  SetClassLongPtrW(h, GCLP_HICONSM, LONG_PTR(cls));
  EXPECT_EQ(HICON(GetClassLongPtrW(h, GCLP_HICONSM)), cls);
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  Pump();
  EXPECT_EQ(ScreenAt(cx, cy), Px(kBlue));
  EXPECT_EQ(HICON(SendMessageW(h, WM_GETICON, ICON_SMALL2, 0)), nullptr) << "class icons are not the window's";
  SetClassLongPtrW(h, GCLP_HICONSM, 0);
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  Pump();
  EXPECT_EQ(ScreenAt(cx, cy), plain);
  DestroyWindow(h);
  // The icons are destroyed only after the window is gone and the class icon has been cleared.
  for (HICON i : {big, small, cls}) DestroyIcon(i);
}

// A window of a CS_OWNDC class keeps one DC for its client area, a
// CS_CLASSDC class one for all its windows: GetDC and BeginPaint give it back
// with the state the program left in it, ReleaseDC keeps it, and DeleteDC
// cannot free it while the window holds it. It goes with its window (own) or
// with its class.
TEST_F(Painting, OwnAndClassDCsStayWithTheirWindows) {
  // Both rounds register the same class name, so each must unregister it at its end, or the second
  // RegisterClassW would fail.
  for (UINT style : {UINT(CS_OWNDC), UINT(CS_CLASSDC)}) {
    SCOPED_TRACE(style == CS_OWNDC ? "CS_OWNDC" : "CS_CLASSDC");
    WNDCLASSW wc;
    wc.style = style;
    wc.lpfnWndProc = win::ProcFromFunctionW(RecordingProc);
    wc.lpszClassName = u"HoldsDC";
    // A system colour index plus one, given as the brush, paints the background in that system
    // colour.
    wc.hbrBackground = HBRUSH(intptr_t(COLOR_WINDOW + 1));
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND a = Make("a", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, u"HoldsDC");
    HWND b = Make("b", WS_POPUP | WS_VISIBLE, 200, 10, 100, 80, nullptr, u"HoldsDC");
    Pump();
    HDC dc = GetDC(a);
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, kRed);
    // ReleaseDC reports success for a held DC too, but keeps it.
    EXPECT_EQ(ReleaseDC(a, dc), 1);
    EXPECT_EQ(WindowFromDC(dc), a) << "released, it is still the window's";
    EXPECT_FALSE(DeleteDC(dc)) << "the window still holds it";
    HDC again = GetDC(a);
    EXPECT_EQ(again, dc);
    EXPECT_EQ(GetTextColor(again), kRed) << "its state is kept";
    HBRUSH green = CreateSolidBrush(kGreen);
    RECT r{0, 0, 20, 20};
    FillRect(again, &r, green);
    ReleaseDC(a, again);
    // Window a's client area starts at (10,10), so client (5,5) is screen (15,15).
    EXPECT_EQ(ScreenAt(15, 15), Px(kGreen)) << "it still draws, into its window";
    PAINTSTRUCT ps;
    InvalidateRect(a, nullptr, FALSE);
    EXPECT_EQ(BeginPaint(a, &ps), dc) << "painting uses it too";
    EndPaint(a, &ps);
    EXPECT_EQ(GetTextColor(dc), kRed) << "EndPaint kept it";
    HDC other = GetDC(b);
    if (style == CS_CLASSDC) {
      EXPECT_EQ(other, dc) << "one DC for the class";
      FillRect(other, &r, green);
      // b's client area starts at (200,10), so client (5,5) is screen (205,15). The shared DC now
      // draws there because b asked for it last.
      EXPECT_EQ(ScreenAt(205, 15), Px(kGreen)) << "aimed at the window that asked";
    } else {
      EXPECT_NE(other, dc) << "each window its own";
    }
    ReleaseDC(b, other);
    // GetWindowDC covers the frame as well, so it cannot be the client-area DC the class keeps.
    HDC whole = GetWindowDC(a);
    EXPECT_NE(whole, dc) << "the whole-window DC comes from the cache";
    ReleaseDC(a, whole);
    DestroyWindow(a);
    if (style == CS_OWNDC) {
      EXPECT_EQ(GetTextColor(dc), CLR_INVALID) << "gone with its window";
    } else {
      EXPECT_EQ(GetTextColor(dc), kRed) << "the class still has it";
    }
    DestroyWindow(b);
    DeleteObject(green);
    ASSERT_TRUE(UnregisterClassW(u"HoldsDC", nullptr));
    EXPECT_EQ(GetTextColor(dc), CLR_INVALID) << "gone with its class at the latest";
  }
}
