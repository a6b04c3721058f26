// Draws shapes, bitmaps, regions and Chinese text into a few windows (and a
// memory bitmap shown through one of them) and writes the screen as a PNG.
//   gdidemo [output.png]
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace {

// Negative heights follow the LOGFONT rule and ask for a character height in pixels. The face is
// copied up to LF_FACESIZE − 1 units.
HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfCharSet = GB2312_CHARSET;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// The right and bottom edges are exclusive, as in FillRect. The brush is deleted right after use.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// Shapes, pens, brushes, edges and frame controls.
void PaintShapes(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_SOLID, 3, RGB(200, 0, 0)),
                 CreatePen(PS_DOT, 1, RGB(0, 0, 160)), CreatePen(PS_DASH, 1, RGB(0, 120, 0))};
  HBRUSH brushes[] = {CreateSolidBrush(RGB(255, 220, 120)), CreateHatchBrush(HS_DIAGCROSS, RGB(0, 90, 200)),
                      CreateHatchBrush(HS_HORIZONTAL, RGB(180, 0, 120)), CreateSolidBrush(RGB(120, 200, 255))};
  // The original pen and brush are kept so they can be reselected before the created objects are
  // deleted at the end.
  HGDIOBJ oldPen = SelectObject(dc, pens[0]);
  HGDIOBJ oldBrush = SelectObject(dc, brushes[0]);
  Rectangle(dc, 10, 10, 90, 60);
  SelectObject(dc, pens[1]);
  SelectObject(dc, brushes[1]);
  Ellipse(dc, 100, 10, 190, 70);
  SelectObject(dc, pens[0]);
  SelectObject(dc, brushes[2]);
  RoundRect(dc, 200, 10, 290, 60, 20, 20);
  SelectObject(dc, brushes[3]);
  POINT star[5];
  for (int i = 0; i < 5; ++i) {
    // The five points are 144° apart, starting at the top, with radius 40 around (50, 120).
    // Traced: i=0 gives (50, 80) and i=1 gives (73, 152) after truncation, so joining them in
    // order draws a pentagram.
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star[i] = POINT{LONG(50 + 40 * std::cos(a)), LONG(120 + 40 * std::sin(a))};
  }
  // WINDING also fills the centre pentagon, which the alternate mode would leave empty.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  // Draws one line per pen, 12 pixels apart, at y 90, 102, 114 and 126.
  for (int i = 0; i < 4; ++i) {
    SelectObject(dc, pens[i]);
    MoveToEx(dc, 110, 90 + i * 12, nullptr);
    LineTo(dc, 280, 90 + i * 12);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HPEN p : pens) DeleteObject(p);
  for (HBRUSH b : brushes) DeleteObject(b);
  // Edges and frame controls in the classic look.
  RECT e{10, 170, 80, 200};
  DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  e = RECT{90, 170, 160, 200};
  DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  e = RECT{170, 170, 240, 200};
  DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
  RECT f{12, 212, 78, 236};
  DrawFrameControl(dc, &f, DFC_BUTTON, DFCS_BUTTONPUSH);
  // Inset 4 pixels inside the push-button frame drawn just above.
  RECT fr{16, 216, 74, 232};
  DrawFocusRect(dc, &fr);
  // x carries over between the two loops. Four 13×13 button glyphs sit 20 apart from 90, so the
  // scroll arrows start at 170, 18 apart.
  int x = 90;
  for (UINT st : {UINT(DFCS_BUTTONCHECK), UINT(DFCS_BUTTONCHECK | DFCS_CHECKED), UINT(DFCS_BUTTONRADIO),
                  UINT(DFCS_BUTTONRADIO | DFCS_CHECKED)}) {
    RECT c{x, 216, x + 13, 229};
    DrawFrameControl(dc, &c, DFC_BUTTON, st);
    x += 20;
  }
  for (UINT st : {UINT(DFCS_SCROLLUP), UINT(DFCS_SCROLLDOWN), UINT(DFCS_SCROLLLEFT), UINT(DFCS_SCROLLRIGHT | DFCS_INACTIVE)}) {
    RECT c{x, 214, x + 16, 230};
    DrawFrameControl(dc, &c, DFC_SCROLL, st);
    x += 18;
  }
}

// Chinese and mixed text through DrawText and TextOut.
void PaintText(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  // Negative heights ask for 22- and 14-pixel characters. The third font is both italic and
  // underlined.
  HFONT title = MakeFont(u"\u5B8B\u4F53", -22, FW_BOLD);
  HFONT body = MakeFont(u"Tahoma", -14);
  HFONT italic = MakeFont(u"Tahoma", -14, FW_NORMAL, true, true);
  HGDIOBJ old = SelectObject(dc, title);
  SetTextColor(dc, RGB(10, 36, 106));
  RECT r{10, 8, client.right - 10, 40};
  DrawTextW(dc, u"\u4E2D\u6587\u5B57\u5E55\u5B66\u4E60\u52A9\u624B", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SelectObject(dc, body);
  SetTextColor(dc, RGB(0, 0, 0));
  r = RECT{10, 46, client.right - 10, 140};
  // DT_WORDBREAK wraps the text within the 94-pixel-tall rectangle from 46 to 140.
  DrawTextW(dc,
            u"Watch English video courses with Chinese subtitles: \u89C2\u770B\u82F1\u6587\u89C6\u9891\u8BFE"
            u"\u7A0B\uFF0C\u9605\u8BFB\u4E2D\u6587\u5B57\u5E55\uFF0C\u9010\u53E5\u7FFB\u8BD1\u5E76\u6574\u7406"
            u"\u672F\u8BED\u8868\u3002",
            -1, &r, DT_WORDBREAK);
  // Menu-like captions with their mnemonics underlined.
  int mx = 10;
  // Each caption gets an 80-pixel slot. Without DT_NOPREFIX, & is not drawn and the character
  // after it is underlined.
  for (const char16_t* item : {u"\u6587\u4EF6(&F)", u"\u7F16\u8F91(&E)", u"&\u5E2E\u52A9"}) {
    RECT m{mx, 140, mx + 80, 160};
    DrawTextW(dc, item, -1, &m, DT_SINGLELINE);
    mx += 80;
  }
  SelectObject(dc, italic);
  SetTextColor(dc, RGB(150, 0, 0));
  RECT el{10, 164, 200, 184};
  // The text is cut to the 190-pixel width and ends with an ellipsis.
  DrawTextW(dc, u"\u8FD9\u4E00\u884C\u592A\u957F\uFF0C\u5C3E\u90E8\u7528\u7701\u7565\u53F7\u7ED3\u675F of the line", -1,
            &el, DT_SINGLELINE | DT_END_ELLIPSIS);
  SelectObject(dc, body);
  // Opaque mode fills a yellow background behind the glyphs, unlike the transparent text drawn
  // above.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 160));
  SetTextColor(dc, RGB(0, 100, 0));
  // The count is in UTF-16 units: 8 for "TextOut " plus 6 escapes gives 14, the whole string.
  TextOutW(dc, 10, 190, u"TextOut \u80CC\u666F\u4E0D\u900F\u660E", 14);
  // The original font is selected back first so none of the three created fonts is still selected
  // when deleted.
  SelectObject(dc, old);
  for (HFONT f : {title, body, italic}) DeleteObject(f);
}

// Bitmaps: a DIB gradient stretched and mirrored, a sprite through a mask and
// through a key colour, an icon and built-in bitmaps.
void PaintBitmaps(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 32;
  // A negative height makes the rows top-down, so px[y * 32 + x] is row y counted from the top.
  bi.bmiHeader.biHeight = -32;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP grad = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) px[y * 32 + x] = (uint32_t(x * 8) << 16) | (uint32_t(y * 8) << 8) | 0x60;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, grad);
  // An arrow drawn into the bitmap shows which way it faces.
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HGDIOBJ ob = SelectObject(mem, white);
  POINT arrow[] = {{4, 12}, {18, 12}, {18, 6}, {28, 16}, {18, 26}, {18, 20}, {4, 20}};
  Polygon(mem, arrow, 7);
  SelectObject(mem, ob);
  BitBlt(dc, 10, 10, 32, 32, mem, 0, 0, SRCCOPY);
  SetStretchBltMode(dc, COLORONCOLOR);
  // Doubles the 32×32 bitmap to 64×64. COLORONCOLOR drops or repeats pixels instead of blending
  // them.
  StretchBlt(dc, 50, 10, 64, 64, mem, 0, 0, 32, 32, SRCCOPY);
  // A negative width starting at 185 covers 122–185 with the columns reversed. The next call does
  // the same vertically over 10–73.
  StretchBlt(dc, 122 + 63, 10, -64, 64, mem, 0, 0, 32, 32, SRCCOPY);  // mirrored
  StretchBlt(dc, 194, 10 + 63, 64, -64, mem, 0, 0, 32, 32, SRCCOPY);  // flipped
  // A sprite on magenta, drawn with TransparentBlt and with a mask.
  Fill(mem, 0, 0, 32, 32, RGB(255, 0, 255));
  HBRUSH ball = CreateSolidBrush(RGB(255, 140, 0));
  ob = SelectObject(mem, ball);
  HGDIOBJ op = SelectObject(mem, GetStockObject(NULL_PEN));
  Ellipse(mem, 2, 2, 30, 30);
  SelectObject(mem, op);
  SelectObject(mem, ob);
  DeleteObject(ball);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  RECT back{10, 90, 130, 140};
  FillRect(dc, &back, hatch);
  DeleteObject(hatch);
  // Magenta pixels are skipped. The second call also stretches the 32×32 sprite to 64×40.
  TransparentBlt(dc, 14, 98, 32, 32, mem, 0, 0, 32, 32, RGB(255, 0, 255));
  TransparentBlt(dc, 54, 94, 64, 40, mem, 0, 0, 32, 32, RGB(255, 0, 255));
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(dc);
  HGDIOBJ om = SelectObject(mdc, mask);
  // In a colour-to-monochrome BitBlt, the source background colour decides which pixels become 1,
  // so this must be set before the copy.
  SetBkColor(mem, RGB(255, 0, 255));
  BitBlt(mdc, 0, 0, 32, 32, mem, 0, 0, SRCCOPY);  // key colour -> 1
  RECT back2{140, 90, 260, 140};
  FillRect(dc, &back2, GetSysColorBrush(COLOR_HIGHLIGHT));
  // Mask bits of 1, the magenta pixels, take the first code of MAKEROP4. Bits of 0 take SRCCOPY,
  // so the ball itself is copied.
  MaskBlt(dc, 150, 98, 32, 32, mem, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
  // An icon made of the same pieces: black where the mask lets the background through.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (GetPixel(mem, x, y) == RGB(255, 0, 255)) SetPixel(mem, x, y, RGB(0, 0, 0));
  ICONINFO ii;
  ii.hbmMask = mask;
  ii.hbmColor = grad;
  HICON icon = CreateIconIndirect(&ii);
  DrawIconEx(dc, 200, 98, icon, 32, 32, 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
  SelectObject(mdc, om);
  DeleteDC(mdc);
  DeleteObject(mask);
  // Built-in bitmaps.
  int x = 10;
  // Each bitmap is drawn at its own size, 22 pixels apart from x=10. The text and background
  // colours set in the loop are used when a monochrome bitmap is blitted to colour.
  for (int id : {OBM_UPARROW, OBM_DNARROW, OBM_LFARROW, OBM_RGARROW, OBM_COMBO, OBM_CHECK, OBM_MNARROW, OBM_CLOSE}) {
    HBITMAP b = LoadBitmapW(nullptr, reinterpret_cast<LPCWSTR>(uintptr_t(id)));
    BITMAP info;
    GetObject(b, sizeof info, &info);
    SelectObject(mem, b);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, x, 150, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    // grad is reselected so that b is not selected in mem when it is deleted.
    SelectObject(mem, grad);
    DeleteObject(b);
    x += 22;
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(grad);
}

// Regions: combined regions filled and framed.
void PaintRegions(HDC dc, const RECT& client) {
  HBRUSH bg = CreateSolidBrush(RGB(40, 40, 60));
  FillRect(dc, &client, bg);
  DeleteObject(bg);
  HRGN a = CreateEllipticRgn(10, 10, 110, 110);
  HRGN b = CreateRectRgn(60, 40, 160, 80);
  // An empty region used as the destination, since CombineRgn writes into an existing region.
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  // XOR keeps only the parts of the circle and the bar that do not overlap.
  CombineRgn(x, a, b, RGN_XOR);
  HBRUSH fill = CreateSolidBrush(RGB(120, 220, 120));
  FillRgn(dc, x, fill);
  HBRUSH frame = CreateSolidBrush(RGB(255, 255, 255));
  FrameRgn(dc, x, frame, 1, 1);
  HRGN rr = CreateRoundRectRgn(120, 90, 200, 150, 24, 24);
  HBRUSH pink = CreateSolidBrush(RGB(255, 120, 160));
  FillRgn(dc, rr, pink);
  // Clip drawing to the round rectangle and draw stripes through it.
  SelectClipRgn(dc, rr);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(60, 0, 120));
  HGDIOBJ op = SelectObject(dc, pen);
  for (int i = 0; i < 10; ++i) {
    // The lines run from y 160 to 80, past rr's edges; the clip keeps only the part inside it.
    MoveToEx(dc, 110 + i * 12, 160, nullptr);
    LineTo(dc, 150 + i * 12, 80);
  }
  SelectObject(dc, op);
  // The clip and the pen are undone before the loop deletes every object.
  SelectClipRgn(dc, nullptr);
  for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(x), HGDIOBJ(rr), HGDIOBJ(fill), HGDIOBJ(frame), HGDIOBJ(pink),
                    HGDIOBJ(pen)})
    DeleteObject(o);
}

LRESULT DemoProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT client;
    GetClientRect(h, &client);
    // A missing property reads as 0, so the default branch paints regions for kind 4 and for any
    // window without the property.
    auto kind = reinterpret_cast<intptr_t>(GetPropW(h, u"demo"));
    switch (kind) {
      case 1: PaintShapes(dc, client); break;
      case 2: PaintText(dc, client); break;
      case 3: PaintBitmaps(dc, client); break;
      default: PaintRegions(dc, client); break;
    }
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// The property is set before ShowWindow, so DemoProc can read the kind when the window paints.
HWND Open(int kind, const char16_t* title, DWORD style, int x, int y, int w, int h) {
  HWND wnd = CreateWindowExW(0, u"GdiDemo", title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  SetPropW(wnd, u"demo", reinterpret_cast<HANDLE>(intptr_t(kind)));
  ShowWindow(wnd, SW_SHOW);
  return wnd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "gdidemo.png";
  // All five windows placed below fall inside this 960×600 screen.
  win::SetScreenSize(960, 600);
  WNDCLASSW wc;
  // No background brush is set; every painter fills its whole client area itself.
  wc.lpfnWndProc = win::ProcFromFunctionW(DemoProc);
  wc.lpszClassName = u"GdiDemo";
  RegisterClassW(&wc);
  Open(1, u"\u56FE\u5F62 Shapes", WS_OVERLAPPEDWINDOW, 20, 20, 310, 290);
  Open(2, u"\u6587\u5B57 Text", WS_OVERLAPPEDWINDOW, 345, 20, 420, 260);
  Open(3, u"\u4F4D\u56FE Bitmaps", WS_OVERLAPPEDWINDOW, 20, 320, 290, 220);
  // A window shaped by an elliptic-and-rectangle region.
  HWND shaped = Open(4, u"\u533A\u57DF", WS_POPUP, 345, 300, 220, 170);
  // The 160-wide ellipse joined with the rectangle from 100 to 220 reaches the window's full
  // 220-pixel width.
  HRGN a = CreateEllipticRgn(0, 0, 160, 170);
  HRGN b = CreateRectRgn(100, 30, 220, 140);
  CombineRgn(a, a, b, RGN_OR);
  DeleteObject(b);
  SetWindowRgn(shaped, a, TRUE);  // the window owns the region now
  // A memory bitmap with Chinese text, shown in a window of its own.
  Open(4, u"\u533A\u57DF Regions", WS_OVERLAPPEDWINDOW, 600, 300, 240, 200);
  MSG msg;
  // A single pass over the queue delivers the pending paints before the screenshot, without
  // waiting for more messages.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!display::SaveScreenshot(out)) {
    std::fprintf(stderr, "gdidemo: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
