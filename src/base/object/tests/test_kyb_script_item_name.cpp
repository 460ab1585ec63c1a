#include "kyb_script_item_name.h"

#include "token_identifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using Kyb::IndexIdentifier;
using Kyb::ScriptItemName;

namespace
{
std::uint64_t itemNumber(const ScriptItemName& item)
{
  const QString name = item.getItem(IndexIdentifier::NO_INDEX);
  EXPECT_TRUE(name.startsWith(QStringLiteral("I!#:"))) << name.toStdString();
  return name.mid(4).toULongLong();
}

// A stored IndexIdentifier that is clearly not written by a lookup.
const IndexIdentifier UNTOUCHED(91, 92, 93);
ScriptItemName* const UNTOUCHED_STAGE = reinterpret_cast<ScriptItemName*>(0x10);
} // namespace

TEST(ScriptItemName, NamesCountUpAndAreNeverReused)
{
  auto first = std::make_unique<ScriptItemName>();
  const std::uint64_t firstNumber = itemNumber(*first);
  first.reset();
  const ScriptItemName second;
  const ScriptItemName copy(second);
  EXPECT_EQ(itemNumber(second), firstNumber + 1);
  EXPECT_EQ(itemNumber(copy), firstNumber + 2);
  EXPECT_EQ(second.getItem(IndexIdentifier::NO_INDEX), QStringLiteral("I!#:%1").arg(firstNumber + 1));
}

TEST(ScriptItemName, AssignmentKeepsNamesAndRegistrations)
{
  ScriptItemName target;
  const ScriptItemName source;
  const QString targetName = target.getItem(IndexIdentifier::NO_INDEX);
  target = source;
  IndexIdentifier index;
  EXPECT_EQ(target.getItem(IndexIdentifier::NO_INDEX), targetName);
  EXPECT_EQ(ScriptItemName::getObject(targetName, &index), &target);
  EXPECT_EQ(ScriptItemName::getObject(source.getItem(IndexIdentifier::NO_INDEX), &index), &source);
}

TEST(ScriptItemName, ItemTextsOfEveryForm)
{
  const ScriptItemName item;
  const ScriptItemName stage;
  const QString name = item.getItem(IndexIdentifier::NO_INDEX);
  const QString stageName = stage.getItem(IndexIdentifier::NO_INDEX);
  struct Case
  {
    IndexIdentifier index;
    const ScriptItemName* stage;
    QString text;
  };
  const Case cases[] = {
      {IndexIdentifier::NO_INDEX, nullptr, name},
      {IndexIdentifier(7), nullptr, "A7/" + name},
      {IndexIdentifier(1, 2), nullptr, "B1/2/" + name},
      {IndexIdentifier(1, 2, 4294967295u), nullptr, "C1/2/4294967295/" + name},
      {IndexIdentifier::NO_INDEX, &stage, "S" + name + "/" + stageName},
      {IndexIdentifier(7), &stage, "T7/" + name + "/" + stageName},
      {IndexIdentifier(0, 5), &stage, "U0/5/" + name + "/" + stageName},
      {IndexIdentifier(1, 2, 3), &stage, "V1/2/3/" + name + "/" + stageName},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(item.getItem(c.index, c.stage), c.text);
    if (!c.stage)
    {
      EXPECT_EQ(item.getItem(c.index), c.text);
    }

    // Reading the text back gives the item, the index and the stage item.
    IndexIdentifier index = UNTOUCHED;
    ScriptItemName* stageItem = UNTOUCHED_STAGE;
    EXPECT_EQ(ScriptItemName::getObject(c.text, &index, &stageItem), &item);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(index.getDimensions(), c.index.getDimensions());
    EXPECT_EQ(stageItem, c.stage);

    // Only texts without a stage part resolve through the two-argument form.
    EXPECT_EQ(ScriptItemName::getObject(c.text, &index), c.stage ? nullptr : &item);
  }
}

TEST(ScriptItemName, MalformedOrUnknownTextsGiveNullAndLeaveOutputsAlone)
{
  auto gone = std::make_unique<ScriptItemName>();
  const QString goneName = gone->getItem(IndexIdentifier::NO_INDEX);
  gone.reset();
  const ScriptItemName item;
  const QString name = item.getItem(IndexIdentifier::NO_INDEX);
  const QString texts[] = {
      goneName,          // destroyed item
      "I!#:",            // shorter than five characters
      "X" + name.mid(1), // no form letter
      "i" + name.mid(1), // form letters are case-sensitive
      "A7" + name,       // no "/" after the digits
      "B1/" + name,      // too few index values
      "S" + name,        // no stage separator
      "A1x/" + name,     // a non-digit before the "/"
  };
  for (const QString& text : texts)
  {
    SCOPED_TRACE(text.toStdString());
    IndexIdentifier index = UNTOUCHED;
    ScriptItemName* stageItem = UNTOUCHED_STAGE;
    EXPECT_EQ(ScriptItemName::getObject(text, &index, &stageItem), nullptr);
    EXPECT_EQ(stageItem, UNTOUCHED_STAGE);
    if (!text.startsWith(QLatin1Char('I')) || text.size() < 5)
    {
      EXPECT_EQ(index, UNTOUCHED);
    }
  }
  // Nothing after the "/".
  IndexIdentifier index = UNTOUCHED;
  EXPECT_EQ(ScriptItemName::getObject(QStringLiteral("A123/"), &index), nullptr);
  EXPECT_EQ(index, UNTOUCHED);
}

TEST(ScriptItemName, EmptyDigitRunReadsAsZero)
{
  const ScriptItemName item;
  IndexIdentifier index;
  EXPECT_EQ(ScriptItemName::getObject("A/" + item.getItem(IndexIdentifier::NO_INDEX), &index), &item);
  EXPECT_EQ(index, IndexIdentifier(0));
  // Digits of other scripts count with their decimal value.
  EXPECT_EQ(ScriptItemName::getObject(QStringLiteral("A\u0663/") + item.getItem(IndexIdentifier::NO_INDEX), &index),
            &item);
  EXPECT_EQ(index, IndexIdentifier(3));
}

TEST(ScriptItemName, StagedTextWritesIndexBeforeFailing)
{
  const ScriptItemName item;
  const QString name = item.getItem(IndexIdentifier::NO_INDEX);
  IndexIdentifier index = UNTOUCHED;
  ScriptItemName* stageItem = UNTOUCHED_STAGE;
  // No "/" after the item name.
  EXPECT_EQ(ScriptItemName::getObject("T4/" + name, &index, &stageItem), nullptr);
  EXPECT_EQ(index, IndexIdentifier(4));
  EXPECT_EQ(stageItem, UNTOUCHED_STAGE);

  // A stage name that no live item has.
  index = UNTOUCHED;
  EXPECT_EQ(ScriptItemName::getObject("T5/" + name + "/I!#:999999999999", &index, &stageItem), nullptr);
  EXPECT_EQ(index, IndexIdentifier(5));
  EXPECT_EQ(stageItem, UNTOUCHED_STAGE);
}

TEST(ScriptItemName, IndexValuesWrapInThirtyTwoBits)
{
  const ScriptItemName item;
  IndexIdentifier index;
  // 4294967296 wraps to 0, 4294967297 to 1.
  EXPECT_EQ(ScriptItemName::getObject("B4294967296/4294967297/" + item.getItem(IndexIdentifier::NO_INDEX), &index),
            &item);
  EXPECT_EQ(index, IndexIdentifier(0, 1));
}

TEST(ScriptItemName, ConcurrentItemsGetDistinctNames)
{
  constexpr int THREADS = 4;
  constexpr int ITEMS = 500;
  std::vector<std::vector<QString>> names(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&names, t] {
      for (int i = 0; i < ITEMS; ++i)
      {
        const ScriptItemName item;
        IndexIdentifier index;
        const QString name = item.getItem(IndexIdentifier::NO_INDEX);
        EXPECT_EQ(ScriptItemName::getObject(name, &index), &item);
        names[t].push_back(name);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  std::set<QString> distinct;
  for (const auto& list : names)
    distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), std::size_t(THREADS * ITEMS));
}

// An item held in a static that was made before the first item exists is
// destroyed at exit after everything built later; leaving the name registry
// then must not touch freed memory (the sanitizers turn that into a failure).
TEST(ScriptItemNameDeathTest, ItemHeldInAnEarlierStaticLeavesTheRegistryAtExit)
{
  using HeldItems = std::map<int, std::unique_ptr<ScriptItemName>>;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static HeldItems held;
        held.emplace(0, std::make_unique<ScriptItemName>());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}
