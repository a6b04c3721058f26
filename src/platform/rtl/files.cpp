/*
 * Carries the Windows-style path, search and file API of the rest of the code over POSIX calls,
 * and reads, writes and decodes text files. Paths arrive as UTF-16 with either slash and reach the
 * system through NativePath as UTF-8 with forward slashes; the path-splitting helpers accept both
 * slashes. FindFirst reads a whole folder into a sorted list shared through TSearchRec, FindNext
 * steps through it and FindClose drops it. WriteFileBytes writes a temporary file beside the
 * target and renames it over the old one. The decoders pick an encoding from marks and byte
 * patterns and return UTF-16.
 */
#include "platform/rtl/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <signal.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <fstream>

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {
bool IsDelim(char16_t c) { return c == u'/' || c == u'\\'; }
}

std::string NativePath(std::u16string_view path) {
  WideString p(path);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  // Backslashes become slashes before the UTF-8 conversion, so a\b.txt reaches the system as
  // a/b.txt.
  return WideToUtf8(p);
}

WideString FromNativePath(std::string_view native) { return Utf8ToWide(native); }

bool FileExists(std::u16string_view path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts, while folders and other kinds do not.
  // An empty path is refused before any system call.
  return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
  struct stat st;
  return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(std::u16string_view path) { return ::mkdir(NativePath(path).c_str(), 0777) == 0; }

bool ForceDirectories(std::u16string_view path) {
  // Trailing slashes are dropped first so that ExtractFileDir below yields the parent, not the
  // path itself.
  WideString p = ExcludeTrailingPathDelimiter(path);
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  WideString parent = ExtractFileDir(p);
  // Recursion creates the missing parents from the top down. The parent != p test stops at a root
  // such as /, whose parent is itself; a bare name has an empty parent and skips this step.
  if (!parent.empty() && parent != p && !DirectoryExists(parent) && !ForceDirectories(parent)) return false;
  // A folder that appears between the check and mkdir still counts as success.
  return CreateDir(p) || DirectoryExists(p);
}

// Only regular files are unlinked; a folder or a missing path gives false.
bool DeleteFile(std::u16string_view path) { return FileExists(path) && ::unlink(NativePath(path).c_str()) == 0; }
bool RemoveDir(std::u16string_view path) { return ::rmdir(NativePath(path).c_str()) == 0; }
bool RenameFile(std::u16string_view from, std::u16string_view to) {
  // An existing target is refused, because rename by itself would replace it.
  if (FileExists(to) || DirectoryExists(to)) return false;
  return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}
int64_t FileSize(std::u16string_view path) {
  struct stat st;
  // Returns -1 when stat fails.
  if (::stat(NativePath(path).c_str(), &st) != 0) return -1;
  return int64_t(st.st_size);
}

WideString ExtractFilePath(std::u16string_view path) {
  // Keeps the trailing delimiter: a/b.txt gives a/, and a name with no folder gives an empty
  // string.
  size_t i = path.size();
  while (i > 0 && !IsDelim(path[i - 1])) --i;
  return WideString(path.substr(0, i));
}

WideString ExtractFileDir(std::u16string_view path) {
  WideString p = ExtractFilePath(path);
  // Drops that delimiter unless it is the whole result, so /x gives / rather than an empty string.
  if (p.size() > 1 && IsDelim(p.back())) p.pop_back();
  return p;
}

WideString ExtractFileName(std::u16string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsDelim(path[i - 1])) --i;
  return WideString(path.substr(i));
}

// Scans back from the end and stops at the first dot or delimiter, so x.tar.gz gives .gz and a.b/c
// gives nothing. A name such as .bashrc is its own extension.
WideString ExtractFileExt(std::u16string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsDelim(path[i - 1]) && path[i - 1] != u'.') --i;
  if (i > 0 && path[i - 1] == u'.') return WideString(path.substr(i - 1));
  return {};
}

// Replaces everything from the last dot of the file name, or appends when the name has no dot:
// a.txt and a with .bak both give a.bak.
WideString ChangeFileExt(std::u16string_view path, std::u16string_view ext) {
  size_t i = path.size();
  while (i > 0 && !IsDelim(path[i - 1]) && path[i - 1] != u'.') --i;
  if (i > 0 && path[i - 1] == u'.') return WideString(path.substr(0, i - 1)) + WideString(ext);
  return WideString(path) + WideString(ext);
}

WideString IncludeTrailingPathDelimiter(std::u16string_view path) {
  WideString p(path);
  // An empty path becomes PathDelim alone.
  if (p.empty() || !IsDelim(p.back())) p.push_back(PathDelim);
  return p;
}

// Strips every trailing delimiter but leaves a lone one, so / stays /.
WideString ExcludeTrailingPathDelimiter(std::u16string_view path) {
  WideString p(path);
  while (p.size() > 1 && IsDelim(p.back())) p.pop_back();
  return p;
}

WideString ExpandFileName(std::u16string_view path) {
  std::string n = NativePath(path);
  // A relative path is joined to the working folder; if getcwd fails, the path is left as given.
  if (n.empty() || n[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) n = std::string(buf) + "/" + n;
  }
  // Fold "." and ".." without touching the file system.
  std::vector<std::string> parts;
  size_t i = 0;
  // The loop runs to i == n.size() so that the last segment, with no slash after it, is read too.
  // Empty segments from // and . are skipped, and .. removes the previous segment without climbing
  // above the root: /a/b/../c gives /a/c, and /.. gives /.
  while (i <= n.size()) {
    size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    std::string part = n.substr(i, j - i);
    if (part == "..") { if (!parts.empty()) parts.pop_back(); }
    else if (!part.empty() && part != ".") parts.push_back(part);
    i = j + 1;
  }
  std::string r;
  for (auto& p : parts) r += "/" + p;
  if (r.empty()) r = "/";
  // A trailing slash of the input is kept: /a/b/ gives /a/b/.
  if (n.size() > 1 && n.back() == '/') r += "/";
  return FromNativePath(r);
}

WideString ExeFileName() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length; a failure
  // gives an empty name.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return FromNativePath(std::string(buf, size_t(n)));
}

WideString ExeDir() { return ExtractFilePath(ExeFileName()); }

WideString ConfigDir() {
  std::string base;
  // The first non-empty variable wins: TESSIVO_CONFIG_DIR is used as it is, XDG_CONFIG_HOME or
  // HOME gets the program folder added, and otherwise a folder under /tmp is used.
  if (const char* x = std::getenv("TESSIVO_CONFIG_DIR"); x && *x) base = x;
  else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = std::string(x) + "/tessivo";
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config/tessivo";
  else base = "/tmp/tessivo";
  WideString w = FromNativePath(base);
  // Each call creates the folder if it is missing; a failure here is not reported, and the path is
  // returned anyway.
  ForceDirectories(w);
  return IncludeTrailingPathDelimiter(w);
}

bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
  // "*.*" matches every name, also one without a dot.
  if (mask == u"*.*" || mask == u"*") return true;
  // starM and starN hold the last * and the name position it was tried at. On a mismatch that star
  // swallows one more character and matching resumes after it. Letters are compared in ASCII upper
  // case, and ? matches any one character.
  size_t n = 0, m = 0, starM = std::u16string_view::npos, starN = 0;
  auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || up(mask[m]) == up(name[n]))) { ++n; ++m; }
    else if (m < mask.size() && mask[m] == u'*') { starM = m++; starN = n; }
    else if (starM != std::u16string_view::npos) { m = starM + 1; n = ++starN; }
    else return false;
  }
  // After the name is used up, leftover * and a final .* are accepted, so readme matches readme.*
  // as well as readme*.
  while (m < mask.size() && (mask[m] == u'*' || (mask[m] == u'.' && m + 1 < mask.size() && mask[m + 1] == u'*' && m + 2 == mask.size())))
    m += mask[m] == u'*' ? 1 : 2;
  return m == mask.size();
}

namespace {
int NextMatch(TSearchRec& sr) {
  // Returns 18, the code for no more files, both at the end of the list and when no search is
  // open.
  if (!sr.entries_) return 18;  // no more files
  if (sr.next_ >= sr.entries_->size()) return 18;
  // Copies the next entry's fields into sr itself and advances the cursor.
  const TSearchRec& e = (*sr.entries_)[sr.next_++];
  sr.Name = e.Name;
  sr.Attr = e.Attr;
  sr.Size = e.Size;
  sr.Time = e.Time;
  return 0;
}
}  // namespace

int FindFirst(std::u16string_view pattern, int attr, TSearchRec& sr) {
  // Any search still held by sr is dropped first, so one record can be reused for a new search.
  FindClose(sr);
  WideString dir = ExtractFilePath(pattern);
  WideString mask = ExtractFileName(pattern);
  if (mask.empty()) mask = u"*";
  // A pattern with no folder searches the working folder.
  std::string ndir = NativePath(dir.empty() ? u"./" : dir);
  DIR* d = ::opendir(ndir.c_str());
  if (!d) return 3;  // path not found
  auto entries = std::make_shared<std::vector<TSearchRec>>();
  while (dirent* de = ::readdir(d)) {
    WideString name = FromNativePath(de->d_name);
    if (!MatchesMask(name, mask)) continue;
    struct stat st;
    std::string full = ndir + (ndir.empty() || ndir.back() == '/' ? "" : "/") + de->d_name;
    // Entries that cannot be stat'ed, such as ones removed since readdir, are skipped.
    if (::stat(full.c_str(), &st) != 0) continue;
    TSearchRec e;
    e.Name = name;
    e.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (!(st.st_mode & S_IWUSR)) e.Attr |= faReadOnly;
    // Names that start with a dot count as hidden, except . and ..
    if (de->d_name[0] == '.' && name != u"." && name != u"..") e.Attr |= faHidden;
    // Folders and hidden entries are kept only when attr asks for them. Because . and .. are
    // folders but not hidden, faDirectory alone brings them in.
    if ((e.Attr & faDirectory) && !(attr & faDirectory)) continue;
    if ((e.Attr & faHidden) && !(attr & faHidden)) continue;
    e.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    // The modification time is converted to local time.
    e.Time = UnixToDateTime(double(st.st_mtime), true);
    entries->push_back(std::move(e));
  }
  ::closedir(d);
  // The order ignores case, and the case-sensitive comparison breaks ties so that names such as A
  // and a keep a fixed order.
  std::sort(entries->begin(), entries->end(), [](const TSearchRec& a, const TSearchRec& b) {
    // "." and ".." lead, as on the original platform.
    int ra = a.Name == u"." ? 0 : a.Name == u".." ? 1 : 2;
    int rb = b.Name == u"." ? 0 : b.Name == u".." ? 1 : 2;
    if (ra != rb) return ra < rb;
    int c = CompareText(std::u16string_view(a.Name), std::u16string_view(b.Name));
    return c != 0 ? c < 0 : CompareStr(std::u16string_view(a.Name), std::u16string_view(b.Name)) < 0;
  });
  // An empty result leaves sr without a list, so a FindNext after it returns 18.
  if (entries->empty()) return 2;  // no file matches
  sr.entries_ = std::move(entries);
  sr.next_ = 0;
  sr.findAttr_ = attr;
  return NextMatch(sr);
}

int FindNext(TSearchRec& sr) { return NextMatch(sr); }

void FindClose(TSearchRec& sr) {
  sr.entries_.reset();
  sr.next_ = 0;
}

bool TryReadFileBytes(std::u16string_view path, std::string& bytes) {
  const std::string native = NativePath(path);
  std::ifstream f(native, std::ios::binary);
  if (!f) return false;
  // A regular file is read into a buffer of its size: a large file is not
  // copied again and again as the buffer grows. Whatever it has grown by
  // since is read after.
  struct stat st {};
  // A size of 0 or a file that is not regular, such as a pipe, takes the stream path below, which
  // reads until the end of the stream.
  if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.clear();
    bytes.resize(size_t(st.st_size));
    f.read(bytes.data(), std::streamsize(bytes.size()));
    // gcount shrinks the buffer if the file got shorter. The stream stays good only when the full
    // size was read, so only then does the append read whatever was added since.
    bytes.resize(size_t(f.gcount()));
    if (f) bytes.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
  }
  bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

std::string ReadFileBytes(std::u16string_view path) {
  std::string b;
  // The message names the path as it was given, not its native form.
  if (!TryReadFileBytes(path, b)) throw EFOpenError(FormatW(Utf8ToWide(msg::FOpenError), {WideString(path)}));
  return b;
}

namespace {

// Folder part of a native path ("." when it has none).
std::string NativeFolder(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  // A file at the root gives /, and a bare name gives the current folder.
  return slash == 0 ? "/" : native.substr(0, slash);
}

// Makes the folder's entries (the rename) reach the disk.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is skipped, and a failed sync is ignored.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporaries of the file left by writers that died between writing them
// and the rename (".<name>.tmp-<pid>-<n>" whose process is gone) are removed;
// those of a writer still running are left to it.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>-<n>", both decimal.
    const std::string rest = entry.substr(prefix.size());
    const size_t dash = rest.find('-');
    // The rest must be digits with exactly one dash, neither first nor last, and at most nine
    // digits before the dash, so the pid fits stol: .a.txt.tmp-1234-0 passes and .a.txt.tmp-12-3-4
    // does not.
    if (dash == std::string::npos || dash == 0 || dash > 9 || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
      continue;
    const pid_t pid = pid_t(std::stol(rest.substr(0, dash)));
    // This process's own temporaries may belong to a write running on another thread, so they are
    // kept.
    if (pid <= 0 || pid == ::getpid()) continue;
    // kill with signal 0 only checks for the process. A file is removed only on ESRCH, no such
    // process, so a live process owned by another user (EPERM) keeps its files.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace

void WriteFileBytes(std::u16string_view path, std::string_view bytes, int mode) {
  std::string target = NativePath(path);
  // A link is followed: the file it names is the one replaced.
  struct stat st;
  // lstat sees the link itself, and realpath gives the final file, so the link stays in place and
  // the file it names is replaced. If realpath fails, target keeps the link path.
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // Unlike the lstat above, this stat follows links, and st keeps the mode reused below.
  const bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) throw EFCreateError(FormatW(Utf8ToWide(msg::FCreateError), {WideString(path)}));
  // The new contents go to a file of their own beside the old one, which
  // they replace only once they are wholly on the disk.
  static std::atomic<unsigned> serial{0};
  const std::string folder = NativeFolder(target);
  // rfind + 1 yields 0 when target has no slash, so a bare name is used whole, and NativeFolder
  // gives . for it.
  RemoveStaleTemporaries(folder, target.substr(target.rfind('/') + 1));
  // The temporary sits in the target's folder so the rename can swap it in one step. The pid and
  // the serial keep apart the names of writers in this and other processes, and O_EXCL below
  // refuses a name already taken.
  const std::string temp = folder + "/." + target.substr(target.rfind('/') + 1) + ".tmp-" +
                           std::to_string(::getpid()) + "-" + std::to_string(serial++);
  // An explicit mode comes first, then the old file's permission bits, then 0666, which the
  // process mask narrows.
  const mode_t created = mode >= 0 ? mode_t(mode) : existed ? mode_t(st.st_mode & 07777) : mode_t(0666);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
  if (fd < 0) throw EFCreateError(FormatW(Utf8ToWide(msg::FCreateError), {WideString(path)}));
  bool ok = true;
  // An explicit mode holds whatever the process's mask; a kept one too.
  if (mode >= 0 || existed) ok = ::fchmod(fd, created) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a write of zero bytes counts as failure, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete contents.
  ok = ok && ::fsync(fd) == 0;
  // close runs even after an earlier failure, because it is evaluated before ok.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  // On any failure the temporary is removed and the old file, if there was one, is left unchanged.
  if (!ok) {
    ::unlink(temp.c_str());
    throw EWriteError(FormatW(Utf8ToWide(msg::FWriteFailed), {WideString(path)}));
  }
  // Syncing the folder makes the rename itself survive a crash; a failure here is not reported.
  SyncFolder(folder);
}

std::vector<WideString> LoadAnsiLines(std::u16string_view path) {
  std::vector<WideString> r;
  // Each line is converted from the process code page, and SplitLines decides where lines break.
  for (auto& l : SplitLines(std::string_view(ReadFileBytes(path)))) r.push_back(AnsiToWide(l));
  return r;
}

void SaveAnsiLines(std::u16string_view path, const std::vector<WideString>& lines) {
  std::string out;
  for (auto& l : lines) {
    out += WideToAnsi(l);
    // Every line, the last included, ends with CR LF.
    out += "\r\n";
  }
  WriteFileBytes(path, out);
}

TextEncoding DetectTextEncoding(std::string_view b, size_t* bomLength) {
  auto starts = [&](std::string_view mark) { return b.substr(0, mark.size()) == mark; };
  TextEncoding e = TextEncoding::Ansi;
  size_t n = 0;
  // FF FE 00 00, the UTF-32 LE mark, is reported here as UTF-16 LE; only TryDecodeUserText tells
  // the two apart. Text with no mark is Ansi, and bomLength is then 0.
  if (starts("\xEF\xBB\xBF")) { e = TextEncoding::Utf8; n = 3; }
  else if (starts("\xFF\xFE")) { e = TextEncoding::Utf16LE; n = 2; }
  else if (starts("\xFE\xFF")) { e = TextEncoding::Utf16BE; n = 2; }
  if (bomLength) *bomLength = n;
  return e;
}

namespace {

// UTF-16 bytes in either order; a trailing odd byte is dropped.
WideString DecodeUtf16(std::string_view body, bool le) {
  WideString w;
  w.reserve(body.size() / 2);
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    const unsigned a = static_cast<unsigned char>(body[i]);
    const unsigned b = static_cast<unsigned char>(body[i + 1]);
    // Units are copied as they are, surrogate halves included, with no check that they pair up.
    w.push_back(char16_t(le ? (a | (b << 8)) : ((a << 8) | b)));
  }
  return w;
}

}  // namespace

WideString DecodeText(std::string_view bytes, UINT codePage) {
  size_t bom = 0;
  TextEncoding e = DetectTextEncoding(bytes, &bom);
  std::string_view body = bytes.substr(bom);
  switch (e) {
    // codePage applies only to text with no mark.
    case TextEncoding::Ansi: return AnsiToWide(body, codePage);
    case TextEncoding::Utf8: return Utf8ToWide(body);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: return DecodeUtf16(body, e == TextEncoding::Utf16LE);
  }
  return {};
}

bool IsValidUtf8(std::string_view b) {
  size_t i = 0;
  const size_t n = b.size();
  while (i < n) {
    const unsigned c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // C0 and C1 can start only overlong two-byte forms, and F5 and above only values past
    // U+10FFFF, so these bytes fall through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned t = static_cast<unsigned char>(b[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Rejects overlong three- and four-byte forms and values past U+10FFFF; E0 80 80 decodes to 0
    // and fails.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    // Surrogates are not characters in UTF-8: ED A0 80 decodes to D800 and fails.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

namespace {

// UTF-32 to UTF-16; false at a unit that is no character.
bool DecodeUtf32(std::string_view body, bool le, WideString& w) {
  if (body.size() % 4) return false;
  w.clear();
  w.reserve(body.size() / 4);
  for (size_t i = 0; i + 3 < body.size(); i += 4) {
    uint32_t u = 0;
    for (size_t k = 0; k < 4; ++k)
      u |= uint32_t(static_cast<unsigned char>(body[i + k])) << (8 * (le ? k : 3 - k));
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    // Values above U+FFFF become a surrogate pair: U+1F600 gives D83D DE00.
    if (u >= 0x10000) {
      u -= 0x10000;
      w.push_back(char16_t(0xD800 + (u >> 10)));
      w.push_back(char16_t(0xDC00 + (u & 0x3FF)));
    } else {
      w.push_back(char16_t(u));
    }
  }
  return true;
}

// Each of these positions (modulo step) is zero throughout.
bool AllZeroAt(std::string_view b, size_t step, std::initializer_list<size_t> places) {
  // Only bytes whose offset modulo step is listed in places are checked; the others may hold
  // anything.
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] != '\0' && std::find(places.begin(), places.end(), i % step) != places.end()) return false;
  return true;
}

}  // namespace

bool TryDecodeUserText(std::string_view bytes, WideString& text, WideString* why, UserTextEncoding* encoding) {
  auto refuse = [&](std::u16string_view reason) {
    if (why) *why = WideString(reason);
    return false;
  };
  auto done = [&](UserTextEncoding e) {
    if (encoding) *encoding = e;
    return true;
  };
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  // UTF-32 LE begins like UTF-16 LE: its mark is tested first.
  if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) {
    // The mark's first byte gives the byte order: FF starts the LE mark and 00 the BE one.
    const bool le = bytes[0] == '\xFF';
    if (!DecodeUtf32(bytes.substr(4), le, text)) return refuse(u"UTF-32 text with a character that does not exist");
    return done(le ? UserTextEncoding::Utf32LE : UserTextEncoding::Utf32BE);
  }
  if (starts("\xEF\xBB\xBF")) {
    text = Utf8ToWide(bytes.substr(3));
    return done(UserTextEncoding::Utf8Bom);
  }
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool le = bytes[0] == '\xFF';
    text = DecodeUtf16(bytes.substr(2), le);
    return done(le ? UserTextEncoding::Utf16LE : UserTextEncoding::Utf16BE);
  }
  // Only text with zero bytes is treated as wide; text without them goes on to the UTF-8 and ANSI
  // checks.
  if (bytes.find('\0') != std::string_view::npos) {
    // Wide text without a mark: its zero bytes are the high bytes of the
    // Latin characters (digits, blanks, line ends) every subtitle has.
    if (bytes.size() % 4 == 0 && AllZeroAt(bytes, 4, {2, 3}) && DecodeUtf32(bytes, true, text))
      return done(UserTextEncoding::Utf32LE);
    // Big-endian UTF-32 has its two high bytes first, at offsets 0 and 1 of each unit. The
    // little-endian test before it needs offsets 2 and 3 to be zero, and each test also needs
    // every unit to be a character.
    if (bytes.size() % 4 == 0 && AllZeroAt(bytes, 4, {0, 1}) && DecodeUtf32(bytes, false, text))
      return done(UserTextEncoding::Utf32BE);
    // UTF-16: nearly every zero byte on one side (a character such as
    // U+DE00, half of an emoji, puts one on the other).
    size_t zeros[2] = {0, 0};
    // Counts zero bytes at even and odd offsets. In UTF-16 LE the high bytes, and so the zeros of
    // Latin text, sit at odd offsets.
    for (size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == '\0';
    // Odd zeros must outnumber even ones at least eight to one: 31 00 0A 00 has two odd zeros and
    // no even ones, so it is read as LE.
    if (zeros[1] > 0 && zeros[0] * 8 <= zeros[1]) {
      text = DecodeUtf16(bytes, true);
      return done(UserTextEncoding::Utf16LE);
    }
    if (zeros[0] > 0 && zeros[1] * 8 <= zeros[0]) {
      text = DecodeUtf16(bytes, false);
      return done(UserTextEncoding::Utf16BE);
    }
    return refuse(u"zero bytes that fit no text encoding");
  }
  // Input with no zero bytes that passes the UTF-8 check is UTF-8, empty input included; anything
  // else is read in the process code page.
  if (IsValidUtf8(bytes)) {
    text = Utf8ToWide(bytes);
    return done(UserTextEncoding::Utf8);
  }
  text = AnsiToWide(bytes);
  return done(UserTextEncoding::Ansi);
}

std::vector<WideString> LoadTextLines(std::u16string_view path) {
  // DecodeText is called with no code page, so its default applies to text with no mark; the
  // decoded text is then split into lines.
  return SplitLines(std::u16string_view(DecodeText(ReadFileBytes(path))));
}

}  // namespace rtl
