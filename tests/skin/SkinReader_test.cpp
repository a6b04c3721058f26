// Packed skin files made by the test encoder, read back entry by entry, and
// damaged files that must be refused without leaving entries behind.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <optional>

#include "classlib/Forms.h"
#include "platform/controls/dialogs.h"
#include "platform/win/screen.h"
#include "platform/rtl/codepage.h"
#include "skinpack/DrawSkin.h"
#include "skinpack/SkinPack.h"
#include "skin/SkinReader.h"

using skinpack::ArchiveEntry;
using skinpack::BuildArchive;
using skinpack::PackSkinFile;
using skinpack::U32;

namespace {

std::string Bytes(TMemoryStream* s) { return s->Bytes(); }

std::vector<ArchiveEntry> SampleEntries() {
  return {{"Skin.INI", "[TitlebarSkin]\r\nSkinName=Grey\r\n"},
          {"Title.bmp", std::string("BM\x00\x01\x02\xFF", 6) + std::string(300, 'T')}};
}

bool Load(TSkinReader& reader, const std::string& file) {
  TStringStream s(file);
  return reader.LoadFromStream(&s);
}

}  // namespace

// Loads a version-70000 archive with a 69-byte extra header, then checks the listing, lookup by
// full name and lookup by a part of the name.
TEST(SkinReader, EntriesOfAVersion70000Archive) {
  TSkinReader reader;
  ASSERT_TRUE(Load(reader, PackSkinFile(BuildArchive(70000, SampleEntries(), 69))));
  ASSERT_EQ(reader.EntryCount(), 2);
  // Names are expected lower-cased and in packing order, although the entries were written as
  // Skin.INI and Title.bmp.
  EXPECT_EQ(reader.Names()->Get(0), "skin.ini");
  EXPECT_EQ(reader.Names()->Get(1), "title.bmp");

  TMemoryStream dest;
  // The name asked for is upper case, so the lookup must ignore case; the destination is expected
  // back at position 0 so a caller can read it at once.
  reader.GetEntry("TITLE.BMP", &dest);
  EXPECT_EQ(Bytes(&dest), SampleEntries()[1].data);
  EXPECT_EQ(dest.Position(), 0);

  AnsiString full;
  TMemoryStream ini;
  // FindEntry matches a part of the name, here the extension, and also hands back the full stored
  // name through the out parameter.
  ASSERT_TRUE(reader.FindEntry(".ini", &ini, full));
  EXPECT_EQ(full, "skin.ini");
  EXPECT_EQ(Bytes(&ini), SampleEntries()[0].data);
  EXPECT_EQ(ini.Position(), 0);
}

TEST(SkinReader, EveryKnownVersionSkipsItsOwnExtraHeader) {
  // Each version is paired with the length of the extra header the encoder writes for it; only
  // version 20000 has none.
  const std::pair<uint32_t, int> versions[] = {{20000, 0},  {30000, 256}, {40000, 80},
                                               {50000, 48}, {60000, 117}, {70000, 69}};
  for (auto [version, extra] : versions) {
    TSkinReader reader;
    // The filler looks like names so that a wrong skip shows as wrong names.
    ASSERT_TRUE(Load(reader, PackSkinFile(BuildArchive(version, SampleEntries(), extra, 'q')))) << version;
    // Version() must report the number the encoder wrote, for each of the six versions.
    EXPECT_EQ(reader.Version(), version);
    ASSERT_EQ(reader.EntryCount(), 2) << version;
    EXPECT_EQ(reader.Names()->Get(0), "skin.ini") << version;
    TMemoryStream dest;
    reader.GetEntry("title.bmp", &dest);
    EXPECT_EQ(Bytes(&dest), SampleEntries()[1].data) << version;
  }
}

// Version 20000 with no extra header. The empty entry sits between two others, so a zero size must
// neither shift nor swallow the data of the entries after it.
TEST(SkinReader, EntriesFollowEachOtherInNameOrder) {
  std::vector<ArchiveEntry> entries = {{"a.bmp", "AAAA"}, {"empty.bmp", ""}, {"b.bmp", "B"}, {"c.ini", "CCC"}};
  TSkinReader reader;
  ASSERT_TRUE(Load(reader, PackSkinFile(BuildArchive(20000, entries, 0))));
  for (const auto& e : entries) {
    TMemoryStream dest;
    reader.GetEntry(e.name, &dest);
    EXPECT_EQ(Bytes(&dest), e.data) << e.name;
  }
}

TEST(SkinReader, AbsentEntryLeavesTheDestinationEmpty) {
  TSkinReader reader;
  ASSERT_TRUE(Load(reader, PackSkinFile(BuildArchive(70000, SampleEntries(), 69))));
  TMemoryStream dest;
  // The destination starts with 9 old bytes, so the check can tell that a missed lookup empties it
  // rather than leaving it as it was.
  dest.WriteBuffer("old bytes", 9);
  reader.GetEntry("missing.bmp", &dest);
  EXPECT_EQ(dest.Size(), 0);
  EXPECT_EQ(dest.Position(), 0);

  // A failed FindEntry must leave the out parameter untouched, so it is given a recognisable value
  // first.
  AnsiString full = "unchanged";
  EXPECT_FALSE(reader.FindEntry(".jpg", &dest, full));
  EXPECT_EQ(full, "unchanged");
  // The part is matched as given: callers pass lower case.
  EXPECT_FALSE(reader.FindEntry(".INI", &dest, full));
}

TEST(SkinReader, ReadsFromTheStartWhateverTheStreamPosition) {
  TStringStream s(PackSkinFile(BuildArchive(70000, SampleEntries(), 69)));
  // The stream is left at its end, so the reader must seek back to the start itself; reading from
  // the current position would find no bytes.
  s.Seek(0, soEnd);
  TSkinReader reader;
  EXPECT_TRUE(reader.LoadFromStream(&s));
  EXPECT_EQ(reader.EntryCount(), 2);
}

// One reader serves both loads, so the refused load of MaxEntries + 1 entries must also drop the
// entries of the accepted load before it.
TEST(SkinReader, MostEntriesAcceptedAndOneMoreRefused) {
  auto many = [](int n) {
    std::vector<ArchiveEntry> e;
    // Each entry holds one letter that cycles through a to z: entry 1000 holds 'a' + 1000 % 26,
    // that is 'a' + 12, giving 'm'.
    for (int i = 0; i < n; ++i) e.push_back({"e" + std::to_string(i) + ".bmp", std::string(1, char('a' + i % 26))});
    return e;
  };
  TSkinReader reader;
  ASSERT_TRUE(Load(reader, PackSkinFile(BuildArchive(20000, many(TSkinReader::MaxEntries), 0))));
  EXPECT_EQ(reader.EntryCount(), TSkinReader::MaxEntries);
  TMemoryStream dest;
  // e1000.bmp tests an entry far into the table, so it is found only while MaxEntries is above
  // 1000.
  reader.GetEntry("e1000.bmp", &dest);
  EXPECT_EQ(Bytes(&dest), std::string(1, char('a' + 1000 % 26)));

  EXPECT_FALSE(Load(reader, PackSkinFile(BuildArchive(20000, many(TSkinReader::MaxEntries + 1), 0))));
  EXPECT_EQ(reader.EntryCount(), 0);
}

// Damage is tried at each layer: the packed-size prefix, the packed stream and the archive inside
// it.
TEST(SkinReader, DamagedFilesAreRefusedAndLeaveNoEntries) {
  std::string good = BuildArchive(70000, SampleEntries(), 69);
  std::string packedGood = PackSkinFile(good);
  // An archive whose sizes run past its data by one byte.
  std::string sizesPastData = good.substr(0, good.size() - 1);
  // An archive whose names length runs past the whole archive.
  std::string namesPastEnd = good;
  // Bytes 4 to 7 receive the archive's total size, so that length alone is as long as the whole
  // archive, and together with the bytes before it it runs past the end.
  namesPastEnd.replace(4, 4, U32(uint32_t(good.size())));
  // Sizes that together wrap a 32-bit sum.
  std::string wrappingSizes = U32(20000) + U32(3) + std::string(8, '\0') + "a\r\nb" + U32(0xFFFFFFF0u) + U32(0x20) + "x";
  // The field at offset 4 is then set to 4, the length of the names text "a\r\nb".
  wrappingSizes.replace(4, 4, U32(4));
  struct Case {
    const char* what;
    std::string file;
  };
  // A prefix of 3 bytes is shorter than the 4-byte size field. 0xFFFFFFFF and 48 times the real
  // length are sizes that the load is expected to refuse.
  const Case cases[] = {
      {"empty file", ""},
      {"shorter than the size field", std::string("\x10\x00\x00", 3)},
      {"nothing packed", U32(0)},
      {"shorter than the archive header", PackSkinFile(std::string(10, 'x'))},
      {"packed stream cut short", packedGood.substr(0, packedGood.size() - 8)},
      {"packed stream cut to its size", packedGood.substr(0, 4)},
      {"size beyond what the stream can hold", U32(0xFFFFFFFFu) + std::string(16, '\x55')},
      {"a stream claiming 48 times its length",
       U32(uint32_t(48 * (packedGood.size() - 4))) + packedGood.substr(4)},
      {"names past the end", PackSkinFile(namesPastEnd)},
      {"sizes table past the end", PackSkinFile(good.substr(0, 16 + 69 + 18 + 4))},
      {"entry sizes past the data", PackSkinFile(sizesPastData)},
      {"entry sizes wrapping around", PackSkinFile(wrappingSizes)},
  };
  for (const Case& c : cases) {
    TSkinReader reader;
    // The reader starts out holding a good skin, so each refusal must also throw away what was
    // loaded before.
    ASSERT_TRUE(Load(reader, packedGood));
    EXPECT_FALSE(Load(reader, c.file)) << c.what;
    EXPECT_EQ(reader.EntryCount(), 0) << c.what;
    TMemoryStream dest;
    // An entry that was present in the good file must now come back empty, which shows that no
    // stale data lingers behind a zero count.
    reader.GetEntry("skin.ini", &dest);
    EXPECT_EQ(dest.Size(), 0) << c.what;
    // The reader is good for the next file.
    EXPECT_TRUE(Load(reader, packedGood)) << c.what;
  }
}

namespace {

std::string Noise(size_t n, unsigned seed) {
  // The generator is seeded with a fixed value, so the same seed always gives the same bytes and a
  // failure repeats; each char keeps the low byte of a draw.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// Entries larger than the decoder's blocks and the reader's first
// allocation: noise (literals only), long repeats, and the program's images.
std::vector<ArchiveEntry> LargeEntries() {
  std::vector<ArchiveEntry> e{{"Large.ini", "[Info]\r\nName=Large\r\n"}, {"noise.bmp", Noise(70000, 2)}};
  std::string rows;
  // Rows of 1920 bytes (3 × 640) are each filled with y × 7 truncated to a char, and rows are
  // added until the total reaches 600000: 313 rows, 600960 bytes, made of long runs.
  for (int y = 0; rows.size() < 600000; ++y) rows += std::string(3 * 640, char(y * 7));
  e.push_back({"rows.bmp", rows});
  // The images from DrawProgramSkin are appended in the order it returns them.
  for (auto& [name, bytes] : skinpack::DrawProgramSkin()) e.push_back({name, bytes});
  // A last noise entry follows the large ones, so an entry after them is checked too.
  e.push_back({"last.bmp", Noise(5000, 3)});
  return e;
}

// Bytes held by the allocator now.
size_t Allocated() {
  struct mallinfo2 m = mallinfo2();
  // uordblks counts main-heap bytes in use and hblkhd counts bytes in mmap-backed blocks, so the
  // sum also covers large allocations.
  return m.uordblks + m.hblkhd;
}

// A source that notes the most memory allocated while the reader reads it.
class WatchedSource : public TStringStream {
 public:
  // The baseline is taken once the base stream has been constructed, so only later allocations
  // count as growth.
  explicit WatchedSource(const std::string& s) : TStringStream(s), base_(Allocated()) {}
  int64_t Read(void* buffer, int64_t count) override {
    // The heap is sampled each time the reader pulls bytes, so an allocation freed again before
    // the next read is never seen.
    peak_ = std::max(peak_, Allocated());
    return TStringStream::Read(buffer, count);
  }
  // Gives zero when no read saw the heap above the baseline, which includes the case where no read
  // happened at all.
  size_t Grown() const { return peak_ > base_ ? peak_ - base_ : 0; }

 private:
  size_t base_, peak_ = 0;
};

}  // namespace

// Every entry of a file of several megabytes comes back byte for byte, from
// each kind of source the program hands the reader.
TEST(SkinReader, LargeFileGivesBackEveryEntryFromEverySource) {
  const std::vector<ArchiveEntry> entries = LargeEntries();
  const std::string file = PackSkinFile(BuildArchive(70000, entries, 69));
  // The process id keeps this temporary file apart from the files of other runs going on at the
  // same time.
  const std::string path = (std::filesystem::temp_directory_path() / ("skinreader_large_" + std::to_string(getpid()) + ".skn")).string();
  std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
  // The file-based sources take a wide path, so the narrow path is converted once here.
  const WideString widePath = rtl::AnsiToWide(path);
  struct Source {
    const char* what;
    std::function<std::unique_ptr<TStream>()> make;
  };
  // Each source is built fresh by its own factory, so no stream position or state carries over
  // from one source to the next.
  const Source sources[] = {
      {"string stream", [&] { return std::make_unique<TStringStream>(file); }},
      {"memory stream loaded from the file (as the skin component does)",
       [&] {
         auto m = std::make_unique<TMemoryStream>();
         m->LoadFromFile(widePath);
         return std::unique_ptr<TStream>(std::move(m));
       }},
      {"file stream", [&] { return std::make_unique<TFileStream>(widePath, fmOpenRead); }},
  };
  for (const Source& source : sources) {
    auto stream = source.make();
    TSkinReader reader;
    ASSERT_TRUE(reader.LoadFromStream(stream.get())) << source.what;
    ASSERT_EQ(reader.EntryCount(), int(entries.size())) << source.what;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The size by index is checked apart from the bytes, so a wrong size is reported separately
      // from wrong content.
      EXPECT_EQ(reader.EntrySize(int(i)), entries[i].data.size()) << source.what << " " << entries[i].name;
      TMemoryStream dest;
      reader.GetEntry(entries[i].name, &dest);
      // EXPECT_TRUE on == is used instead of EXPECT_EQ, so a mismatch does not print megabytes of
      // entry data.
      EXPECT_TRUE(Bytes(&dest) == entries[i].data) << source.what << " " << entries[i].name;
    }
  }
  std::filesystem::remove(path);
}

// A stream that announces far more than it holds is refused, and the memory
// taken while reading it follows what really came out of it, not the
// announcement.
TEST(SkinReader, MemoryFollowsTheUnpackedBytesNotTheAnnouncedSize) {
  // The 1 MiB noise entry makes the archive larger than 1 MiB.
  const std::string archive = BuildArchive(70000, {{"a.ini", "[x]\r\n"}, {"noise.bmp", Noise(1 << 20, 5)}}, 69);
  // The first 4 bytes are dropped from the packed output, the part the other cases write with U32,
  // so a different size can be put in front.
  const std::string stream = PackSkinFile(archive, {false}).substr(4);
  const uint32_t announced = uint32_t(48 * stream.size());
  // The announced size must exceed 40 times the real archive, so allocating what was announced
  // would overshoot the 3× limit below by far.
  ASSERT_GT(announced, 40u * archive.size());
  WatchedSource source(U32(announced) + stream);
  TSkinReader reader;
  EXPECT_FALSE(reader.LoadFromStream(&source));
  EXPECT_EQ(reader.EntryCount(), 0);
  // Growth at the reads must stay under three times the archive, whatever size is announced.
  EXPECT_LT(source.Grown(), 3 * archive.size()) << "announced " << announced << ", holds " << archive.size();
}

class SkinReaderMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
  }
  void TearDown() override {
    // The hook is removed first, so a hook that captured a test's locals by reference cannot be
    // called after that test has ended.
    ctl::SetDialogAnswerHook(nullptr);
    DoneForms();
    win::ResetWindowSystem();
  }
};

TEST_F(SkinReaderMessageTest, UnknownVersionTellsTheUserAndLoadsNothing) {
  std::vector<ctl::ModalDialog> shown;
  // Each dialog is recorded and answered with IDOK, so nothing waits for a user and the test can
  // count what would have been shown.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    shown.push_back(d);
    return IDOK;
  });
  TSkinReader reader;
  // 10000 lies below, 70001 above and 0 outside the known range of 20000 to 70000.
  for (uint32_t version : {10000u, 70001u, 0u}) {
    shown.clear();
    EXPECT_FALSE(Load(reader, PackSkinFile(BuildArchive(version, SampleEntries(), 0)))) << version;
    EXPECT_EQ(reader.EntryCount(), 0);
    ASSERT_EQ(shown.size(), 1u) << version;
    EXPECT_EQ(shown[0].kind, ctl::DialogKind::MessageBox);
    EXPECT_EQ(shown[0].text, u"This is Older Skin File\rPlease update to new version !");
  }
  // Damage of other kinds is refused without a word.
  shown.clear();
  // A size field of 100 with no packed bytes after it makes a damaged file, and its refusal must
  // show no dialog.
  EXPECT_FALSE(Load(reader, U32(100)));
  EXPECT_TRUE(shown.empty());
}

namespace {

// A component that keeps a packed skin file the way the skin component does.
class TSkinHolder : public TComponent {
  TESS_CLASS(TSkinHolder, TComponent)
 public:
  explicit TSkinHolder(TComponent* owner) : TComponent(owner) {}
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    // SkinStream is read through ReadSkinStream and written through WriteSkinStream, both working
    // on stored.
    filer.DefineBinaryProperty(
        "SkinStream", [this](TStream& s) { ReadSkinStream(s, &stored); },
        [this](TStream& s) { WriteSkinStream(s, &stored); }, true);
  }
  TMemoryStream stored;
};

// Builds raw property bytes: a 4-byte count in the host's byte order, then the given bytes, so a
// case can give a count that disagrees with what follows.
std::string PropertyBytes(int32_t count, const std::string& rest) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &count, 4);
  return s + rest;
}

}  // namespace

TEST(SkinStreamProperty, PackedFileTravelsThroughAFormStream) {
  std::string packed = PackSkinFile(BuildArchive(70000, SampleEntries(), 69));
  TSkinHolder source(nullptr);
  source.SetName("SkinData1");
  source.stored.WriteBuffer(packed.data(), int64_t(packed.size()));
  TMemoryStream form;
  // The packed skin goes into a form stream as a component property and is read into a second
  // component; it must arrive unchanged and still load.
  form.WriteComponent(&source);

  TSkinHolder target(nullptr);
  form.SetPosition(0);
  form.ReadComponent(&target);
  EXPECT_EQ(target.stored.Bytes(), packed);
  TSkinReader reader;
  EXPECT_TRUE(reader.LoadFromStream(&target.stored));
  EXPECT_EQ(reader.EntryCount(), 2);

  // No skin is written as a count of 0 and read back as no skin.
  TSkinHolder empty(nullptr);
  TMemoryStream form2;
  form2.WriteComponent(&empty);
  // One stray byte is put in the target first, so reading the empty component must clear it.
  target.stored.WriteBuffer("x", 1);
  form2.SetPosition(0);
  form2.ReadComponent(&target);
  EXPECT_EQ(target.stored.Size(), 0);
}

// Zero, negative, too large or missing counts each leave the stored stream empty, and only the
// exact count keeps its bytes.
TEST(SkinStreamProperty, CountsThatCarryNoSkin) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string stored;
  };
  const Case cases[] = {
      {"count 0", PropertyBytes(0, ""), ""},
      {"negative count", PropertyBytes(-5, "abcde"), ""},
      {"count past the bytes", PropertyBytes(10, "abc"), ""},
      {"no count at all", std::string("\x01", 1), ""},
      {"exact count", PropertyBytes(3, "abc"), "abc"},
  };
  for (const Case& c : cases) {
    TStringStream s(c.bytes);
    TMemoryStream stored;
    // The stored stream starts with 3 old bytes so that clearing can be seen, and its position
    // must be 0 after each case.
    stored.WriteBuffer("old", 3);
    ReadSkinStream(s, &stored);
    EXPECT_EQ(stored.Bytes(), c.stored) << c.what;
    EXPECT_EQ(stored.Position(), 0) << c.what;
  }
}
