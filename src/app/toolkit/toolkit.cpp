#include "app/toolkit/toolkit.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/winapi.h"

namespace app {

using rtl::Copy;
using rtl::Pos;

void BrowserToolkit::Wait(DWORD ms) {
  DWORD start = rtl::GetTickCount();
  for (;;) {
    pump_.ProcessMessages();
    // Unsigned difference: a wrap of the tick counter does no harm.
    DWORD elapsed = rtl::GetTickCount() - start;
    if (elapsed >= ms) return;
    pump_.WaitForMessage(ms - elapsed);
  }
}

WideString BrowserToolkit::getwebcode(web::WebBrowser& b) {
  if (!b.HasDocument()) return WideString();
  auto doc = b.Document();
  try {
    return doc.body().innerHTML();
  } catch (const web::EBrowserError&) {
    // A document without a body (still loading, or not a page).
    return WideString();
  }
}

WideString BrowserToolkit::getpurewebcode(web::WebBrowser& b) {
  if (!b.HasDocument()) return WideString();
  auto doc = b.Document();
  try {
    return doc.documentElement().outerHTML();
  } catch (const web::EBrowserError&) {
    return WideString();
  }
}

bool BrowserToolkit::ifawebelementexists(web::WebBrowser& b, const WideString& id) {
  return b.Document().getElementById(id).has_value();
}

void BrowserToolkit::controlweb(web::WebBrowser& b, const WideString& id, const WideString& action,
                                const WideString& text) {
  if (!ifawebelementexists(b, id)) return;
  auto doc = b.Document();
  if (action == u"input") {
    try {
      auto item = doc.all(id);
      if (!item) return;
      if (item->value().empty()) item->setValue(text);
    } catch (const web::EBrowserError&) {
    }
  } else if (action == u"click") {
    auto item = doc.all(id);
    if (!item) throw web::EBrowserError("the element is not in the document");
    item->click();
  }
}

void BrowserToolkit::sendclick(int x, int y) {
  if (!translator_) return;
  // Delivered twice: once as the sent click, once as the posted one.
  for (int i = 0; i < 2; ++i) {
    translator_->MouseMove(x, y);
    translator_->MouseDown(x, y);
    rtl::Sleep(500);
    translator_->MouseUp(x, y);
  }
}

void BrowserToolkit::mouseclick(int x, int y) {
  SetCursorPos(x, y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void BrowserToolkit::sendpaste() {
  keybd_event(BYTE(VK_CONTROL), BYTE(MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC)), 0, 0);
  keybd_event(BYTE('V'), BYTE(MapVirtualKeyA('V', MAPVK_VK_TO_VSC)), 0, 0);
  keybd_event(BYTE('V'), BYTE(MapVirtualKeyA('V', MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
  keybd_event(BYTE(VK_CONTROL), BYTE(MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP, 0);
  pump_.ProcessMessages();
}

void BrowserToolkit::loadhtml(web::WebBrowser& b, const WideString& html) {
  // The page gets the very bytes the program holds, and the code page they
  // are in, so a charset named inside the text cannot garble it.
  AnsiString bytes = rtl::WideToAnsi(html);
  LoadStream(b, bytes, rtl::GetACP());
}

void BrowserToolkit::LoadStream(web::WebBrowser& b, std::string_view bytes, UINT codePage) {
  b.Navigate(u"about:blank");
  DWORD start = rtl::GetTickCount();
  while (b.ReadyState() != web::READYSTATE_COMPLETE) {
    if (rtl::GetTickCount() - start >= kBlankPageLimitMs) return;  // give up quietly
    Wait(100);
  }
  try {
    b.LoadFromStream(bytes, codePage);
  } catch (const web::EBrowserError&) {
    // The document would not take the stream: nothing is shown.
  }
}

void BrowserToolkit::LoadStreamInBackground(web::WebBrowser& b, std::string_view bytes, UINT codePage) {
  b.Navigate(u"about:blank");
  b.LoadFromStreamWhenComplete(bytes, codePage, kBlankPageLimitMs);
}

void BrowserToolkit::loadhtmlInBackground(web::WebBrowser& b, const WideString& html) {
  LoadStreamInBackground(b, rtl::WideToAnsi(html), rtl::GetACP());
}

void BrowserToolkit::setAppFront() {
  if (!appWindow_) return;
  if (IsIconic(appWindow_)) ShowWindow(appWindow_, SW_RESTORE);
  SetWindowPos(appWindow_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(appWindow_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// The text after the first opening marker (from the seventh character when
// there is none) up to the first closing marker after it.
// With `anyCase` the markers match ASCII letters in any case (the markers
// are given in lower case).
WideString Between(const WideString& text, std::u16string_view open, std::u16string_view close, bool anyCase = false) {
  WideString lowered;
  if (anyCase) {
    lowered = text;
    for (char16_t& c : lowered)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  const WideString& searched = anyCase ? lowered : text;
  const int64_t from = int64_t(Pos(open, searched)) + 7;
  const int64_t end = int64_t(Pos(close, Copy(searched, from, INT32_MAX)));
  return Copy(Copy(text, from, INT32_MAX), 1, end - 1);
}

}  // namespace

// Markup names its elements in any case: "<TITLE>" is the title too.
WideString BrowserToolkit::gettitle(const WideString& html) { return Between(html, u"<title>", u"</title>", true); }

WideString BrowserToolkit::getlyndaclass(const WideString& html) { return Between(html, u"class=\"", u"\">"); }

bool BrowserToolkit::testHtmlFinished(const WideString& html) { return Pos(u"</html>", html) > 0; }

// One pass over the page: the text before the first ">" is dropped, then each
// run of text up to a "<" is trimmed and kept and the tag up to its ">" is
// skipped. A "<" that no ">" follows ends the text.
WideString BrowserToolkit::gettextFromWebcode(const WideString& html) {
  WideString result;
  size_t first = html.find(u'>');
  size_t at = first == WideString::npos ? 0 : first + 1;
  for (;;) {
    size_t open = html.find(u'<', at);
    if (open == WideString::npos) break;
    result += rtl::Trim(html.substr(at, open - at));
    size_t close = html.find(u'>', open);
    if (close == WideString::npos) break;
    at = close + 1;
  }
  return result;
}

WideString BrowserToolkit::savetoDoc(const WideString& path, const WideString& text) {
  rtl::WriteFileBytes(path, rtl::WideToAnsi(text) + "\r\n");
  return path;
}

}  // namespace app
