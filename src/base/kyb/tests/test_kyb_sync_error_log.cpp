#include "kyb_sync_error_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using Kyb::END_LOG;

namespace
{
// Streams the same values into any log type.
template <class Log>
void streamSample(Log& log)
{
  log << "text" << ' ' << static_cast<unsigned char>(65) << 'A' << -12 << 7u << 0.5 << 1234567.0
      << reinterpret_cast<const void*>(0x1234) << QStringLiteral(" \u00e4") << END_LOG << "second" << END_LOG << END_LOG
      << "open";
}

QByteArray readFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(SyncErrorLog, WritesWhatAnErrorLogWrites)
{
  for (bool newestLast : {false, true})
  {
    Kyb::ErrorLog plain(newestLast);
    Kyb::SyncErrorLog sync(newestLast);
    streamSample(plain);
    streamSample(sync);
    EXPECT_EQ(sync.getLog(), plain.getLog()) << newestLast;
    EXPECT_TRUE(sync.isLog());
    sync.clear();
    EXPECT_FALSE(sync.isLog());
    sync << END_LOG; // the open entry went with clear
    EXPECT_FALSE(sync.isLog());
  }
}

TEST(SyncErrorLog, ThreadsNeverSplitAPrimitive)
{
  Kyb::SyncErrorLog log(true);
  auto fill = [&log](QChar letter) {
    const QString run(10, letter);
    for (int i = 0; i < 500; ++i)
      log << run << END_LOG;
  };
  std::thread a(fill, QLatin1Char('a')), b(fill, QLatin1Char('b'));
  a.join();
  b.join();
  QString text = log.getLog();
  text.remove(QLatin1Char('\n'));
  ASSERT_EQ(text.size(), 2 * 500 * 10);
  for (qsizetype run = 0; run < text.size(); run += 10)
    EXPECT_EQ(text.mid(run, 10), QString(10, text[run])) << run;
  EXPECT_EQ(text.count(QLatin1Char('a')), 5000);
}

TEST(SyncOutputErrorLog, PrintsOnlyWhenAskedAndKeepsNothing)
{
  Kyb::SyncOutputErrorLog log(false);
  testing::internal::CaptureStderr();
  log << "silent" << END_LOG;
  log.setOutputMessage(true);
  log << "loud " << 3 << END_LOG;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud 3\n");
  EXPECT_FALSE(log.isLog());
}

TEST(SyncSystemErrorLog, PrintsKeepsAndAppendsEachEntry)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("system.log"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier\n");
  }
  Kyb::SyncSystemErrorLog log(false, path);
  testing::internal::CaptureStderr();
  log << "first" << END_LOG << "second " << 2 << END_LOG;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\n\nsecond 2\n\n");
  EXPECT_EQ(log.getLog(), QStringLiteral("first\nsecond 2\n"));
  EXPECT_EQ(readFile(path), QByteArray("earlier\nfirst\nsecond 2\n"));
}

TEST(SyncSystemErrorLog, WithoutOrWithAnUnwritableFileItStillPrintsAndKeeps)
{
  for (const QString& path : {QString(), QStringLiteral("/nonexistent-dir/x/system.log")})
  {
    Kyb::SyncSystemErrorLog log(true, path);
    testing::internal::CaptureStderr();
    log << "entry" << END_LOG;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "entry\n\n");
    EXPECT_EQ(log.getLog(), QStringLiteral("entry\n"));
  }
}
