#pragma once

#include "fig_global.h"

#include <QString>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
// A mask value that points of point sets may carry, with its description.
class KYBFIGURE2_EXPORT PointMask
{
public:
  static constexpr int NO_MASK = -1;

  PointMask() = default;
  PointMask(int mask, const QString& description) : m_mask(mask), m_description(description) {}

  int getMask() const { return m_mask; }
  const QString& getDescription() const { return m_description; }

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

private:
  int m_mask = NO_MASK;
  QString m_description;
};

} // namespace Fig2
} // namespace Kyb
