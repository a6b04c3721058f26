// The page-text helpers: text between tags, title, class name, end of page.
#include "app/toolkit/toolkit.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString html = fuzz::Wide(data, size);
  app::BrowserToolkit::gettextFromWebcode(html);
  app::BrowserToolkit::gettitle(html);
  app::BrowserToolkit::getlyndaclass(html);
  app::BrowserToolkit::testHtmlFinished(html);
  return 0;
}
