#include "kyb_tree.h"

#include <gtest/gtest.h>

#include <memory>

using Kyb::TreeNode;

namespace
{
using Nodes = std::vector<TreeNode*>;
using ConstNodes = std::vector<const TreeNode*>;

// R with children A (child A1) and B.
class SmallTree : public testing::Test
{
protected:
  SmallTree()
  {
    a.setParentNode(&r);
    a1.setParentNode(&a);
    b.setParentNode(&r);
  }

  TreeNode r, a, a1, b;
};

Nodes children(const TreeNode& node)
{
  Nodes result;
  node.getChildNodes(&result);
  return result;
}
} // namespace

TEST_F(SmallTree, Navigation)
{
  EXPECT_EQ(r.getDepth(), 0u);
  EXPECT_EQ(a1.getDepth(), 2u);
  EXPECT_EQ(r.getRootNode(), &r);
  EXPECT_EQ(a1.getRootNode(), &r);
  EXPECT_TRUE(a1.isInSubtree(&a1));
  EXPECT_TRUE(a1.isInSubtree(&r));
  EXPECT_FALSE(a.isInSubtree(&a1));
  EXPECT_FALSE(a1.isInSubtree(&b));
}

TEST_F(SmallTree, LeastCommonAncestor)
{
  TreeNode stranger;
  EXPECT_EQ(a1.getLeastCommonAncestorNode(&b), &r);
  EXPECT_EQ(b.getLeastCommonAncestorNode(&a1), &r);
  EXPECT_EQ(a1.getLeastCommonAncestorNode(&a), &a);
  EXPECT_EQ(a1.getLeastCommonAncestorNode(&stranger), nullptr);
  EXPECT_EQ(a1.getLeastCommonAncestorNode(nullptr), nullptr);
  const TreeNode& constA1 = a1;
  EXPECT_EQ(constA1.getLeastCommonAncestorNode(static_cast<const TreeNode*>(&a)), &a);
}

TEST_F(SmallTree, ChildNodesReplaceOrAppend)
{
  Nodes plain{&a1};
  r.getChildNodes(&plain);
  EXPECT_EQ(plain, (Nodes{&a, &b}));
  ConstNodes constant{&a1};
  r.getChildNodes(&constant);
  EXPECT_EQ(constant, (ConstNodes{&a1, &a, &b}));
}

TEST_F(SmallTree, SubtreesArePreOrderAndAppended)
{
  Nodes inclusive{&b};
  r.getSubtreeNodesInclusive(&inclusive);
  EXPECT_EQ(inclusive, (Nodes{&b, &r, &a, &a1, &b}));
  ConstNodes exclusive;
  std::as_const(r).getSubtreeNodesExclusive(&exclusive);
  EXPECT_EQ(exclusive, (ConstNodes{&a, &a1, &b}));
}

TEST_F(SmallTree, IteratorWalksPreOrder)
{
  Nodes visited;
  for (auto it = r.beginNodes(); it != r.endNodes(); ++it)
    visited.push_back(*it);
  EXPECT_EQ(visited, (Nodes{&r, &a, &a1, &b}));

  ConstNodes constVisited;
  const TreeNode& constA = a;
  for (auto it = constA.beginNodes(); it != constA.endNodes(); ++it)
    constVisited.push_back(*it);
  EXPECT_EQ(constVisited, (ConstNodes{&a, &a1}));

  auto end = r.endNodes();
  ++end;
  EXPECT_EQ(end, r.endNodes());
}

TEST_F(SmallTree, SettingTheCurrentParentKeepsThePlace)
{
  a.setParentNode(&r);
  EXPECT_EQ(children(r), (Nodes{&a, &b}));
  a.setParentNode(&b);
  EXPECT_EQ(children(r), Nodes{&b});
  EXPECT_EQ(children(b), Nodes{&a});
  EXPECT_EQ(a1.getDepth(), 3u);
}

TEST(TreeNode, RemovedNodesChildrenTakeItsPlace)
{
  TreeNode parent, before, removed, after, c1, c2;
  for (TreeNode* node : {&before, &removed, &after})
    node->setParentNode(&parent);
  c1.setParentNode(&removed);
  c2.setParentNode(&removed);

  removed.removeFromTree();
  EXPECT_EQ(children(parent), (Nodes{&before, &c1, &c2, &after}));
  EXPECT_EQ(c1.getParentNode(), &parent);
  EXPECT_EQ(c2.getParentNode(), &parent);
  EXPECT_EQ(removed.getParentNode(), nullptr);
  EXPECT_TRUE(children(removed).empty());
}

TEST(TreeNode, DeletedRootLeavesItsChildrenAsRoots)
{
  TreeNode c1, c2;
  {
    TreeNode root;
    c1.setParentNode(&root);
    c2.setParentNode(&root);
  }
  EXPECT_EQ(c1.getParentNode(), nullptr);
  EXPECT_EQ(c2.getParentNode(), nullptr);
}

TEST(TreeNodeDeathTest, ProgrammingErrors)
{
  EXPECT_DEATH(
      {
        TreeNode node;
        node.setParentNode(&node);
      },
      "Internal program error: self assignment!");
  EXPECT_DEATH(
      {
        TreeNode root;
        TreeNode child;
        child.setParentNode(&root);
        root.setParentNode(&child);
      },
      "Internal program error: node can not become a child of its own descendant");
  EXPECT_DEATH(
      {
        TreeNode root;
        *root.endNodes();
      },
      "Internal program error: Invalid iterator position");
}
