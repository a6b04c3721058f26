// The open and save file dialogs and the folder chooser: "#32770" dialogs
// over the real file system, with a folder list, a file-name edit and the
// filter of the caller.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/dialogs.h"

namespace fs = std::filesystem;

// Identifies a folder only by its path text: ChooseFolder allocates one with new, the
// SHGetPathFromIDList functions read path back out, and ILFree deletes it.
struct ITEMIDLIST {
  std::u16string path;
};

namespace ctl {
namespace {

// Reset at the start of each RunFileDialog call and set only on failure, so CommDlgExtendedError
// reports 0 after a successful or cancelled dialog.
DWORD gLastError = 0;

// Paths travel through UTF-8 in both directions, so dialog strings and fs::path values convert
// without relying on the platform's native path encoding.
std::u16string FromPath(const fs::path& p) {
  std::u8string u = p.u8string();
  return rtl::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
}
fs::path ToPath(const std::u16string& s) {
  std::string u = rtl::WideToUtf8(s);
  return fs::path(std::u8string(u.begin(), u.end()));
}

// Glob of one pattern ("*.srt", "*.*", "*") against a file name, case-insensitive.
bool Match(std::u16string_view pat, std::u16string_view name) {
  // An empty pattern matches only an empty name, which is what ends a successful recursion.
  if (pat.empty()) return name.empty();
  // A star tries every split of the remaining name, including the empty rest, so "*.srt" against
  // "a.SRT" lets the star take "a" and then compares ".srt" one character at a time, ignoring
  // case.
  if (pat[0] == u'*') {
    for (size_t i = 0; i <= name.size(); ++i)
      if (Match(pat.substr(1), name.substr(i))) return true;
    return false;
  }
  if (name.empty()) return false;
  // A question mark consumes any single character; every other pattern character must equal the
  // name's character, ignoring case.
  if (pat[0] != u'?' && CompareNoCase(pat.substr(0, 1), name.substr(0, 1)) != 0) return false;
  return Match(pat.substr(1), name.substr(1));
}

// Patterns are separated by ';' and leading spaces are trimmed from each, so "*.srt; *.ass"
// matches "x.ass" on its second piece; an empty pattern string accepts every name.
bool MatchAny(const std::u16string& patterns, const std::u16string& name) {
  if (patterns.empty()) return true;
  size_t start = 0;
  // Using <= lets the piece after the last ';' run too, and the loop ends once start moves past
  // the end.
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string::npos) end = patterns.size();
    std::u16string p = patterns.substr(start, end - start);
    while (!p.empty() && p.front() == u' ') p.erase(p.begin());
    // "*.*" and "*" accept any name outright, so a file with no dot still shows under "*.*", which
    // Match alone would reject.
    if (p == u"*.*" || p == u"*" || Match(p, name)) return true;
    start = end + 1;
  }
  return false;
}

struct Filter {
  std::u16string name, patterns;
};

// Reads consecutive NUL-terminated strings as display-name and pattern pairs until an empty
// string; a name with no pattern after it ends parsing without being added, and a null pointer
// gives no filters.
std::vector<Filter> ParseFilters(LPCWSTR f) {
  std::vector<Filter> v;
  if (!f) return v;
  while (*f) {
    Filter x;
    x.name = f;
    f += x.name.size() + 1;
    if (!*f) break;
    x.patterns = f;
    f += x.patterns.size() + 1;
    v.push_back(x);
  }
  return v;
}

// Shared between RunFileDialog and FileDialogProc through a window property; filter is a
// zero-based index into filters, and result stays empty until Accept approves a name.
struct FileDialog {
  bool save = false;
  DWORD flags = 0;
  fs::path folder;
  std::vector<Filter> filters;
  int filter = 0;
  std::u16string defExt;
  std::u16string result;
  int resultFilter = 0;
  std::u16string lastName;  // the file-name edit as the dialog closed
};

// The path a name stands for: relative names are in the current folder, and
// a name without an extension takes the default one.
fs::path Resolve(const FileDialog* d, const std::u16string& name) {
  fs::path p = ToPath(name);
  // Example: with folder "C:\sub", name "notes" and defExt "txt", the path becomes
  // "C:\sub\notes.txt"; "notes.md" keeps its own extension.
  if (p.is_relative()) p = d->folder / p;
  if (!p.has_extension() && !d->defExt.empty()) p += ToPath(u"." + d->defExt);
  return p;
}

// Rebuilds the list as "[..]", then bracketed folder names, then the files passing the current
// filter, with folders and files each sorted ignoring case, and shows the folder in the static
// with id 0x440.
void FillList(HWND dlg, FileDialog* d) {
  HWND list = GetDlgItem(dlg, kFileListId);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(u"[..]"));
  std::vector<std::u16string> dirs, files;
  std::error_code ec;
  // The error_code overloads mean an unreadable folder ends the listing quietly instead of
  // throwing.
  for (fs::directory_iterator it(d->folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::u16string name = FromPath(it->path().filename());
    // Names starting with a dot are left out, so hidden entries of that form never show.
    if (name.empty() || name[0] == u'.') continue;
    std::error_code e2;
    if (it->is_directory(e2)) {
      dirs.push_back(u"[" + name + u"]");
    } else if (d->filters.empty() || MatchAny(d->filters[size_t(d->filter)].patterns, name)) {
      files.push_back(name);
    }
  }
  std::sort(dirs.begin(), dirs.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
  std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
  for (auto& s : dirs) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  for (auto& s : files) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  std::u16string title = FromPath(d->folder);
  SetDlgItemTextW(dlg, 0x440, title.c_str());
}

bool Enter(HWND dlg, FileDialog* d, const std::u16string& name) {
  // ".." comes from the "[..]" entry after its brackets are stripped and means the parent folder;
  // anything else is a subfolder of the current one.
  fs::path p = name == u".." ? d->folder.parent_path() : d->folder / ToPath(name);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return false;
  // weakly_canonical removes ".." components so the title shows a clean path; if it fails, the
  // uncanonicalised path is kept.
  d->folder = fs::weakly_canonical(p, ec);
  if (ec) d->folder = p;
  FillList(dlg, d);
  return true;
}

// Decides on the name in the edit; true when the dialog may end with it.
bool Accept(HWND dlg, FileDialog* d) {
  std::u16string name = WindowText(GetDlgItem(dlg, kFileNameEditId));
  while (!name.empty() && name.back() == u' ') name.pop_back();
  // A name made only of spaces counts as empty and leaves the dialog open.
  if (name.empty()) return false;
  std::error_code ec;
  // The folder test comes before Resolve, so a folder name is entered rather than given the
  // default extension.
  fs::path dir = ToPath(name).is_relative() ? d->folder / ToPath(name) : ToPath(name);
  if (fs::is_directory(dir, ec)) {
    d->folder = dir;
    FillList(dlg, d);
    SetDlgItemTextW(dlg, kFileNameEditId, u"");
    // Entering a folder clears the edit and keeps the dialog open.
    return false;
  }
  fs::path p = Resolve(d, name);
  // The checks run in this order: for open with OFN_FILEMUSTEXIST the file must exist, with
  // OFN_PATHMUSTEXIST its folder must exist, and for save with OFN_OVERWRITEPROMPT an existing
  // file needs a Yes; any failure keeps the dialog open.
  if (!d->save && (d->flags & OFN_FILEMUSTEXIST) && !fs::exists(p, ec)) {
    std::u16string msg = FromPath(p) + u"\r\n找不到文件。\r\n请检查文件名是否正确。";
    MessageBoxW(dlg, msg.c_str(), WindowText(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if ((d->flags & OFN_PATHMUSTEXIST) && !fs::is_directory(p.parent_path(), ec)) {
    std::u16string msg = FromPath(p.parent_path()) + u"\r\n路径不存在。";
    MessageBoxW(dlg, msg.c_str(), WindowText(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (d->save && (d->flags & OFN_OVERWRITEPROMPT) && fs::exists(p, ec)) {
    std::u16string msg = FromPath(p) + u" 已存在。\r\n要替换它吗?";
    if (MessageBoxW(dlg, msg.c_str(), WindowText(dlg).c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
  }
  // This and the fallback in RunFileDialog are the only places that set the result.
  d->result = FromPath(p);
  d->resultFilter = d->filter;
  return true;
}

INT_PTR FileDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Before WM_INITDIALOG stores the property this is null, which is why WM_COMMAND checks it.
  auto* d = static_cast<FileDialog*>(GetPropW(dlg, u"TessFileDialog"));
  switch (msg) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<FileDialog*>(lParam);
      SetPropW(dlg, u"TessFileDialog", d);
      HWND combo = GetDlgItem(dlg, kFileTypeComboId);
      for (auto& f : d->filters) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(f.name.c_str()));
      if (!d->filters.empty()) SendMessageW(combo, CB_SETCURSEL, WPARAM(d->filter), 0);
      FillList(dlg, d);
      SetFocus(GetDlgItem(dlg, kFileNameEditId));
      // FALSE tells the dialog manager that focus was already set, keeping it on the file-name
      // edit.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK) {
        if (Accept(dlg, d)) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (id == kFileTypeComboId && code == CBN_SELCHANGE) {
        // CB_GETCURSEL gives -1 when nothing is selected; max turns that into the first filter.
        d->filter = std::max(0, int(SendDlgItemMessageW(dlg, kFileTypeComboId, CB_GETCURSEL, 0, 0)));
        FillList(dlg, d);
        return TRUE;
      }
      // A single click copies a file name into the edit; a double click enters a folder or accepts
      // a file. Folder entries are recognised by their surrounding brackets.
      if (id == kFileListId && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        HWND list = GetDlgItem(dlg, kFileListId);
        int i = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
        if (i < 0) return TRUE;
        // The buffer has one extra character for the terminator, and resizing to the returned
        // length drops it.
        std::u16string s(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, u'\0');
        s.resize(size_t(SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(s.data()))));
        bool folder = s.size() >= 2 && s.front() == u'[' && s.back() == u']';
        if (folder) {
          if (code == LBN_DBLCLK) Enter(dlg, d, s.substr(1, s.size() - 2));
        } else {
          SetDlgItemTextW(dlg, kFileNameEditId, s.c_str());
          if (code == LBN_DBLCLK && Accept(dlg, d)) EndDialog(dlg, IDOK);
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // The edit text is saved here because RunModal may end the dialog without Accept running,
      // and RunFileDialog reads it afterwards.
      if (d) d->lastName = WindowText(GetDlgItem(dlg, kFileNameEditId));
      return FALSE;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message the window gets, so the property is removed only after
      // WM_DESTROY has used it.
      RemovePropW(dlg, u"TessFileDialog");
      return FALSE;
    default:
      return FALSE;
  }
}

bool RunFileDialog(OPENFILENAMEW* ofn, bool save) {
  gLastError = 0;
  // lpstrFile is both the initial name and the output buffer, so it must exist with room for at
  // least one character.
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    gLastError = 0xFFFF;  // a bad structure
    return false;
  }
  FileDialog d;
  d.save = save;
  d.flags = ofn->Flags;
  d.filters = ParseFilters(ofn->lpstrFilter);
  // nFilterIndex is one-based, and 0 or an index past the last filter selects the first filter.
  d.filter = ofn->nFilterIndex > 0 ? int(ofn->nFilterIndex) - 1 : 0;
  if (d.filter >= int(d.filters.size())) d.filter = 0;
  if (ofn->lpstrDefExt) d.defExt = ofn->lpstrDefExt;
  std::u16string initial = ofn->lpstrFile;
  std::error_code ec;
  // The starting folder is lpstrInitialDir when given and non-empty, else the current directory.
  d.folder = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? ToPath(ofn->lpstrInitialDir) : fs::current_path(ec);
  // A starting name whose folder exists overrides that choice: "D:\subs\a.srt" opens in "D:\subs"
  // with "a.srt" in the edit.
  if (!initial.empty()) {
    fs::path ip = ToPath(initial);
    if (ip.has_parent_path() && fs::is_directory(ip.parent_path(), ec)) {
      d.folder = ip.parent_path();
      initial = FromPath(ip.filename());
    }
  }
  std::u16string title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"另存为" : u"打开");

  DialogTemplate tpl;
  tpl.title = title;
  tpl.clientWidth = 420;
  tpl.clientHeight = 300;
  auto add = [&](const char16_t* cls, const std::u16string& text, DWORD style, RECT r, int id, DWORD ex = 0) {
    DialogItem it;
    it.className = cls;
    it.text = text;
    it.style = WS_VISIBLE | style;
    it.exStyle = ex;
    it.rect = r;
    it.id = id;
    tpl.items.push_back(it);
  };
  add(u"Static", u"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, RECT{10, 8, 410, 24}, 0x440);
  add(u"ListBox", u"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, RECT{10, 28, 410, 200},
      kFileListId, WS_EX_CLIENTEDGE);
  add(u"Static", u"文件名(&N):", SS_LEFT, RECT{10, 212, 90, 228}, 0x442);
  add(u"Edit", initial, WS_TABSTOP | ES_AUTOHSCROLL, RECT{95, 208, 320, 230}, kFileNameEditId, WS_EX_CLIENTEDGE);
  add(u"Static", u"文件类型(&T):", SS_LEFT, RECT{10, 244, 90, 260}, 0x441);
  // The combo's rectangle reaches past the dialog's height because it includes the drop-down part.
  add(u"ComboBox", u"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{95, 240, 320, 360}, kFileTypeComboId);
  add(u"Button", save ? u"保存(&S)" : u"打开(&O)", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{330, 207, 410, 231}, IDOK);
  add(u"Button", u"取消", WS_TABSTOP | BS_PUSHBUTTON, RECT{330, 239, 410, 263}, IDCANCEL);
  // d lives on this stack frame throughout RunModal, so the pointer stored as a window property
  // stays valid while the dialog exists.
  HWND dlg = CreateDialogFromTemplate(tpl, ofn->hwndOwner, &FileDialogProc, LPARAM(&d));
  if (!dlg) return false;
  ModalDialog info;
  info.kind = save ? DialogKind::SaveFile : DialogKind::OpenFile;
  info.title = title;
  INT_PTR r = RunModal(dlg, ofn->hwndOwner, info);
  // A dialog ended with IDOK from outside never ran Accept, so the last edit text is resolved here
  // without the existence or overwrite checks.
  if (r == IDOK && d.result.empty() && !d.lastName.empty()) {
    // Ended from outside (an answer hook): the name in the edit is the answer.
    d.result = FromPath(Resolve(&d, d.lastName));
    d.resultFilter = d.filter;
  }
  if (r != IDOK || d.result.empty()) return false;
  // On a short buffer, the first WORD of lpstrFile receives the length needed including the
  // terminator, capped at 0xFFFF: a 300-character result gives 301.
  if (d.result.size() + 1 > ofn->nMaxFile) {
    gLastError = 0x3003;  // the buffer is too small
    if (ofn->nMaxFile >= 2) {
      WORD need = WORD(std::min<size_t>(d.result.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof(need));
    }
    return false;
  }
  std::copy(d.result.begin(), d.result.end(), ofn->lpstrFile);
  ofn->lpstrFile[d.result.size()] = 0;
  size_t slash = d.result.find_last_of(u"/\\");
  // For "C:\a\b.srt" (10 characters), the last backslash is at 4, so nFileOffset is 5; the dot is
  // at 6, so nFileExtension is 7. A dot before the offset, as in "C:\a.b\c", gives the full length
  // instead.
  ofn->nFileOffset = WORD(slash == std::u16string::npos ? 0 : slash + 1);
  size_t dot = d.result.find_last_of(u'.');
  ofn->nFileExtension = WORD((dot == std::u16string::npos || dot < ofn->nFileOffset) ? d.result.size() : dot + 1);
  ofn->nFilterIndex = DWORD(d.resultFilter + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    // The file title is the name after nFileOffset, cut to fit nMaxFileTitle including its
    // terminator.
    std::u16string t = d.result.substr(ofn->nFileOffset);
    size_t n = std::min<size_t>(t.size(), ofn->nMaxFileTitle - 1);
    std::copy(t.begin(), t.begin() + long(n), ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  return true;
}

// Wide copy of an ANSI structure and back.
struct WideOfn {
  OPENFILENAMEW w;
  std::u16string filter, file, title, initialDir, defExt;
  std::vector<char16_t> fileBuf;
};

void ToWide(const OPENFILENAMEA* a, WideOfn* o) {
  o->w.hwndOwner = a->hwndOwner;
  o->w.Flags = a->Flags;
  o->w.nFilterIndex = a->nFilterIndex;
  if (a->lpstrFilter) {
    // Each filter piece is converted separately and its NUL separator kept; the final extra NUL
    // restores the double terminator ParseFilters stops at.
    const char* f = a->lpstrFilter;
    while (*f) {
      std::string part = f;
      o->filter += rtl::AnsiToWide(part);
      o->filter.push_back(0);
      f += part.size() + 1;
    }
    o->filter.push_back(0);
    o->w.lpstrFilter = o->filter.c_str();
  }
  if (a->lpstrTitle) {
    o->title = rtl::AnsiToWide(a->lpstrTitle);
    o->w.lpstrTitle = o->title.c_str();
  }
  if (a->lpstrInitialDir) {
    o->initialDir = rtl::AnsiToWide(a->lpstrInitialDir);
    o->w.lpstrInitialDir = o->initialDir.c_str();
  }
  if (a->lpstrDefExt) {
    o->defExt = rtl::AnsiToWide(a->lpstrDefExt);
    o->w.lpstrDefExt = o->defExt.c_str();
  }
  // The wide buffer holds max(nMaxFile, 1) * 2 + MAX_PATH characters (780 for nMaxFile 260), which
  // leaves RunFileDialog room; the caller's real limit is enforced in FromWide.
  o->fileBuf.assign(std::max<DWORD>(a->nMaxFile, 1) * 2 + MAX_PATH, 0);
  if (a->lpstrFile) {
    std::u16string s = rtl::AnsiToWide(a->lpstrFile);
    std::copy(s.begin(), s.end(), o->fileBuf.begin());
  }
  o->w.lpstrFile = o->fileBuf.data();
  o->w.nMaxFile = DWORD(o->fileBuf.size());
}

// Offsets are recomputed on the ANSI bytes because multibyte text can have a different length from
// the wide result.
BOOL FromWide(const WideOfn& o, OPENFILENAMEA* a) {
  std::string s = rtl::WideToAnsi(o.w.lpstrFile);
  // This gives the same 0x3003 code as the wide path when the converted name does not fit the
  // caller's buffer.
  if (s.size() + 1 > a->nMaxFile) {
    gLastError = 0x3003;
    return FALSE;
  }
  std::memcpy(a->lpstrFile, s.c_str(), s.size() + 1);
  size_t slash = s.find_last_of("/\\");
  a->nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = s.find_last_of('.');
  a->nFileExtension = WORD((dot == std::string::npos || dot < a->nFileOffset) ? s.size() : dot + 1);
  // RunFileDialog has already written the chosen one-based filter index into the wide structure.
  a->nFilterIndex = o.w.nFilterIndex;
  if (a->lpstrFileTitle && a->nMaxFileTitle) {
    std::string t = s.substr(a->nFileOffset);
    size_t n = std::min<size_t>(t.size(), a->nMaxFileTitle - 1);
    std::memcpy(a->lpstrFileTitle, t.data(), n);
    a->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

// --- the folder chooser ---------------------------------------------------------

struct FolderDialog {
  fs::path folder;
  std::u16string result;
  std::u16string lastPath;  // the path edit as the dialog closed
};

void FillFolders(HWND dlg, FolderDialog* d) {
  HWND list = GetDlgItem(dlg, kFolderListId);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(u".."));
  std::vector<std::u16string> dirs;
  std::error_code ec;
  for (fs::directory_iterator it(d->folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    std::u16string name = FromPath(it->path().filename());
    if (!name.empty() && name[0] != u'.' && it->is_directory(e2)) dirs.push_back(name);
  }
  std::sort(dirs.begin(), dirs.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
  for (auto& s : dirs) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  // Showing the browsed folder in the edit makes OK accept it unless another path is typed.
  SetDlgItemTextW(dlg, kFolderEditId, FromPath(d->folder).c_str());
}

INT_PTR FolderProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* d = static_cast<FolderDialog*>(GetPropW(dlg, u"TessFolderDialog"));
  switch (msg) {
    case WM_INITDIALOG:
      d = reinterpret_cast<FolderDialog*>(lParam);
      SetPropW(dlg, u"TessFolderDialog", d);
      FillFolders(dlg, d);
      // TRUE lets the dialog manager give focus to the first tab stop.
      return TRUE;
    case WM_COMMAND: {
      if (!d) return FALSE;
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK) {
        std::u16string p = WindowText(GetDlgItem(dlg, kFolderEditId));
        std::error_code ec;
        // Only an existing directory is accepted; the edit text is returned exactly as typed.
        if (!p.empty() && fs::is_directory(ToPath(p), ec)) {
          d->result = p;
          EndDialog(dlg, IDOK);
        } else {
          MessageBoxW(dlg, (p + u"\r\n文件夹不存在。").c_str(), WindowText(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (id == kFolderListId && code == LBN_DBLCLK) {
        HWND list = GetDlgItem(dlg, kFolderListId);
        int i = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
        if (i < 0) return TRUE;
        std::u16string s(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, u'\0');
        s.resize(size_t(SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(s.data()))));
        // Unlike Enter, navigation here neither checks nor canonicalises the new path, so repeated
        // ".." entries stay as written.
        d->folder = s == u".." ? d->folder.parent_path() : d->folder / ToPath(s);
        FillFolders(dlg, d);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (d) d->lastPath = WindowText(GetDlgItem(dlg, kFolderEditId));
      return FALSE;
    case WM_NCDESTROY:
      RemovePropW(dlg, u"TessFolderDialog");
      return FALSE;
    default:
      return FALSE;
  }
}

// Returns a heap ITEMIDLIST that the caller releases with ILFree, or null on cancel or when the
// window cannot be created.
ITEMIDLIST* ChooseFolder(HWND owner, const std::u16string& title, const std::u16string& start) {
  FolderDialog d;
  std::error_code ec;
  d.folder = start.empty() ? fs::current_path(ec) : ToPath(start);
  DialogTemplate tpl;
  tpl.title = u"浏览文件夹";
  tpl.clientWidth = 340;
  tpl.clientHeight = 300;
  auto add = [&](const char16_t* cls, const std::u16string& text, DWORD style, RECT r, int id, DWORD ex = 0) {
    DialogItem it;
    it.className = cls;
    it.text = text;
    it.style = WS_VISIBLE | style;
    it.exStyle = ex;
    it.rect = r;
    it.id = id;
    tpl.items.push_back(it);
  };
  add(u"Static", title, SS_LEFT | SS_NOPREFIX, RECT{10, 8, 330, 40}, 0x3742);
  add(u"ListBox", u"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, RECT{10, 44, 330, 220},
      kFolderListId, WS_EX_CLIENTEDGE);
  add(u"Edit", u"", WS_TABSTOP | ES_AUTOHSCROLL, RECT{10, 228, 330, 250}, kFolderEditId, WS_EX_CLIENTEDGE);
  add(u"Button", u"确定", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{170, 264, 245, 288}, IDOK);
  add(u"Button", u"取消", WS_TABSTOP | BS_PUSHBUTTON, RECT{255, 264, 330, 288}, IDCANCEL);
  HWND dlg = CreateDialogFromTemplate(tpl, owner, &FolderProc, LPARAM(&d));
  if (!dlg) return nullptr;
  ModalDialog info;
  info.kind = DialogKind::Folder;
  info.title = tpl.title;
  info.text = title;
  INT_PTR r = RunModal(dlg, owner, info);
  // As in RunFileDialog, a dialog ended from outside takes the last edit text as its answer.
  if (r == IDOK && d.result.empty()) d.result = d.lastPath;
  if (r != IDOK || d.result.empty()) return nullptr;
  return new ITEMIDLIST{d.result};
}

}  // namespace
}  // namespace ctl

using namespace ctl;

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return RunFileDialog(ofn, false) ? TRUE : FALSE; }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return RunFileDialog(ofn, true) ? TRUE : FALSE; }
// The ANSI versions run the wide dialog on a converted copy and convert the result back only on
// success.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
  if (!ofn) return FALSE;
  WideOfn o;
  ToWide(ofn, &o);
  if (!RunFileDialog(&o.w, false)) return FALSE;
  return FromWide(o, ofn);
}
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
  if (!ofn) return FALSE;
  WideOfn o;
  ToWide(ofn, &o);
  if (!RunFileDialog(&o.w, true)) return FALSE;
  return FromWide(o, ofn);
}
DWORD CommDlgExtendedError() { return gLastError; }

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
  if (!info) return nullptr;
  // The root's path becomes the starting folder, and without a root the chooser starts in the
  // current directory.
  std::u16string start = info->pidlRoot ? info->pidlRoot->path : u"";
  ITEMIDLIST* r = ChooseFolder(info->hwndOwner, info->lpszTitle ? info->lpszTitle : u"", start);
  if (r && info->pszDisplayName) {
    std::u16string name = FromPath(ToPath(r->path).filename());
    // The display-name buffer is taken as MAX_PATH characters, so the folder's last path component
    // is cut to MAX_PATH - 1 plus a terminator.
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy(name.begin(), name.begin() + long(n), info->pszDisplayName);
    info->pszDisplayName[n] = 0;
  }
  return r;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) return nullptr;
  std::u16string start = info->pidlRoot ? info->pidlRoot->path : u"";
  ITEMIDLIST* r = ChooseFolder(info->hwndOwner, info->lpszTitle ? rtl::AnsiToWide(info->lpszTitle) : u"", start);
  if (r && info->pszDisplayName) {
    std::string name = rtl::WideToAnsi(FromPath(ToPath(r->path).filename()));
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, name.data(), n);
    info->pszDisplayName[n] = 0;
  }
  return r;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
  // Paths of MAX_PATH characters or more are refused so the text and its terminator fit a MAX_PATH
  // buffer.
  if (!pidl || !path || pidl->path.size() >= size_t(MAX_PATH)) return FALSE;
  std::copy(pidl->path.begin(), pidl->path.end(), path);
  path[pidl->path.size()] = 0;
  return TRUE;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR path) {
  if (!pidl || !path) return FALSE;
  std::string a = rtl::WideToAnsi(pidl->path);
  // Length is checked after conversion because the ANSI form can have a different length in bytes.
  if (a.size() >= size_t(MAX_PATH)) return FALSE;
  std::memcpy(path, a.c_str(), a.size() + 1);
  return TRUE;
}

// Pairs with the new in ChooseFolder.
void ILFree(PIDLIST_ABSOLUTE pidl) { delete pidl; }
