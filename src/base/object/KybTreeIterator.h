#pragma once

#include "kyb_error.h"

#include <deque>
#include <vector>

namespace Kyb::TreeIteratorNS
{
// Pre-order walk over a subtree of tree nodes, children in their order. The
// nodes still to be visited must stay in the tree while the iterator is used.
template <typename NodePtr>
class TreeNodeIterator
{
public:
  // The end of every walk.
  TreeNodeIterator() = default;
  explicit TreeNodeIterator(NodePtr start) { m_stack.push_back(start); }
  TreeNodeIterator(const TreeNodeIterator&) = default;
  TreeNodeIterator& operator=(const TreeNodeIterator&) = default;
  virtual ~TreeNodeIterator() = default;

  NodePtr operator*() const { return current(); }
  NodePtr operator->() const { return current(); }

  TreeNodeIterator& operator++()
  {
    if (m_stack.empty())
      return *this;
    const NodePtr node = m_stack.back();
    m_stack.pop_back();
    std::vector<NodePtr> children;
    node->getChildNodes(&children);
    m_stack.insert(m_stack.end(), children.rbegin(), children.rend());
    return *this;
  }

  bool operator==(const TreeNodeIterator& other) const { return m_stack == other.m_stack; }
  bool operator!=(const TreeNodeIterator& other) const { return m_stack != other.m_stack; }

private:
  NodePtr current() const
  {
    if (m_stack.empty())
      KYB_PROG_ERROR("Invalid iterator position");
    return m_stack.back();
  }

  // The current node is the last element.
  std::deque<NodePtr> m_stack;
};

} // namespace Kyb::TreeIteratorNS
