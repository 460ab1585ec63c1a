#pragma once

#include "kyb_global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

namespace Kyb
{
// A developer's profiling aid: named marks since start() and named, possibly
// nested intervals (begin()/end()), printed as text tables. One thread only.
class KYB_EXPORT DebugTimer
{
public:
  explicit DebugTimer(const QString& title = QString());

  void setTitle(const QString& title) { m_title = title; }
  void setPrecision(int precision) { m_precision = precision; }

  void start();
  void mark(const QString& name);
  void begin();
  void end(const char* name);

  QString toString() const;
  void print() const;

private:
  struct Interval
  {
    double totalMs = 0.0;
    int count = 0;
  };

  static int64_t readCounter();
  double millisecondsSince(int64_t count) const;
  QString formatMs(double ms) const;
  QString marksTable() const;
  QString intervalsTable() const;

  QString m_title;
  int m_precision = 2;
  bool m_started = false;
  int64_t m_startCount = 0;
  int64_t m_frequency = 0;
  QList<QPair<QString, double>> m_marks;
  QList<int64_t> m_intervalStack;
  std::map<std::string, Interval> m_intervals;
};

} // namespace Kyb
