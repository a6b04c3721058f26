/*
 * Glossary terms found in a text are swapped for random placeholder words before translation and
 * for their Chinese afterwards, with each swap recorded in the global placeholderTriples.
 * ReplaceTermsWithPlaceholders loads the category's glossary through sqlCommand into a spare grid
 * and passes each row, then each of onlineTermPairs, through UseTerm. ReplacePlaceholdersBack
 * works from the triples of the latest pre-replacement, so the two calls must be paired around one
 * translation. TranslateAll runs every cue through this pair and TranslateByHttp, then raises
 * httpTranslationDone for the form's timer to see.
 */
#include "app/transUnit.h"

#include <httplib.h>

#include <chrono>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "database/sqlStatements.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

std::vector<std::array<WideString, 3>> placeholderTriples;
WideTable onlineTermPairs;
bool httpTranslationDone = false;

namespace {

// A scrambled stored text made readable ("" when it is not scrambled).
WideString Unscramble(const WideString& stored) {
  AnsiString plain;
  // A text that does not decode gives an empty term, which UseTerm skips.
  if (!app::TryDec(rtl::WideToAnsi(stored), plain)) return WideString();
  return rtl::AnsiToWide(plain);
}

// A fresh seed for every draw, from the high-resolution clock.
int FreshRandom(int range) {
  // Folds the high half of the 64-bit tick count into the low half, so the 32-bit seed changes
  // between calls.
  auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  rtl::SetRandSeed(uint32_t(ticks ^ (ticks >> 32)));
  return rtl::Random(range);
}

std::string PercentEncode(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Keeps ASCII letters, digits and the four unreserved marks; any other byte becomes %XX in
    // upper-case hex, so a space becomes "%20".
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void EraseAll(std::string& s, const std::string& what) {
  // Searches from the start after each erase, so no occurrence is left.
  for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
}

}  // namespace

WideString LowerAscii(WideString text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

WideString TtransClass::ReplaceIgnoringCase(const WideString& text, const WideString& search,
                                            const WideString& replacement) {
  WideString lower = LowerAscii(text);
  const WideString key = LowerAscii(search);
  // An empty search would match everywhere, so only the lowered text comes back.
  if (key.empty()) return lower;
  WideString out;
  size_t from = 0;
  // Each search starts past the previous match, so matches never overlap: "Hello World" with
  // search "WORLD" and replacement "x" gives "hello x".
  for (size_t at; (at = lower.find(key, from)) != WideString::npos; from = at + key.size())
    out += lower.substr(from, at - from) + replacement;
  return out + lower.substr(from);
}

WideString TtransClass::CreatePlaceholder() {
  auto letter = [] { return char16_t(u'A' + FreshRandom(26)); };
  auto digit = [] { return char16_t(u'0' + FreshRandom(9)); };
  // The shape is DDD, two letters, four digits, two letters, DDD: fourteen characters.
  WideString w = u"DDD";
  w += letter();
  w += letter();
  for (int i = 0; i < 4; ++i) w += digit();
  w += letter();
  w += letter();
  return w + u"DDD";
}

bool TtransClass::PlaceholderExists(const WideString& word) {
  for (const auto& t : placeholderTriples)
    if (t[0] == word) return true;
  return false;
}

void TtransClass::UseTerm(const WideString& original, const WideString& english, const WideString& chinese,
                          WideString& working) {
  // The term is looked for in the unchanged original, not in the working text that earlier terms
  // have already rewritten.
  if (english.empty() || LowerAscii(original).find(LowerAscii(english)) == WideString::npos) return;
  WideString word = CreatePlaceholder();
  while (PlaceholderExists(word)) word = CreatePlaceholder();
  placeholderTriples.push_back({word, english, chinese});
  // Every recorded term is applied again, not just the new one. The placeholder goes in
  // lower-cased because ReplaceIgnoringCase lowers the whole text.
  for (const auto& t : placeholderTriples) working = ReplaceIgnoringCase(working, t[1], LowerAscii(t[0]));
}

WideString TtransClass::ReplaceTermsWithPlaceholders(const WideString& text) {
  // Without a database the text is returned as given and the triples of the previous call stay.
  if (!sqlCommand || !sqlCommand->DatabaseExists()) return text;
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, sqlStatements::AllTermColumns);
  r.sql = sqlStatements::SelectGlossaryTerms(testCategoryId);
  r.callerFlag = 0;
  sqlCommand->SelectPage(r, true);
  TSqlCommandClass::CopyGrid(sqlCommand->resultGrid, sqlCommand->spareGrids[sgTranslation], 0);

  placeholderTriples.clear();
  WideString working = text;
  // Rows with fewer than two cells are skipped. A text that matches no term keeps its case.
  for (const ODArray& row : sqlCommand->spareGrids[sgTranslation])
    if (row.size() >= 2) UseTerm(text, Unscramble(row[0]), Unscramble(row[1]), working);
  for (const auto& pair : onlineTermPairs)
    if (pair.size() >= 2) UseTerm(text, Unscramble(pair[0]), Unscramble(pair[1]), working);
  return working;
}

WideString TtransClass::ReplacePlaceholdersBack(const WideString& text) {
  if (placeholderTriples.empty()) return text;
  WideString out = text;
  for (const auto& t : placeholderTriples) out = ReplaceIgnoringCase(out, t[0], t[2]);
  // Placeholders the translator returned in another case still match, because the search ignores
  // case.
  return LowerAscii(out);
}

WideString TtransClass::TranslateByHttp(const WideString& text) {
  try {
    const std::string page = rtl::WideToUtf8(Mainform ? Mainform->Addresses().translatorPage
                                                      : TServiceAddresses::FromEnvironment().translatorPage);
    // Scheme, host and port of the translator's page.
    size_t hostStart = page.find("://");
    hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
    const std::string base = page.substr(0, page.find('/', hostStart));
    httplib::Client client(base);
    // Waits up to 100 seconds for the reply.
    client.set_read_timeout(100, 0);
    client.set_follow_location(true);
    const std::string body = "doctype=json&type=AUTO&i=" + PercentEncode(rtl::WideToUtf8(text));
    auto res = client.Post("/translate?", body, "application/x-www-form-urlencoded");
    if (!res || res->status != 200) return WideString();
    std::string reply = res->body, result;
    const std::string start = "\"tgt\":\"", end = "\"}";
    // Joins the text of every "tgt" value in the reply, in order. Escapes inside the values are
    // not decoded.
    for (size_t p; (p = reply.find(start)) != std::string::npos;) {
      reply = reply.substr(p + start.size());
      size_t e = reply.find(end);
      if (e == std::string::npos) break;  // a value cut off: nothing of it is taken
      result += reply.substr(0, e);
      reply = reply.substr(e + end.size());
    }
    // These three escape sequences are removed as literal text.
    for (const char* escape : {"\\u2014", "\\u201C", "\\u201D"}) EraseAll(result, escape);
    return rtl::Utf8ToWide(result);
  } catch (const std::exception&) {
    return WideString();
  }
}

void TtransClass::TranslateAll() {
  for (auto& cue : cueTable) {
    // Cues without a translation cell are left out. Cell 2 holds the English and cell 3 receives
    // the translation.
    if (cue.size() < 4) continue;
    const WideString prepared = ReplaceTermsWithPlaceholders(cue[2]);
    cue[3] = ReplacePlaceholdersBack(TranslateByHttp(prepared));
  }
  // Set only after the whole loop has finished; translatetimerTimer clears it again.
  httpTranslationDone = true;
}
