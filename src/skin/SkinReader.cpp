/*
 * Unpacks a packed skin file into one memory buffer and indexes the entries inside it.
 * LoadFromStream reads a four-byte unpacked size and streams the LZH output through WriteToStream
 * into data_. It then parses a 16-byte header, a version-dependent gap, the names text, a table of
 * four-byte sizes, and the entry bytes in the same order. Offsets are computed once per load, so
 * GetEntry and FindEntry only copy a slice of data_. The form-stream helpers at the end write the
 * packed file behind a 32-bit length prefix, or read it back.
 */
#include "skin/SkinReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "classlib/Dialogs.h"
#include "skin/LZH.h"

namespace {

constexpr uint32_t kHeaderSize = 16;

// Every symbol of the stream takes at least one bit and a match at least ten
// (one for its length, nine for its position) for at most 60 bytes, so a
// stream of n bytes cannot unpack to more than 48 n bytes.
constexpr uint64_t kMaxExpansion = 48;

// The packed bytes come straight from the source stream, a block at a time.
void ReadFromSource(void* context, void* buffer, uint32_t count, uint32_t& actual) {
  int64_t n = static_cast<TStream*>(context)->Read(buffer, count);
  // A negative read result is passed on as zero bytes read.
  actual = n > 0 ? uint32_t(n) : 0;
}

// The unpacked bytes go into the reader's memory stream, which grows with
// what really comes out (doubling, up to the announced size) rather than
// being sized by the announcement alone.
struct Output {
  TMemoryStream* stream;
  uint32_t announced;
};

void WriteToStream(void* context, const void* buffer, uint32_t count, uint32_t& actual) {
  auto* out = static_cast<Output*>(context);
  int64_t need = out->stream->Size() + int64_t(count);
  // Example: size 70000, count 4096 and capacity 65536 give need 74096, which the doubling raises
  // to 131072 before the cap of an announced 100000 applies.
  if (need > out->stream->Capacity())
    out->stream->SetCapacity(std::min<int64_t>(out->announced, std::max<int64_t>({need, 2 * out->stream->Capacity(), int64_t(1) << 16})));
  out->stream->WriteBuffer(buffer, count);
  actual = count;
}

// Little-endian: the bytes 10 00 00 00 give 16.
uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// For version 40000 the names start at 16 + 80 = 96; any other unlisted version gives -1, which
// LoadFromStream reports as an older file.
int SkinArchiveExtraHeader(uint32_t version) {
  switch (version) {
    case 20000: return 0;
    case 30000: return 256;
    case 40000: return 80;
    case 50000: return 48;
    case 60000: return 117;
    case 70000: return 69;
    default: return -1;
  }
}

// Both objects are owned here and freed by the destructor.
TSkinReader::TSkinReader() : names_(new TStringList), data_(new TMemoryStream) {}

TSkinReader::~TSkinReader() {
  delete names_;
  delete data_;
}

// LoadFromStream calls this first and again on each failure path, so a failed load never leaves
// entries from an earlier file.
void TSkinReader::Clear() {
  names_->Clear();
  count_ = 0;
  sizes_.clear();
  offsets_.clear();
  header_ = Header{};
  data_->Clear();
}

bool TSkinReader::LoadFromStream(TStream* Source) {
  Clear();
  if (!Source) return false;

  Source->SetPosition(0);
  int64_t total = Source->Size();
  if (total < 4) return false;
  uint8_t sizeBytes[4];
  Source->ReadBuffer(sizeBytes, 4);
  uint32_t unpacked = U32At(sizeBytes);
  // Example: a 1004-byte source may announce at most 1000 * 48 = 48000 bytes; a larger claim is
  // rejected before any output is produced.
  if (uint64_t(unpacked) > uint64_t(total - 4) * kMaxExpansion) return false;

  TMemoryStream* raw = data_;
  Output out{raw, unpacked};
  TLZH lzh;
  lzh.StopAtInputEnd = true;
  lzh.Unpack(unpacked, WriteToStream, &out, ReadFromSource, Source);
  // The output is kept only when the input did not run out early and exactly the announced count
  // came out.
  if (lzh.InputExhausted() || raw->Size() != int64_t(unpacked)) {
    Clear();
    return false;
  }

  const auto* bytes = static_cast<const uint8_t*>(raw->Memory());
  uint64_t size = uint64_t(raw->Size());
  if (size < kHeaderSize) {
    Clear();
    return false;
  }
  Header h;
  h.version = U32At(bytes);
  h.namesLength = U32At(bytes + 4);
  std::memcpy(h.unused, bytes + 8, sizeof h.unused);

  int extra = SkinArchiveExtraHeader(h.version);
  if (extra < 0) {
    Clear();
    ShowMessage(AnsiString("This is Older Skin File") + "\r" + "Please update to new version !");
    return false;
  }

  // Positions are 64-bit, so a huge namesLength or entry size cannot wrap around and slip past the
  // checks against the buffer end.
  uint64_t namesAt = kHeaderSize + uint64_t(extra);
  uint64_t sizesAt = namesAt + h.namesLength;
  if (sizesAt > size) {
    Clear();
    return false;
  }
  AnsiString names(reinterpret_cast<const char*>(bytes + namesAt), size_t(h.namesLength));
  // Names are stored lower-cased, which is why GetEntry lowers the requested name before its exact
  // comparison; the list's line count becomes the entry count.
  names_->SetText(rtl::LowerCase(names));
  int n = names_->Count();
  uint64_t dataAt = sizesAt + 4 * uint64_t(n);
  if (n > MaxEntries || dataAt > size) {
    Clear();
    return false;
  }
  std::vector<uint32_t> sizes(static_cast<size_t>(n));
  std::vector<uint64_t> offsets(static_cast<size_t>(n));
  // Entries lie back to back after the size table: with dataAt 200 and sizes 10 and 20 the offsets
  // are 200 and 210, and the end, 230, must not pass the unpacked size.
  uint64_t offset = dataAt;
  for (int i = 0; i < n; ++i) {
    sizes[size_t(i)] = U32At(bytes + sizesAt + 4 * uint64_t(i));
    offsets[size_t(i)] = offset;
    offset += sizes[size_t(i)];
  }
  if (offset > size) {
    Clear();
    return false;
  }

  // Members are assigned only after every check has passed.
  header_ = h;
  count_ = n;
  sizes_ = std::move(sizes);
  offsets_ = std::move(offsets);
  return true;
}

// Appends rather than replaces, so callers clear Dest first; index must be below count_. An empty
// entry leaves Dest empty but still rewound.
void TSkinReader::CopyEntry(int index, TMemoryStream* Dest) {
  const auto* bytes = static_cast<const uint8_t*>(data_->Memory());
  if (sizes_[size_t(index)] > 0) Dest->WriteBuffer(bytes + offsets_[size_t(index)], sizes_[size_t(index)]);
  Dest->SetPosition(0);
}

void TSkinReader::GetEntry(const AnsiString& Name, TMemoryStream* Dest) {
  if (!Dest) return;
  AnsiString wanted = rtl::LowerCase(Name);
  Dest->Clear();
  for (int i = 0; i < count_; ++i) {
    if (names_->Get(i) == wanted) {
      CopyEntry(i, Dest);
      return;
    }
  }
  Dest->SetPosition(0);
}

bool TSkinReader::FindEntry(const AnsiString& Part, TMemoryStream* Dest, AnsiString& FullName) {
  for (int i = 0; i < count_; ++i) {
    AnsiString name = names_->Get(i);
    // rtl::Pos gives a 1-based position and 0 when Part is absent; the first match in file order
    // wins, and a null Dest still gets its name reported.
    if (rtl::Pos(Part, name) > 0) {
      FullName = name;
      if (Dest) {
        Dest->Clear();
        CopyEntry(i, Dest);
      }
      return true;
    }
  }
  return false;
}

void ReadSkinStream(TStream& Stream, TMemoryStream* Stored) {
  Stored->Clear();
  int32_t count = 0;
  // A short read or a count below 1 leaves Stored empty.
  if (Stream.Read(&count, 4) != 4 || count < 1) return;
  int64_t left = Stream.Size() - Stream.Position();
  if (int64_t(count) > left) {
    // Moves to the stream end, consuming the truncated remainder.
    Stream.Seek(0, soEnd);
    return;
  }
  Stored->CopyFrom(&Stream, count);
  Stored->SetPosition(0);
}

void WriteSkinStream(TStream& Stream, TMemoryStream* Stored) {
  int64_t size = Stored ? Stored->Size() : 0;
  // A null, empty or oversized store is written as a zero count, which ReadSkinStream reads back
  // as no skin.
  int32_t count = size > 0 && size <= INT32_MAX ? int32_t(size) : 0;
  Stream.WriteBuffer(&count, 4);
  if (count > 0) Stream.WriteBuffer(Stored->Memory(), count);
}
