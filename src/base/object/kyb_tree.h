#pragma once

#include "KybTreeIterator.h"
#include "object_global.h"

#include <vector>

namespace Kyb
{
// A node of a tree that links parents and children but owns neither: deleting
// a node moves its children up to its place under its parent.
class KYBOBJECT_EXPORT TreeNode
{
public:
  using Iterator = TreeIteratorNS::TreeNodeIterator<TreeNode*>;
  using ConstIterator = TreeIteratorNS::TreeNodeIterator<const TreeNode*>;

  TreeNode() = default;
  // A copy would name a parent that does not list it.
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  virtual ~TreeNode();

  TreeNode* getParentNode() const { return m_parent; }
  // Null detaches. A node cannot become a child of itself or of its descendants.
  void setParentNode(TreeNode* parent);

  // Replaces the vector's content by the children.
  void getChildNodes(std::vector<TreeNode*>* children) const;
  // Appends the children to the vector.
  void getChildNodes(std::vector<const TreeNode*>* children) const;

  // Append this node (inclusive only) and then each child's subtree, pre-order.
  void getSubtreeNodesInclusive(std::vector<TreeNode*>* nodes);
  void getSubtreeNodesInclusive(std::vector<const TreeNode*>* nodes) const;
  void getSubtreeNodesExclusive(std::vector<TreeNode*>* nodes);
  void getSubtreeNodesExclusive(std::vector<const TreeNode*>* nodes) const;

  // Whether the root is this node or one of its ancestors.
  bool isInSubtree(const TreeNode* root) const;
  unsigned getDepth() const;
  TreeNode* getRootNode();
  const TreeNode* getRootNode() const;
  // Null for null or for a node of another tree.
  TreeNode* getLeastCommonAncestorNode(TreeNode* other);
  const TreeNode* getLeastCommonAncestorNode(const TreeNode* other) const;

  // The children take this node's place among its siblings (or become roots).
  void removeFromTree();

  Iterator beginNodes() { return Iterator(this); }
  Iterator endNodes() { return Iterator(); }
  ConstIterator beginNodes() const { return ConstIterator(this); }
  ConstIterator endNodes() const { return ConstIterator(); }

private:
  template <typename NodePtr>
  static void appendSubtrees(const std::vector<TreeNode*>& roots, std::vector<NodePtr>* nodes);

  TreeNode* m_parent = nullptr;
  std::vector<TreeNode*> m_children;
};

} // namespace Kyb
