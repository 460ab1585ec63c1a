#pragma once

#include "fig_global.h"

#include <QString>
#include <cstdint>
#include <iosfwd>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Element;

// A link from a source element to a target element (or a part of it named by
// the target id). Both ends list it; either end's destructor deletes it.
class KYBFIGURE2_EXPORT Connector
{
public:
  enum Mode_t : std::uint32_t
  {
  };

  Connector(Mode_t mode, Element* source, Element* target);
  Connector(Mode_t mode, Element* source, const QString& sourceId, Element* target, const QString& targetId);
  Connector(const Connector&) = default;
  Connector& operator=(const Connector&) = default;
  ~Connector();

  Mode_t getMode() const { return m_mode; }
  Element* getSource() const { return m_source; }
  Element* getTarget() const { return m_target; }
  const QString& getSourceId() const { return m_sourceId; }
  const QString& getTargetId() const { return m_targetId; }
  // The target's id as read from a stream; -1 for links made in memory.
  int getTargetElementId() const { return m_targetElementId; }

  // Sets the target of a link read from a stream, once.
  void setTarget(Element* target);

  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2);
  std::ostream& saveToStream(std::ostream& out) const;
  std::istream& loadFromStream(std::istream& in);

private:
  Mode_t m_mode;
  Element* m_source;
  Element* m_target;
  QString m_sourceId;
  QString m_targetId;
  int m_targetElementId = -1;
};

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const Connector& connector);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, Connector& connector);

} // namespace Fig2
} // namespace Kyb
