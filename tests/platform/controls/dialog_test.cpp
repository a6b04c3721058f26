// Dialogs and message boxes, answered through the hook or by keyboard input.
#include "ctltest.h"
#include "platform/controls/dialogs.h"

#include <filesystem>
#include <fstream>

namespace ctltest {
namespace {

class DialogTest : public ControlsTest {
 protected:
  // The answer hooks capture locals of the test body, so the hook is removed before the fixture
  // tears down the window system.
  void TearDown() override {
    ctl::SetDialogAnswerHook(nullptr);
    ControlsTest::TearDown();
  }
};

TEST_F(DialogTest, MessageBoxAnsweredByTheHook) {
  struct Case {
    UINT type;
    int answer;
  };
  // Each case pairs a box type with the answer the hook returns. MessageBoxW must return that
  // answer without any input.
  const Case cases[] = {{MB_OK, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_YESNOCANCEL, IDCANCEL},
                        {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDRETRY}};
  for (const Case& c : cases) {
    ctl::ModalDialog seen;
    bool ownerEnabled = true;
    std::vector<std::u16string> buttons;
    std::u16string cls;
    ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
      seen = d;
      char16_t name[16] = {};
      GetClassNameW(d.hwnd, name, 16);
      cls = name;
      // Read inside the hook, while the box is up, to show that the owner is disabled during the
      // box.
      ownerEnabled = IsWindowEnabled(host);
      // Walks the box's children in window order and keeps the texts of the Button ones, so their
      // labels and order can be checked.
      for (HWND w = GetWindow(d.hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char16_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (std::u16string(cls) == u"Button") buttons.push_back(TextW(w));
      }
      return c.answer;
    });
    EXPECT_EQ(MessageBoxW(host, u"要保存字幕吗?", u"Tessivo", c.type), c.answer);
    EXPECT_EQ(seen.kind, ctl::DialogKind::MessageBox);
    EXPECT_EQ(seen.text, u"要保存字幕吗?");
    EXPECT_EQ(seen.title, u"Tessivo");
    EXPECT_EQ(seen.type, c.type);
    EXPECT_EQ(cls, u"#32770");
    EXPECT_FALSE(ownerEnabled) << "the owner is disabled while the box runs";
    EXPECT_TRUE(IsWindowEnabled(host)) << "and enabled again after";
    // After returning, the box window must be gone.
    EXPECT_FALSE(IsWindow(seen.hwnd));
    // Only the yes/no case checks the labels, with Yes before No.
    if ((c.type & MB_TYPEMASK) == MB_YESNO) EXPECT_EQ(buttons, (std::vector<std::u16string>{u"是(&Y)", u"否(&N)"}));
  }
}

TEST_F(DialogTest, MessageBoxKeysEnterDefaultEscapeCancel) {
  struct Case {
    UINT type;
    std::vector<UINT> keys;
    int result;
  };
  // In the last case, Escape is ignored because there is no Cancel button. Tab then moves from
  // Yes, the default, to No, and Enter presses No.
  const Case cases[] = {
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},                  // a lone OK answers Escape too
      {MB_YESNO, {VK_ESCAPE, VK_TAB, VK_RETURN}, IDNO},  // no Cancel: Escape does nothing; Tab moves to No
  };
  for (const Case& c : cases) {
    ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> {
      // Returning nullopt lets the box run its own modal loop. Each key is queued to run on one
      // WM_ENTERIDLE sent to the host, so keys arrive one at a time, after the loop has handled
      // the one before.
      for (UINT k : c.keys) log.idleSteps.push_back([this, k] { Key(k); });
      return std::nullopt;
    });
    EXPECT_EQ(MessageBoxA(host, "text", "caption", c.type), c.result) << c.type;
  }
}

TEST_F(DialogTest, TemplateDialogTabOrderEnterAndInit) {
  ctl::DialogTemplate tpl;
  tpl.title = u"登录";
  tpl.clientWidth = 240;
  tpl.clientHeight = 120;
  auto item = [](const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id) {
    ctl::DialogItem it;
    it.className = cls;
    it.text = text;
    it.style = WS_VISIBLE | style;
    it.rect = r;
    it.id = id;
    return it;
  };
  tpl.items = {item(u"Static", u"Name", SS_LEFT, RECT{10, 10, 60, 26}, -1),
               item(u"Edit", u"", WS_TABSTOP | ES_AUTOHSCROLL, RECT{70, 10, 230, 30}, 10),
               item(u"Edit", u"", WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, RECT{70, 40, 230, 60}, 11),
               item(u"Button", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{70, 80, 140, 104}, IDOK),
               item(u"Button", u"Cancel", WS_TABSTOP, RECT{150, 80, 220, 104}, IDCANCEL)};
  // Static because the dialog procedure is a captureless lambda that must convert to a function
  // pointer and cannot reach locals.
  static std::u16string name, pass;
  static int inits = 0;
  // Reset on each run, since static locals keep their value between runs.
  inits = 0;
  auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      ++inits;
      // 42 is the init parameter passed to DialogBoxFromTemplate.
      EXPECT_EQ(l, 42);
      return TRUE;
    }
    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
      char16_t buf[64] = {};
      GetDlgItemTextW(d, 10, buf, 64);
      name = buf;
      GetDlgItemTextW(d, 11, buf, 64);
      pass = buf;
      // 7 for OK and 8 for Cancel become the return value of DialogBoxFromTemplate. This tells the
      // two endings apart.
      EndDialog(d, LOWORD(w) == IDOK ? 7 : 8);
      return TRUE;
    }
    return FALSE;
  };
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    EXPECT_EQ(d.kind, ctl::DialogKind::Dialog);
    // The static is not a tab stop, so the first tab stop is edit 10.
    EXPECT_EQ(GetFocus(), GetDlgItem(d.hwnd, 10)) << "the first tab stop has the focus";
    // Type the name, Tab to the password edit, type the password, then Enter. Enter presses the
    // default button, OK, which ends the dialog with 7.
    log.idleSteps = {[&] { win::InjectText(u"小明"); }, [&] { Key(VK_TAB); }, [&] { win::InjectText(u"pw"); },
                     [&] { Key(VK_RETURN); }};
    return std::nullopt;
  });
  EXPECT_EQ(ctl::DialogBoxFromTemplate(tpl, host, proc, 42), 7);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(name, u"小明");
  EXPECT_EQ(pass, u"pw");
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> {
    // The key is injected before the modal loop runs and is handled by it. Escape maps to
    // IDCANCEL, so the result is 8.
    Key(VK_ESCAPE);
    return std::nullopt;
  });
  EXPECT_EQ(ctl::DialogBoxFromTemplate(tpl, host, proc, 42), 8);
}

TEST_F(DialogTest, DialogMessagesPassTheDialogFilter) {
  // Static for the same reason as in the template test: the hook procedure is a captureless
  // lambda.
  static int seen = 0;
  seen = 0;
  HHOOK h = SetWindowsHookExW(WH_MSGFILTER, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    // Counts key-downs that the dialog loop passes through the message filter with code
    // MSGF_DIALOGBOX.
    if (code == MSGF_DIALOGBOX && reinterpret_cast<MSG*>(l)->message == WM_KEYDOWN) ++seen;
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, GetCurrentThreadId());
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> {
    Key(VK_RETURN);
    return std::nullopt;
  });
  EXPECT_EQ(MessageBoxW(host, u"x", u"y", MB_OK), IDOK);
  UnhookWindowsHookEx(h);
  EXPECT_GE(seen, 1);
}

TEST_F(DialogTest, FileDialogsAndFolderChooserAnsweredByTheHook) {
  namespace fs = std::filesystem;
  // The process id makes the folder name unique per run. It holds one file and one subfolder for
  // the dialogs to list.
  fs::path dir = fs::temp_directory_path() / ("tess_ctl_dlg_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "a.srt") << "1";
  std::u16string dirW = rtl::Utf8ToWide(dir.string());

  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    EXPECT_EQ(d.kind, ctl::DialogKind::OpenFile);
    HWND list = GetDlgItem(d.hwnd, ctl::kFileListId);
    // The file list shows files by name and subfolders in brackets.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"a.srt")) >= 0, true);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"[sub]")) >= 0, true);
    SetDlgItemTextW(d.hwnd, ctl::kFileNameEditId, u"a.srt");
    Key(VK_RETURN);
    return std::nullopt;
  });
  char16_t file[260] = {};
  OPENFILENAMEW ofn;
  ofn.hwndOwner = host;
  // Description and pattern pairs, each part ended by a NUL. The literal's own terminator ends the
  // list.
  ofn.lpstrFilter = u"字幕\0*.srt\0全部\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = dirW.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file), rtl::Utf8ToWide((dir / "a.srt").string()));
  // nFileOffset and nFileExtension index into the returned path, at the name and just after the
  // dot.
  EXPECT_EQ(std::u16string(file + ofn.nFileOffset), u"a.srt");
  EXPECT_EQ(std::u16string(file + ofn.nFileExtension), u"srt");

  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    EXPECT_EQ(d.kind, ctl::DialogKind::SaveFile);
    SetDlgItemTextW(d.hwnd, ctl::kFileNameEditId, u"out");
    // Returning IDOK accepts at once with the name typed so far. "out" has no extension, so
    // lpstrDefExt adds ".txt".
    return IDOK;
  });
  char savedA[260] = {};
  OPENFILENAMEA sa;
  sa.hwndOwner = host;
  sa.lpstrFile = savedA;
  sa.nMaxFile = 260;
  std::string dirA = rtl::WideToAnsi(dirW);
  sa.lpstrInitialDir = dirA.c_str();
  sa.lpstrDefExt = "txt";
  ASSERT_TRUE(GetSaveFileNameA(&sa));
  EXPECT_EQ(std::string(savedA), (dir / "out.txt").string());

  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> { return IDCANCEL; });
  file[0] = 0;
  // A cancelled dialog makes GetOpenFileNameW return false.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));

  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    EXPECT_EQ(d.kind, ctl::DialogKind::Folder);
    EXPECT_EQ(d.text, u"选择视频文件夹");
    // Types the full path of the subfolder into the folder edit, then Enter accepts it.
    SetDlgItemTextW(d.hwnd, ctl::kFolderEditId, rtl::Utf8ToWide((dir / "sub").string()).c_str());
    Key(VK_RETURN);
    return std::nullopt;
  });
  BROWSEINFOW bi;
  bi.hwndOwner = host;
  bi.lpszTitle = u"选择视频文件夹";
  char16_t display[MAX_PATH] = {};
  bi.pszDisplayName = display;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  ASSERT_NE(pidl, nullptr);
  char16_t path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_EQ(std::u16string(path), rtl::Utf8ToWide((dir / "sub").string()));
  // The display name receives only the last part of the chosen path.
  EXPECT_EQ(std::u16string(display), u"sub");
  ILFree(pidl);
  fs::remove_all(dir);
}

// A box with a short text is still wide enough for its whole caption
// between the system-menu icon and the close box.
TEST_F(DialogTest, MessageBoxesShowTheirWholeCaption) {
  NONCLIENTMETRICSW ncm;
  // The caption text is measured in the font the system uses for captions, so its width compares
  // with the space the box leaves for it.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  HFONT captionFont = CreateFontIndirectW(&ncm.lfCaptionFont);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, captionFont);
  for (const char16_t* caption : {u"Tessivo", u"Tessivo V1.0  http://127.0.0.1:18730",
                                  u"Tessivo V1.0 字幕翻译与会员服务 — 提示信息"}) {
    SCOPED_TRACE(rtl::WideToUtf8(caption));
    SIZE text{};
    GetTextExtentPoint32W(dc, caption, int(std::u16string(caption).size()), &text);
    int room = 0;
    ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
      RECT r;
      GetWindowRect(d.hwnd, &r);
      // y is the vertical middle of the caption bar, below the sizing frame.
      const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
      int closeLeft = r.right, iconRight = r.left;
      // Hit-tests every x along that row. The leftmost close hit and the rightmost system-menu hit
      // bound the space left for the caption.
      for (int x = r.left; x < r.right; ++x) {
        LRESULT hit = SendMessageW(d.hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        if (hit == HTCLOSE) closeLeft = std::min(closeLeft, x);
        if (hit == HTSYSMENU) iconRight = std::max(iconRight, x);
      }
      room = closeLeft - iconRight;
      return IDOK;
    });
    EXPECT_EQ(MessageBoxW(host, u"好", caption, MB_OK), IDOK);
    // Each of the three captions is longer than the one before. The box must widen until the free
    // space exceeds the measured text width.
    EXPECT_GT(room, text.cx);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(captionFont);
}

}  // namespace
}  // namespace ctltest
