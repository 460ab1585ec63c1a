#include "kyb_time.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_tstring.h"

#include <climits>
#include <cmath>
#include <ctime>

namespace Kyb
{
constinit Mutex Time::lock("Kyb::Time::lock", "kyb_time", __LINE__);

namespace
{
constexpr double MICROSECONDS_PER_SECOND = 1000000.0;

// Reads the fields of a camera time text; every failure is "Wrong timeformat".
class CameraTimeReader
{
public:
  explicit CameraTimeReader(const TString& text) : m_text(text.c_str()) {}

  int number()
  {
    skipBlanks();
    const bool negative = *m_text == '-';
    if (*m_text == '+' || *m_text == '-')
      ++m_text;
    if (*m_text < '0' || *m_text > '9')
      fail();
    long long value = 0;
    for (; *m_text >= '0' && *m_text <= '9'; ++m_text)
    {
      value = value * 10 + (*m_text - '0');
      if (value > INT_MAX)
        fail();
    }
    return int(negative ? -value : value);
  }

  // The separator and the number after it.
  int separatedNumber(char separator)
  {
    skipBlanks();
    if (*m_text != separator)
      fail();
    ++m_text;
    return number();
  }

  [[noreturn]] static void fail() { throw Exception(QStringLiteral("Wrong timeformat")); }

private:
  void skipBlanks()
  {
    while (*m_text == ' ' || *m_text == '\t')
      ++m_text;
  }

  const char* m_text;
};
} // namespace

Time Time::currentTime()
{
  Time now;
  OS::getTime(&now.m_seconds, &now.m_microseconds);
  return now;
}

void Time::setActualTime()
{
  *this = currentTime();
}

double Time::restart()
{
  const Time now = currentTime();
  const double passed = now.difference(*this);
  *this = now;
  return passed;
}

double Time::elapsed() const
{
  return currentTime().difference(*this);
}

double Time::getSeconds() const
{
  return double(m_seconds) + double(m_microseconds) / MICROSECONDS_PER_SECOND;
}

void Time::setSeconds(double seconds)
{
  constexpr double LIMIT = 4294967296.0;
  if (!(seconds >= 0.0))
  {
    *this = Time();
    return;
  }
  if (seconds >= LIMIT)
  {
    *this = Time(UINT32_MAX, 999999);
    return;
  }
  const double whole = std::floor(seconds);
  m_seconds = std::uint32_t(whole);
  m_microseconds = std::uint32_t((seconds - whole) * MICROSECONDS_PER_SECOND);
}

double Time::difference(const Time& other) const
{
  return (double(m_microseconds) - double(other.m_microseconds)) / MICROSECONDS_PER_SECOND +
         (double(m_seconds) - double(other.m_seconds));
}

Time Time::absoluteDifference(const Time& other) const
{
  const Time& larger = *this < other ? other : *this;
  const Time& smaller = *this < other ? *this : other;
  if (larger.m_microseconds >= smaller.m_microseconds)
    return Time(larger.m_seconds - smaller.m_seconds, larger.m_microseconds - smaller.m_microseconds);
  return Time(larger.m_seconds - smaller.m_seconds - 1, larger.m_microseconds + 1000000 - smaller.m_microseconds);
}

QString Time::getTimeString(bool withMicroseconds) const
{
  AutoMutex guard(&lock);
  return OS::__getTimeString(m_seconds, m_microseconds, withMicroseconds);
}

QString Time::getDateString() const
{
  const std::time_t seconds = m_seconds;
  std::tm local{};
  char buffer[255];
  if (!localtime_r(&seconds, &local) || std::strftime(buffer, sizeof buffer, "%x", &local) == 0)
    return QStringLiteral("unknown");
  return QString::fromLocal8Bit(buffer);
}

void Time::convertDCSTime(const TString& text)
{
  CameraTimeReader reader(text);
  const int year = reader.number();
  const int month = reader.separatedNumber(':');
  const int day = reader.separatedNumber(':');
  const int hour = reader.number();
  const int minute = reader.separatedNumber(':');
  const int second = reader.separatedNumber(':');
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    CameraTimeReader::fail();

  AutoMutex guard(&lock);
  OS::convertTime(&m_seconds, &m_microseconds, 0, second, minute, hour, day, month, year);
}

} // namespace Kyb
