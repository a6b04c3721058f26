// The item tree of a tree view.
#include "platform/controls/treemodel.h"

#include <algorithm>

namespace commctrl {

// Owns every item of a tree view: a root sentinel held by root_, kept expanded and never in live_,
// and the other nodes, each made with new in Insert, recorded in live_ and freed only by
// DeleteSubtree. Siblings form a doubly linked list whose ends sit in the parent's firstChild and
// lastChild; LinkAfter and Unlink keep both directions and both ends consistent, and Insert,
// Delete and SortChildren are built on them. Contains is the check that makes a raw pointer usable
// as a handle, and the visible-row walks descend only into expanded nodes.
TreeModel::TreeModel() : root_(std::make_unique<TreeNode>()) { root_->expanded = true; }

TreeModel::~TreeModel() { DeleteAll(); }

bool TreeModel::Contains(const TreeNode* node) const { return node && live_.count(node) != 0; }

// Precondition: node is in no sibling list. A null after puts node first, and whichever end it
// lands on is stored in the parent's firstChild or lastChild. Example: children A, B and after A
// give A, node, B.
void TreeModel::LinkAfter(TreeNode* parent, TreeNode* after, TreeNode* node) {
  node->parent = parent;
  node->prev = after;
  node->next = after ? after->next : parent->firstChild;
  if (node->next)
    node->next->prev = node;
  else
    parent->lastChild = node;
  if (after)
    after->next = node;
  else
    parent->firstChild = node;
}

// The node keeps its parent pointer and its own children; only the sibling links and the parent's
// ends change, which lets Insert relink a node and DeleteSubtree free it.
void TreeModel::Unlink(TreeNode* node) {
  TreeNode* parent = node->parent;
  if (node->prev)
    node->prev->next = node->next;
  else
    parent->firstChild = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    parent->lastChild = node->prev;
  node->next = node->prev = nullptr;
}

TreeNode* TreeModel::Insert(TreeNode* parent, Where where, TreeNode* after, const TreeNode& fields,
                            const std::function<int(TreeNode*, TreeNode*)>& compare) {
  if (!parent) parent = root_.get();
  auto* node = new TreeNode(fields);
  // The copy took the template's links; clearing them keeps the new node out of any other list,
  // and it starts collapsed whatever fields said.
  node->parent = node->firstChild = node->lastChild = node->next = node->prev = nullptr;
  node->expanded = node->expandedOnce = false;
  live_.insert(node);
  TreeNode* prev = nullptr;
  switch (where) {
    case Where::First:
      prev = nullptr;
      break;
    case Where::Last:
      prev = parent->lastChild;
      break;
    case Where::After:
      // An after that is not a live child of this parent puts the node last.
      prev = (after && Contains(after) && after->parent == parent) ? after : parent->lastChild;
      break;
    case Where::Sorted:
      prev = parent->lastChild;
      break;
  }
  LinkAfter(parent, prev, node);
  // A sorted node is linked last first, so compare sees it in place; it then moves before the
  // first sibling that compares strictly greater, so equal siblings stay ahead of it. Example:
  // siblings a, c and a new b: b is linked after c, c compares greater, so b ends between a and c.
  // Without compare it stays last.
  if (where == Where::Sorted && compare) {
    // Move the node before the first sibling that sorts after it.
    TreeNode* before = nullptr;
    for (TreeNode* c = parent->firstChild; c; c = c->next) {
      if (c == node) continue;
      if (compare(c, node) > 0) {
        before = c;
        break;
      }
    }
    if (before) {
      Unlink(node);
      LinkAfter(parent, before->prev, node);
    }
  }
  return node;
}

void TreeModel::DeleteSubtree(TreeNode* node, const std::function<void(TreeNode*)>& beforeDelete) {
  // Children go first: the loop takes firstChild each time because the recursive call unlinks and
  // frees it, so beforeDelete sees each node after all its descendants.
  while (node->firstChild) {
    TreeNode* c = node->firstChild;
    DeleteSubtree(c, beforeDelete);
  }
  if (beforeDelete) beforeDelete(node);
  Unlink(node);
  live_.erase(node);
  delete node;
}

void TreeModel::Delete(TreeNode* node, const std::function<void(TreeNode*)>& beforeDelete) {
  if (!Contains(node)) return;
  // The parent is read before the node is freed; a real parent left with no children is marked
  // collapsed.
  TreeNode* parent = node->parent;
  DeleteSubtree(node, beforeDelete);
  if (parent != root_.get() && !parent->firstChild) parent->expanded = false;
}

void TreeModel::DeleteAll(const std::function<void(TreeNode*)>& beforeDelete) {
  while (root_->firstChild) DeleteSubtree(root_->firstChild, beforeDelete);
}

TreeNode* TreeModel::NextVisible(const TreeNode* node) const {
  if (!node) return nullptr;
  if (node->expanded && node->firstChild) return node->firstChild;
  // Without an expanded child the walk climbs until some ancestor has a next sibling; reaching the
  // root ends it with nullptr, as after the last descendant of the last top-level node.
  while (node && node != root_.get()) {
    if (node->next) return node->next;
    node = node->parent;
  }
  return nullptr;
}

TreeNode* TreeModel::PrevVisible(const TreeNode* node) const {
  if (!node) return nullptr;
  // The previous row is the deepest last descendant of the previous sibling through expanded
  // nodes, or else the parent; a first top-level node has none.
  if (node->prev) {
    TreeNode* n = node->prev;
    while (n->expanded && n->lastChild) n = n->lastChild;
    return n;
  }
  return node->parent == root_.get() ? nullptr : node->parent;
}

std::vector<TreeNode*> TreeModel::VisibleRows() const {
  std::vector<TreeNode*> out;
  // Each call walks from the first top-level node, so its cost grows with the number of visible
  // rows.
  for (TreeNode* n = root_->firstChild; n; n = NextVisible(n)) out.push_back(n);
  return out;
}

std::vector<TreeNode*> TreeModel::AllInOrder() const {
  std::vector<TreeNode*> out;
  std::function<void(TreeNode*)> walk = [&](TreeNode* p) {
    for (TreeNode* c = p->firstChild; c; c = c->next) {
      out.push_back(c);
      walk(c);
    }
  };
  walk(root_.get());
  return out;
}

bool TreeModel::IsVisible(const TreeNode* node) const {
  // Only ancestors count: a top-level node is always visible, and the node's own expansion is not
  // looked at.
  for (const TreeNode* p = node->parent; p && p != root_.get(); p = p->parent)
    if (!p->expanded) return false;
  return true;
}

int TreeModel::Depth(const TreeNode* node) const {
  int d = 0;
  for (const TreeNode* p = node->parent; p && p != root_.get(); p = p->parent) ++d;
  return d;
}

void TreeModel::SortChildren(TreeNode* parent, bool recurse,
                             const std::function<int(TreeNode*, TreeNode*)>& compare) {
  if (!parent) parent = root_.get();
  std::vector<TreeNode*> kids;
  for (TreeNode* c = parent->firstChild; c; c = c->next) kids.push_back(c);
  // compare must be callable here; a negative result means less, and stable_sort keeps equal
  // children in their current order.
  std::stable_sort(kids.begin(), kids.end(), [&](TreeNode* a, TreeNode* b) { return compare(a, b) < 0; });
  // The parent's ends are cleared and each child's links reset so LinkAfter can rebuild the list
  // in sorted order.
  parent->firstChild = parent->lastChild = nullptr;
  TreeNode* prev = nullptr;
  for (TreeNode* c : kids) {
    c->next = c->prev = nullptr;
    LinkAfter(parent, prev, c);
    prev = c;
  }
  if (recurse)
    for (TreeNode* c : kids) SortChildren(c, true, compare);
}

}  // namespace commctrl
