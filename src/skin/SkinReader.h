// The reader of packed skin files: the whole file is unpacked into memory,
// its archive header checked, and its entries (one ini text and the bitmaps
// it names) handed out by name.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/Classes.h"

// The archive versions a skin file may carry, and the bytes of extra header
// each one puts before the names.
int SkinArchiveExtraHeader(uint32_t version);  // -1: unknown version

// The skin component's "SkinStream" form-stream property: an int32 byte
// count C, then C bytes of the packed skin file; C < 1 means no skin.
// Reading clears Stored and fills it with the file; a count that runs past
// the bytes at hand stores no skin. Writing always writes the count.
void ReadSkinStream(TStream& Stream, TMemoryStream* Stored);
void WriteSkinStream(TStream& Stream, TMemoryStream* Stored);

class TSkinReader : public TObject {
  TESS_CLASS(TSkinReader, TObject)
 public:
  static constexpr int MaxEntries = 1001;

  TSkinReader();
  ~TSkinReader() override;

  // Unpacks the packed skin file of Source (read from its start). True when
  // the version is known and the entries were loaded. An unknown version
  // shows "This is Older Skin File" / "Please update to new version !";
  // a file that cannot hold a whole archive (too short, truncated stream,
  // more names than MaxEntries, sizes past the data) gives False silently.
  // Either way no entries are left behind.
  bool LoadFromStream(TStream* Source);

  // Dest is cleared; the entry whose name is Name in lower case is copied
  // in and Dest rewound. Dest stays empty when no entry has that name.
  void GetEntry(const AnsiString& Name, TMemoryStream* Dest);
  // The first entry (in file order) whose name contains Part (case-sensitive)
  // is copied into Dest and its name returned in FullName; nothing happens
  // when none does.
  bool FindEntry(const AnsiString& Part, TMemoryStream* Dest, AnsiString& FullName);

  int EntryCount() const { return count_; }
  TStringList* Names() const { return names_; }
  uint32_t EntrySize(int index) const { return sizes_.at(size_t(index)); }
  uint32_t Version() const { return header_.version; }

  // The archive header as stored.
  struct Header {
    uint32_t version = 0;
    uint32_t namesLength = 0;
    uint8_t unused[8] = {};
  };

 private:
  void Clear();
  void CopyEntry(int index, TMemoryStream* Dest);

  TStringList* names_;
  int count_ = 0;
  std::vector<uint32_t> sizes_;
  std::vector<uint64_t> offsets_;
  Header header_;
  TMemoryStream* data_;
};
