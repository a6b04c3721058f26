// Ini files: sections of "key=value" lines. Section and key names match
// without regard to letter case (ASCII letters).
//
//   TMemIniFile  the whole file in memory; read once when created, written
//                back by UpdateFile; can be filled from lines and turned back
//                into lines (GetStrings/SetStrings).
//   TIniFile     every read goes to the file and every write updates it at
//                once, as the platform's profile functions do; values
//                enclosed in matching quotes are read without them.
//
// Files are text in the ANSI code page with CR LF line ends.
#pragma once

#include <memory>
#include <vector>

#include "classlib/Classes.h"

namespace rtl {
class EIniFileException : public Exception { public: using Exception::Exception; };
}  // namespace rtl
using rtl::EIniFileException;

class TCustomIniFile : public TObject {
  TESS_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const WideString& fileName) : fileName_(fileName) {}
  const WideString& FileName() const { return fileName_; }

  virtual AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) = 0;
  virtual void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) = 0;
  // Integers in decimal or "$"/"0x" hexadecimal; anything else gives def.
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int def);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  // "0" is false, any other integer true; a missing or non-numeric value gives def.
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
  double ReadFloat(const AnsiString& section, const AnsiString& ident, double def);
  void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);

  virtual void ReadSection(const AnsiString& section, TStrings* keys) = 0;
  virtual void ReadSections(TStrings* sections) = 0;
  virtual void ReadSectionValues(const AnsiString& section, TStrings* values) = 0;
  virtual void EraseSection(const AnsiString& section) = 0;
  virtual void DeleteKey(const AnsiString& section, const AnsiString& ident) = 0;
  virtual void UpdateFile() = 0;
  bool SectionExists(const AnsiString& section);
  virtual bool ValueExists(const AnsiString& section, const AnsiString& ident);

 protected:
  void SetFileName(const WideString& f) { fileName_ = f; }

 private:
  WideString fileName_;
};

// The parsed content shared by both kinds.
class TIniContent {
 public:
  struct Section {
    AnsiString name;
    std::vector<AnsiString> lines;  // "key=value" or a line without "="
  };
  void Parse(const std::vector<AnsiString>& lines);
  std::vector<AnsiString> Lines() const;
  Section* Find(const AnsiString& name);
  Section& Add(const AnsiString& name);
  void Erase(const AnsiString& name);
  // Index of the key's line in the section, -1 when absent.
  static int IndexOfKey(const Section& s, const AnsiString& key);
  static AnsiString KeyOf(const AnsiString& line);
  static AnsiString ValueOf(const AnsiString& line);
  std::vector<Section> sections;
};

class TMemIniFile : public TCustomIniFile {
  TESS_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // Reads the file when it exists; an empty name makes an ini of lines only.
  explicit TMemIniFile(const WideString& fileName);

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override;
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
  void ReadSection(const AnsiString& section, TStrings* keys) override;
  void ReadSections(TStrings* sections) override;
  void ReadSectionValues(const AnsiString& section, TStrings* values) override;
  void EraseSection(const AnsiString& section) override;
  void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
  void UpdateFile() override;
  void Clear() { content_.sections.clear(); }
  // The content as lines: "[section]", its lines, an empty line between sections.
  void GetStrings(TStrings* list) const;
  // Replaces the content by the sections and lines of list.
  void SetStrings(TStrings* list);

 private:
  void LoadValues();
  TIniContent content_;
};

class TIniFile : public TCustomIniFile {
  TESS_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const WideString& fileName) : TCustomIniFile(fileName) {}

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override;
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
  void ReadSection(const AnsiString& section, TStrings* keys) override;
  void ReadSections(TStrings* sections) override;
  void ReadSectionValues(const AnsiString& section, TStrings* values) override;
  void EraseSection(const AnsiString& section) override;
  void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
  void UpdateFile() override {}

 private:
  TIniContent Load() const;
  void Save(const TIniContent& c);
};
