#include "kyb_os.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Kyb::OS;

namespace
{
TEST(OSProcess, ownAndForeignProcessIds)
{
  EXPECT_EQ(OS::getPID(), static_cast<int>(::getpid()));
  EXPECT_TRUE(OS::pidExists(OS::getPID()));
  EXPECT_TRUE(OS::pidExists(1));
  EXPECT_TRUE(OS::processCanBeTerminated(OS::getPID()));
  for (int pid : {0, -1, -OS::getPID()})
    EXPECT_FALSE(OS::pidExists(pid)) << pid;

  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(OS::pidExists(child));
  EXPECT_FALSE(OS::processCanBeTerminated(child));
}

TEST(OSProcess, executeShellSucceedsExactlyOnExitCodeZero)
{
  struct Case
  {
    const char* commandLine;
    bool success;
  };
  for (const Case& c :
       {Case{"true", true}, Case{"false", false}, Case{"sh -c \"exit 3\"", false}, Case{"sh -c \"kill -9 $$\"", false},
        Case{"/nonexistent/program", false}, Case{"no-such-program-anywhere", false}, Case{"", false},
        Case{"sh -c \"test $# = 1\" x \"a b\"", true}})
    EXPECT_EQ(OS::executeShell(c.commandLine), c.success) << c.commandLine;
}

TEST(OSProcess, executeShellPassesTheEnvironmentButNoDescriptors)
{
  ASSERT_TRUE(OS::setEnv("KYB_OS_SHELL_TEST", "yes"));
  EXPECT_TRUE(OS::executeShell("sh -c \"test $KYB_OS_SHELL_TEST = yes\""));
  OS::setEnv("KYB_OS_SHELL_TEST", "");

  const int inheritable = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(inheritable, 3);
  const QString probe = QString("sh -c \"test ! -e /proc/self/fd/%1\"").arg(inheritable);
  EXPECT_TRUE(OS::executeShell(probe));
  ::close(inheritable);
}

TEST(OSProcess, executeShellInTheBackgroundReturnsAtOnce)
{
  QTemporaryDir dir;
  const QString marker = dir.path() + "/done";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OS::executeShell("sh -c \"sleep 0.3; touch " + marker + "\"", OS::RUN_BACKGROUND));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_FALSE(OS::executeShell("no-such-program-anywhere", OS::RUN_BACKGROUND));
  for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
    OS::usleep(50000);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST(OSProcess, executeShellCannotCaptureOutput)
{
  QString output;
  EXPECT_DEATH(OS::executeShell("true", OS::RUN_WAIT, &output, nullptr),
               "Internal program error: stdout and stderr output not possible in windows\nin function "
               "Kyb::executeShellInternal\nin file os_system");
  EXPECT_DEATH(OS::executeShell("true", OS::RUN_WAIT, nullptr, &output), "stdout and stderr output not possible");
}

TEST(OSProcess, executeShellAsUserIsNotAvailable)
{
  EXPECT_FALSE(OS::executeShellAsUser("user", "secret", "/bin/true", "true"));
}

TEST(OSProcess, usleepRoundsUpToWholeMilliseconds)
{
  struct Case
  {
    unsigned microseconds;
    int atLeastMilliseconds;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1000, 1}, Case{1001, 2}, Case{15500, 16}})
  {
    const auto start = std::chrono::steady_clock::now();
    OS::usleep(c.microseconds);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.atLeastMilliseconds))
        << c.microseconds;
  }
}

TEST(OSProcess, numberOfCPUsWithAndWithoutOverride)
{
  const int system = OS::getNumberOfCPUs();
  EXPECT_GE(system, 1);
  OS::setNumberOfCPUs(3);
  EXPECT_EQ(OS::getNumberOfCPUs(), 3);
  OS::setNumberOfCPUs(0);
  EXPECT_EQ(OS::getNumberOfCPUs(), system);
}

TEST(OSTime, getTimeHasMillisecondResolution)
{
  std::uint32_t seconds = 0;
  std::uint32_t microseconds = 1;
  OS::getTime(&seconds, &microseconds);
  EXPECT_LE(std::abs(static_cast<long long>(seconds) - static_cast<long long>(std::time(nullptr))), 1);
  EXPECT_LT(microseconds, 1000000u);
  EXPECT_EQ(microseconds % 1000, 0u);
  OS::getTime(nullptr, nullptr);

  const unsigned random = OS::getRandom();
  EXPECT_GE(random, static_cast<unsigned>(OS::getPID()) + seconds);
  EXPECT_LE(random, static_cast<unsigned>(OS::getPID()) + seconds + 2);
}

// Local time is UTC within these tests, so the results are fixed numbers.
class OSLocalTime : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_hadTZ = OS::getEnv("TZ", &m_tz);
    OS::setEnv("TZ", "UTC");
    ::tzset();
  }

  void TearDown() override
  {
    if (m_hadTZ)
      OS::setEnv("TZ", m_tz);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

  QString m_tz;
  bool m_hadTZ = false;
};

TEST_F(OSLocalTime, convertTimeGivesSecondsSince1970)
{
  struct Case
  {
    int second, minute, hour, day, month, year;
    std::uint32_t expected;
  };
  for (const Case& c :
       {Case{0, 0, 0, 1, 1, 1970, 0}, Case{0, 0, 0, 2, 1, 1970, 86400}, Case{56, 34, 12, 1, 3, 2000, 951914096},
        Case{0, 17, 20, 20, 7, 1969, 17353020}, Case{59, 59, 23, 31, 12, 1900, 31535999}, Case{0, 0, 0, 1, 1, 2200, 0}})
  {
    std::uint32_t seconds = 1;
    std::uint32_t microseconds = 0;
    OS::convertTime(&seconds, &microseconds, 777, c.second, c.minute, c.hour, c.day, c.month, c.year);
    EXPECT_EQ(seconds, c.expected) << c.year;
    EXPECT_EQ(microseconds, 777u);
  }
}

TEST_F(OSLocalTime, convertTimeGivesZeroWhenEven1970Fails)
{
  OS::setEnv("TZ", "UTC-5");
  ::tzset();
  std::uint32_t seconds = 1;
  std::uint32_t microseconds = 1;
  OS::convertTime(&seconds, &microseconds, 777, 0, 0, 1, 1, 1, 1960);
  EXPECT_EQ(seconds, 0u);
  EXPECT_EQ(microseconds, 0u);
}

TEST_F(OSLocalTime, timeStringWithAndWithoutMicroseconds)
{
  EXPECT_EQ(OS::__getTimeString(86400, 5, true), "Fri Jan  2 00:00:00 1970, 5 us");
  EXPECT_EQ(OS::__getTimeString(86400, 5, false), "Fri Jan  2 00:00:00 1970");
  EXPECT_EQ(OS::__getTimeString(0xFFFFFFFFu, 999999, true), "Sun Feb  7 06:28:15 2106, 999999 us");
}
} // namespace
