// The maker's answer to a member login: the reply between its markers and
// the member data it carries, unscrambled as the program does.
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/scramble.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const app::LoginReply reply = app::ReadLoginReply(fuzz::Wide(data, size));
  if (reply.kind == app::LoginReplyKind::Member) {
    AnsiString member;
    app::TryDec(rtl::WideToAnsi(reply.data), member);
  }
  return 0;
}
