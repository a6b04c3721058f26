// The "Edit" class: single-line and multi-line text editing over UTF-16 text
// in which a line ends with CR LF. A multi-line edit without horizontal
// scrolling wraps its lines at word boundaries (visual lines); the EM_* line
// functions count those visual lines. Selection and caret, keyboard editing,
// the clipboard, password character, read-only mode, a length limit, the
// modify flag, undo, and the scroll bars of the window are kept current.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit_layout.h"

namespace ctl {
namespace {

// What a user may type before EM_SETLIMITTEXT, and the most each kind of
// edit takes.
constexpr UINT kDefaultLimit = 30000;
// The upper bounds EM_LIMITTEXT applies; a single-line edit is capped at kSingleLineMax even when
// asked for more.
constexpr UINT kSingleLineMax = 0x7FFFFFFE;
constexpr UINT kMultiLineMax = 0xFFFFFFFF;

// Where text comes from: set as a whole (WM_SETTEXT, EM_REPLACESEL), typed,
// or pasted.
enum class Source { Set, Typed, Pasted };

// Per-control state. text is what callers get back, never the password mask. lines is the visual
// layout of the shown text, rebuilt by Relayout after every change of text, font, size, style or
// formatting rectangle. All positions are UTF-16 indices into text.
struct EditState {
  std::u16string text;
  int anchor = 0;   // selection start as the user made it
  // anchor may lie after caret; SelMin and SelMax give the ordered range.
  int caret = 0;    // selection end, where the caret stands
  UINT limit = kDefaultLimit;
  bool modified = false;
  // Once set, it stays set, and it changes what Enter and Escape do in KeyDown and Char.
  bool dialogMode = false;  // asked for its dialog code by a dialog's message loop
  // Inside a combo box, setting the whole text sends no notifications.
  bool inCombo = false;     // the edit of a combo box
  bool focused = false;
  bool selecting = false;  // left button held after a click
  char16_t passwordChar = 0;
  HFONT font = nullptr;
  // Built lazily by EnsureMeasure for the current font and reset when the font changes.
  std::unique_ptr<MeasureDC> measure;
  std::vector<EditLine> lines;
  int firstLine = 0;  // first visible visual line
  int xOffset = 0;    // horizontal scroll in pixels
  int lineHeight = 16;
  int leftMargin = 1, rightMargin = 1;
  // Used instead of the client area only while formatSet is true.
  RECT format{};      // formatting rectangle, client coordinates
  bool formatSet = false;
  // One level of undo.
  bool canUndo = false;
  // Holds the whole text from before the last change, not a difference. Undo swaps it with the
  // current text, so a second undo redoes.
  std::u16string undoText;
  int undoAnchor = 0, undoCaret = 0;
  std::vector<int> tabStops;
};

StateTable<EditState>& States() {
  static StateTable<EditState> t;
  return t;
}

bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
// Wraps only when neither horizontal scrolling style is set; otherwise lines run to their breaks
// and scroll sideways.
bool Wraps(HWND hwnd) {
  DWORD s = StyleOf(hwnd);
  return (s & ES_MULTILINE) && !(s & (ES_AUTOHSCROLL | WS_HSCROLL));
}

int SelMin(const EditState* st) { return std::min(st->anchor, st->caret); }
int SelMax(const EditState* st) { return std::max(st->anchor, st->caret); }

// One mask character per UTF-16 unit, so a surrogate pair shows two marks. Multi-line edits ignore
// the password character.
std::u16string Shown(HWND hwnd, const EditState* st) {
  if (st->passwordChar && !Multi(hwnd)) return std::u16string(st->text.size(), st->passwordChar);
  return st->text;
}

// The line height is at least 1, because VisibleLines and CharFromPoint divide by it.
void EnsureMeasure(EditState* st) {
  if (!st->measure) {
    st->measure = std::make_unique<MeasureDC>(ControlFont(st->font));
    st->lineHeight = std::max(1, st->measure->LineHeight());
  }
}

// By default the client area less the margins; right is pulled back to left when the margins
// exceed the width, giving zero width rather than negative.
RECT FormatRect(HWND hwnd, EditState* st) {
  if (st->formatSet) return st->format;
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += st->leftMargin;
  rc.right -= st->rightMargin;
  if (rc.right < rc.left) rc.right = rc.left;
  if (!Multi(hwnd)) {
    // A single line sits vertically centred when the control is taller.
    int h = rc.bottom - rc.top;
    // Example: with a client height of 24 and a line height of 16, the top moves down by 4 and the
    // rectangle is 16 high.
    if (h > st->lineHeight) rc.top += (h - st->lineHeight) / 2;
    rc.bottom = rc.top + st->lineHeight;
  }
  return rc;
}

int VisibleLines(HWND hwnd, EditState* st) {
  RECT f = FormatRect(hwnd, st);
  // At least one line even when the rectangle is shorter than a line. Example: 50 pixels with
  // 16-pixel lines gives 3.
  return std::max(1, int(f.bottom - f.top) / st->lineHeight);
}

// Measures the shown text, so under a password mask the widths are those of the mask characters.
int CharWidthSum(EditState* st, const std::u16string& shown, int from, int to) {
  if (to <= from) return 0;
  return st->measure->Width(shown.data() + from, to - from);
}

// Scroll bars are kept up to date only for multi-line edits. The vertical range counts visual
// lines with a page of the visible lines; the horizontal range is the widest line in pixels with a
// page of the formatting width.
void UpdateScrollBars(HWND hwnd, EditState* st) {
  DWORD style = StyleOf(hwnd);
  if (!Multi(hwnd)) return;
  if (style & WS_VSCROLL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, int(st->lines.size()) - 1);
    si.nPage = UINT(VisibleLines(hwnd, st));
    si.nPos = st->firstLine;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    RECT f = FormatRect(hwnd, st);
    std::u16string shown = Shown(hwnd, st);
    int widest = 0;
    for (const EditLine& l : st->lines) widest = std::max(widest, CharWidthSum(st, shown, l.start, l.start + l.length));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, widest);
    si.nPage = UINT(std::max<LONG>(1, f.right - f.left));
    si.nPos = st->xOffset;
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
}

// Wrapping edits lay out at the formatting width, other multi-line edits pass -1 as the width, and
// a single line is one line covering all the text. firstLine is then clamped to the new line count
// and the scroll bars follow.
void Relayout(HWND hwnd, EditState* st) {
  EnsureMeasure(st);
  RECT f = FormatRect(hwnd, st);
  std::u16string shown = Shown(hwnd, st);
  MeasureDC* m = st->measure.get();
  auto width = [m](const char16_t* s, int n) { return m->Width(s, n); };
  if (Multi(hwnd)) {
    st->lines = LayoutEditLines(shown, Wraps(hwnd) ? int(f.right - f.left) : -1, width);
  } else {
    st->lines = {EditLine{0, int(shown.size()), 0}};
  }
  int maxFirst = std::max(0, int(st->lines.size()) - 1);
  st->firstLine = std::clamp(st->firstLine, 0, maxFirst);
  UpdateScrollBars(hwnd, st);
}

int LineOf(const EditState* st, int pos) { return EditLineFromChar(st->lines, pos); }

// Gives the top-left pixel of the character at pos. Alignment shifts the line: with a formatting
// width of 100 and a 60-pixel line, ES_CENTER shifts by 20 and ES_RIGHT by 40; a line wider than
// the rectangle is not shifted. y is relative to firstLine, so lines above the view get a negative
// y.
POINT PosFromChar(HWND hwnd, EditState* st, int pos) {
  RECT f = FormatRect(hwnd, st);
  int line = LineOf(st, pos);
  const EditLine& l = st->lines[size_t(line)];
  std::u16string shown = Shown(hwnd, st);
  // Clamping to the line's end makes a position inside the line break measure as the end of the
  // visible text.
  int x = CharWidthSum(st, shown, l.start, std::min(pos, l.start + l.length));
  int lineWidth = CharWidthSum(st, shown, l.start, l.start + l.length);
  DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  int fw = f.right - f.left;
  int shift = 0;
  if (align == ES_CENTER) shift = (fw - lineWidth) / 2;
  else if (align == ES_RIGHT) shift = fw - lineWidth;
  if (shift < 0) shift = 0;
  return POINT{f.left + shift + x - st->xOffset, f.top + (line - st->firstLine) * st->lineHeight};
}

// Picks the visual line from y (floor, then clamped), then walks the characters, returning i when
// x lies left of the middle of character i. Example: with characters 10 and 12 pixels wide, x = 4
// gives the line start (4 < 5), and x = 12 gives start + 1 ((10 + 22 + 1) / 2 = 16). Points past
// the last character give the line end.
int CharFromPoint(HWND hwnd, EditState* st, POINT pt) {
  RECT f = FormatRect(hwnd, st);
  int line = st->firstLine + int(std::floor(double(pt.y - f.top) / st->lineHeight));
  line = std::clamp(line, 0, int(st->lines.size()) - 1);
  const EditLine& l = st->lines[size_t(line)];
  POINT origin = PosFromChar(hwnd, st, l.start);
  std::u16string shown = Shown(hwnd, st);
  int x = pt.x - origin.x;
  int best = l.start;
  int prevW = 0;
  for (int i = l.start; i < l.start + l.length; ++i) {
    int w = CharWidthSum(st, shown, l.start, i + 1);
    if (x < (prevW + w + 1) / 2) return i;
    prevW = w;
    best = i + 1;
  }
  return best;
}

// Vertically, moves firstLine by as little as needed. Horizontally, for non-wrapping edits, jumps
// a quarter of the formatting width past the caret. Example: width 200, caret at x = 250, offset
// 0: since 250 > 199, the offset becomes 250 - 200 + 50 = 100.
void ScrollCaretIntoView(HWND hwnd, EditState* st) {
  RECT f = FormatRect(hwnd, st);
  int line = LineOf(st, st->caret);
  int vis = VisibleLines(hwnd, st);
  if (Multi(hwnd)) {
    if (line < st->firstLine) st->firstLine = line;
    if (line >= st->firstLine + vis) st->firstLine = line - vis + 1;
  }
  if (!Wraps(hwnd)) {
    std::u16string shown = Shown(hwnd, st);
    const EditLine& l = st->lines[size_t(line)];
    int x = CharWidthSum(st, shown, l.start, st->caret);
    int fw = f.right - f.left;
    if (x < st->xOffset) st->xOffset = std::max(0, x - fw / 4);
    if (x > st->xOffset + fw - 1) st->xOffset = x - fw + fw / 4;
    if (st->xOffset < 0) st->xOffset = 0;
  }
  UpdateScrollBars(hwnd, st);
}

// Every visible change repaints the whole control, background included.
void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Text as the edit keeps it: a paste into a single-line edit stops at the
// first line break (text set as a whole is kept whole); case styles apply to
// all text and the number style refuses typed text that is not a digit.
std::u16string Filter(HWND hwnd, std::u16string s, Source from, bool* rejected) {
  DWORD style = StyleOf(hwnd);
  if (!(style & ES_MULTILINE)) {
    // Only pasted text is cut at a break; set text stays whole, and Char never types a break into
    // a single line.
    size_t cut = from == Source::Pasted ? s.find_first_of(u"\r\n") : std::u16string::npos;
    if (cut != std::u16string::npos) s.resize(cut);
  } else {
    // Lone LF or CR become CR LF so that lines always end the same way.
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      // Example: "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n".
      if (c == u'\r') {
        out += u"\r\n";
        if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      } else if (c == u'\n') {
        out += u"\r\n";
      } else {
        out += c;
      }
    }
    s.swap(out);
  }
  // Only ASCII letters change case; other letters are kept.
  if (style & ES_UPPERCASE)
    for (auto& c : s) if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (style & ES_LOWERCASE)
    for (auto& c : s) if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  // Only typed text is refused, and then as a whole; set or pasted text with non-digits is kept.
  // rejected is written only here, so callers passing Source::Set may pass null.
  if (from == Source::Typed && (style & ES_NUMBER)) {
    for (char16_t c : s)
      if (c < u'0' || c > u'9') {
        *rejected = true;
        return u"";
      }
  }
  return s;
}

// Tells the parent; false when the parent destroyed the edit meanwhile.
bool Notify(HWND hwnd, WORD code) {
  // The parent may destroy the edit in its handler, so the state is looked up afterwards to tell.
  NotifyParent(hwnd, code);
  return States().Get(hwnd) != nullptr;
}

// Makes the current text the undo state; OnUndo calls it before swapping, so undo and redo
// alternate.
void SaveUndo(EditState* st) {
  st->canUndo = true;
  st->undoText = st->text;
  st->undoAnchor = st->anchor;
  st->undoCaret = st->caret;
}

// Drops the last character of ins, never half a CR LF or a surrogate pair.
void DropLast(std::u16string& ins) {
  if (ins.empty()) return;
  ins.pop_back();
  // Popping the LF of a CR LF leaves its CR, and popping a low surrogate leaves its lead; each is
  // removed here too.
  if (!ins.empty() && ins.back() == u'\r') ins.pop_back();
  if (!ins.empty() && ins.back() >= 0xD800 && ins.back() < 0xDC00) ins.pop_back();
}

// Whether the text fits a control that does not scroll to follow it: a
// single line without ES_AUTOHSCROLL within the formatting width, a
// multi-line edit without ES_AUTOVSCROLL within its visible lines.
bool Fits(HWND hwnd, EditState* st) {
  // A single line with ES_AUTOHSCROLL scrolls to follow, so it always fits.
  DWORD style = StyleOf(hwnd);
  if (!(style & ES_MULTILINE)) {
    if (style & ES_AUTOHSCROLL) return true;
    RECT f = FormatRect(hwnd, st);
    std::u16string shown = Shown(hwnd, st);
    return CharWidthSum(st, shown, 0, int(shown.size())) <= f.right - f.left;
  }
  if (style & ES_AUTOVSCROLL) return true;
  return int(st->lines.size()) <= VisibleLines(hwnd, st);
}

// Replaces the selection with text from a user or a caller (not WM_SETTEXT):
// within the text limit, counting the room the selection frees, and within
// the control when it does not scroll. Returns false when nothing changed.
bool ReplaceSelection(HWND hwnd, EditState* st, std::u16string ins, bool undoable, Source from) {
  // Order: filter, cut to the limit, insert, lay out, then trim until it fits. Then it either
  // restores the old state (nothing inserted and nothing to delete) or commits undo, caret, modify
  // flag and notifications.
  bool rejected = false;
  ins = Filter(hwnd, std::move(ins), from, &rejected);
  if (rejected) {
    MessageBeep(0);
    return false;
  }
  int a = SelMin(st), b = SelMax(st);
  bool full = false;
  // The selected characters count as freed. Example: limit 10, text of 9 and a selection of 2 give
  // room = 10 - 7 = 3.
  long long room = (long long)st->limit - ((long long)st->text.size() - (b - a));
  if ((long long)ins.size() > room) {
    ins.resize(size_t(std::max(0LL, room)));
    // Cutting at room could leave a CR without its LF or a lead surrogate without its pair;
    // DropLast removes such a unit.
    if (!ins.empty() && (ins.back() == u'\r' || (ins.back() >= 0xD800 && ins.back() < 0xDC00))) DropLast(ins);
    full = true;
  }
  std::u16string before = st->text;
  int beforeAnchor = st->anchor, beforeCaret = st->caret;
  st->text.replace(size_t(a), size_t(b - a), ins);
  Relayout(hwnd, st);
  // Each pass drops one character (or pair) and lays out again until the text fits or nothing
  // inserted is left.
  while (!ins.empty() && !Fits(hwnd, st)) {
    // Take back characters from the end of what was inserted until it fits.
    size_t n = ins.size();
    DropLast(ins);
    st->text.erase(size_t(a) + ins.size(), n - ins.size());
    Relayout(hwnd, st);
    full = true;
  }
  if (full) {
    // When nothing could be inserted and no selection was to go, the old text is restored and only
    // EN_MAXTEXT is sent. With a selection, its deletion still counts as a change.
    if (ins.empty() && a == b) {
      st->text = before;
      st->anchor = beforeAnchor;
      st->caret = beforeCaret;
      Relayout(hwnd, st);
      NotifyParent(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  // Undo keeps the text from before the whole change, including any deleted selection.
  if (undoable) {
    st->canUndo = true;
    st->undoText = before;
    st->undoAnchor = beforeAnchor;
    st->undoCaret = beforeCaret;
  }
  st->anchor = st->caret = a + int(ins.size());
  st->modified = true;
  ScrollCaretIntoView(hwnd, st);
  // EN_MAXTEXT goes before EN_UPDATE and EN_CHANGE. If the parent destroyed the edit on it, the
  // rest is skipped, but the change has already been made.
  if (full && !Notify(hwnd, EN_MAXTEXT)) return true;
  Changed(hwnd);
  // EN_CHANGE is sent only if the edit survived EN_UPDATE.
  if (Notify(hwnd, EN_UPDATE)) Notify(hwnd, EN_CHANGE);
  return true;
}

// Only blanks, tabs and line-break characters separate words; punctuation belongs to words.
bool IsWordChar(char16_t c) {
  return !(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n');
}

// Steps back one character, treating CR LF and surrogate pairs as one. Example: in "ab\r\n",
// position 4 steps back to 2.
int PrevChar(const std::u16string& t, int pos) {
  if (pos <= 0) return 0;
  --pos;
  if (pos > 0 && t[size_t(pos)] == u'\n' && t[size_t(pos - 1)] == u'\r') --pos;
  else if (pos > 0 && t[size_t(pos)] >= 0xDC00 && t[size_t(pos)] < 0xE000) --pos;
  return pos;
}
int NextChar(const std::u16string& t, int pos) {
  int n = int(t.size());
  if (pos >= n) return n;
  if (t[size_t(pos)] == u'\r' && pos + 1 < n && t[size_t(pos + 1)] == u'\n') return pos + 2;
  if (t[size_t(pos)] >= 0xD800 && t[size_t(pos)] < 0xDC00 && pos + 1 < n) return pos + 2;
  return pos + 1;
}
// Skips the separators, then the word, landing at the word's start. Example: in "foo  bar", 8 goes
// to 5 and 5 goes to 0.
int PrevWord(const std::u16string& t, int pos) {
  while (pos > 0 && !IsWordChar(t[size_t(pos - 1)])) --pos;
  while (pos > 0 && IsWordChar(t[size_t(pos - 1)])) --pos;
  return pos;
}
// Skips the rest of the word, then the separators, landing at the next word's start.
int NextWord(const std::u16string& t, int pos) {
  int n = int(t.size());
  while (pos < n && IsWordChar(t[size_t(pos)])) ++pos;
  while (pos < n && !IsWordChar(t[size_t(pos)])) ++pos;
  return pos;
}

// Without extend, the selection collapses to the caret; with extend, the anchor stays.
void MoveCaret(HWND hwnd, EditState* st, int pos, bool extend) {
  pos = std::clamp(pos, 0, int(st->text.size()));
  st->caret = pos;
  if (!extend) st->anchor = pos;
  ScrollCaretIntoView(hwnd, st);
  Changed(hwnd);
}

// --- clipboard --------------------------------------------------------------

void PutClipboardText(HWND hwnd, const std::u16string& s) {
  // The clipboard is emptied first; if memory cannot be allocated, it is left empty.
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(char16_t));
  if (mem) {
    auto* p = static_cast<char16_t*>(GlobalLock(mem));
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = 0;
    GlobalUnlock(mem);
    // The clipboard owns the memory only when SetClipboardData succeeds; otherwise it is freed
    // here.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

// Reads only Unicode text. Returns false when there is none or the clipboard will not open, and
// Paste then does nothing.
bool GetClipboardText(HWND hwnd, std::u16string* out) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(hwnd)) return false;
  bool ok = false;
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  if (h) {
    auto* p = static_cast<const char16_t*>(GlobalLock(h));
    if (p) {
      *out = p;
      ok = true;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return ok;
}

void CopySelection(HWND hwnd, EditState* st) {
  if (st->passwordChar) return;  // passwords never leave the control
  int a = SelMin(st), b = SelMax(st);
  if (a == b) return;
  PutClipboardText(hwnd, st->text.substr(size_t(a), size_t(b - a)));
}

void Paste(HWND hwnd, EditState* st) {
  if (StyleOf(hwnd) & ES_READONLY) return;
  std::u16string s;
  if (!GetClipboardText(hwnd, &s)) return;
  // Pasting goes through ReplaceSelection as Source::Pasted, so a single line cuts at the first
  // break and the limit and fit checks apply.
  ReplaceSelection(hwnd, st, s, true, Source::Pasted);
}

// --- painting ---------------------------------------------------------------

void PaintEdit(HWND hwnd, EditState* st, HDC dc) {
  // Paints in a fixed order: the background from the parent's brush, the text lines, the selection
  // over them, then the caret.
  EnsureMeasure(st);
  DWORD style = StyleOf(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  bool roOrDisabled = (style & ES_READONLY) || !enabled;
  // Read-only and disabled edits ask the parent as a static does, so they take a static's colours.
  HBRUSH br = ControlColor(hwnd, dc, roOrDisabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read after ControlColor, so the text colour the parent set is the one used.
  COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, br);
  SelectObject(dc, ControlFont(st->font));
  RECT f = FormatRect(hwnd, st);
  // A multi-line edit is clipped to its formatting rectangle; a single line is clipped down to the
  // client bottom, since its rectangle is only one line high.
  IntersectClipRect(dc, f.left, f.top, f.right, Multi(hwnd) ? f.bottom : rc.bottom);
  std::u16string shown = Shown(hwnd, st);
  int a = SelMin(st), b = SelMax(st);
  // The selection shows only while focused, unless ES_NOHIDESEL is set.
  bool showSel = a != b && (st->focused || (style & ES_NOHIDESEL));
  SetBkMode(dc, TRANSPARENT);
  // One more than the visible lines, so a partly visible last line is drawn.
  int vis = VisibleLines(hwnd, st) + 1;
  for (int li = st->firstLine; li < int(st->lines.size()) && li < st->firstLine + vis; ++li) {
    const EditLine& l = st->lines[size_t(li)];
    POINT o = PosFromChar(hwnd, st, l.start);
    // Tabs are drawn as blanks; the layout measures them as the font does.
    std::u16string piece = shown.substr(size_t(l.start), size_t(l.length));
    // The replacement keeps one character per unit, so indices into piece match indices into the
    // text.
    for (auto& c : piece) if (c == u'\t') c = u' ';
    SetTextColor(dc, textColor);
    if (!piece.empty()) TextOutW(dc, o.x, o.y, piece.c_str(), int(piece.size()));
    if (showSel) {
      int s0 = std::max(a, l.start), s1 = std::min(b, l.start + l.length);
      // A selection that runs past this line across its break gets a 4-pixel mark after the line,
      // so selected empty lines show.
      bool selBreak = b > l.start + l.length && a <= l.start + l.length && l.breakLength > 0;
      if (s0 < s1 || selBreak) {
        int x0 = o.x + CharWidthSum(st, shown, l.start, s0);
        int x1 = o.x + CharWidthSum(st, shown, l.start, std::max(s0, s1));
        RECT hi{x0, o.y, x1 + (selBreak ? 4 : 0), o.y + st->lineHeight};
        FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The selected part is drawn again over the highlight in the highlight-text colour.
        if (s1 > s0) TextOutW(dc, x0, o.y, piece.c_str() + (s0 - l.start), s1 - s0);
      }
    }
  }
  // The caret is a 1-pixel bar drawn by the paint itself, only while the edit is focused and
  // enabled.
  if (st->focused && enabled) {
    POINT c = PosFromChar(hwnd, st, st->caret);
    RECT caret{c.x, c.y, c.x + 1, c.y + st->lineHeight};
    FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

// --- keyboard -----------------------------------------------------------------

void KeyDown(HWND hwnd, EditState* st, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const std::u16string& t = st->text;
  int line = LineOf(st, st->caret);
  switch (vk) {
    case VK_LEFT:
      // With a selection, plain Left or Right collapses it to its near end instead of moving.
      if (!shift && st->anchor != st->caret) MoveCaret(hwnd, st, SelMin(st), false);
      else MoveCaret(hwnd, st, ctrl ? PrevWord(t, st->caret) : PrevChar(t, st->caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && st->anchor != st->caret) MoveCaret(hwnd, st, SelMax(st), false);
      else MoveCaret(hwnd, st, ctrl ? NextWord(t, st->caret) : NextChar(t, st->caret), shift);
      break;
    case VK_HOME:
      // Home and End use the visual line, so in a wrapping edit they stop at the wrap; with Ctrl
      // they go to the start or end of the text.
      MoveCaret(hwnd, st, ctrl ? 0 : st->lines[size_t(line)].start, shift);
      break;
    case VK_END: {
      const EditLine& l = st->lines[size_t(line)];
      MoveCaret(hwnd, st, ctrl ? int(t.size()) : l.start + l.length, shift);
      break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // In a single line, Up and Down act like Left and Right, and the page keys do nothing.
      if (!Multi(hwnd)) {
        if (vk == VK_UP) MoveCaret(hwnd, st, PrevChar(t, st->caret), shift);
        if (vk == VK_DOWN) MoveCaret(hwnd, st, NextChar(t, st->caret), shift);
        break;
      }
      int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(hwnd, st) - 1);
      int target = line + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
      target = std::clamp(target, 0, int(st->lines.size()) - 1);
      POINT p = PosFromChar(hwnd, st, st->caret);
      // For page keys the view scrolls by the same count; ScrollCaretIntoView in MoveCaret then
      // corrects it if needed.
      if (vk == VK_PRIOR || vk == VK_NEXT) st->firstLine = std::max(0, st->firstLine + (target - line));
      const EditLine& tl = st->lines[size_t(target)];
      POINT base = PosFromChar(hwnd, st, tl.start);
      // Keeps the caret's x: the new position is the character nearest the old x on the target
      // line.
      int pos = CharFromPoint(hwnd, st, POINT{p.x, base.y});
      MoveCaret(hwnd, st, pos, shift);
      break;
    }
    case VK_DELETE:
      if (StyleOf(hwnd) & ES_READONLY) break;
      if (shift) {
        // Shift+Delete cuts.
        SendMessageW(hwnd, WM_CUT, 0, 0);
      } else if (st->anchor != st->caret) {
        ReplaceSelection(hwnd, st, u"", true, Source::Set);
      } else if (st->caret < int(t.size())) {
        // Selects the next character (a whole CR LF or pair) and deletes it through
        // ReplaceSelection, so undo and notifications apply.
        st->caret = NextChar(t, st->caret);
        ReplaceSelection(hwnd, st, u"", true, Source::Set);
      }
      break;
    case VK_INSERT:
      if (ctrl) SendMessageW(hwnd, WM_COPY, 0, 0);
      else if (shift) SendMessageW(hwnd, WM_PASTE, 0, 0);
      break;
    case VK_ESCAPE:
      // A multi-line edit of a dialog takes Escape itself: it closes the
      // dialog.
      if (Multi(hwnd) && st->dialogMode) PostMessageW(NotifyWindow(hwnd), WM_CLOSE, 0, 0);
      break;
    case VK_RETURN: {
      // Without ES_WANTRETURN, Enter in a dialog presses the default button.
      if (!Multi(hwnd) || !st->dialogMode || (StyleOf(hwnd) & ES_WANTRETURN) || ctrl) break;
      HWND dialog = NotifyWindow(hwnd);
      DWORD def = DWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
      // An answer without DC_HASDEFID means there is no default button to press.
      if (HIWORD(def) != DC_HASDEFID) break;
      HWND button = GetDlgItem(dialog, LOWORD(def));
      if (button && IsWindowEnabled(button))
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), LPARAM(button));
      break;
    }
    default:
      break;
  }
}

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as control characters and become messages, so their own
// read-only checks apply.
void Char(HWND hwnd, EditState* st, char16_t c) {
  bool ro = (StyleOf(hwnd) & ES_READONLY) != 0;
  switch (c) {
    case 0x01:  // Ctrl+A
      st->anchor = 0;
      st->caret = int(st->text.size());
      Changed(hwnd);
      return;
    case 0x03: SendMessageW(hwnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessageW(hwnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessageW(hwnd, WM_CUT, 0, 0); return;
    case 0x1A: SendMessageW(hwnd, WM_UNDO, 0, 0); return;
    case 0x08:  // Backspace
      if (ro) { MessageBeep(0); return; }
      if (st->anchor == st->caret) {
        if (st->caret == 0) return;
        // Selects the previous character (a whole CR LF or pair) so it is deleted as a selection.
        st->anchor = PrevChar(st->text, st->caret);
      }
      ReplaceSelection(hwnd, st, u"", true, Source::Set);
      return;
    case u'\r':
    case u'\n':
      if (!Multi(hwnd)) return;
      // In dialog mode without ES_WANTRETURN, Enter is left to KeyDown, which presses the default
      // button.
      if (st->dialogMode && !(StyleOf(hwnd) & ES_WANTRETURN)) return;
      if (ro) { MessageBeep(0); return; }
      ReplaceSelection(hwnd, st, u"\r\n", true, Source::Typed);
      return;
    case u'\t':
      // Tab is typed only into a multi-line edit.
      if (!Multi(hwnd)) return;
      break;
    default:
      // Any other control character is ignored.
      if (c < 0x20) return;
      break;
  }
  if (ro) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, st, std::u16string(1, c), true, Source::Typed);
}

// Clamps so the last page stays full. Example: with 20 lines and 5 visible, firstLine ranges from
// 0 to 15.
void ScrollLines(HWND hwnd, EditState* st, int delta) {
  int maxFirst = std::max(0, int(st->lines.size()) - VisibleLines(hwnd, st));
  int nf = std::clamp(st->firstLine + delta, 0, std::max(maxFirst, 0));
  if (nf != st->firstLine) {
    st->firstLine = nf;
    UpdateScrollBars(hwnd, st);
    Changed(hwnd);
  }
}

// The state is dropped before default processing, and any later message gets plain default
// handling in EditProc.
LRESULT OnNcDestroy(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  States().Drop(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Text given at WM_NCCREATE is laid out here.
LRESULT OnCreate(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Relayout(hwnd, st);
  return 0;
}

LRESULT OnSize(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Relayout(hwnd, st);
  ScrollCaretIntoView(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnStyleChanged(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Relayout(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnGetDlgCode(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A multi-line edit wants every key, Enter and Escape included; asked
  // from a dialog's loop (with the message), it answers those keys as a
  // dialog expects (see KeyDown).
  LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (Multi(hwnd)) r |= DLGC_WANTALLKEYS;
  // A nonzero lParam means a MSG came with the query, which the dialog loop sends; the flag then
  // stays set.
  if (lParam) st->dialogMode = true;
  return r;
}

LRESULT OnEraseBkgnd(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Nonzero stops the default erase; PaintEdit fills the whole client area itself.
  return 1;
}

LRESULT OnPaint(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The same handler serves WM_PRINTCLIENT, with wParam passed to PaintScope; nothing is drawn
  // when it yields no DC.
  PaintScope ps(hwnd, wParam);
  if (ps.dc()) PaintEdit(hwnd, st, ps.dc());
  return 0;
}

LRESULT OnSetFont(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = reinterpret_cast<HFONT>(wParam);
  // Dropping the measurer makes EnsureMeasure build one for the new font, so widths and line
  // height follow the font.
  st->measure.reset();
  Relayout(hwnd, st);
  // Repaints only when LOWORD(lParam) asks for a redraw.
  if (LOWORD(lParam)) Changed(hwnd);
  return 0;
}

LRESULT OnGetFont(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->font);
}

LRESULT OnSetText(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null lParam clears the text.
  std::u16string s = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
  s = Filter(hwnd, s, Source::Set, nullptr);
  // The default handler gets the filtered text too, so the window text agrees with st->text.
  DefWindowProcW(hwnd, msg, 0, LPARAM(s.c_str()));
  st->text = s;
  // Setting the text resets the selection, scrolling, modify flag and undo.
  st->anchor = st->caret = 0;
  st->firstLine = 0;
  st->xOffset = 0;
  st->modified = false;
  st->canUndo = false;
  Relayout(hwnd, st);
  Changed(hwnd);
  // Text set as a whole is news only from a single-line edit of its own.
  if (!Multi(hwnd) && !st->inCombo) {
    if (Notify(hwnd, EN_UPDATE)) Notify(hwnd, EN_CHANGE);
  }
  return TRUE;
}

LRESULT OnGetText(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // wParam is the buffer size in characters, terminator included. Example: wParam 4 and text
  // "hello" copies "hel" and returns 3.
  if (!lParam || wParam == 0) return 0;
  size_t n = std::min(st->text.size(), size_t(wParam) - 1);
  auto* out = reinterpret_cast<char16_t*>(lParam);
  std::copy(st->text.begin(), st->text.begin() + long(n), out);
  out[n] = 0;
  return LRESULT(n);
}

LRESULT OnGetTextLength(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->text.size());
}

LRESULT OnSetFocus(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->focused = true;
  Changed(hwnd);
  NotifyParent(hwnd, EN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->focused = false;
  // Losing focus ends any mouse selection.
  st->selecting = false;
  Changed(hwnd);
  NotifyParent(hwnd, EN_KILLFOCUS);
  return 0;
}

LRESULT OnEnable(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Changed(hwnd);
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  KeyDown(hwnd, st, wParam);
  return 0;
}

LRESULT OnChar(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Char(hwnd, st, char16_t(wParam));
  return 1;
}

LRESULT OnLButtonDown(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int pos = CharFromPoint(hwnd, st, pt);
  // A Shift-click extends from the existing anchor.
  MoveCaret(hwnd, st, pos, (wParam & MK_SHIFT) != 0);
  st->selecting = true;
  // Capture lets a drag selection continue outside the window; OnMouseMove extends it while
  // selecting is set.
  SetCapture(hwnd);
  return 0;
}

LRESULT OnLButtonDblClk(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int pos = CharFromPoint(hwnd, st, pt);
  int a = pos, b = pos;
  const std::u16string& t = st->text;
  while (a > 0 && IsWordChar(t[size_t(a - 1)])) --a;
  while (b < int(t.size()) && IsWordChar(t[size_t(b)])) ++b;
  st->anchor = a;
  st->caret = b;
  Changed(hwnd);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->selecting && GetCapture() == hwnd) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MoveCaret(hwnd, st, CharFromPoint(hwnd, st, pt), true);
  }
  return 0;
}

LRESULT OnLButtonUp(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->selecting) {
    st->selecting = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->selecting = false;
  return 0;
}

LRESULT OnMouseWheel(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each WHEEL_DELTA step scrolls three lines, and a positive (upward) delta scrolls back.
  // Example: a delta of 240 scrolls by -6.
  if (Multi(hwnd)) ScrollLines(hwnd, st, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
  return 0;
}

LRESULT OnVScroll(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int vis = VisibleLines(hwnd, st);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollLines(hwnd, st, -1); break;
    case SB_LINEDOWN: ScrollLines(hwnd, st, 1); break;
    case SB_PAGEUP: ScrollLines(hwnd, st, -vis); break;
    case SB_PAGEDOWN: ScrollLines(hwnd, st, vis); break;
    // SB_TOP scrolls back by firstLine; SB_BOTTOM passes the line count and lets ScrollLines
    // clamp.
    case SB_TOP: ScrollLines(hwnd, st, -st->firstLine); break;
    case SB_BOTTOM: ScrollLines(hwnd, st, int(st->lines.size())); break;
    case SB_THUMBTRACK:
    // The thumb position is the 16-bit high word, read as signed.
    case SB_THUMBPOSITION: ScrollLines(hwnd, st, int(short(HIWORD(wParam))) - st->firstLine); break;
    default: break;
  }
  return 0;
}

LRESULT OnHScroll(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT f = FormatRect(hwnd, st);
  int page = std::max<LONG>(1, f.right - f.left);
  int x = st->xOffset;
  switch (LOWORD(wParam)) {
    // A line step is one line height in pixels.
    case SB_LINELEFT: x -= st->lineHeight; break;
    case SB_LINERIGHT: x += st->lineHeight; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_LEFT: x = 0; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = int(short(HIWORD(wParam))); break;
    default: break;
  }
  // The offset never goes left of the text start.
  st->xOffset = std::max(0, x);
  UpdateScrollBars(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnCopy(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  CopySelection(hwnd, st);
  return 0;
}

LRESULT OnCut(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (StyleOf(hwnd) & ES_READONLY) return 0;
  CopySelection(hwnd, st);
  // A password edit copies nothing and therefore deletes nothing either.
  if (!st->passwordChar && st->anchor != st->caret) ReplaceSelection(hwnd, st, u"", true, Source::Set);
  return 0;
}

LRESULT OnClear(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!(StyleOf(hwnd) & ES_READONLY) && st->anchor != st->caret) ReplaceSelection(hwnd, st, u"", true, Source::Set);
  return 0;
}

LRESULT OnPaste(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Paste(hwnd, st);
  return 0;
}

LRESULT OnUndo(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Swaps the current and saved states, so a second undo brings back what the first undid; both
  // count as modifications.
  if (!st->canUndo) return FALSE;
  std::u16string t = st->undoText;
  int a = st->undoAnchor, c = st->undoCaret;
  SaveUndo(st);
  st->text = t;
  st->anchor = a;
  st->caret = c;
  st->modified = true;
  Relayout(hwnd, st);
  ScrollCaretIntoView(hwnd, st);
  Changed(hwnd);
  if (Notify(hwnd, EN_UPDATE)) Notify(hwnd, EN_CHANGE);
  return TRUE;
}

LRESULT OnCanUndo(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->canUndo;
}

LRESULT OnEmptyUndoBuffer(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->canUndo = false;
  return 0;
}

LRESULT OnGetSel(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(SelMin(st));
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(SelMax(st));
  // The return value packs positions capped at 16 bits; the full positions go through the
  // pointers. Example: a selection of 70000..70005 gives 0xFFFF in both words.
  return MAKELRESULT(WORD(std::min(SelMin(st), 0xFFFF)), WORD(std::min(SelMax(st), 0xFFFF)));
}

LRESULT OnSetSel(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int n = int(st->text.size());
  int a = int(INT_PTR(wParam)), b = int(lParam);
  // A start of -1 removes the selection.
  if (a == -1) {
    // Removes the selection; the caret stays.
    st->anchor = st->caret;
  } else {
    // Out-of-range values go to the text end. The anchor may lie after the caret, so the
    // selection's direction is kept. Example: (5, -1) on 10 characters gives anchor 5 and caret
    // 10.
    if (a < 0 || a > n) a = n;
    if (b < 0 || b > n) b = n;
    st->anchor = a;
    st->caret = b;
  }
  ScrollCaretIntoView(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnReplaceSel(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  ReplaceSelection(hwnd, st, std::u16string(reinterpret_cast<LPCWSTR>(lParam)), wParam != 0, Source::Set);
  return 0;
}

LRESULT OnGetModify(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->modified;
}

LRESULT OnSetModify(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->modified = wParam != 0;
  return 0;
}

LRESULT OnGetLineCount(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->lines.size());
}

LRESULT OnLineIndex(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int line = int(INT_PTR(wParam));
  // -1 means the caret's line; any other out-of-range line gives -1.
  if (line == -1) line = LineOf(st, st->caret);
  if (line < 0 || line >= int(st->lines.size())) return -1;
  return st->lines[size_t(line)].start;
}

LRESULT OnLineLength(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int pos = int(INT_PTR(wParam));
  if (pos == -1) {
    // The characters of the selected lines that are not selected.
    int la = LineOf(st, SelMin(st)), lb = LineOf(st, SelMax(st));
    const EditLine& A = st->lines[size_t(la)];
    const EditLine& B = st->lines[size_t(lb)];
    if (st->anchor == st->caret) return A.length;
    // Example: a line "abcdef" at 0 with the selection 2..4 gives 2 + (6 - 4) = 4.
    return (SelMin(st) - A.start) + (B.start + B.length - SelMax(st));
  }
  if (pos < 0 || pos > int(st->text.size())) return 0;
  return st->lines[size_t(LineOf(st, pos))].length;
}

LRESULT OnGetLine(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int line = Multi(hwnd) ? int(wParam) : 0;
  auto* buf = reinterpret_cast<char16_t*>(lParam);
  if (!buf || line < 0 || line >= int(st->lines.size())) return 0;
  WORD cap;
  // On entry, the first character slot of the buffer holds its capacity in characters; it is read
  // by memcpy.
  std::memcpy(&cap, buf, sizeof(cap));
  const EditLine& l = st->lines[size_t(line)];
  int n = std::min<int>(l.length, cap);
  std::copy(st->text.begin() + l.start, st->text.begin() + l.start + n, buf);
  // No terminator is written, as on the real platform.
  return n;
}

LRESULT OnLineFromChar(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int pos = int(INT_PTR(wParam));
  // -1 means the line of the selection start.
  if (pos == -1) return LineOf(st, SelMin(st));
  return LineOf(st, std::clamp(pos, 0, int(st->text.size())));
}

LRESULT OnGetFirstVisibleLine(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A scrolled single line answers with the index of its first visible character; an unscrolled
  // one answers 0.
  return Multi(hwnd) ? st->firstLine : (st->xOffset > 0 ? CharFromPoint(hwnd, st, POINT{FormatRect(hwnd, st).left, FormatRect(hwnd, st).top}) : 0);
}

LRESULT OnLineScroll(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Multi(hwnd)) return FALSE;
  ScrollLines(hwnd, st, int(lParam));
  if (wParam && !Wraps(hwnd)) {
    // The horizontal amount is wParam half line heights in pixels. Example: a line height of 16
    // and wParam 3 scroll by 24 pixels.
    st->xOffset = std::max(0, st->xOffset + int(INT_PTR(wParam)) * st->lineHeight / 2);
    UpdateScrollBars(hwnd, st);
    Changed(hwnd);
  }
  return TRUE;
}

LRESULT OnScroll(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Multi(hwnd)) return FALSE;
  if (wParam != SB_LINEUP && wParam != SB_LINEDOWN && wParam != SB_PAGEUP && wParam != SB_PAGEDOWN) return FALSE;
  int before = st->firstLine;
  // Goes through WM_VSCROLL so the same clamping applies; the state is looked up again afterwards,
  // because the edit may be gone.
  SendMessageW(hwnd, WM_VSCROLL, wParam, 0);
  st = States().Get(hwnd);
  if (!st || st->firstLine == before) return 0;
  // The low word is the number of lines actually scrolled.
  return MAKELRESULT(WORD(st->firstLine - before), TRUE);
}

LRESULT OnScrollCaret(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScrollCaretIntoView(hwnd, st);
  Changed(hwnd);
  return TRUE;
}

LRESULT OnLimitText(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // 0 asks for the most the kind of edit takes.
  UINT v = UINT(wParam);
  // Zero means the most this kind of edit takes.
  if (v == 0) v = Multi(hwnd) ? kMultiLineMax : kSingleLineMax;
  if (!Multi(hwnd)) v = std::min(v, kSingleLineMax);
  st->limit = v;
  return 0;
}

LRESULT OnGetLimitText(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->limit);
}

LRESULT OnSetPasswordChar(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Multi(hwnd)) return 0;
  st->passwordChar = char16_t(wParam);
  {
    LONG_PTR s = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // Keeps ES_PASSWORD in the style in step with the password character.
    SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (s | ES_PASSWORD) : (s & ~LONG_PTR(ES_PASSWORD)));
  }
  Relayout(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnGetPasswordChar(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->passwordChar;
}

LRESULT OnSetReadOnly(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LONG_PTR s = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~LONG_PTR(ES_READONLY)));
  Changed(hwnd);
  return TRUE;
}

LRESULT OnGetRect(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, st);
  return 0;
}

LRESULT OnSetRect(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    st->format = *reinterpret_cast<const RECT*>(lParam);
    st->formatSet = true;
  } else {
    st->formatSet = false;
  }
  Relayout(hwnd, st);
  // EM_SETRECTNP shares this handler but does not repaint.
  if (msg == EM_SETRECT) Changed(hwnd);
  return 0;
}

LRESULT OnSetMargins(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the sides named by the flags change, the left from LOWORD and the right from HIWORD.
  if (wParam & EC_LEFTMARGIN) st->leftMargin = LOWORD(lParam);
  if (wParam & EC_RIGHTMARGIN) st->rightMargin = HIWORD(lParam);
  Relayout(hwnd, st);
  Changed(hwnd);
  return 0;
}

LRESULT OnGetMargins(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MAKELRESULT(WORD(st->leftMargin), WORD(st->rightMargin));
}

LRESULT OnPosFromChar(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A multi-line edit answers for the end of its text too; a single
  // line only for its characters.
  int pos = int(wParam);
  // Example: a single-line "abc" answers for positions 0 to 2, a multi-line one for 0 to 3.
  int last = int(st->text.size()) - (Multi(hwnd) ? 0 : 1);
  if (pos < 0 || pos > last) return -1;
  POINT p = PosFromChar(hwnd, st, pos);
  // Each coordinate is truncated to 16 bits.
  return MAKELRESULT(WORD(short(p.x)), WORD(short(p.y)));
}

LRESULT OnCharFromPos(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int pos = CharFromPoint(hwnd, st, pt);
  // The low word is the character index and the high word its line, each truncated to 16 bits.
  return MAKELRESULT(WORD(pos), WORD(LineOf(st, pos)));
}

LRESULT OnSetTabStops(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->tabStops.assign(reinterpret_cast<const int*>(lParam), reinterpret_cast<const int*>(lParam) + wParam);
  return TRUE;
}

LRESULT OnFmtLines(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return wParam;
}

// The handler of each message the control answers itself.
const HandlerTable<EditState>& Handlers() {
  // Built once; messages not listed go to DefWindowProcW.
  static const HandlerTable<EditState> handlers{
      {WM_NCDESTROY, &OnNcDestroy},
      {WM_CREATE, &OnCreate},
      {WM_SIZE, &OnSize},
      {WM_STYLECHANGED, &OnStyleChanged},
      {WM_GETDLGCODE, &OnGetDlgCode},
      {WM_ERASEBKGND, &OnEraseBkgnd},
      {WM_PAINT, &OnPaint},
      {WM_PRINTCLIENT, &OnPaint},
      {WM_SETFONT, &OnSetFont},
      {WM_GETFONT, &OnGetFont},
      {WM_SETTEXT, &OnSetText},
      {WM_GETTEXT, &OnGetText},
      {WM_GETTEXTLENGTH, &OnGetTextLength},
      {WM_SETFOCUS, &OnSetFocus},
      {WM_KILLFOCUS, &OnKillFocus},
      {WM_ENABLE, &OnEnable},
      {WM_KEYDOWN, &OnKeyDown},
      {WM_CHAR, &OnChar},
      {WM_LBUTTONDOWN, &OnLButtonDown},
      {WM_LBUTTONDBLCLK, &OnLButtonDblClk},
      {WM_MOUSEMOVE, &OnMouseMove},
      {WM_LBUTTONUP, &OnLButtonUp},
      {WM_CAPTURECHANGED, &OnCaptureChanged},
      {WM_MOUSEWHEEL, &OnMouseWheel},
      {WM_VSCROLL, &OnVScroll},
      {WM_HSCROLL, &OnHScroll},
      {WM_COPY, &OnCopy},
      {WM_CUT, &OnCut},
      {WM_CLEAR, &OnClear},
      {WM_PASTE, &OnPaste},
      {WM_UNDO, &OnUndo},
      {EM_UNDO, &OnUndo},
      {EM_CANUNDO, &OnCanUndo},
      {EM_EMPTYUNDOBUFFER, &OnEmptyUndoBuffer},
      {EM_GETSEL, &OnGetSel},
      {EM_SETSEL, &OnSetSel},
      {EM_REPLACESEL, &OnReplaceSel},
      {EM_GETMODIFY, &OnGetModify},
      {EM_SETMODIFY, &OnSetModify},
      {EM_GETLINECOUNT, &OnGetLineCount},
      {EM_LINEINDEX, &OnLineIndex},
      {EM_LINELENGTH, &OnLineLength},
      {EM_GETLINE, &OnGetLine},
      {EM_LINEFROMCHAR, &OnLineFromChar},
      {EM_GETFIRSTVISIBLELINE, &OnGetFirstVisibleLine},
      {EM_LINESCROLL, &OnLineScroll},
      {EM_SCROLL, &OnScroll},
      {EM_SCROLLCARET, &OnScrollCaret},
      {EM_LIMITTEXT, &OnLimitText},
      {EM_GETLIMITTEXT, &OnGetLimitText},
      {EM_SETPASSWORDCHAR, &OnSetPasswordChar},
      {EM_GETPASSWORDCHAR, &OnGetPasswordChar},
      {EM_SETREADONLY, &OnSetReadOnly},
      {EM_GETRECT, &OnGetRect},
      {EM_SETRECT, &OnSetRect},
      {EM_SETRECTNP, &OnSetRect},
      {EM_SETMARGINS, &OnSetMargins},
      {EM_GETMARGINS, &OnGetMargins},
      {EM_POSFROMCHAR, &OnPosFromChar},
      {EM_CHARFROMPOS, &OnCharFromPos},
      {EM_SETTABSTOPS, &OnSetTabStops},
      {EM_FMTLINES, &OnFmtLines},
  };
  return handlers;
}

// The state is created at WM_NCCREATE from the create struct: ES_PASSWORD gives a '*' mask, a
// combo-box parent sets inCombo, and a string window name is filtered as set text, to be laid out
// at WM_CREATE. Messages without state get default handling.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState* st = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    st = States().Create(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    DWORD style = cs ? DWORD(cs->style) : 0;
    if (style & ES_PASSWORD) st->passwordChar = u'*';
    st->inCombo = cs && IsComboBox(cs->hwndParent);
    // IS_INTRESOURCE excludes a resource ordinal passed in place of text.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
      st->text = Filter(hwnd, std::u16string(cs->lpszName), Source::Set, nullptr);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (auto handler = Handlers().Find(msg)) return handler(hwnd, st, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterEditClass() {
  WNDCLASSW wc;
  // CS_DBLCLKS is what lets WM_LBUTTONDBLCLK reach OnLButtonDblClk.
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&EditProc);
  wc.lpszClassName = u"Edit";
  RegisterClassW(&wc);
}

}  // namespace ctl
