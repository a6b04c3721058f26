/*
 * Rewrites the Jet dialect of a statement into the engine's SQL and inspects a statement's shape.
 * Both work on the token list from Tokenize, which covers every character, so joining the token
 * texts rebuilds the input. TranslateJetSql makes two passes over it: the first marks the TOP
 * clauses to drop and records the LIMIT text to insert before a given token index; the second
 * emits the tokens, rewriting double-quoted literals, bracketed names and @@IDENTITY.
 * AnalyseStatement collects the table/alias pairs of the top-level FROM clause and decides whether
 * a select is simple, and WithRowidColumn uses that result before it inserts a rowid column.
 */
#include "platform/ado/jetsql.h"

#include "platform/rtl/sysutils.h"

namespace ado {
namespace {

// Space holds a run of blanks. Open, Close and Semicolon let callers track nesting and statement
// ends. Other is any single remaining character, such as ",", "." or "@".
enum class Tok { Space, Word, SingleQuoted, DoubleQuoted, Bracketed, Open, Close, Semicolon, Other };

struct Token {
  Tok kind;
  WideString text;  // as written
};

// Every code unit at or above 0x80 counts as a word character, so non-ASCII names stay in one Word
// token.
bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c >= 0x80;
}

std::vector<Token> Tokenize(std::u16string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char16_t c = s[i];
    size_t start = i;
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      while (i < n && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
      out.push_back({Tok::Space, WideString(s.substr(start, i - start))});
    } else if (c == u'\'' || c == u'"') {
      // A quoted text; a doubled quote stays inside. An unterminated one runs
      // to the end and is left for the engine to reject.
      ++i;
      while (i < n) {
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({c == u'"' ? Tok::DoubleQuoted : Tok::SingleQuoted, WideString(s.substr(start, i - start))});
    } else if (c == u'[') {
      while (i < n && s[i] != u']') ++i;
      if (i < n) ++i;
      out.push_back({Tok::Bracketed, WideString(s.substr(start, i - start))});
    } else if (IsWordChar(c)) {
      while (i < n && IsWordChar(s[i])) ++i;
      out.push_back({Tok::Word, WideString(s.substr(start, i - start))});
    } else {
      ++i;
      Tok k = c == u'(' ? Tok::Open : c == u')' ? Tok::Close : c == u';' ? Tok::Semicolon : Tok::Other;
      out.push_back({k, WideString(1, c)});
    }
  }
  return out;
}

bool IsWord(const Token& t, std::u16string_view w) { return t.kind == Tok::Word && rtl::SameText(t.text, w); }

// Only digits count: "10" is a number, but "1e3" is a single Word that is not a number, so "top
// 1e3" is left untranslated.
bool IsNumber(const Token& t) {
  if (t.kind != Tok::Word || t.text.empty()) return false;
  for (char16_t c : t.text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Index of the next token that is not blank, or tokens.size().
size_t NextSolid(const std::vector<Token>& t, size_t i) {
  while (i < t.size() && t[i].kind == Tok::Space) ++i;
  return i;
}

// Where the select that starts at index i ends: its closing parenthesis, a
// top-level ";" or the end.
size_t ScopeEnd(const std::vector<Token>& t, size_t i) {
  // depth counts the parentheses opened after i, so a ")" met at depth 0 closes the sub-select
  // that contains i. For "(select top 2 x from t) y" the scope ends at that ")", and the LIMIT
  // goes inside the parentheses.
  int depth = 0;
  for (; i < t.size(); ++i) {
    if (t[i].kind == Tok::Open) ++depth;
    else if (t[i].kind == Tok::Close) {
      if (depth == 0) return i;
      --depth;
    } else if (t[i].kind == Tok::Semicolon && depth == 0) {
      return i;
    }
  }
  return t.size();
}

// Example: the body a""b with from '"' and to '\'' becomes 'a"b'. The body it's with the same
// quotes becomes 'it''s', because a quote of the new kind is doubled.
WideString Requote(std::u16string_view body, char16_t from, char16_t to) {
  // body is the text between the quotes, with the "from" quote doubled.
  WideString out(1, to);
  for (size_t i = 0; i < body.size(); ++i) {
    char16_t c = body[i];
    if (c == from && i + 1 < body.size() && body[i + 1] == from) {
      out += from;
      // When the quote kind stays the same, the doubled quote is kept doubled.
      if (from == to) out += to;
      ++i;
      continue;
    }
    if (c == to && from != to) out += to;  // a quote of the new kind is doubled
    out += c;
  }
  out += to;
  return out;
}

WideString Unquoted(const Token& t) {
  if (t.kind == Tok::Bracketed) {
    // "[ab]" gives a length of 2 and so "ab". An unclosed "[ab" also gives "ab", because only the
    // "[" is removed.
    size_t len = t.text.size() >= 2 && t.text.back() == u']' ? t.text.size() - 2 : t.text.size() - 1;
    return t.text.substr(1, len);
  }
  if (t.kind == Tok::DoubleQuoted && t.text.size() >= 2) {
    WideString out;
    // Copies the text between the outer quotes and skips the second quote of each doubled pair, so
    // "a""b" becomes a"b.
    for (size_t i = 1; i + 1 < t.text.size(); ++i) {
      out += t.text[i];
      if (t.text[i] == u'"' && t.text[i + 1] == u'"') ++i;
    }
    return out;
  }
  return t.text;
}

bool IsName(const Token& t) { return t.kind == Tok::Word || t.kind == Tok::Bracketed || t.kind == Tok::DoubleQuoted; }

// These words end or join the sources of a FROM clause, so they are never taken as a table name or
// an alias.
const char16_t* const kClauseWords[] = {u"where", u"group", u"order", u"having", u"limit", u"union",
                                        u"intersect", u"except", u"on", u"left", u"right", u"inner",
                                        u"outer", u"cross", u"join", u"natural", u"full"};

bool IsClauseWord(const Token& t) {
  for (auto w : kClauseWords)
    if (IsWord(t, w)) return true;
  return false;
}

}  // namespace

// dropped marks the tokens to leave out. before[k] holds text emitted just ahead of token k, and
// before[size] holds text emitted after the last token, so several LIMITs that end at the same
// place are appended in order.
WideString TranslateJetSql(std::u16string_view jet) {
  std::vector<Token> t = Tokenize(jet);
  std::vector<bool> dropped(t.size(), false);
  std::vector<WideString> before(t.size() + 1);

  for (size_t i = 0; i < t.size(); ++i) {
    if (!IsWord(t[i], u"select")) continue;
    size_t j = NextSolid(t, i + 1);
    // A DISTINCT or ALL between SELECT and TOP is kept in the output.
    if (j < t.size() && (IsWord(t[j], u"distinct") || IsWord(t[j], u"all"))) j = NextSolid(t, j + 1);
    if (j >= t.size() || !IsWord(t[j], u"top")) continue;
    size_t k = NextSolid(t, j + 1);
    if (k >= t.size() || !IsNumber(t[k])) continue;
    // Drops "top", the blanks after it, the number and one blank token after the number, so
    // "select top 5 x from t" becomes "select x from t LIMIT 5".
    for (size_t d = j; d <= k; ++d) dropped[d] = true;
    if (k + 1 < t.size() && t[k + 1].kind == Tok::Space) dropped[k + 1] = true;
    size_t end = ScopeEnd(t, k + 1);
    before[end] += u" LIMIT " + t[k].text;
  }

  WideString out;
  for (size_t i = 0; i < t.size(); ++i) {
    out += before[i];
    if (dropped[i]) continue;
    const Token& tok = t[i];
    // @@IDENTITY: the key of the row this connection inserted last.
    if (tok.kind == Tok::Other && tok.text == u"@" && i + 2 < t.size() && t[i + 1].kind == Tok::Other &&
        t[i + 1].text == u"@" && IsWord(t[i + 2], u"identity")) {
      out += u"last_insert_rowid()";
      i += 2;
      continue;
    }
    switch (tok.kind) {
      case Tok::DoubleQuoted: {
        bool closed = tok.text.size() >= 2 && tok.text.back() == u'"';
        if (!closed) {
          out += tok.text;  // unterminated: the engine reports it
          break;
        }
        // The inner text loses its outer quotes, and Requote turns the literal "a""b" into 'a"b'.
        out += Requote(std::u16string_view(tok.text).substr(1, tok.text.size() - 2), u'"', u'\'');
        break;
      }
      case Tok::Bracketed: {
        if (tok.text.back() != u']') {
          out += tok.text;
          break;
        }
        // The name [a"b] is emitted as "a""b": the brackets become double quotes, and any double
        // quote inside the name is doubled.
        WideString name = Unquoted(tok);
        WideString q = u"\"";
        for (char16_t c : name) {
          if (c == u'"') q += u'"';
          q += c;
        }
        out += q + u"\"";
        break;
      }
      default:
        out += tok.text;
    }
  }
  out += before[t.size()];
  return out;
}

TStatementShape AnalyseStatement(std::u16string_view sql) {
  // A statement that does not start with SELECT returns the default shape: not a select, not
  // simple, and no aliases.
  TStatementShape shape;
  std::vector<Token> t = Tokenize(sql);
  size_t first = NextSolid(t, 0);
  if (first >= t.size() || !IsWord(t[first], u"select")) return shape;
  shape.isSelect = true;
  shape.simpleSelect = true;
  size_t j = NextSolid(t, first + 1);
  // Only a DISTINCT right after SELECT is checked, so "select all ..." stays simple.
  if (j < t.size() && IsWord(t[j], u"distinct")) shape.simpleSelect = false;

  int depth = 0;
  size_t fromAt = t.size();
  for (size_t i = first; i < t.size(); ++i) {
    if (t[i].kind == Tok::Open) ++depth;
    else if (t[i].kind == Tok::Close) --depth;
    else if (depth == 0) {
      if (IsWord(t[i], u"group") || IsWord(t[i], u"union") || IsWord(t[i], u"intersect") ||
          IsWord(t[i], u"except"))
        shape.simpleSelect = false;
      // Only the first top-level FROM is kept. Without one, fromAt stays at t.size() and the alias
      // loop below does not run.
      if (fromAt == t.size() && IsWord(t[i], u"from")) fromAt = i;
    }
  }

  // Sources of the top-level FROM clause with their aliases.
  depth = 0;
  for (size_t i = fromAt + 1; i < t.size(); ++i) {
    // At the top level, any of these words or a ";" ends the FROM clause.
    if (depth == 0 && (IsWord(t[i], u"where") || IsWord(t[i], u"group") || IsWord(t[i], u"order") ||
                       IsWord(t[i], u"having") || IsWord(t[i], u"limit") || IsWord(t[i], u"union") ||
                       t[i].kind == Tok::Semicolon))
      break;
    if (t[i].kind == Tok::Close) {
      --depth;
      continue;
    }
    if (t[i].kind == Tok::Open) {
      // A sub-select as a source: its own first table, named by the alias after ")".
      if (depth == 0) {
        size_t s = NextSolid(t, i + 1);
        WideString innerTable;
        // Only a parenthesised SELECT gives a table. The first name after the sub-select's own
        // top-level FROM becomes the table of the alias, so "(select * from t) as x" yields (t,
        // x).
        if (s < t.size() && IsWord(t[s], u"select")) {
          int d = 0;
          for (size_t k = s; k < t.size(); ++k) {
            if (t[k].kind == Tok::Open) ++d;
            else if (t[k].kind == Tok::Close) {
              if (d == 0) break;
              --d;
            } else if (d == 0 && IsWord(t[k], u"from")) {
              size_t n = NextSolid(t, k + 1);
              if (n < t.size() && IsName(t[n])) innerTable = Unquoted(t[n]);
              break;
            }
          }
        }
        // Find the matching ")" and the alias after it.
        int d = 0;
        // Ends at the matching ")", or at t.size() when there is none.
        size_t k = i;
        for (; k < t.size(); ++k) {
          if (t[k].kind == Tok::Open) ++d;
          else if (t[k].kind == Tok::Close && --d == 0) break;
        }
        size_t a = NextSolid(t, k + 1);
        if (a < t.size() && IsWord(t[a], u"as")) a = NextSolid(t, a + 1);
        if (!innerTable.empty() && a < t.size() && IsName(t[a]) && !IsClauseWord(t[a]))
          shape.aliases.emplace_back(innerTable, Unquoted(t[a]));
        // Resumes after the whole parenthesised source.
        i = k;
        continue;
      }
      ++depth;
      continue;
    }
    if (depth != 0 || !IsName(t[i]) || IsClauseWord(t[i]) || IsWord(t[i], u"as")) continue;
    // A table name; is it followed by an alias?
    size_t prev = i;
    while (prev > fromAt + 1 && t[prev - 1].kind == Tok::Space) --prev;
    bool afterSource = prev > fromAt + 1 && (t[prev - 1].kind == Tok::Word || t[prev - 1].kind == Tok::Bracketed) &&
                       !IsClauseWord(t[prev - 1]) && !IsWord(t[prev - 1], u"from");
    // A name that follows another name, or that follows a non-comma character such as the "." of
    // s.t, is an alias or a qualified part rather than a new source. So "from s.t x" yields no
    // pair.
    if (afterSource || (prev > fromAt + 1 && t[prev - 1].kind == Tok::Other && t[prev - 1].text != u",")) continue;
    size_t a = NextSolid(t, i + 1);
    if (a < t.size() && t[a].kind == Tok::Other && t[a].text == u".") continue;  // schema-qualified
    if (a < t.size() && IsWord(t[a], u"as")) a = NextSolid(t, a + 1);
    // "from a x, b as y" yields (a, x) and (b, y). i = a skips over the alias. In "a join b c"
    // only (b, c) is found, because "join" is a clause word.
    if (a < t.size() && IsName(t[a]) && !IsClauseWord(t[a])) {
      shape.aliases.emplace_back(Unquoted(t[i]), Unquoted(t[a]));
      i = a;
    }
  }
  return shape;
}

WideString WithRowidColumn(std::u16string_view sql, std::u16string_view name) {
  TStatementShape shape = AnalyseStatement(sql);
  // Returns empty for any statement that is not a simple select, including one that is not a
  // select at all.
  if (!shape.simpleSelect) return {};
  std::vector<Token> t = Tokenize(sql);
  size_t first = NextSolid(t, 0);
  size_t insertAfter = first;
  size_t j = NextSolid(t, first + 1);
  // The column goes after "select", or after "all" when ALL follows it.
  if (j < t.size() && IsWord(t[j], u"all")) insertAfter = j;
  WideString out;
  for (size_t i = 0; i < t.size(); ++i) {
    out += t[i].text;
    // "select a from t" with the name id becomes select rowid AS "id", a from t.
    if (i == insertAfter) out += u" rowid AS \"" + WideString(name) + u"\",";
  }
  return out;
}

}  // namespace ado
