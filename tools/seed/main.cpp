// maker-seed: makes the maker's store from a data folder (default: the
// sample catalogue of the source tree).
#include <cstdio>
#include <iostream>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "services/common/service_options.h"
#include "services/maker/maker_site.h"
#include "services/maker/maker_store.h"
#include "services/maker/seed.h"

int main(int argc, char** argv) {
  services::ServiceOptions options({
      {"data", "TESSIVO_SEED_DATA", TESS_SAMPLE_DIR, "folder holding catalogue.json"},
      {"db", "TESSIVO_MAKER_DB", rtl::WideToUtf8(rtl::ExeDir()) + "/maker.db", "store file to (re)make"},
  });
  std::string error;
  if (!options.Parse(argc, argv, error)) {
    std::cerr << "maker-seed: " << error << "\n" << options.Usage("maker-seed");
    return 2;
  }
  if (options.helpRequested) {
    std::cout << options.Usage("maker-seed");
    return 0;
  }
  const std::string db = options.Get("db");
  // Made afresh in a side file, then put in place, so a failed seeding never
  // leaves a half-filled store where the server looks for it.
  const std::string work = db + ".new";
  std::remove(work.c_str());
  try {
    maker::SeedSummary s;
    {
      maker::MakerStore store(work);
      s = maker::SeedFromFolder(store, options.Get("data"), maker::LocalToday());
    }
    if (std::rename(work.c_str(), db.c_str()) != 0) {
      std::cerr << "maker-seed: cannot replace " << db << "\n";
      return 1;
    }
    std::cout << "maker-seed: " << db << ": " << s.folders << " folders, " << s.courses << " courses, " << s.entries
              << " subtitle entries, " << s.cues << " cues, " << s.glossaryPairs << " glossary pairs, " << s.members
              << " members\n";
    return 0;
  } catch (const std::exception& e) {
    std::remove(work.c_str());
    std::cerr << "maker-seed: " << e.what() << "\n";
    return 1;
  }
}
