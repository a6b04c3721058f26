// The item tree of a tree view, independent of any window: items with their
// texts, images, state and data, insertion in every place, removal, the
// relations between items, the list of visible rows and sorting.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/rtl/windef.h"

namespace commctrl {

struct TreeNode {
  TreeNode* parent = nullptr;
  TreeNode* firstChild = nullptr;
  TreeNode* lastChild = nullptr;
  TreeNode* next = nullptr;
  TreeNode* prev = nullptr;
  std::u16string text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  bool imageCallback = false;
  bool selectedImageCallback = false;
  // -1: unknown, asked from the parent; otherwise whether the item shows a button.
  int childrenFlag = 0;
  bool childrenCallback = false;
  UINT state = 0;
  LPARAM lParam = 0;
  int integral = 1;
  bool expanded = false;
  bool expandedOnce = false;
  bool HasChildren() const { return firstChild != nullptr; }
};

class TreeModel {
 public:
  enum class Where { First, Last, Sorted, After };

  TreeModel();
  ~TreeModel();
  TreeModel(const TreeModel&) = delete;
  TreeModel& operator=(const TreeModel&) = delete;

  TreeNode* Root() { return root_.get(); }
  const TreeNode* Root() const { return root_.get(); }
  bool Contains(const TreeNode* node) const;
  size_t Count() const { return live_.size(); }

  // Inserts a new node under parent (nullptr: the root). For Where::After the
  // node follows `after`, which must be a child of parent; a missing `after`
  // puts it last. Sorted places it before the first sibling that compares
  // greater; compare sees the new node, so its fields must be readable.
  // The new node takes the data fields of `fields` (links are ignored).
  TreeNode* Insert(TreeNode* parent, Where where, TreeNode* after, const TreeNode& fields,
                   const std::function<int(TreeNode*, TreeNode*)>& compare = nullptr);
  // Removes a node and its subtree; beforeDelete sees every node, children first.
  void Delete(TreeNode* node, const std::function<void(TreeNode*)>& beforeDelete = nullptr);
  void DeleteAll(const std::function<void(TreeNode*)>& beforeDelete = nullptr);

  // The next node in the order of visible rows (children of expanded nodes
  // follow their parent), the previous one, and the full list.
  TreeNode* NextVisible(const TreeNode* node) const;
  TreeNode* PrevVisible(const TreeNode* node) const;
  std::vector<TreeNode*> VisibleRows() const;
  // Every node in tree order regardless of expansion.
  std::vector<TreeNode*> AllInOrder() const;
  bool IsVisible(const TreeNode* node) const;  // all ancestors expanded
  int Depth(const TreeNode* node) const;       // 0 for a top-level node

  // Sorts the children of parent (nullptr: the root) with a "less than"
  // order given as a three-way compare; stable. With recurse, every level
  // below too.
  void SortChildren(TreeNode* parent, bool recurse, const std::function<int(TreeNode*, TreeNode*)>& compare);

 private:
  void Unlink(TreeNode* node);
  void LinkAfter(TreeNode* parent, TreeNode* after, TreeNode* node);  // after nullptr: first
  void DeleteSubtree(TreeNode* node, const std::function<void(TreeNode*)>& beforeDelete);

  std::unique_ptr<TreeNode> root_;
  std::unordered_set<const TreeNode*> live_;  // every node but the root, owned
};

}  // namespace commctrl
