#include "kyb_debug_timer.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>
#include <thread>

namespace
{
using namespace std::chrono_literals;

QStringList lines(const QString& text)
{
  return text.split(QLatin1Char('\n'));
}

QStringList cells(const QString& line)
{
  return line.split(QStringLiteral(" | "));
}

// The lines of the interval table, from its header to the line before the empty end.
QStringList intervalTable(const QString& report)
{
  QStringList all = lines(report);
  qsizetype header = 0;
  while (header < all.size() && !all[header].startsWith(QStringLiteral("Interval ")))
    ++header;
  EXPECT_TRUE(header >= 2 && all[header - 1].isEmpty() && all[header - 2].isEmpty());
  all = all.mid(header);
  all.removeLast();
  return all;
}
} // namespace

TEST(DebugTimer, ReportStartsWithTheTitleOnlyWhenSet)
{
  Kyb::DebugTimer titled(QStringLiteral("load"));
  EXPECT_EQ(titled.toString(), QStringLiteral("Timer : load\n\n"));

  Kyb::DebugTimer untitled;
  EXPECT_EQ(untitled.toString(), QString());
}

TEST(DebugTimer, MarksTableAlignsColumnsAndComputesDeltas)
{
  Kyb::DebugTimer timer;
  timer.setPrecision(3);
  timer.mark(QStringLiteral("a"));
  std::this_thread::sleep_for(3ms);
  timer.mark(QStringLiteral("a much longer mark name"));
  std::this_thread::sleep_for(2ms);
  timer.mark(QStringLiteral("c"));

  const QStringList all = lines(timer.toString());
  ASSERT_EQ(all.size(), 6); // header, rule, three marks, empty rest after the last "\n"
  EXPECT_TRUE(all.last().isEmpty());

  const QStringList header = cells(all[0]);
  ASSERT_EQ(header.size(), 3);
  EXPECT_EQ(header[0].trimmed(), QStringLiteral("Mark"));
  EXPECT_EQ(header[1], QStringLiteral("Abs. time [ms]"));
  EXPECT_EQ(header[2].trimmed(), QStringLiteral("Delta [ms]"));
  EXPECT_EQ(header[0].size(), qsizetype(strlen("a much longer mark name")));
  EXPECT_EQ(all[1], QString(header[0].size() + header[1].size() + header[2].size() + 8, QLatin1Char('-')));

  double previous = 0.0;
  for (int row = 2; row < 5; ++row)
  {
    const QStringList c = cells(all[row]);
    ASSERT_EQ(c.size(), 3);
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(c[col].size(), header[col].size()) << all[row].toStdString();
    EXPECT_FALSE(c[0].startsWith(QLatin1Char(' '))); // names left-aligned
    EXPECT_FALSE(c[1].endsWith(QLatin1Char(' ')));   // numbers right-aligned
    const double absolute = c[1].toDouble();
    EXPECT_EQ(c[1].trimmed().section(QLatin1Char('.'), 1).size(), 3);
    EXPECT_NEAR(c[2].toDouble(), absolute - previous, 0.0015);
    EXPECT_GE(absolute, previous);
    previous = absolute;
  }
  EXPECT_GE(previous, 5.0);
}

TEST(DebugTimer, StartClearsMarksButKeepsIntervals)
{
  Kyb::DebugTimer timer;
  timer.mark(QStringLiteral("gone"));
  timer.begin();
  timer.end("kept");
  timer.start();
  const QString report = timer.toString();
  EXPECT_FALSE(report.contains(QStringLiteral("gone")));
  EXPECT_TRUE(report.contains(QStringLiteral("kept")));
}

TEST(DebugTimer, SingleIntervalHasNoSumLine)
{
  Kyb::DebugTimer timer;
  timer.begin();
  timer.end("only");
  timer.begin();
  timer.end("only");

  const QStringList table = intervalTable(timer.toString());
  ASSERT_EQ(table.size(), 3);
  EXPECT_EQ(table[0], QStringLiteral("Interval | Time [ms] | Count"));
  EXPECT_EQ(table[1], QString(8 + 9 + 5 + 8, QLatin1Char('-')));
  const QStringList row = cells(table[2]);
  EXPECT_EQ(row[0], QStringLiteral("only    "));
  EXPECT_EQ(row[2], QStringLiteral("    2"));
}

TEST(DebugTimer, NestedIntervalsAreSortedByNameAndSummed)
{
  Kyb::DebugTimer timer;
  timer.setPrecision(1);
  timer.begin();
  timer.begin();
  std::this_thread::sleep_for(2ms);
  timer.end("z inner");
  timer.end("a outer, with a long name");

  const QStringList table = intervalTable(timer.toString());
  ASSERT_EQ(table.size(), 5);
  const QStringList outer = cells(table[2]);
  const QStringList inner = cells(table[3]);
  const QStringList sum = cells(table[4]);
  EXPECT_TRUE(outer[0].startsWith(QStringLiteral("a outer")));
  EXPECT_TRUE(inner[0].startsWith(QStringLiteral("z inner")));
  EXPECT_GE(outer[1].toDouble(), inner[1].toDouble());
  EXPECT_GE(inner[1].toDouble(), 2.0);

  ASSERT_EQ(sum.size(), 3);
  EXPECT_EQ(sum[0].trimmed(), QStringLiteral("Summe"));
  EXPECT_EQ(sum[0].size(), outer[0].size());
  EXPECT_EQ(sum[1].size(), outer[1].size());
  EXPECT_EQ(sum[2], QString());
  EXPECT_NEAR(sum[1].toDouble(), outer[1].toDouble() + inner[1].toDouble(), 0.11);
}

TEST(DebugTimer, TimeColumnWidensForTheSum)
{
  Kyb::DebugTimer timer;
  timer.setPrecision(7);
  for (const char* name : {"a", "b"})
  {
    timer.begin();
    std::this_thread::sleep_for(6ms);
    timer.end(name);
  }
  // Each total has at least 9 characters ("6.0000000"), the label's width; the sum at least 10.
  const QStringList table = intervalTable(timer.toString());
  ASSERT_EQ(table.size(), 5);
  const QString sumCell = cells(table[4])[1];
  EXPECT_EQ(sumCell.trimmed().size(), sumCell.size());
  EXPECT_EQ(cells(table[2])[1].size(), sumCell.size());
}

TEST(DebugTimerDeathTest, EndWithoutBeginIsAProgrammingError)
{
  Kyb::DebugTimer timer;
  EXPECT_DEATH(timer.end("x"), "Internal program error: Interval not begun");
}
