// The browser component: a windowed control that shows a browser control of
// the platform's browser layer. The page lives as long as the component, with
// or without a window: hidden components navigate and load like shown ones,
// and a shown component draws its page in a child view window that follows
// the component's size.
#pragma once

#include <string_view>

#include "classlib/Controls.h"
#include "platform/web/webbrowser.h"

using TWebDocumentCompleteEvent = TEvent<void(TObject* sender, void* pDisp, const WideString& url)>;
using TWebBeforeNavigate2Event = TEvent<void(TObject* sender, void* pDisp, const WideString& url, bool& cancel)>;
using TWebNewWindow2Event = TEvent<void(TObject* sender, const WideString& url, bool& cancel)>;
using TWebStatusTextChangeEvent = TEvent<void(TObject* sender, const WideString& text)>;

class TWebBrowser : public TWinControl {
  TESS_CLASS(TWebBrowser, TWinControl)
 public:
  explicit TWebBrowser(TComponent* owner);
  ~TWebBrowser() override;

  void Navigate(const WideString& url) { browser_.Navigate(url); }
  // The page made ready ahead of its first navigation (see web::WebBrowser).
  void Prepare() { browser_.Prepare(); }
  void Stop() { browser_.Stop(); }
  void LoadFromStream(std::string_view bytes, UINT codePage = 0) { browser_.LoadFromStream(bytes, codePage); }
  bool HasDocument() const { return browser_.HasDocument(); }
  web::HTMLDocument Document() { return browser_.Document(); }
  int ReadyState() const { return browser_.ReadyState(); }
  bool Busy() const { return browser_.Busy(); }
  WideString LocationURL() const { return browser_.LocationURL(); }
  WideString LocationName() const { return browser_.LocationName(); }
  bool Silent() const { return browser_.Silent(); }
  void SetSilent(bool v) { browser_.SetSilent(v); }

  // The platform's control (for the toolkit's page operations).
  web::WebBrowser& Browser() { return browser_; }

  TWebDocumentCompleteEvent OnDocumentComplete;
  TWebBeforeNavigate2Event OnBeforeNavigate2;
  TWebNewWindow2Event OnNewWindow2;
  TWebStatusTextChangeEvent OnStatusTextChange;

  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  web::WebBrowser browser_;
  HWND view_ = nullptr;
};
