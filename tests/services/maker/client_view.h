// How the program reads the maker's pages: the body's innerHTML, bracket
// records cut from the first occurrence of each tag, the login reply between
// "$$$" and "***" and the reversal of the login's substitution code.
#pragma once

#include <string>
#include <vector>

namespace testview {

// The body's innerHTML of a served page (the pages put nothing around it).
inline std::string BodyOf(const std::string& html) {
  auto b = html.find("<body>");
  auto e = html.rfind("</body>");
  if (b == std::string::npos || e == std::string::npos || e < b) return "";
  return html.substr(b + 6, e - b - 6);
}

inline std::string Between(const std::string& s, const std::string& open, const std::string& close) {
  auto b = s.find(open);
  if (b == std::string::npos) return "";
  b += open.size();
  auto e = s.find(close, b);
  if (e == std::string::npos) return "";
  return s.substr(b, e - b);
}

// Records of n fields, read as the program's record readers read them: while
// the text holds "[quel<loopField>]", field K is the text between the first
// "[quelK]" and the first "[/quelK]"; then the text is cut after "[/queln]".
inline std::vector<std::vector<std::string>> Records(std::string text, int n, int loopField = 1) {
  std::vector<std::vector<std::string>> rows;
  const std::string loopTag = "[quel" + std::to_string(loopField) + "]";
  const std::string last = "[/quel" + std::to_string(n) + "]";
  while (text.find(loopTag) != std::string::npos) {
    std::vector<std::string> row;
    for (int k = 1; k <= n; ++k)
      row.push_back(Between(text, "[quel" + std::to_string(k) + "]", "[/quel" + std::to_string(k) + "]"));
    rows.push_back(row);
    auto cut = text.find(last);
    if (cut == std::string::npos) break;
    text = text.substr(cut + last.size());
  }
  return rows;
}

// The program's replace-back: rows 3 to 0, sign -> upper-case letter, then
// lower-case letter -> digit, each over the whole text.
inline std::string ReplaceBack(std::string text, const std::string& code) {
  auto replaceAll = [&](char from, char to) {
    for (char& c : text)
      if (c == from) c = to;
  };
  for (int row = 3; row >= 0; --row) {
    replaceAll(code[row * 4 + 3], code[row * 4 + 2]);
    replaceAll(code[row * 4 + 1], code[row * 4 + 0]);
  }
  return text;
}

}  // namespace testview
