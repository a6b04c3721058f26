// The run-time library's string, number, exception and file routines, with
// the class library's semantics: 1-based positions, Trim of characters <= 32,
// strict integer conversion raising EConvertError.
// Every string routine exists for AnsiString and WideString.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"

namespace rtl {

// ---------------------------------------------------------------- exceptions

// The class library's exception root. The message is kept as UTF-16; Message()
// gives it in the ANSI code page, what() in UTF-8.
class Exception : public std::exception {
 public:
  explicit Exception(const WideString& message);
  explicit Exception(const char* utf8Message);
  const WideString& MessageW() const { return message_; }
  AnsiString Message() const { return WideToAnsi(message_); }
  void SetMessage(const WideString& m);
  const char* what() const noexcept override { return utf8_.c_str(); }
  // Help text context, as the class library keeps one.
  int HelpContext = 0;

 private:
  WideString message_;
  std::string utf8_;
};

#define RTL_EXCEPTION(name, base) \
  class name : public base { public: using base::base; }
RTL_EXCEPTION(EConvertError, Exception);
RTL_EXCEPTION(EInOutError, Exception);
RTL_EXCEPTION(EOSError, Exception);
RTL_EXCEPTION(EStringListError, Exception);
RTL_EXCEPTION(EOutOfResources, Exception);
RTL_EXCEPTION(EStreamError, Exception);
RTL_EXCEPTION(EFilerError, EStreamError);
RTL_EXCEPTION(EReadError, EFilerError);
RTL_EXCEPTION(EWriteError, EFilerError);
RTL_EXCEPTION(EFOpenError, EStreamError);
RTL_EXCEPTION(EFCreateError, EStreamError);
RTL_EXCEPTION(EInvalidOperation, Exception);
RTL_EXCEPTION(EInvalidPointer, Exception);
RTL_EXCEPTION(EListError, Exception);
RTL_EXCEPTION(EAbort, Exception);
#undef RTL_EXCEPTION

// Message texts of the run-time library, defined once (UTF-8, "%s"/"%d" as in Format).
namespace msg {
extern const char* const InvalidInteger;      // "'%s' is not a valid integer value"
extern const char* const InvalidFloat;        // "'%s' is not a valid floating point value"
extern const char* const ListIndexError;      // "List index out of bounds (%d)"
extern const char* const DuplicateString;     // "String list does not allow duplicates"
extern const char* const SortedListError;     // "Operation not allowed on sorted list"
extern const char* const FCreateError;        // "Cannot create file %s"
extern const char* const FOpenError;          // "Cannot open file %s"
extern const char* const ReadError;           // "Stream read error"
extern const char* const WriteError;          // "Stream write error"
extern const char* const FWriteFailed;        // "Cannot write file %s"
extern const char* const OutOfResources;      // "Out of system resources"
extern const char* const InvalidDate;         // "'%s' is not a valid date"
}  // namespace msg

// ---------------------------------------------------------------- strings

// Pos: 1-based index of the first occurrence of sub in s, 0 when absent
// (an empty sub is never found).
size_t Pos(std::string_view sub, std::string_view s);
size_t Pos(std::u16string_view sub, std::u16string_view s);
// PosEx: as Pos, searching from the 1-based offset.
size_t PosEx(std::string_view sub, std::string_view s, size_t offset);
size_t PosEx(std::u16string_view sub, std::u16string_view s, size_t offset);
// Copy: count characters from the 1-based index; index < 1 counts from 1,
// count <= 0 or an index past the end gives an empty text.
AnsiString Copy(std::string_view s, int64_t index, int64_t count);
WideString Copy(std::u16string_view s, int64_t index, int64_t count);
// Delete / Insert in place, 1-based, with the same clipping as Copy.
void Delete(AnsiString& s, int64_t index, int64_t count);
void Delete(WideString& s, int64_t index, int64_t count);
void Insert(std::string_view sub, AnsiString& s, int64_t index);
void Insert(std::u16string_view sub, WideString& s, int64_t index);

// Trim: removes leading/trailing characters <= U+0020.
AnsiString Trim(std::string_view s);
WideString Trim(std::u16string_view s);
AnsiString TrimLeft(std::string_view s);
WideString TrimLeft(std::u16string_view s);
AnsiString TrimRight(std::string_view s);
WideString TrimRight(std::u16string_view s);

// ASCII-only case mapping, as the class library's UpperCase/LowerCase.
AnsiString UpperCase(std::string_view s);
WideString UpperCase(std::u16string_view s);
AnsiString LowerCase(std::string_view s);
WideString LowerCase(std::u16string_view s);
// Case-insensitive (ASCII) comparison: < 0, 0, > 0.
int CompareText(std::string_view a, std::string_view b);
int CompareText(std::u16string_view a, std::u16string_view b);
bool SameText(std::string_view a, std::string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
// Case-sensitive ordinal comparison.
int CompareStr(std::string_view a, std::string_view b);
int CompareStr(std::u16string_view a, std::u16string_view b);

enum ReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
AnsiString StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                         unsigned flags);
WideString StringReplace(std::u16string_view s, std::u16string_view oldPattern,
                         std::u16string_view newPattern, unsigned flags);

bool StartsText(std::u16string_view sub, std::u16string_view s);  // case-insensitive
bool EndsText(std::u16string_view sub, std::u16string_view s);
bool StartsStr(std::u16string_view sub, std::u16string_view s);
bool EndsStr(std::u16string_view sub, std::u16string_view s);

// ASCII text to wide text without any code page (literals, numbers).
WideString AsciiToWide(std::string_view s);

// ---------------------------------------------------------------- numbers

AnsiString IntToStr(int64_t v);
WideString IntToStrW(int64_t v);
// Upper-case hexadecimal, at least `digits` digits. A 32-bit value prints as
// its 32-bit pattern (IntToHex(-1, 2) is "FFFFFFFF"), a 64-bit one as 64 bits.
AnsiString IntToHex(int v, int digits);
AnsiString IntToHex(unsigned v, int digits);
AnsiString IntToHex(long v, int digits);
AnsiString IntToHex(unsigned long v, int digits);
AnsiString IntToHex(long long v, int digits);
AnsiString IntToHex(unsigned long long v, int digits);
template <class T>
WideString IntToHexW(T v, int digits) { return AsciiToWide(IntToHex(v, digits)); }
// Strict: optional blanks before, optional sign, decimal digits or "$"/"0x"
// hex digits, nothing after; out of the 32-bit range or anything else raises
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view s);
int StrToInt(std::u16string_view s);
int64_t StrToInt64(std::string_view s);
int64_t StrToInt64(std::u16string_view s);
int StrToIntDef(std::string_view s, int def);
int StrToIntDef(std::u16string_view s, int def);
bool TryStrToInt(std::string_view s, int& value);
bool TryStrToInt(std::u16string_view s, int& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
bool TryStrToInt64(std::u16string_view s, int64_t& value);
// "." is the decimal separator whatever the locale.
double StrToFloat(std::string_view s);
double StrToFloat(std::u16string_view s);
bool TryStrToFloat(std::string_view s, double& value);
bool TryStrToFloat(std::u16string_view s, double& value);
AnsiString FloatToStr(double v);

// ---------------------------------------------------------------- Format

// One argument of Format: integers, texts of either kind, pointers, floats.
class FormatArg {
 public:
  FormatArg(int v) : v_(int64_t(v)) {}
  FormatArg(unsigned v) : v_(uint64_t(v)) {}
  FormatArg(long v) : v_(int64_t(v)), is64_(true) {}
  FormatArg(unsigned long v) : v_(uint64_t(v)), is64_(true) {}
  FormatArg(long long v) : v_(int64_t(v)), is64_(true) {}
  FormatArg(unsigned long long v) : v_(uint64_t(v)), is64_(true) {}
  FormatArg(double v) : v_(v) {}
  // Narrow texts are ANSI (process code page), like AnsiString.
  FormatArg(const char* s) : v_(Text{AnsiToWide(s ? s : "")}) {}
  FormatArg(const AnsiString& s) : v_(Text{AnsiToWide(s)}) {}
  FormatArg(const char16_t* s) : v_(Text{WideString(s ? s : u"")}) {}
  FormatArg(const WideString& s) : v_(Text{s}) {}
  FormatArg(std::u16string_view s) : v_(Text{WideString(s)}) {}
  FormatArg(const void* p) : v_(Pointer{reinterpret_cast<uintptr_t>(p)}) {}

  struct Text { WideString text; };
  struct Pointer { uintptr_t value; };
  const std::variant<int64_t, uint64_t, double, Text, Pointer>& value() const { return v_; }
  // A 64-bit integer argument (a 32-bit one prints its 32-bit pattern in %x and %u).
  bool Is64() const { return is64_; }

 private:
  std::variant<int64_t, uint64_t, double, Text, Pointer> v_;
  bool is64_ = false;
};

// Format with the class library's specifiers: %s %d %u %x %X %e %f %g %n %p %%,
// with index, "-", width and ".precision" ("%.4d", "%.8X", "%-10s", "%*d" not
// supported). A wrong argument kind raises EConvertError.
WideString FormatW(std::u16string_view fmt, std::initializer_list<FormatArg> args);
AnsiString Format(std::string_view fmt, std::initializer_list<FormatArg> args);
inline WideString Format(std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  return FormatW(fmt, args);
}

// ---------------------------------------------------------------- lines

// Splits text into lines; CR LF, a lone CR and a lone LF each end a line.
// A final line break does not start an extra empty line.
std::vector<WideString> SplitLines(std::u16string_view text);
std::vector<AnsiString> SplitLines(std::string_view text);
// Joins lines, each followed by CR LF (the class library's Text).
WideString JoinLines(const std::vector<WideString>& lines);
AnsiString JoinLines(const std::vector<AnsiString>& lines);

}  // namespace rtl

// The routines are used unqualified throughout the program, as in the class library.
using rtl::Exception;
using rtl::EConvertError;
using rtl::EInOutError;
using rtl::EOSError;
using rtl::EStringListError;
using rtl::EOutOfResources;
using rtl::EStreamError;
using rtl::EFilerError;
using rtl::EReadError;
using rtl::EWriteError;
using rtl::EFOpenError;
using rtl::EFCreateError;
using rtl::EInvalidOperation;
using rtl::EAbort;
