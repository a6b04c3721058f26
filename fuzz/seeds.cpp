// fuzz_seeds <corpus folder>: writes the seed inputs of the binary formats,
// made by the project's own writers as the tests make their fixtures (the
// text formats keep their seeds in fuzz/corpus).
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/Classes.h"
#include "classlib/Graphics.h"
#include "platform/gdi/imagefile.h"
#include "skinpack/SkinPack.h"
#include "skin2/skzlibcompress.h"

namespace {

// Set from the command line; Put makes one subfolder per fuzz target under it.
std::filesystem::path root;

void Put(const std::string& target, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary) << bytes;
}
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A different colour at nearly every pixel gives each bit count's writer several values to encode:
// pixel (1,2) is 40<<16 | 80<<8 | 60.
gdi::Surface Picture(int w, int h) {
  gdi::Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Row(y)[x] = uint32_t((x * 40) << 16 | (y * 40) << 8 | ((x + y) * 20));
  return s;
}

std::string Zipped(const std::string& raw) {
  TStringStream src(raw), dst;
  CompressStream(&src, &dst);
  return dst.DataString();
}

std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  root = argv[1];
  gdi::Surface small = Picture(5, 3);
  // One BMP seed for each of the bit counts 1 to 32, all from the same 5x3 picture.
  for (int bpp : {1, 4, 8, 16, 24, 32}) Put("bmp", "bits" + std::to_string(bpp) + ".bmp", Str(gdi::WriteBmp(small, bpp)));
  Put("jpeg", "small.jpg", Str(gdi::WriteJpeg(Picture(16, 16), 80)));
  Put("png", "small.png", Str(gdi::WritePng(small)));

  {
    // The icon is built from a 24-bit colour bitmap and a 1-bit mask of the same 16x16 size, then
    // saved the way the icon target reads it.
    TBitmap color, mask;
    color.SetPixelFormat(pf24bit);
    color.SetSize(16, 16);
    color.Canvas()->Brush()->SetColor(clRed);
    color.Canvas()->FillRect(RECT{0, 0, 16, 16});
    mask.SetPixelFormat(pf1bit);
    mask.SetSize(16, 16);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color.Handle();
    info.hbmMask = mask.Handle();
    TIcon icon;
    icon.SetHandle(CreateIconIndirect(&info));
    TStringStream s;
    icon.SaveToStream(&s);
    Put("icon", "red.ico", s.DataString());
  }
  {
    // These are the classes the form_stream target registers, so the module reads back there; the
    // child adds a nested component with a name and tag.
    RegisterClasses({TComponent::StaticClass(), TDataModule::StaticClass()});
    TDataModule module(nullptr);
    module.SetName("Module1");
    auto* child = new TComponent(&module);
    child->SetName("Child");
    child->SetTag(42);
    TStringStream s;
    s.WriteComponent(&module);
    Put("form_stream", "module.bin", s.DataString());
  }
  {
    TStringList list;
    list.Add("first");
    list.Add("second=2");
    TStringStream s;
    list.SaveToStream(&s);
    Put("string_list", "ansi.txt", s.DataString());
    // UTF-16 little-endian text behind its byte order mark: "a", "b", CR, LF.
    Put("string_list", "wide.txt", std::string("\xFF\xFE", 2) + std::string("a\0b\0\r\0\n\0", 8));
  }
  // A small skin ini, used again below as the text of the zlib, stored-skin and LZH seeds.
  const std::string ini = "[VERSION]\r\nskinname=Seed\r\n[PICTURES]\r\n[FORMINFO]\r\n[SKINAREAS]\r\ncount=1\r\n"
                          "0=close:1,2,3,4\r\n[SKINOBJECTS]\r\ncount=0\r\n[SKINCONTROLS]\r\ncount=0\r\n";
  Put("zlib_stream", "ini.z", Zipped(ini));
  {
    std::string bmp = Str(gdi::WriteBmp(small, 24));
    // In order: the integer 2, a zero byte, a BMP, four 0x01 bytes, the integer 1, the same BMP,
    // then the ini text.
    std::string raw = I32(2) + std::string(1, '\0') + bmp + std::string(4, '\1') + I32(1) + bmp + ini;
    Put("stored_skin", "format2.bin", raw);
  }
  {
    // An archive holding a button bitmap and a skin.ini that names it, packed below as a skin
    // file.
    std::string archive = skinpack::BuildArchive(
        70000, {{"btn.bmp", Str(gdi::WriteBmp(small, 24))},
                {"skin.ini", "[Buttons]\r\nBitmap=btn.bmp\r\n[ButtonClose]\r\nAction=0\r\nButtonImage=btn.bmp\r\n"
                             "[Colours]\r\nHilight=10,36,106\r\n"}},
        69);
    Put("packed_skin", "skin.skn", skinpack::PackSkinFile(archive));
    std::string packed = skinpack::LzhufEncode(ini);
    // The lzh target takes the first two bytes, low byte first, as the unpacked size, and the
    // packed stream after them.
    uint16_t n = uint16_t(ini.size());
    Put("lzh", "ini.lzh", std::string(reinterpret_cast<const char*>(&n), 2) + packed);
  }
  return 0;
}
