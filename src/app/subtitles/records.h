// Records of numbered bracket tags, as the maker's catalogue pages hold
// them: "[quel1]field[/quel1][quel2]field[/quel2]...", one record after the
// other.
#pragma once

#include <string_view>

#include "app/subtitles/tables.h"

namespace app {

// Reads records of `fields` fields while the text (from the reading point on)
// holds `loopTag`. A record runs from the reading point to the first close tag
// of its last field ("[/quelN]"), or to the end of the text when there is
// none (it is then the last record). Field k is the text between the first
// "[quelk]" of the record and the first "[/quelk]" after it; "" when either
// is missing from the record. One pass over the text; the fields together
// hold at most `fields` times its length.
WideTable ReadTaggedRecords(std::u16string_view text, int fields, std::u16string_view loopTag);

// The subtitle entries of a course's page: three-field records read while
// "[quel3]" follows, as rows of six (name, second text, address, "online",
// "", sort number), ordered by sort number (equal ones in the order read).
// The sort number is the name up to its first blank, trimmed ("-1" when
// empty or when the name has no blank); one that is not a whole number
// sorts as -1.
WideTable ReadSubtitleEntries(std::u16string_view text);

// "[quelk]" and "[/quelk]".
WideString QuelOpenTag(int k);
WideString QuelCloseTag(int k);

}  // namespace app
