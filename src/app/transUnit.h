// The translation worker: glossary terms are swapped for placeholder words
// before a text goes to the translator and the placeholders for the terms'
// Chinese after it; and a direct translation over the translator's HTTP
// interface.
#pragma once

#include <array>
#include <vector>

#include "app/subtitles/tables.h"
#include "platform/rtl/codepage.h"

class TtransClass {
 public:
  TtransClass() = default;

  bool useGlossary = true;

  WideString ReplaceTermsWithPlaceholders(const WideString& text);
  WideString ReplacePlaceholdersBack(const WideString& text);
  // The translation of the text ("" when the translator cannot be reached or
  // gives nothing back).
  WideString TranslateByHttp(const WideString& text);
  // Translates the English of every cue into its translation cell.
  void TranslateAll();

  static WideString CreatePlaceholder();
  static bool PlaceholderExists(const WideString& word);
  // The text lower-cased (letters A to Z only) with every occurrence of the
  // lower-cased search text replaced.
  static WideString ReplaceIgnoringCase(const WideString& text, const WideString& search,
                                        const WideString& replacement);

 private:
  // Appends the term when the text holds it and puts placeholders into the
  // working text.
  void UseTerm(const WideString& original, const WideString& english, const WideString& chinese,
               WideString& working);
};

// Placeholder word, English term, Chinese term of the last pre-replacement.
extern std::vector<std::array<WideString, 3>> placeholderTriples;
// The maker's glossary pairs (scrambled English, scrambled Chinese).
extern WideTable onlineTermPairs;
// Set when a whole-table translation over HTTP has finished.
extern bool httpTranslationDone;

// Lower-cases the letters A to Z only.
WideString LowerAscii(WideString text);
