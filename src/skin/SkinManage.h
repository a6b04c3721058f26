// The skin manager: the one object of the process that decides which windows
// are skinned. A thread CBT hook sees every window of the user-interface
// thread being created, activated and destroyed; top-level windows that pass
// the skip rules get a skinned-form object, popup-menu windows a popup-menu
// object. The skin component's requests (switch on, off, re-apply) run as
// deferred commands on a timer, from the message loop.
#pragma once

#include <vector>

#include "classlib/Classes.h"
#include "classlib/Controls.h"

class TSkinData;
class TVeneerForm;
class TVeneerPopMenu;
class TCustomForm;
class TTimer;

// Private messages of the engine. The marker in lParam and in the answer
// shows that both sides belong to the engine.
constexpr LPARAM SkinMarker = 0x41A2;
constexpr UINT SM_REAPPLY = 0x33F5;         // re-apply the skin to a skinned form
constexpr UINT SM_REPAINTFRAME = 0x3502;    // repaint the whole skinned frame
constexpr UINT SM_STARTSKIN = 0x3503;       // posted to a window just attached
constexpr UINT SM_PAINTERSWITCH = 0x3506;   // wParam > 0: painter on and repaint; <= 0 off
constexpr UINT SM_CAPTIONACTION = 0x3514;   // a caption button of unknown action; wParam = action
constexpr UINT SM_BUTTONSHOWN = 0x3515;     // is a caption button of visibility wParam shown? >= 1 yes
constexpr UINT SM_MDIREDRAW = 0x3516;       // to the MDI client: redraw the frame and all its children
constexpr UINT SM_NEWSCROLLPAINTER = 0x3517;
constexpr UINT SM_OPENMENUAT = 0x3518;      // open the menu-bar item under the screen point lParam
constexpr UINT SM_ISSKINNED = 0x3523;       // answered 1 by a skinned window or popup menu
constexpr UINT SM_PAINTEDIT = 0xBC4A;
constexpr UINT SM_PAINTSCROLL = 0xBC4B;
constexpr UINT SM_ISSKINNEDFORM = 0xBC4D;
constexpr UINT SM_SKINNED = 0xBC4E;         // the window has been skinned (lParam marker)

// The kind of popup menu about to open.
enum TMenuKind { mkContext = 0, mkMenuBar = 1, mkSystemMenu = 2 };

class TSkinManage : public TObject {
  TESS_CLASS(TSkinManage, TObject)
 public:
  TSkinManage();
  ~TSkinManage() override;

  void InstallSkinHook();
  void RegisterSkinData(TSkinData* Data);
  void UnregisterSkinData(TSkinData* Data);
  // Queues command Code (1 activate, 2 deactivate, 3 re-apply) for
  // CommandData in Interval ms. Before the manager runs (State 0) codes 1
  // and 2 only set or clear Active.
  void SetCommand(int Code, int Interval);
  TSkinData* CommandData = nullptr;
  int PendingCommand() const { return command_; }
  // Runs the pending command now (the timer's handler).
  void OnTimer(TObject* Sender);

  // The skip rules, then a skinned-form object for the window.
  bool SkinWindow(HWND Wnd);
  void SkinForm(TCustomForm* Form);
  bool SkinPopupMenu(HWND Wnd);
  bool UnskinPopupMenu(HWND Wnd);
  TVeneerForm* FindSkinForm(HWND Wnd) const;
  TSkinData* FindSkinData(HWND Wnd) const;
  TControl* FindControl(HWND Wnd) const;
  bool CanSkinWindow(HWND Wnd, const AnsiString& ClassName) const;
  // Drops the entry of a window from the form list without freeing it.
  void RemoveSkinForm(HWND Wnd);
  // Frees the objects of windows that are gone.
  void PurgeForms();
  const std::vector<TVeneerForm*>& Forms() const { return forms_; }
  const std::vector<TVeneerPopMenu*>& Popups() const { return popups_; }
  const std::vector<TSkinData*>& DataList() const { return data_; }

  // Popup-menu bookkeeping for the menu-item drawing.
  void MarkPopupsOwnerDrawn();
  void SetPopupMenuHandle(HMENU Menu);
  TBitmap* FindPopupBitmap(HMENU Menu) const;

  bool Active = false;
  int State = 0;  // 0 created, 1 running, 4 shut down
  int MenuKind = mkContext;
  bool MenuBarPopup = false;
  // An MDI child is shown maximized: the skinned children give up their
  // skinned frames meanwhile.
  bool MDIChildMaximized = false;
  void SetMDIChildMaximized(bool Value);
  // The "MDIClient" child of the skinned MDI frame and the frame's form.
  HWND MDIClient = nullptr;
  TCustomForm* MDIForm = nullptr;
  // The drop-down last opened from a skinned window's menu (its items are
  // measured from it by their text).
  HMENU DropDownMenu = nullptr;
  TSkinData* MainData = nullptr;
  // The code page ANSI window texts are read in: the process's.
  UINT CodePage;

 private:
  TTimer* timer_;
  std::vector<TVeneerForm*> forms_;
  std::vector<TVeneerPopMenu*> popups_;
  std::vector<TSkinData*> data_;
  int command_ = 0;
};

// The manager; nullptr until the first skin component loads.
TSkinManage* SkinManager();
// The manager, made when there is none.
TSkinManage* EnsureSkinManager();
// Frees the manager (every skinned window put back).
void FreeSkinManager();
