// bench_skinfile [--rounds n] [--copies k] [--mb m]: packed skin files read
// the way the skin component reads a skin file: the file loaded into memory,
// the archive unpacked and checked by the skin reader, and every entry handed
// out as the component takes it (the ini and each bitmap copied into a stream
// of its own). Two files: the program's own skin (k loads in one process) and
// a generated skin of about m MB unpacked (the program's images recoloured
// copy after copy, with textured backgrounds), both packed by the program's
// packer. Reference: the `lhasa` command printing an .lzh archive to
// /dev/null whose members hold the very same compressed stream (method
// -lh1-: the same coder, the same bytes out; it also checks each member's
// CRC, which the packed skin format does not carry) - k members for the
// program's skin, one for the generated one. Both sides are whole processes
// started by the benchmark; medians of paired rounds. The decoder alone (the
// file read and its stream unpacked to nothing) is timed beside them, to show
// what the reader adds to it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "classlib/Classes.h"
#include "platform/rtl/codepage.h"
#include "skin/LZH.h"
#include "skin/ProgramSkin.h"
#include "skin/SkinReader.h"
#include "skinpack/DrawSkin.h"
#include "skinpack/SkinPack.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}

// The CRC the .lzh format keeps of each member's bytes (polynomial 0xA001,
// reflected, starting at zero).
uint16_t Crc16(const std::string& data) {
  static const auto table = [] {
    std::vector<uint16_t> t(256);
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ 0xA001 : c >> 1;
      t[i] = uint16_t(c);
    }
    return t;
  }();
  uint16_t crc = 0;
  for (unsigned char b : data) crc = uint16_t((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
  return crc;
}

// One member of a level-0 .lzh archive: the -lh1- stream of `unpacked`.
std::string LzhMember(const std::string& name, const std::string& stream, const std::string& unpacked) {
  std::string h;
  h += "-lh1-";
  h += skinpack::U32(uint32_t(stream.size()));
  h += skinpack::U32(uint32_t(unpacked.size()));
  h += skinpack::U32(0x5A8D6000);  // a DOS date and time
  h += char(0x20);                 // attribute: archive
  h += char(0);                    // header level
  h += char(name.size());
  h += name;
  uint16_t crc = Crc16(unpacked);
  h += char(crc & 0xFF);
  h += char(crc >> 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  return std::string(1, char(h.size())) + char(sum & 0xFF) + h + stream;
}

// Decodes the stream of a packed skin file, handing the bytes to `sink`.
template <class Sink>
void Decode(const std::string& file, Sink& sink) {
  struct In {
    const std::string* s;
    size_t at;
  } in{&file, 4};
  LZHUnpack(
      U32At(file, 0),
      [](void* c, const void* b, uint32_t n, uint32_t& actual) {
        (*static_cast<Sink*>(c))(static_cast<const char*>(b), n);
        actual = n;
      },
      &sink,
      [](void* c, void* b, uint32_t n, uint32_t& actual) {
        auto* i = static_cast<In*>(c);
        size_t k = std::min<size_t>(n, i->s->size() - i->at);
        std::memcpy(b, i->s->data() + i->at, k);
        i->at += k;
        actual = uint32_t(k);
      },
      &in);
}

// The packed skin file's unpacked bytes, decoded once to build the reference
// archive and to check both sides.
std::string Unpack(const std::string& file) {
  std::string out;
  auto append = [&out](const char* b, uint32_t n) { out.append(b, n); };
  Decode(file, append);
  return out;
}

// The decoder alone, for comparison with the reader: the file read and its
// stream unpacked to nothing, `copies` times.
int DecodeChild(const std::string& path, int copies) {
  for (int k = 0; k < copies; ++k) {
    const std::string file = ReadFile(path);
    uint64_t count = 0;
    auto discard = [&count](const char*, uint32_t n) { count += n; };
    Decode(file, discard);
    if (file.size() < 4 || count != U32At(file, 0)) return 1;
  }
  return 0;
}

// A 24-bit BMP file of w x h pixels from a pixel function (bottom row first).
template <class Pixel>
std::string Bitmap(int w, int h, Pixel pixel) {
  const uint32_t stride = uint32_t(w * 3 + 3) & ~3u, image = stride * uint32_t(h);
  std::string b = "BM" + skinpack::U32(54 + image) + skinpack::U32(0) + skinpack::U32(54);
  b += skinpack::U32(40) + skinpack::U32(uint32_t(w)) + skinpack::U32(uint32_t(h));
  b += std::string("\x01\x00\x18\x00", 4) + skinpack::U32(0) + skinpack::U32(image);
  b += skinpack::U32(2835) + skinpack::U32(2835) + skinpack::U32(0) + skinpack::U32(0);
  for (int y = 0; y < h; ++y) {
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      uint32_t c = pixel(x, y);
      row[size_t(x) * 3] = char(c & 0xFF);
      row[size_t(x) * 3 + 1] = char(c >> 8 & 0xFF);
      row[size_t(x) * 3 + 2] = char(c >> 16 & 0xFF);
    }
    b += row;
  }
  return b;
}

// A generated skin of about `bytes` unpacked: an ini naming every image, then
// the program's images copy after copy, each copy's pixels shifted in colour,
// and with every copy a textured background (a diagonal gradient with a grain
// of 8 x 8 pixels) as skins carry.
std::string GeneratedSkin(size_t bytes) {
  std::string ini = "[Info]\r\nName=Generated\r\n";
  std::vector<skinpack::ArchiveEntry> entries{{"generated.ini", ""}};
  const auto images = skinpack::DrawProgramSkin();
  std::mt19937 rng(11);
  std::vector<uint32_t> grainTile(64);
  for (auto& g : grainTile) g = rng() % 5;
  size_t total = 0;
  auto add = [&](const std::string& name, std::string data) {
    ini += "[" + name + "]\r\nBitmap=" + name + "\r\nLeftWidth=3\r\nTopHeight=2\r\nFrame=1\r\nTrans=1\r\n";
    total += data.size();
    entries.push_back({name, std::move(data)});
  };
  for (int copy = 0; total < bytes && entries.size() + images.size() + 2 <= size_t(TSkinReader::MaxEntries); ++copy) {
    for (const auto& [name, bmp] : images) {
      std::string b = bmp;
      for (size_t i = U32At(b, 10); i < b.size(); ++i) b[i] = char(uint8_t(b[i]) + uint8_t(copy * (17 + i % 3 * 29)));
      add(std::to_string(copy) + name, std::move(b));
    }
    add(std::to_string(copy) + "background.bmp", Bitmap(480, 360, [&](int x, int y) {
          uint32_t grain = grainTile[size_t(y % 8 * 8 + x % 8)];
          uint32_t r = uint32_t(90 + (x + y) / 6 + copy) & 0xFF, g = uint32_t(110 + y / 3) & 0xFF, b = 140 + grain;
          return r << 16 | g << 8 | b;
        }));
  }
  entries[0].data = ini;
  return skinpack::BuildArchive(70000, entries, 69);
}

// Loads the packed skin file `copies` times as the skin component does and
// hands every entry out; fails unless every load gives `expected` bytes of
// entries.
int ReadChild(const std::string& path, int copies, uint64_t expected) {
  const WideString file = rtl::AnsiToWide(path);
  for (int k = 0; k < copies; ++k) {
    TMemoryStream stored;
    stored.LoadFromFile(file);
    TSkinReader reader;
    if (!reader.LoadFromStream(&stored)) return 1;
    uint64_t handed = 0;
    TMemoryStream entry;
    for (int i = 0; i < reader.EntryCount(); ++i) {
      reader.GetEntry(reader.Names()->Get(i), &entry);
      handed += uint64_t(entry.Size());
    }
    if (handed != expected) return 3;
  }
  return 0;
}

// The bytes of every entry of an unpacked archive, added up.
uint64_t EntryBytes(const std::string& unpacked) {
  uint64_t names = U32At(unpacked, 4);
  size_t at = 16 + 69 + names;
  std::string text = unpacked.substr(16 + 69, names);
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++count;
  if (!text.empty() && text.back() != '\n') ++count;
  uint64_t sum = 0;
  for (int i = 0; i < count; ++i) sum += U32At(unpacked, at + 4 * size_t(i));
  return sum;
}

struct Subject {
  std::string label, skin, archive;
  int copies;
  uint64_t entryBytes;
  uint64_t unpackedBytes;
};

void Measure(const Subject& s, int rounds) {
  auto pair = bench::Paired(
      rounds,
      [&] {
        return bench::RunSelf({"--run", s.skin, std::to_string(s.copies), std::to_string(s.entryBytes)});
      },
      [&] { return bench::RunProcess({"lhasa", "pq", s.archive}); });
  if (pair.project.status || pair.reference.status)
    std::printf("%s: a run failed (project %d, lhasa %d)\n", s.label.c_str(), pair.project.status,
                pair.reference.status);
  const std::string reference = "lhasa printing the same -lh1- stream to /dev/null";
  bench::Report(s.label + " time", pair.project.wall, reference, pair.reference.wall, "s");
  // The processor time of each side as well: on a shared machine it moves
  // less with the load than the time from start to exit.
  bench::Report(s.label + " cpu", pair.project.cpu, reference, pair.reference.cpu, "s");
  std::printf("%s: %.1f MB unpacked in all, project %.0f MB/s, lhasa %.0f MB/s\n", s.label.c_str(),
              double(s.unpackedBytes) / 1048576.0, double(s.unpackedBytes) / 1048576.0 / pair.project.wall,
              double(s.unpackedBytes) / 1048576.0 / pair.reference.wall);
  // What the reader adds to the decoder: the decoder alone in a process of
  // its own, as many rounds.
  std::vector<double> decoder;
  int failed = 0;
  for (int i = 0; i < rounds; ++i) {
    bench::Run r = bench::RunSelf({"--decode", s.skin, std::to_string(s.copies)});
    decoder.push_back(r.cpu);
    failed |= r.status;
  }
  const double alone = bench::Median(decoder);
  std::printf("%s: the decoder alone (file read, stream unpacked to nothing) %.4f s cpu%s; the reader %.2f x that, "
              "lhasa %.2f x\n",
              s.label.c_str(), alone, failed ? " (a run failed)" : "", pair.project.cpu / alone,
              pair.reference.cpu / alone);
  std::fflush(stdout);
}

// Writes the skin file and its reference archive; checks that lhasa gives
// back exactly the unpacked bytes.
bool Prepare(Subject& s, const std::string& dir, const std::string& name, const std::string& packed) {
  const std::string unpacked = Unpack(packed);
  if (unpacked.size() != U32At(packed, 0)) {
    std::fprintf(stderr, "bench_skinfile: %s does not unpack (%zu of %u bytes)\n", name.c_str(), unpacked.size(),
                 U32At(packed, 0));
    return false;
  }
  s.skin = dir + "/" + name + ".skn";
  s.archive = dir + "/" + name + ".lzh";
  s.entryBytes = EntryBytes(unpacked);
  s.unpackedBytes = uint64_t(unpacked.size()) * uint64_t(s.copies);
  const std::string stream = packed.substr(4);
  std::string archive;
  for (int k = 0; k < s.copies; ++k) archive += LzhMember(name + std::to_string(k) + ".arc", stream, unpacked);
  archive += '\0';
  if (!WriteFile(s.skin, packed) || !WriteFile(s.archive, archive)) return false;
  const std::string out = dir + "/" + name + ".out";
  bench::RunProcess({"sh", "-c", "lhasa pq '" + s.archive + "' > '" + out + "'"});
  std::string expected;
  for (int k = 0; k < s.copies; ++k) expected += unpacked;
  const bool same = ReadFile(out) == expected;
  std::filesystem::remove(out);
  if (!same) std::fprintf(stderr, "bench_skinfile: lhasa does not give back the bytes of %s\n", name.c_str());
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7, copies = 200;
  double mb = 12;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    // "--run file copies bytes": one measured load in this process (alone,
    // it serves a profiler).
    if (!std::strcmp(argv[i], "--run") && i + 3 < argc) {
      const std::string path = argv[i + 1];
      const int k = std::atoi(argv[i + 2]);
      const uint64_t bytes = std::strtoull(argv[i + 3], nullptr, 10);
      return bench::MeasureWork([&] { return ReadChild(path, k, bytes); });
    }
    // "--decode file copies": the decoder alone, in this process.
    if (!std::strcmp(argv[i], "--decode") && i + 2 < argc)
      return DecodeChild(argv[i + 1], std::atoi(argv[i + 2]));
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--copies") && i + 1 < argc) copies = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--mb") && i + 1 < argc) mb = std::atof(argv[++i]);
    // "--write dir": only writes the files (skins and archives) into dir.
    else if (!std::strcmp(argv[i], "--write") && i + 1 < argc) keep = argv[++i];
  }
  if (!bench::HaveProgram("lhasa")) {
    std::fprintf(stderr, "bench_skinfile: the lhasa command is needed as the reference (scripts/setup)\n");
    return 2;
  }
  const std::string dir = keep.empty() ? bench::ScratchDir("skinfile") : keep;
  std::filesystem::create_directories(dir);
  std::vector<Subject> subjects(2);
  subjects[0].label = "program skin x" + std::to_string(copies);
  subjects[0].copies = copies;
  const std::string_view program = ProgramSkinFile();
  bool ok = Prepare(subjects[0], dir, "program", std::string(program));
  subjects[1].copies = 1;
  const std::string generated = skinpack::PackSkinFile(GeneratedSkin(size_t(mb * 1048576)));
  char label[64];
  std::snprintf(label, sizeof label, "generated skin %.0f MB", double(U32At(generated, 0)) / 1048576.0);
  subjects[1].label = label;
  ok = ok && Prepare(subjects[1], dir, "generated", generated);
  if (!keep.empty()) {
    for (const Subject& s : subjects)
      std::printf("%s: %s %s --run %s %d %llu\n", s.label.c_str(), s.archive.c_str(), argv[0], s.skin.c_str(), s.copies,
                  static_cast<unsigned long long>(s.entryBytes));
    return ok ? 0 : 1;
  }
  if (ok)
    for (const Subject& s : subjects) Measure(s, rounds);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
