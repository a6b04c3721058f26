// The pages of the course site.
//
//   /, /learning                      the course list (signed in) or the welcome page
//   /learning/<course>                a course: its table of contents, open to everyone
//   /learning/<course>/<video>        a video page: the player's signed video address and
//                                     the transcript; the first video of a course is open
//                                     to everyone, the others need a signed-in browser
//   /signin                           the sign-in start ("Sign In")
//   /signin/organization              the organisation step ("Sign In", org-input / org-submit)
//   /signin/sip?org=<id>              the library card step ("SIP Login", card-number / card-pin)
//   /signout                          (POST, with the sign-out form's token)
//   /media/<file>?expires=&sig=       the video files, with byte ranges, sent from the disk
//
// Pages of a browser that is not signed in carry class="no member" on their
// root element; signed-in pages carry class="member". A valid card and PIN
// (posted with the card form's token) give a session cookie; a session ends
// after kSessionIdleSeconds without a request or kSessionLifetimeSeconds
// after the sign-in. Failed card sign-ins back off per card and per address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/course/course_data.h"

namespace services {
class HttpService;
}

namespace course {

struct SiteOptions {
  // Base of the absolute addresses in the pages ("https://host:port"); empty =
  // "https://localhost:" + the port the site is served on.
  std::string publicUrl;
  // Folder of the video files.
  std::string mediaFolder;
  // Seconds since the epoch (the clock of the signed video addresses).
  std::function<int64_t()> now;
};

// The name of the session cookie.
inline constexpr const char* kSessionCookie = "skillway_session";
// The card form's cookie, which its form token is bound to.
inline constexpr const char* kFormCookie = "skillway_form";
inline constexpr int64_t kSessionIdleSeconds = 2 * 3600;
inline constexpr int64_t kSessionLifetimeSeconds = 12 * 3600;
inline constexpr size_t kMaxSessions = 100000;
// How long a signed video address stays valid.
inline constexpr int64_t kMediaLifetimeSeconds = 6 * 3600;

class CourseSite {
 public:
  CourseSite(SiteData data, SiteOptions options);
  ~CourseSite();
  CourseSite(const CourseSite&) = delete;
  CourseSite& operator=(const CourseSite&) = delete;
  // Adds every page to the service; call before the service starts. Keep
  // the site alive as long as the service serves.
  void Register(services::HttpService& http);
  const SiteData& Data() const;
  // The path and query of a video file's address valid until `expires`.
  std::string SignedMediaPath(const std::string& file, int64_t expires) const;

 private:
  class Site;
  std::unique_ptr<Site> site_;
};

// One byte range of a request's Range header for a body of `size` bytes.
// Returns 200 (no usable range: send the whole body), 206 (first..last set)
// or 416 (the range lies outside the body).
int ResolveByteRange(const std::string& rangeHeader, uint64_t size, uint64_t& first, uint64_t& last);

}  // namespace course
