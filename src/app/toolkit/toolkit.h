// The main window's browser toolkit: waiting by pumping messages, reading
// and filling pages of the browser controls, loading text as a page, small
// page-text helpers, and the desktop actions the workflows use.
// TMainform exposes these as its own methods; every workflow calls them and
// none re-implements them.
#pragma once

#include <string_view>

#include "app/toolkit/messagepump.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"
#include "platform/web/webbrowser.h"

namespace app {

class BrowserToolkit {
 public:
  explicit BrowserToolkit(MessagePump& pump) : pump_(pump) {}

  // The control that sendclick aims at (the translator's control).
  void SetTranslatorBrowser(web::WebBrowser* b) { translator_ = b; }
  // The application's window that setAppFront brings forward.
  void SetApplicationWindow(HWND w) { appWindow_ = w; }

  // Handles messages until ms milliseconds have passed (at least once, also
  // for 0); sleeps between messages and never spins.
  void Wait(DWORD ms);

  // The body's inner markup; empty without a document or body.
  WideString getwebcode(web::WebBrowser& b);
  // The whole page: the outer markup of the root element; empty without a document.
  WideString getpurewebcode(web::WebBrowser& b);
  // True when the document has an element with that id. A control without a
  // document raises EBrowserError (the page is not there to ask).
  bool ifawebelementexists(web::WebBrowser& b, const WideString& id);
  // action "input": writes text into the field when it is empty (errors are
  // swallowed); action "click": clicks it. Anything else, or an id the page
  // lacks, does nothing.
  void controlweb(web::WebBrowser& b, const WideString& id, const WideString& action, const WideString& text);
  // A click at client pixels of the translator's page, delivered twice.
  void sendclick(int x, int y);
  // Moves the cursor to screen pixels and clicks there.
  void mouseclick(int x, int y);
  // Ctrl+V into the focused window, then the messages are handled once.
  void sendpaste();
  // Shows the text as the control's document, in the ANSI code page.
  void loadhtml(web::WebBrowser& b, const WideString& html);
  // Shows the bytes (the whole stream) as the control's document: the control
  // goes to "about:blank" first and waits for it at most 10 seconds; past that
  // nothing is loaded and nothing is raised. codePage 0: the bytes decide
  // (byte-order mark, declared charset, else the ANSI code page).
  void LoadStream(web::WebBrowser& b, std::string_view bytes, UINT codePage = 0);
  // The same without waiting: the control goes to "about:blank" and shows
  // the bytes itself once the blank page has completed (within the same
  // limit; past it nothing is loaded), while the caller goes on. The
  // document-complete events come as with LoadStream: the blank page's,
  // then the loaded document's.
  void LoadStreamInBackground(web::WebBrowser& b, std::string_view bytes, UINT codePage = 0);
  // loadhtml without waiting (as LoadStreamInBackground).
  void loadhtmlInBackground(web::WebBrowser& b, const WideString& html);
  // Brings the application in front of every window (restoring it first
  // when it is minimised).
  void setAppFront();

  // Page-text helpers.
  static WideString gettitle(const WideString& html);
  static WideString getlyndaclass(const WideString& html);
  static bool testHtmlFinished(const WideString& html);
  static WideString gettextFromWebcode(const WideString& html);
  // Writes the text as one line (ANSI code page, CR LF) and returns the path.
  static WideString savetoDoc(const WideString& path, const WideString& text);

  // How long LoadStream waits for the blank page.
  static constexpr DWORD kBlankPageLimitMs = 10000;

 private:
  MessagePump& pump_;
  web::WebBrowser* translator_ = nullptr;
  HWND appWindow_ = nullptr;
};

}  // namespace app
