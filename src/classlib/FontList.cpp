// The font families installed on the system, as fontconfig knows them.
#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "platform/rtl/codepage.h"

namespace tess {

std::vector<std::string> SystemFontFamilies() {
  std::vector<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      // Every name a font answers to, localised ones included.
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        std::string utf8(reinterpret_cast<const char*>(family));
        WideString wide = rtl::Utf8ToWide(utf8);
        AnsiString ansi = rtl::WideToAnsi(wide);
        // A name the ANSI code page cannot hold could not be asked for by it.
        if (!ansi.empty() && rtl::AnsiToWide(ansi) == wide) names.push_back(ansi);
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return names;
}

}  // namespace tess
