// tessivo: the program. Its units start in a fixed order, the application
// object makes the main window and runs the message loop, and the units end
// in the reverse order. The program takes no command-line options; the
// display, the service addresses and a script of user steps to play
// (TESSIVO_SCRIPT) come from the environment.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "app/frmMain.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/controls/commctrl.h"
#include "platform/display/display.h"
#include "platform/rtl/datetime.h"
#include "platform/web/engine.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "unicode/UcForms.h"
#include "unicode/UcMenus.h"

namespace {

std::unique_ptr<display::Presenter> presenter;
// Set by the host's thread when the user closes the host window.
std::atomic<bool> hostClosed{false};

// The screen goes to the host window (or the headless screen) whenever the
// loop is idle and at a steady pace; the browser engine's work is delivered
// on this thread.
struct ScreenPump {
  display::TimedScreenshot shot;
  display::StepScript script;
  bool scripted = false;
  bool scriptFailed = false;
  bool shotTaken = false;
  bool clicked = false;
  DWORD started = 0;

  void Idle(TObject*, bool& done) {
    web::Engine::Instance().ProcessEvents();
    Present();
    done = true;
  }
  void Message(MSG& msg, bool& handled) {
    if (msg.hwnd == nullptr && msg.message == WM_NULL) {
      web::Engine::Instance().ProcessEvents();
      handled = true;
    }
  }
  void Tick(TObject*) {
    web::Engine::Instance().ProcessEvents();
    Present();
    if (scripted) {
      switch (script.Play(rtl::GetTickCount64())) {
        case display::StepScript::State::Running: break;
        case display::StepScript::State::Done: scripted = false; break;  // the program goes on
        case display::StepScript::State::Failed:
          scriptFailed = true;
          [[fallthrough]];
        case display::StepScript::State::Quit:
          scripted = false;
          Application->Terminate();
          break;
      }
    }
    if (!shot.path.empty() && !clicked && rtl::GetTickCount() - started >= shot.afterMs / 2) {
      clicked = true;
      display::ClickScreenshotPoints(shot);
    }
    if (!shot.path.empty() && !shotTaken && rtl::GetTickCount() - started >= shot.afterMs) {
      shotTaken = true;
      if (!display::SaveScreenshot(shot.path)) std::fprintf(stderr, "tessivo: cannot write %s\n", shot.path.c_str());
      if (shot.thenQuit) Application->Terminate();
    }
  }
  void Present() {
    if (hostClosed.exchange(false) || (presenter && !presenter->Pump())) Application->Terminate();
    MarkFirstFrame();
    MarkCatalogue();
  }
  // TESSIVO_FIRST_FRAME=1: one line on the error output the moment the
  // first screen showing the main window fully painted has gone to the
  // display (for measuring the start-up from outside).
  bool markFirstFrame = false;
  void MarkFirstFrame() {
    if (!markFirstFrame || !Mainform || !Mainform->HandleAllocated()) return;
    if (!IsWindowVisible(Mainform->Handle()) || (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT)) return;
    markFirstFrame = false;
    Marked("first frame");
  }
  // With it, also lines for the main window's first activation (as its
  // handler starts: the catalogue timer runs from then), for the catalogue
  // timer's firing and for each time the screen handed to the display starts
  // or stops showing the catalogue tree drawn with its folders: what a user
  // waits for.
  bool markCatalogue = false;
  bool activationSeen = false;
  bool timerSeen = false;
  bool catalogueShown = false;
  TNotifyEvent formActivate, catalogueTimer;
  void Marked(const char* what) {
    std::fprintf(stderr, "tessivo: %s after %u ms\n", what, unsigned(rtl::GetTickCount() - started));
    std::fflush(stderr);
  }
  void Activated(TObject* sender) {
    if (!activationSeen) {
      activationSeen = true;
      Marked("activated");
    }
    if (formActivate) formActivate(sender);
  }
  void CatalogueTimer(TObject* sender) {
    if (!timerSeen) {
      timerSeen = true;
      Marked("catalogue timer");
    }
    if (catalogueTimer) catalogueTimer(sender);
  }
  // Puts the marks in front of the window's own handlers.
  void WatchStart(TMainform* form) {
    if (!markCatalogue) return;
    formActivate = form->OnActivate;
    form->OnActivate = TNotifyEvent::Bind<&ScreenPump::Activated>(this);
    catalogueTimer = form->intial_timer->OnTimer;
    form->intial_timer->SetOnTimer(TNotifyEvent::Bind<&ScreenPump::CatalogueTimer>(this));
  }
  void MarkCatalogue() {
    if (!markCatalogue || !presenter || !Mainform || !Mainform->HandleAllocated()) return;
    const bool shown = CatalogueOnScreen();
    if (shown == catalogueShown) return;
    catalogueShown = shown;
    Marked(shown ? "catalogue shown" : "catalogue gone");
  }
  // The tree holds nodes and the screen shown draws them: the tree's client
  // area there holds text, not only its background.
  bool CatalogueOnScreen() const {
    TUcTreeView* tree = Mainform->courseTreeview;
    if (!tree || !tree->HandleAllocated()) return false;
    const HWND h = tree->Handle();
    if (!IsWindowVisible(h) || SendMessageW(h, TVM_GETCOUNT, 0, 0) == 0) return false;
    RECT r{};
    GetClientRect(h, &r);
    POINT corner[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ClientToScreen(h, &corner[0]);
    ClientToScreen(h, &corner[1]);
    const gdi::Surface& screen = presenter->Shown();
    const uint32_t background = gdi::PixelFromColor(GetSysColor(COLOR_WINDOW));
    int text = 0;
    for (int y = corner[0].y; y < corner[1].y; ++y)
      for (int x = corner[0].x; x < corner[1].x; ++x)
        if (screen.Contains(x, y) && screen.Row(y)[x] != background) ++text;
    return text >= 100;
  }
};

}  // namespace

int main() {
  presenter = display::CreatePresenter();
  ScreenPump pump;
  display::TimedScreenshotFromEnvironment(pump.shot);
  pump.started = rtl::GetTickCount();
  if (const char* mark = std::getenv("TESSIVO_FIRST_FRAME"); mark && std::string(mark) == "1")
    pump.markFirstFrame = pump.markCatalogue = true;
  // TESSIVO_SCRIPT names a file of user steps played against the program.
  if (const char* script = std::getenv("TESSIVO_SCRIPT"); script && *script) {
    std::string error;
    if (!pump.script.Load(script, error)) {
      std::fprintf(stderr, "tessivo: %s\n", error.c_str());
      return 2;
    }
    pump.scripted = true;
  }

  StartProgramUnits();
  int result = 0;
  {
    Application->Initialize();
    Application->SetTitle("Tessivo V1.0");
    Application->OnIdle = TIdleEvent::Bind<&ScreenPump::Idle>(&pump);
    Application->OnMessage = TMessageEvent::Bind<&ScreenPump::Message>(&pump);
    presenter->SetOnClose([] { hostClosed = true; });
    // Moving or sizing a window runs a loop of its own: it shows the screen
    // as it goes, not only on the frame timer.
    win::SetModalFrameCallback([&pump] { pump.Present(); });
    auto* frame = new TTimer(Application);
    frame->SetInterval(40);
    frame->SetOnTimer(TNotifyEvent::Bind<&ScreenPump::Tick>(&pump));
    Application->CreateForm(Mainform);
    pump.WatchStart(Mainform);
    Application->Run();
  }
  win::SetModalFrameCallback(nullptr);
  // ... and end in the reverse order.
  frmMain_Finalize();
  UcMenusFinalize();
  UcFormsFinalize();
  DoneForms();
  presenter.reset();
  return pump.scriptFailed ? 1 : result;
}
