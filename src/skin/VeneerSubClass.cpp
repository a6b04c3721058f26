// The painter base: attaching, the message path, restoring, and the helpers
// every painter shares.
#include "skin/VeneerSubClass.h"

#include <exception>

#include <algorithm>

#include "classlib/TypInfo.h"
#include "platform/controls/controls.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/sysutils.h"
#include "skin/VeneerForm.h"

// ---------------------------------------------------------------- painter list

TSkinPainterList::~TSkinPainterList() {
  // When the list does not own its painters, each one's back-pointer is cleared instead, so a
  // painter freed later does not call Remove on a list that no longer exists.
  if (OwnsPainters) {
    FreeAll();
    return;
  }
  for (TSkinControl* p : items_) p->form_ = nullptr;
}

void TSkinPainterList::Add(TSkinControl* painter) {
  // A null painter or one already listed is ignored, so OnAdd fires at most once per painter.
  if (!painter || Contains(painter)) return;
  items_.push_back(painter);
  if (OnAdd) OnAdd(painter);
}

void TSkinPainterList::Remove(TSkinControl* painter) {
  // Only a painter that is listed is removed, so OnRemove never fires for a stranger.
  if (!Contains(painter)) return;
  items_.erase(std::remove(items_.begin(), items_.end(), painter), items_.end());
  if (OnRemove) OnRemove(painter);
}

bool TSkinPainterList::Contains(TSkinControl* painter) const {
  return std::find(items_.begin(), items_.end(), painter) != items_.end();
}

TSkinControl* TSkinPainterList::FindWindow(HWND window) const {
  for (TSkinControl* p : items_)
    if (p->Window() == window) return p;
  return nullptr;
}

TSkinControl* TSkinPainterList::FindControl(TControl* control) const {
  for (TSkinControl* p : items_)
    if (p->Control() == control || p->GraphicControl() == control) return p;
  return nullptr;
}

void TSkinPainterList::FreeAll() {
  while (!items_.empty()) {
    // Each painter is taken off the list and its form_ cleared before it is deleted, so its
    // destructor's call to Remove finds nothing to do and the loop's vector is not changed
    // underneath it.
    TSkinControl* p = items_.back();
    items_.pop_back();
    p->form_ = nullptr;
    delete p;
  }
}

void TSkinPainterList::PurgeFinished() {
  // Walks backwards so that erasing at i leaves the indexes still to visit unchanged.
  for (size_t i = items_.size(); i-- > 0;) {
    // Skips an index that is past the end, should the list have shrunk while an earlier painter
    // was freed.
    if (i >= items_.size()) continue;
    TSkinControl* p = items_[i];
    if (p->State() != TSkinControl::stDestroyed) continue;
    items_.erase(items_.begin() + long(i));
    // As in FreeAll, form_ is cleared so the destructor does not try to remove the painter a
    // second time.
    p->form_ = nullptr;
    delete p;
  }
}

void TSkinPainterList::RefreshAll() {
  // A painter's Refresh can reach code that adds or removes painters, so the loop runs over a copy
  // and skips any painter that has left the list meanwhile.
  std::vector<TSkinControl*> copy = items_;
  for (TSkinControl* p : copy)
    if (Contains(p)) p->Refresh();
}

// ---------------------------------------------------------------- shared helpers

void PaintWithDC(HWND window, WPARAM wParam, const std::function<void(HDC)>& paint) {
  // A non-zero wParam is a DC supplied by the sender; it is used as is, with no BeginPaint.
  if (wParam) {
    paint(reinterpret_cast<HDC>(wParam));
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // EndPaint runs on leaving the scope, even when BeginPaint gave no DC or paint throws.
  rtl::ScopeExit end([&] { EndPaint(window, &ps); });
  if (dc) paint(dc);
}

bool HasProp(const TObject* Obj, const char* Name) { return Obj && IsPublishedProp(Obj, Name); }

int64_t GetOrdPropByName(const TObject* Obj, const char* Name) {
  if (!HasProp(Obj, Name)) return -1;
  TTypeKind k = PropType(Obj, Name);
  // Only ordinal kinds are read; a string, class or other kind answers -1, the same as a missing
  // property.
  if (k != tkInteger && k != tkInt64 && k != tkEnumeration && k != tkChar && k != tkWChar && k != tkSet) return -1;
  return GetOrdProp(Obj, Name);
}

AnsiString GetPropText(const TObject* Obj, const char* Name) {
  if (!HasProp(Obj, Name)) return AnsiString();
  // The property's text form is converted to ANSI; a failing read answers empty text instead of
  // throwing.
  try {
    return rtl::WideToAnsi(GetPropValueText(Obj, Name));
  } catch (const Exception&) {
    return AnsiString();
  }
}

WideString GetWideStrPropByName(const TObject* Obj, const char* Name) {
  if (!HasProp(Obj, Name)) return WideString();
  TTypeKind k = PropType(Obj, Name);
  if (k != tkLString && k != tkWString && k != tkString) return WideString();
  return GetWideStrProp(Obj, Name);
}

TObject* GetObjectPropByName(const TObject* Obj, const char* Name, TClass Class) {
  if (!HasProp(Obj, Name) || PropType(Obj, Name) != tkClass) return nullptr;
  return GetObjectProp(Obj, Name, Class);
}

void SetPropByName(TObject* Obj, const char* Name, const AnsiString& Text) {
  if (!HasProp(Obj, Name)) return;
  TTypeKind k = PropType(Obj, Name);
  // Only enumeration, integer and string kinds are written, e.g. "False" into an enumeration
  // property; any other kind is left untouched.
  if (k != tkEnumeration && k != tkInteger && k != tkInt64 && k != tkLString && k != tkWString && k != tkString)
    return;
  try {
    SetPropValueText(Obj, Name, rtl::AnsiToWide(Text));
  } catch (const Exception&) {
    // A value the property does not take leaves it as it was.
  }
}

HFONT ControlFont(TControl* Control, HWND Window) {
  if (Control) return Control->Font()->Handle();
  // WM_GETFONT answers null when the window uses the system font, and null comes back as is.
  return Window ? reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)) : nullptr;
}

WideString ReadWindowText(HWND Window) {
  int n = GetWindowTextLengthW(Window);
  if (n <= 0) return WideString();
  // The length excludes the terminator, so the buffer gets one more; for "OK", n is 2 and the
  // buffer holds 3.
  std::u16string buf(size_t(n) + 1, u'\0');
  int got = GetWindowTextW(Window, buf.data(), n + 1);
  // Trimmed to the count actually copied, which can be less than n if the text changed between the
  // two calls, and 0 on failure.
  buf.resize(size_t(std::max(0, got)));
  return WideString(buf);
}

bool IsPopupWindow(HWND Window) {
  HWND parent = reinterpret_cast<HWND>(GetWindowLongPtrW(Window, GWLP_HWNDPARENT));
  return parent == GetDesktopWindow() || (GetWindowLongPtrW(Window, GWL_STYLE) & WS_POPUP) != 0;
}

AnsiString LowerClassName(HWND Window) {
  char buf[101] = {};
  // The count passed includes the terminator, so at most 99 characters are read; n is the number
  // copied, 0 on failure.
  int n = GetClassNameA(Window, buf, 100);
  return rtl::LowerCase(AnsiString(buf, size_t(std::max(0, n))));
}

// A frame count of 0 or less is treated as 1.
int FramesOf(const TDataSkinObject* Image) { return Image ? std::max(1, int(Image->Frame)) : 1; }

bool HasImage(const TDataSkinObject* Image) { return Image && Image->Map && !Image->Map->Empty(); }

namespace {

void DrawFrame(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image, bool keyed) {
  // Nothing is drawn without a picture or for an empty or inverted rectangle.
  if (!HasImage(Image) || Rect.right <= Rect.left || Rect.bottom <= Rect.top) return;
  RECT margins{Image->LeftWidth, Image->TopHeight, Image->RightWidth, Image->BottomHeight};
  // Frame is clamped to 1..FrameCount: with 4 frames, frame 7 draws frame 4 and frame 0 draws
  // frame 1. Tile 1 tiles the middle instead of stretching it.
  DrawSkinImage(DC, Rect, Image->Map, false, Image->Tile == 1, keyed, std::max(1, FrameCount),
                std::clamp(Frame, 1, std::max(1, FrameCount)), margins);
}

}  // namespace

void DrawSkinFrame(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image) {
  // Keying follows the image's own Trans flag; Trans 1 turns it on.
  DrawFrame(DC, Rect, FrameCount, Frame, Image, Image && Image->Trans == 1);
}

void DrawSkinFrameKeyed(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image) {
  DrawFrame(DC, Rect, FrameCount, Frame, Image, true);
}

void DrawKeptSkinFrame(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image, bool Keyed,
                       TKeptPicture& Kept, const TSkinData* Data) {
  const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (!HasImage(Image) || w <= 0 || h <= 0) return;
  TPictureKey key;
  // The key holds the skin data's address and generation, so loading another skin or reloading
  // this one makes the kept picture stale. The image itself is not part of the key.
  key.Add(reinterpret_cast<intptr_t>(Data)).Add(Data ? Data->Generation() : 0);
  key.Add(w).Add(h).Add(FrameCount).Add(Frame);
  if (!Kept.Holds(key)) {
    // On a miss the frame is drawn once, unkeyed, at the origin of a fresh picture of the target
    // size; keying is applied when the kept picture is put on DC.
    DrawFrame(Kept.Start(w, h)->Canvas()->Handle(), RECT{0, 0, w, h}, FrameCount, Frame, Image, false);
    Kept.Keep(key);
  }
  DrawKeptPicture(DC, Rect, Kept, Keyed);
}

// ---------------------------------------------------------------- relays

// What stands in the control's message chain for the painter. While the
// painter lives, the relay hands it every message; once the painter is
// gone, it passes each message on to what came before it.
struct TSkinControl::Relay {
  // Cleared by Restore; from then on the relay only passes messages on.
  TSkinControl* painter = nullptr;
  // Plain windows: the token in the window's chain and the procedure before it.
  HWND window = nullptr;
  // The thunk made by MakeObjectInstance that sits in the window's GWLP_WNDPROC; Restore compares
  // the current procedure with it.
  WNDPROC instance = nullptr;
  WNDPROC oldProc = nullptr;
  // Chooses CallWindowProcW or CallWindowProcA, matching the setter that returned oldProc.
  bool unicode = false;
  // Class-library controls: the WindowProc before the painter.
  TControl* control = nullptr;
  TWndMethod oldWindowProc;
  // The method placed in the control's WindowProc; Restore compares against it to learn whether
  // the painter is still first in the chain.
  TWndMethod mine;

  LRESULT Pass(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return unicode ? CallWindowProcW(oldProc, h, msg, w, l) : CallWindowProcA(oldProc, h, msg, w, l);
  }
};

namespace {

// Relays left in chains of windows that were subclassed after the painter;
// dropped once their window is gone.
std::vector<std::shared_ptr<void>>& OrphanRelays() {
  // Each shared_ptr keeps a relay alive, so its thunk's weak_ptr still locks while a later
  // subclasser keeps calling it.
  static std::vector<std::shared_ptr<void>> v;
  return v;
}

// Holds a relay of a class-library control until the control goes away.
class TRelayHolder : public TComponent {
  TESS_CLASS(TRelayHolder, TComponent)
 public:
  explicit TRelayHolder(TComponent* owner) : TComponent(owner) {}
  // Owned by the control as a component, so the relay lives until the control frees its
  // components.
  std::shared_ptr<void> relay;
};

}  // namespace

// ---------------------------------------------------------------- TSkinControl

// Where the control's own failure is kept while a painter handles a message
// (one per thread, nested with the messages).
std::exception_ptr*& TSkinControl::ControlErrorSlot() {
  // Null outside any painter's WndProc; inside, it points at that call's exception_ptr.
  thread_local std::exception_ptr* slot = nullptr;
  return slot;
}

TSkinControl::TSkinControl(TComponent* AOwner) : TComponent(AOwner) {}

TSkinControl::~TSkinControl() {
  // Colour is given back only while the control is not being destroyed; Restore then unhooks, and
  // the painter finally leaves its list.
  if (control_ && !control_->ComponentState().Contains(csDestroying)) RestoreColour();
  Restore();
  if (form_) form_->Remove(this);
}

void TSkinControl::HookWindowProc(TControl* Target) {
  auto r = std::make_shared<Relay>();
  r->painter = this;
  r->control = Target;
  r->oldWindowProc = Target->WindowProc;
  // The handler holds only a weak_ptr; a shared_ptr would make the relay own itself through mine
  // and never be freed.
  std::weak_ptr<Relay> weak = r;
  r->mine = TWndMethod::Func([weak](TMessage& m) {
    std::shared_ptr<Relay> rl = weak.lock();
    if (!rl) return;
    // While a painter is attached it gets the message; after Restore, the WindowProc saved before
    // it runs, or else the control's own WndProc.
    if (rl->painter) rl->painter->WndProc(m);
    else if (rl->oldWindowProc) rl->oldWindowProc(m);
    else if (rl->control) rl->control->WndProc(m);
  });
  Target->WindowProc = r->mine;
  relay_ = r;
}

void TSkinControl::SubclassWindow(HWND Window) {
  auto r = std::make_shared<Relay>();
  r->painter = this;
  r->window = Window;
  // Recorded before the swap so the thunk and the setter use the same character set as the window.
  r->unicode = IsWindowUnicode(Window) != 0;
  std::weak_ptr<Relay> weak = r;
  r->instance = MakeObjectInstance(
      [weak](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        std::shared_ptr<Relay> rl = weak.lock();
        if (!rl) return 0;
        // After Restore cleared the painter, the thunk passes every message on to the previous
        // procedure.
        if (!rl->painter) return rl->Pass(h, msg, w, l);
        TMessage m{msg, w, l, 0};
        rl->painter->WndProc(m);
        return m.Result;
      },
      r->unicode);
  if (r->unicode)
    r->oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(r->instance)));
  else
    r->oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(r->instance)));
  relay_ = r;
}

void TSkinControl::Restore() {
  // relay_ is emptied at once, so CallControl falls back to DefWindowProc for any message arriving
  // while unhooking.
  std::shared_ptr<Relay> r = std::move(relay_);
  if (!r) return;
  // Cleared first, so that from here the relay passes messages on rather than calling this
  // painter.
  r->painter = nullptr;
  if (r->instance) {
    // The old procedure is put back only when the thunk is still the window's procedure; otherwise
    // a later subclasser holds the thunk as its previous procedure and it must stay alive.
    bool ours = IsWindow(r->window) &&
                reinterpret_cast<WNDPROC>(GetWindowLongPtrW(r->window, GWLP_WNDPROC)) == r->instance;
    if (ours) {
      if (r->unicode) SetWindowLongPtrW(r->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(r->oldProc));
      else SetWindowLongPtrA(r->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(r->oldProc));
      FreeObjectInstance(r->instance);
    } else if (IsWindow(r->window)) {
      // Someone subclassed after us: stay in the chain as a pass-through.
      auto& orphans = OrphanRelays();
      // Relays whose windows are gone are pruned each time a new orphan is added.
      orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                   [](const std::shared_ptr<void>& o) {
                                     return !IsWindow(static_cast<Relay*>(o.get())->window);
                                   }),
                    orphans.end());
      orphans.push_back(r);
    } else {
      // The window is gone, so nothing can call the thunk any more and it is freed.
      FreeObjectInstance(r->instance);
    }
  }
  if (r->control) {
    TControl* c = r->control;
    bool ours = c->WindowProc == r->mine;
    if (ours) {
      // With no earlier WindowProc saved, the control's own WndProc is bound in its place.
      c->WindowProc = r->oldWindowProc ? r->oldWindowProc : TWndMethod::Bind<&TControl::WndProc>(c);
    } else if (!c->ComponentState().Contains(csDestroying)) {
      // Someone replaced WindowProc after the painter; a holder owned by the control keeps the
      // relay alive as a pass-through. A control being destroyed gets no holder.
      auto* holder = new TRelayHolder(c);
      holder->relay = r;
    }
  }
}

void TSkinControl::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // Null means the painter is already attached or its owner is not a windowed control; nothing is
  // changed then.
  TWinControl* c = BindOwner(Form, SkinData, FormValue);
  if (!c) return;
  setColour_ = SetColour;
  unicode_ = IsWindowUnicode(window_) != 0;
  enabled_ = IsWindowEnabled(window_) != 0;
  HookWindowProc(c);
  if (form_) form_->Add(this);
  if (setColour_) {
    // Called before the colour is saved; it records whether ParentBackground was on, which decides
    // mode_ below.
    SetParentBackground(true);
    // The control's own colour is kept so RestoreColour can put it back.
    savedColour_ = c->Color();
    c->SetColor(TColor(Face()));
  }
  if (parentBackgroundWasOn_) mode_ = 1;
  c->Invalidate();
  attached_ = true;
  state_ = stAttached;
}

TWinControl* TSkinControl::BindOwner(TSkinPainterList* Form, TSkinData* SkinData, int FormValue) {
  if (attached_) return nullptr;
  auto* c = dynamic_cast<TWinControl*>(Owner());
  if (!c) return nullptr;
  skinData_ = SkinData;
  form_ = Form;
  formValue_ = FormValue;
  control_ = c;
  window_ = c->Handle();
  return c;
}

void TSkinControl::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  if (attached_) return;
  skinData_ = SkinData;
  formValue_ = FormValue;
  form_ = Form;
  window_ = Window;
  enabled_ = true;
  // Plain windows have no ParentBackground property, so mode_ is always 0 here.
  mode_ = 0;
  if (form_) form_->Add(this);
  unicode_ = IsWindowUnicode(Window) != 0;
  text_ = ReadWindowText(Window);
  // Hooked after the text and character set are read, so the first messages the painter sees find
  // them ready.
  SubclassWindow(Window);
  InvalidateRect(Window, nullptr, TRUE);
  attached_ = true;
  state_ = stAttached;
}

void TSkinControl::WndProc(TMessage& M) {
  if (M.Msg == SM_PAINTERSWITCH) {
    // A wParam above zero turns painting on and redraws; zero or negative leaves the hook in place
    // but passes every message straight to the control.
    bool on = intptr_t(M.WParam) > 0;
    active_ = on;
    if (on) Redraw();
    return;
  }
  if (!active_) {
    CallDefault(M);
    return;
  }
  // A failure of the painter's own drawing is dropped; a failure of the
  // control's own handling (an event handler that raised) is kept and goes
  // on to whoever sent the message once the painter is done, so that the
  // application still reports it.
  std::exception_ptr controlError;
  std::exception_ptr* outer = ControlErrorSlot();
  // The previous slot is saved and restored below, so a message sent from inside this handling
  // keeps its own error and does not overwrite this one.
  ControlErrorSlot() = &controlError;
  try {
    // A false answer means BeforeProc finished the message itself: neither the control's handling
    // nor AfterProc runs.
    if (BeforeProc(M)) {
      CallDefault(M);
      AfterProc(M);
    }
  } catch (const Exception&) {
    // The painter's own failure is swallowed and the message answers 0.
    M.Result = 0;
  }
  ControlErrorSlot() = outer;
  // Raised only after the slot is restored, so the sender sees the control's failure as if no
  // painter had been there.
  if (controlError) std::rethrow_exception(controlError);
}

void TSkinControl::PaintClientArea(TMessage& M) {
  PaintWithDC(window_, M.WParam, [&](HDC dc) {
    RECT r;
    GetClientRect(window_, &r);
    Paint(dc, r);
  });
  M.Result = 0;
}

void TSkinControl::PaintWindowArea(TMessage& M) {
  PaintWithDC(window_, M.WParam, [&](HDC dc) {
    RECT r;
    GetWindowRect(window_, &r);
    windowRect_ = r;
    // Window coordinates become a box at the origin: a window at (100,50)-(180,75) is painted into
    // (0,0)-(80,25); windowRect_ keeps the screen position.
    OffsetRect(&r, -r.left, -r.top);
    Paint(dc, r);
  });
  M.Result = 0;
}

void TSkinControl::CallDefault(TMessage& M) {
  // Through AsControl, so a failure in the control's own handling is stored in the slot rather
  // than caught as a painter failure.
  AsControl([&] { CallControl(M); });
}

void TSkinControl::CallControl(TMessage& M) {
  // The class-library chain comes first, then the plain window's previous procedure; with no relay
  // left, the default window procedure answers.
  if (relay_ && relay_->control) {
    if (relay_->oldWindowProc) relay_->oldWindowProc(M);
    else relay_->control->WndProc(M);
    return;
  }
  if (relay_ && relay_->oldProc) {
    M.Result = relay_->Pass(window_, M.Msg, M.WParam, M.LParam);
    return;
  }
  M.Result = unicode_ ? DefWindowProcW(window_, M.Msg, M.WParam, M.LParam)
                      : DefWindowProcA(window_, M.Msg, M.WParam, M.LParam);
}

bool TSkinControl::BeforeProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCDESTROY:
      // Marked destroyed before the control's handling, so RestoreColour, reached from inside it
      // or from Unskin, no longer touches the window.
      state_ = stDestroyed;
      CallDefault(M);
      if (active_) Unskin();
      // False, so WndProc does not run the control's handling a second time.
      return false;
    case SM_ISSKINNED:
      // Answered here without reaching the control; a non-zero answer tells the sender that a
      // painter is attached.
      M.Result = 1;
      return false;
    default:
      return true;
  }
}

void TSkinControl::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      // Runs after the control has painted itself, drawing the whole window over it, into the DC
      // in wParam when one was given.
      PaintControl(reinterpret_cast<HDC>(M.WParam));
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case CM_ENABLEDCHANGED:
      Redraw();
      break;
    default:
      break;
  }
}

void TSkinControl::PaintControl(HDC DC) {
  RECT r;
  if (!window_ || !GetWindowRect(window_, &r)) return;
  windowRect_ = r;
  OffsetRect(&r, -r.left, -r.top);
  if (DC) {
    Paint(DC, r);
    return;
  }
  // GetWindowDC covers the non-client area too, matching the box at the origin computed above; it
  // is released after Paint.
  HDC dc = GetWindowDC(window_);
  if (!dc) return;
  Paint(dc, r);
  ReleaseDC(window_, dc);
}

void TSkinControl::Unskin() {
  // With active_ false, WndProc sends every later message straight to the control.
  active_ = false;
  RestoreColour();
}

void TSkinControl::RestoreColour() {
  // Once, and only while the control's window is still there.
  if (colourRestored_ || !setColour_ || !control_ || state_ == stDestroyed) return;
  // A handle that was created but whose window is already destroyed leaves the colour alone.
  if (control_->HandleAllocated() && !IsWindow(control_->WindowHandle())) return;
  // Set before changing anything, so the colour is given back at most once.
  colourRestored_ = true;
  SetParentBackground(false);
  control_->SetColor(savedColour_);
}

void TSkinControl::Refresh() {
  // Re-applies the face colour, which follows the skin now loaded.
  if (setColour_ && control_) control_->SetColor(TColor(Face()));
  Redraw();
}

void TSkinControl::Redraw() {
  // Windowless controls are invalidated through their class-library object; windowed ones are
  // invalidated and painted at once with UpdateWindow.
  if (graphic_) {
    graphic_->Invalidate();
  } else if (window_ && IsWindow(window_)) {
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
  }
}

void TSkinControl::SendMouseLeave() {
  if (window_) SendMessageA(window_, CM_MOUSELEAVE, 0, 0);
}

TColor TSkinControl::Face() const {
  // Without skin data, the system button face colour is used.
  return skinData_ ? TColor(skinData_->Colour(scButtonFace)) : TColor(ColorToRGB(clBtnFace));
}

void TSkinControl::FillColour(HDC DC, const RECT& R, TColor Colour) {
  // A brush is created and deleted on each call.
  HBRUSH b = CreateSolidBrush(ColorToRGB(Colour));
  FillRect(DC, &R, b);
  DeleteObject(b);
}

void TSkinControl::FillFace(HDC DC, const RECT& R) { FillColour(DC, R, Face()); }

TColor TSkinControl::GetParentColor() {
  TControl* c = OwnerControl();
  if (c && c->Parent()) {
    TWinControl* p = c->Parent();
    if (HasProp(p, "Color")) {
      TTypeKind k = PropType(p, "Color");
      // Only an integer Color is taken; any other kind, no parent or no property falls back to the
      // face colour.
      if (k == tkInteger || k == tkInt64) return TColor(GetOrdProp(p, "Color"));
    }
  }
  return Face();
}

void TSkinControl::FillParentColour(HDC DC, const RECT& R) { FillColour(DC, R, GetParentColor()); }

void TSkinControl::DrawFocusAround(HDC DC, UINT Flags, const RECT& R) {
  RECT box = R;
  // DT_CALCRECT only measures the text; box then holds its width and height.
  SkinDrawText(DC, text_, box, DT_CALCRECT | DT_NOCLIP | Flags);
  int w = box.right - box.left, h = box.bottom - box.top;
  if (Flags & DT_CENTER) {
    // Centring: in R=(0,0,100,20) a 40x14 text starts at left 30 and top (20-14)/2-1=2; right
    // alignment with the same text starts at 60, and left alignment keeps the measured position.
    box.left = R.left + ((R.right - R.left) - w) / 2;
    box.top = R.top + ((R.bottom - R.top) - h) / 2 - 1;
  } else if (Flags & DT_RIGHT) {
    box.left = R.right - w;
  }
  box.right = box.left + w;
  box.bottom = box.top + h;
  // Widened by 2 and heightened by 1 on each side, then clipped to R, so (30,2,70,16) becomes
  // (28,1,72,17).
  InflateRect(&box, 2, 1);
  RECT clipped;
  IntersectRect(&clipped, &box, &R);
  DrawFocusRect(DC, &clipped);
}

void TSkinControl::SetParentBackground(bool On) {
  // When the skin's options include xoParentBackGround, the property is never changed here.
  if (skinData_ && skinData_->Options.Contains(xoParentBackGround)) return;
  if (!control_ || !HasProp(control_, "ParentBackground")) return;
  if (On) {
    // The text is compared in lower case; only a property that was on is turned off and recorded,
    // so turning it back on later affects just that case.
    if (rtl::LowerCase(GetPropText(control_, "ParentBackground")) == "true") {
      parentBackgroundWasOn_ = true;
      SetPropByName(control_, "ParentBackground", "False");
    }
  } else if (parentBackgroundWasOn_) {
    SetPropByName(control_, "ParentBackground", "True");
  }
}

bool TSkinControl::RightToLeft() const {
  TControl* c = OwnerControl();
  AnsiString mode = GetPropText(c, "BiDiMode");
  // A missing control or property gives empty text and means left to right; any value other than
  // bdLeftToRight means right to left.
  return !mode.empty() && mode != "bdLeftToRight";
}
