// The translator's English-to-Chinese translation: a table of words and
// phrases, matched longest first and without regard to case; words the table
// does not know stay as they are, and the glossary's placeholder words
// ("DDD", two letters, four digits, two letters, "DDD", in any case) pass
// through untouched. Deterministic and offline.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace translator {

class Dictionary {
 public:
  // english: one or more words (any case); chinese: the translation, or
  // empty for a word that Chinese leaves out ("the").
  void Add(std::string_view english, std::string_view chinese);
  // Lines "english<TAB>chinese"; "#" starts a comment line; a Chinese text
  // of "~" means a word Chinese leaves out. false with error set when the
  // file cannot be read or a line is malformed.
  bool LoadFile(const std::string& path, std::string& error);
  // nullptr when the (lower-case, single-blank separated) phrase is unknown.
  const std::string* Find(const std::string& phrase) const;
  size_t size() const { return entries_.size(); }
  int maxWords() const { return maxWords_; }

 private:
  std::unordered_map<std::string, std::string> entries_;
  int maxWords_ = 1;
};

bool IsPlaceholderWord(std::string_view word);

// One line of English (UTF-8) to Chinese (UTF-8). A line that is not blank
// never gives an empty translation.
std::string TranslateLine(const Dictionary& dict, std::string_view line);

// The text's lines (CR LF, LF or CR) that are not blank, trimmed.
std::vector<std::string> NonBlankLines(std::string_view text);
// The same lines one by one, without a copy of the text.
void ForEachNonBlankLine(std::string_view text, const std::function<void(std::string_view)>& fn);

}  // namespace translator
