// The wide wrappers on both platform kinds: the W call with the caller's text
// unchanged, and the ANSI path through the process code page. A code page
// that cannot hold the test's Chinese text shows which path was taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/rtl/files.h"
#include "platform/win/kernel.h"
#include "platform/win/winapi.h"
#include "unicode/UcSysUtils.h"
#include "unicode/UcWindows.h"

namespace {

const std::u16string kChinese = u"\u4E2D\u6587\u5B57\u5E55";  // four characters outside code page 1252

struct PathCase {
  const char* name;
  bool unicode;  // UnicodePlatform
  UINT acp;      // the process ANSI code page
  // True where the Chinese text survives the path: always on the W call, and on the ANSI path when
  // the code page is 936. It is false where 1252 cannot hold the text.
  bool keepsChinese;
};

std::string CaseName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; }

const PathCase kPaths[] = {
    {"WideCall", true, 1252, true},
    {"AnsiPathGbk", false, 936, true},
    {"AnsiPathLatin", false, 1252, false},
};

class WrapperPath : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    // The code page is set before the platform override is created, and TearDown undoes the two in
    // reverse order. The previous code page is kept so it can be restored.
    oldAcp_ = rtl::SetACP(GetParam().acp);
    platform_ = std::make_unique<TUcPlatformOverride>(GetParam().unicode);
    // The directory name carries the process id and the case name, so separate runs and parameter
    // cases never share files. TearDown removes the whole directory.
    dir_ = std::filesystem::temp_directory_path() / ("ucwin_" + std::to_string(::getpid()) + "_" + GetParam().name);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    platform_.reset();
    rtl::SetACP(oldAcp_);
    std::filesystem::remove_all(dir_);
  }
  // The trailing slash lets file names be appended directly.
  WideString Dir() const { return rtl::FromNativePath(dir_.string()) + u"/"; }
  // What the caller's text becomes on this path.
  WideString Expected(const WideString& text) const {
    // On a lossy path the expected text is the caller's text sent through 1252 and back.
    // Characters 1252 lacks become whatever that round trip yields, while ASCII stays.
    return GetParam().keepsChinese ? text : rtl::AnsiToWide(rtl::WideToAnsi(text, 1252), 1252);
  }

  UINT oldAcp_ = 0;
  std::unique_ptr<TUcPlatformOverride> platform_;
  std::filesystem::path dir_;
};

TEST_P(WrapperPath, SetWindowTextReachesTheWindow) {
  // The class is registered under the same name for each parameter. Resetting the window system
  // before and after keeps every case starting without it.
  win::ResetWindowSystem();
  WNDCLASSW wc;
  wc.lpfnWndProc = win::ProcFromFunctionW(DefWindowProcW);
  wc.lpszClassName = u"UcWideText";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND h = CreateWindowExW(0, u"UcWideText", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  WideString text = u"A " + kChinese;
  EXPECT_TRUE(WideSetWindowText(h, text.c_str()));
  char16_t buf[64] = {};
  // The text is read back through the W call, so any difference comes only from the wrapper's
  // path.
  GetWindowTextW(h, buf, 64);
  EXPECT_EQ(WideString(buf), Expected(text));
  DestroyWindow(h);
  win::ResetWindowSystem();
}

TEST_P(WrapperPath, CreateFileNamesTheFile) {
  WideString name = Dir() + kChinese + u".txt";
  HANDLE h = WideFileCreate(name);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The handle is backed by a POSIX descriptor, so one byte is written straight through it to show
  // the handle is open for writing.
  EXPECT_EQ(::write(win::FileDescriptor(h), "x", 1), 1);
  CloseHandle(h);
  WideString made = Dir() + Expected(kChinese) + u".txt";
  EXPECT_TRUE(rtl::FileExists(made));
  // The requested name exists only on paths that kept the Chinese. On the lossy path only the
  // converted name was made.
  EXPECT_EQ(rtl::FileExists(name), GetParam().keepsChinese);
  HANDLE again = WideFileOpen(made, 0x20);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST_P(WrapperPath, FullPathNameAndFilePart) {
  WideString name = Dir() + u"sub/../" + kChinese + u".srt";
  char16_t buf[300];
  char16_t* filePart = nullptr;
  // The sub/.. step is resolved away. The returned count is the full path's length without its
  // terminator, and filePart points at the last name inside buf.
  DWORD n = WideGetFullPathName(name.c_str(), 300, buf, &filePart);
  WideString expected = Dir() + Expected(kChinese) + u".srt";
  ASSERT_EQ(n, expected.size());
  EXPECT_EQ(WideString(buf), expected);
  ASSERT_NE(filePart, nullptr);
  EXPECT_EQ(WideString(filePart), Expected(kChinese) + u".srt");
  EXPECT_EQ(WideExpandFileName(name), expected);
}

TEST_P(WrapperPath, FullPathNameTooSmallAsksForTheSizeAndLeavesAnEmptyText) {
  WideString name = Dir() + u"name.txt";
  char16_t buf[4] = {u'#', u'#', u'#', u'#'};
  char16_t* filePart = buf;
  DWORD n = WideGetFullPathName(name.c_str(), 4, buf, &filePart);
  // Four units cannot hold the path, so the call returns the size needed with the terminator. That
  // is the name's length plus one, because this path has nothing to resolve. Only the ANSI path is
  // checked for an emptied buffer and a null filePart. Both start as # and buf, so any change
  // shows they were written.
  EXPECT_EQ(n, name.size() + 1);
  if (!GetParam().unicode) {
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(filePart, nullptr);
  }
}

TEST_P(WrapperPath, DrawTextMeasuresTheConvertedText) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  auto measure = [&](const char16_t* text, int count, bool viaWrapper) {
    RECT rc{0, 0, 0, 0};
    if (viaWrapper) WideDrawText(dc, text, count, &rc, DT_CALCRECT | DT_SINGLELINE);
    else DrawTextW(dc, text, count, &rc, DT_CALCRECT | DT_SINGLELINE);
    return rc;
  };
  // Only the first two characters count.
  RECT got = measure(kChinese.c_str(), 2, true);
  WideString shown = Expected(kChinese.substr(0, 2));
  EXPECT_EQ(got, measure(shown.c_str(), -1, false));
  EXPECT_GT(got.right, 0);
  DeleteDC(dc);
}

TEST_P(WrapperPath, LoadStringReadsTheStringTable) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  win::SetResourceString(module, 0x51, u"first");
  win::SetResourceString(module, 0x53, kChinese);
  char16_t buf[64];
  // The return value excludes the terminator.
  EXPECT_EQ(WideLoadString(module, 0x53, buf, 64), 4);
  EXPECT_EQ(WideString(buf), kChinese);  // strings are UTF-16 in the table: no conversion on either path
  EXPECT_EQ(WideLoadString(module, 0x51, buf, 64), 5);
  EXPECT_EQ(WideString(buf), u"first");
  // A short buffer takes what fits, terminated.
  EXPECT_EQ(WideLoadString(module, 0x53, buf, 3), 2);
  EXPECT_EQ(WideString(buf), kChinese.substr(0, 2));
  // Missing entries and missing blocks.
  EXPECT_EQ(WideLoadString(module, 0x52, buf, 64), 0);
  EXPECT_EQ(WideLoadString(module, 0x999, buf, 64), 0);
  TResStringRec rec{module, 0x53};
  EXPECT_EQ(WideLoadResString(rec), kChinese);
  // The resources are cleared so the next parameter starts with an empty table.
  win::ClearResources(module);
}

TEST_P(WrapperPath, SystemErrorTexts) {
  EXPECT_EQ(WideSysErrorMessage(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified.");
  // A code without system text falls back to a fixed sentence that carries the number.
  EXPECT_EQ(WideSysErrorMessage(54321), u"Unspecified error (54321) from system.");
  SetLastError(ERROR_ACCESS_DENIED);
  try {
    // A zero argument counts as failure. The call raises EOSError built from the last error, 5,
    // and its message holds both the system text and the code.
    WideCheckWin32(0);
    FAIL() << "no error raised";
  } catch (const rtl::EOSError& e) {
    EXPECT_NE(e.MessageW().find(u"Access is denied."), WideString::npos);
    EXPECT_NE(e.MessageW().find(u"Code: 5."), WideString::npos);
  }
  // A nonzero value passes through unchanged.
  EXPECT_EQ(WideCheckWin32(7), 7u);
}

INSTANTIATE_TEST_SUITE_P(Paths, WrapperPath, ::testing::ValuesIn(kPaths), CaseName);

TEST(WideFileOpen, ModesMapToAccessAndSharing) {
  // This test runs on the process's own platform kind, outside the path parameters. In a mode, the
  // high nibble picks the sharing and the low bits the access: 0 reads and 1 writes.
  auto dir = std::filesystem::temp_directory_path() / ("ucopen_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WideString name = rtl::FromNativePath((dir / "f.txt").string());
  HANDLE created = WideFileCreate(name);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  // Created without sharing: nobody else gets in while it is open.
  EXPECT_EQ(WideFileOpen(name, 0x40), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(created);

  HANDLE reader = WideFileOpen(name, 0x20);  // read, others may only read
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE reader2 = WideFileOpen(name, 0x40);
  EXPECT_NE(reader2, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WideFileOpen(name, 0x41), INVALID_HANDLE_VALUE);  // a writer is refused
  CloseHandle(reader2);
  CloseHandle(reader);
  // Once both readers are closed the same write mode succeeds, so the refusal came from the
  // reader's sharing, not from the file.
  HANDLE writer = WideFileOpen(name, 0x41);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);

  // Sharing values past 4 and access 3 name no mode.
  EXPECT_EQ(WideFileOpen(name, 0x50), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WideFileOpen(name, 0x03), INVALID_HANDLE_VALUE);
  // A missing file.
  EXPECT_EQ(WideFileOpen(name + u".missing", 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  std::filesystem::remove_all(dir);
}

}  // namespace
