// The tree view: callback texts in both character sets, the relations
// between items, sorting, expansion, selection by mouse and keys, label
// editing and the choice of the notification set.
#include <cstring>
#include <map>

#include "cctest.h"
#include "platform/controls/controls.h"

using cctest::ControlTest;
using cctest::Event;

namespace {

// Texts the parent hands out for callback items, by the items' data.
const std::map<LPARAM, std::u16string> kTexts = {
    {1, u"第一课 问候"}, {2, u"第二课 数字"}, {3, u"第三课 颜色"}, {4, u"附录"}, {5, u"练习"},
};

// Fixture whose parent answers callback texts, child counts and label-edit endings through Answer;
// tests that install their own onNotify often keep this one and pass unhandled codes on to it.
class TreeTest : public ControlTest {
 protected:
  // Counts display-info requests in either set, so a test can see how often the tree asks for a
  // text.
  int dispInfoCalls = 0;
  std::vector<std::u16string> edited;  // texts of TVN_ENDLABELEDIT (empty marks a cancel)
  // Returned as the TVN_ENDLABELEDIT result: nonzero keeps the typed text and zero refuses it, as
  // the "refused" case of the editing test shows.
  bool acceptEdits = true;

  void SetUp() override {
    ControlTest::SetUp();
    // Installs Answer for every test; a test that replaces onNotify with a handler capturing its
    // own locals must put this back before those locals go away.
    onNotify = [this](NMHDR* h, LRESULT* r) { return Answer(h, r); };
  }

  // Returns true for the codes it handles, writing *r where the tree reads an answer, and false
  // for any other code.
  bool Answer(NMHDR* h, LRESULT* r) {
    switch (h->code) {
      case TVN_GETDISPINFOW: {
        auto* di = reinterpret_cast<NMTVDISPINFOW*>(h);
        ++dispInfoCalls;
        // Copies at most cchTextMax - 1 characters and always terminates: a 4-character buffer
        // gets the first 3 characters of a 6-character text. Data missing from kTexts gets "?".
        if (di->item.mask & TVIF_TEXT) {
          auto it = kTexts.find(di->item.lParam);
          std::u16string t = it == kTexts.end() ? u"?" : it->second;
          size_t n = std::min(t.size(), size_t(di->item.cchTextMax - 1));
          std::copy_n(t.data(), n, di->item.pszText);
          di->item.pszText[n] = 0;
        }
        // Only the item with data 4 reports a child, so only that item would show a button.
        if (di->item.mask & TVIF_CHILDREN) di->item.cChildren = di->item.lParam == 4;
        return true;
      }
      case TVN_GETDISPINFOA: {
        auto* di = reinterpret_cast<NMTVDISPINFOA*>(h);
        ++dispInfoCalls;
        if (di->item.mask & TVIF_TEXT) {
          auto it = kTexts.find(di->item.lParam);
          // The ANSI answer converts the same text to the ANSI code page and lets snprintf cut it
          // to the buffer and terminate it; unlike the wide answer, it fills only the text.
          std::string t = rtl::WideToAnsi(it == kTexts.end() ? u"?" : it->second);
          snprintf(di->item.pszText, size_t(di->item.cchTextMax), "%s", t.c_str());
        }
        return true;
      }
      case TVN_ENDLABELEDITW: {
        auto* di = reinterpret_cast<NMTVDISPINFOW*>(h);
        // A null pszText marks a cancelled edit and is recorded as an empty string.
        edited.push_back(di->item.pszText ? std::u16string(di->item.pszText) : std::u16string());
        *r = acceptEdits;
        return true;
      }
      case TVN_ENDLABELEDITA: {
        auto* di = reinterpret_cast<NMTVDISPINFOA*>(h);
        edited.push_back(di->item.pszText ? rtl::AnsiToWide(di->item.pszText) : std::u16string());
        *r = acceptEdits;
        return true;
      }
      default:
        return false;
    }
  }

  // The default style gives lines, buttons, root lines and label editing. EXPECT rather than
  // ASSERT reports a failed creation without stopping the caller.
  HWND Tree(DWORD style = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, int w = 200,
            int h = 160) {
    HWND tv = Child(WC_TREEVIEWW, style, 10, 10, w, h);
    EXPECT_NE(tv, nullptr);
    return tv;
  }
  // A null text makes the item a callback item whose label comes from the parent through
  // TVN_GETDISPINFO; the data is the key Answer looks up in kTexts.
  static HTREEITEM Add(HWND tv, HTREEITEM parent, const char16_t* text, LPARAM data = 0,
                       HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW ins;
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = text ? const_cast<LPWSTR>(text) : LPSTR_TEXTCALLBACKW;
    ins.item.lParam = data;
    return HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  }
  static std::u16string Text(HWND tv, HTREEITEM h) {
    char16_t buf[128] = {};
    TVITEMW it;
    it.mask = TVIF_TEXT;
    it.hItem = h;
    it.pszText = buf;
    it.cchTextMax = 128;
    if (!SendMessageW(tv, TVM_GETITEMW, 0, LPARAM(&it))) return u"<none>";
    return buf;
  }
  // With no item given, the relation starts from the tree itself, as for TVGN_ROOT, TVGN_CARET or
  // TVGN_FIRSTVISIBLE.
  static HTREEITEM Next(HWND tv, WPARAM rel, HTREEITEM h = nullptr) {
    return HTREEITEM(SendMessageW(tv, TVM_GETNEXTITEM, rel, LPARAM(h)));
  }
  // Walks TVGN_CHILD and then TVGN_NEXT, joining the labels with "|".
  static std::u16string Children(HWND tv, HTREEITEM parent) {
    std::u16string out;
    for (HTREEITEM c = Next(tv, TVGN_CHILD, parent); c; c = Next(tv, TVGN_NEXT, c)) {
      if (!out.empty()) out += u"|";
      out += Text(tv, c);
    }
    return out;
  }
  static RECT ItemRect(HWND tv, HTREEITEM h, bool textOnly = true) {
    RECT r{};
    // TVM_GETITEMRECT reads the item handle from the first bytes of the RECT it receives, so the
    // handle is copied there before the call; textOnly asks for the label's rectangle alone.
    std::memcpy(&r, &h, sizeof h);
    EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMRECT, textOnly, LPARAM(&r)));
    return r;
  }
};

}  // namespace

TEST_F(TreeTest, CallbackTextsInChineseComeFromTheParentInEitherSet) {
  // The same checks run once with a Unicode parent and once with an ANSI one; the tree's own
  // format must follow the parent's answer at creation.
  for (LRESULT format : {NFR_UNICODE, NFR_ANSI}) {
    notifyFormat = format;
    HWND tv = Tree();
    EXPECT_EQ(SendMessageW(tv, CCM_GETUNICODEFORMAT, 0, 0), format == NFR_UNICODE);
    HTREEITEM a = Add(tv, TVI_ROOT, nullptr, 1);
    HTREEITEM b = Add(tv, TVI_ROOT, nullptr, 2);
    // Reset after inserting, so only the two reads below are counted.
    dispInfoCalls = 0;
    EXPECT_EQ(Text(tv, a), u"第一课 问候");
    EXPECT_EQ(Text(tv, b), u"第二课 数字");
    EXPECT_EQ(dispInfoCalls, 2) << "the text is asked for each time it is needed";
    // The A form of TVM_GETITEM gives the text in the ANSI code page.
    char abuf[64];
    TVITEMA ia;
    ia.mask = TVIF_TEXT;
    ia.hItem = a;
    ia.pszText = abuf;
    ia.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMA, 0, LPARAM(&ia)));
    EXPECT_EQ(rtl::AnsiToWide(abuf), u"第一课 问候");
    // A short buffer gets a cut text, never a cut double-byte character.
    ia.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMA, 0, LPARAM(&ia)));
    EXPECT_EQ(rtl::AnsiToWide(abuf), u"第");
    // Painting asks for the texts of the rows it shows and draws them.
    dispInfoCalls = 0;
    cctest::Canvas canvas(200, 160, RGB(255, 0, 255));
    // Painting into an off-screen canvas must ask the parent for the visible labels again.
    SendMessageW(tv, WM_PAINT, WPARAM(canvas.dc()), 0);
    EXPECT_GE(dispInfoCalls, 2);
    RECT ra = ItemRect(tv, a);
    // A label wider than 40 pixels shows that the Chinese text was measured, not left empty.
    EXPECT_GT(ra.right - ra.left, 40) << "the label is as wide as its Chinese text";
    // Counts pixels inside the label that differ from the window background, that is, drawn text.
    EXPECT_GT(canvas.CountOther(ra, GetSysColor(COLOR_WINDOW)), 10) << "text pixels in the label";
    DestroyWindow(tv);
  }
}

TEST_F(TreeTest, TheNotificationSetFollowsTheParentAndCanBeChanged) {
  struct Case {
    LRESULT format;
    int setUnicode;  // -1: leave alone
    UINT want;
  } cases[] = {
      {NFR_UNICODE, -1, TVN_SELCHANGEDW},
      {NFR_ANSI, -1, TVN_SELCHANGEDA},
      {NFR_ANSI, 1, TVN_SELCHANGEDW},
      {NFR_UNICODE, 0, TVN_SELCHANGEDA},
  };
  // Each case makes a fresh tree, so the set is chosen at creation from the parent and then may be
  // overridden by CCM_SETUNICODEFORMAT.
  for (const Case& c : cases) {
    notifyFormat = c.format;
    HWND tv = Tree();
    if (c.setUnicode >= 0) SendMessageW(tv, CCM_SETUNICODEFORMAT, c.setUnicode, 0);
    HTREEITEM a = Add(tv, TVI_ROOT, u"a", 7);
    // Drops the events of creation and insertion so that Codes returns only what the selection
    // sends.
    TakeEvents();
    // Selection notifications carry the item's data in either set.
    LPARAM seen = 0;
    // The item's data, 7, must arrive in whichever structure the chosen set uses.
    onNotify = [&](NMHDR* h, LRESULT*) {
      if (h->code == TVN_SELCHANGEDW) seen = reinterpret_cast<NMTREEVIEWW*>(h)->itemNew.lParam;
      if (h->code == TVN_SELCHANGEDA) seen = reinterpret_cast<NMTREEVIEWA*>(h)->itemNew.lParam;
      return false;
    };
    ASSERT_TRUE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(a)));
    std::vector<UINT> codes = Codes();
    // The changing notice is sent first, in the same set as the changed notice.
    UINT changing = c.want == TVN_SELCHANGEDW ? TVN_SELCHANGINGW : TVN_SELCHANGINGA;
    EXPECT_EQ(codes, (std::vector<UINT>{changing, c.want}));
    EXPECT_EQ(seen, 7);
    DestroyWindow(tv);
  }
  // A parent that changes its mind is asked again with NF_REQUERY.
  notifyFormat = NFR_UNICODE;
  HWND tv = Tree();
  // The parent now answers ANSI; NF_REQUERY makes the tree ask again and adopt the new answer,
  // which CCM_GETUNICODEFORMAT then shows.
  notifyFormat = NFR_ANSI;
  EXPECT_EQ(SendMessageW(tv, WM_NOTIFYFORMAT, WPARAM(parent), NF_REQUERY), NFR_ANSI);
  EXPECT_EQ(SendMessageW(tv, CCM_GETUNICODEFORMAT, 0, 0), 0);
}

TEST_F(TreeTest, EveryRelationOfGetNextItem) {
  // The rows now visible are a, a1, a2, b and c, so c is the last visible row; selecting a2 must
  // scroll it into the two rows that fit.
  HWND tv = Tree(TVS_HASLINES, 200, 44);  // room for two rows
  HTREEITEM a = Add(tv, TVI_ROOT, u"a");
  HTREEITEM a1 = Add(tv, a, u"a1");
  HTREEITEM a2 = Add(tv, a, u"a2");
  HTREEITEM b = Add(tv, TVI_ROOT, u"b");
  HTREEITEM c = Add(tv, TVI_ROOT, u"c");
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, LPARAM(a));
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(a2));
  SendMessageW(tv, TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(b));
  // Read after the selection so that it reflects the scroll.
  HTREEITEM first = Next(tv, TVGN_FIRSTVISIBLE);
  struct Case {
    WPARAM rel;
    HTREEITEM from, want;
  } cases[] = {
      {TVGN_ROOT, nullptr, a},       {TVGN_CHILD, TVI_ROOT, a},  {TVGN_CHILD, a, a1},
      {TVGN_CHILD, a1, nullptr},     {TVGN_NEXT, a, b},          {TVGN_NEXT, c, nullptr},
      {TVGN_PREVIOUS, b, a},         {TVGN_PREVIOUS, a, nullptr}, {TVGN_PARENT, a2, a},
      {TVGN_PARENT, a, nullptr},     {TVGN_NEXTVISIBLE, a, a1},  {TVGN_NEXTVISIBLE, a2, b},
      {TVGN_PREVIOUSVISIBLE, b, a2}, {TVGN_PREVIOUSVISIBLE, a, nullptr}, {TVGN_CARET, nullptr, a2},
      {TVGN_DROPHILITE, nullptr, b}, {TVGN_LASTVISIBLE, nullptr, c},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Next(tv, k.rel, k.from), k.want) << "relation " << k.rel << " from " << rtl::WideToUtf8(Text(tv, k.from));
  EXPECT_NE(first, a) << "selecting a2 scrolled it into the two visible rows";
  EXPECT_EQ(SendMessageW(tv, TVM_GETVISIBLECOUNT, 0, 0), 2);
  // Collapsing hides a1 and a2 while a2 holds the caret.
  SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, LPARAM(a));
  EXPECT_EQ(Next(tv, TVGN_NEXTVISIBLE, a), b);
  EXPECT_EQ(Next(tv, TVGN_NEXTVISIBLE, a1), nullptr) << "a hidden item has no visible neighbour";
  EXPECT_EQ(Next(tv, TVGN_CARET), a) << "collapsing moved the caret out of the closed branch";
  // Collapsing hides items but keeps all five.
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 5);
  // Deleting a branch tells the parent about every item in it.
  TakeEvents();
  // a and its two children each produce one TVN_DELETEITEMW.
  EXPECT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, LPARAM(a)));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_DELETEITEMW}));
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Next(tv, TVGN_ROOT), b);
  EXPECT_FALSE(SendMessageW(tv, TVM_DELETEITEM, 0, LPARAM(a))) << "a deleted handle is refused";
  EXPECT_EQ(Text(tv, a1), u"<none>");
}

namespace {
// Larger data sorts first: for 5 and 4 it returns -1, so 5 comes before 4. Every call must also
// receive the caller's value 42.
int CALLBACK_ByDataDescending(LPARAM a, LPARAM b, LPARAM sortData) {
  EXPECT_EQ(sortData, 42);
  return a < b ? 1 : a > b ? -1 : 0;
}
}  // namespace

TEST_F(TreeTest, SortingByTextAndWithACallback) {
  HWND tv = Tree();
  HTREEITEM top = Add(tv, TVI_ROOT, u"课程");
  // Five callback children with data 2, 5, 1, 4, 3; their labels come from kTexts.
  for (LPARAM d : {2, 5, 1, 4, 3}) Add(tv, top, nullptr, d);
  TVSORTCB cb;
  cb.hParent = top;
  cb.lpfnCompare = CALLBACK_ByDataDescending;
  cb.lParam = 42;
  ASSERT_TRUE(SendMessageW(tv, TVM_SORTCHILDRENCB, 0, LPARAM(&cb)));
  // The data order 5, 4, 3, 2, 1, read back through callbacks.
  EXPECT_EQ(Children(tv, top), u"练习|附录|第三课 颜色|第二课 数字|第一课 问候");
  // By text: Latin letters without regard to case.
  HWND t2 = Tree();
  HTREEITEM words = Add(t2, TVI_ROOT, u"words");
  for (const char16_t* s : {u"delta", u"Alpha", u"charlie", u"Bravo"}) Add(t2, words, s);
  // Case is ignored for Latin letters, so "Alpha", "Bravo", "charlie" and "delta" fall in
  // alphabetical order whatever their capitals.
  ASSERT_TRUE(SendMessageW(t2, TVM_SORTCHILDREN, 0, LPARAM(words)));
  EXPECT_EQ(Children(t2, words), u"Alpha|Bravo|charlie|delta");
  // Inserting with TVI_SORT keeps the order.
  Add(t2, words, u"Beta", 0, TVI_SORT);
  Add(t2, words, u"aardvark", 0, TVI_SORT);
  EXPECT_EQ(Children(t2, words), u"aardvark|Alpha|Beta|Bravo|charlie|delta");
  // A handle value the tree never returned.
  cb.hParent = HTREEITEM(intptr_t(0x1234));
  EXPECT_FALSE(SendMessageW(tv, TVM_SORTCHILDRENCB, 0, LPARAM(&cb))) << "an unknown parent is refused";
}

TEST_F(TreeTest, MouseAndKeysSelectAndExpand) {
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, u"Lessons");
  HTREEITEM a1 = Add(tv, a, u"One");
  Add(tv, a, u"Two");
  HTREEITEM b = Add(tv, TVI_ROOT, u"Notes");
  TakeEvents();
  // A click on the button expands without selecting.
  RECT ra = ItemRect(tv, a);
  TVHITTESTINFO ht;
  // With buttons and root lines, 9 pixels left of the label's text rectangle falls on the expand
  // button, as the hit test confirms.
  ht.pt = POINT{ra.left - 9, (ra.top + ra.bottom) / 2};
  EXPECT_EQ(HTREEITEM(SendMessageW(tv, TVM_HITTEST, 0, LPARAM(&ht))), a);
  EXPECT_EQ(ht.flags, TVHT_ONITEMBUTTON);
  Click(tv, ht.pt.x, ht.pt.y);
  EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDED));
  EXPECT_EQ(Next(tv, TVGN_CARET), nullptr);
  // The click focuses the tree, asks about and then reports the expansion, and reports the click;
  // it sends no selection notice, since the caret stays empty.
  EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, NM_CLICK}));
  // A click on a label selects it.
  RECT r1 = ItemRect(tv, a1);
  Click(tv, r1.left + 3, (r1.top + r1.bottom) / 2);
  EXPECT_EQ(Next(tv, TVGN_CARET), a1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}));
  // Keys walk the visible rows and open and close branches.
  struct Case {
    UINT vk;
    HTREEITEM caret;
    bool aExpanded;
  } keys[] = {{VK_DOWN, nullptr, true}, {VK_DOWN, b, true},   {VK_UP, nullptr, true}, {VK_LEFT, a, true},
              {VK_LEFT, a, false},      {VK_DOWN, b, false},  {VK_HOME, a, false},    {VK_RIGHT, a, true},
              {VK_RIGHT, a1, true},     {VK_END, b, true}};
  HTREEITEM two = Next(tv, TVGN_NEXT, a1);
  for (const Case& k : keys) {
    Key(k.vk);
    // A null caret in a case stands for the item "Two", found after a was expanded. From a1: Down
    // goes to Two, then b; Up goes back to Two; Left moves to a, and a second Left collapses a;
    // Home goes to a; Right expands a, and a second Right moves to a1; End goes to b.
    HTREEITEM want = k.caret ? k.caret : two;
    EXPECT_EQ(Next(tv, TVGN_CARET), want) << "key " << k.vk;
    EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDED) != 0, k.aExpanded) << "key " << k.vk;
  }
  // The parent may refuse a selection.
  onNotify = [](NMHDR* h, LRESULT* r) {
    if (h->code != TVN_SELCHANGINGW) return false;
    *r = TRUE;
    return true;
  };
  // The handler answers TRUE to TVN_SELCHANGINGW, which refuses the change, so Home leaves the
  // caret on b.
  Key(VK_HOME);
  EXPECT_EQ(Next(tv, TVGN_CARET), b);
  // A right click is told to the parent.
  TakeEvents();
  RECT rb = ItemRect(tv, b);
  // The last argument picks the right button; NM_RCLICK must appear among the events it causes.
  Click(tv, rb.left + 3, (rb.top + rb.bottom) / 2, 1);
  std::vector<UINT> codes = Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), NM_RCLICK), codes.end());
}

// Items put in with redrawing off are measured when redrawing comes back:
// the horizontal range is then the same as had they come in with it on.
TEST_F(TreeTest, ItemsAddedWithRedrawOffAreMeasuredWhenItComesBack) {
  // Builds a tree with one expanded parent whose child label is wider than the tree, and returns
  // the horizontal scroll range's maximum and its page.
  auto range = [&](bool redrawOff) {
    HWND tv = Tree(TVS_HASLINES | TVS_HASBUTTONS, 200, 100);
    if (redrawOff) SendMessageW(tv, WM_SETREDRAW, FALSE, 0);
    HTREEITEM parent = Add(tv, TVI_ROOT, u"short");
    Add(tv, parent, u"a label much wider than the tree that shows it, 第一课 问候 and more");
    SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, LPARAM(parent));
    if (redrawOff) SendMessageW(tv, WM_SETREDRAW, TRUE, 0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    EXPECT_TRUE(GetScrollInfo(tv, SB_HORZ, &si));
    DestroyWindow(tv);
    return std::pair<int, UINT>(si.nMax, si.nPage);
  };
  const auto drawn = range(false);
  // nMax + 1 above the page means the content is wider than the view.
  EXPECT_GT(drawn.first + 1, int(drawn.second)) << "the long label reaches past the tree";
  // With redrawing off while items came in, the range once redrawing returns must equal the one
  // built with redrawing on.
  EXPECT_EQ(range(true), drawn);
}

TEST_F(TreeTest, EnsureVisibleExpandsAndScrolls) {
  HWND tv = Tree(TVS_HASLINES | TVS_HASBUTTONS, 200, 60);
  std::vector<HTREEITEM> items;
  // Twenty rows in a 60-pixel tree overflow the view, so reaching a late row needs a scroll.
  for (int i = 0; i < 20; ++i) items.push_back(Add(tv, TVI_ROOT, u"row"));
  HTREEITEM deep = Add(tv, items[15], u"deep");
  RECT r;
  // Same handle-in-RECT convention as ItemRect, but here the call must fail because items[15] is
  // still collapsed.
  std::memcpy(&r, &deep, sizeof deep);
  EXPECT_FALSE(SendMessageW(tv, TVM_GETITEMRECT, TRUE, LPARAM(&r))) << "a hidden item has no rectangle";
  // Must expand items[15] and scroll until deep lies inside the client area.
  EXPECT_TRUE(SendMessageW(tv, TVM_ENSUREVISIBLE, 0, LPARAM(deep)));
  EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(items[15]), TVIS_EXPANDED));
  RECT d = ItemRect(tv, deep);
  RECT client;
  GetClientRect(tv, &client);
  EXPECT_GE(d.top, 0);
  EXPECT_LE(d.bottom, client.bottom);
  EXPECT_NE(Next(tv, TVGN_FIRSTVISIBLE), items[0]);
  EXPECT_GT(d.left, ItemRect(tv, items[15]).left) << "a child is indented";
}

TEST_F(TreeTest, LabelEditingAcceptsAndCancels) {
  WNDCLASSW probe;
  // Label editing needs the Edit window class, so the test is skipped when that class is not
  // registered.
  if (!GetClassInfoW(nullptr, u"Edit", &probe)) GTEST_SKIP() << "no edit control in this build";
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, u"旧名");
  HTREEITEM cb = Add(tv, TVI_ROOT, nullptr, 5);
  struct Case {
    const char* how;  // "enter", "escape", "focus", "refused"
    std::u16string typed;
    std::u16string wantText;
    std::u16string wantNotified;  // empty: a cancel
  } cases[] = {
      {"enter", u"新名", u"新名", u"新名"},
      {"escape", u"丢弃", u"新名", u""},
      {"focus", u"焦点", u"焦点", u"焦点"},
      {"refused", u"拒绝", u"焦点", u"拒绝"},
  };
  // Escape keeps the earlier "新名" and reports an empty text; a refusal reports the typed "拒绝"
  // while the label stays "焦点" from the case before.
  for (const Case& c : cases) {
    edited.clear();
    // Only the refused case answers zero to the end of the edit.
    acceptEdits = std::string(c.how) != "refused";
    HWND edit = HWND(SendMessageW(tv, TVM_EDITLABELW, 0, LPARAM(a)));
    ASSERT_NE(edit, nullptr) << c.how;
    EXPECT_EQ(HWND(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    SetWindowTextW(edit, c.typed.c_str());
    if (std::string(c.how) == "escape")
      Key(VK_ESCAPE);
    else if (std::string(c.how) == "focus")
      SetFocus(tv);
    else
      Key(VK_RETURN);
    // Every way of ending must destroy the edit window and clear TVM_GETEDITCONTROL.
    EXPECT_FALSE(IsWindow(edit)) << c.how;
    EXPECT_EQ(HWND(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0)), nullptr);
    ASSERT_EQ(edited.size(), 1u) << c.how;
    EXPECT_EQ(edited[0], c.wantNotified) << c.how;
    EXPECT_EQ(Text(tv, a), c.wantText) << c.how;
  }
  // A callback item's new text goes back to the parent.
  acceptEdits = true;
  std::u16string told;
  // Keeps the fixture's handler so the wrappers below can add one check and pass everything else
  // on.
  auto answer = onNotify;
  onNotify = [&](NMHDR* h, LRESULT* r) {
    // TVN_SETDISPINFOW is how a callback item's accepted edit reaches the parent, since the tree
    // holds no text for it.
    if (h->code == TVN_SETDISPINFOW) told = reinterpret_cast<NMTVDISPINFOW*>(h)->item.pszText;
    return answer(h, r);
  };
  HWND edit = HWND(SendMessageW(tv, TVM_EDITLABELW, 0, LPARAM(cb)));
  ASSERT_NE(edit, nullptr);
  char16_t buf[32];
  GetWindowTextW(edit, buf, 32);
  // Data 5 maps to "练习" in kTexts.
  EXPECT_EQ(std::u16string(buf), u"练习") << "editing starts from the callback text";
  SetWindowTextW(edit, u"作业");
  Key(VK_RETURN);
  EXPECT_EQ(told, u"作业");
  // The parent may refuse to start an edit.
  onNotify = [&](NMHDR* h, LRESULT* r) {
    if (h->code != TVN_BEGINLABELEDITW) return answer(h, r);
    *r = TRUE;
    return true;
  };
  // Answering TRUE to TVN_BEGINLABELEDITW refuses the edit, so TVM_EDITLABELW returns no edit
  // window.
  EXPECT_EQ(SendMessageW(tv, TVM_EDITLABELW, 0, LPARAM(a)), 0);
  // In the ANSI set the edit arrives as ANSI text.
  onNotify = answer;
  // In the ANSI set the end of the edit arrives as TVN_ENDLABELEDITA, and Answer converts its text
  // back for the comparison.
  SendMessageW(tv, CCM_SETUNICODEFORMAT, FALSE, 0);
  edited.clear();
  edit = HWND(SendMessageW(tv, TVM_EDITLABELA, 0, LPARAM(a)));
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, u"安思");
  Key(VK_RETURN);
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], u"安思");
  EXPECT_EQ(Text(tv, a), u"安思");
}

TEST_F(TreeTest, TheParentMayChangeTheTreeWhileItIsTold) {
  HWND tv = Tree();
  // Children added only when a branch first opens.
  TVINSERTSTRUCTW ins;
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  ins.item.pszText = const_cast<LPWSTR>(u"lazy");
  ins.item.cChildren = 1;
  // cChildren 1 makes the item show a button even though it has no children yet.
  HTREEITEM lazy = HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  HTREEITEM victim = Add(tv, TVI_ROOT, u"victim");
  int loads = 0;
  auto answer = onNotify;
  onNotify = [&](NMHDR* h, LRESULT* r) {
    if (h->code == TVN_ITEMEXPANDINGW) {
      auto* nm = reinterpret_cast<NMTREEVIEWW*>(h);
      // Children are loaded only when an expansion finds none, so later expansions skip the load.
      if (nm->action == TVE_EXPAND && !Next(tv, TVGN_CHILD, nm->itemNew.hItem)) {
        ++loads;
        Add(tv, nm->itemNew.hItem, u"loaded 1");
        Add(tv, nm->itemNew.hItem, u"loaded 2");
      }
      return true;
    }
    // Deleting the item from inside its own TVN_SELCHANGINGW; the tree must notice the item is
    // gone before selecting it.
    if (h->code == TVN_SELCHANGINGW && reinterpret_cast<NMTREEVIEWW*>(h)->itemNew.hItem == victim) {
      SendMessageW(tv, TVM_DELETEITEM, 0, LPARAM(victim));
      return true;
    }
    return answer(h, r);
  };
  RECT r = ItemRect(tv, lazy);
  Click(tv, r.left - 9, (r.top + r.bottom) / 2);  // the button of an item that has no children yet
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Children(tv, lazy), u"loaded 1|loaded 2");
  EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(lazy), TVIS_EXPANDED));
  // Selecting an item the parent deletes on the way fails safely.
  EXPECT_FALSE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(victim)));
  // Three items remain: lazy and its two loaded children.
  EXPECT_EQ(Next(tv, TVGN_CARET), nullptr);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 3);
  onNotify = answer;  // the handler above refers to this test's locals
}

TEST_F(TreeTest, TypingSelectsByLabelPrefix) {
  HWND tv = Tree();
  HTREEITEM items[4];
  // Two labels start with b in different cases, and one label is Chinese.
  const char16_t* names[] = {u"Apple", u"banana", u"Berry", u"词汇"};
  for (int i = 0; i < 4; ++i) items[i] = Add(tv, TVI_ROOT, names[i]);
  SetFocus(tv);
  struct Case {
    std::u16string typed;
    int pauseMs;
    int want;
  } cases[] = {
      {u"b", 0, 1},      // first match after the (empty) caret
      {u"b", 1500, 2},   // the same letter again moves on to the next match
      {u"a", 1500, 0},   // wraps around
      {u"be", 1500, 2},  // a longer prefix narrows the match, case aside
      {u"词", 1500, 3},
  };
  // The pause before each case decides whether typing continues the search before it. Traced: "b"
  // picks banana, "b" again picks Berry, "a" wraps round to Apple, and "be" picks Berry.
  for (const Case& c : cases) {
    clock.Advance(c.pauseMs);
    for (char16_t ch : c.typed) SendMessageW(tv, WM_CHAR, ch, 0);
    EXPECT_EQ(Next(tv, TVGN_CARET), items[c.want]) << rtl::WideToUtf8(c.typed);
  }
}

// A parent that colours items writes the tree's own custom-draw structure
// (text and background colours past the plain header); the tree draws with
// those colours, with the font the parent selects when it answers
// CDRF_NEWFONT, and runs the item stages the parent's answers ask for.
TEST_F(TreeTest, CustomDrawColoursFontsAndItemStagesComeFromTheParent) {
  HWND tv = Tree(TVS_HASLINES | TVS_LINESATROOT);
  HTREEITEM a = Add(tv, TVI_ROOT, u"WWWW", 1);
  HTREEITEM b = Add(tv, TVI_ROOT, u"WWWW", 2);
  HTREEITEM c = Add(tv, TVI_ROOT, u"WWWW", 3);
  // A 40-pixel bold font, large enough that its text reaches past the label width measured with
  // the tree's own font.
  HFONT big = CreateFontW(40, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
  std::vector<std::pair<DWORD, LPARAM>> stages;
  std::vector<int> levels;
  // Records each stage with its item data. It asks for item stages, colours item 2 and asks for
  // its post-paint, and switches item 3 to the big font.
  onNotify = [&](NMHDR* h, LRESULT* r) {
    if (h->code != NM_CUSTOMDRAW || h->hwndFrom != tv) return false;
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
    stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.lItemlParam);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      *r = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      levels.push_back(cd->iLevel);
      if (cd->nmcd.lItemlParam == 2) {
        cd->clrText = RGB(255, 0, 0);
        cd->clrTextBk = RGB(0, 0, 255);
        *r = CDRF_NOTIFYPOSTPAINT;
      } else if (cd->nmcd.lItemlParam == 3) {
        SelectObject(cd->nmcd.hdc, big);
        *r = CDRF_NEWFONT;
      } else {
        // A font selected without CDRF_NEWFONT is not used.
        SelectObject(cd->nmcd.hdc, big);
        *r = CDRF_DODEFAULT;
      }
    }
    return true;
  };
  cctest::Canvas canvas(200, 160, RGB(255, 0, 255));
  SendMessageW(tv, WM_PRINTCLIENT, WPARAM(canvas.dc()), PRF_CLIENT);
  using S = std::pair<DWORD, LPARAM>;
  // Only item 2 has a post-paint stage, because only its answer asked for one.
  EXPECT_EQ(stages, (std::vector<S>{{CDDS_PREPAINT, 0},
                                    {CDDS_ITEMPREPAINT, 1},
                                    {CDDS_ITEMPREPAINT, 2},
                                    {CDDS_ITEMPOSTPAINT, 2},
                                    {CDDS_ITEMPREPAINT, 3}}));
  // All three items are at the top level, so iLevel is 0 for each.
  EXPECT_EQ(levels, (std::vector<int>{0, 0, 0}));

  // Counts canvas pixels inside rc that equal col.
  auto count = [&](const RECT& rc, COLORREF col) {
    int n = 0;
    for (LONG y = rc.top; y < rc.bottom; ++y)
      for (LONG x = rc.left; x < rc.right; ++x) n += canvas.At(int(x), int(y)) == col;
    return n;
  };
  RECT ra = ItemRect(tv, a), rb = ItemRect(tv, b), rc = ItemRect(tv, c);
  EXPECT_EQ(count(ra, RGB(0, 0, 255)), 0);
  // More than half of item 2's label area must be the blue background it was given.
  EXPECT_GT(count(rb, RGB(0, 0, 255)), (rb.right - rb.left) * (rb.bottom - rb.top) / 2) << "background";
  EXPECT_GT(count(rb, RGB(255, 0, 0)), 0) << "text";
  // The big font's text reaches far past where the tree's own font ends.
  RECT wide{ra.right + 4, 0, 200, 160};
  RECT rowA{wide.left, ra.top, wide.right, ra.bottom}, rowC{wide.left, rc.top, wide.right, rc.bottom};
  // Row a selected the big font without CDRF_NEWFONT, so no text appears past its label, while row
  // c's big text spills into the region.
  EXPECT_EQ(count(rowA, GetSysColor(COLOR_WINDOWTEXT)), 0) << "a font without CDRF_NEWFONT";
  EXPECT_GT(count(rowC, GetSysColor(COLOR_WINDOWTEXT)), 0) << "CDRF_NEWFONT";
  DestroyWindow(tv);
  DeleteObject(big);
}

// Item heights: -1 goes back to the natural height, 0 counts as 1, and a
// height is made even (down) unless the tree has TVS_NONEVENHEIGHT; each
// message answers the height before.
TEST_F(TreeTest, ItemHeightsAreEvenUnlessTheStyleAllowsOdd) {
  HWND tv = Tree();
  const LRESULT natural = SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0);
  EXPECT_EQ(natural % 2, 0) << "the natural height is even";
  // Fonts whose height makes an odd row: even without TVS_NONEVENHEIGHT.
  bool oddSeen = false;
  // For font heights 12 to 24, the even tree must report the odd tree's height rounded down to
  // even: 17 becomes 16.
  for (int fh = 12; fh <= 24; ++fh) {
    HFONT f = CreateFontW(fh, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
    HWND odd = Tree(TVS_HASLINES | TVS_NONEVENHEIGHT), even = Tree(TVS_HASLINES);
    SendMessageW(odd, WM_SETFONT, WPARAM(f), FALSE);
    SendMessageW(even, WM_SETFONT, WPARAM(f), FALSE);
    LRESULT o = SendMessageW(odd, TVM_GETITEMHEIGHT, 0, 0), e = SendMessageW(even, TVM_GETITEMHEIGHT, 0, 0);
    oddSeen |= o % 2 == 1;
    EXPECT_EQ(e, o & ~LRESULT(1)) << fh;
    DestroyWindow(odd);
    DestroyWindow(even);
    DeleteObject(f);
  }
  EXPECT_TRUE(oddSeen) << "some font gives an odd natural height";
  struct Step {
    bool nonEven;
    WPARAM set;
    LRESULT before, after;
  } steps[] = {
      {false, WPARAM(-1), natural, natural}, {false, WPARAM(2 * natural), natural, 2 * natural},
      {false, 9, 2 * natural, 8},            {false, 3, 8, 2},
      {false, 0, 2, 1},                      {false, 1, 1, 1},
      {true, 3, 1, 3},                       {true, 10, 3, 10},
      {true, 7, 10, 7},                      {false, WPARAM(-1), 7, natural},
  };
  // Each set returns the height before it, which is the previous step's result. Without the style,
  // 9 becomes 8 and 3 becomes 2, 0 counts as 1, and 1 stays 1. With the style, 3 and 7 are kept,
  // and -1 restores the natural height.
  for (const Step& s : steps) {
    LONG_PTR style = GetWindowLongPtrW(tv, GWL_STYLE);
    // The style is changed directly on the window before each step.
    SetWindowLongPtrW(tv, GWL_STYLE, s.nonEven ? style | TVS_NONEVENHEIGHT : style & ~LONG_PTR(TVS_NONEVENHEIGHT));
    EXPECT_EQ(SendMessageW(tv, TVM_SETITEMHEIGHT, s.set, 0), s.before) << int(s.set);
    EXPECT_EQ(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0), s.after) << int(s.set);
  }
}

// TVM_SORTCHILDREN sorts an item's children, all levels below it only when
// asked; NULL and TVI_ROOT sort nothing; FALSE when there is nothing to sort.
TEST_F(TreeTest, SortChildrenSortsOneLevelUnlessAskedToRecurse) {
  HWND empty = Tree();
  // An empty tree answers FALSE for both a null parent and TVI_ROOT.
  EXPECT_FALSE(SendMessageW(empty, TVM_SORTCHILDREN, 0, 0));
  EXPECT_FALSE(SendMessageW(empty, TVM_SORTCHILDREN, 0, LPARAM(TVI_ROOT)));
  struct Case {
    WPARAM recurse;
    HTREEITEM* parent;
    LRESULT answer;
    const char16_t *top, *inner, *deep;
  };
  // The handles are filled in afresh for each tree inside the loop; the cases hold pointers to
  // them so that each case sees the current tree's items.
  HTREEITEM root = TVI_ROOT, none = nullptr, top = nullptr, inner = nullptr, lone = nullptr, single = nullptr;
  const Case cases[] = {
      {FALSE, &top, TRUE, u"c|a|b", u"a|b|c", u"z|y"},
      {TRUE, &top, TRUE, u"c|a|b", u"a|b|c", u"y|z"},
      {FALSE, &root, TRUE, u"c|a|b", u"b|c|a", u"z|y"},
      {TRUE, &none, TRUE, u"c|a|b", u"b|c|a", u"z|y"},
      {FALSE, &lone, FALSE, u"c|a|b", u"b|c|a", u"z|y"},
      {FALSE, &single, FALSE, u"c|a|b", u"b|c|a", u"z|y"},
  };
  for (const Case& c : cases) {
    HWND tv = Tree();
    for (const char16_t* t : {u"c", u"a", u"b"}) Add(tv, TVI_ROOT, t);
    top = Next(tv, TVGN_ROOT);
    for (const char16_t* t : {u"b", u"c", u"a"}) Add(tv, top, t);
    inner = Next(tv, TVGN_CHILD, top);
    for (const char16_t* t : {u"z", u"y"}) Add(tv, inner, t);
    single = Next(tv, TVGN_NEXT, top);
    lone = Add(tv, single, u"only");
    // top is the root item "c" and inner is its first child "b". single is the root item "a", with
    // one child, and lone is that child, with none. Recursing from top also sorts z, y into y, z.
    // Root and null answer TRUE yet change nothing, and single and lone answer FALSE.
    EXPECT_EQ(SendMessageW(tv, TVM_SORTCHILDREN, c.recurse, LPARAM(*c.parent)), c.answer);
    EXPECT_EQ(Children(tv, TVI_ROOT), c.top);
    EXPECT_EQ(Children(tv, top), c.inner);
    EXPECT_EQ(Children(tv, inner), c.deep);
    DestroyWindow(tv);
  }
}

// The expansion notifications carry the item's images; the item counts as
// expanded once only after TVN_ITEMEXPANDED was sent.
TEST_F(TreeTest, ExpansionNotificationsCarryImagesAndExpandedOnceComesAfter) {
  HWND tv = Tree();
  TVINSERTSTRUCTW ins;
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  // Image 3 and selected image 4, which both notices must carry.
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<LPWSTR>(u"Lessons");
  ins.item.iImage = 3;
  ins.item.iSelectedImage = 4;
  HTREEITEM a = HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  Add(tv, a, u"One");
  struct Seen {
    UINT code, mask, state;
    int image, selImage;
  };
  std::vector<Seen> seen;
  onNotify = [&](NMHDR* h, LRESULT*) {
    if (h->code != TVN_ITEMEXPANDINGW && h->code != TVN_ITEMEXPANDEDW) return false;
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(h);
    seen.push_back({h->code, nm->itemNew.mask, nm->itemNew.state, nm->itemNew.iImage, nm->itemNew.iSelectedImage});
    return false;
  };
  SetFocus(tv);
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(a));
  // Right on the selected, collapsed item expands it, sending the expanding and then the expanded
  // notice.
  Key(VK_RIGHT);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE), TVIF_IMAGE | TVIF_SELECTEDIMAGE) << s.code;
    EXPECT_EQ(s.image, 3);
    EXPECT_EQ(s.selImage, 4);
    EXPECT_EQ(s.state & TVIS_EXPANDEDONCE, 0u) << "not yet expanded once while told, " << s.code;
  }
  // The expanded notice already shows TVIS_EXPANDED, although TVIS_EXPANDEDONCE appears only
  // afterwards.
  EXPECT_EQ(seen[1].state & TVIS_EXPANDED, UINT(TVIS_EXPANDED));
  EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDEDONCE), TVIS_EXPANDEDONCE);
}

// The label editor takes at most 259 characters and ends, keeping its text,
// when it tells the tree it lost the focus.
TEST_F(TreeTest, LabelEditorIsLimitedAndEndsOnItsFocusLossNotice) {
  WNDCLASSW probe;
  if (!GetClassInfoW(nullptr, u"Edit", &probe)) GTEST_SKIP() << "no edit control in this build";
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, u"old");
  HWND edit = HWND(SendMessageW(tv, TVM_EDITLABELW, 0, LPARAM(a)));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(SendMessageW(edit, 0x00D5 /* EM_GETLIMITTEXT */, 0, 0), 259);
  SetWindowTextW(edit, u"new");
  // Sends the edit's focus-loss notice as a WM_COMMAND from the edit, without moving the focus;
  // the tree must end the edit and keep "new".
  SendMessageW(tv, WM_COMMAND, MAKEWPARAM(0, 0x0200 /* EN_KILLFOCUS */), LPARAM(edit));
  EXPECT_EQ(HWND(SendMessageW(tv, TVM_GETEDITCONTROL, 0, 0)), nullptr);
  EXPECT_EQ(Text(tv, a), u"new");
  EXPECT_EQ(edited, (std::vector<std::u16string>{u"new"}));
}

// Check boxes: a state image list of the tree's own, every item on state
// image 1 (unchecked), a click on the box and the space key toggle 1 and 2.
TEST_F(TreeTest, CheckBoxesStartUncheckedAndToggleByClickAndSpace) {
  auto stateImage = [](HWND tv, HTREEITEM h) {
    // The state image index sits from bit 12 upward in the item state: 4 << 12 reads back as 4.
    return UINT(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(h), TVIS_STATEIMAGEMASK)) >> 12;
  };
  // Turned on later: the list at once, every item unchecked.
  HWND later = Tree(TVS_HASLINES);
  HTREEITEM root = Add(later, TVI_ROOT, u"root");
  HTREEITEM child = Add(later, root, u"child");
  TVITEMW it;
  it.mask = TVIF_STATE;
  it.hItem = child;
  // The child gets state image 4 before check boxes are on; turning the style on must reset it to
  // 1.
  it.state = 4 << 12;
  it.stateMask = TVIS_STATEIMAGEMASK;
  ASSERT_TRUE(SendMessageW(later, TVM_SETITEMW, 0, LPARAM(&it)));
  EXPECT_EQ(SendMessageW(later, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  // The style is changed after creation, and the state list must exist as soon as it is.
  SetWindowLongPtrW(later, GWL_STYLE, GetWindowLongPtrW(later, GWL_STYLE) | TVS_CHECKBOXES);
  EXPECT_NE(SendMessageW(later, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  EXPECT_EQ(stateImage(later, root), 1u);
  EXPECT_EQ(stateImage(later, child), 1u);
  DestroyWindow(later);

  // Made with the style: items unchecked from the start, the list once it shows.
  HWND tv = Tree(TVS_HASLINES | TVS_CHECKBOXES);
  HTREEITEM a = Add(tv, TVI_ROOT, u"Alpha");
  HTREEITEM b = Add(tv, TVI_ROOT, u"Beta");
  EXPECT_EQ(stateImage(tv, a), 1u);
  // For a tree made with the style, painting brings the state list into being.
  UpdateWindow(tv);
  Pump();
  ASSERT_NE(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  RECT ra = ItemRect(tv, a);
  TVHITTESTINFO ht;
  // Without buttons, 8 pixels left of the label falls on the state icon, as the hit test confirms.
  ht.pt = POINT{ra.left - 8, (ra.top + ra.bottom) / 2};
  EXPECT_EQ(HTREEITEM(SendMessageW(tv, TVM_HITTEST, 0, LPARAM(&ht))), a);
  EXPECT_EQ(ht.flags, TVHT_ONITEMSTATEICON);
  Click(tv, ht.pt.x, ht.pt.y);
  EXPECT_EQ(stateImage(tv, a), 2u);
  EXPECT_EQ(Next(tv, TVGN_CARET), nullptr) << "a click on the box selects nothing";
  Click(tv, ht.pt.x, ht.pt.y);
  EXPECT_EQ(stateImage(tv, a), 1u);
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(b));
  SetFocus(tv);
  Key(VK_SPACE);
  EXPECT_EQ(stateImage(tv, b), 2u);
  // Space toggles the check box and must not start a search by label.
  EXPECT_EQ(Next(tv, TVGN_CARET), b) << "the space does not search";
}

// TVS_SINGLEEXPAND: a click on an item tells the parent (TVN_SINGLEEXPAND),
// expands the item and collapses the branch selected before, unless the
// parent's answer skips either.
TEST_F(TreeTest, SingleExpandOpensTheClickedBranchAndClosesTheOldOne) {
  struct Case {
    LRESULT answer;
    bool aOpen, bOpen;
  } cases[] = {{TVNRET_DEFAULT, false, true}, {TVNRET_SKIPOLD, true, true}, {TVNRET_SKIPNEW, false, false}};
  for (const Case& c : cases) {
    HWND tv = Tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SINGLEEXPAND);
    HTREEITEM a = Add(tv, TVI_ROOT, u"Alpha");
    Add(tv, a, u"a1");
    HTREEITEM b = Add(tv, TVI_ROOT, u"Beta");
    Add(tv, b, u"b1");
    int told = 0;
    onNotify = [&](NMHDR* h, LRESULT* r) {
      if (h->code != TVN_SINGLEEXPAND) return false;
      ++told;
      *r = c.answer;
      return true;
    };
    RECT ra = ItemRect(tv, a);
    Click(tv, ra.left + 3, (ra.top + ra.bottom) / 2);
    // After the first click a must be open, unless the answer skipped the new branch.
    EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDED) || c.answer == TVNRET_SKIPNEW);
    RECT rb = ItemRect(tv, b);
    Click(tv, rb.left + 3, (rb.top + rb.bottom) / 2);
    EXPECT_EQ(Next(tv, TVGN_CARET), b);
    // The parent is told once per click.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDED) != 0, c.aOpen) << c.answer;
    EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, WPARAM(b), TVIS_EXPANDED) != 0, c.bOpen) << c.answer;
    // Puts Answer back before the handler's captured c and told go out of scope.
    onNotify = [this](NMHDR* h, LRESULT* r) { return Answer(h, r); };
    DestroyWindow(tv);
  }
}

// The tool tip comes and goes with TVS_NOTOOLTIPS.
TEST_F(TreeTest, TheToolTipFollowsTheNoToolTipsStyle) {
  HWND none = Tree(TVS_HASLINES | TVS_NOTOOLTIPS);
  EXPECT_EQ(SendMessageW(none, TVM_GETTOOLTIPS, 0, 0), 0);
  // Clearing the style after creation must create a tool tip window, and setting it again must
  // destroy that window.
  SetWindowLongPtrW(none, GWL_STYLE, GetWindowLongPtrW(none, GWL_STYLE) & ~LONG_PTR(TVS_NOTOOLTIPS));
  HWND tip = HWND(SendMessageW(none, TVM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindow(tip));
  SetWindowLongPtrW(none, GWL_STYLE, GetWindowLongPtrW(none, GWL_STYLE) | TVS_NOTOOLTIPS);
  EXPECT_EQ(SendMessageW(none, TVM_GETTOOLTIPS, 0, 0), 0);
  EXPECT_FALSE(IsWindow(tip));
}
