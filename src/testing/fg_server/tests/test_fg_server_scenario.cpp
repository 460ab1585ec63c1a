#include "fg_server_catalogue.h"
#include "fg_server_images.h"
#include "fg_server_scenario.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FGStandIn;

namespace
{
TEST(StandInScenario, CallRulesOverrideTheRuleForEveryCall)
{
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.parse("# snaps fail twice\n"
                             "57 status 0   # default\n"
                             "57 @1 status 6\n"
                             "57 @2 status 6\n"
                             "123 record 2a00 0000\n"
                             "0x10003 code 0x10002\n"
                             "60 @3 video 66 7\n"
                             "60 @3 thread 65792 4 0100 noack\n"
                             "31 close\n",
                             &error))
      << error;
  EXPECT_EQ(scenario.answerFor(57, 1).status, 6);
  EXPECT_EQ(scenario.answerFor(57, 2).status, 6);
  EXPECT_TRUE(scenario.answerFor(57, 3).hasStatus);
  EXPECT_EQ(scenario.answerFor(57, 3).status, 0);
  EXPECT_EQ(scenario.answerFor(123, 9).record, (std::vector<char>{0x2a, 0, 0, 0}));
  EXPECT_EQ(scenario.answerFor(0x10003, 1).code, 0x10002);
  EXPECT_TRUE(scenario.answerFor(31, 1).closeAfterHeader);
  EXPECT_FALSE(scenario.answerFor(32, 1).hasStatus);

  const Answer pushes = scenario.answerFor(60, 3);
  ASSERT_EQ(pushes.pushes.size(), 2u);
  EXPECT_EQ(pushes.pushes[0].channel, Push::VIDEO);
  EXPECT_TRUE(pushes.pushes[0].expectAck);
  EXPECT_EQ(pushes.pushes[1].channel, Push::THREAD);
  EXPECT_EQ(pushes.pushes[1].code, 65792);
  EXPECT_EQ(pushes.pushes[1].payload, (std::vector<char>{1, 0}));
  EXPECT_FALSE(pushes.pushes[1].expectAck);
  EXPECT_TRUE(scenario.answerFor(60, 2).pushes.empty());
}

TEST(StandInScenario, AsyncErrorPushesExpectNoAcknowledgement)
{
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(scenario.parse("60 video 85 21\n", &error));
  EXPECT_FALSE(scenario.answerFor(60, 1).pushes.at(0).expectAck);
}

TEST(StandInScenario, BrokenLinesAreRefusedWithTheirNumber)
{
  for (const char* text : {"x status 1\n", "57 @0 status 1\n", "57 status\n", "57 record 0g\n", "57 record 123\n",
                           "57 explode\n", "57 thread 120\n"})
  {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(scenario.parse(std::string("\n") + text, &error)) << text;
    EXPECT_EQ(error.rfind("scenario line 2: ", 0), 0u) << error;
  }
}

TEST(StandInCatalogue, ResultRecordSizes)
{
  struct Case
  {
    int function;
    unsigned int size;
  };
  for (const Case& item : {Case{11, 1196}, Case{13, 34928}, Case{33, 24}, Case{126, 776}, Case{0x10011, 168},
                           Case{0x20002, 12}, Case{54, 0}, Case{65535, 0}, Case{-1, 0}})
    EXPECT_EQ(resultRecordSize(item.function), item.size) << item.function;
}

} // namespace

namespace
{
TEST(StandInImages, TextureSnapsShowThePatternMovedByTheShift)
{
  auto scenarioAnswer = [](const std::string& text) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.parse(text, &error)) << error;
    return scenario.answerFor(57, 1);
  };
  const Answer answer = scenarioAnswer("57 texture 1.5 -2\n");
  ASSERT_TRUE(answer.hasTexture);
  EXPECT_EQ(answer.textureX, 1.5);
  EXPECT_EQ(answer.textureY, -2.0);

  ImageStore store;
  std::vector<char> allocate(24, 0);
  const std::uint32_t geometry[] = {3, 16, 8, 16, 1};
  std::memcpy(allocate.data(), geometry, sizeof geometry);
  ASSERT_EQ(store.allocate(allocate), 0);
  std::vector<char> snap(1548, 0);
  const std::uint32_t first = 3, count = 1;
  std::memcpy(snap.data(), &first, 4);
  std::memcpy(snap.data() + 1540, &count, 4);
  store.useTexture(true, 2.0, 1.0);
  std::vector<char> result;
  ASSERT_EQ(store.multiSnap(snap, &result), 0);
  // The header, then the pixels through a transfer block.
  std::vector<char> request(4, 0);
  std::memcpy(request.data(), &first, 4);
  result.clear();
  ASSERT_EQ(store.header(request, &result), 0);
  std::vector<char> pixels(16 * 8 * 2);
  ASSERT_EQ(store.nextPiece(pixels.data(), std::uint32_t(pixels.size())), 0);
  std::uint16_t value;
  std::memcpy(&value, pixels.data() + 2 * (5 * 16 + 7), 2);
  EXPECT_EQ(value, ImageStore::textureValue(5.0, 4.0, 16)); // pixel (7, 5) shows the pattern at (5, 4)
  EXPECT_NE(ImageStore::textureValue(5.0, 4.0, 16), ImageStore::textureValue(6.0, 4.0, 16));
}
} // namespace
