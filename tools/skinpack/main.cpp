// Packs the program's skin: the ini given and the images drawn in code go
// into one archive, packed; the packed file and a C++ source holding its
// bytes (and the built-in bitmaps) are written.
//   tess_skinpack SKIN.ini OUT.skn OUT.cpp [IMAGE-DIR]
// With IMAGE-DIR the drawn images are also written there as BMP files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "skinpack/DrawSkin.h"
#include "skinpack/SkinPack.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

void Array(std::ostringstream& o, const char* name, const std::string& bytes) {
  o << "const unsigned char " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) o << "\n ";
    o << ' ' << unsigned(static_cast<unsigned char>(bytes[i])) << ',';
  }
  o << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tess_skinpack SKIN.ini OUT.skn OUT.cpp [IMAGE-DIR]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The skin's ini lines end in CR LF.
  std::string crlf;
  for (char c : ini) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  std::vector<skinpack::ArchiveEntry> entries{{"tessivo.ini", crlf}};
  for (auto& [name, bytes] : skinpack::DrawProgramSkin()) {
    entries.push_back({name, bytes});
    if (argc > 4 && !WriteFile(std::string(argv[4]) + "/" + name, bytes)) return 1;
  }
  std::string packed = skinpack::PackSkinFile(skinpack::BuildArchive(70000, entries, 69));
  if (!WriteFile(argv[2], packed)) return 1;
  std::ostringstream o;
  o << "// Made by tess_skinpack from data/skin; not edited by hand.\n"
       "#include \"skin/ProgramSkin.h\"\n\nnamespace {\n";
  Array(o, "kSkin", packed);
  auto builtIn = skinpack::DrawBuiltInBitmaps();
  for (size_t i = 0; i < builtIn.size(); ++i) Array(o, ("kBuiltIn" + std::to_string(i)).c_str(), builtIn[i].second);
  o << "}  // namespace\n\nstd::string_view ProgramSkinFile() {\n"
       "  return {reinterpret_cast<const char*>(kSkin), sizeof(kSkin)};\n}\n\n"
       "std::string_view BuiltInSkinBitmap(std::string_view Name) {\n";
  for (size_t i = 0; i < builtIn.size(); ++i)
    o << "  if (Name == \"" << builtIn[i].first << "\") return {reinterpret_cast<const char*>(kBuiltIn" << i
      << "), sizeof(kBuiltIn" << i << ")};\n";
  o << "  return {};\n}\n";
  if (!WriteFile(argv[3], o.str())) return 1;
  return 0;
}
