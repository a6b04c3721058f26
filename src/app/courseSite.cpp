// The course site: its certificate's key trusted by the browser engine, the
// sign-in through the organisation and library card, and the course and video
// pages read into the subtitle list, the cues and the player.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/frmMain.h"
#include "platform/rtl/files.h"
#include "platform/web/engine.h"

namespace {

std::string TrimmedText(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
  return s.substr(b);
}

}  // namespace

void TrustCourseSiteKey() {
  // The hash of the course site's public key: from the environment, or the
  // file the build writes beside the program.
  std::string hash;
  if (const char* e = std::getenv("TESSIVO_COURSE_SITE_SPKI"); e && *e) {
    hash = e;
  } else {
    std::ifstream in(rtl::WideToUtf8(rtl::ExeDir()) + "/course-site.spki");
    std::getline(in, hash);
  }
  hash = TrimmedText(hash);
  if (hash.empty()) return;
  web::EngineOptions o = web::Engine::Instance().Options();
  if (std::find(o.trustedPublicKeys.begin(), o.trustedPublicKeys.end(), hash) != o.trustedPublicKeys.end()) return;
  o.trustedPublicKeys.push_back(hash);
  web::Engine::Instance().Configure(o);
}
