#include "kyb_debug_timer.h"

#include "kyb_error.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Kyb
{
namespace
{
using Counter = std::chrono::steady_clock;

QString joinRow(const QStringList& cells)
{
  return cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
}

QString ruleLine(int width0, int width1, int width2)
{
  return QString(width0 + width1 + width2 + 8, QLatin1Char('-')) + QLatin1Char('\n');
}
} // namespace

DebugTimer::DebugTimer(const QString& title) : m_title(title), m_frequency(Counter::period::den / Counter::period::num)
{
  start();
}

int64_t DebugTimer::readCounter()
{
  return Counter::now().time_since_epoch().count();
}

double DebugTimer::millisecondsSince(int64_t count) const
{
  return double(readCounter() - count) / double(m_frequency) * 1000.0;
}

QString DebugTimer::formatMs(double ms) const
{
  return QStringLiteral("%1").arg(ms, 0, 'f', m_precision);
}

void DebugTimer::start()
{
  m_marks.clear();
  m_startCount = readCounter();
  m_started = true;
}

void DebugTimer::mark(const QString& name)
{
  if (!m_started)
    KYB_PROG_ERROR("Timer not started");
  m_marks.append({name, millisecondsSince(m_startCount)});
}

void DebugTimer::begin()
{
  m_intervalStack.append(readCounter());
}

void DebugTimer::end(const char* name)
{
  if (m_intervalStack.isEmpty())
    KYB_PROG_ERROR("Interval not begun");
  const double ms = millisecondsSince(m_intervalStack.takeLast());
  Interval& interval = m_intervals[name];
  interval.totalMs += ms;
  ++interval.count;
}

QString DebugTimer::marksTable() const
{
  const QString nameLabel = QStringLiteral("Mark");
  const QString absLabel = QStringLiteral("Abs. time [ms]");
  const QString deltaLabel = QStringLiteral("Delta [ms]");

  QStringList names, absolutes, deltas;
  double previous = 0.0;
  for (const auto& [name, ms] : m_marks)
  {
    names << name;
    absolutes << formatMs(ms);
    deltas << formatMs(ms - previous);
    previous = ms;
  }
  auto widthOf = [](const QString& label, const QStringList& cells) {
    qsizetype width = label.size();
    for (const QString& cell : cells)
      width = std::max(width, cell.size());
    return int(width);
  };
  const int nameWidth = widthOf(nameLabel, names);
  const int absWidth = widthOf(absLabel, absolutes);
  const int deltaWidth = widthOf(deltaLabel, deltas);

  QString text = joinRow(
      {nameLabel.leftJustified(nameWidth), absLabel.leftJustified(absWidth), deltaLabel.leftJustified(deltaWidth)});
  text += ruleLine(nameWidth, absWidth, deltaWidth);
  for (qsizetype i = 0; i < names.size(); ++i)
    text += joinRow({names[i].leftJustified(nameWidth), absolutes[i].rightJustified(absWidth),
                     deltas[i].rightJustified(deltaWidth)});
  return text;
}

QString DebugTimer::intervalsTable() const
{
  int nameWidth = 8;
  int timeWidth = 9;
  int countWidth = 5;
  double sum = 0.0;
  for (const auto& [name, interval] : m_intervals)
  {
    nameWidth = std::max(nameWidth, int(QString::fromLocal8Bit(name).size()));
    timeWidth = std::max(timeWidth, int(formatMs(interval.totalMs).size()));
    countWidth = std::max(countWidth, int(formatMs(double(interval.count)).size()));
    sum += interval.totalMs;
  }
  const bool withSum = m_intervals.size() > 1;
  if (withSum)
    timeWidth = std::max(timeWidth, int(formatMs(sum).size()));

  QString text = QStringLiteral("\n\n");
  text += joinRow({QStringLiteral("Interval").leftJustified(nameWidth),
                   QStringLiteral("Time [ms]").leftJustified(timeWidth),
                   QStringLiteral("Count").leftJustified(countWidth)});
  text += ruleLine(nameWidth, timeWidth, countWidth);
  for (const auto& [name, interval] : m_intervals)
    text += joinRow({QString::fromLocal8Bit(name).leftJustified(nameWidth),
                     formatMs(interval.totalMs).rightJustified(timeWidth),
                     QString::number(interval.count).rightJustified(countWidth)});
  if (withSum)
    text += QStringLiteral("Summe").leftJustified(nameWidth) + QStringLiteral(" | ") +
            formatMs(sum).rightJustified(timeWidth) + QStringLiteral(" | \n");
  return text;
}

QString DebugTimer::toString() const
{
  if (!m_started)
    KYB_PROG_ERROR("Timer not started");
  QString text;
  if (!m_title.isEmpty())
    text += QStringLiteral("Timer : %1\n").arg(m_title) + QLatin1Char('\n');
  if (!m_marks.isEmpty())
    text += marksTable();
  if (!m_intervals.empty())
    text += intervalsTable();
  return text;
}

void DebugTimer::print() const
{
  const QByteArray text = toString().toLocal8Bit();
  std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

} // namespace Kyb
