// Stored skins made byte by byte, as the packer writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/Graphics.h"
#include "skin2/SkinData.h"
#include "skin2/skzlibcompress.h"

namespace skintest {

// A BMP image of w x h in one colour.
inline std::string Bmp(int w, int h, TColor color) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  b.Canvas()->Brush()->SetColor(color);
  b.Canvas()->FillRect(RECT{0, 0, w, h});
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}

inline std::string Int32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

struct StoredSkin {
  int32_t format = 2;
  // One entry per picture record: the BMP bytes, or empty for an absent picture.
  std::vector<std::string> records;
  std::vector<std::string> numbered;
  std::string ini;

  std::string Raw() const {
    std::string s = Int32(format);
    for (const auto& r : records) s += r.empty() ? std::string(1, '\1') : std::string(1, '\0') + r;
    s += Int32(int32_t(numbered.size()));
    for (const auto& b : numbered) s += b;
    return s + ini;
  }
  static std::string Pack(const std::string& raw) {
    TStringStream src(raw);
    TMemoryStream dst;
    CompressStream(&src, &dst);
    return dst.Bytes();
  }
  void Into(TskCompressedStoredSkin* skin) const { SetData(skin, Pack(Raw())); }
  static void SetData(TskCompressedStoredSkin* skin, const std::string& bytes) {
    skin->CompressedData()->Clear();
    skin->CompressedData()->WriteBuffer(bytes.data(), int64_t(bytes.size()));
    skin->CompressedData()->SetPosition(0);
  }
};

// The smallest valid skin ini: every required section, plus what is given.
inline std::string MinimalIni(const std::string& extra = "") {
  return "[VERSION]\r\nskinname=Test\r\n[PICTURES]\r\n[FORMINFO]\r\n[SKINOBJECTS]\r\ncount=0\r\n"
         "[SKINCONTROLS]\r\ncount=0\r\n" +
         extra;
}

}  // namespace skintest
