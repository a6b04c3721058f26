// File routines with the class library's names. Paths are WideStrings; both
// "/" and "\" separate folders (the program builds paths with either), and the
// file system is reached with "/" in UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/codepage.h"

namespace rtl {

constexpr char16_t PathDelim = u'/';

// Native (UTF-8, "/"-separated) form of a program path.
std::string NativePath(std::u16string_view path);
WideString FromNativePath(std::string_view native);

bool FileExists(std::u16string_view path);       // a regular file
bool DirectoryExists(std::u16string_view path);
bool CreateDir(std::u16string_view path);
bool ForceDirectories(std::u16string_view path);
bool DeleteFile(std::u16string_view path);
bool RemoveDir(std::u16string_view path);
bool RenameFile(std::u16string_view from, std::u16string_view to);
int64_t FileSize(std::u16string_view path);      // -1 when missing

WideString ExtractFilePath(std::u16string_view path);  // up to and including the last delimiter
WideString ExtractFileDir(std::u16string_view path);   // without the trailing delimiter
WideString ExtractFileName(std::u16string_view path);
WideString ExtractFileExt(std::u16string_view path);   // with the dot, "" when none
WideString ChangeFileExt(std::u16string_view path, std::u16string_view ext);
WideString IncludeTrailingPathDelimiter(std::u16string_view path);
WideString ExcludeTrailingPathDelimiter(std::u16string_view path);
WideString ExpandFileName(std::u16string_view path);

// The running executable's full path and folder (with a trailing delimiter).
WideString ExeFileName();
WideString ExeDir();
// The user's configuration folder for the program (created on demand).
WideString ConfigDir();

// Directory listing.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

struct TSearchRec {
  WideString Name;
  int Attr = 0;
  int64_t Size = 0;
  double Time = 0;  // modification time as TDateTime (local)
  // Listing state (shared, so that a copied record neither frees nor leaks it).
  std::shared_ptr<std::vector<TSearchRec>> entries_;
  size_t next_ = 0;
  int findAttr_ = 0;
};
// FindFirst("folder/*.mp4", faAnyFile, sr): 0 on success, 2 when nothing
// matches, 3 when the folder does not exist; FindNext gives 18 at the end. Names come sorted case-insensitively, "." and ".." first
// for folders; files always match, folders only when faDirectory is asked.
// "*" and "?" match as on the original platform ("*.*" matches every name).
int FindFirst(std::u16string_view pattern, int attr, TSearchRec& sr);
int FindNext(TSearchRec& sr);
void FindClose(TSearchRec& sr);
// Wildcard match of a name, case-insensitive.
bool MatchesMask(std::u16string_view name, std::u16string_view mask);

// Whole-file access. Reading a missing file throws EFOpenError.
std::string ReadFileBytes(std::u16string_view path);
// Writing replaces the file whole or not at all: the bytes go to a new file
// in the same folder, reach the disk, and are then renamed over the old file,
// so a crash or a full disk leaves the old contents. A file that cannot be
// made raises EFCreateError, one that cannot be written whole EWriteError
// (the old file stays). mode: the new file's permission bits; -1 keeps an
// existing file's and gives a new one the process's default.
void WriteFileBytes(std::u16string_view path, std::string_view bytes, int mode = -1);
bool TryReadFileBytes(std::u16string_view path, std::string& bytes);

// Text files in the ANSI code page with CR LF line ends.
std::vector<WideString> LoadAnsiLines(std::u16string_view path);
void SaveAnsiLines(std::u16string_view path, const std::vector<WideString>& lines);

// Text encodings recognised by their byte-order mark.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
// The encoding a byte-order mark names (EF BB BF, FF FE, FE FF), Ansi when
// there is none; bomLength receives the mark's length (0 without one).
TextEncoding DetectTextEncoding(std::string_view bytes, size_t* bomLength = nullptr);
// Decodes file contents: the byte-order mark decides, else the given code
// page. The mark itself is not part of the result; a trailing odd byte of
// UTF-16 text is dropped.
WideString DecodeText(std::string_view bytes, UINT codePage = CP_ACP);
// A text file's lines, honouring a byte-order mark and else the ANSI code
// page; CR LF, lone CR and lone LF all end a line. A missing file throws EFOpenError.
std::vector<WideString> LoadTextLines(std::u16string_view path);

// The text files users bring (subtitles, notes, lists), as one reader reads
// them everywhere. A byte-order mark decides: UTF-8, UTF-16 and UTF-32 in
// either byte order. Without one, text that is valid UTF-8 is UTF-8; text
// with zero bytes is UTF-16 (or UTF-32) when they fall in that encoding's
// pattern; anything else is the ANSI code page (GBK text stays GBK).
enum class UserTextEncoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
// False, with the reason in `why`, for bytes that are no text in any of these
// encodings (zero bytes out of any pattern, or UTF-32 beyond the last
// character).
bool TryDecodeUserText(std::string_view bytes, WideString& text, WideString* why = nullptr,
                       UserTextEncoding* encoding = nullptr);
// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace rtl
