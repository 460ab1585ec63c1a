#include "kyb_stage_element_script_object_container.h"

#include "kyb_script_object_kinds.h"
#include "test_stage_support.h"

#include <gtest/gtest.h>

#include <memory>

using Kyb::IndexIdentifier;
using Kyb::NoTokenScriptObject;
using Kyb::ScriptObject;
using Kyb::StageElementScriptObject;
using Kyb::StageElementScriptObjectContainer;
using Kyb::StageIdentifier;
using TestSupport::NO_STAGE;
using TestSupport::ValueObject;

namespace
{
constexpr auto CATEGORY = ScriptObject::CAT_ADAPTERS;

std::uint64_t itemNumber(const ScriptObject* object)
{
  return object->getItem(IndexIdentifier::NO_INDEX).mid(4).toULongLong();
}

QString address(const void* pointer)
{
  return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

// A project object and a stages object with the stage objects 1 and 2.
class StageElementContainerTest : public testing::Test
{
protected:
  StageElementContainerTest()
  {
    project.setName(QStringLiteral("project"));
    stages.setCategory(ScriptObject::CAT_STAGES);
    addStageObject(stage1, QStringLiteral("S1"));
    addStageObject(stage2, QStringLiteral("S2"));
  }

  void addStageObject(StageElementScriptObject& stage, const QString& name)
  {
    stage.setName(name);
    stage.setParent(&stages);
  }

  // A container with groups for the stages 1 and 2 besides the project's.
  std::unique_ptr<StageElementScriptObjectContainer> stagedContainer()
  {
    auto container = std::make_unique<StageElementScriptObjectContainer>(&project, &stages, CATEGORY);
    container->stageAdded(&stage1);
    container->stageAdded(&stage2);
    return container;
  }

  NoTokenScriptObject project;
  NoTokenScriptObject stages;
  StageElementScriptObject stage1{StageIdentifier(1)};
  StageElementScriptObject stage2{StageIdentifier(2)};
  ValueObject element;
  ValueObject other;
};
} // namespace

TEST_F(StageElementContainerTest, StagelessContainerHasTheProjectGroupOnly)
{
  const StageElementScriptObjectContainer container(&project, CATEGORY);
  ScriptObject* group = container.getGroupScriptObject(NO_STAGE);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getParent(), &project);
  EXPECT_EQ(group->getCategory(), CATEGORY);
  EXPECT_TRUE(group->getName().isEmpty());
  EXPECT_EQ(group->getStageIdentifier(), StageIdentifier(NO_STAGE));
  EXPECT_EQ(container.getGroupScriptObject(StageIdentifier(1)), nullptr);
  EXPECT_EQ(container.toString(), QStringLiteral("groups='4294967295', \n"));
}

TEST_F(StageElementContainerTest, AddElementCreatesOneObjectPerGroupAndRefersToTheNoStageOne)
{
  auto container = stagedContainer();
  element.setScriptObject(new NoTokenScriptObject); // replaced, and deleted since the element owns it
  container->addElement(&element, QStringLiteral("Adapter 1"));

  const ScriptObject* objects[] = {container->getScriptObject(&element, StageIdentifier(1)),
                                   container->getScriptObject(&element, StageIdentifier(2)),
                                   container->getScriptObject(&element, NO_STAGE)};
  for (const ScriptObject* object : objects)
  {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getParent(), container->getGroupScriptObject(object->getStageIdentifier()));
    EXPECT_EQ(object->getName(), QStringLiteral("Adapter 1"));
    EXPECT_EQ(object->getTObject(), &element);
  }
  EXPECT_EQ(objects[0]->getStageIdentifier(), StageIdentifier(1));
  EXPECT_EQ(objects[1]->getStageIdentifier(), StageIdentifier(2));
  // Created in ascending stage order, the no-stage object last.
  EXPECT_LT(itemNumber(objects[0]), itemNumber(objects[1]));
  EXPECT_LT(itemNumber(objects[1]), itemNumber(objects[2]));
  EXPECT_EQ(element.getScriptObject(), objects[2]);

  EXPECT_EQ(objects[2]->getItemReference(IndexIdentifier::NO_INDEX), QStringLiteral(".adapters['Adapter 1']"));
  EXPECT_EQ(objects[0]->getItemReference(IndexIdentifier::NO_INDEX),
            QStringLiteral(".stages['S1'].adapters['Adapter 1']"));
  EXPECT_EQ(container->toString(), QStringLiteral("groups='1, 2, 4294967295', object=0x%1, name='Adapter 1': "
                                                  "stage_ids='1, 2, 4294967295'\n\n")
                                       .arg(address(&element)));
}

TEST_F(StageElementContainerTest, NewStageGetsObjectsNamedWithTheCurrentName)
{
  StageElementScriptObjectContainer container(&project, &stages, CATEGORY);
  container.addElement(&element, QStringLiteral("old"));
  container.addElement(&other, QStringLiteral("b"));
  container.renameElement(&element, QStringLiteral("new"));
  EXPECT_EQ(container.getScriptObject(&element, NO_STAGE)->getName(), QStringLiteral("new"));

  container.stageAdded(&stage2);
  ScriptObject* group = container.getGroupScriptObject(StageIdentifier(2));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getParent(), &stage2);
  EXPECT_EQ(container.getScriptObject(&element, StageIdentifier(2))->getName(), QStringLiteral("new"));
  EXPECT_EQ(container.getScriptObject(&other, StageIdentifier(2))->getName(), QStringLiteral("b"));
  EXPECT_EQ(group->getChildren().size(), 2);
  // The elements keep referring to their no-stage objects.
  EXPECT_EQ(element.getScriptObject(), container.getScriptObject(&element, NO_STAGE));
}

TEST_F(StageElementContainerTest, StageRemovedDeletesTheGroupAndItsObjects)
{
  auto container = stagedContainer();
  container->addElement(&element, QStringLiteral("a"));
  container->stageRemoved(StageIdentifier(1));
  EXPECT_EQ(container->getGroupScriptObject(StageIdentifier(1)), nullptr);
  EXPECT_TRUE(stage1.getChildren().isEmpty());
  EXPECT_EQ(container->getScriptObject(&element, StageIdentifier(1)), nullptr);
  EXPECT_NE(container->getScriptObject(&element, StageIdentifier(2)), nullptr);
  // The stage can come back.
  container->stageAdded(&stage1);
  EXPECT_NE(container->getScriptObject(&element, StageIdentifier(1)), nullptr);
}

TEST_F(StageElementContainerTest, UpdateElementFillsOnlyMissingStages)
{
  auto container = stagedContainer();
  element.addStages(TestSupport::stages({1, 2}), ValueObject::ADD_STAGE_VALID);
  container->addElement(&element, QStringLiteral("a"));
  ScriptObject* before = container->getScriptObject(&element, StageIdentifier(1));
  container->updateElement(&element);
  EXPECT_EQ(container->getScriptObject(&element, StageIdentifier(1)), before);
  EXPECT_EQ(container->getGroupScriptObject(StageIdentifier(1))->getChildren().size(), 1);
}

TEST_F(StageElementContainerTest, RemoveElementLeavesItWithoutScriptObject)
{
  auto container = stagedContainer();
  container->addElement(&element, QStringLiteral("a"));
  container->addElement(&other, QStringLiteral("b"));
  container->removeElement(&element);
  EXPECT_EQ(element.getScriptObject(), nullptr);
  EXPECT_EQ(container->getScriptObject(&element, NO_STAGE), nullptr);
  EXPECT_EQ(container->getGroupScriptObject(NO_STAGE)->getChildren(),
            QList<ScriptObject*>{container->getScriptObject(&other, NO_STAGE)});
  // Added again, it gets new objects.
  container->addElement(&element, QStringLiteral("a"));
  EXPECT_EQ(element.getScriptObject(), container->getScriptObject(&element, NO_STAGE));
}

TEST_F(StageElementContainerTest, ClearReturnsToTheConstructedState)
{
  auto container = stagedContainer();
  container->addElement(&element, QStringLiteral("a"));
  container->clear();
  EXPECT_EQ(container->toString(), QStringLiteral("groups='4294967295', \n"));
  EXPECT_TRUE(stage1.getChildren().isEmpty());
  EXPECT_EQ(project.getChildren().size(), 1);
  // The element may be added again; its stale reference is dropped.
  container->addElement(&element, QStringLiteral("a"));
  EXPECT_EQ(element.getScriptObject(), container->getScriptObject(&element, NO_STAGE));
}

TEST_F(StageElementContainerTest, DestructionDeletesEveryObjectItCreated)
{
  {
    auto container = stagedContainer();
    container->addElement(&element, QStringLiteral("a"));
  }
  EXPECT_TRUE(project.getChildren().isEmpty());
  EXPECT_TRUE(stage1.getChildren().isEmpty());
  EXPECT_TRUE(stage2.getChildren().isEmpty());
}

using StageElementContainerDeathTest = StageElementContainerTest;

TEST_F(StageElementContainerDeathTest, BadConstruction)
{
  NoTokenScriptObject categorised;
  categorised.setCategory(ScriptObject::CAT_PROJECT);
  NoTokenScriptObject noCategory;
  EXPECT_DEATH(StageElementScriptObjectContainer(nullptr, CATEGORY), "Project script object is NULL");
  EXPECT_DEATH(StageElementScriptObjectContainer(&categorised, CATEGORY),
               "Project script object must not have a category");
  EXPECT_DEATH(StageElementScriptObjectContainer(&project, &noCategory, CATEGORY),
               "Stages script object does not have a valid category");

  const StageElementScriptObjectContainer first(&project, CATEGORY);
  EXPECT_DEATH(StageElementScriptObjectContainer(&project, CATEGORY),
               "Duplicate category in project item group: adapters");
}

TEST_F(StageElementContainerDeathTest, CategoryNameUsedBelowAStage)
{
  NoTokenScriptObject namedLikeTheCategory;
  namedLikeTheCategory.setName(QStringLiteral("adapters"));
  namedLikeTheCategory.setParent(&stage2);
  EXPECT_DEATH(StageElementScriptObjectContainer(&project, &stages, CATEGORY),
               "Duplicate category in stage item group: adapters");
}

TEST_F(StageElementContainerDeathTest, Misuse)
{
  StageElementScriptObjectContainer stageless(&project, ScriptObject::CAT_BODIES);
  EXPECT_DEATH(stageless.stageAdded(&stage1), "Stage added in stageless application");
  EXPECT_DEATH(stageless.stageRemoved(StageIdentifier(1)), "Stage removed in stageless application");

  auto container = stagedContainer();
  container->addElement(&element, QStringLiteral("a"));
  EXPECT_DEATH(container->stageAdded(&stage1), "Group script object for that stage already existing");
  EXPECT_DEATH(container->stageRemoved(StageIdentifier(7)), "Group script object for that stage does not exist");
  EXPECT_DEATH(container->addElement(&element, QStringLiteral("a")), "Element has already been added");
  EXPECT_DEATH(container->removeElement(&other), "Element not registered");
  EXPECT_DEATH(container->updateElement(&other), "Element not registered");
  EXPECT_DEATH(container->renameElement(&other, QStringLiteral("x")), "Invalid element");

  element.addStages(TestSupport::stages({5}), ValueObject::ADD_STAGE_VALID);
  EXPECT_DEATH(container->updateElement(&element), "Group script object not found");
}
