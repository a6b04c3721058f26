/*
 * Translates English lines to Chinese by table lookup. Tokenize splits a line into words,
 * punctuation runs and runs of non-ASCII bytes, each remembering whether blank space came before
 * it. TranslateLine walks those tokens, trying the longest run of words the Dictionary could hold
 * as a phrase, then a possessive or an inflection stem, and passes each output piece to Writer,
 * which decides where blanks belong between Chinese and Latin pieces. Keys are stored in the form
 * KeyOf builds, so every lookup must use the same lower-case, single-blank form.
 */
#include "services/translator/translation.h"

#include <fstream>

namespace translator {

namespace {

// Only ASCII letters change; UTF-8 bytes pass untouched.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Every byte up to 32 (controls and space) counts as blank, the same rule the tokenizer uses.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

// The underscore counts as a word character, so "foo_bar" stays one word.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsUpperOrLower(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Words joined by single blanks, lower-cased: the form of a table key.
std::string KeyOf(std::string_view english) {
  // blank is set only once out has text, so leading blanks are dropped, and a blank is written
  // only before a following character, so trailing ones are too: "  Good   Morning " gives "good
  // morning".
  std::string out;
  bool blank = false;
  for (char c : Lower(english)) {
    if (static_cast<unsigned char>(c) <= 32) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

struct Token {
  enum Kind { Word, Punct, Other } kind;
  std::string text;
  bool spaceBefore;
};

std::vector<Token> Tokenize(std::string_view line) {
  // The typographic apostrophe counts as the plain one ("don’t").
  std::string s;
  for (size_t i = 0; i < line.size(); ++i) {
    // The three bytes become one plain quote, so the inner-apostrophe rule below joins "don’t"
    // into one word.
    if (line.compare(i, 3, "\xE2\x80\x99") == 0) {
      s += '\'';
      i += 2;
    } else {
      s += line[i];
    }
  }
  std::vector<Token> out;
  bool space = false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c <= 32) {
      space = true;
      ++i;
      continue;
    }
    if (IsAlnum(char(c))) {
      size_t j = i + 1;
      while (j < s.size()) {
        if (IsAlnum(s[j])) {
          ++j;
        } else if ((s[j] == '\'' || s[j] == '-' || s[j] == '.') && j + 1 < s.size() && IsAlnum(s[j + 1])) {
          j += 2;
        } else {
          break;
        }
      }
      out.push_back({Token::Word, s.substr(i, j - i), space});
    } else if (c >= 0x80) {
      size_t j = i + 1;
      while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80) ++j;
      out.push_back({Token::Other, s.substr(i, j - i), space});
      i = j;
      space = false;
      continue;
    } else {
      size_t j = i + 1;
      // Consecutive dots form one token, so "..." can map to a single Chinese ellipsis.
      if (c == '.')
        while (j < s.size() && s[j] == '.') ++j;
      out.push_back({Token::Punct, s.substr(i, j - i), space});
      i = j;
      space = false;
      continue;
    }
    // The Word branch advances by the word's length, which equals j - i.
    i += out.back().text.size();
    space = false;
  }
  return out;
}

// Kinds of output pieces, for the blanks between them.
enum class Piece { Chinese, ChinesePunct, Latin };

class Writer {
 public:
  // A blank is written only where the source had one, never beside Chinese punctuation and never
  // between two Chinese pieces; a Latin piece next to Chinese keeps its blank.
  void Put(const std::string& text, Piece kind, bool spaceBefore) {
    // An empty piece (a word mapped to "~") writes nothing and leaves prev_ alone, so the next
    // piece is judged against the one before it.
    if (text.empty()) return;
    if (started_ && spaceBefore && kind != Piece::ChinesePunct && prev_ != Piece::ChinesePunct &&
        !(kind == Piece::Chinese && prev_ == Piece::Chinese))
      out_ += ' ';
    out_ += text;
    prev_ = kind;
    started_ = true;
  }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
  Piece prev_ = Piece::Latin;
  // Keeps a source blank before the first piece from being written.
  bool started_ = false;
};

// Forms of an inflected word whose stem the table may know.
std::vector<std::string> Stems(const std::string& w) {
  // The candidates are tried in order and the first one the table knows wins. ends needs at least
  // two characters left before the suffix, so "as" yields nothing. "stopped" yields "stopp",
  // "stoppe" and, for the doubled letter, "stop"; "running" yields "runn", "runne" and "run".
  std::vector<std::string> out;
  auto ends = [&](const char* suffix) {
    std::string_view sv(suffix);
    return w.size() > sv.size() + 1 && w.compare(w.size() - sv.size(), sv.size(), sv) == 0;
  };
  auto cut = [&](size_t n) { return w.substr(0, w.size() - n); };
  if (ends("ies")) out.push_back(cut(3) + "y");
  if (ends("es")) out.push_back(cut(2));
  if (ends("s") && !ends("ss")) out.push_back(cut(1));
  if (ends("ied")) out.push_back(cut(3) + "y");
  if (ends("ed")) {
    out.push_back(cut(2));
    out.push_back(cut(1));
    std::string base = cut(2);
    if (base.size() > 2 && base[base.size() - 1] == base[base.size() - 2]) out.push_back(base.substr(0, base.size() - 1));
  }
  if (ends("ing")) {
    std::string base = cut(3);
    out.push_back(base);
    out.push_back(base + "e");
    if (base.size() > 2 && base[base.size() - 1] == base[base.size() - 2]) out.push_back(base.substr(0, base.size() - 1));
  }
  return out;
}

}  // namespace

void Dictionary::Add(std::string_view english, std::string_view chinese) {
  std::string key = KeyOf(english);
  if (key.empty()) return;
  int words = 1;
  for (char c : key)
    if (c == ' ') ++words;
  // maxWords_ caps how many words TranslateLine will join into one lookup. A later Add of the same
  // key replaces the earlier translation.
  if (words > maxWords_) maxWords_ = words;
  entries_[key] = std::string(chinese);
}

bool Dictionary::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Dropping the CR lets files with CR LF line ends load.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    // The split is at the first tab; KeyOf normalises the English side and the Chinese side is
    // trimmed. A duplicate English line replaces the earlier one, and the first bad line stops the
    // load with its 1-based number.
    size_t tab = line.find('\t');
    if (tab == std::string::npos || Trim(line.substr(0, tab)).empty() || Trim(line.substr(tab + 1)).empty()) {
      error = path + ":" + std::to_string(number) + ": expected \"english<TAB>chinese\"";
      return false;
    }
    std::string chinese = Trim(line.substr(tab + 1));
    Add(line.substr(0, tab), chinese == "~" ? std::string() : chinese);
  }
  return true;
}

const std::string* Dictionary::Find(const std::string& phrase) const {
  // The match is exact, so callers must pass the lower-case, single-blank key form.
  auto it = entries_.find(phrase);
  return it == entries_.end() ? nullptr : &it->second;
}

bool IsPlaceholderWord(std::string_view w) {
  if (w.size() != 14) return false;
  std::string l = Lower(w);
  if (l.compare(0, 3, "ddd") != 0 || l.compare(11, 3, "ddd") != 0) return false;
  return IsUpperOrLower(l[3]) && IsUpperOrLower(l[4]) && IsDigit(l[5]) && IsDigit(l[6]) && IsDigit(l[7]) &&
         IsDigit(l[8]) && IsUpperOrLower(l[9]) && IsUpperOrLower(l[10]);
}

std::string TranslateLine(const Dictionary& dict, std::string_view line) {
  std::vector<Token> toks = Tokenize(line);
  Writer w;
  // Straight double quotes alternate between opening and closing Chinese quotes, starting with an
  // opening one on each line.
  bool openQuote = true;
  size_t i = 0;
  while (i < toks.size()) {
    const Token& t = toks[i];
    if (t.kind == Token::Other) {
      w.Put(t.text, Piece::Chinese, t.spaceBefore);
      ++i;
      continue;
    }
    if (t.kind == Token::Punct) {
      static const std::pair<const char*, const char*> kMap[] = {
          {",", "，"}, {".", "。"}, {"?", "？"}, {"!", "！"}, {":", "："}, {";", "；"},
          {"(", "（"}, {")", "）"}, {"...", "……"}, {"\\", "＼"}};
      const char* mapped = nullptr;
      for (const auto& [from, to] : kMap)
        if (t.text == from) mapped = to;
      if (t.text == "\"") {
        mapped = openQuote ? "“" : "”";
        openQuote = !openQuote;
      }
      // "&" becomes a Chinese piece so it takes no blanks beside Chinese; ASCII punctuation
      // missing from kMap stays Latin.
      if (t.text == "&")
        w.Put("和", Piece::Chinese, t.spaceBefore);
      else if (mapped)
        w.Put(mapped, Piece::ChinesePunct, t.spaceBefore);
      else
        w.Put(t.text, Piece::Latin, t.spaceBefore);
      ++i;
      continue;
    }
    if (IsPlaceholderWord(t.text)) {
      w.Put(t.text, Piece::Latin, t.spaceBefore);
      ++i;
      continue;
    }
    // Longest phrase of neighbouring words first.
    size_t run = 0;
    // A run covers only neighbouring Word tokens, which are separated by nothing but blanks, and
    // it stops before a placeholder so a phrase never swallows one.
    while (i + run < toks.size() && toks[i + run].kind == Token::Word && run < size_t(dict.maxWords()) &&
           !IsPlaceholderWord(toks[i + run].text))
      ++run;
    bool done = false;
    // Tries the longest key first: with maxWords 3, "thank you very much" looks up "thank you
    // very", then "thank you", then "thank". The piece takes the first token's spaceBefore.
    for (size_t k = run; k >= 1 && !done; --k) {
      std::string key;
      for (size_t m = 0; m < k; ++m) {
        if (m) key += ' ';
        key += Lower(toks[i + m].text);
      }
      if (const std::string* zh = dict.Find(key)) {
        w.Put(*zh, Piece::Chinese, t.spaceBefore);
        i += k;
        done = true;
      }
    }
    if (done) continue;
    std::string lw = Lower(t.text);
    const std::string* zh = nullptr;
    std::string suffix;
    // For "tom's" the lookup is "tom", and 的 is appended to whatever translation is found.
    if (lw.size() > 2 && lw.compare(lw.size() - 2, 2, "'s") == 0) {
      zh = dict.Find(lw.substr(0, lw.size() - 2));
      suffix = "的";
    }
    if (!zh)
      for (const auto& stem : Stems(lw))
        if ((zh = dict.Find(stem))) break;
    if (zh)
      w.Put(*zh + suffix, Piece::Chinese, t.spaceBefore);
    else
      w.Put(t.text, Piece::Latin, t.spaceBefore);
    ++i;
  }
  // When every token maps to empty text (a line of only "The", with "the" mapped to "~"), the
  // trimmed line is returned so the result is never empty.
  if (w.Text().empty()) return Trim(line);
  return w.Text();
}

void ForEachNonBlankLine(std::string_view text, const std::function<void(std::string_view)>& fn) {
  size_t start = 0;
  // i runs up to text.size() inclusive, so a last line with no line end is still passed on; the
  // empty piece between CR and LF is skipped as blank.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      std::string_view line = text.substr(start, i - start);
      while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
      while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
      if (!line.empty()) fn(line);
      start = i + 1;
    }
  }
}

std::vector<std::string> NonBlankLines(std::string_view text) {
  std::vector<std::string> out;
  ForEachNonBlankLine(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

}  // namespace translator
