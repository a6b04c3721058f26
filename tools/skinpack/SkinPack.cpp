/*
 * Encodes a byte string into a compressed bit stream and wraps it in the packed-skin and archive
 * layouts. LzhufEncode walks the input, looks for the longest earlier match in a 4096-byte ring,
 * and sends either a literal or a length symbol through Model, then the match position through
 * PutPosition. Every bit goes through one BitWriter, which packs bits most significant first and
 * pads the last byte with zeros. Model changes after every symbol, so the order of Encode calls is
 * part of the stream. PackSkinFile puts the unpacked size in front, and BuildArchive lays out the
 * header, names, sizes and data.
 */
#include "skinpack/SkinPack.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace skinpack {
namespace {

constexpr int kRing = 4096;
constexpr int kLongest = 60;
constexpr int kShortest = 3;
// Symbol 256 + len - 3 stands for a match of length len, so length 3 is 256 and length 60 is 313,
// the last symbol.
constexpr int kSymbols = 314;              // 256 literals + lengths 3..60
constexpr int kNodes = 2 * kSymbols - 1;   // 627
// The root is the last node, index 626.
constexpr int kRoot = kNodes - 1;

class BitWriter {
 public:
  void Put(unsigned value, int bits) {  // the low `bits` bits, most significant first
    for (int i = bits - 1; i >= 0; --i) PutBit((value >> i) & 1);
  }
  void PutBit(unsigned bit) {
    // Bits are shifted in from the right, so the first bit written ends up as the byte's top bit.
    cur_ = uint8_t((cur_ << 1) | bit);
    if (++n_ == 8) {
      out_.push_back(char(cur_));
      cur_ = 0;
      n_ = 0;
    }
  }
  // Pads with zero bits up to a byte boundary. If the count is already a multiple of 8, nothing is
  // added.
  std::string Finish() {
    while (n_ != 0) PutBit(0);
    return out_;
  }

 private:
  std::string out_;
  uint8_t cur_ = 0;
  int n_ = 0;
};

// The adaptive code tree, kept by the rule the decoder keeps it: nodes in
// order of frequency, siblings side by side, a node that grows past its
// equals first trading places with the last of them.
class Model {
 public:
  // Leaves 0..313 start at frequency 1, and son_ = kNodes + symbol marks a leaf. Internal node n
  // gets children 2(n - 314) and the next index, so node 314 has children 0 and 1 with frequency
  // 2, and the root 626 has children 624 and 625 with frequency 314.
  Model() {
    for (int i = 0; i < kSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = kNodes + i;
    }
    for (int n = kSymbols; n < kNodes; ++n) {
      int first = 2 * (n - kSymbols);
      son_[n] = first;
      freq_[n] = freq_[first] + freq_[first + 1];
    }
    Link();
  }

  void Encode(int symbol, BitWriter& out) {
    std::vector<int> path;
    // Each step records 0 or 1 according to whether the node is its parent's first or second son,
    // going from leaf to root.
    for (int node = leaf_[symbol]; node != kRoot; node = parent_[node]) path.push_back(node - son_[parent_[node]]);
    // The bits go out root first. Count runs only afterwards, so the code sent is the one from
    // before this symbol's update.
    for (auto it = path.rbegin(); it != path.rend(); ++it) out.PutBit(unsigned(*it));
    Count(symbol);
  }

 private:
  // Derives parent_ and leaf_ from son_ for every node. The root's parent is never set, because
  // Encode stops at the root.
  void Link() {
    for (int n = 0; n < kNodes; ++n) {
      int s = son_[n];
      if (s >= kNodes) {
        leaf_[s - kNodes] = n;
      } else {
        parent_[s] = n;
        parent_[s + 1] = n;
      }
    }
  }

  void Rebuild() {
    struct Entry { unsigned freq; int son; };
    std::vector<Entry> v;
    // Leaf frequencies are halved with rounding up, so a leaf at 1 stays at 1 and one at 5 becomes
    // 3. No leaf drops to zero.
    for (int n = 0; n < kNodes; ++n)
      if (son_[n] >= kNodes) v.push_back({(freq_[n] + 1) / 2, son_[n]});
    // Pairs entries from the front and inserts each sum after every entry of equal or lower
    // frequency. The sum is at least as large as both entries, so it always lands beyond them, and
    // indices first and first+1 stay valid. The loop stops at 627 entries.
    for (int first = 0; int(v.size()) < kNodes; first += 2) {
      unsigned f = v[size_t(first)].freq + v[size_t(first) + 1].freq;
      auto at = std::upper_bound(v.begin(), v.end(), f, [](unsigned x, const Entry& e) { return x < e.freq; });
      v.insert(at, Entry{f, first});
    }
    for (int n = 0; n < kNodes; ++n) {
      freq_[n] = v[size_t(n)].freq;
      son_[n] = v[size_t(n)].son;
    }
    Link();
  }

  void Count(int symbol) {
    // Halves the counts once the root reaches 0x8000.
    if (freq_[kRoot] >= 0x8000) Rebuild();
    int node = leaf_[symbol];
    for (;;) {
      int last = node;
      while (last + 1 < kRoot && freq_[last + 1] == freq_[node]) ++last;
      if (last != node) {
        // Only the son links are swapped. Both frequencies are equal, so the order by frequency
        // still holds after the increment. For example, three neighbours at 3 let the subtree move
        // to the third one, which then becomes 4.
        std::swap(son_[node], son_[last]);
        Relink(node);
        Relink(last);
      }
      ++freq_[last];
      if (last == kRoot) break;
      node = parent_[last];
    }
  }

  // Refreshes the links of one node after a swap, the same way Link does for all nodes.
  void Relink(int n) {
    int s = son_[n];
    if (s >= kNodes) {
      leaf_[s - kNodes] = n;
    } else {
      parent_[s] = n;
      parent_[s + 1] = n;
    }
  }

  std::array<unsigned, kNodes> freq_{};
  // Either kNodes + symbol for a leaf, or the index of the first of two adjacent children.
  std::array<int, kNodes> son_{};
  std::array<int, kNodes> parent_{};
  std::array<int, kSymbols> leaf_{};
};

// The prefix code of the high 6 bits of a position.
void PutPosition(BitWriter& out, int position) {
  // Code lengths for high values 0..63: one of 3 bits, three of 4, eight of 5, twelve of 6,
  // twenty-four of 7 and sixteen of 8, which is 64 in all.
  static const std::array<int, 64> lengths = [] {
    std::array<int, 64> l{};
    int v = 0;
    for (auto [count, len] : std::initializer_list<std::pair<int, int>>{{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}})
      for (int i = 0; i < count; ++i) l[size_t(v++)] = len;
    return l;
  }();
  int high = position >> 6;
  unsigned code = 0;
  // Canonical codes: each code is the previous one plus 1, shifted by the growth in length. High 0
  // is 000, high 1 is 0010 and high 2 is 0011, so position 130 goes out as 0011 followed by
  // 000010.
  for (int v = 0; v < high; ++v) {
    ++code;
    code <<= (lengths[size_t(v) + 1] - lengths[size_t(v)]);
  }
  out.Put(code, lengths[size_t(high)]);
  out.Put(unsigned(position & 63), 6);
}

}  // namespace

std::string LzhufEncode(const std::string& data, EncodeOptions options) {
  std::array<uint8_t, kRing> ring{};
  // Everything except the last 60 ring bytes starts as spaces, and writing starts at 4036. Matches
  // may point into these spaces, so the decoder's ring has to start the same way.
  for (int i = 0; i < kRing - kLongest; ++i) ring[size_t(i)] = ' ';
  int r = kRing - kLongest;
  Model model;
  BitWriter out;
  size_t cur = 0;
  auto in = [&](size_t i) { return uint8_t(data[i]); };
  while (cur < data.size()) {
    int bestLen = 0, bestPos = 0;
    // With fewer than 3 bytes left, no match is searched and the rest goes out as literals.
    int limit = int(std::min<size_t>(kLongest, data.size() - cur));
    if (options.matches && limit >= kShortest) {
      for (int pos = 0; pos < kRing; ++pos) {
        // pos is the distance back minus one, so pos 0 is the byte written last. Because only a
        // strictly longer match replaces the best, the smallest pos wins a tie.
        int from = (r - pos - 1) & (kRing - 1);
        int len = 0;
        while (len < limit) {
          // Bytes written during this very copy are read back by the decoder.
          uint8_t b = len < pos + 1 ? ring[size_t((from + len) & (kRing - 1))] : in(cur + size_t(len - pos - 1));
          if (b != in(cur + size_t(len))) break;
          ++len;
        }
        if (len > bestLen) {
          bestLen = len;
          bestPos = pos;
          if (len == limit) break;
        }
      }
    }
    int take = 1;
    if (bestLen >= kShortest) {
      // A match of length 10, for example, becomes symbol 263.
      model.Encode(256 + bestLen - kShortest, out);
      PutPosition(out, bestPos);
      take = bestLen;
    } else {
      model.Encode(in(cur), out);
    }
    // Copies the bytes just taken into the ring, so that later searches can match against them.
    for (int k = 0; k < take; ++k) {
      ring[size_t(r)] = in(cur + size_t(k));
      r = (r + 1) & (kRing - 1);
    }
    cur += size_t(take);
  }
  return out.Finish();
}

// Little-endian, so U32(0x01020304) gives the bytes 04 03 02 01.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
  return s;
}

std::string PackSkinFile(const std::string& unpacked, EncodeOptions options) {
  return U32(uint32_t(unpacked.size())) + LzhufEncode(unpacked, options);
}

std::string BuildArchive(uint32_t version, const std::vector<ArchiveEntry>& entries, int extraBytes, char extraFill) {
  std::string names;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Names are joined by CR LF with no separator after the last one. With no entries, the name
    // block is empty.
    if (i) names += "\r\n";
    names += entries[i].name;
  }
  // The header is 16 bytes (version, name length, 8 bytes of 0x11), followed by extraBytes bytes
  // of extraFill.
  std::string a = U32(version) + U32(uint32_t(names.size())) + std::string(8, '\x11') +
                  std::string(size_t(extraBytes), extraFill) + names;
  // The sizes and then the data blocks come in the same order as the names.
  for (const auto& e : entries) a += U32(uint32_t(e.data.size()));
  for (const auto& e : entries) a += e.data;
  return a;
}

}  // namespace skinpack
