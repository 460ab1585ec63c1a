#include "block_streams.h"

namespace Kyb::Fig2::Testing
{
BlockStreams::BlockStreams()
    : m_writer(std::make_unique<Kyb::IO::OutStream>(&m_buffer, QStringLiteral("FigureTest"), 1u))
{}

BlockStreams::~BlockStreams() = default;

std::string BlockStreams::bytes()
{
  if (!m_replaced)
    m_writer->close();
  return m_buffer.str();
}

void BlockStreams::setBytes(const std::string& bytes)
{
  m_writer->close();
  m_buffer.str(bytes);
  m_replaced = true;
}

Kyb::IO::InStream& BlockStreams::reader()
{
  m_input = std::make_unique<std::istringstream>(bytes());
  m_reader = std::make_unique<Kyb::IO::InStream>(m_input.get());
  return *m_reader;
}

} // namespace Kyb::Fig2::Testing
