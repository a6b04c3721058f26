// Logical fonts: creation, stock fonts and their descriptions.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdiobj.h"
#include "platform/rtl/codepage.h"

namespace gdi {

namespace {

// Copies every numeric field between two LOGFONT-shaped structs but not lfFaceName, so the same
// template serves both the wide-to-ANSI and ANSI-to-wide conversions; each caller must fill and
// terminate the face name itself.
template <class D, class S>
void CopyLogFontNumbers(D* d, const S& s) {
  d->lfHeight = s.lfHeight;
  d->lfWidth = s.lfWidth;
  d->lfEscapement = s.lfEscapement;
  d->lfOrientation = s.lfOrientation;
  d->lfWeight = s.lfWeight;
  d->lfItalic = s.lfItalic;
  d->lfUnderline = s.lfUnderline;
  d->lfStrikeOut = s.lfStrikeOut;
  d->lfCharSet = s.lfCharSet;
  d->lfOutPrecision = s.lfOutPrecision;
  d->lfClipPrecision = s.lfClipPrecision;
  d->lfQuality = s.lfQuality;
  d->lfPitchAndFamily = s.lfPitchAndFamily;
}

}  // namespace

// Frees what the text module realised for a font.
void ReleaseRealizedFont(void* realized);

// Hands the realised form of the font back to the text module when the object dies.
FontObj::~FontObj() { ReleaseRealizedFont(realized); }

namespace {

// Builds a heap FontObj from a wide LOGFONT, turning the italic, underline and strike-out bytes
// into bools.
FontObj* FontFromLogFont(const LOGFONTW& lf) {
  auto* f = new FontObj;
  f->height = lf.lfHeight;
  f->width = lf.lfWidth;
  f->escapement = lf.lfEscapement;
  f->orientation = lf.lfOrientation;
  f->weight = lf.lfWeight;
  f->italic = lf.lfItalic != 0;
  f->underline = lf.lfUnderline != 0;
  f->strikeOut = lf.lfStrikeOut != 0;
  f->charSet = lf.lfCharSet;
  f->quality = lf.lfQuality;
  f->pitchAndFamily = lf.lfPitchAndFamily;
  // The face is read up to the first NUL or LF_FACESIZE units, whichever comes first, so a name
  // that fills the whole array without a terminator is still bounded.
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  f->face.assign(lf.lfFaceName, n);
  return f;
}

// Rebuilds a wide LOGFONT from the stored fields for GetFontObject.
LOGFONTW LogFontOf(const FontObj* f) {
  LOGFONTW lf;
  lf.lfHeight = f->height;
  lf.lfWidth = f->width;
  lf.lfEscapement = f->escapement;
  lf.lfOrientation = f->orientation;
  lf.lfWeight = f->weight;
  lf.lfItalic = f->italic;
  lf.lfUnderline = f->underline;
  lf.lfStrikeOut = f->strikeOut;
  lf.lfCharSet = BYTE(f->charSet);
  lf.lfQuality = BYTE(f->quality);
  lf.lfPitchAndFamily = BYTE(f->pitchAndFamily);
  // Keeps at most LF_FACESIZE - 1 units so the terminator always fits; a 40-unit face comes back
  // as its first 31 units plus NUL.
  size_t n = std::min<size_t>(f->face.size(), LF_FACESIZE - 1);
  std::copy(f->face.begin(), f->face.begin() + long(n), lf.lfFaceName);
  lf.lfFaceName[n] = 0;
  return lf;
}

}  // namespace

// Fixed-pitch stock indices get Courier New at height -13, SYSTEM_FONT and DEVICE_DEFAULT_FONT get
// bold Tahoma at -12, and every other index falls to Tahoma at -11.
FontObj* MakeStockFont(int index) {
  LOGFONTW lf;
  const char* face = "Tahoma";
  switch (index) {
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case SYSTEM_FIXED_FONT:
      face = "Courier New";
      lf.lfHeight = -13;
      lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
    case SYSTEM_FONT: case DEVICE_DEFAULT_FONT:
      lf.lfHeight = -12;
      lf.lfWeight = FW_BOLD;
      break;
    default:  // ANSI_VAR_FONT, DEFAULT_GUI_FONT
      lf.lfHeight = -11;
      break;
  }
  // Widens the ASCII literal one byte per code unit.
  for (size_t i = 0; face[i]; ++i) lf.lfFaceName[i] = char16_t(face[i]);
  lf.lfCharSet = DEFAULT_CHARSET;
  return FontFromLogFont(lf);
}

// With a null buffer, returns the size of the requested struct; otherwise copies min(size, struct
// size) bytes and returns that count, so a short buffer receives a truncated prefix.
int GetFontObject(const FontObj* f, int size, void* out, bool wide) {
  LOGFONTW lf = LogFontOf(f);
  if (wide) {
    if (!out) return int(sizeof(LOGFONTW));
    int n = std::min<int>(size, int(sizeof(LOGFONTW)));
    std::memcpy(out, &lf, size_t(n));
    return n;
  }
  if (!out) return int(sizeof(LOGFONTA));
  LOGFONTA a;
  CopyLogFontNumbers(&a, lf);
  // The ANSI path converts the face through the code-page layer and cuts it to 31 bytes before
  // terminating it.
  AnsiString face = rtl::WideToAnsi(f->face);
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(a.lfFaceName, face.data(), n);
  a.lfFaceName[n] = 0;
  int m = std::min<int>(size, int(sizeof(LOGFONTA)));
  std::memcpy(out, &a, size_t(m));
  return m;
}

}  // namespace gdi

using namespace gdi;

// A null LOGFONT gives a null handle; otherwise the object is registered and its GdiObject base
// pointer becomes the handle.
HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  FontObj* f = FontFromLogFont(*lf);
  RegisterObject(f);
  return reinterpret_cast<HFONT>(static_cast<GdiObject*>(f));
}

// Converts the ANSI name to wide, truncates it to 31 units, and passes the result through the wide
// path.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  LOGFONTW w;
  gdi::CopyLogFontNumbers(&w, *lf);
  size_t n = 0;
  while (n < LF_FACESIZE && lf->lfFaceName[n]) ++n;
  WideString face = rtl::AnsiToWide(std::string_view(lf->lfFaceName, n));
  n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy(face.begin(), face.begin() + long(n), w.lfFaceName);
  w.lfFaceName[n] = 0;
  return CreateFontIndirectW(&w);
}

namespace {

// Shared by CreateFontA and CreateFontW: each DWORD flag is narrowed to BYTE, keeping only its low
// 8 bits (0x101 becomes 1). A null face gives an empty name, and at most 31 characters are copied.
template <class LF, class Ch>
void FillLogFont(LF* lf, int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const Ch* face) {
  lf->lfHeight = height;
  lf->lfWidth = width;
  lf->lfEscapement = esc;
  lf->lfOrientation = orient;
  lf->lfWeight = weight;
  lf->lfItalic = BYTE(italic);
  lf->lfUnderline = BYTE(underline);
  lf->lfStrikeOut = BYTE(strikeOut);
  lf->lfCharSet = BYTE(charSet);
  lf->lfOutPrecision = BYTE(outPrecision);
  lf->lfClipPrecision = BYTE(clipPrecision);
  lf->lfQuality = BYTE(quality);
  lf->lfPitchAndFamily = BYTE(pitchAndFamily);
  size_t n = 0;
  if (face)
    for (; n < LF_FACESIZE - 1 && face[n]; ++n) lf->lfFaceName[n] = face[n];
  lf->lfFaceName[n] = 0;
}

}  // namespace

// Builds an ANSI LOGFONT so the face passes through the code-page conversion in
// CreateFontIndirectA.
HFONT CreateFontA(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf;
  FillLogFont(&lf, height, width, esc, orient, weight, italic, underline, strikeOut, charSet, outPrecision,
              clipPrecision, quality, pitchAndFamily, face);
  return CreateFontIndirectA(&lf);
}

HFONT CreateFontW(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf;
  FillLogFont(&lf, height, width, esc, orient, weight, italic, underline, strikeOut, charSet, outPrecision,
              clipPrecision, quality, pitchAndFamily, face);
  return CreateFontIndirectW(&lf);
}
