// Message boxes: a "#32770" dialog with an icon, the message and the buttons
// of the MB_* type, with the button texts of a Chinese system. The result is
// the id of the button pressed.
#include <algorithm>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/dialogs.h"

namespace ctl {
namespace {

// Control id of the owner-drawn icon static; MessageBoxProc paints the icon only for a WM_DRAWITEM
// carrying this id.
constexpr int kIconId = 0x14;
constexpr int kTextId = 0xFFFF;
// Layout in dialog client pixels: button size, the gap between buttons, the margin around
// everything and the side of the square icon.
constexpr int kButtonW = 75, kButtonH = 23, kGap = 6, kMargin = 12, kIconSize = 32;

// The "&" in a caption marks its mnemonic letter; an id not listed here gets an empty caption.
const char16_t* ButtonText(int id) {
  switch (id) {
    case IDOK: return u"确定";
    case IDCANCEL: return u"取消";
    case IDABORT: return u"中止(&A)";
    case IDRETRY: return u"重试(&R)";
    case IDIGNORE: return u"忽略(&I)";
    case IDYES: return u"是(&Y)";
    case IDNO: return u"否(&N)";
    case IDCLOSE: return u"关闭(&C)";
    case IDHELP: return u"帮助";
    case IDTRYAGAIN: return u"重试(&T)";
    case IDCONTINUE: return u"继续(&C)";
    default: return u"";
  }
}

// The order of the ids is the left-to-right order of the buttons and the index MB_DEFBUTTONn
// picks; an unknown type gives a single OK, and MB_HELP adds Help last, e.g. MB_YESNO|MB_HELP
// gives Yes, No, Help.
std::vector<int> Buttons(UINT type) {
  std::vector<int> b;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: b = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: b = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: b = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: b = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: b = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: b = {IDOK}; break;
  }
  if (type & MB_HELP) b.push_back(IDHELP);
  return b;
}

// Draws the icon of the box: a red disc with a cross, a blue disc with a
// question mark or an "i", a yellow triangle with "!".
void DrawBoxIcon(HDC dc, RECT r, UINT icon) {
  // The pen, the brush and later the font are each selected into dc and the old object is put back
  // before deletion, so only the background mode and text color of the caller's DC are left
  // changed.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  COLORREF fill = RGB(255, 255, 255);
  const char16_t* glyph = u"";
  bool triangle = false;
  // icon is type & MB_ICONMASK; any other value draws a white disc with no glyph.
  switch (icon) {
    case MB_ICONHAND: fill = RGB(220, 30, 30); glyph = u"×"; break;
    case MB_ICONQUESTION: fill = RGB(40, 90, 220); glyph = u"?"; break;
    case MB_ICONEXCLAMATION: fill = RGB(250, 210, 40); glyph = u"!"; triangle = true; break;
    case MB_ICONASTERISK: fill = RGB(40, 90, 220); glyph = u"i"; break;
    default: break;
  }
  HBRUSH br = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, br);
  if (triangle) {
    POINT pts[3] = {{(r.left + r.right) / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left + 1, r.bottom - 2}};
    Polygon(dc, pts, 3);
  } else {
    Ellipse(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
  SelectObject(dc, oldBrush);
  DeleteObject(br);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  LOGFONTW lf;
  // A negative height asks GDI for a character height of 20 pixels rather than a cell height.
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, triangle ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT tr = r;
  // Moving the top edge down by 6 centers the "!" in the lower, wider part of the triangle.
  if (triangle) tr.top += 6;
  DrawTextW(dc, glyph, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  DeleteObject(f);
}

struct BoxData {
  UINT type = 0;
  std::vector<int> buttons;
};

// The BoxData pointer arrives only with WM_INITDIALOG, so it is kept in a window property for the
// later messages and removed in WM_NCDESTROY; it points at the BoxData local to ShowMessageBox.
INT_PTR MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* data = reinterpret_cast<BoxData*>(lParam);
      SetPropW(hwnd, u"TessMessageBox", data);
      // The MB_DEFMASK bits shifted down by 8 give a button index, e.g. MB_DEFBUTTON2 gives 1; an
      // index past the last button falls back to the first.
      size_t def = (data->type & MB_DEFMASK) >> 8;
      if (def >= data->buttons.size()) def = 0;
      HWND b = GetDlgItem(hwnd, data->buttons[def]);
      SendMessageW(hwnd, DM_SETDEFID, WPARAM(data->buttons[def]), 0);
      if (b) SetFocus(b);
      // FALSE tells the dialog manager that focus was already set here, so it doesn't move focus
      // itself.
      return FALSE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      auto* data = static_cast<BoxData*>(GetPropW(hwnd, u"TessMessageBox"));
      if (!data) return FALSE;
      bool known = std::find(data->buttons.begin(), data->buttons.end(), id) != data->buttons.end();
      if (id == IDCANCEL && !known) {
        // Escape and the close box answer Cancel only when the box has it;
        // a box with a single OK button answers OK.
        if (data->buttons.size() == 1 && data->buttons[0] == IDOK) {
          EndDialog(hwnd, IDOK);
        }
        // A box without Cancel and with more than an OK button, such as Yes/No, swallows Escape
        // and the close box and stays open.
        return TRUE;
      }
      // Help never closes the box, and an id that is not one of the buttons is ignored.
      if (known && id != IDHELP) EndDialog(hwnd, id);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      auto* data = static_cast<BoxData*>(GetPropW(hwnd, u"TessMessageBox"));
      if (dis && data && dis->CtlID == UINT(kIconId)) {
        DrawBoxIcon(dis->hDC, dis->rcItem, data->type & MB_ICONMASK);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      RemovePropW(hwnd, u"TessMessageBox");
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Returns the id of the button pressed, or 0 when the dialog could not be created or RunModal
// returned a negative value.
int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  BoxData data;
  data.type = type;
  data.buttons = Buttons(type);
  MeasureDC m(ControlFont(nullptr));
  RECT tr{0, 0, 420, 1000};
  // DT_CALCRECT only measures: tr becomes the size of the text wrapped at 420 pixels, and the text
  // static later gets exactly that height.
  DrawTextW(m.dc(), text.c_str(), int(text.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  bool icon = (type & MB_ICONMASK) != 0;
  int textX = kMargin + (icon ? kIconSize + kMargin : 0);
  // A floor of 40 plus 4 pixels of slack: a 100-pixel text gives 104, an empty one 44.
  int textW = std::max<int>(tr.right - tr.left, 40) + 4;
  int textH = std::max<int>(tr.bottom - tr.top, icon ? kIconSize : 0);
  // E.g. three buttons take 3*75 + 2*6 = 237 pixels.
  int buttonsW = int(data.buttons.size()) * kButtonW + int(data.buttons.size() - 1) * kGap;
  // The wider of the text row and the button row: with an icon textX is 12+32+12 = 56, so 104
  // pixels of text need 172, while three buttons need 237+24 = 261, and 261 wins.
  int width = std::max(textX + textW + kMargin, buttonsW + 2 * kMargin);
  // Wide enough for the whole caption beside the system-menu icon and the
  // close box.
  {
    NONCLIENTMETRICSW ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
      HFONT captionFont = CreateFontIndirectW(&ncm.lfCaptionFont);
      RECT cr{0, 0, 0, 0};
      {
        MeasureDC cm(captionFont);
        DrawTextW(cm.dc(), caption.c_str(), int(caption.size()), &cr, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      }
      // Caption text width plus one caption height for the system-menu icon, the close-box width
      // and 16 pixels; only this caption demand is capped at the screen width minus 40.
      const int needed = int(cr.right - cr.left) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXSIZE) + 16;
      width = std::max(width, std::min(needed, GetSystemMetrics(SM_CXSCREEN) - 40));
      DeleteObject(captionFont);
    }
  }
  // Margins above the text, between text and buttons, and below the buttons.
  int height = kMargin + textH + kMargin + kButtonH + kMargin;

  DialogTemplate tpl;
  tpl.title = caption;
  tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  tpl.exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  tpl.clientWidth = width;
  tpl.clientHeight = height;
  if (icon) {
    DialogItem it;
    it.className = u"Static";
    it.style = WS_VISIBLE | SS_OWNERDRAW;
    it.rect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    it.id = kIconId;
    tpl.items.push_back(it);
  }
  {
    DialogItem it;
    it.className = u"Static";
    it.text = text;
    it.style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    // When the text is no taller than the icon it is centered beside it: one 16-pixel line gives
    // top = 12 + (32-16)/2 = 20.
    int top = kMargin + (icon && textH == kIconSize ? (kIconSize - (tr.bottom - tr.top)) / 2 : 0);
    it.rect = RECT{textX, top, textX + textW, top + (tr.bottom - tr.top)};
    it.id = kTextId;
    tpl.items.push_back(it);
  }
  // The button row is centered and sits one margin above the bottom edge.
  int bx = (width - buttonsW) / 2, by = height - kMargin - kButtonH;
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= data.buttons.size()) def = 0;
  for (size_t i = 0; i < data.buttons.size(); ++i) {
    DialogItem it;
    it.className = u"Button";
    it.text = ButtonText(data.buttons[i]);
    // Only the first button carries WS_GROUP, making the row one group; the button at the index
    // chosen by MB_DEFMASK is the default push button.
    it.style = WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    it.rect = RECT{bx, by, bx + kButtonW, by + kButtonH};
    it.id = data.buttons[i];
    tpl.items.push_back(it);
    bx += kButtonW + kGap;
  }
  // The address of the local BoxData is the init parameter that MessageBoxProc stores in its
  // property.
  HWND dlg = CreateDialogFromTemplate(tpl, owner, &MessageBoxProc, LPARAM(&data));
  if (!dlg) return 0;
  ModalDialog info;
  info.kind = DialogKind::MessageBox;
  info.title = caption;
  info.text = text;
  info.type = type;
  INT_PTR r = RunModal(dlg, owner, info);
  return r < 0 ? 0 : int(r);
}

}  // namespace ctl

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A null text becomes an empty message and a null caption a fixed default caption.
  return ctl::ShowMessageBox(owner, text ? std::u16string(text) : std::u16string(),
                             caption ? std::u16string(caption) : std::u16string(u"错误"), type);
}
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ctl::ShowMessageBox(owner, text ? rtl::AnsiToWide(text) : std::u16string(),
                             caption ? rtl::AnsiToWide(caption) : std::u16string(u"错误"), type);
}
// The language argument is ignored.
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
  return MessageBoxW(owner, text, caption, type);
}
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBoxA(owner, text, caption, type);
}
