// The browser control: one page of the engine, driven from the
// user-interface thread. The class library's browser component wraps it.
//
// Navigation and loading are asynchronous: their progress arrives as engine
// events, delivered by Engine::ProcessEvents() on the user-interface thread,
// which update ReadyState/Busy/LocationURL and raise the events below. The
// control's page is made in the background on first use (the engine is
// started then if need be): Navigate never waits for the engine, and a
// navigation asked for before the page is there is carried out once it is.
// Input given to a control without a page yet is dropped.
// Document operations are synchronous: they block on the engine's reply
// (with the engine's call time-out), do not deliver events, and raise
// EBrowserError when they fail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/surface.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"
#include "platform/web/engine.h"

namespace web {

constexpr int READYSTATE_UNINITIALIZED = 0;
constexpr int READYSTATE_LOADING = 1;
constexpr int READYSTATE_LOADED = 2;
constexpr int READYSTATE_INTERACTIVE = 3;
constexpr int READYSTATE_COMPLETE = 4;

// Modifier bits of synthesised input.
constexpr int MOD_ALT_KEY = 1;
constexpr int MOD_CTRL_KEY = 2;
constexpr int MOD_META_KEY = 4;
constexpr int MOD_SHIFT_KEY = 8;

class WebBrowser;
class BrowserPage;

// An element of the page. It is found again at every operation (late-bound,
// as through automation); an element that is gone raises EBrowserError.
class HTMLElement {
 public:
  WideString innerHTML() const;
  WideString outerHTML() const;
  WideString innerText() const;
  // The element's "value" ("" for elements without one).
  WideString value() const;
  // Writes "value" and lets the page's scripts know (input and change events,
  // as a person's typing would).
  void setValue(const WideString& v) const;
  void click() const;
  WideString getAttribute(const WideString& name) const;
  WideString tagName() const;

 private:
  friend class HTMLDocument;
  HTMLElement(WebBrowser* b, std::string locator) : browser_(b), locator_(std::move(locator)) {}
  std::string Run(const std::string& body) const;
  WebBrowser* browser_;
  std::string locator_;  // script expression that finds the element
};

// The document of a browser control.
class HTMLDocument {
 public:
  HTMLElement body() const;
  HTMLElement documentElement() const;
  // The element with that id (exact case), or none.
  std::optional<HTMLElement> getElementById(const WideString& id) const;
  // The item of the "all" collection with that id or name, compared without
  // regard to case; the first in document order when several match.
  std::optional<HTMLElement> all(const WideString& idOrName) const;
  WideString title() const;
  WideString URL() const;
  WideString charset() const;

 private:
  friend class WebBrowser;
  explicit HTMLDocument(WebBrowser* b) : browser_(b) {}
  WebBrowser* browser_;
};

class WebBrowser {
 public:
  WebBrowser();
  ~WebBrowser();
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  // Starts loading an address. Text without a scheme gets "http://"; local
  // paths become file addresses. OnBeforeNavigate2 may cancel it.
  void Navigate(const WideString& url);
  // Makes the control's page now, in the background, without loading
  // anything into it: a navigation asked for later costs only its request.
  // The control stays without a document (and raises no event) until it is
  // navigated or loaded.
  void Prepare();
  void Stop();
  // Shows the bytes as the document (the address stays what it was, so a
  // control navigated to "about:blank" keeps that address). codePage 0
  // decides the encoding from a byte-order mark, else a charset named in the
  // text, else the process ANSI code page. Exactly one OnDocumentComplete
  // follows.
  void LoadFromStream(std::string_view bytes, UINT codePage = 0);
  // The same once the navigation under way has completed: the bytes go to
  // the engine right after its OnDocumentComplete, without the caller's
  // thread waiting for the engine to lay them out (at once, and waited for,
  // when no navigation is under way). A later navigation drops them, and so does a navigation
  // that completes limitMs or more after this call.
  void LoadFromStreamWhenComplete(std::string_view bytes, UINT codePage, DWORD limitMs);

  // True once a document has been shown (the control was navigated or loaded).
  bool HasDocument() const;
  // True while the control's page is there in the engine (made by Prepare or
  // for a navigation), with or without a document.
  bool HasPage() const;
  // The document; throws EBrowserError when there is none.
  HTMLDocument Document();

  int ReadyState() const;
  bool Busy() const;
  WideString LocationURL() const;
  WideString LocationName() const;  // the document's title
  bool Silent() const;
  // Silent: script dialogs (alert, confirm, prompt) are dismissed without a
  // word. Otherwise they are answered as a person pressing OK would, and
  // OnScriptDialog reports them.
  void SetSilent(bool silent);

  // Downloads: addresses that are not pages are saved into this folder
  // (empty: the downloads are refused).
  void SetDownloadFolder(const WideString& folder);
  WideString DownloadFolder() const;

  // Synthesised input, in the control's client coordinates.
  enum class MouseButton { None, Left, Middle, Right };
  void MouseMove(int x, int y, int modifiers = 0);
  void MouseDown(int x, int y, MouseButton b = MouseButton::Left, int clickCount = 1, int modifiers = 0);
  void MouseUp(int x, int y, MouseButton b = MouseButton::Left, int clickCount = 1, int modifiers = 0);
  void ClickAt(int x, int y);
  void Wheel(int x, int y, int deltaX, int deltaY);
  // A key by its virtual-key code (0x08 back space, 0x0D return, 0x41..0x5A
  // letters, ...) with modifiers; printable keys type their character unless
  // typesText is false (the character then comes separately, as InsertText).
  void KeyDown(int vk, int modifiers = 0, bool typesText = true);
  void KeyUp(int vk, int modifiers = 0);
  void KeyStroke(int vk, int modifiers = 0);
  // Types text into the focused element (text input, paste).
  void InsertText(const WideString& text);
  // Pastes the text into the focused element as Ctrl+V would paste it from
  // the clipboard.
  void Paste(const WideString& clipboardText);

  // The size the page is laid out and drawn at (client size of the control).
  void SetSize(int width, int height);
  int Width() const;
  int Height() const;
  // Draws the page as it is now into the surface (resized to the control's
  // size), pixels 0x00RRGGBB. Returns false when there is nothing to draw.
  bool Render(gdi::Surface& out);

  // Runs a script in the page and returns its result as JSON text (a
  // diagnostic and test aid; the document operations above are the interface).
  std::string EvaluateJson(const std::string& script);

  // The object handed as pDisp for the top-level document.
  void* DefaultDispatch() { return this; }

  // Events, raised on the user-interface thread while events are delivered.
  std::function<void(WebBrowser& sender, void* pDisp, const WideString& url)> OnDocumentComplete;
  std::function<void(WebBrowser& sender, void* pDisp, const WideString& url, bool& cancel)> OnBeforeNavigate2;
  std::function<void(WebBrowser& sender, const WideString& url, bool& cancel)> OnNewWindow2;
  std::function<void(WebBrowser& sender, const WideString& text)> OnStatusTextChange;
  std::function<void(WebBrowser& sender, const WideString& url, const WideString& path, bool ok)> OnDownloadComplete;
  std::function<void(WebBrowser& sender, const WideString& kind, const WideString& message)> OnScriptDialog;
  // The page's picture changed (loaded, repainted after input); a visible
  // control redraws.
  std::function<void(WebBrowser& sender)> OnPictureChanged;

 private:
  friend class HTMLElement;
  friend class HTMLDocument;
  friend class BrowserPage;
  std::unique_ptr<BrowserPage> page_;
};

// The address Navigate goes to for the text given (exposed for tests).
WideString NormalizeAddress(const WideString& url);

}  // namespace web
