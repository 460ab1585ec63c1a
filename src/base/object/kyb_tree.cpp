#include "kyb_tree.h"

#include <algorithm>
#include <utility>

namespace Kyb
{
TreeNode::~TreeNode()
{
  removeFromTree();
}

void TreeNode::setParentNode(TreeNode* parent)
{
  if (parent == this)
    KYB_PROG_ERROR("self assignment!");
  if (parent == m_parent)
    return;
  if (parent && parent->isInSubtree(this))
    KYB_PROG_ERROR("node can not become a child of its own descendant");
  if (m_parent)
  {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  m_parent = parent;
  if (m_parent)
    m_parent->m_children.push_back(this);
}

void TreeNode::getChildNodes(std::vector<TreeNode*>* children) const
{
  *children = m_children;
}

void TreeNode::getChildNodes(std::vector<const TreeNode*>* children) const
{
  children->insert(children->end(), m_children.begin(), m_children.end());
}

template <typename NodePtr>
void TreeNode::appendSubtrees(const std::vector<TreeNode*>& roots, std::vector<NodePtr>* nodes)
{
  for (TreeNode* root : roots)
  {
    nodes->push_back(root);
    appendSubtrees(root->m_children, nodes);
  }
}

void TreeNode::getSubtreeNodesInclusive(std::vector<TreeNode*>* nodes)
{
  nodes->push_back(this);
  appendSubtrees(m_children, nodes);
}

void TreeNode::getSubtreeNodesInclusive(std::vector<const TreeNode*>* nodes) const
{
  nodes->push_back(this);
  appendSubtrees(m_children, nodes);
}

void TreeNode::getSubtreeNodesExclusive(std::vector<TreeNode*>* nodes)
{
  appendSubtrees(m_children, nodes);
}

void TreeNode::getSubtreeNodesExclusive(std::vector<const TreeNode*>* nodes) const
{
  appendSubtrees(m_children, nodes);
}

bool TreeNode::isInSubtree(const TreeNode* root) const
{
  for (const TreeNode* node = this; node; node = node->m_parent)
    if (node == root)
      return true;
  return false;
}

unsigned TreeNode::getDepth() const
{
  unsigned depth = 0;
  for (const TreeNode* node = m_parent; node; node = node->m_parent)
    ++depth;
  return depth;
}

TreeNode* TreeNode::getRootNode()
{
  return const_cast<TreeNode*>(std::as_const(*this).getRootNode());
}

const TreeNode* TreeNode::getRootNode() const
{
  const TreeNode* node = this;
  while (node->m_parent)
    node = node->m_parent;
  return node;
}

TreeNode* TreeNode::getLeastCommonAncestorNode(TreeNode* other)
{
  return const_cast<TreeNode*>(std::as_const(*this).getLeastCommonAncestorNode(other));
}

const TreeNode* TreeNode::getLeastCommonAncestorNode(const TreeNode* other) const
{
  if (!other)
    return nullptr;
  const TreeNode* a = this;
  const TreeNode* b = other;
  unsigned depthA = a->getDepth();
  unsigned depthB = b->getDepth();
  for (; depthA > depthB; --depthA)
    a = a->m_parent;
  for (; depthB > depthA; --depthB)
    b = b->m_parent;
  while (a != b)
  {
    a = a->m_parent;
    b = b->m_parent;
  }
  return a;
}

void TreeNode::removeFromTree()
{
  for (TreeNode* child : m_children)
    child->m_parent = m_parent;
  if (m_parent)
  {
    auto& siblings = m_parent->m_children;
    auto place =
        siblings.insert(std::find(siblings.begin(), siblings.end(), this), m_children.begin(), m_children.end());
    siblings.erase(place + std::ptrdiff_t(m_children.size()));
  }
  m_parent = nullptr;
  m_children.clear();
}

} // namespace Kyb
