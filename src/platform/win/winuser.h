// Constants and structures of the window system with the platform's names and
// numeric values.
#pragma once

#include "platform/rtl/windef.h"

// Window messages.
constexpr UINT WM_NULL = 0x0000;
// Each message number below is compared with MSG::message or the second argument of a window
// procedure; the numbers are fixed by the platform, so changing any of them breaks dispatch
// against the system.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
// WM_QUIT is not meant for a window procedure: GetMessage returns zero when it retrieves it, which
// is how a message loop knows to end.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
// Asks a window whether the WM_NOTIFY structures it receives should use ANSI or Unicode strings.
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
// The wParam of WM_SETICON and WM_GETICON is one of the ICON_ values that follow, and lParam
// carries the icon handle for WM_SETICON.
constexpr UINT WM_SETICON = 0x0080;
// Which icon WM_SETICON and WM_GETICON mean.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
// ICON_SMALL2 is only meaningful to WM_GETICON: if no small icon was set, it yields a small icon
// the system derives from the big one.
constexpr WPARAM ICON_SMALL2 = 2;
// WM_NCCREATE arrives before WM_CREATE with the same CREATESTRUCT in lParam; returning FALSE from
// it aborts creation of the window.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// WM_KEYFIRST and WM_KEYLAST bound an inclusive range (0x0100 to 0x0109) used as a min/max filter
// for GetMessage and PeekMessage, and for "is this a keyboard message" tests.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_UNICHAR = 0x0109;
constexpr UINT WM_KEYLAST = 0x0109;
// WM_IME_CHAR (0x0286) lies outside the WM_KEYFIRST..WM_KEYLAST range, so a range filter on
// keyboard messages does not pick it up.
constexpr UINT WM_IME_CHAR = 0x0286;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// WM_MOUSEFIRST through WM_MOUSELAST is the inclusive range of client-area mouse messages, 0x0200
// to 0x020A, so the wheel message is included; the WM_NC mouse messages above are outside it.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
// Private message numbers: WM_USER and up are also used by control classes for their own messages,
// so messages private to the application are safer at WM_APP (0x8000) and above.
constexpr UINT WM_APP = 0x8000;
constexpr UINT WM_USER = 0x0400;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_POPUP is the top bit; stored in a signed 32-bit LONG, such as CREATESTRUCT::style or a
// GWL_STYLE value, it makes the value negative.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_CAPTION is two bits, WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000 = 0x00C00000); test for
// a caption with (style & WS_CAPTION) == WS_CAPTION, since a nonzero test also matches a plain
// border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX share their bits with WS_GROUP and WS_TABSTOP; which meaning
// applies depends on whether the window is a dialog control or a captioned top-level window.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Combined value: 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000 = 0x00CF0000;
// WS_OVERLAPPED adds nothing because it is zero.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Combined value: 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000; without WS_CAPTION the system
// menu bit has no caption to show it in.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles live in a separate DWORD (GWL_EXSTYLE, CREATESTRUCT::dwExStyle), so their bits
// may coincide with ordinary style bits without meaning the same thing.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;
// CS_DROPSHADOW is the only class style here above the low 16 bits.
constexpr UINT CS_DROPSHADOW = 0x00020000;

// Get/SetWindowLong(Ptr) and Get/SetClassLong(Ptr) indexes.
constexpr int GWL_WNDPROC = -4;
// Negative indexes select predefined slots; zero and positive indexes are byte offsets into the
// cbWndExtra (or cbClsExtra) area. The GWL_ and GWLP_ names with equal values are aliases for
// 32-bit and pointer-sized access.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;
// DWLP_MSGRESULT is the offset zero in a dialog's extra window bytes, where a dialog procedure
// stores the result it wants returned for a message.
constexpr int DWLP_MSGRESULT = 0;
constexpr int GCL_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HICONSM = -34;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
// GCW_ATOM reads the atom the class was registered under, which can stand in for the class name
// string.
constexpr int GCW_ATOM = -32;

// CreateWindowEx.
constexpr int CW_USEDEFAULT = int(0x80000000);
// HWND_DESKTOP and HWND_TOP are both null; which is meant depends on the parameter they are passed
// in. The small negative values are sentinels for a SetWindowPos insert-after argument, and
// HWND_MESSAGE as a parent makes a message-only window.
#define HWND_DESKTOP (HWND(nullptr))
#define HWND_TOP (HWND(nullptr))
#define HWND_BOTTOM (HWND(intptr_t(1)))
#define HWND_TOPMOST (HWND(intptr_t(-1)))
#define HWND_NOTOPMOST (HWND(intptr_t(-2)))
#define HWND_MESSAGE (HWND(intptr_t(-3)))
#define HWND_BROADCAST (HWND(intptr_t(0xFFFF)))

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
// SWP_DRAWFRAME and SWP_NOREPOSITION (below) are aliases of other flags, not separate bits.
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Set by the system in the WINDOWPOS it reports.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
constexpr UINT SWP_STATECHANGED = 0x8000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
// ShowWindow commands are plain numbers, not bits, so they are compared for equality, never
// masked; SW_NORMAL and SW_MAXIMIZE are aliases.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;
// WM_SHOWWINDOW lParam.
constexpr int SW_PARENTCLOSING = 1;
// These WM_SHOWWINDOW reasons reuse the numbers 1 to 4 of the show commands above; they are only
// meaningful in that message's lParam.
constexpr int SW_OTHERZOOM = 2;
constexpr int SW_PARENTOPENING = 3;
constexpr int SW_OTHERUNZOOM = 4;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
// WM_SIZE also carries the new client width in the low word and height in the high word of lParam.
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_ACTIVATE wParam.
constexpr WORD WA_INACTIVE = 0;
// WA_ values are in the low word of WM_ACTIVATE's wParam; a nonzero high word means the window is
// minimized.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE results.
constexpr LRESULT MA_ACTIVATE = 1;
// The ANDEAT results activate or not as named and also discard the mouse click that caused the
// message.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_NCHITTEST results.
constexpr LRESULT HTERROR = -2;
// Negative hit-test results: HTTRANSPARENT makes the hit test go on to the window underneath in
// the same thread.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTGROWBOX = 4;
constexpr LRESULT HTSIZE = HTGROWBOX;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTREDUCE = HTMINBUTTON;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTZOOM = HTMAXBUTTON;
// The sizing borders HTLEFT through HTBOTTOMRIGHT are contiguous (10 to 17), so HTLEFT <= ht && ht
// <= HTBOTTOMRIGHT tests for any sizing edge or corner; 19 is not defined here.
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;
constexpr LRESULT HTHELP = 21;

// WM_NCCALCSIZE results.
constexpr LRESULT WVR_ALIGNTOP = 0x0010;
// WVR_ bits are returned from WM_NCCALCSIZE only when its wParam is TRUE; they say how the old
// client area content is kept when the window changes size.
constexpr LRESULT WVR_ALIGNLEFT = 0x0020;
constexpr LRESULT WVR_ALIGNBOTTOM = 0x0040;
constexpr LRESULT WVR_ALIGNRIGHT = 0x0080;
constexpr LRESULT WVR_HREDRAW = 0x0100;
constexpr LRESULT WVR_VREDRAW = 0x0200;
constexpr LRESULT WVR_REDRAW = WVR_HREDRAW | WVR_VREDRAW;
// WVR_VALIDRECTS tells the system that rgrc[1] and rgrc[2] of NCCALCSIZE_PARAMS hold the
// destination and source rectangles to preserve.
constexpr LRESULT WVR_VALIDRECTS = 0x0400;

// WM_SYSCOMMAND.
constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so compare (wParam & 0xFFF0)
// with these values; e.g. 0xF012 masks to 0xF010, SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_DEFAULT = 0xF160;
constexpr WPARAM SC_CONTEXTHELP = 0xF180;
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// WM_PARENTNOTIFY, WM_PRINT.
constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;
// PRF_ bits form the lParam of WM_PRINT and WM_PRINTCLIENT and may be combined.
constexpr LPARAM PRF_NONCLIENT = 0x0002;
constexpr LPARAM PRF_CLIENT = 0x0004;
constexpr LPARAM PRF_ERASEBKGND = 0x0008;
constexpr LPARAM PRF_CHILDREN = 0x0010;
constexpr LPARAM PRF_OWNED = 0x0020;

// Key state bits in mouse wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
// MK_ bits report which buttons and modifier keys were down when a mouse message was generated, in
// the low word of wParam.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch is WHEEL_DELTA; finer wheels send smaller amounts, so scrolling code should
// accumulate deltas rather than count messages.
constexpr int WHEEL_DELTA = 120;
// The high word is cast to short to make it signed: a wParam of 0xFF880000 gives HIWORD 0xFF88,
// read as -120, one notch toward the user.
inline short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return short(HIWORD(w)); }

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
// PM_REMOVE takes the message off the queue; without it PeekMessage only looks, and the same
// message is seen again on the next call.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
// GW_ values are relationship selectors for GetWindow, not bits; GW_HWNDFIRST to GW_HWNDPREV walk
// siblings in z-order.
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;
// GetAncestor.
constexpr UINT GA_PARENT = 1;
// GA_PARENT is the real parent, not the owner; GA_ROOTOWNER also follows the owner chain after the
// parent chain.
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0x0000;
// CWP_ flags are bits and may be combined; CWP_ALL is zero, so it skips no child.
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// Hooks.
constexpr int WH_MSGFILTER = -1;
// Hook type numbers for SetWindowsHookEx; WH_MSGFILTER is negative, the rest here are not.
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_MOUSE = 7;
constexpr int WH_CALLWNDPROCRET = 12;
// A hook procedure that receives a negative code must pass it on without processing; HC_ACTION is
// the ordinary code for most hook types.
constexpr int HC_ACTION = 0;
// HCBT_ codes are the code argument of a WH_CBT hook and say what the wParam and lParam hold, e.g.
// HCBT_CREATEWND pairs with CBT_CREATEWND and HCBT_ACTIVATE with CBTACTIVATESTRUCT.
constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;
// MSGF_ codes arrive as the code of a WH_MSGFILTER hook and name the modal loop that is filtering
// the message.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;
constexpr int MSGF_MENU = 2;
constexpr int MSGF_SCROLLBAR = 5;
constexpr int MSGF_NEXTWINDOW = 6;
// Codes from MSGF_USER up are free for the program's own modal loops.
constexpr int MSGF_USER = 4096;

// TrackMouseEvent.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
// TME_QUERY and TME_CANCEL are in the top bits; with TME_CANCEL, the other flags name which
// tracking requests to end.
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
// HOVER_DEFAULT, all bits set, asks for the system hover time instead of a given number of
// milliseconds.
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// Virtual keys.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// VK_MENU is the Alt key; VK_LMENU and VK_RMENU below are its left and right sides.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
// Keys 0 to 9 and A to Z have no names here; their virtual-key codes are the ASCII codes '0'..'9'
// (0x30..0x39) and uppercase 'A'..'Z' (0x41..0x5A).
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// The numeric keypad digits follow VK_NUMPAD0 in order: VK_NUMPAD0 + 7 = 0x67 is the keypad 7.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// Function keys are contiguous from VK_F1: VK_F1 + 11 = 0x7B is VK_F12, and the unnamed VK_F7 is
// VK_F1 + 6 = 0x76.
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// The left and right codes are returned by GetKeyState and GetAsyncKeyState; keyboard messages
// report only the generic VK_SHIFT, VK_CONTROL or VK_MENU.
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
// The VK_OEM_ keys are named by position; the character each produces depends on the keyboard
// layout.
constexpr UINT VK_OEM_1 = 0xBA;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;
constexpr UINT VK_OEM_3 = 0xC0;
constexpr UINT VK_OEM_4 = 0xDB;
constexpr UINT VK_OEM_5 = 0xDC;
constexpr UINT VK_OEM_6 = 0xDD;
constexpr UINT VK_OEM_7 = 0xDE;
constexpr UINT VK_OEM_8 = 0xDF;

// MapVirtualKey.
constexpr UINT MAPVK_VK_TO_VSC = 0;
// MAPVK_ values select the translation MapVirtualKey performs; they are not bits.
// MAPVK_VSC_TO_VK_EX tells left and right keys apart.
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
constexpr UINT MAPVK_VSC_TO_VK_EX = 3;

// mouse_event / keybd_event flags.
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
constexpr DWORD MOUSEEVENTF_WHEEL = 0x0800;
// With MOUSEEVENTF_ABSOLUTE the coordinates are normalized to 0..65535 across the screen instead
// of being a relative movement in pixels.
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
// KEYEVENTF_ bits are for keybd_event; without KEYEVENTF_KEYUP the event is a key press.
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

// System metrics.
constexpr int SM_CXSCREEN = 0;
// SM_CX values are widths and SM_CY values are heights, in pixels; the codes are indexes for
// GetSystemMetrics, not bits.
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
// SM_CXFIXEDFRAME and SM_CYFIXEDFRAME are the same indexes as the DLGFRAME names above, as the
// SIZEFRAME names below are the same as the FRAME names.
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_DBCSENABLED = 42;
// Right-to-left scripts: the system code page is Hebrew (1255) or Arabic (1256).
constexpr int SM_MIDEASTENABLED = 74;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_IMMENABLED = 82;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;
// SM_REMOTESESSION stands apart from the sequence at 0x1000; it is nonzero when the program runs
// in a remote session.
constexpr int SM_REMOTESESSION = 0x1000;

// SystemParametersInfo.
constexpr UINT SPI_GETBORDER = 0x0005;
// SPI_ values are actions for SystemParametersInfo; the kind of data passed through its pointer
// argument depends on the action.
constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETNONCLIENTMETRICS fills a structure whose size field the caller must set before the call.
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETHIGHCONTRAST = 0x0042;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
// In the 0x10xx range each setter is its getter plus one: SPI_GETKEYBOARDCUES is 0x100A and
// SPI_SETKEYBOARDCUES is 0x100B.
constexpr UINT SPI_SETKEYBOARDCUES = 0x100B;
constexpr UINT SPI_GETMENUFADE = 0x1012;
constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
constexpr UINT SPI_GETUIEFFECTS = 0x103E;

// WM_SETREDRAW and RedrawWindow.
constexpr UINT RDW_INVALIDATE = 0x0001;
// RDW_ bits come in opposing pairs (INVALIDATE/VALIDATE, ERASE/NOERASE,
// INTERNALPAINT/NOINTERNALPAINT, ALLCHILDREN/NOCHILDREN, FRAME/NOFRAME); a request should set at
// most one of each pair.
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// GetDCEx.
constexpr DWORD DCX_WINDOW = 0x00000001;
// DCX_WINDOW gives a device context for the whole window rectangle, not only the client area;
// DCX_EXCLUDERGN and DCX_INTERSECTRGN take the region passed to GetDCEx.
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_USESTYLE = 0x00010000;  // the window's own clipping styles (always in force here)
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

// Window placement.
constexpr UINT WPF_SETMINPOSITION = 0x0001;
// WPF_ bits go in WINDOWPLACEMENT::flags.
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// Error codes: platform/rtl/windef.h.

// Locale.
constexpr DWORD LANG_CHINESE_SIMPLIFIED_LCID = 0x0804;

// ---------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------
struct WndProcToken;
// A window procedure: an opaque token bound to a callable and tagged ANSI or
// Unicode. Tokens compare by identity.
typedef WndProcToken* WNDPROC;
// Signature of a plain window procedure: the window, the message number, and two parameters whose
// meaning depends on the message; the result is message-specific.
typedef LRESULT (*WNDPROCFN)(HWND, UINT, WPARAM, LPARAM);
// A hook procedure gets a hook-specific code and parameters; codes below zero are to be passed on
// unprocessed.
typedef LRESULT (*HOOKPROC)(int code, WPARAM, LPARAM);
// A timer callback gets the window, the WM_TIMER message number, the timer identifier and the
// system time in milliseconds.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Enumeration callback: returning FALSE stops the enumeration, TRUE goes on to the next window.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

// A queued message as retrieved by GetMessage or PeekMessage.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // time is the system time in milliseconds when the message was posted, and pt is the cursor
  // position in screen coordinates at that moment.
  DWORD time = 0;
  POINT pt;
};
typedef MSG* LPMSG;

// Class registration data; the A and W forms differ only in the character type of the two strings.
struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  // cbClsExtra and cbWndExtra reserve extra bytes per class and per window, reached with
  // non-negative GetClassLong and GetWindowLong indexes.
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
};
struct WNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
// cbSize starts as the structure's own size, so a default-constructed value is ready to pass;
// filling the structure by raw memory copy or memset loses it.
struct WNDCLASSEXW {
  UINT cbSize = sizeof(WNDCLASSEXW);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
  // hIconSm is the small icon; when it is null the system may derive one from hIcon.
  HICON hIconSm = nullptr;
};
struct WNDCLASSEXA {
  UINT cbSize = sizeof(WNDCLASSEXA);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

// Passed in lParam of WM_NCCREATE and WM_CREATE, with lpCreateParams carrying the last argument of
// CreateWindowEx.
struct CREATESTRUCTW {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  // The size and position are declared in the order cy, cx, y, x, the reverse of CreateWindowEx's
  // x, y, width, height; brace initialization must follow this order.
  int cy = 0, cx = 0, y = 0, x = 0;
  // style is a signed LONG while dwExStyle is a DWORD, so a style with WS_POPUP reads back as
  // negative here.
  LONG style = 0;
  LPCWSTR lpszName = nullptr;
  LPCWSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
struct CREATESTRUCTA {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0, cx = 0, y = 0, x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
// Handed to a WH_CBT hook with HCBT_CREATEWND before the window exists; a hook may change the
// fields of lpcs and hwndInsertAfter to alter the window being created.
struct CBT_CREATEWNDW {
  CREATESTRUCTW* lpcs = nullptr;
  HWND hwndInsertAfter = nullptr;
};
struct CBT_CREATEWNDA {
  CREATESTRUCTA* lpcs = nullptr;
  HWND hwndInsertAfter = nullptr;
};
// fMouse is TRUE when the activation comes from a mouse click; hWndActive is the window that is
// active at that moment.
struct CBTACTIVATESTRUCT {
  BOOL fMouse = FALSE;
  HWND hWndActive = nullptr;
};

// The position change carried by WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; during CHANGING a
// handler may edit it to alter the change.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  // flags holds SWP_ bits, including the ones the system sets in what it reports.
  UINT flags = 0;
};
struct NCCALCSIZE_PARAMS {
  // On entry rgrc[0] is the proposed new window rectangle, rgrc[1] the old window rectangle and
  // rgrc[2] the old client rectangle; on return rgrc[0] must be the new client rectangle.
  RECT rgrc[3];
  WINDOWPOS* lppos = nullptr;
};
// Multiple-document windows: the client window's creation data (the
// frame's window menu, where the children are listed, and the command
// identifier of the first child), a child's creation data (WM_MDICREATE) and
// the arranging flags of WM_MDITILE / WM_MDICASCADE.
struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};
// The child's creation data for WM_MDICREATE; unlike CREATESTRUCT, position comes before size here
// (x, y, cx, cy).
struct MDICREATESTRUCTW {
  LPCWSTR szClass = nullptr;
  LPCWSTR szTitle = nullptr;
  HANDLE hOwner = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  // lParam is handed on to the new child as its creation parameter.
  LPARAM lParam = 0;
};
struct MDICREATESTRUCTA {
  LPCSTR szClass = nullptr;
  LPCSTR szTitle = nullptr;
  HANDLE hOwner = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  LPARAM lParam = 0;
};
// MDITILE_VERTICAL is zero, so a tile request is vertical unless MDITILE_HORIZONTAL is set.
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;
constexpr UINT MDITILE_ZORDER = 0x0004;
// Client style: children keep the styles they ask for (no forced caption,
// frame and boxes).
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

// Filled in for WM_GETMINMAXINFO: each POINT holds a width in x and a height in y, or a position,
// and the handler may narrow the values.
struct MINMAXINFO {
  // ptReserved is unused.
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
// length starts as the structure size, which GetWindowPlacement and SetWindowPlacement check
// before use.
struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // rcNormalPosition is the restored rectangle and is kept while the window is minimized or
  // maximized.
  RECT rcNormalPosition;
};
// lParam of WM_STYLECHANGING and WM_STYLECHANGED, whose wParam is GWL_STYLE or GWL_EXSTYLE; during
// CHANGING, styleNew may be edited.
struct STYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};
// Filled by BeginPaint: hdc is clipped to the update region and rcPaint bounds the area to
// repaint.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  // fErase is TRUE when the background still has to be erased by the application.
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
// cbSize starts as the structure size; dwFlags takes TME_ bits and dwHoverTime may be
// HOVER_DEFAULT.
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
// The fields run in the reverse order of the window procedure's parameters: lParam first, hwnd
// last.
struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
// Seen by a WH_CALLWNDPROCRET hook after the window procedure has run, with its result in lResult
// ahead of the reversed parameters.
struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};
// wHitTestCode holds an HT value from the hit test of the point; pt is in screen coordinates.
struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  ULONG_PTR dwExtraInfo = 0;
};
// The common header at the start of every WM_NOTIFY structure; lParam points to it, and code
// selects which larger structure it begins.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
// The size field starts as the structure's own size, which tells the called function which form it
// has been given; szCSDVersion starts zeroed.
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  DWORD dwMajorVersion = 0, dwMinorVersion = 0, dwBuildNumber = 0, dwPlatformId = 0;
  WCHAR szCSDVersion[128] = {};
};
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  DWORD dwMajorVersion = 0, dwMinorVersion = 0, dwBuildNumber = 0, dwPlatformId = 0;
  char szCSDVersion[128] = {};
};
// The only platform identifier defined here, for dwPlatformId.
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
