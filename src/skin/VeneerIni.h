// The skin's ini text, parsed once into memory and answered from there:
// sections, "key = value" lines, string and integer lookups. Read only.
#pragma once

#include <cstdint>

#include "classlib/Classes.h"
#include "skin/Assertions.h"

class TQuickIni : public TObject {
  TESS_CLASS(TQuickIni, TObject)
 public:
  TQuickIni();
  ~TQuickIni() override;

  // Parses the bytes of Stream from its position to its end (ANSI text).
  // A missing stream does nothing.
  void LoadFromStream(TStream* Stream);
  void LoadFromText(const AnsiString& Text);

  // The value of Ident in Section (both in any letter case); Default when
  // the section or key is missing or the value is empty.
  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const;
  // The value as a decimal number or, after "0x", a hexadecimal one;
  // Default when it is neither.
  int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const;
  // The section names without brackets, in text order. Strings must exist
  // (EAssertionFailed "The parameter Strings is unassigned!").
  void ReadSections(TStrings* Strings) const;

  // Every kept line (trimmed, no blanks or comments) and the section headers
  // with the index of each in Lines.
  TStringList* Lines() const { return lines_; }
  TStringList* Sections() const { return sections_; }

 private:
  static bool IsSectionLine(const AnsiString& line);
  uint8_t flag_ = 0;
  TStringList* lines_;
  TStringList* sections_;
};
