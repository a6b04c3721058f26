/*
 * Wires the platform browser to the component: its events are passed on to the component's
 * handlers, and a child view window is made with the component's window, resized with it and
 * destroyed before it.
 */
#include "classlib/WebBrowser.h"

#include "platform/web/webview.h"
#include "platform/win/winapi.h"

TWebBrowser::TWebBrowser(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 300, 150);
  browser_.OnDocumentComplete = [this](web::WebBrowser&, void* pDisp, const WideString& url) {
    if (OnDocumentComplete) OnDocumentComplete(this, pDisp, url);
  };
  // The cancel flag goes by reference, so a handler's choice reaches the browser.
  browser_.OnBeforeNavigate2 = [this](web::WebBrowser&, void* pDisp, const WideString& url, bool& cancel) {
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, pDisp, url, cancel);
  };
  browser_.OnNewWindow2 = [this](web::WebBrowser&, const WideString& url, bool& cancel) {
    if (OnNewWindow2) OnNewWindow2(this, url, cancel);
  };
  browser_.OnStatusTextChange = [this](web::WebBrowser&, const WideString& text) {
    if (OnStatusTextChange) OnStatusTextChange(this, text);
  };
}

TWebBrowser::~TWebBrowser() {
  // The view window refers to the page; it goes before the page does.
  if (view_) {
    DestroyWindow(view_);
    view_ = nullptr;
  }
}

void TWebBrowser::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // The page's view covers the whole control; the control never paints over it.
  p.Style |= WS_CLIPCHILDREN;
}

void TWebBrowser::CreateWnd() {
  TWinControl::CreateWnd();
  RECT rc{};
  GetClientRect(WindowHandle(), &rc);
  // The view fills the client area, for example 300 by 150 at the initial bounds.
  view_ = web::CreateBrowserView(browser_, WindowHandle(), 0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

void TWebBrowser::DestroyWnd() {
  // Clearing the handle keeps the destructor from destroying the view a second time.
  if (view_) {
    DestroyWindow(view_);
    view_ = nullptr;
  }
  TWinControl::DestroyWnd();
}

void TWebBrowser::WndProc(TMessage& m) {
  TWinControl::WndProc(m);
  // The base handles the message first; WM_SIZE carries the new client width in LParam's low word
  // and the height in its high word.
  if (m.Msg == WM_SIZE && view_) MoveWindow(view_, 0, 0, LOWORD(m.LParam), HIWORD(m.LParam), TRUE);
}
