#include "fig_connector.h"

#include "fig_element.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"

#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
Connector::Connector(Mode_t mode, Element* source, Element* target) : m_mode(mode), m_source(source), m_target(target)
{
  if (!source)
    KYB_PROG_ERROR("Connector does not have a source");
  if (source == target)
    KYB_PROG_ERROR("Source and target identical");
}

Connector::Connector(Mode_t mode, Element* source, const QString& sourceId, Element* target, const QString& targetId)
    : m_mode(mode),
      m_source(source),
      m_target(target),
      m_sourceId(sourceId),
      m_targetId(targetId)
{}

Connector::~Connector() = default;

void Connector::setTarget(Element* target)
{
  if (!target || m_target)
    KYB_PROG_ERROR("Disconnecting a connector not allowed");
  if (target == m_source)
    KYB_PROG_ERROR("Source and target identical");
  m_target = target;
}

void Connector::save(Kyb::IO::OutStream& stream, int, int) const
{
  if (!m_target)
    KYB_PROG_ERROR("Can't save dangling connectors");
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_sourceId)) +
                                               Kyb::IO::Stream::sizeOf(m_targetId) + 8),
                    1);
  stream.writeUInt(m_mode);
  stream.writeString(m_sourceId);
  stream.writeString(m_targetId);
  stream.writeInt(m_target->getId());
  stream.endBlock();
}

void Connector::load(Kyb::IO::InStream& stream, int, int)
{
  stream.openBlock();
  if (stream.getBlockVersion() > 1)
    StreamSupport::throwWrongBlockVersion();
  std::uint32_t mode = 0;
  stream.readUInt(&mode);
  m_mode = Mode_t(mode);
  stream.readString(&m_sourceId);
  stream.readString(&m_targetId);
  stream.readInt(&m_targetElementId);
  stream.closeBlock();
}

std::ostream& Connector::saveToStream(std::ostream& out) const
{
  out << 1 << ' ' << m_mode << ' ';
  StreamSupport::writeToken(out, m_sourceId);
  out << ' ';
  StreamSupport::writeToken(out, m_targetId);
  return out << ' ' << (m_target ? m_target->getId() : m_targetElementId);
}

std::istream& Connector::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version >= 2)
    StreamSupport::throwWrongBlockVersion();
  if (version == 0)
    return in;
  std::uint32_t mode = 0;
  QString sourceId;
  QString targetId;
  int targetElementId = 0;
  if (!(in >> mode) || !StreamSupport::readToken(in, &sourceId) || !StreamSupport::readToken(in, &targetId) ||
      !(in >> targetElementId))
    return in;
  m_mode = Mode_t(mode);
  m_sourceId = sourceId;
  m_targetId = targetId;
  m_targetElementId = targetElementId;
  return in;
}

std::ostream& operator<<(std::ostream& out, const Connector& connector)
{
  return connector.saveToStream(out);
}

std::istream& operator>>(std::istream& in, Connector& connector)
{
  return connector.loadFromStream(in);
}

} // namespace Kyb::Fig2
