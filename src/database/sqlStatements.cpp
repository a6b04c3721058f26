/*
 * Builds the program's SQL statements as wide strings from table names, conditions, ids and text
 * values. Ids go in as decimal numbers and text values as literals made by QuoteText, while table,
 * column and condition arguments are pasted in as given. Each function is independent and keeps no
 * state. The delete functions on terms and links read each other's table, so their order of calls
 * matters.
 */
#include "database/sqlStatements.h"

#include "platform/rtl/sysutils.h"

namespace sqlStatements {
namespace {
// Decimal text of an id, e.g. 42 gives "42", so ids need no quoting.
WideString N(int64_t v) { return rtl::IntToStrW(v); }
WideString W(std::u16string_view s) { return WideString(s); }
}  // namespace

// Wraps in double quotes and doubles any quote inside: a"b becomes "a""b".
WideString QuoteText(std::u16string_view value) {
  WideString out = u"\"";
  for (char16_t c : value) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u"\"";
}

WideString SelectTable(std::u16string_view table) { return u"select * from " + W(table); }

// The catid test sits in the outer where, so terms with no link row (catid Null) are dropped and
// only the category's terms remain.
WideString SelectCategoryTerms(int64_t categoryId) {
  return u"select * from term left join termcattoterm on termcattoterm.termid=term.id where catid=" + N(categoryId) +
         u"  order by term.id desc";
}

// The catid test sits inside the joined subquery, so every term is kept; those outside the
// category get Null link columns.
WideString SelectAllTermsForCategory(int64_t categoryId) {
  return u"select * from term left join (select * from termcattoterm where catid=" + N(categoryId) +
         u") as termcattoterm on termcattoterm.termid=term.id order by term.id desc";
}

WideString SelectGlossaryTerms(int64_t testCategoryId) {
  if (testCategoryId != 0)
    return u"select * from term left join termcattoterm on termcattoterm.termid=term.id where catid=" +
           N(testCategoryId) + u"  order by termc desc";
  return u"select * from term left join termcattoterm on termcattoterm.termid=term.id order by termc desc";
}

WideString SelectDocuments() { return u"select * from doccat order by id desc"; }

WideString FindTerm(std::u16string_view scrambledEnglish) {
  return u"select * from term where termE=" + QuoteText(scrambledEnglish);
}

// An empty condition leaves out the where clause entirely, e.g. ("term", "", "id") gives "select *
// from term order by id desc".
WideString SelectNewest(std::u16string_view table, std::u16string_view condition, std::u16string_view orderColumn) {
  WideString sql = u"select * from " + W(table);
  if (!condition.empty()) sql += u" where " + W(condition);
  return sql + u" order by " + W(orderColumn) + u" desc";
}

WideString LinkCondition(int64_t categoryId, int64_t termId) {
  return u"catid=" + N(categoryId) + u" and termid=" + N(termId);
}

WideString FindDocument(std::u16string_view url) { return u"select * from doccat where url=" + QuoteText(url); }
WideString FindWebTerm(std::u16string_view term) { return u"select * from webterm where termE=" + QuoteText(term); }
WideString FindWebLink(std::u16string_view link) { return u"select * from weblinks where weblink=" + QuoteText(link); }
WideString SelectUnfinishedLinks() { return u"select * from weblinks where finished=0"; }
WideString FindMayaTerm(std::u16string_view term) { return u"select * from MAYA where termE=" + QuoteText(term); }

WideString SelectFirstById(std::u16string_view table, int64_t id) { return SelectFirstByKey(table, u"id", id); }

WideString SelectFirstByKey(std::u16string_view table, std::u16string_view keyColumn, int64_t key) {
  return u"select top 1 * from " + W(table) + u" where " + W(keyColumn) + u"=" + N(key);
}

WideString SelectWebLinkForUpdate(std::u16string_view link) {
  return u"select top 1 * from weblinks where weblink=" + QuoteText(link);
}

WideString SelectRowsByKey(std::u16string_view table, std::u16string_view keyColumn, int64_t key) {
  return u"select * from " + W(table) + u" where " + W(keyColumn) + u"=" + N(key);
}

WideString DeleteCategory(int64_t categoryId) { return u"delete from termcat where id=" + N(categoryId); }
WideString DeleteTermsOfCategory(int64_t categoryId) {
  // Finds the terms through termcattoterm, so it must run before DeleteLinksOfCategory removes
  // those links, or it deletes nothing.
  return u"delete from term where id in (select termid from termcattoterm where catid=" + N(categoryId) + u")";
}
WideString DeleteLinksOfCategory(int64_t categoryId) { return u"delete from termcattoterm where catid=" + N(categoryId); }
WideString DeleteTerm(int64_t termId) { return u"delete from term where id=" + N(termId); }
WideString DeleteLinksOfTerm(int64_t termId) { return u"delete from termcattoterm where termid=" + N(termId); }
WideString DeleteDocument(int64_t documentId) { return u"delete from doccat where id=" + N(documentId); }

}  // namespace sqlStatements
