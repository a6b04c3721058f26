// Statements of the program's tables, built in one place. Every text value
// goes through QuoteText; ids are numbers, so nothing from outside can end a
// literal early.
#pragma once

#include <cstdint>

#include "platform/rtl/codepage.h"

namespace sqlStatements {

// A text value as a literal of the statements: between double quotes, a
// double quote inside doubled.
WideString QuoteText(std::u16string_view value);

// Column lists of the selects.
inline constexpr char16_t CategoryColumns[] = u"id,termcatname";
inline constexpr char16_t CategoryTermColumns[] = u"termE,termC,termid,catid";
inline constexpr char16_t AllTermColumns[] = u"termE,termC,term.id,catid";
inline constexpr char16_t DocumentColumns[] = u"id,doccatname,url,localaddress";
// Column lists of the inserts.
inline constexpr char16_t NewCategoryColumns[] = u"termcatname";
inline constexpr char16_t NewTermColumns[] = u"termE,termC";
inline constexpr char16_t NewLinkColumns[] = u"catid,termid";
inline constexpr char16_t NewWebTermColumns[] = u"termE";
inline constexpr char16_t NewWebLinkColumns[] = u"weblink";
inline constexpr char16_t NewDocumentColumns[] = u"doccatname,url,upid,localaddress";
inline constexpr char16_t NewMayaColumns[] = u"termE,termC,url";

// Indexes the lists need, added to a file that lacks them when it is opened
// (a file with them stays readable by every earlier copy of the program).
inline constexpr const char16_t* ListIndexes[] = {
    // The glossary's lists look up each term's link in one category.
    u"create index if not exists termcattoterm_catid_termid on termcattoterm (catid, termid)",
};

// "select * from <table>": lists, inserts, the table tools.
WideString SelectTable(std::u16string_view table);

// Glossary lists.
WideString SelectCategoryTerms(int64_t categoryId);
WideString SelectAllTermsForCategory(int64_t categoryId);
// Terms for placeholders: of the test category, or all when it is 0.
WideString SelectGlossaryTerms(int64_t testCategoryId);
WideString SelectDocuments();

// Look-ups.
WideString FindTerm(std::u16string_view scrambledEnglish);
// Newest row: "select * from t [where c] order by column desc".
WideString SelectNewest(std::u16string_view table, std::u16string_view condition, std::u16string_view orderColumn);
WideString LinkCondition(int64_t categoryId, int64_t termId);
WideString FindDocument(std::u16string_view url);
WideString FindWebTerm(std::u16string_view term);
WideString FindWebLink(std::u16string_view link);
WideString SelectUnfinishedLinks();
WideString FindMayaTerm(std::u16string_view term);

// Rows to update.
WideString SelectFirstById(std::u16string_view table, int64_t id);
WideString SelectFirstByKey(std::u16string_view table, std::u16string_view keyColumn, int64_t key);
WideString SelectWebLinkForUpdate(std::u16string_view link);
WideString SelectRowsByKey(std::u16string_view table, std::u16string_view keyColumn, int64_t key);

// Statements without result.
WideString DeleteCategory(int64_t categoryId);
WideString DeleteTermsOfCategory(int64_t categoryId);
WideString DeleteLinksOfCategory(int64_t categoryId);
WideString DeleteTerm(int64_t termId);
WideString DeleteLinksOfTerm(int64_t termId);
WideString DeleteDocument(int64_t documentId);

}  // namespace sqlStatements
