#include "token_identifier.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>

namespace Kyb
{
namespace
{
constexpr std::uint32_t RECORD_VERSION = 1;

[[noreturn]] void refuse(const char* sourceText)
{
  throw Kyb::IO::StreamException(Kyb::translate("Kyb_Token_err", sourceText));
}

// Opens the record's block; any version but 1 is refused before reading.
void openRecord(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  if (stream->getBlockVersion() != RECORD_VERSION)
    refuse("invalid block version");
}

unsigned int readNumber(Kyb::IO::InStream* stream)
{
  unsigned int number = 0;
  stream->readUInt(&number);
  return number;
}
} // namespace

const std::vector<StageIdentifier> StageIdentifier::NO_STAGE_VEC{StageIdentifier(NO_STAGE)};

const IndexIdentifier IndexIdentifier::NO_INDEX;

void StageIdentifier::save(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(4, RECORD_VERSION);
  stream->writeUInt(m_identifier);
  stream->endBlock();
}

void StageIdentifier::load(Kyb::IO::InStream* stream)
{
  openRecord(stream);
  m_identifier = readNumber(stream);
  stream->closeBlock();
}

void StageIdentifier::saveStageIdentifier(Kyb::IO::OutStream* stream, const std::vector<StageIdentifier>& stages)
{
  const std::uint32_t size = Kyb::IO::Stream::blockSize(4 + 4 * std::uint64_t(stages.size()));
  stream->beginBlock(size, RECORD_VERSION);
  stream->writeUInt(static_cast<unsigned int>(stages.size()));
  for (const StageIdentifier& stage : stages)
    stream->writeUInt(stage.m_identifier);
  stream->endBlock();
}

void StageIdentifier::loadStageIdentifier(Kyb::IO::InStream* stream, std::vector<StageIdentifier>* stages)
{
  openRecord(stream);
  const std::uint32_t count = readNumber(stream);
  // The count must fill the block exactly before it may size anything.
  if (stream->getBlockSize() != 4 + 4 * std::uint64_t(count))
    refuse("invalid data in file");
  stages->reserve(stages->size() + count);
  for (std::uint32_t i = 0; i < count; ++i)
    stages->emplace_back(readNumber(stream));
  stream->closeBlock();
}

void IndexIdentifier::setDimensions(std::uint32_t dimensions)
{
  if (dimensions > MAX_DIMENSIONS)
    KYB_PROG_ERROR("Index identifier dimensions out of range");
  m_dimensions = dimensions;
}

std::uint32_t IndexIdentifier::getIndex(std::uint32_t position) const
{
  if (position >= MAX_DIMENSIONS)
    KYB_PROG_ERROR("Index identifier position out of range");
  return m_index[position];
}

void IndexIdentifier::setIndex(std::uint32_t position, std::uint32_t value)
{
  if (position >= MAX_DIMENSIONS)
    KYB_PROG_ERROR("Index identifier position out of range");
  m_index[position] = value;
}

bool IndexIdentifier::operator==(const IndexIdentifier& other) const
{
  return m_dimensions == other.m_dimensions && std::equal(m_index, m_index + m_dimensions, other.m_index);
}

bool IndexIdentifier::operator<(const IndexIdentifier& other) const
{
  if (m_dimensions != other.m_dimensions)
    return m_dimensions < other.m_dimensions;
  return std::lexicographical_compare(m_index, m_index + m_dimensions, other.m_index, other.m_index + m_dimensions);
}

void IndexIdentifier::save(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(4 + 4 * m_dimensions, RECORD_VERSION);
  stream->writeUInt(m_dimensions);
  for (std::uint32_t i = 0; i < m_dimensions; ++i)
    stream->writeUInt(m_index[i]);
  stream->endBlock();
}

void IndexIdentifier::load(Kyb::IO::InStream* stream)
{
  openRecord(stream);
  IndexIdentifier read;
  read.m_dimensions = readNumber(stream);
  if (read.m_dimensions > MAX_DIMENSIONS)
    refuse("invalid data in file");
  for (std::uint32_t i = 0; i < read.m_dimensions; ++i)
    read.m_index[i] = readNumber(stream);
  stream->closeBlock();
  *this = read;
}

TokenValue::TokenValue(TokenInfo::Type_t type, const QString& token, const QString& translation)
    : info(type, token, translation)
{}

TokenValue::TokenValue(const QString& token, const QString& translation, const QString& text)
    : info(TokenInfo::TYPE_STRING, token, translation),
      stringValue(text)
{}

TokenValue::TokenValue(const QString& token, const QString& translation, double number)
    : info(TokenInfo::TYPE_DOUBLE, token, translation),
      doubleValue(number)
{}

TokenValue::TokenValue(const QString& token, const QString& translation, bool flag)
    : info(TokenInfo::TYPE_BOOL, token, translation),
      boolValue(flag)
{}

} // namespace Kyb
