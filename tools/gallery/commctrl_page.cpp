// The gallery's page of common controls: track bars (one with a custom-drawn
// thumb), progress bars, an up-down with its buddy, a tab control, a tree
// view with Chinese callback texts and a status bar, shown in a window of
// their own, screenshot, then driven by injected input and screenshot again.
#include <cstdio>
#include <map>
#include <string>

#include "platform/controls/commctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace {


// Texts for the tree items that were inserted with callback text, keyed by the lParam each was
// given, from 1 to 5.
const std::map<LPARAM, std::u16string> kLessons = {
    {1, u"第一课 问候"}, {2, u"第二课 数字"}, {3, u"第三课 颜色"}, {4, u"生词表"}, {5, u"练习与答案"},
};

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      // The tree view asks for callback texts here. The copy is cut to cchTextMax - 1 units and
      // terminated; a buffer of 4, for example, takes three characters and the NUL. An lParam with
      // no entry shows ?.
      if (hdr->code == TVN_GETDISPINFOW) {
        auto* di = reinterpret_cast<NMTVDISPINFOW*>(l);
        auto it = kLessons.find(di->item.lParam);
        std::u16string t = it == kLessons.end() ? u"?" : it->second;
        size_t n = std::min(t.size(), size_t(di->item.cchTextMax - 1));
        std::copy_n(t.data(), n, di->item.pszText);
        di->item.pszText[n] = 0;
        return 0;
      }
      // Id 12 is the second track bar. Returning CDRF_NOTIFYITEMDRAW at prepaint makes it send one
      // notification per part. Only the thumb is drawn here, as a diamond through the midpoints of
      // its rectangle's edges. CDRF_SKIPDEFAULT suppresses the stock thumb, and the other parts
      // draw as usual.
      if (hdr->code == NM_CUSTOMDRAW && hdr->idFrom == 12) {
        // The second track bar draws its own thumb: a filled diamond.
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(l);
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB) {
          RECT r = cd->rc;
          int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
          POINT pts[] = {{cx, r.top}, {r.right, cy}, {cx, r.bottom}, {r.left, cy}};
          HBRUSH b = CreateSolidBrush(RGB(0xD0, 0x40, 0x20));
          // The old object is selected back before the brush is deleted, so the DC never holds a
          // deleted brush.
          HGDIOBJ old = SelectObject(cd->hdc, b);
          Polygon(cd->hdc, pts, 4);
          SelectObject(cd->hdc, old);
          DeleteObject(b);
          return CDRF_SKIPDEFAULT;
        }
        return CDRF_DODEFAULT;
      }
      return 0;
    }
    case WM_NOTIFYFORMAT:
      // Answering NFR_UNICODE makes child controls send the W forms of their notifications, such
      // as TVN_GETDISPINFOW above.
      return NFR_UNICODE;
  }
  return DefWindowProcW(h, m, w, l);
}

// A plain label for the up-down's buddy.
LRESULT LabelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
    char16_t buf[64] = {};
    GetWindowTextW(h, buf, 64);
    // Text is inset four pixels from the left and right edges, then drawn right-aligned and
    // centred vertically.
    InflateRect(&rc, -4, 0);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, buf, -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    EndPaint(h, &ps);
    return 0;
  }
  if (m == WM_SETTEXT) {
    // After the default handler stores the text, the whole label is invalidated, so each number
    // the up-down writes gets repainted.
    LRESULT r = DefWindowProcW(h, m, w, l);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  return DefWindowProcW(h, m, w, l);
}

HWND Make(const char16_t* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id) {
  // The id travels in the HMENU argument, as it does for child windows. Each control gets the
  // stock GUI font, with FALSE meaning no immediate redraw.
  HWND c = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(intptr_t(id)),
                           nullptr, nullptr);
  if (!c) return nullptr;
  SendMessageW(c, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

void PumpAll() {
  MSG m;
  // The loop drains the queue without waiting and returns as soon as no message is left.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void ClickAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  // Injected input uses screen coordinates, so the client point is converted first.
  ClientToScreen(hwnd, &p);
  win::InjectMouseMove(p.x, p.y);
  win::InjectMouseButton(0, true);
  // Press and release are pumped separately, so the control handles the press before the release
  // is injected.
  PumpAll();
  win::InjectMouseButton(0, false);
  PumpAll();
}

void DragBy(HWND hwnd, int x, int y, int dx) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  win::InjectMouseMove(p.x, p.y);
  win::InjectMouseButton(0, true);
  PumpAll();
  win::InjectMouseMove(p.x + dx, p.y);
  // The move is handled while the button is still held, so the control sees a drag.
  PumpAll();
  win::InjectMouseButton(0, false);
  PumpAll();
}

}  // namespace

// Shows the page, drives it and writes two screenshots into `outDir`.
// Returns the number of failures.
int CommonControlsPage(const std::string& outDir) {
  WNDCLASSW wc;
  wc.lpfnWndProc = win::ProcFromFunctionW(FrameProc);
  wc.lpszClassName = u"GalleryCommonFrame";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassW(&wc);
  // The second class reuses the same WNDCLASSW with only its procedure and name changed, so labels
  // get the button-face background too.
  wc.lpfnWndProc = win::ProcFromFunctionW(LabelProc);
  wc.lpszClassName = u"GalleryCommonLabel";
  RegisterClassW(&wc);
  HWND frame = CreateWindowExW(0, u"GalleryCommonFrame", u"Common controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640,
                               420, nullptr, nullptr, nullptr, nullptr);
  // Without the frame nothing can be shown, so the page reports a single failure.
  if (!frame) return 1;
  int failures = 0;

  // Track bars: a plain one with automatic tics, one with a drawn thumb, a vertical one.
  HWND t1 = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS | TBS_ENABLESELRANGE, 10, 10, 260, 36, frame, 11);
  // The range is 0 to 100, with a tic every 10 and a selection from 20 to 60. The thumb starts at
  // 40, which the drag later must pass.
  SendMessageW(t1, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(t1, TBM_SETTICFREQ, 10, 0);
  SendMessageW(t1, TBM_SETSEL, FALSE, MAKELPARAM(20, 60));
  SendMessageW(t1, TBM_SETPOS, TRUE, 40);
  HWND t2 = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS | TBS_BOTH, 10, 50, 260, 44, frame, 12);
  SendMessageW(t2, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(t2, TBM_SETPOS, TRUE, 7);
  HWND t3 = Make(TRACKBAR_CLASSW, TBS_VERT | TBS_AUTOTICKS, 280, 10, 36, 150, frame, 13);
  SendMessageW(t3, TBM_SETRANGE, FALSE, MAKELPARAM(0, 8));
  SendMessageW(t3, TBM_SETPOS, TRUE, 3);

  // Progress bars, in blocks and smooth, and a vertical one.
  HWND p1 = Make(PROGRESS_CLASSW, 0, 10, 104, 260, 18, frame, 21);
  SendMessageW(p1, PBM_SETPOS, 65, 0);
  HWND p2 = Make(PROGRESS_CLASSW, PBS_SMOOTH, 10, 128, 260, 18, frame, 22);
  SendMessageW(p2, PBM_SETPOS, 30, 0);
  HWND p3 = Make(PROGRESS_CLASSW, PBS_VERTICAL | PBS_SMOOTH, 322, 10, 18, 150, frame, 23);
  SendMessageW(p3, PBM_SETPOS, 80, 0);

  // An up-down at the right edge of its buddy, showing a grouped number.
  Make(u"GalleryCommonLabel", 0, 10, 154, 100, 22, frame, 30);
  // UDS_AUTOBUDDY takes the sibling created just before, the label with id 30, as buddy.
  // UDS_ALIGNRIGHT moves the up-down to that label's right edge, so the 0,0 given here is not
  // where it ends. UDS_SETBUDDYINT writes the position into the label's text.
  HWND ud = Make(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 16, 22, frame,
                 31);
  // The 32-bit messages are needed because 100000 does not fit in the 16-bit halves that
  // UDM_SETRANGE uses.
  SendMessageW(ud, UDM_SETRANGE32, 0, 100000);
  SendMessageW(ud, UDM_SETPOS32, 0, 12345);

  // A tab control with the second tab selected.
  HWND tabs = Make(WC_TABCONTROLW, 0, 350, 10, 270, 150, frame, 40);
  const char16_t* names[] = {u"字幕", u"词汇表", u"设置"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW it;
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(names[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, LPARAM(&it));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);

  // A tree view of a course, with callback texts.
  HWND tree = Make(WC_TREEVIEWW, WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 10,
                   186, 240, 170, frame, 50);
  TVINSERTSTRUCTW ins;
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  // The mask asks for text and lParam. ins is reused below, so later items inherit the fields not
  // reassigned.
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = const_cast<LPWSTR>(u"英语入门课程");
  HTREEITEM course = HTREEITEM(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  HTREEITEM last = nullptr;
  for (LPARAM d = 1; d <= 5; ++d) {
    // Lessons 1 to 3 go under the course and 4 and 5 at the root. Their texts come from FrameProc
    // through LPSTR_TEXTCALLBACKW, and last ends as item 5.
    ins.hParent = d <= 3 ? course : TVI_ROOT;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.lParam = d;
    last = HTREEITEM(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  }
  // Both exercises hang under item 5 with literal texts. lParam still holds 5 from the loop, but
  // their texts are not callbacks, so FrameProc is not asked for them.
  ins.hParent = last;
  ins.item.pszText = const_cast<LPWSTR>(u"Exercise 1: greetings and introductions");
  SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&ins));
  ins.item.pszText = const_cast<LPWSTR>(u"Exercise 2: numbers");
  SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&ins));
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(course));
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(last));
  // The caret goes to the course's first child, lesson 1.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(course)));

  // A status bar with three parts and a size grip.
  HWND status = Make(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, 0, 0, 0, frame, 60);
  // Parts end at x 200 and x 400; -1 runs the last part to the right edge.
  int edges[] = {200, 400, -1};
  SendMessageW(status, SB_SETPARTS, 3, LPARAM(edges));
  SendMessageW(status, SB_SETTEXTW, 0, LPARAM(u"就绪"));
  // A leading tab centres the part's text.
  SendMessageW(status, SB_SETTEXTW, 1, LPARAM(u"\t00:42 / 01:35"));
  SendMessageW(status, SB_SETTEXTW, 2, LPARAM(u"第二课"));

  UpdateWindow(frame);
  PumpAll();
  // Each shot pumps first so pending paints are done, then writes the composed screen. A failed
  // write is counted and the page goes on.
  auto shot = [&](const char* name) {
    PumpAll();
    std::string path = outDir + "/" + name;
    if (!gdi::SavePngFile(win::ComposeScreen(), path)) {
      std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
      ++failures;
    } else {
      std::printf("wrote %s\n", path.c_str());
    }
  };
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "gallery: %s\n", what);
      ++failures;
    }
  };
  // Creation is checked only after every control is made. A missing control is counted, and the
  // page still runs.
  for (HWND c : {t1, t2, t3, p1, p2, p3, ud, tabs, tree, status}) check(c != nullptr, "a common control is missing");
  shot("gallery-7-common-controls.png");

  // Drag the first track bar's thumb to the right, page the vertical one,
  // pick the third tab, open the exercises branch and spin the number up.
  RECT th;
  SendMessageW(t1, TBM_GETTHUMBRECT, 0, LPARAM(&th));
  // The thumb is pressed at its centre and dragged 60 pixels right. The check asks only that the
  // position rise above its starting 40.
  DragBy(t1, (th.left + th.right) / 2, (th.top + th.bottom) / 2, 60);
  check(SendMessageW(t1, TBM_GETPOS, 0, 0) > 40, "dragging the thumb did not move it");
  SendMessageW(t3, TBM_GETTHUMBRECT, 0, LPARAM(&th));
  // A click 20 pixels below the thumb lands on the channel and pages the vertical bar down, so its
  // position must rise above 3.
  ClickAt(t3, (th.left + th.right) / 2, th.bottom + 20);
  check(SendMessageW(t3, TBM_GETPOS, 0, 0) > 3, "a click below the thumb did not page");
  RECT tr;
  SendMessageW(tabs, TCM_GETITEMRECT, 2, LPARAM(&tr));
  ClickAt(tabs, (tr.left + tr.right) / 2, (tr.top + tr.bottom) / 2);
  check(SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 2, "clicking the third tab did not select it");
  RECT ir{};
  HTREEITEM first = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(course)));
  HTREEITEM second = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(first)));
  *reinterpret_cast<HTREEITEM*>(&ir) = second;
  // TVM_GETITEMRECT reads the item handle from the start of the RECT it is given, which is why the
  // handle was written into ir. TRUE asks for the text rectangle only, so a click 4 pixels into it
  // lands on lesson 2's label.
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(&ir));
  ClickAt(tree, ir.left + 4, (ir.top + ir.bottom) / 2);
  check(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == second, "clicking a lesson did not select it");
  RECT ur;
  GetClientRect(ud, &ur);
  // y 3 lies in the up arrow at the top of the up-down; one step moves 12345 to 12346.
  ClickAt(ud, ur.right / 2, 3);
  check(SendMessageW(ud, UDM_GETPOS32, 0, 0) == 12346, "the up arrow did not step the number");
  // This value is changed only to show in the second picture; no check follows.
  SendMessageW(p2, PBM_SETPOS, 90, 0);
  shot("gallery-8-common-controls-after-input.png");
  DestroyWindow(frame);
  // Pumping after DestroyWindow lets the destruction messages be handled before the page returns.
  PumpAll();
  return failures;
}
