// Makes packed skin files: an LZHUF encoder (LZSS over a
// 4096-byte ring, adaptive Huffman codes for literals and lengths, a fixed
// prefix code for the high bits of positions) and the archive around it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace skinpack {

struct EncodeOptions {
  bool matches = true;  // false: every byte goes out as a literal
};

// The LZHUF bit stream of data (no size in front).
std::string LzhufEncode(const std::string& data, EncodeOptions options = {});

// A packed skin file: the unpacked size as uint32, then the bit stream.
std::string PackSkinFile(const std::string& unpacked, EncodeOptions options = {});

// The unpacked archive: version, names length, 8 unused bytes, the extra
// header of the version (filled with extraFill), the names joined by CR LF,
// the sizes, the data.
struct ArchiveEntry {
  std::string name;
  std::string data;
};
std::string BuildArchive(uint32_t version, const std::vector<ArchiveEntry>& entries, int extraBytes,
                         char extraFill = '\x5A');
std::string U32(uint32_t v);

}  // namespace skinpack
