// translator-server: the web translator service.
#include <iostream>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "services/common/http_service.h"
#include "services/common/run_service.h"
#include "services/common/service_options.h"
#include "services/translator/translation.h"
#include "services/translator/translator_site.h"

// Exits with 2 on a bad command line or port and with 1 when the dictionary cannot be loaded,
// before any listening starts.
int main(int argc, char** argv) {
  services::ServiceOptions options({
      {"host", "TESSIVO_TRANSLATOR_HOST", "127.0.0.1", "address to listen on"},
      {"port", "TESSIVO_TRANSLATOR_PORT", "18731", "port to listen on (0 = any free port)"},
      {"dictionary", "TESSIVO_TRANSLATOR_DICTIONARY", rtl::WideToUtf8(rtl::ExeDir()) + "/translator-dictionary.tsv",
       "English-Chinese word and phrase table"},
  });
  std::string error;
  if (!options.Parse(argc, argv, error)) {
    std::cerr << "translator-server: " << error << "\n" << options.Usage("translator-server");
    return 2;
  }
  if (options.helpRequested) {
    std::cout << options.Usage("translator-server");
    return 0;
  }
  int port = 0;
  if (!options.GetPort("port", port)) {
    std::cerr << "translator-server: bad port " << options.Get("port") << "\n";
    return 2;
  }
  // Loaded once before serving; it must stay alive while the service runs, because
  // RegisterTranslatorSite keeps only a reference to it.
  translator::Dictionary dict;
  if (!dict.LoadFile(options.Get("dictionary"), error)) {
    std::cerr << "translator-server: " << error << "\n";
    return 1;
  }
  services::HttpService http("translator-server");
  translator::RegisterTranslatorSite(http, dict);
  return services::RunUntilSignalled(http, options.Get("host"), port);
}
