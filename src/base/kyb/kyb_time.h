#pragma once

#include "kyb_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
class Mutex;
class TString;

// The system's time stamp: seconds since 1970-01-01 00:00 UTC and the
// microseconds within that second, both unsigned 32-bit as stored in files.
class KYB_EXPORT Time
{
public:
  Time() = default;
  Time(std::uint32_t seconds, std::uint32_t microseconds) : m_seconds(seconds), m_microseconds(microseconds) {}
  explicit Time(double seconds) { setSeconds(seconds); }

  static Time currentTime();
  static Time actualTime() { return currentTime(); }

  void setActualTime();
  void start() { setActualTime(); }
  // Sets this time to now and returns the seconds that passed since its old value.
  double restart();
  double elapsed() const;

  // The two stored fields.
  std::uint32_t getSec() const { return m_seconds; }
  std::uint32_t getUSec() const { return m_microseconds; }

  double getSeconds() const;
  // Values outside the 32-bit seconds range are clamped to it.
  void setSeconds(double seconds);

  // (this - other) in seconds, negative when this is earlier.
  double difference(const Time& other) const;
  Time absoluteDifference(const Time& other) const;

  QString getTimeString(bool withMicroseconds) const;
  QString getDateString() const;

  // Sets this time from a camera time text "yyyy:mm:dd hh:mm:ss" (local time).
  // Throws Kyb::Exception "Wrong timeformat" and keeps the time on bad input.
  void convertDCSTime(const TString& text);

  // Serialises the calls into the C library's time conversions.
  static Mutex lock;

private:
  std::uint32_t m_seconds = 0;
  std::uint32_t m_microseconds = 0;
};

inline bool operator==(const Time& a, const Time& b)
{
  return a.getSec() == b.getSec() && a.getUSec() == b.getUSec();
}

inline bool operator!=(const Time& a, const Time& b)
{
  return !(a == b);
}

inline bool operator<(const Time& a, const Time& b)
{
  return a.getSec() < b.getSec() || (a.getSec() == b.getSec() && a.getUSec() < b.getUSec());
}

inline bool operator>(const Time& a, const Time& b)
{
  return b < a;
}

} // namespace Kyb
