// Skinned popup menus on a fresh window system, with a synthetic skin whose
// parts have their own colours: the menu background a green 3-pixel ring
// around a pale blue inside; the menu-item image five 10 x 20 frames side by
// side (frame 1 magenta but for two orange columns on the left, frame 2 red
// over teal, frame 4 navy); the menu colours all distinct.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/menu.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerMenu.h"
#include "skinpack/SkinPack.h"
#include "skin/bmp_file.h"
#include "skin/skin_command.h"
#include "support/ui_input.h"

namespace {

// Each part of the synthetic skin has its own colour, so one sampled screen pixel tells which part
// drew it. FrameC and BackC are the background ring and its inside, EdgeC is the item image's two
// left columns, SepTop and SepBottom are the halves of frame 2, and SelC is frame 4.
constexpr COLORREF FrameC = RGB(0, 120, 0), BackC = RGB(230, 240, 255);
constexpr COLORREF EdgeC = RGB(200, 100, 0), SelC = RGB(0, 0, 160);
constexpr COLORREF SepTop = RGB(150, 30, 30), SepBottom = RGB(30, 150, 150);
// These equal the values Skin writes under [Colours], so drawn pixels can be compared with the
// constants directly.
constexpr COLORREF MenuC = RGB(250, 250, 210), MenuTextC = RGB(10, 20, 30), HiTextC = RGB(255, 255, 0);
constexpr COLORREF HiC = RGB(200, 0, 0), ShadowC = RGB(90, 90, 90);
constexpr COLORREF Magenta = RGB(255, 0, 255);
// Expected menu widths add this value because the engine adds the image's left margin to each
// item's width.
constexpr int ItemLeft = 2;  // the menu-item image's LeftWidth

// The default value {true, false} is the framed skin with a ButtonShadow of its own; the drawing
// tests also load {false, false} and {false, true}.
struct SkinKind {
  bool menuImages = true;       // MenuItem and MenuBackground objects
  bool shadowIsMenuText = false;  // ButtonShadow given the MenuText value
};

// Returns a packed skin file: the ini text plus two generated BMPs, in the form that
// LoadSkinFromStream reads.
std::string Skin(SkinKind k) {
  std::string ini = "[TitlebarSkin]\r\nSkinName=Menus\r\n[Colours]\r\nButtonFace=240,240,240\r\n"
                    "Menu=250,250,210\r\nMenuText=10,20,30\r\nHilightText=255,255,0\r\nHilight=200,0,0\r\n";
  // When ButtonShadow equals MenuText, disabled text cannot be told from normal text; the drawing
  // test expects the system button-shadow colour in that case.
  ini += k.shadowIsMenuText ? "ButtonShadow=10,20,30\r\n" : "ButtonShadow=90,90,90\r\n";
  // Without these two sections there is no item image and no menu background, so items are drawn
  // flat from the [Colours] values alone.
  if (k.menuImages)
    ini += "[MenuItem]\r\nImage=item.bmp\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\nTrans=1\r\n"
           "[MenuBackground]\r\nImage=back.bmp\r\nLeftWidth=3\r\nRightWidth=3\r\nTopHeight=3\r\nBottomHeight=3\r\n";
  // The frame is chosen by x / 10 over the 50-pixel-wide image. For example, x = 5 is frame 1
  // (Magenta), x = 1 is EdgeC, x = 14 with y = 3 is the top half of frame 2 (SepTop), and x = 35
  // is frame 4 (SelC).
  auto item = [](int x, int y) -> COLORREF {
    switch (x / 10) {
      case 0: return x < 2 ? EdgeC : Magenta;
      case 1: return y < 10 ? SepTop : SepBottom;
      case 3: return SelC;
      default: return RGB(128, 128, 128);
    }
  };
  // In the 12 x 12 background, pixels with x < 3, y < 3, x >= 9 or y >= 9 are FrameC. That is a
  // 3-pixel ring matching the 3-pixel widths of [MenuBackground], around a 6 x 6 BackC inside.
  std::vector<skinpack::ArchiveEntry> e{
      {"skin.ini", ini},
      {"item.bmp", BmpFile(50, 20, item)},
      {"back.bmp", BmpFile(12, 12, [](int x, int y) { return x < 3 || y < 3 || x >= 9 || y >= 9 ? FrameC : BackC; })},
  };
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

// The stream is cleared first so that a second load into the same data replaces the skin instead
// of appending to it. A failed ASSERT here returns only from this helper.
void LoadSkin(TSkinData* d, SkinKind k) {
  std::string s = Skin(k);
  d->SkinStream()->Clear();
  d->SkinStream()->WriteBuffer(s.data(), int64_t(s.size()));
  ASSERT_TRUE(d->LoadSkinFromStream());
}

// Steps run one per timer tick inside whatever modal loop is running (a
// popup menu's): each returns true when it is done.
class Steps {
 public:
  // Replaces any earlier steps and restarts at the first one. The timer has no window, so its
  // callback is dispatched by whatever message loop pumps this thread, including a modal menu
  // loop, every 40 ms.
  static void Run(std::vector<std::function<bool()>> steps) {
    S().steps = std::move(steps);
    S().next = 0;
    SetTimer(nullptr, 0, 40, &Steps::Tick);
  }
  // This is also true for an empty list, and it stays true once every step has returned true.
  static bool Done() { return S().next >= S().steps.size(); }

 private:
  struct State {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
  };
  // The callback gets no user pointer, so the steps live in a function-local static that both Run
  // and Tick reach.
  static State& S() {
    static State s;
    return s;
  }
  // A step that returns false is simply retried on the next tick. After the last step succeeds,
  // the next tick kills the timer through the id it was given.
  static void Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (Done()) {
      KillTimer(nullptr, id);
      return;
    }
    if (S().steps[S().next]()) ++S().next;
  }
};

// "#32768" is the popup-menu window class; the first such top-level window is returned only while
// visible, so a hidden menu window counts as no menu.
HWND OpenMenuWindow() {
  HWND w = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// Measures with DT_CALCRECT on a memory DC that has the font selected. The width is that of a
// single line with tabs expanded, and the old object is reselected before the DC is deleted.
int TextWidth(HFONT font, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  return r.right - r.left;
}

// Each test starts from a fresh window system with a shown form and skin data loaded with the
// default framed skin. Skinning stays off until Start is called.
class SkinnedMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    Application->CreateForm(form);
    form->SetCaption("Skinned menus");
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    support::Settle();
    data = new TSkinData(form);
    LoadSkin(data, SkinKind{});
  }
  // Forms are freed first and the window system is reset last, after the objects holding its
  // windows are gone.
  void TearDown() override {
    DoneForms();
    delete PopupList;
    FreeSkinManager();
    win::ResetWindowSystem();
  }
  // Skinning switched on: the hook installed and the windows skinned.
  void Start() {
    // The skin is switched on the way a loaded program does it. The manager's queued command then
    // runs at once instead of waiting for its timer, and Settle lets the repaints happen.
    data->SetActive(true);
    data->Loaded();
    skin_test::RunSkinCommand(data);
    support::Settle();
  }
  // A popup-menu window shown as the platform shows one.
  HWND MenuWindow(HMENU menu, int x, int y, int w, int h) {
    // The menu handle goes in as the creation parameter, as when the platform shows a menu.
    // SW_SHOWNOACTIVATE keeps the form active, and UpdateWindow paints now so screen pixels can be
    // sampled straight away.
    HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", nullptr, WS_POPUP, x, y, w, h,
                               form->Handle(), nullptr, nullptr, menu);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(wnd);
    return wnd;
  }
  // With a log, clicking the item appends its caption, so the log records exactly which items ran.
  TMenuItem* Item(const char* caption, std::vector<std::string>* log = nullptr) {
    auto* i = new TMenuItem(form);
    i->SetCaption(caption);
    if (log) i->OnClick = TNotifyEvent::Func([log, caption](TObject*) { log->push_back(caption); });
    return i;
  }
  TForm* form = nullptr;
  TSkinData* data = nullptr;
};

// ---------------------------------------------------------------- a context menu used by the user

TEST_F(SkinnedMenus, ARightClickedMenuIsDrawnFromTheSkinAndItsChosenItemRuns) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(20, 20, 200, 120);
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> log;
  // A caption of "-" makes item 1 a separator; only the two real items log.
  menu->Items()->Add(Item("&Open", &log));
  menu->Items()->Add(Item("-"));
  menu->Items()->Add(Item("&Close", &log));
  panel->SetPopupMenu(menu);
  Start();
  EXPECT_TRUE(menu->OwnerDraw()) << "the form's popup menus are drawn by the engine";

  POINT p = panel->ClientToScreen(POINT{30, 40});
  RECT wr{}, open{}, sep{}, close{};
  struct Seen {
    const char* what;
    COLORREF got, want;
  };
  std::vector<Seen> seen;
  // Screen colours are recorded while the menu is open, but they are compared only after the menu
  // loop has ended.
  auto look = [&](const char* what, int x, int y, COLORREF want) { seen.push_back({what, support::ScreenColor(x, y), want}); };
  int hilightInk = 0;
  // The first step returns false until the menu window is visible, so it waits out the time the
  // menu takes to open.
  Steps::Run({
      [&] {
        HWND w = OpenMenuWindow();
        if (!w) return false;
        GetWindowRect(w, &wr);
        HMENU h = menu->Handle();
        GetMenuItemRect(nullptr, h, 0, &open);
        GetMenuItemRect(nullptr, h, 1, &sep);
        GetMenuItemRect(nullptr, h, 2, &close);
        // Sampling the middle row and column at depths 0 to 2 from each edge covers all three
        // pixels of the ring on every side.
        int cx = (wr.left + wr.right) / 2, cy = (wr.top + wr.bottom) / 2;
        for (int d = 0; d < 3; ++d) {
          look("top frame", cx, wr.top + d, FrameC);
          look("bottom frame", cx, wr.bottom - 1 - d, FrameC);
          look("left frame", wr.left + d, cy, FrameC);
          look("right frame", wr.right - 1 - d, cy, FrameC);
        }
        // The item's right part sits over the stretched middle of frame 1, which is Magenta. BackC
        // is expected there, so that frame lets the menu background show through while its EdgeC
        // columns are drawn.
        look("item's left margin", open.left, (open.top + open.bottom) / 2, EdgeC);
        look("item over the background", open.right - 3, (open.top + open.bottom) / 2, BackC);
        // An 8-high separator shows the bottom rows of frame 2, so even its second row is
        // SepBottom.
        look("separator: bottom rows of frame 2", (sep.left + sep.right) / 2, sep.top + 1, SepBottom);
        // The Down key selects the first item, and the next step finds it drawn selected.
        support::InjectKeyStroke(VK_DOWN);
        return true;
      },
      [&] {
        // A selected item takes frame 4. The caption's ink is counted as exact HiTextC pixels over
        // the item's rectangle.
        look("selected item", open.right - 3, (open.top + open.bottom) / 2, SelC);
        for (int y = open.top; y < open.bottom; ++y)
          for (int x = open.left; x < open.right; ++x) hilightInk += support::ScreenColor(x, y) == HiTextC;
        // The user clicks the last item.
        SetCursorPos((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        // A down and up at the cursor position clicks Close. That closes the menu and runs its
        // OnClick.
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        return true;
      },
  });
  // The click at p opens the panel's popup menu; the queued steps then run inside that menu's
  // loop.
  support::InjectClick(p, 1);
  // The loop settles at most 200 times and stops as soon as both steps are done and an item has
  // logged, because the click handler can run after the menu loop returns.
  for (int i = 0; i < 200 && !(Steps::Done() && log.size()); ++i) support::Settle();
  ASSERT_TRUE(Steps::Done());
  // This guards the loop below against passing with nothing sampled if the first step never ran.
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) EXPECT_EQ(s.got, s.want) << s.what;
  EXPECT_GT(hilightInk, 0) << "the selected caption is drawn in HilightText";
  EXPECT_EQ(log, (std::vector<std::string>{"&Close"}));
  // Items are inside the 3-pixel frame.
  EXPECT_EQ(open.left - wr.left, 3);
  EXPECT_EQ(open.top - wr.top, 3);
  EXPECT_EQ(wr.right - close.right, 3);
  // The measure event adds the item image's left margin and 35 to the
  // standard width (the platform then leaves 18 for its check mark).
  int widest = 0;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* item = menu->Items()->Items(i);
    TMenuMeasureItemEvent engine = item->OnMeasureItem;
    item->OnMeasureItem = nullptr;
    HDC dc = GetDC(nullptr);
    int w = 0, h = 0;
    item->DispatchMeasureItem(dc, w, h);
    ReleaseDC(nullptr, dc);
    item->OnMeasureItem = engine;
    widest = std::max(widest, w);
  }
  EXPECT_EQ(open.right - open.left, widest + ItemLeft + 35 + 18);
  EXPECT_EQ(sep.bottom - sep.top, 8);
  // The manager's list of hooked popups empties once the menu window is gone.
  EXPECT_TRUE(SkinManager()->Popups().empty()) << "the closed menu's object is gone";
}

// ---------------------------------------------------------------- the menu window

TEST_F(SkinnedMenus, TheMenuWindowIsHookedOnceAndOnlyWhileSkinningIsOn) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "One");
  Start();
  TSkinManage* m = SkinManager();
  // Created while not Active: not hooked.
  m->Active = false;
  HWND plain = MenuWindow(menu, 10, 10, 80, 40);
  EXPECT_TRUE(m->Popups().empty());
  DestroyWindow(plain);
  m->Active = true;

  HWND w = MenuWindow(menu, 10, 10, 80, 40);
  ASSERT_EQ(m->Popups().size(), 1u);
  // A hooked window answers SM_ISSKINNED with 1, so a second SkinPopupMenu call leaves both the
  // list and the window procedure unchanged.
  EXPECT_EQ(SendMessageA(w, SM_ISSKINNED, 0, 0), 1);
  auto proc = GetWindowLongPtrA(w, GWLP_WNDPROC);
  m->SkinPopupMenu(w);
  EXPECT_EQ(m->Popups().size(), 1u) << "a window that answers 0x3523 is not hooked again";
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), proc);

  struct Case {
    const char* what;
    bool active;
    WPARAM region;
    bool skinned;
  };
  // A wParam of 1 is the whole-window update region; a real region handle is a partial update,
  // which the hook leaves to the platform. The cases run in order: Active is switched off in the
  // third and back on in the fourth.
  HRGN partial = CreateRectRgn(0, 0, 5, 5);
  const Case cases[] = {
      {"whole window", true, 1, true},
      {"partial update region: the platform's frame", true, WPARAM(partial), false},
      {"not Active: passed through", false, 1, false},
      {"Active again", true, 1, true},
  };
  for (const Case& c : cases) {
    m->Active = c.active;
    SendMessageA(w, WM_NCPAINT, c.region, 0);
    // The window covers x 10..89 and y 10..49, so the points (11, 40), (50, 11), (88, 30) and (50,
    // 48) each lie inside the 3-pixel ring on the left, top, right and bottom.
    bool skinned = support::ScreenColor(11, 40) == FrameC && support::ScreenColor(50, 11) == FrameC && support::ScreenColor(88, 30) == FrameC &&
                   support::ScreenColor(50, 48) == FrameC;
    EXPECT_EQ(skinned, c.skinned) << c.what;
  }
  DeleteObject(partial);

  // Printing: the skinned background with the platform's items inside.
  TBitmap print;
  // Columns 1 and 78 of the 80-wide print are inside the left and right ring.
  print.SetPixelFormat(pf24bit);
  print.SetSize(80, 40);
  SendMessageA(w, WM_PRINT, WPARAM(print.Canvas()->Handle()), PRF_NONCLIENT | PRF_CLIENT);
  EXPECT_EQ(print.Canvas()->Pixel(1, 20), TColor(FrameC));
  EXPECT_EQ(print.Canvas()->Pixel(78, 20), TColor(FrameC));

  // Gone with its window; the empty list resets the menu kind.
  m->MenuKind = mkSystemMenu;
  m->MenuBarPopup = true;
  DestroyWindow(w);
  EXPECT_TRUE(m->Popups().empty());
  EXPECT_EQ(m->MenuKind, mkContext);
  EXPECT_FALSE(m->MenuBarPopup);
  DestroyMenu(menu);
}

// Each case starts from an empty SkinControls and includes only the listed types. A menu kind is
// hooked only when a matching type is present; mkMenuBar, for example, is hooked by xcMainMenu or
// xcMenuItem but not by xcPopupMenu.
TEST_F(SkinnedMenus, TheMenuKindDecidesBySkinControls) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "One");
  Start();
  TSkinManage* m = SkinManager();
  struct Case {
    int kind;
    std::vector<TSkinControlType> controls;
    bool hooked;
  };
  const Case cases[] = {
      {mkContext, {xcPopupMenu}, true},       {mkContext, {xcMainMenu}, false},
      {mkMenuBar, {xcMainMenu}, true},        {mkMenuBar, {xcMenuItem}, true},
      {mkMenuBar, {xcPopupMenu}, false},      {mkSystemMenu, {xcSystemMenu}, true},
      {mkSystemMenu, {xcPopupMenu}, false},
  };
  for (const Case& c : cases) {
    data->SkinControls = TSkinControls();
    for (auto t : c.controls) data->SkinControls.Include(t);
    m->MenuKind = c.kind;
    // Each window is destroyed before the next case, so the count is either 0 or 1.
    HWND w = MenuWindow(menu, 10, 10, 80, 40);
    EXPECT_EQ(m->Popups().size(), c.hooked ? 1u : 0u) << "kind " << c.kind;
    DestroyWindow(w);
  }
  DestroyMenu(menu);
}

// ---------------------------------------------------------------- a bare window's drop-down

LRESULT BareProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(SkinnedMenus, ABareWindowsDropDownIsMeasuredByTextAndDrawnFromThePlatformMenu) {
  WNDCLASSA wc{};
  // The class's procedure only defers to DefWindowProcA, so no class-library code handles this
  // window's menu messages.
  wc.lpfnWndProc = win::ProcFromFunctionA(&BareProc);
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BareMenuOwner";
  RegisterClassA(&wc);
  Start();
  HWND bare = CreateWindowExA(0, "BareMenuOwner", "Bare", WS_OVERLAPPEDWINDOW, 150, 150, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  HMENU bar = CreateMenu(), drop = CreatePopupMenu();
  AppendMenuA(drop, MF_STRING, 101, "Cut");
  AppendMenuA(drop, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(drop, MF_STRING, 102, "Paste");
  // The menu bar makes its drop-down's items owner-drawn, their text kept.
  for (UINT i = 0; i < 3; ++i) {
    MENUITEMINFOA info{};
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(drop, i, TRUE, &info);
    info.fType |= MFT_OWNERDRAW;
    SetMenuItemInfoA(drop, i, TRUE, &info);
  }
  AppendMenuA(bar, MF_POPUP, UINT_PTR(drop), "Edit");
  SetMenu(bare, bar);
  ShowWindow(bare, SW_SHOW);
  SetForegroundWindow(bare);
  support::Settle();
  // The manager skins the bare window as a form, and that is what makes its menu skinned.
  ASSERT_TRUE(SkinManager()->FindSkinForm(bare));

  RECT cut{}, sep{}, paste{};
  struct Seen {
    const char* what;
    COLORREF got, want;
  };
  std::vector<Seen> seen;
  auto look = [&](const char* what, int x, int y, COLORREF want) { seen.push_back({what, support::ScreenColor(x, y), want}); };
  Steps::Run({
      [&] {
        if (!OpenMenuWindow()) return false;
        GetMenuItemRect(nullptr, drop, 0, &cut);
        GetMenuItemRect(nullptr, drop, 1, &sep);
        GetMenuItemRect(nullptr, drop, 2, &paste);
        int mid = (sep.left + sep.right) / 2;
        look("separator: the item frame's left margin", sep.left, sep.top + 1, EdgeC);
        look("separator: background above the line", mid, sep.top + 2, BackC);
        look("separator: etched line 4 below the top", mid, sep.top + 4, GetSysColor(COLOR_BTNSHADOW));
        look("item over the background", cut.right - 3, (cut.top + cut.bottom) / 2, BackC);
        support::InjectKeyStroke(VK_DOWN);
        return true;
      },
      [&] {
        look("selected item", cut.right - 3, (cut.top + cut.bottom) / 2, SelC);
        support::InjectKeyStroke(VK_ESCAPE);
        return true;
      },
  });
  RECT wr;
  GetWindowRect(bare, &wr);
  // TrackPopupMenu does not return until the menu closes. The steps run inside it, and the Escape
  // sent by the second step ends it, so Done can be asserted at once.
  TrackPopupMenu(drop, TPM_LEFTBUTTON, wr.left + 20, wr.top + 60, 0, bare, nullptr);
  ASSERT_TRUE(Steps::Done());
  for (const Seen& s : seen) EXPECT_EQ(s.got, s.want) << s.what;
  EXPECT_EQ(sep.bottom - sep.top, 8) << "a separator is measured 8 high";
  EXPECT_GT(cut.bottom - cut.top, 8);
  // Width: the widest text in the menu font + 26 + the item image's left
  // margin, and the platform's 18 for its check mark.
  HFONT font = SkinMenuFont()->Handle();
  int widest = std::max(TextWidth(font, "Cut"), TextWidth(font, "Paste"));
  EXPECT_EQ(cut.right - cut.left, widest + 26 + ItemLeft + 18);
  DestroyWindow(bare);
}

// ---------------------------------------------------------------- drawing one item

class ItemDrawing : public ::testing::Test {
 protected:
  // No form is created; items are drawn straight into a bitmap.
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
  }
  void TearDown() override {
    DoneForms();
    win::ResetWindowSystem();
  }
  // The item drawn in a 160 x 22 bitmap.
  void Draw(TSkinData* d, const TSkinMenuItem& it, bool selected, TSkinMenuDrawKind kind = mdEvent, int h = 22) {
    // The bitmap is first filled with RGB(1, 2, 3), which no skin colour uses, so any pixel of
    // that colour was left untouched by the drawing.
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(160, h);
    bmp.Canvas()->Brush()->SetColor(TColor(RGB(1, 2, 3)));
    bmp.Canvas()->FillRect(RECT{0, 0, 160, h});
    DrawSkinMenuItem(d, it, bmp.Canvas()->Handle(), RECT{0, 0, 160, h}, selected, kind);
  }
  COLORREF At(int x, int y) { return COLORREF(bmp.Canvas()->Pixel(x, y)); }
  // Counts exact matches of c over every row within columns x0 to x1 - 1.
  int Count(COLORREF c, int x0 = 0, int x1 = 160) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == c;
    return n;
  }
  // Leftmost and rightmost column holding colour c (-1 when none).
  std::pair<int, int> Span(COLORREF c, int x0 = 0, int x1 = 160) {
    return Span([c](COLORREF p) { return p == c; }, x0, x1);
  }
  // The same for the pixels that differ from the item's fill (text is
  // smoothed: its pixels are shades between the ink and the fill).
  std::pair<int, int> InkSpan(COLORREF fill, COLORREF except) {
    return Span([&](COLORREF p) { return p != fill && p != except; }, 0, 160);
  }
  // Scans column by column: lo is the first column with a match and hi the last one, and both stay
  // -1 when nothing matches.
  std::pair<int, int> Span(const std::function<bool(COLORREF)>& want, int x0, int x1) {
    int lo = -1, hi = -1;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < bmp.Height(); ++y)
        if (want(At(x, y))) {
          if (lo < 0) lo = x;
          hi = x;
        }
    return {lo, hi};
  }
  TSkinMenuItem Text(const char16_t* caption) {
    TSkinMenuItem it;
    it.Caption = caption;
    return it;
  }
  TBitmap bmp;
};

TEST_F(ItemDrawing, ColoursOfTheFlatDrawingAndOfTheText) {
  // flat has no images, equal has no images and a ButtonShadow equal to MenuText, and framed has
  // the item and background images.
  TSkinData flat(nullptr), equal(nullptr), framed(nullptr);
  LoadSkin(&flat, SkinKind{false, false});
  LoadSkin(&equal, SkinKind{false, true});
  LoadSkin(&framed, SkinKind{true, false});
  TSkinMenuItem on = Text(u"Open"), off = Text(u"Open");
  off.Enabled = false;
  struct Case {
    const char* what;
    TSkinData* skin;
    TSkinMenuItem item;
    bool selected;
    COLORREF fill, ink;
  };
  const Case cases[] = {
      {"flat, normal", &flat, on, false, MenuC, MenuTextC},
      {"flat, selected: Hilight and HilightText", &flat, on, true, HiC, HiTextC},
      {"disabled: ButtonShadow", &flat, off, false, MenuC, ShadowC},
      {"disabled, ButtonShadow equal to MenuText: clBtnShadow", &equal, off, false, MenuC,
       GetSysColor(COLOR_BTNSHADOW)},
      {"disabled and selected stays ButtonShadow", &flat, off, true, HiC, ShadowC},
      {"framed, selected: frame 4 and HilightText", &framed, on, true, SelC, HiTextC},
      {"framed, normal: no popup background, the Menu colour", &framed, on, false, MenuC, MenuTextC},
  };
  for (const Case& c : cases) {
    Draw(c.skin, c.item, c.selected);
    // Column 150 on row 11 of the 22-high item is clear of the text, so it shows the fill. At
    // least one pixel must be exactly the ink, even though the text is smoothed.
    EXPECT_EQ(At(150, 11), c.fill) << c.what;
    EXPECT_GT(Count(c.ink), 0) << c.what;
    // No edge around a selected flat item.
    if (c.skin != &framed) EXPECT_EQ(At(0, 0), c.fill) << c.what;
  }
}

TEST_F(ItemDrawing, DefaultIsBoldAndALoneAmpersandIsOneLine) {
  TSkinData flat(nullptr);
  LoadSkin(&flat, SkinKind{false, false});
  TSkinMenuItem plain = Text(u"Properties"), def = Text(u"Properties");
  def.Default = true;
  Draw(&flat, plain, false);
  int thin = Count(MenuTextC);
  Draw(&flat, def, false);
  // Bold must add more than a fifth of the plain ink: with 100 plain pixels, the default caption
  // needs more than 120.
  EXPECT_GT(Count(MenuTextC), thin + thin / 5) << "a Default item's caption is bold";
  // "&" alone is measured as "& ": one line, centred; the shortcut, drawn in
  // the caption's band, shows in the middle of the item.
  TSkinMenuItem amp = Text(u"&");
  amp.ShortCut = ShortCut('O', {ssCtrl});
  Draw(&flat, amp, false);
  // Both arguments are MenuC, so every pixel that is not fill counts as ink.
  auto [lo, hi] = InkSpan(MenuC, MenuC);
  ASSERT_GE(lo, 0);
  int top = 99, bottom = -1;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = lo; x <= hi; ++x)
      if (At(x, y) != MenuC) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // All ink in the span lies in rows 6 to 19 of the 22, which is a single line centred in the
  // item.
  EXPECT_GT(top, 5);
  EXPECT_LT(bottom, 20);
}

TEST_F(ItemDrawing, CheckMarksWithAndWithoutAnImage) {
  TSkinData flat(nullptr);
  LoadSkin(&flat, SkinKind{false, false});
  const COLORREF ImgC = RGB(0, 160, 0);
  TImageList images(nullptr);
  TBitmap glyph;
  glyph.SetPixelFormat(pf24bit);
  glyph.SetSize(16, 16);
  // The glyph is white with an 8 x 8 ImgC square at 4..11. Masking on white leaves only the square
  // to draw.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      glyph.Canvas()->SetPixel(x, y, TColor(x >= 4 && x < 12 && y >= 4 && y < 12 ? ImgC : RGB(255, 255, 255)));
  images.AddMasked(&glyph, TColor(RGB(255, 255, 255)));
  COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
           ink = GetSysColor(COLOR_BTNTEXT), shadow = GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    const char* what;
    bool image, checked;
    int checkInk;  // > 0: the check bitmap's pixels in the glyph box
    bool dither;
  };
  const Case cases[] = {
      {"checked with an image: sunken box over a dither", true, true, 0, true},
      {"image, not checked: no box", true, false, 0, false},
      {"checked without an image: the check bitmap", false, true, 1, false},
      {"neither", false, false, 0, false},
  };
  for (const Case& c : cases) {
    TSkinMenuItem it = Text(u"Item");
    it.Checked = c.checked;
    if (c.image) {
      it.Images = &images;
      it.ImageIndex = 0;
    }
    Draw(&flat, it, false);
    // The glyph box: x 1..17, y 1..17 (top moved to the middle for an image).
    EXPECT_EQ(Count(ImgC, 1, 17) > 0, c.image) << c.what;
    EXPECT_EQ(Count(ink, 1, 18) > 0, c.checkInk > 0) << c.what;
    // A dither is seen when both the button face and the highlight colour appear in the glyph
    // box's columns.
    bool dither = Count(face, 1, 17) > 0 && Count(light, 1, 17) > 0;
    EXPECT_EQ(dither, c.dither) << c.what;
    // Column 1 on row 6 is the left side of the sunken box.
    if (c.dither) EXPECT_EQ(At(1, 6), shadow) << c.what << ": the box's sunken edge";
  }
}

TEST_F(ItemDrawing, RightToLeftMenusMirrorTheLayout) {
  TSkinData flat(nullptr);
  LoadSkin(&flat, SkinKind{false, false});
  TSkinMenuItem it = Text(u"Open");
  it.Checked = true;
  it.ShortCut = ShortCut('O', {ssCtrl});
  COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // The check mark is found as exact button-text pixels. The caption and shortcut are found as
  // pixels that are neither the fill nor that ink.
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    it.RightToLeft = rtl;
    Draw(&flat, it, false);
    auto check = Span(ink, 0, 160);
    auto text = InkSpan(MenuC, ink);
    ASSERT_GE(check.first, 0);
    ASSERT_GE(text.first, 0);
    if (!rtl) {
      EXPECT_LT(check.second, 20) << "check mark at the left";
      EXPECT_LT(text.first, 30) << "caption from the left";
      EXPECT_GT(text.second, 130) << "shortcut at the right";
    } else {
      EXPECT_GT(check.first, 140) << "check mark at the right";
      EXPECT_GT(text.second, 120) << "caption right-aligned";
      EXPECT_LT(text.first, 30) << "shortcut at the left";
    }
  }
  // An item reads right to left only with a right-to-left system locale
  // and a menu that is not left-to-right.
  TPopupMenu menu(nullptr);
  auto* item = new TMenuItem(nullptr);
  item->SetCaption("Open");
  menu.Items()->Add(item);
  struct Case {
    UINT codePage;
    TBiDiMode mode;
    bool rtl;
  };
  const Case cases[] = {{1256, bdRightToLeft, true}, {1256, bdLeftToRight, false}, {936, bdRightToLeft, false}};
  for (const Case& c : cases) {
    // The active code page is swapped for each case and restored after it. The expectations show
    // that only the first code page, together with bdRightToLeft, reads right to left.
    UINT old = rtl::SetACP(c.codePage);
    menu.SetBiDiMode(c.mode);
    EXPECT_EQ(SkinMenuItemOf(item).RightToLeft, c.rtl) << c.codePage << " " << int(c.mode);
    rtl::SetACP(old);
  }
}

TEST_F(ItemDrawing, SeparatorsOfClassLibraryAndPlatformMenus) {
  TSkinData framed(nullptr);
  LoadSkin(&framed, SkinKind{true, false});
  // A class-library separator, 8 high under a 20-high image: the bottom
  // rows of frame 2, its margins included.
  Draw(&framed, Text(u"-"), false, mdEvent, 8);
  // An 8-high item shows only the bottom half of frame 2, margins included, so all 160 × 8 pixels
  // are SepBottom.
  EXPECT_EQ(Count(SepBottom), 160 * 8);
  EXPECT_EQ(Count(SepTop), 0);
  // One taller than the image: frame 2 stretched over it.
  Draw(&framed, Text(u"-"), false, mdEvent, 40);
  EXPECT_EQ(At(80, 2), SepTop);
  EXPECT_EQ(At(80, 37), SepBottom);
  // A platform separator: the item frame and the etched line 4 below the top.
  Draw(&framed, Text(u"-"), false, mdTemporary, 8);
  EXPECT_EQ(At(0, 1), EdgeC);
  EXPECT_EQ(At(80, 1), MenuC);
  EXPECT_EQ(At(80, 4), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(80, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace
