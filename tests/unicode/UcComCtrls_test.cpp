// The wide tree view on a shown form (wide node texts in the window, across
// re-creation, sorting, editing, clicks) and its "Utf8Data" stream format.
#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/Classes.h"
#include "platform/controls/commctrl.h"
#include "unicode/UcComCtrls.h"

#include "ucform.h"

namespace {

// Four characters, each outside Latin-1, so the ANSI form under a Western code page is question
// marks and cannot give the text back.
const WideString kChinese = u"\u4E2D\u6587\u5B57\u5E55";
// Mixes a Latin-1 letter, typographic quotes beyond Latin-1 and a character above U+FFFF, which
// takes a surrogate pair in UTF-16 and four bytes in UTF-8.
const WideString kBooks = u"B\u00F6cker \u201Cneu\u201D \U0001F4DA";

class UcTreeTest : public UcFormTest {
 protected:
  TUcTreeView* NewTree() {
    auto* tv = Add<TUcTreeView>(10, 10, 300, 300);
    return tv;
  }
  // The text the tree window shows for a node.
  static WideString WindowText(TUcTreeView* tv, TTreeNode* n) {
    // A fixed buffer of 300 code units is enough for the short texts these tests put into nodes.
    WideChar buf[300] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = n->ItemId();
    item.pszText = buf;
    item.cchTextMax = 300;
    SendMessageW(tv->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return WideString(item.pszText);
  }
  // The middle of the node's label in the tree's client coordinates, not screen coordinates;
  // ClickAt and GetNodeAt both take client points.
  POINT NodePoint(TUcTreeView* tv, TTreeNode* n) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = n->ItemId();
    SendMessageW(tv->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(UcTreeTest, NodesShowTheirWideTextsAndKeepThemAcrossRecreation) {
  auto* tv = NewTree();
  int data = 0;
  TUcTreeNode* root = tv->Items()->AddChild(nullptr, kBooks);
  TUcTreeNode* child = tv->Items()->AddChildObject(root, kChinese, &data);
  TUcTreeNode* sibling = tv->Items()->Add(root, u"caf\u00E9");
  root->Expand(false);
  EXPECT_EQ(root->Text(), kBooks);
  EXPECT_EQ(child->Data(), &data);
  EXPECT_EQ(tv->Items()->GetNodeFromIndex(1), child);
  EXPECT_EQ(tv->Items()->GetNode(sibling->ItemId()), sibling);
  EXPECT_EQ(WindowText(tv, root), kBooks);
  EXPECT_EQ(WindowText(tv, child), kChinese);
  char cls[64] = {};
  GetClassNameA(tv->Handle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TUcTreeView.UnicodeClass");

  HWND old = tv->Handle();
  // Changing ShowLines makes the tree build a new window, so the checks after it show that the
  // wide texts are put into the new window too.
  tv->SetShowLines(false);  // a new window
  EXPECT_NE(tv->Handle(), old);
  EXPECT_EQ(WindowText(tv, root), kBooks);
  EXPECT_EQ(WindowText(tv, child), kChinese);
  child->SetText(u"\u4E00");
  EXPECT_EQ(WindowText(tv, child), u"\u4E00");
  // Text set on the ANSI side by other code wins.
  child->TTreeNode::SetText("plain");
  EXPECT_EQ(child->Text(), u"plain");
  EXPECT_EQ(WindowText(tv, child), u"plain");
  // The node's ink is on the screen.
  EXPECT_GT(InkIn(tv, RECT{20, 0, 200, 20}, ColorToRGB(clWindow)), 20);
}

TEST_F(UcTreeTest, AClickOnAWideNodeSelectsItAndRaisesTheEvents) {
  auto* tv = NewTree();
  TUcTreeNode* a = tv->Items()->Add(nullptr, kChinese);
  TUcTreeNode* b = tv->Items()->Add(nullptr, kBooks);
  std::vector<WideString> changed;
  tv->OnChange = TTVChangedEvent::Func([&](TObject*, TTreeNode* n) {
    changed.push_back(n ? static_cast<TUcTreeNode*>(n)->Text() : u"-");
  });
  // b is the second root, so its label is below a's and a click there cannot land on a.
  POINT p = NodePoint(tv, b);
  EXPECT_EQ(tv->GetNodeAt(p.x, p.y), b);
  ClickAt(tv, p.x, p.y);
  EXPECT_EQ(tv->Selected(), b);
  // Only b's selection is recorded: the change event fired once and carried the node's wide text.
  EXPECT_EQ(changed, (std::vector<WideString>{kBooks}));
  p = NodePoint(tv, a);
  ClickAt(tv, p.x, p.y);
  EXPECT_EQ(tv->Selected(), a);
}

TEST_F(UcTreeTest, SortingFollowsTheLanguageOfTheWideTexts) {
  auto* tv = NewTree();
  for (const WideString& s : {WideString(u"f"), WideString(u"\u00E9t\u00E9"), WideString(u"B"), WideString(u"a")})
    tv->Items()->Add(nullptr, s);
  // The expected order follows language rules: case is ignored and the accented e sorts beside e,
  // before "f".
  tv->AlphaSort();
  std::vector<WideString> order;
  for (TTreeNode* n = tv->Items()->GetFirstNode(); n; n = n->GetNextSibling())
    order.push_back(static_cast<TUcTreeNode*>(n)->Text());
  // Code units would put "B" first and the accented word last.
  EXPECT_EQ(order, (std::vector<WideString>{u"a", u"B", u"\u00E9t\u00E9", u"f"}));
  // The window's first root must match the collection's first node, so the sort reordered the
  // window's items and not just the collection.
  auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tv->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  EXPECT_EQ(first, tv->Items()->GetFirstNode()->ItemId());
}

TEST_F(UcTreeTest, LabelEditEndsWithTheWideText) {
  auto* tv = NewTree();
  TUcTreeNode* n = tv->Items()->Add(nullptr, u"old");
  std::vector<WideString> edited;
  // The wide text arrives by reference; the "!" appended here is what the node keeps, as the
  // checks below show.
  tv->OnEditedW = TUcTVEditedEvent::Func([&](TObject*, TTreeNode*, WideString& s) {
    edited.push_back(s);
    s += u"!";
  });
  tv->SetFocus();
  n->EditText();
  Pump();
  ASSERT_TRUE(tv->IsEditing());
  // The label editor's window; its text is set directly and Enter commits it.
  HWND edit = reinterpret_cast<HWND>(SendMessageW(tv->Handle(), TVM_GETEDITCONTROL, 0, 0));
  SetWindowTextW(edit, kChinese.c_str());
  Key(VK_RETURN);
  EXPECT_EQ(edited, (std::vector<WideString>{kChinese}));
  EXPECT_EQ(n->Text(), kChinese + u"!");
  EXPECT_EQ(WindowText(tv, n), kChinese + u"!");
}

// Keys typed into the label editor pass the tree's key events first: a
// character above U+00FF is 255 there and itself in the editor, and a key
// the events take never reaches the editor.
TEST_F(UcTreeTest, KeysTypedIntoTheLabelEditorPassTheTreesKeyEvents) {
  auto* tv = NewTree();
  TUcTreeNode* n = tv->Items()->Add(nullptr, u"old");
  std::vector<int> pressed, downs;
  tv->OnKeyPress = TKeyPressEvent::Func([&](TObject*, char& k) {
    // k is recorded as 0..255. Typing the sample traces as: the first character (above U+00FF)
    // gives 255; 'x' is recorded and then swallowed; U+00E9 gives 0xE9; 'q' is recorded before it
    // becomes 'Q'; the last character's two surrogate units give 255 each. The edit ends as the
    // first character, U+00E9, 'Q' and the pair.
    pressed.push_back(uint8_t(k));
    if (k == 'x') k = 0;  // swallowed
    if (k == 'q') k = 'Q';
  });
  tv->OnKeyDown = TKeyEvent::Func([&](TObject*, WORD& key, TShiftState) {
    downs.push_back(key);
    // Zeroing F5 keeps it from the editor, yet it is still recorded, which the search for VK_F5
    // below relies on.
    if (key == VK_F5) key = 0;
  });
  int cancelled = 0;
  // Counts only cancellations of n, so Enter must leave this at 0 and Escape must raise it to 1.
  tv->OnCancelEdit = TTVChangedEvent::Func([&](TObject*, TTreeNode* node) { cancelled += node == n; });
  tv->SetFocus();
  n->EditText();
  Pump();
  ASSERT_TRUE(tv->IsEditing());
  Type(u"\u4E2Dx\u00E9q\U0001F4DA");
  Key(VK_F5);
  Key(VK_RETURN);
  EXPECT_EQ(pressed, (std::vector<int>{255, 'x', 0xE9, 'q', 255, 255}));
  EXPECT_NE(std::find(downs.begin(), downs.end(), VK_F5), downs.end());
  EXPECT_NE(std::find(downs.begin(), downs.end(), VK_RETURN), downs.end());
  EXPECT_EQ(n->Text(), u"\u4E2D\u00E9Q\U0001F4DA");
  EXPECT_EQ(WindowText(tv, n), u"\u4E2D\u00E9Q\U0001F4DA");
  EXPECT_EQ(cancelled, 0);
  // Escape ends the edit without a text.
  n->EditText();
  Pump();
  ASSERT_TRUE(tv->IsEditing());
  Type(u"zz");
  Key(VK_ESCAPE);
  EXPECT_FALSE(tv->IsEditing());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(n->Text(), u"\u4E2D\u00E9Q\U0001F4DA");
  // A tree that refuses the edit makes no editor.
  tv->OnEditing = TTVEditingEvent::Func([](TObject*, TTreeNode*, bool& allow) { allow = false; });
  n->EditText();
  Pump();
  EXPECT_FALSE(tv->IsEditing());
}

// A node label cut off by the tree's edge shows whole in the info tip
// under the mouse, wide.
TEST_F(UcTreeTest, ACutOffWideLabelShowsWholeInItsInfoTip) {
  // A narrow tree, so the long label runs past the right edge and is cut off.
  auto* tv = Add<TUcTreeView>(10, 10, 120, 100);
  const WideString longText = kChinese + kBooks + kChinese + kChinese;
  TUcTreeNode* n = tv->Items()->Add(nullptr, longText);
  POINT p = NodePoint(tv, n);
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = n->ItemId();
  SendMessageW(tv->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  // Ten pixels into the label at its vertical middle, turned into a screen point for the injected
  // mouse move.
  POINT at = tv->ClientToScreen(POINT{r.left + 10, p.y});
  win::InjectMouseMove(at.x, at.y);
  Pump();
  auto tip = reinterpret_cast<HWND>(SendMessageW(tv->Handle(), TVM_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(tip);
  EXPECT_TRUE(IsWindowVisible(tip));
  WideChar buf[128] = {};
  // The tree's tip tool is named by the tree's window both as hwnd and as uId; 128 is the buffer's
  // size in code units.
  TTTOOLINFOW ti;
  ti.hwnd = tv->Handle();
  ti.uId = UINT_PTR(tv->Handle());
  ti.lpszText = buf;
  SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(WideString(buf), longText);
}

TEST_F(UcTreeTest, NodeClassMustBeWide) {
  auto* tv = NewTree();
  // Handing back the plain node class makes the next Add throw EUcInternalError rather than build
  // a node without wide text.
  tv->OnCreateNodeClass = TTVCreateNodeClassEvent::Func([](TObject*, TClass& c) { c = TTreeNode::StaticClass(); });
  EXPECT_THROW(tv->Items()->Add(nullptr, u"x"), EUcInternalError);
}

// ---------------------------------------------------------------- display text copy

struct CopyCase {
  const char* name;
  WideString text;
  // The size of the destination buffer in code units, the terminator included.
  int size;
  WideString copied;
};
// Traces: size 3 leaves room for two units plus the terminator. "Cut" keeps two characters.
// "PairKeptWhole" keeps only 'a', because 'a' plus the high surrogate would split the pair. Size 4
// fits 'a' and the whole pair. Size 1 holds just the terminator.
const CopyCase kCopies[] = {
    {"Fits", kChinese, 10, kChinese},
    {"Cut", kChinese, 3, kChinese.substr(0, 2)},
    {"PairKeptWhole", u"a\U0001F600b", 3, u"a"},
    {"PairFits", u"a\U0001F600b", 4, u"a\U0001F600"},
    {"OnlyTerminator", kChinese, 1, u""},
};

class DisplayCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(DisplayCopy, NeverSplitsAPair) {
  WideChar buf[16];
  // Prefilled so that the expected string ends only where CopyWideText writes a terminator.
  std::fill(std::begin(buf), std::end(buf), u'#');
  CopyWideText(GetParam().text, buf, GetParam().size);
  EXPECT_EQ(WideString(buf), GetParam().copied);
}

INSTANTIATE_TEST_SUITE_P(Uc, DisplayCopy, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// With size 0 not even a terminator may be written, so the first unit stays '#'.
TEST(UcDisplayCopy, NoRoomCopiesNothing) {
  WideChar buf[2] = {u'#', u'#'};
  CopyWideText(kChinese, buf, 0);
  EXPECT_EQ(buf[0], u'#');
}

// ---------------------------------------------------------------- Utf8Data

std::string I(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// One record: indexes 1 to 4, data 5, the child count and the text bytes.
std::string Rec(const std::string& text, int32_t children = 0, int32_t size = -1, int length = -1) {
  // A record's head is six 4-byte integers and a 1-byte text length, so the body is 25 bytes plus
  // the text. An explicit length lets a record claim more text than it carries.
  std::string body = I(1) + I(2) + I(3) + I(4) + I(5) + I(children) +
                     std::string(1, char(length >= 0 ? length : int(text.size()))) + text;
  // A size argument of 0 or more overrides the true body size, to build inconsistent records.
  return I(size >= 0 ? size : int32_t(body.size())) + body;
}

class UcUtf8Data : public UcTreeTest {
 protected:
  std::string Write(TUcTreeNodes* nodes) {
    TMemoryStream s;
    nodes->WriteUtf8Data(s);
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
  }
  void Read(TUcTreeNodes* nodes, const std::string& bytes) {
    TMemoryStream s;
    // Rewound to the start, because ReadUtf8Data reads from the stream's position.
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    nodes->ReadUtf8Data(s);
  }
};

struct TruncationCase {
  const char* name;
  WideString text;
  WideString stored;
};
// 300 characters of 3 UTF-8 bytes each is 900 bytes, far beyond one length byte.
const WideString k300Chinese(300, u'\u4E2D');
const WideString k255Ascii(255, u'a');
// 249 ASCII bytes plus a 4-byte character is 253 bytes, one past the 252 left after the mark.
const WideString k249AsciiAndEmoji = WideString(249, u'a') + u"\U0001F600";
const TruncationCase kTruncations[] = {
    {"ThreeHundredChinese", k300Chinese, WideString(84, u'\u4E2D')},
    {"AsciiAtTheLimit", k255Ascii, WideString(252, u'a')},
    {"PairAtTheCut", k249AsciiAndEmoji, WideString(249, u'a')},
    {"Short", kBooks, kBooks},
    {"Empty", u"", u""},
};

class Utf8Truncation : public UcUtf8Data, public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(Utf8Truncation, StoresWholeCharactersInAtMost255Bytes) {
  auto* tv = NewTree();
  tv->Items()->Add(nullptr, GetParam().text);
  std::string bytes = Write(tv->Items());
  // The minimum is the 4-byte root count, the 4-byte record size and the 25-byte head.
  ASSERT_GE(bytes.size(), 4u + 4u + 25u);
  // Offset 32 is the length byte: root count (4), record size (4) and five indexes plus the child
  // count (24). It counts the three-byte UTF-8 mark too, so the text gets at most 252 bytes. The
  // result is 84 three-byte characters, 252 ASCII characters, or 249 when the pair would not fit
  // whole.
  size_t n = static_cast<unsigned char>(bytes[8 + 24]);
  EXPECT_LE(n, 255u);
  EXPECT_EQ(bytes.substr(8 + 25, 3), "\xEF\xBB\xBF");
  auto* copy = Add<TUcTreeView>(320, 10, 200, 200);
  Read(copy->Items(), bytes);
  ASSERT_EQ(copy->Items()->Count(), 1);
  EXPECT_EQ(copy->Items()->GetFirstNode()->Text(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Uc, Utf8Truncation, ::testing::ValuesIn(kTruncations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcUtf8Data, RoundTripKeepsTextsIndexesDataAndShape) {
  auto* tv = NewTree();
  // The data is stored as a small integer so that it fits the record's 4-byte data field and comes
  // back equal.
  TUcTreeNode* root = tv->Items()->AddChildObject(nullptr, kChinese, reinterpret_cast<void*>(intptr_t(41)));
  root->SetImageIndex(1);
  root->SetSelectedIndex(2);
  root->SetStateIndex(3);
  root->SetOverlayIndex(4);
  tv->Items()->AddChild(root, kBooks);
  tv->Items()->AddChild(tv->Items()->AddChild(root, u"x"), u"y");
  tv->Items()->Add(nullptr, u"second root");
  auto* copy = Add<TUcTreeView>(320, 10, 200, 200);
  Read(copy->Items(), Write(tv->Items()));
  ASSERT_EQ(copy->Items()->Count(), 5);
  TUcTreeNode* r = copy->Items()->GetFirstNode();
  EXPECT_EQ(r->Text(), kChinese);
  EXPECT_EQ(r->Data(), reinterpret_cast<void*>(intptr_t(41)));
  EXPECT_EQ(r->ImageIndex(), 1);
  EXPECT_EQ(r->SelectedIndex(), 2);
  EXPECT_EQ(r->StateIndex(), 3);
  EXPECT_EQ(r->OverlayIndex(), 4);
  EXPECT_EQ(r->Count(), 2);
  EXPECT_EQ(copy->Items()->GetNodeFromIndex(1)->Text(), kBooks);
  // Index 2 is "x" and index 3 its child "y", so depth-first order and nesting both survive.
  EXPECT_EQ(copy->Items()->GetNodeFromIndex(3)->Text(), u"y");
  EXPECT_EQ(copy->Items()->GetNodeFromIndex(4)->Text(), u"second root");
}

TEST_F(UcUtf8Data, TextWithoutTheMarkIsAnsi) {
  auto* tv = NewTree();
  // One root whose text has no UTF-8 mark, so its bytes go through the ANSI code page.
  Read(tv->Items(), I(1) + Rec("caf\xE9"));
  ASSERT_EQ(tv->Items()->Count(), 1);
  EXPECT_EQ(tv->Items()->GetFirstNode()->Text(), u"caf\u00E9");
  // 3 is Rec's third index, which confirms that the record's indexes are image, selected, state
  // and overlay, in that order.
  EXPECT_EQ(tv->Items()->GetFirstNode()->StateIndex(), 3);
}

struct BadRecordCase {
  const char* name;
  std::string bytes;
};
// Each record breaks one check: a size below the 25-byte head, a size past the stream's end, a
// length byte beyond the record, a negative child count, more children or roots than the bytes
// could hold, and a root count shorter than 4 bytes.
const BadRecordCase kBadRecords[] = {
    {"SizeBelowTheHead", I(1) + Rec("ab", 0, 10)},
    {"SizeBeyondTheStream", I(1) + Rec("ab", 0, 4000)},
    {"TextLongerThanTheRecord", I(1) + Rec("ab", 0, -1, 200)},
    {"NegativeChildren", I(1) + Rec("ab", -1)},
    {"MoreChildrenThanBytes", I(1) + Rec("ab", 100000)},
    {"MoreRootsThanBytes", I(1000) + Rec("ab")},
    {"ShortCount", std::string("\x01\x00", 2)},
};

class BadRecords : public UcUtf8Data, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadRecords, RaiseTheStreamReadError) {
  auto* tv = NewTree();
  EXPECT_THROW(Read(tv->Items(), GetParam().bytes), EReadError);
}

INSTANTIATE_TEST_SUITE_P(Uc, BadRecords, ::testing::ValuesIn(kBadRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// Nodes are compared by wide text: an ancestor whose text differs only beyond the ANSI form still
// calls for writing.
TEST_F(UcUtf8Data, WrittenOnlyWhenThereAreNodesOrTheyDifferFromTheAncestor) {
  auto* tv = NewTree();
  auto* other = Add<TUcTreeView>(320, 10, 200, 200);
  // An empty collection with no ancestor needs no data written.
  EXPECT_FALSE(tv->Items()->NeedsWriting(nullptr));
  tv->Items()->Add(nullptr, kChinese);
  EXPECT_TRUE(tv->Items()->NeedsWriting(nullptr));
  EXPECT_TRUE(tv->Items()->NeedsWriting(other->Items()));
  other->Items()->Add(nullptr, kChinese);
  EXPECT_FALSE(tv->Items()->NeedsWriting(other->Items()));
  other->Items()->GetFirstNode()->SetText(u"\u4E2D\u6587\u5B57\u5E56");  // same ANSI form
  EXPECT_TRUE(tv->Items()->NeedsWriting(other->Items()));
}

TEST_F(UcUtf8Data, AssignCopiesTextsAndTheWholeDataPointer) {
  auto* tv = NewTree();
  auto big = std::make_unique<int>(5);  // a heap address, wider than 32 bits here
  tv->Items()->AddChildObject(nullptr, kChinese, big.get());
  tv->Items()->AddChild(tv->Items()->GetFirstNode(), kBooks);
  // Assign must drop the copy's own "replaced" node, which the count of 2 checks.
  auto* copy = Add<TUcTreeView>(320, 10, 200, 200);
  copy->Items()->Add(nullptr, u"replaced");
  copy->Items()->Assign(tv->Items());
  ASSERT_EQ(copy->Items()->Count(), 2);
  EXPECT_EQ(copy->Items()->GetFirstNode()->Text(), kChinese);
  // Assign keeps the full pointer, while the stream record holds only 4 bytes of data.
  EXPECT_EQ(copy->Items()->GetFirstNode()->Data(), big.get());
  EXPECT_EQ(copy->Items()->GetNodeFromIndex(1)->Text(), kBooks);
}

}  // namespace
