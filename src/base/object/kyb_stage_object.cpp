#include "kyb_stage_object.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_stage_value_base.h"
#include "kyb_translator.h"

#include <algorithm>
#include <iostream>

namespace Kyb
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 1;

[[noreturn]] void refuseStageList(const char* sourceText)
{
  throw Kyb::IO::StreamException(Kyb::translate("KybStageObject", sourceText));
}

// Blocks 1 and 3 are read alike in versions 0 and 1.
void openStageBlock(Kyb::IO::InStream& stream)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > BLOCK_VERSION)
    throw Kyb::IO::StreamException(
        Kyb::translate("KybStageObject", "unknown block version: %1").arg(QString::number(version)));
}

std::uint32_t readNumber(Kyb::IO::InStream& stream)
{
  unsigned int number = 0;
  stream.readUInt(&number);
  return number;
}

bool readFlag(Kyb::IO::InStream& stream)
{
  bool flag = false;
  stream.readBool(&flag);
  return flag;
}

// Derived classes index their value arrays with the stored data indices, so a
// list that breaks the slot invariants must never reach them.
bool slotsAreSound(const StageObject::StageList& stages, std::uint32_t dataIndexCount)
{
  std::vector<std::uint32_t> indices;
  indices.reserve(stages.size());
  for (const auto& [stage, validator] : stages)
  {
    if (!validator.hasData())
      continue;
    if (validator.getDataIndex() >= dataIndexCount)
      return false;
    indices.push_back(validator.getDataIndex());
  }
  std::sort(indices.begin(), indices.end());
  return std::adjacent_find(indices.begin(), indices.end()) == indices.end();
}
} // namespace

StageValueBase::~StageValueBase() = default;

StageObject::StageObject(const QString& fileName) : Object(fileName) {}

StageObject::StageObject(const StageObject& other)
    : Object(other),
      m_stageList(other.m_stageList),
      m_dataIndexCount(other.m_dataIndexCount)
{}

StageObject& StageObject::operator=(const StageObject& other)
{
  Object::operator=(other);
  if (this != &other)
    m_stageList = other.m_stageList;
  m_dataIndexCount = other.m_dataIndexCount;
  return *this;
}

StageObject::~StageObject()
{
  deinitializeTObject();
}

std::vector<StageIdentifier> StageObject::getStageVector() const
{
  std::vector<StageIdentifier> stages;
  stages.reserve(m_stageList.size());
  for (const auto& entry : m_stageList)
    stages.push_back(entry.first);
  return stages;
}

bool StageObject::isNoStageObject() const
{
  return m_stageList.size() == 1 && m_stageList.begin()->first == StageIdentifier(StageIdentifier::NO_STAGE);
}

bool StageObject::isStageValid(const StageIdentifier& stage) const
{
  if (isNoStageObject())
    return true;
  const auto entry = m_stageList.find(stage);
  return entry != m_stageList.end() && entry->second.hasData() && entry->second.isValid();
}

bool StageObject::hasDataForStage(const StageIdentifier& stage) const
{
  if (isNoStageObject())
    return true;
  const auto entry = m_stageList.find(stage);
  return entry != m_stageList.end() && entry->second.hasData();
}

bool StageObject::getDataIndex(const StageIdentifier& stage, std::uint32_t* dataIndex) const
{
  if (isNoStageObject())
  {
    *dataIndex = 0;
    return true;
  }
  if (!isStageValid(stage))
    return false;
  *dataIndex = m_stageList.find(stage)->second.getDataIndex();
  return true;
}

bool StageObject::getOrInitDataIndex(const StageIdentifier& stage, std::uint32_t* dataIndex,
                                     AddStageParameter_t parameter)
{
  if (!isStageValid(stage))
    addStage(stage, parameter);
  return getDataIndex(stage, dataIndex);
}

bool StageObject::hasValidStages() const
{
  return std::any_of(m_stageList.begin(), m_stageList.end(),
                     [this](const auto& entry) { return isStageValid(entry.first); });
}

void StageObject::printDebug() const
{
  for (const auto& [stage, validator] : m_stageList)
    std::cout << "stage id: " << stage.getIdentifier() << "valid: " << int(validator.isValid())
              << "has data: " << int(validator.hasData()) << std::endl;
}

void StageObject::saveData(Kyb::IO::OutStream& stream, int a, int b)
{
  Object::saveData(stream, a, b);
  const auto count = std::uint32_t(m_stageList.size());

  stream.beginBlock(8, BLOCK_VERSION);
  stream.writeUInt(count);
  stream.writeUInt(m_dataIndexCount);
  stream.endBlock();

  StageIdentifier::saveStageIdentifier(&stream, getStageVector());

  stream.beginBlock(Kyb::IO::Stream::blockSize(5 * std::uint64_t(count)), BLOCK_VERSION);
  for (const auto& entry : m_stageList)
  {
    stream.writeUInt(entry.second.getDataIndex());
    stream.writeBool(entry.second.isValid());
  }
  stream.endBlock();
}

void StageObject::loadData(Kyb::IO::InStream& stream, int a, int b)
{
  Object::loadData(stream, a, b);
  removeAllStages();
  readStageList(stream);
}

// The list is taken over only when it was read completely and is sound, so a
// damaged stream leaves the object empty, as the derived arrays are.
void StageObject::readStageList(Kyb::IO::InStream& stream)
{
  openStageBlock(stream);
  const std::uint32_t count = readNumber(stream);
  const std::uint32_t dataIndexCount = readNumber(stream);
  stream.closeBlock();

  std::vector<StageIdentifier> stages;
  StageIdentifier::loadStageIdentifier(&stream, &stages);
  // A count of NO_STAGE_VALUE slots leaves no index free for the next slot.
  if (stages.size() != count || dataIndexCount == NO_STAGE_VALUE)
    refuseStageList("invalid stage list");

  StageList stageList;
  openStageBlock(stream);
  for (const StageIdentifier& stage : stages)
  {
    const std::uint32_t dataIndex = readNumber(stream);
    const bool valid = readFlag(stream);
    stageList.emplace(stage, DataValidator(dataIndex, valid));
  }
  stream.closeBlock();
  if (!slotsAreSound(stageList, dataIndexCount))
    refuseStageList("invalid stage list");

  m_stageList = std::move(stageList);
  m_dataIndexCount = dataIndexCount;
}

} // namespace Kyb
