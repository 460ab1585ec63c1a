#include "kyb_crash_handler.h"
#include "os_thread.h"

#include "kyb_error.h"
#include "test_startup_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

using Kyb::CrashHandler;

namespace
{
struct FaultCase
{
  int signalNumber;
  int code;
  std::uint64_t address;
  greg_t error;
  greg_t stackPointer;
  const char* description;
};

std::string describe(const FaultCase& c)
{
  siginfo_t info = {};
  info.si_signo = c.signalNumber;
  info.si_code = c.code;
  info.si_addr = reinterpret_cast<void*>(c.address);
  ucontext_t context = {};
  context.uc_mcontext.gregs[REG_RIP] = 0x401a2c;
  context.uc_mcontext.gregs[REG_ERR] = c.error;
  context.uc_mcontext.gregs[REG_RSP] = c.stackPointer;
  char buffer[256];
  const std::size_t length = CrashHandler::describe(buffer, sizeof buffer, c.signalNumber, &info, &context);
  return std::string(buffer, length);
}

void startLibraryInChild(const QString& root)
{
  ::setenv("KYB_CONSOLE", "tty", 1);
  ::setenv("KYB_CONFIG_DIR", root.toLocal8Bit().constData(), 1);
  KybTest::initLibrary(Kyb::APP_VEXO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to standard output
}

QStringList dumpsIn(const QString& root)
{
  return QDir(root + QStringLiteral("/tmp")).entryList({QStringLiteral("ZUV-*.dmp")}, QDir::Files);
}
} // namespace

TEST(CrashHandler, ExceptionDescriptions)
{
  const FaultCase cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0, 6, 0x7fff0000,
       "caught exception: EXCEPTION_ACCESS_VIOLATION (write to address 0x0) at address 0x401a2c\n"},
      {SIGSEGV, SEGV_ACCERR, 0xdeadbeef, 4, 0x7fff0000,
       "caught exception: EXCEPTION_ACCESS_VIOLATION (read from address 0xdeadbeef) at address 0x401a2c\n"},
      {SIGSEGV, SEGV_MAPERR, 0x7ffeffe8, 6, 0x7fff0000,
       "caught exception: EXCEPTION_STACK_OVERFLOW at address 0x401a2c\n"},
      {SIGBUS, BUS_ADRALN, 0x11, 0, 0, "caught exception: EXCEPTION_DATATYPE_MISALIGNMENT at address 0x401a2c\n"},
      {SIGFPE, FPE_INTDIV, 0, 0, 0, "caught exception: EXCEPTION_INT_DIVIDE_BY_ZERO at address 0x401a2c\n"},
      {SIGFPE, FPE_FLTDIV, 0, 0, 0, "caught exception: EXCEPTION_FLT_DIVIDE_BY_ZERO at address 0x401a2c\n"},
      {SIGFPE, FPE_FLTOVF, 0, 0, 0, "caught exception: EXCEPTION_FLT_OVERFLOW at address 0x401a2c\n"},
      {SIGILL, ILL_ILLOPC, 0, 0, 0, "caught exception: EXCEPTION_ILLEGAL_INSTRUCTION at address 0x401a2c\n"},
      {SIGILL, ILL_PRVOPC, 0, 0, 0, "caught exception: EXCEPTION_PRIV_INSTRUCTION at address 0x401a2c\n"},
      {SIGTRAP, TRAP_BRKPT, 0, 0, 0, "caught exception: EXCEPTION_BREAKPOINT at address 0x401a2c\n"},
      {SIGTRAP, TRAP_TRACE, 0, 0, 0, "caught exception: EXCEPTION_SINGLE_STEP at address 0x401a2c\n"},
      {SIGABRT, SI_TKILL, 0, 0, 0, "caught exception: 0x6 at address 0x401a2c\n"},
  };
  for (const FaultCase& c : cases)
    EXPECT_EQ(describe(c), c.description);
}

TEST(CrashHandler, DescriptionIsCutToTheBuffer)
{
  siginfo_t info = {};
  ucontext_t context = {};
  char buffer[10];
  EXPECT_EQ(CrashHandler::describe(buffer, sizeof buffer, SIGSEGV, &info, &context), 9u);
  EXPECT_STREQ(buffer, "caught ex");
}

TEST(CrashHandler, ThreadTimes)
{
  constexpr std::uint64_t DAY = 86400000;
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, " 0ms"},
      {1500, " 1s 500ms"},
      {3723004, " 1h 2m 3s 4ms"},
      {2 * DAY + 60000, " 2d 1m 0ms"},
      {30 * DAY, " 30d 0ms"},
      {31 * DAY, " 0ms"},        // a whole month is not shown
      {40 * DAY + 7, " 9d 7ms"}, // 1601-02-10
  };
  for (const auto& [milliseconds, text] : cases)
  {
    char buffer[64];
    CrashHandler::formatThreadTime(buffer, sizeof buffer, milliseconds);
    EXPECT_STREQ(buffer, text) << milliseconds;
  }
}

TEST(CrashHandlerDeathTest, ProgramErrorIsReportedAsWriteToAddressZero)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        KYB_PROG_ERROR("boom");
      },
      ::testing::ExitedWithCode(1),
      "Internal program error: boom\nin function .*"
      "caught exception: EXCEPTION_ACCESS_VIOLATION \\(write to address 0x0\\) at address 0x[0-9a-f]+\n"
      "\nbacktrace of the crashing thread 0x[0-9a-f]+:\n#0 libKyb\\.so.* \\(ip 0x[0-9a-f]+ fp 0x[0-9a-f]+\\)\n"
      ".*\nkernel: .*ms user: .*ms\n");

  const QStringList dumps = dumpsIn(root.path());
  ASSERT_EQ(dumps.size(), 1);
  QFile dump(root.path() + QStringLiteral("/tmp/") + dumps.first());
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  const QByteArray content = dump.readAll();
  EXPECT_TRUE(content.contains("EXCEPTION_ACCESS_VIOLATION (write to address 0x0)"));
  EXPECT_TRUE(content.contains("\nrip 0x"));
  EXPECT_TRUE(content.contains("\nmemory map:\n"));
  EXPECT_TRUE(content.contains("libKyb.so"));
}

// Each frame keeps a buffer alive, so the recursion reaches the guard page
// long before the depth the compiler cannot see is reached.
volatile int unreachableDepth = -1;

__attribute__((noinline)) int recurseForever(int depth)
{
  if (depth == unreachableDepth)
    return 0;
  volatile char buffer[4096];
  buffer[0] = static_cast<char>(depth);
  return recurseForever(depth + 1) + buffer[0];
}

TEST(CrashHandlerDeathTest, StackOverflowIsReportedFromTheAlternateStack)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        recurseForever(0);
      },
      ::testing::ExitedWithCode(1),
      "caught exception: EXCEPTION_STACK_OVERFLOW at address 0x[0-9a-f]+\n.*#0 Kyb_tests");
}

TEST(CrashHandlerDeathTest, StackOverflowOfAPreparedThreadIsReported)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        std::thread worker([] {
          CrashHandler::prepareThread();
          recurseForever(0);
        });
        worker.join();
      },
      ::testing::ExitedWithCode(1), "caught exception: EXCEPTION_STACK_OVERFLOW at address 0x[0-9a-f]+\n");
}

TEST(CrashHandlerDeathTest, StackOverflowOfALibraryThreadIsReported)
{
  // Library threads prepare themselves when they start.
  class Overflowing : public Kyb::Thread
  {
  public:
    Overflowing() : Kyb::Thread(LOCK_GUI_OFF, KYB_LOCATION) {}
    void run() override { recurseForever(0); }
  };
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        Overflowing worker;
        worker.start();
        worker.wait();
      },
      ::testing::ExitedWithCode(1), "caught exception: EXCEPTION_STACK_OVERFLOW at address 0x[0-9a-f]+\n");
}

TEST(CrashHandler, PreparedThreadsEndCleanly)
{
  for (int i = 0; i < 3; ++i)
    std::thread([] {
      CrashHandler::prepareThread();
      CrashHandler::prepareThread();
    }).join();
}

TEST(CrashHandlerDeathTest, OtherThreadsAreListed)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        std::atomic<bool> started = false;
        std::thread sleeper([&] {
          started = true;
          ::pause();
        });
        while (!started)
          std::this_thread::yield();
        ::raise(SIGTRAP);
      },
      ::testing::ExitedWithCode(1),
      "caught exception: EXCEPTION_BREAKPOINT at address 0x[0-9a-f]+\n.*\n\nnext thread: 0x[0-9a-f]+, priority [0-9]+\n"
      "\nkernel: .*ms user: .*ms\n");
}

TEST(CrashHandlerDeathTest, AnUnwritableDumpIsReportedAndTheProcessStillEnds)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        startLibraryInChild(root.path());
        // A directory in the way of the dump cannot be replaced.
        QDir().mkpath(root.path() + QStringLiteral("/tmp/ZUV-%1.dmp").arg(::getpid()));
        ::abort();
      },
      ::testing::ExitedWithCode(1),
      "caught exception: 0x6 at address 0x[0-9a-f]+\n   error creating crashdump file: File exists\n\nbacktrace");
}
