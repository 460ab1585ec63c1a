#include "kyb_script_object.h"

#include "kyb_script_object_kinds.h"
#include "kyb_tobject.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_init.h"
#include "token_interface.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>
#include <memory>

using Kyb::IndexContainerScriptObject;
using Kyb::IndexIdentifier;
using Kyb::NoTokenScriptObject;
using Kyb::ScriptItemName;
using Kyb::ScriptObject;
using Kyb::SingleElementScriptObject;
using Kyb::StageElementScriptObject;
using Kyb::StageIdentifier;
using Kyb::TObject;

namespace
{
std::unique_ptr<NoTokenScriptObject> makeNode(const QString& name, ScriptObject* parent = nullptr,
                                              ScriptObject::Category_t category = ScriptObject::CAT_NO_CATEGORY)
{
  auto node = std::make_unique<NoTokenScriptObject>();
  node->setName(name);
  node->setCategory(category);
  node->setParent(parent);
  return node;
}

// One token whose text parses and one whose unit part never closes.
class TwoTokens : public Kyb::TokenInterface
{
public:
  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override
  {
    tokens->emplace_back(Kyb::TokenInfo::TYPE_STRING, QStringLiteral("label"), QStringLiteral("Label"), true);
    tokens->emplace_back(Kyb::TokenInfo::TYPE_DOUBLE, QStringLiteral("+8.3[mmDeviation"), QStringLiteral("Dev"));
  }
  Kyb::Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier&) const override
  {
    return Kyb::Value(name + QLatin1Char('@') + QString::number(index.getDimensions()));
  }
};

QString printed(const ScriptObject& node, unsigned int depth)
{
  testing::internal::CaptureStderr();
  node.printTree(depth);
  return QString::fromStdString(testing::internal::GetCapturedStderr());
}
} // namespace

TEST(ScriptObject, NewNodeIsAnUnlinkedRoot)
{
  const NoTokenScriptObject node;
  EXPECT_EQ(node.getParent(), nullptr);
  EXPECT_EQ(node.getMCADCiParent(), nullptr);
  EXPECT_TRUE(node.getChildren().isEmpty());
  EXPECT_TRUE(node.getName().isEmpty());
  EXPECT_EQ(node.getCategory(), ScriptObject::CAT_NO_CATEGORY);
  EXPECT_EQ(node.getTObject(), nullptr);
  EXPECT_FALSE(node.isSemanticRoot() || node.isMCADCiSemanticRoot() || node.isObsolete());
  EXPECT_EQ(node.getStageIdentifier(), StageIdentifier(StageIdentifier::NO_STAGE));
  EXPECT_EQ(node.getItemReference(IndexIdentifier::NO_INDEX), QString());
}

TEST(ScriptObject, CategoryNames)
{
  const std::pair<ScriptObject::Category_t, const char*> names[] = {
      {ScriptObject::CAT_NO_CATEGORY, "no_category"},
      {ScriptObject::CAT_PRIMITIVES, "primitives"},
      {ScriptObject::CAT_SYSTEM, "system"},
      {ScriptObject::CAT_FIXED_POINTS, "fixed_points"},
      {ScriptObject::CAT_GDAT_ELEMENTS, "gdat_elements"},
      {ScriptObject::CAT_MEASUREMENTS, "measurements"},
      {ScriptObject::CAT_ANALYSIS, "measurements"},
      {ScriptObject::Category_t(67), ""},
  };
  for (const auto& [category, name] : names)
    EXPECT_EQ(ScriptObject::getCategoryName(category), QLatin1String(name)) << category;

  // Without an installed catalogue the display keys come back unchanged.
  const std::pair<ScriptObject::Category_t, const char*> displayNames[] = {
      {ScriptObject::CAT_PRIMITIVES, "primitives"},
      {ScriptObject::CAT_FIXED_POINTS, "fixed points"},
      {ScriptObject::CAT_GDAT_ELEMENTS, "gps_elements"},
      {ScriptObject::CAT_COMPONENT_DEFINITIONS, "component definitions"},
      {ScriptObject::CAT_ANALYSIS, "analysis"},
      {ScriptObject::Category_t(67), ""},
  };
  for (const auto& [category, name] : displayNames)
    EXPECT_EQ(ScriptObject::getCategoryDisplayName(category), QLatin1String(name)) << category;
}

TEST(ScriptObject, SetCategoryLeavesTheNameAlone)
{
  NoTokenScriptObject node;
  node.setName(QStringLiteral("own"));
  node.setCategory(ScriptObject::CAT_MESHES);
  EXPECT_EQ(node.getName(), QStringLiteral("own"));
  EXPECT_EQ(node.getCategory(), ScriptObject::CAT_MESHES);
}

TEST(ScriptObject, ItemReferenceRules)
{
  auto top = makeNode(QStringLiteral("top"));
  auto primitives = makeNode(QStringLiteral("ignored"), top.get(), ScriptObject::CAT_PRIMITIVES);
  auto plane = makeNode(QStringLiteral("Plane 1"), primitives.get());
  auto center = makeNode(QStringLiteral("center"), plane.get());
  auto quoted = makeNode(QStringLiteral("it's"), plane.get());
  auto quotedBracket = makeNode(QStringLiteral("a\\b'"), primitives.get());
  auto measurements = makeNode(QString(), top.get(), ScriptObject::CAT_MEASUREMENTS);
  auto analysis = makeNode(QString(), top.get(), ScriptObject::CAT_ANALYSIS);

  IndexContainerScriptObject points(nullptr);
  points.setName(QStringLiteral("points"));
  points.setIndexCount(10);
  points.setParent(top.get());
  auto coordinate = makeNode(QStringLiteral("coordinate"), &points);
  auto x = makeNode(QStringLiteral("x"), coordinate.get());

  const IndexIdentifier none = IndexIdentifier::NO_INDEX;
  const std::tuple<const ScriptObject*, IndexIdentifier, const char*> cases[] = {
      {top.get(), none, ""},
      {primitives.get(), none, ".primitives"},
      {plane.get(), none, ".primitives['Plane 1']"},
      {center.get(), none, ".primitives['Plane 1'].center"},
      {quoted.get(), none, ".primitives['Plane 1'].it\\'s"},
      {quotedBracket.get(), none, ".primitives['a\\\\b\\'']"},
      {measurements.get(), none, ".measurements"},
      {analysis.get(), none, ".measurements"},
      {&points, none, ".points"},
      {&points, IndexIdentifier(3), ".points[3]"},
      {&points, IndexIdentifier(1, 2), ".points[(1,2)]"},
      {&points, IndexIdentifier(1, 2, 3), ".points[(1,2,3)]"},
      // The index goes to the nearest indexed node on the path.
      {x.get(), IndexIdentifier(3), ".points[3]['coordinate'].x"},
      {x.get(), none, ".points['coordinate'].x"},
  };
  for (const auto& [node, index, text] : cases)
    EXPECT_EQ(node->getItemReference(index), QString::fromUtf8(text)) << text;
}

TEST(ScriptObject, ItemReferenceFromItemText)
{
  IndexContainerScriptObject points(nullptr);
  points.setName(QStringLiteral("points"));
  points.setIndexCount(5);
  const StageElementScriptObject stage(StageIdentifier(2));
  EXPECT_EQ(ScriptObject::getItemReference(points.getItem(IndexIdentifier(3))), QStringLiteral(".points[3]"));
  EXPECT_EQ(ScriptObject::getItemReference(points.getItem(IndexIdentifier(3), &stage)), QString());
  EXPECT_EQ(ScriptObject::getItemReference(QStringLiteral("I!#:999999999999")), QString());
}

TEST(ScriptObject, GetObjectResolvesScriptObjectsOnly)
{
  SingleElementScriptObject element;
  StageElementScriptObject stage(StageIdentifier(4));
  const ScriptItemName plainItem;
  ScriptObject* stageOut = &element;
  IndexIdentifier index;

  EXPECT_EQ(ScriptObject::getObject(element.getItem(IndexIdentifier(2)), &index), &element);
  EXPECT_EQ(index, IndexIdentifier(2));
  EXPECT_EQ(ScriptObject::getObject(element.getItem(IndexIdentifier(2)), &index, &stageOut), &element);
  EXPECT_EQ(stageOut, ScriptObject::NO_STAGE_OBJECT);

  // With a stage part: only the three-argument form resolves it.
  const QString staged = element.getItem(IndexIdentifier::NO_INDEX, &stage);
  EXPECT_EQ(ScriptObject::getObject(staged, &index), nullptr);
  EXPECT_EQ(ScriptObject::getObject(staged, &index, &stageOut), &element);
  EXPECT_EQ(stageOut, &stage);

  // Items that are no script objects.
  EXPECT_EQ(ScriptObject::getObject(plainItem.getItem(IndexIdentifier::NO_INDEX), &index), nullptr);
  EXPECT_EQ(ScriptObject::getObject(element.getItem(IndexIdentifier::NO_INDEX, &plainItem), &index, &stageOut),
            nullptr);
  EXPECT_EQ(stageOut, nullptr);

  // Nothing found.
  stageOut = &element;
  EXPECT_EQ(ScriptObject::getObject(QStringLiteral("I!#:999999999999"), &index, &stageOut), nullptr);
  EXPECT_EQ(stageOut, ScriptObject::NO_STAGE_OBJECT);
}

TEST(ScriptObject, ChildrenKeepOrderAndLatestNameWins)
{
  auto parent = makeNode(QStringLiteral("p"));
  auto first = makeNode(QStringLiteral("same"), parent.get());
  auto other = makeNode(QStringLiteral("other"), parent.get());
  auto second = makeNode(QStringLiteral("same"), parent.get());
  EXPECT_EQ(parent->getChildren(), (QList<ScriptObject*>{first.get(), other.get(), second.get()}));
  EXPECT_EQ(parent->getChild(QStringLiteral("same")), second.get());
  EXPECT_EQ(parent->getChild(QStringLiteral("Same")), nullptr);
  EXPECT_EQ(parent->getChild(2u), second.get());

  // Renaming moves the map entry only; the position stays.
  other->setName(QStringLiteral("same"));
  EXPECT_EQ(parent->getChild(QStringLiteral("same")), other.get());
  EXPECT_EQ(parent->getChild(QStringLiteral("other")), nullptr);
  EXPECT_EQ(parent->getChild(1u), other.get());

  other->setParent(nullptr);
  EXPECT_EQ(parent->getChild(QStringLiteral("same")), second.get());
  second->setParent(nullptr);
  EXPECT_EQ(parent->getChild(QStringLiteral("same")), first.get());
  EXPECT_EQ(parent->getChildren(), QList<ScriptObject*>{first.get()});

  // Setting the same parent again changes nothing.
  auto last = makeNode(QStringLiteral("last"), parent.get());
  first->setParent(parent.get());
  EXPECT_EQ(parent->getChildren(), (QList<ScriptObject*>{first.get(), last.get()}));
}

TEST(ScriptObject, MovingToAnotherParentRenamesThere)
{
  auto a = makeNode(QStringLiteral("a"));
  auto b = makeNode(QStringLiteral("b"));
  auto child = makeNode(QStringLiteral("child"), a.get());
  child->setParent(b.get());
  child->setName(QStringLiteral("renamed"));
  EXPECT_TRUE(a->getChildren().isEmpty());
  EXPECT_EQ(a->getChild(QStringLiteral("child")), nullptr);
  EXPECT_EQ(b->getChild(QStringLiteral("renamed")), child.get());
}

TEST(ScriptObject, DeletingANodeLeavesItsChildrenAsRootsInBothHierarchies)
{
  auto grandParent = makeNode(QStringLiteral("g"));
  auto node = makeNode(QStringLiteral("n"), grandParent.get());
  auto child = makeNode(QStringLiteral("c"), node.get());
  auto mcadciParent = makeNode(QStringLiteral("mp"));
  auto mcadciChild = makeNode(QStringLiteral("mc"));
  node->setMCADCiParent(mcadciParent.get());
  mcadciChild->setMCADCiParent(node.get());
  child->setMCADCiParent(mcadciParent.get());

  node.reset();
  EXPECT_TRUE(grandParent->getChildren().isEmpty());
  EXPECT_EQ(grandParent->getChild(QStringLiteral("n")), nullptr);
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(mcadciChild->getMCADCiParent(), nullptr);
  EXPECT_EQ(mcadciParent->getMCADCiChildren(), QList<ScriptObject*>{child.get()});
  // The hierarchies are independent: the child keeps its MCADCi parent.
  EXPECT_EQ(child->getMCADCiParent(), mcadciParent.get());

  mcadciParent.reset();
  EXPECT_EQ(child->getMCADCiParent(), nullptr);
}

TEST(ScriptObject, CopyTakesNameCategoryAndFlagsOnly)
{
  auto parent = makeNode(QStringLiteral("p"));
  auto source = makeNode(QStringLiteral("src"), parent.get(), ScriptObject::CAT_MESHES);
  auto child = makeNode(QStringLiteral("c"), source.get());
  TObject object;
  source->setTObject(&object);
  source->setMCADCiParent(parent.get());
  source->setSemanticRoot(true);
  source->setMCADCiSemanticRoot(true);
  source->setObsolete(true);

  const NoTokenScriptObject copy(*source);
  EXPECT_NE(copy.getItem(IndexIdentifier::NO_INDEX), source->getItem(IndexIdentifier::NO_INDEX));
  EXPECT_EQ(copy.getName(), QStringLiteral("src"));
  EXPECT_EQ(copy.getCategory(), ScriptObject::CAT_MESHES);
  EXPECT_TRUE(copy.isSemanticRoot() && copy.isMCADCiSemanticRoot() && copy.isObsolete());
  EXPECT_EQ(copy.getParent(), nullptr);
  EXPECT_EQ(copy.getMCADCiParent(), nullptr);
  EXPECT_TRUE(copy.getChildren().isEmpty());
  EXPECT_EQ(copy.getTObject(), nullptr);
  EXPECT_EQ(parent->getChildren().size(), 1);
}

TEST(ScriptObject, SemanticRootsInBothHierarchies)
{
  auto top = makeNode(QStringLiteral("top"));
  auto middle = makeNode(QStringLiteral("middle"), top.get());
  auto leaf = makeNode(QStringLiteral("leaf"), middle.get());
  leaf->setMCADCiParent(top.get());
  EXPECT_EQ(leaf->getSemanticRoot(), nullptr);
  EXPECT_EQ(leaf->getMCADCiSemanticRoot(), nullptr);

  middle->setSemanticRoot(true);
  top->setMCADCiSemanticRoot(true);
  EXPECT_EQ(leaf->getSemanticRoot(), middle.get());
  EXPECT_EQ(middle->getSemanticRoot(), middle.get());
  EXPECT_EQ(leaf->getMCADCiSemanticRoot(), top.get());
  // The MCADCi flag does not count in the normal tree.
  EXPECT_EQ(top->getSemanticRoot(), nullptr);
}

TEST(ScriptObject, AllMCADCiObjectsInPreOrder)
{
  auto root = makeNode(QStringLiteral("r"));
  auto a = makeNode(QStringLiteral("A"));
  auto a1 = makeNode(QStringLiteral("A1"));
  auto b = makeNode(QStringLiteral("B"));
  a->setMCADCiParent(root.get());
  b->setMCADCiParent(root.get());
  a1->setMCADCiParent(a.get());
  a->setMCADCiParent(root.get()); // unchanged
  std::vector<ScriptObject*> objects{nullptr};
  root->getAllMCADCiObjects(&objects);
  EXPECT_EQ(objects, (std::vector<ScriptObject*>{nullptr, root.get(), a.get(), a1.get(), b.get()}));
}

TEST(ScriptObject, PrintTree)
{
  qunsetenv("KYB_SHOW_SCRIPT_TOKEN");
  Kyb::TokenInterfaceScriptObject top(new TwoTokens);
  top.setName(QStringLiteral("top"));
  auto system = makeNode(QString(), &top, ScriptObject::CAT_SYSTEM);
  SingleElementScriptObject leaf;
  TObject object;
  leaf.setTObject(&object);
  leaf.setName(QStringLiteral("leaf"));
  leaf.setParent(system.get());

  const QString tree = QStringLiteral("-T 'top'\n"
                                      "   - +8.3[mmDeviation 1 Dev invalid format\n"
                                      "   -C (system)\n"
                                      "      O- 'leaf'\n");
  EXPECT_EQ(printed(top, 0), tree);
  EXPECT_EQ(printed(*system, 2), QStringLiteral("      -C (system)\n         O- 'leaf'\n"));

  qputenv("KYB_SHOW_SCRIPT_TOKEN", "");
  const QString withValues = printed(top, 0);
  qunsetenv("KYB_SHOW_SCRIPT_TOKEN");
  EXPECT_EQ(withValues, QStringLiteral("-T 'top'\n"
                                       "   I label 0 Label label@1\n"
                                       "   - +8.3[mmDeviation 1 Dev invalid format\n"
                                       "   -C (system)\n"
                                       "      O- 'leaf'\n"));
}

TEST(ScriptObjectDeathTest, ChildPositionOutOfRange)
{
  auto parent = makeNode(QStringLiteral("p"));
  auto child = makeNode(QStringLiteral("c"), parent.get());
  EXPECT_DEATH(parent->getChild(1u), "Internal program error: invalid child index");
}

namespace
{
class ApplicationRoot : public testing::Test
{
protected:
  void SetUp() override
  {
    Kyb::Token::InitDefaults(QStringLiteral("/data/projects"), QStringLiteral("/scratch"));
    ScriptObject::createApplicationScriptObject();
  }
  void TearDown() override
  {
    ScriptObject::deleteApplicationScriptObject();
    Kyb::Token::CloseDefaults();
  }
};
} // namespace

TEST_F(ApplicationRoot, PathsStartAtTheApplicationNode)
{
  ScriptObject* app = ScriptObject::getApplicationScriptObject();
  EXPECT_EQ(app->getItemReference(IndexIdentifier::NO_INDEX), QStringLiteral("zuv.app"));
  EXPECT_EQ(ScriptObject::getSystemScriptObject()->getItemReference(IndexIdentifier::NO_INDEX),
            QStringLiteral("zuv.app.system"));

  auto primitives = makeNode(QString(), app, ScriptObject::CAT_PRIMITIVES);
  auto plane = makeNode(QStringLiteral("Plane 1"), primitives.get());
  EXPECT_EQ(plane->getItemReference(IndexIdentifier::NO_INDEX), QStringLiteral("zuv.app.primitives['Plane 1']"));
  EXPECT_EQ(ScriptObject::getItemReference(plane->getItem(IndexIdentifier::NO_INDEX)),
            QStringLiteral("zuv.app.primitives['Plane 1']"));
}

TEST_F(ApplicationRoot, TreeDumpOfTheRoots)
{
  qunsetenv("KYB_SHOW_SCRIPT_TOKEN");
  const QStringList lines = printed(*ScriptObject::getApplicationScriptObject(), 0).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.first(), QStringLiteral("-T 'app'"));
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("   -C (system)"));
  EXPECT_EQ(lines.last(), QString());
  // Only tokens whose text does not parse show up in between.
  for (qsizetype i = 1; i < lines.size() - 2; ++i)
    EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" invalid format"))) << lines[i].toStdString();
}
