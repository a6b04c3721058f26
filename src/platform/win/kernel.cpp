/*
 * Maps the file, message-text, locale, keyboard-layout, resource and arithmetic calls of the
 * Windows API onto POSIX calls and in-process tables. An opened file's HANDLE is its descriptor.
 * The descriptor is recorded with device, inode, access and share mode in a mutex-guarded map, so
 * later opens of the same file can be refused for sharing; CloseHandle removes the entry.
 * Resources live in a second mutex-guarded map keyed by module, type and id, and a resource handle
 * is the address of the stored std::string. String tables are blocks of sixteen length-prefixed
 * UTF-16 entries, written by SetResourceString and read by LoadString, and each A entry point
 * converts text around the shared logic.
 */
#include "platform/win/kernel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/win/winapi.h"

namespace {

// ---------------------------------------------------------------- files

struct OpenFile {
  // Device and inode identify the file whatever path opened it, so two names for one file are
  // checked against each other.
  uint64_t dev, ino;
  // The CreateFile arguments as given; only the GENERIC_READ/WRITE and FILE_SHARE_READ/WRITE bits
  // are ever examined.
  DWORD access, share;
};
// Held from the sharing check through recording the new descriptor, so two threads cannot both
// pass the check before either is recorded.
std::mutex gFileMutex;
// Function-local static, built on first use; keyed by descriptor.
std::map<int, OpenFile>& OpenFiles() {
  static std::map<int, OpenFile> files;
  return files;
}

// Any errno not listed here reports ERROR_ACCESS_DENIED.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG: return ERROR_BAD_PATHNAME;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Whether a new handle (access, share) may be opened beside an open one.
bool SharingAllows(const OpenFile& open, DWORD access, DWORD share) {
  // Both directions count. With an open handle of GENERIC_READ and FILE_SHARE_READ, a new
  // GENERIC_WRITE open fails on the next line, and a new GENERIC_READ open with share 0 fails two
  // lines below.
  if ((access & GENERIC_READ) && !(open.share & FILE_SHARE_READ)) return false;
  if ((access & GENERIC_WRITE) && !(open.share & FILE_SHARE_WRITE)) return false;
  if ((open.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
  if ((open.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
  return true;
}

// Returns the descriptor as a handle and sets ERROR_SUCCESS, or returns INVALID_HANDLE_VALUE with
// the last error set.
HANDLE OpenNative(const std::string& native, DWORD access, DWORD share, DWORD disposition) {
  if (native.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
  // Access with neither read nor write bit opens read-only.
  flags |= (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
  // OPEN_EXISTING and TRUNCATE_EXISTING lack O_CREAT, so open fails with ENOENT when the file is
  // missing.
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  std::lock_guard<std::mutex> lock(gFileMutex);
  struct stat st;
  // A file that does not exist yet has nothing to conflict with, so the directory and sharing
  // checks are skipped.
  if (::stat(native.c_str(), &st) == 0) {
    // Refused here because open with O_RDONLY succeeds on a directory under POSIX.
    if (S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // Linear scan over every open file, matching by device and inode.
    for (const auto& [fd, f] : OpenFiles())
      if (f.dev == uint64_t(st.st_dev) && f.ino == uint64_t(st.st_ino) && !SharingAllows(f, access, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
  }
  // Mode 0666 matters only when O_CREAT creates the file, and the process umask still applies.
  int fd = ::open(native.c_str(), flags, 0666);
  if (fd < 0) {
    // Saved before the stat calls below can overwrite errno.
    int err = errno;
    DWORD code = ErrorFromErrno(err);
    // A missing folder on the way is a missing path, not a missing file.
    if (err == ENOENT) {
      size_t slash = native.find_last_of('/');
      // For example "/a/b/c.txt" gives "/a/b", "c.txt" gives "." and "/c.txt" gives "/".
      std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
      struct stat ps;
      // A missing parent, or one that is not a directory, turns file-not-found into
      // ERROR_PATH_NOT_FOUND.
      if (::stat(parent.c_str(), &ps) != 0 || !S_ISDIR(ps.st_mode)) code = ERROR_PATH_NOT_FOUND;
    }
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
  }
  // Stat again through the descriptor, since the earlier stat failed when the file was just
  // created.
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  OpenFiles()[fd] = {uint64_t(st.st_dev), uint64_t(st.st_ino), access, share};
  SetLastError(ERROR_SUCCESS);
  // FileDescriptor turns this handle back into the descriptor.
  return reinterpret_cast<HANDLE>(intptr_t(fd));
}

// ---------------------------------------------------------------- message texts

struct SystemText {
  DWORD id;
  const char* text;
};
// Searched linearly by id; only ids listed here produce text, and placeholders such as %1 are
// returned unexpanded.
const SystemText kSystemTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle."},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
};

const char* FindSystemText(DWORD id) {
  for (const SystemText& t : kSystemTexts)
    if (t.id == id) return t.text;
  return nullptr;
}

// Only FORMAT_MESSAGE_FROM_SYSTEM is honoured, and any other source fails. Found text gets a
// trailing CRLF.
bool MessageText(DWORD flags, DWORD id, std::string& utf8) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM)) return false;
  const char* t = FindSystemText(id);
  if (!t) return false;
  utf8 = std::string(t) + "\r\n";
  return true;
}

// ---------------------------------------------------------------- resources

using ResourceKey = std::pair<uintptr_t, std::pair<UINT, UINT>>;  // module, type, id
// Guards Resources and the bytes of every block inside it.
std::mutex gResMutex;
// A resource handle is the address of its bytes (a map node keeps its address).
std::map<ResourceKey, std::string>& Resources() {
  static std::map<ResourceKey, std::string> res;
  return res;
}

// A null module means the main executable, so entries stored with null and looked up with the
// executable's handle meet.
uintptr_t ModuleKey(HINSTANCE m) {
  return m ? reinterpret_cast<uintptr_t>(m) : reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}

// The entries of a string-table block, sixteen of them.
std::vector<std::u16string> DecodeBlock(const std::string& bytes) {
  // Always sixteen entries; any not present in the bytes stay empty.
  std::vector<std::u16string> entries(16);
  size_t pos = 0;
  // Stops once fewer than two bytes remain for a length prefix.
  for (int i = 0; i < 16 && pos + 2 <= bytes.size(); ++i) {
    uint16_t len;
    std::memcpy(&len, bytes.data() + pos, 2);
    pos += 2;
    // Clamped to the characters actually present: a length of 5 with only 6 bytes left yields 3
    // characters.
    size_t n = std::min<size_t>(len, (bytes.size() - pos) / 2);
    entries[i].resize(n);
    std::memcpy(entries[i].data(), bytes.data() + pos, n * 2);
    pos += n * 2;
  }
  return entries;
}

std::string EncodeBlock(const std::vector<std::u16string>& entries) {
  std::string out;
  for (const auto& e : entries) {
    // Longer strings are cut to 0xFFFF characters so the length fits the 16-bit prefix.
    uint16_t len = uint16_t(std::min<size_t>(e.size(), 0xFFFF));
    out.append(reinterpret_cast<const char*>(&len), 2);
    out.append(reinterpret_cast<const char*>(e.data()), size_t(len) * 2);
  }
  return out;
}

// Entry id lives in block (id >> 4) + 1 at index id & 15, e.g. id 35 is entry 3 of block 3. An
// empty entry counts as not found.
bool FindString(HINSTANCE module, UINT id, std::u16string& text) {
  std::lock_guard<std::mutex> lock(gResMutex);
  auto it = Resources().find({ModuleKey(module), {RT_STRING, (id >> 4) + 1}});
  if (it == Resources().end()) return false;
  text = DecodeBlock(it->second)[id & 15];
  return !text.empty();
}

}  // namespace

// A null name is an invalid parameter and an empty one a missing path; security, flags and
// template are ignored.
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD,
                   HANDLE) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // "." and ".." are resolved in the name itself, as the system does, so a
  // path through a missing folder's ".." still names the file behind it.
  return OpenNative(rtl::NativePath(rtl::ExpandFileName(fileName)), access, shareMode, disposition);
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Converts through rtl::AnsiToWide and takes the W path.
  WideString wide = rtl::AnsiToWide(fileName);
  return CreateFileW(wide.c_str(), access, shareMode, security, disposition, flags, templateFile);
}

// Checked against the table first, so closing twice or closing a value CreateFile never returned
// fails with ERROR_INVALID_HANDLE instead of closing some other descriptor.
BOOL CloseHandle(HANDLE handle) {
  int fd = win::FileDescriptor(handle);
  std::lock_guard<std::mutex> lock(gFileMutex);
  auto it = OpenFiles().find(fd);
  if (fd < 0 || it == OpenFiles().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  OpenFiles().erase(it);
  ::close(fd);
  return TRUE;
}

namespace {

// When the buffer is too small, returns the size needed including the terminator and writes
// nothing; otherwise returns the length without it. "C:\a\b.txt" (10 characters) with a buffer of
// 10 returns 11, and with 11 returns 10.
template <class Char>
DWORD CopyFullPath(const std::basic_string<Char>& full, DWORD bufferLength, Char* buffer, Char** filePart) {
  if (full.size() + 1 > bufferLength) return DWORD(full.size() + 1);
  std::copy(full.begin(), full.end(), buffer);
  buffer[full.size()] = 0;
  if (filePart) {
    size_t slash = full.find_last_of(std::basic_string<Char>{Char('/'), Char('\\')});
    size_t start = slash == std::basic_string<Char>::npos ? 0 : slash + 1;
    *filePart = start < full.size() ? buffer + start : nullptr;
  }
  return DWORD(full.size());
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyFullPath<char16_t>(rtl::ExpandFileName(fileName), bufferLength, buffer, filePart);
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Round trip through wide text, so the result and the lengths are counted in ANSI bytes.
  return CopyFullPath<char>(rtl::WideToAnsi(rtl::ExpandFileName(rtl::AnsiToWide(fileName))), bufferLength,
                            buffer, filePart);
}

// Source, language and arguments are ignored. Unlike GetFullPathName, a small or null buffer gives
// 0 and ERROR_INSUFFICIENT_BUFFER rather than the needed size.
DWORD FormatMessageW(DWORD flags, const void*, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
  std::string utf8;
  if (!MessageText(flags, messageId, utf8)) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  WideString text = rtl::Utf8ToWide(utf8);
  // size counts characters including the terminator.
  if (!buffer || text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return DWORD(text.size());
}

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  std::string utf8;
  if (!MessageText(flags, messageId, utf8)) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Converted to the ANSI code page, so size counts bytes.
  AnsiString text = rtl::Utf8ToAnsi(utf8);
  if (!buffer || text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return DWORD(text.size());
}

namespace {

// Only the listed languages and two info types are known; the low word of locale picks the
// language. The OEM code page is 437 for the 1252 group and otherwise equals the ANSI one.
bool LocaleText(DWORD locale, DWORD type, std::string& text) {
  WORD lang = WORD(locale);
  UINT acp;
  switch (lang) {
    case 0x0804: case 0x1004: acp = 936; break;   // Chinese (PRC, Singapore)
    case 0x0404: case 0x0C04: acp = 950; break;   // Chinese (Taiwan, Hong Kong)
    case 0x0411: acp = 932; break;                // Japanese
    case 0x0412: acp = 949; break;                // Korean
    case 0x0419: acp = 1251; break;               // Russian
    case 0x0405: case 0x0415: acp = 1250; break;  // Czech, Polish
    case 0x0409: case 0x0809: case 0x0407: case 0x040C: case 0x0410: case 0x0C0A: acp = 1252; break;
    default: return false;
  }
  switch (type) {
    case LOCALE_IDEFAULTANSICODEPAGE: text = std::to_string(acp); return true;
    case LOCALE_IDEFAULTCODEPAGE: text = acp == 1252 ? "437" : std::to_string(acp); return true;
    default: return false;
  }
}

template <class Char>
int CopyLocaleText(const std::string& text, Char* data, int size) {
  // The needed count includes the terminator: "1252" needs 5. A size of 0 is a query that writes
  // nothing.
  int needed = int(text.size()) + 1;
  if (size == 0) return needed;
  if (!data || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Per-character widening suffices since the text is only ASCII digits.
  for (size_t i = 0; i < text.size(); ++i) data[i] = Char(text[i]);
  data[text.size()] = 0;
  return needed;
}

}  // namespace

int GetLocaleInfoW(DWORD locale, DWORD type, LPWSTR data, int size) {
  std::string text;
  // An unknown language or info type gives ERROR_INVALID_PARAMETER.
  if (!LocaleText(locale, type, text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyLocaleText(text, data, size);
}

int GetLocaleInfoA(DWORD locale, DWORD type, LPSTR data, int size) {
  std::string text;
  if (!LocaleText(locale, type, text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyLocaleText(text, data, size);
}

namespace win::detail {
HKL ActivatedKeyboardLayout();
}

// The thread argument is ignored. With no activated layout, both words are the thread locale's
// language, e.g. 0x0409 gives 0x04090409.
HKL GetKeyboardLayout(DWORD) {
  if (HKL active = win::detail::ActivatedKeyboardLayout()) return active;
  uintptr_t lang = GetThreadLocale() & 0xFFFF;
  return reinterpret_cast<HKL>(lang | (lang << 16));
}

HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  // Named resources are never found, and no last error is set for them.
  if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;  // numbered resources only
  std::lock_guard<std::mutex> lock(gResMutex);
  auto it = Resources().find({ModuleKey(module), {UINT(uintptr_t(type)), UINT(uintptr_t(name))}});
  if (it == Resources().end()) {
    SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    return nullptr;
  }
  // The handle points at the map's string and lasts until that entry is erased by ClearResources
  // or by SetResourceString emptying the block.
  return reinterpret_cast<HRSRC>(&it->second);
}

// Handle and data are the same pointer.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

// Points into the stored string's buffer, valid while that string is unchanged.
void* LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  return reinterpret_cast<std::string*>(data)->data();
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  if (!resource) return 0;
  return DWORD(reinterpret_cast<std::string*>(resource)->size());
}

// On a miss, sets the last error and empties the buffer when it has room. Size 0 asks for a
// pointer to the text inside the stored block instead of a copy.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  std::u16string text;
  if (!FindString(module, id, text)) {
    SetLastError(1814);
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (!buffer) return 0;
  if (size == 0) {
    // A read-only pointer to the text: the stored block lives as long as the entry.
    std::lock_guard<std::mutex> lock(gResMutex);
    std::string& block = Resources()[{ModuleKey(module), {RT_STRING, (id >> 4) + 1}}];
    size_t pos = 0;
    // Skips each earlier entry's length prefix and characters; the +2 below skips this entry's own
    // prefix.
    for (UINT i = 0; i < (id & 15); ++i) {
      uint16_t len;
      std::memcpy(&len, block.data() + pos, 2);
      pos += 2 + size_t(len) * 2;
    }
    const char16_t* p = reinterpret_cast<const char16_t*>(block.data() + pos + 2);
    // In pointer mode the buffer really holds a pointer, so the pointer's own bytes are stored
    // there. The text is not null-terminated, hence the length return.
    std::memcpy(buffer, &p, sizeof p);
    return int(text.size());
  }
  // Truncated to size - 1 characters plus a terminator: 10 characters with size 5 copy 4 and
  // return 4.
  int n = std::min<int>(int(text.size()), size - 1);
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  std::u16string text;
  // There is no pointer mode here; a null buffer or size of 0 or less returns 0 and writes
  // nothing.
  if (!buffer || size <= 0) return 0;
  if (!FindString(module, id, text)) {
    buffer[0] = 0;
    return 0;
  }
  AnsiString a = rtl::WideToAnsi(text);
  // Truncation counts ANSI bytes after conversion.
  int n = std::min<int>(int(a.size()), size - 1);
  std::copy(a.begin(), a.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

namespace win {

// Values outside 0..INT32_MAX, including INVALID_HANDLE_VALUE, give -1.
int FileDescriptor(HANDLE file) {
  intptr_t v = reinterpret_cast<intptr_t>(file);
  return (v < 0 || v > INT32_MAX) ? -1 : int(v);
}

// Decodes the block, replaces one entry and re-encodes it. Empty text clears that entry, and once
// all sixteen are empty the whole block is removed.
void SetResourceString(HINSTANCE module, UINT id, std::u16string_view text) {
  std::lock_guard<std::mutex> lock(gResMutex);
  ResourceKey key{ModuleKey(module), {RT_STRING, (id >> 4) + 1}};
  auto it = Resources().find(key);
  std::vector<std::u16string> entries = it == Resources().end() ? std::vector<std::u16string>(16)
                                                                 : DecodeBlock(it->second);
  entries[id & 15] = std::u16string(text);
  bool empty = std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.empty(); });
  if (empty) {
    if (it != Resources().end()) Resources().erase(it);
    return;
  }
  // Replace the bytes in place so that handles found earlier stay valid.
  Resources()[key] = EncodeBlock(entries);
}

// Removes every resource of the module, of any type; erase hands back the following iterator.
void ClearResources(HINSTANCE module) {
  std::lock_guard<std::mutex> lock(gResMutex);
  uintptr_t m = ModuleKey(module);
  for (auto it = Resources().begin(); it != Resources().end();)
    it = it->first.first == m ? Resources().erase(it) : std::next(it);
}

}  // namespace win

// Computes a * b / c with a 64-bit product so the multiplication cannot overflow, rounding halves
// away from zero: (7, 1, 2) gives 4 and (-7, 1, 2) gives -4. A zero divisor or a result outside
// int gives -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * int64_t(b);
  bool negative = (p < 0) != (c < 0);
  uint64_t num = uint64_t(p < 0 ? -p : p);
  uint64_t den = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
  uint64_t q = (num + den / 2) / den;
  // A negative result may reach a magnitude of INT32_MAX + 1, which is INT32_MIN.
  if (q > uint64_t(INT32_MAX) + (negative ? 1 : 0)) return -1;
  return negative ? int(-int64_t(q)) : int(q);
}
