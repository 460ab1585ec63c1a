#include "KybStructRecordVector.h"

#include "kyb_crash_handler.h"

#include <iostream>

namespace Kyb
{
RecordBase::~RecordBase() = default;

void RecordBase::appendTo(std::vector<RecordBase*>& list)
{
  list.push_back(this);
}

void Detail::warnDataManipulation()
{
  std::cout << QStringLiteral("WARNING: Data manipulation not allowed!").toLocal8Bit().constData() << std::endl;
  Debug::printBacktrace(20);
}

void Detail::printRecordInfo(const QString& name, int writeCount, unsigned memsize, const unsigned counts[4],
                             const unsigned overheads[4], const unsigned dataBytes[4])
{
  static const char* const lines[4] = {
      "          values: %1  overhead: %2 kb  data: %3 kb  complete: %4 kb",
      "          moves:  %1  overhead: %2 kb  data: %3 kb  complete: %4 kb",
      "          ranges: %1  overhead: %2 kb  data: %3 kb  complete: %4 kb",
      "          resize: %1  overhead: %2 kb  data: %3 kb  complete: %4 kb",
  };
  const unsigned entries = counts[0] + counts[1] + counts[2] + counts[3];
  std::cout << QStringLiteral("      entries: %1  writes: %2  size: %3 kb  name: %4")
                   .arg(entries)
                   .arg(writeCount, 7)
                   .arg(memsize / 1024, 5)
                   .arg(name)
                   .toLocal8Bit()
                   .constData()
            << '\n';
  for (int kind = 0; kind < 4; ++kind)
    std::cout << QString::fromLatin1(lines[kind])
                     .arg(counts[kind], 6)
                     .arg(overheads[kind] / 1024, 4)
                     .arg(dataBytes[kind] / 1024, 5)
                     .arg((overheads[kind] + dataBytes[kind]) / 1024, 5)
                     .toLocal8Bit()
                     .constData()
              << '\n';
  std::cout.flush();
}

} // namespace Kyb
