// gallery: one window with every standard control, a menu bar, an open
// combo list, a popup menu with a submenu and a message box, all driven by
// injected input; the composed screen is written as PNG after each step.
//
//   gallery [output folder]      (default: gallery-out)
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

// Defined in another file. Main calls it last, after the main window is destroyed, and adds its
// result to gFailures, so any nonzero return makes the program exit with 1.
int CommonControlsPage(const std::string& outDir);  // commctrl_page.cpp

namespace {

// The first command-line argument replaces this folder when one is given. Shot prefixes it to
// every PNG name.
std::string gOut = "gallery-out";
HWND gMain = nullptr;
// While TrackPopupMenuEx or MessageBoxW block main in their own loop, these steps are how the code
// presses keys and takes shots. Each WM_ENTERIDLE sent to the main window runs only the oldest
// step.
std::vector<std::function<void()>> gIdleSteps;  // one per WM_ENTERIDLE of a modal loop
// Counts both failed checks and failed PNG writes. Nothing stops on a failure; main only turns a
// nonzero count into exit status 1.
int gFailures = 0;

// Only WM_PAINT messages are dispatched here, so the shot shows up-to-date pixels without handling
// other queued input early.
void Shot(const char* name) {
  // Paint whatever is pending first.
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
  std::string path = gOut + "/" + name;
  // A write that fails is counted and reported, and the run goes on to the next step.
  if (!gdi::SavePngFile(win::ComposeScreen(), path)) {
    std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
    ++gFailures;
  } else {
    std::printf("wrote %s\n", path.c_str());
  }
}

// Returns as soon as the queue is empty and never waits. TranslateMessage is needed so that
// injected key presses become WM_CHAR for the edit controls.
void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The win::Inject functions take screen coordinates, while the callers know positions inside a
// control's client area.
POINT ScreenOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void Pump();

// A click, dispatched before the next input is injected.
void Click(POINT p) {
  win::InjectMouseMove(p.x, p.y);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();
}

// Unlike Click, this does not pump. When called from an idle step, the keys are handled by the
// menu or message-box loop that sent WM_ENTERIDLE.
void Key(UINT vk) {
  win::InjectKey(vk, true);
  win::InjectKey(vk, false);
}

// Reports the named expectation and counts it instead of stopping, so every later shot is still
// written.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "gallery: %s\n", what);
    ++gFailures;
  }
}

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_ENTERIDLE:
      if (!gIdleSteps.empty()) {
        // The step is copied and removed before it runs, so it stays valid even if gIdleSteps is
        // reassigned while it executes.
        auto step = gIdleSteps.front();
        gIdleSteps.erase(gIdleSteps.begin());
        step();
      }
      return 0;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // A 22-pixel item holds the 16-pixel swatch drawn below, with 3 pixels above and below it.
      if (mis->CtlType == ODT_LISTBOX) mis->itemHeight = 22;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (dis->CtlType != ODT_LISTBOX) return FALSE;
      // itemData holds the value the list was filled with, 0 to 3. The % 4 keeps any other value
      // inside both tables; for example, item 2, selected at start, gets RGB(40, 80, 200).
      static const COLORREF colours[] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 80, 200), RGB(220, 160, 0)};
      static const char16_t* names[] = {u"红色", u"绿色", u"蓝色", u"黄色"};
      bool sel = dis->itemState & ODS_SELECTED;
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      // The swatch spans left+3 to left+19, which is 16 pixels wide. The text starts at left+24,
      // leaving a 5-pixel gap.
      RECT sw{dis->rcItem.left + 3, dis->rcItem.top + 3, dis->rcItem.left + 19, dis->rcItem.bottom - 3};
      HBRUSH b = CreateSolidBrush(colours[dis->itemData % 4]);
      FillRect(dis->hDC, &sw, b);
      DeleteObject(b);
      RECT tr = dis->rcItem;
      tr.left += 24;
      SetBkMode(dis->hDC, TRANSPARENT);
      SetTextColor(dis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      DrawTextW(dis->hDC, names[dis->itemData % 4], -1, &tr, DT_SINGLELINE | DT_VCENTER);
      return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // The scrolled panel follows its bars.
      int bar = m == WM_VSCROLL ? SB_VERT : SB_HORZ;
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, bar, &si);
      int pos = si.nPos;
      switch (LOWORD(w)) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= int(si.nPage); break;
        case SB_PAGEDOWN: pos += int(si.nPage); break;
        case SB_THUMBTRACK:
        // Both dragging and releasing the thumb take the tracked position. For example,
        // SB_PAGEDOWN from 0 with nPage 20 moves to 20.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: break;
      }
      SetScrollPos(h, bar, pos, TRUE);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(h, m, w, l);
}

// Creates a visible child of gMain whose control id is id, then gives it DEFAULT_GUI_FONT without
// redrawing. gMain must already exist.
HWND Make(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, int id, DWORD ex = 0) {
  HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, gMain,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  SendMessageW(c, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gOut = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(gOut, ec);
  // The 860×580 main window placed at (20, 20) ends at (880, 600), inside this 900×620 screen.
  win::SetScreenSize(900, 620);

  WNDCLASSW wc;
  wc.lpfnWndProc = win::ProcFromFunctionW(MainProc);
  wc.lpszClassName = u"GalleryMain";
  // Win32 convention: a system colour index plus one can be used as the class brush.
  wc.hbrBackground = HBRUSH(intptr_t(COLOR_BTNFACE + 1));
  wc.style = CS_DBLCLKS;
  // The scrolling panel reuses this class, so MainProc also receives the panel's scroll messages.
  RegisterClassW(&wc);

  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 1001, u"打开字幕(&O)...\tCtrl+O");
  AppendMenuW(file, MF_STRING, 1002, u"保存(&S)\tCtrl+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, 1003, u"退出(&X)");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(file), u"文件(&F)");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, 1101, u"复制(&C)");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(edit), u"编辑(&E)");
  AppendMenuW(bar, MF_STRING, 1201, u"帮助(&H)");

  gMain = CreateWindowExW(0, u"GalleryMain", u"Tessivo 控件一览", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                          860, 580, nullptr, bar, nullptr, nullptr);
  Check(gMain != nullptr, "no main window");
  if (!gMain) return 1;

  // Buttons.
  Make(u"Button", u"按钮", BS_PUSHBUTTON | WS_TABSTOP, 16, 16, 96, 28, 10);
  Make(u"Button", u"默认按钮", BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 16, 96, 28, 11);
  // Created without WS_TABSTOP and disabled, so keyboard focus never stops on it.
  HWND off = Make(u"Button", u"不可用", BS_PUSHBUTTON, 224, 16, 96, 28, 12);
  EnableWindow(off, FALSE);
  Make(u"Button", u"选项", BS_GROUPBOX, 16, 56, 304, 132, 13);
  HWND check = Make(u"Button", u"显示中文字幕", BS_AUTOCHECKBOX | WS_TABSTOP, 28, 78, 140, 22, 14);
  HWND tri = Make(u"Button", u"三态", BS_AUTO3STATE, 176, 78, 120, 22, 15);
  // The three-state box starts indeterminate so the first shot shows that state.
  SendMessageW(tri, BM_SETCHECK, BST_INDETERMINATE, 0);
  // WS_GROUP starts a radio group here, so ids 16 to 18 uncheck each other when clicked.
  Make(u"Button", u"英文", BS_AUTORADIOBUTTON | WS_GROUP, 28, 108, 120, 22, 16);
  HWND radio2 = Make(u"Button", u"中文", BS_AUTORADIOBUTTON, 28, 134, 120, 22, 17);
  Make(u"Button", u"双语", BS_AUTORADIOBUTTON, 28, 160, 120, 22, 18);
  Make(u"Button", u"右侧方框", BS_AUTOCHECKBOX | BS_LEFTTEXT, 176, 108, 120, 22, 19);

  // Statics and edits.
  Make(u"Static", u"文件名:", SS_LEFT, 16, 204, 70, 20, 20);
  HWND name = Make(u"Edit", u"", ES_AUTOHSCROLL | WS_TABSTOP, 90, 200, 230, 24, 21, WS_EX_CLIENTEDGE);
  Make(u"Static", u"密码:", SS_LEFT, 16, 236, 70, 20, 22);
  HWND pw = Make(u"Edit", u"", ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP, 90, 232, 230, 24, 23, WS_EX_CLIENTEDGE);
  HWND memo = Make(u"Edit",
                   u"Subtitles are shown under the video. 字幕显示在视频下方，中文和英文各占一行。\r\n"
                   u"Long lines wrap at word boundaries; 中文在任何字之间都可以换行。\r\n\r\n第四行",
                   ES_MULTILINE | WS_VSCROLL | WS_TABSTOP, 16, 266, 304, 110, 24, WS_EX_CLIENTEDGE);
  Make(u"Static", u"", SS_ETCHEDHORZ, 16, 388, 304, 2, 25);
  Make(u"Static", u"居中的静态文本", SS_CENTER | SS_SUNKEN, 16, 398, 304, 22, 26);

  // Lists.
  HWND list = Make(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 340, 16, 200, 160, 30,
                   WS_EX_CLIENTEDGE);
  for (const char16_t* s : {u"第一课 Introduction", u"第二课 Variables", u"第三课 Functions", u"第四课 Classes",
                            u"第五课 Templates", u"第六课 Streams", u"第七课 Threads", u"第八课 Networking",
                            u"第九课 Testing", u"第十课 Packaging"})
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(s));
  HWND colours = Make(u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 340, 186, 200, 96, 31,
                      WS_EX_CLIENTEDGE);
  // The list is owner-drawn without LBS_HASSTRINGS, so each LPARAM 0 to 3 is stored as item data
  // and read back in WM_DRAWITEM.
  for (int i = 0; i < 4; ++i) SendMessageW(colours, LB_ADDSTRING, 0, LPARAM(i));
  SendMessageW(colours, LB_SETCURSEL, 2, 0);
  HWND combo = Make(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 340, 296, 200, 200, 32);
  for (const char16_t* s : {u"简体中文", u"English", u"日本語", u"Français"})
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  HWND drop = Make(u"ComboBox", u"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 340, 332, 200, 200, 33);
  for (const char16_t* s : {u"0.5x", u"1.0x", u"1.5x", u"2.0x"}) SendMessageW(drop, CB_ADDSTRING, 0, LPARAM(s));
  SendMessageW(drop, CB_SETCURSEL, 1, 0);
  HWND simple = Make(u"ComboBox", u"", CBS_SIMPLE | WS_TABSTOP, 560, 16, 150, 130, 34);
  for (const char16_t* s : {u"苹果", u"香蕉", u"橙子"}) SendMessageW(simple, CB_ADDSTRING, 0, LPARAM(s));

  // Scroll bars.
  HWND hbar = Make(u"ScrollBar", u"", SBS_HORZ, 560, 160, 260, 17, 40);
  HWND vbar = Make(u"ScrollBar", u"", SBS_VERT, 800, 16, 17, 130, 41);
  // Both bars share range 0–100 with page 20, so the highest reachable position is 81 (100 − 20 +
  // 1).
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 100;
  si.nPage = 20;
  si.nPos = 30;
  SetScrollInfo(hbar, SB_CTL, &si, TRUE);
  si.nPos = 60;
  SetScrollInfo(vbar, SB_CTL, &si, TRUE);
  Make(u"ScrollBar", u"", SBS_SIZEGRIP, 820, 500, 17, 17, 42);
  // Both panel bars start at 0, so the later drag can be verified by the position becoming greater
  // than 0.
  HWND panel = Make(u"GalleryMain", u"", WS_VSCROLL | WS_HSCROLL | WS_BORDER, 560, 192, 260, 150, 43);
  si.nPos = 0;
  SetScrollInfo(panel, SB_VERT, &si, TRUE);
  SetScrollInfo(panel, SB_HORZ, &si, TRUE);

  ShowWindow(gMain, SW_SHOW);
  UpdateWindow(gMain);
  Pump();
  Shot("gallery-1-controls.png");

  // Drive the controls with input: check a box, pick a radio button, type,
  // choose a list item, drag the panel's vertical thumb.
  Click(ScreenOf(check, 6, 11));
  Click(ScreenOf(radio2, 6, 11));
  // The pump lets the click move focus to the edit before the text is injected.
  Click(ScreenOf(name, 10, 10));
  Pump();
  win::InjectText(u"第三课.srt");
  Pump();
  Click(ScreenOf(pw, 10, 10));
  Pump();
  win::InjectText(u"secret");
  // No particular item matters; the check below only requires some selection.
  Click(ScreenOf(list, 30, 40));
  Pump();
  SCROLLBARINFO sbi;
  GetScrollBarInfo(panel, OBJID_VSCROLL, &sbi);
  // xyThumbTop and xyThumbBottom are measured from the bar's top, so they are added to
  // rcScrollBar.top. The press, 40-pixel move and release reach MainProc as thumb-track and
  // thumb-position codes.
  int tx = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  int ty = sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2;
  win::InjectMouseMove(tx, ty);
  win::InjectMouseButton(0, true);
  win::InjectMouseMove(tx, ty + 40);
  win::InjectMouseButton(0, false);
  Pump();
  Check(GetScrollPos(panel, SB_VERT) > 0, "the panel's thumb did not move");
  Check(SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED, "the check box did not take the click");
  Check(SendMessageW(radio2, BM_GETCHECK, 0, 0) == BST_CHECKED, "the radio button did not take the click");
  Check(SendMessageW(list, LB_GETCURSEL, 0, 0) >= 0, "the list has no selection");
  {
    // The expected name is 7 UTF-16 units, well within 64.
    char16_t buf[64] = {};
    GetWindowTextW(name, buf, 64);
    Check(std::u16string(buf) == u"第三课.srt", "the edit did not take the typed text");
  }
  SetFocus(memo);
  // Focus plus a selection of 0 to 9 highlights "Subtitles" in the memo for the next shot.
  SendMessageW(memo, EM_SETSEL, 0, 9);
  Pump();
  Shot("gallery-2-after-input.png");

  // Open the drop-down list with a click on its button.
  COMBOBOXINFO info;
  GetComboBoxInfo(combo, &info);
  // rcButton is in the combo's client coordinates; the 4-pixel offset keeps the click inside the
  // arrow button.
  Click(ScreenOf(combo, info.rcButton.left + 4, info.rcButton.top + 4));
  Pump();
  Check(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == TRUE, "the combo list did not open");
  Shot("gallery-3-combo-open.png");
  // The chosen item is not checked. The click only closes the list before the menu step.
  Click(ScreenOf(info.hwndList, 20, 24));  // the second item
  Pump();

  // A popup menu with a submenu, opened and walked with keys.
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 2001, u"播放(&P)\tSpace");
  AppendMenuW(popup, MF_STRING | MF_CHECKED, 2002, u"显示字幕(&S)");
  AppendMenuW(popup, MF_STRING | MF_GRAYED, 2003, u"导出(&E)");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  HMENU speed = CreatePopupMenu();
  AppendMenuW(speed, MF_STRING, 2101, u"0.5 倍");
  AppendMenuW(speed, MF_STRING | MF_CHECKED | MFT_RADIOCHECK, 2102, u"1.0 倍");
  AppendMenuW(speed, MF_STRING, 2103, u"2.0 倍");
  AppendMenuW(popup, MF_POPUP, UINT_PTR(speed), u"播放速度(&R)");
  AppendMenuW(popup, MF_STRING, 2004, u"属性(&I)...");
  // The keys must land on id 2103 in the speed submenu, which the check after the call expects.
  // The shot comes in the last step, before Enter, so the open submenu is captured.
  gIdleSteps = {[] { Key(VK_DOWN); Key(VK_DOWN); Key(VK_DOWN); Key(VK_DOWN); Key(VK_RIGHT); },
                [] { Key(VK_DOWN); Key(VK_DOWN); },
                [] {
                  Shot("gallery-4-popup-menu.png");
                  Key(VK_RETURN);
                }};
  POINT at = ScreenOf(gMain, 380, 300);
  // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND, and 0 if nothing was
  // chosen. The call blocks until the idle steps press Enter.
  UINT cmd = UINT(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, gMain, nullptr));
  Check(cmd == 2103, "the popup menu did not return the chosen command");
  // DestroyMenu also destroys the speed submenu attached with MF_POPUP.
  DestroyMenu(popup);

  // A message box, answered with the keyboard once it has been seen.
  ctl::SetDialogAnswerHook([](const ctl::ModalDialog&) -> std::optional<INT_PTR> {
    gIdleSteps = {[] {
      Shot("gallery-5-message-box.png");
      Key(VK_RETURN);
    }};
    return std::nullopt;
  });
  // With MB_YESNOCANCEL, Yes is the default button, so Enter should give IDYES.
  int answer = MessageBoxW(gMain, u"字幕文件已经修改。\r\n要保存所做的更改吗?", u"Tessivo",
                           MB_YESNOCANCEL | MB_ICONQUESTION);
  Check(answer == IDYES, "the message box did not answer Yes to Enter");
  ctl::SetDialogAnswerHook(nullptr);
  Pump();
  Shot("gallery-6-final.png");
  // Destroyed only after the last shot.
  DestroyWindow(gMain);
  Pump();
  gFailures += CommonControlsPage(gOut);
  return gFailures ? 1 : 0;
}
