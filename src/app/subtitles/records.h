// Records of numbered bracket tags, as the maker's catalogue pages hold
// them: "[quel1]field[/quel1][quel2]field[/quel2]...", one record after the
// other.
#pragma once

#include <string_view>

#include "app/subtitles/tables.h"

namespace app {

// Reads records of `fields` fields while the text (from the reading point on)
// holds `loopTag`. A field is the text between the first open tag at or after
// the reading point and the first close tag after it ("" when either is
// missing). After a record the reading point moves behind the first close tag
// of its last field; a record without that tag ends the reading, so a damaged
// page can never keep the reader going round. The page is searched once for
// each tag, however many records it holds.
WideTable ReadTaggedRecords(std::u16string_view text, int fields, std::u16string_view loopTag);

// "[quelk]" and "[/quelk]".
WideString QuelOpenTag(int k);
WideString QuelCloseTag(int k);

}  // namespace app
