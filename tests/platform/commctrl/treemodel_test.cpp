// The tree view's item tree without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/treemodel.h"

using commctrl::TreeModel;
using commctrl::TreeNode;
using Where = TreeModel::Where;

namespace {

// Builds a node with only its text set, leaving every other field at its default.
TreeNode Named(const char16_t* text) {
  TreeNode n;
  n.text = text;
  return n;
}

// Joins the texts with commas so a whole order can be checked in one expectation: nodes b, c, d
// give "b,c,d", and an empty list gives an empty string.
std::u16string Names(const std::vector<TreeNode*>& nodes) {
  std::u16string out;
  for (TreeNode* n : nodes) {
    if (!out.empty()) out += u",";
    out += n->text;
  }
  return out;
}

// Follows only firstChild and next, so it shows the forward order alone; the back links are
// checked on their own where they matter.
std::u16string Children(TreeNode* parent) {
  std::vector<TreeNode*> v;
  for (TreeNode* c = parent->firstChild; c; c = c->next) v.push_back(c);
  return Names(v);
}

// Negative, zero or positive as a sorts before, equal to or after b by text; both the sorted
// insertion and SortChildren take this ordering.
int ByText(TreeNode* a, TreeNode* b) { return a->text.compare(b->text); }

}  // namespace

TEST(TreeModel, InsertionPlaces) {
  struct Case {
    Where where;
    int afterIndex;  // index among b,d,f of the `after` node; -1 none
    const char16_t* want;
  } cases[] = {
      {Where::First, -1, u"c,b,d,f"},
      {Where::Last, -1, u"b,d,f,c"},
      {Where::After, 0, u"b,c,d,f"},
      {Where::After, 2, u"b,d,f,c"},
      {Where::After, -1, u"b,d,f,c"},  // no such item: last
      {Where::Sorted, -1, u"b,c,d,f"},
  };
  // Every case starts from a fresh model holding b, d, f at the top level and then inserts c once;
  // a null parent puts items under the model's root.
  for (const Case& c : cases) {
    TreeModel m;
    std::vector<TreeNode*> base;
    for (auto t : {u"b", u"d", u"f"}) base.push_back(m.Insert(nullptr, Where::Last, nullptr, Named(t)));
    // An index of -1 passes a null after-node, and the cases expect Where::After with no node to
    // put c last.
    TreeNode* after = c.afterIndex >= 0 ? base[c.afterIndex] : nullptr;
    // ByText is passed for every case; under it Where::Sorted must place c between b and d.
    TreeNode* n = m.Insert(nullptr, c.where, after, Named(u"c"), ByText);
    EXPECT_EQ(n->text, u"c");
    EXPECT_EQ(Children(m.Root()), c.want);
    // Links stay consistent both ways.
    TreeNode* p = nullptr;
    // Each node's prev must be the node visited just before it, and its parent the root, so an
    // insertion at either end or in the middle has to fix both neighbours.
    for (TreeNode* x = m.Root()->firstChild; x; x = x->next) {
      EXPECT_EQ(x->prev, p);
      EXPECT_EQ(x->parent, m.Root());
      p = x;
    }
    // After the walk p holds the last child, so an insertion at the end must also have updated the
    // root's lastChild.
    EXPECT_EQ(m.Root()->lastChild, p);
  }
  // "After" a node of another parent does not move the new node there.
  TreeModel m;
  TreeNode* a = m.Insert(nullptr, Where::Last, nullptr, Named(u"a"));
  TreeNode* a1 = m.Insert(a, Where::Last, nullptr, Named(u"a1"));
  TreeNode* b = m.Insert(nullptr, Where::Last, nullptr, Named(u"b"));
  // a1 lives under a, yet b1 must still land under b, and a's children must stay just a1.
  TreeNode* b1 = m.Insert(b, Where::After, a1, Named(u"b1"));
  EXPECT_EQ(b1->parent, b);
  EXPECT_EQ(Children(a), u"a1");
}

TEST(TreeModel, VisibleRowsFollowExpansion) {
  TreeModel m;
  TreeNode* a = m.Insert(nullptr, Where::Last, nullptr, Named(u"a"));
  TreeNode* a1 = m.Insert(a, Where::Last, nullptr, Named(u"a1"));
  TreeNode* a2 = m.Insert(a, Where::Last, nullptr, Named(u"a2"));
  m.Insert(a1, Where::Last, nullptr, Named(u"a1x"));
  TreeNode* b = m.Insert(nullptr, Where::Last, nullptr, Named(u"b"));
  // Nodes start collapsed, so only the two top-level rows show.
  EXPECT_EQ(Names(m.VisibleRows()), u"a,b");
  // Expansion is a plain flag on the node; rows are asked for again with no model call in between.
  a->expanded = true;
  EXPECT_EQ(Names(m.VisibleRows()), u"a,a1,a2,b");
  a1->expanded = true;
  EXPECT_EQ(Names(m.VisibleRows()), u"a,a1,a1x,a2,b");
  EXPECT_EQ(Names(m.AllInOrder()), u"a,a1,a1x,a2,b");
  // Walking backwards gives the same rows reversed.
  std::vector<TreeNode*> back;
  // PrevVisible gives null before the first row, which ends the walk after a.
  for (TreeNode* n = b; n; n = m.PrevVisible(n)) back.push_back(n);
  EXPECT_EQ(Names(back), u"b,a2,a1x,a1,a");
  // Collapsing a hides its whole subtree, so the row before b becomes a itself.
  a->expanded = false;
  EXPECT_FALSE(m.IsVisible(a2));
  EXPECT_EQ(m.PrevVisible(b), a);
  EXPECT_EQ(m.Depth(a1), 1);
  EXPECT_EQ(m.Depth(b), 0);
}

TEST(TreeModel, DeletingASubtreeVisitsChildrenFirstAndKeepsLinks) {
  TreeModel m;
  TreeNode* a = m.Insert(nullptr, Where::Last, nullptr, Named(u"a"));
  TreeNode* a1 = m.Insert(a, Where::Last, nullptr, Named(u"a1"));
  m.Insert(a1, Where::Last, nullptr, Named(u"a1x"));
  TreeNode* a2 = m.Insert(a, Where::Last, nullptr, Named(u"a2"));
  TreeNode* b = m.Insert(nullptr, Where::Last, nullptr, Named(u"b"));
  a->expanded = true;
  std::u16string seen;
  // The callback sees each removed node with its children before the node itself: a1x, then a1.
  m.Delete(a1, [&](TreeNode* n) { seen += n->text + u";"; });
  EXPECT_EQ(seen, u"a1x;a1;");
  EXPECT_FALSE(m.Contains(a1));
  EXPECT_EQ(a->firstChild, a2);
  EXPECT_EQ(a2->prev, nullptr);
  // Three nodes remain: a, a2 and b.
  EXPECT_EQ(m.Count(), 3u);
  m.Delete(a2);
  EXPECT_FALSE(a->expanded) << "a parent without children is no longer expanded";
  // a1 no longer belongs to the model, so Delete must leave the count at 2.
  m.Delete(a1);  // already gone: nothing happens
  EXPECT_EQ(m.Count(), 2u);
  m.DeleteAll();
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_FALSE(m.Contains(b));
  EXPECT_EQ(m.Root()->firstChild, nullptr);
}

TEST(TreeModel, SortingIsStableAndCanRecurse) {
  TreeModel m;
  TreeNode* z = m.Insert(nullptr, Where::Last, nullptr, Named(u"z"));
  m.Insert(nullptr, Where::Last, nullptr, Named(u"m"));
  TreeNode* a = m.Insert(nullptr, Where::Last, nullptr, Named(u"a"));
  for (auto t : {u"3", u"1", u"2"}) m.Insert(z, Where::Last, nullptr, Named(t));
  // Items equal under the compare keep their order.
  TreeNode first = Named(u"k"), second = Named(u"k");
  first.lParam = 1;
  second.lParam = 2;
  m.Insert(a, Where::Last, nullptr, first);
  m.Insert(a, Where::Last, nullptr, second);
  // A null parent sorts the top level only, because the recursion flag is false.
  m.SortChildren(nullptr, false, ByText);
  EXPECT_EQ(Children(m.Root()), u"a,m,z");
  EXPECT_EQ(Children(z), u"3,1,2") << "no recursion asked";
  m.SortChildren(nullptr, true, ByText);
  EXPECT_EQ(Children(z), u"1,2,3");
  EXPECT_EQ(a->firstChild->lParam, 1);
  EXPECT_EQ(a->lastChild->lParam, 2);
  // A reversed order.
  m.SortChildren(z, false, [](TreeNode* x, TreeNode* y) { return y->text.compare(x->text); });
  EXPECT_EQ(Children(z), u"3,2,1");
  EXPECT_EQ(z->lastChild->text, u"1");
  EXPECT_EQ(z->lastChild->next, nullptr);
}
