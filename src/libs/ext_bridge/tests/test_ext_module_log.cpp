#include "ext_module_log.h"
#include "ext_os.h"

#include "channel_test_support.h"
#include "environment_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExtModule;
using ChannelTest::readFile;
using TestSupport::EnvironmentGuard;

namespace
{

std::string tempPath(const char* stem)
{
  return OS::getTempDir() + ChannelTest::uniqueName(stem);
}

} // namespace

TEST(LogObjectTest, LevelFromEnvironment)
{
  struct Case
  {
    const char* modules;
    const char* commands;
    unsigned int level;
  };
  const Case cases[] = {{nullptr, nullptr, 1},  {"", nullptr, 1},    {"level0", nullptr, 0}, {"level1", "x", 1},
                        {"level3", nullptr, 3}, {"yes", nullptr, 2}, {nullptr, "1", 2},      {"", "1", 2}};
  for (const Case& c : cases)
  {
    EnvironmentGuard modules("KYB_DEBUG_MODULES", c.modules);
    EnvironmentGuard commands("KYB_DEBUG_COMMANDS", c.commands);
    EXPECT_EQ(LogObject().getLogLevel(), c.level) << (c.modules ? c.modules : "(unset)");
  }
}

TEST(LogObjectTest, FileGetsHeaderAndLinesUpToItsLevel)
{
  const std::string path = tempPath("log");
  {
    LogObject log(2);
    log.setLogPrefix("Conv[Client]");
    log.setLogFile(path.c_str());
    log.log(1, "first");
    log.log(3, "too detailed");
    log.logFormat(2, "value %d", 42);
    log.suppressLogging(true);
    log.log(1, "suppressed");
    log.suppressLogging(false);
    log.log(0, "last");
  }
  const std::string text = readFile(path);
  ASSERT_EQ(text.rfind("6.2.0-6 Build 2010-02-05\nlevel 2 - ", 0), 0u) << text;
  // The time text ends in a line feed of its own, so an empty line follows the header.
  const size_t body = text.find("\n\n");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(text.substr(body + 2), "Conv[Client]: first\nConv[Client]: value 42\nConv[Client]: last\n");
  struct stat status
  {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::remove(path.c_str());
}

TEST(LogObjectTest, LevelZeroWritesOnlyLevelZero)
{
  const std::string path = tempPath("log0");
  {
    LogObject log(0);
    log.setLogFile(path.c_str());
    log.log(1, "one");
    log.log(0, "zero");
  }
  const std::string text = readFile(path);
  EXPECT_EQ(text.find("one"), std::string::npos);
  EXPECT_NE(text.find(": zero\n"), std::string::npos);
  std::remove(path.c_str());
}

TEST(LogObjectTest, ConsoleLineHasPrefix)
{
  EnvironmentGuard console("KYB_DEBUG_MODULES_CONSOLE", "1");
  LogObject log(1);
  log.setLogPrefix("Conv[Server]");
  testing::internal::CaptureStdout();
  log.log(1, "hello");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Conv[Server]: hello\n");
}

TEST(LogObjectTest, PlantedLinkIsNotFollowed)
{
  const std::string target = tempPath("target");
  const std::string link = tempPath("link");
  {
    std::FILE* file = std::fopen(target.c_str(), "w");
    std::fputs("keep me", file);
    std::fclose(file);
  }
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  {
    LogObject log(1);
    log.setLogFile(link.c_str());
    log.log(1, "written?");
  }
  EXPECT_EQ(readFile(target), "keep me");
  std::remove(link.c_str());
  std::remove(target.c_str());
}

TEST(LogObjectTest, NewFileTruncatesAndNullPathCloses)
{
  const std::string path = tempPath("trunc");
  LogObject log(1);
  log.setLogFile(path.c_str());
  log.log(1, "old");
  log.setLogFile(path.c_str());
  log.log(1, "new");
  log.setLogFile(nullptr);
  log.log(1, "after close");
  const std::string text = readFile(path);
  EXPECT_EQ(text.find("old"), std::string::npos);
  EXPECT_NE(text.find("new"), std::string::npos);
  EXPECT_EQ(text.find("after close"), std::string::npos);
  std::remove(path.c_str());
}

TEST(FormatTextTest, CutsAt4095Characters)
{
  const std::string longText(5000, 'a');
  EXPECT_EQ(formatText("%s", longText.c_str()).size(), 4095u);
  EXPECT_EQ(formatText("%d-%s", 7, "x"), "7-x");
}

TEST(StringToolsTest, Conversions)
{
  const std::pair<const char*, int> ints[] = {
      {"42", 42}, {"  -17", -17}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
  for (const auto& [text, value] : ints)
    EXPECT_EQ(StringTools::toInt(text), value) << text;
  EXPECT_EQ(StringTools::toUInt("-5"), 0u);
  EXPECT_EQ(StringTools::toUInt("5"), 5u);
  EXPECT_EQ(StringTools::number(-3), "-3");
  EXPECT_EQ(StringTools::number(4000000000u), "4000000000");
}
