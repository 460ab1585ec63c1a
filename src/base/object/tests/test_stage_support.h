#pragma once

// A stage object with one int per data index that logs its hooks, and the
// stored stage-list blocks written field by field for damaged-file tests.

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_stage_object.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport
{
inline constexpr std::uint32_t NO_STAGE = Kyb::StageIdentifier::NO_STAGE;
inline constexpr std::uint32_t UNINITIALIZED = Kyb::StageIdentifier::UNINITIALIZED;
inline constexpr std::uint32_t DEFAULT_DATASET = Kyb::StageIdentifier::DEFAULT_DATASET;
inline constexpr std::uint32_t NONE = Kyb::StageObject::NO_STAGE_VALUE;

inline std::vector<Kyb::StageIdentifier> stages(std::initializer_list<std::uint32_t> ids)
{
  return {ids.begin(), ids.end()};
}

class ValueObject : public Kyb::StageObject
{
public:
  ValueObject() : StageObject(QStringLiteral("values")) {}

  using StageObject::loadData;
  using StageObject::saveData;

  const char* getMagicKey() const override { return "ValueObject"; }
  bool loadStream(std::istream*, Kyb::ErrorLog*, int, int) override { return false; }
  bool saveStream(std::ostream*, Kyb::ErrorLog*, int, int) override { return false; }

  // The entries in list order: "<stage>:<slot>/<v|i>", "-" for no slot and
  // "NS" for NO_STAGE.
  QString describe() const
  {
    QStringList entries;
    for (auto entry = getStageBegin(); entry != getStageEnd(); ++entry)
    {
      const std::uint32_t id = entry->first.getIdentifier();
      const QString stage = id == NO_STAGE ? QStringLiteral("NS") : QString::number(id);
      const QString slot = entry->second.hasData() ? QString::number(entry->second.getDataIndex()) : "-";
      entries << stage + ':' + slot + '/' + (entry->second.isValid() ? 'v' : 'i');
    }
    return entries.join(' ');
  }

  // The value kept for a stage's slot, valid or not.
  int valueOf(std::uint32_t stage) const
  {
    const auto entry = findStage(stage);
    EXPECT_TRUE(entry != getStageEnd() && entry->second.hasData()) << "stage " << stage;
    return values.at(entry->second.getDataIndex());
  }
  void setValue(std::uint32_t stage, int value)
  {
    std::uint32_t index = 0;
    ASSERT_TRUE(getOrInitDataIndex(stage, &index, ADD_STAGE_VALID));
    values.at(index) = value;
  }

  std::vector<int> values;
  mutable QStringList hooks;
  RemoveIndexHint lastHint;
  bool failNextAdd = false;

protected:
  void addDefaultStageValuesImp(std::uint32_t count) override
  {
    hooks << QStringLiteral("add %1").arg(count);
    if (failNextAdd)
    {
      failNextAdd = false;
      values.push_back(-1); // a partial append, as a real failure may leave
      throw std::bad_alloc();
    }
    values.insert(values.end(), count, 0);
    StageObject::addDefaultStageValuesImp(count);
  }
  void removeStageValuesImp(const RemoveIndexHint& hint) override
  {
    hooks << QStringLiteral("remove");
    lastHint = hint;
    std::vector<int> kept(hint.size());
    for (const auto& [oldIndex, newIndex] : hint)
      kept.at(newIndex) = values.at(oldIndex);
    values = std::move(kept);
    StageObject::removeStageValuesImp(hint);
  }
  void removeAllStageValuesImp() override
  {
    hooks << QStringLiteral("remove all");
    values.clear();
    StageObject::removeAllStageValuesImp();
  }
  void copyAllStageValuesImp(StageObject* target) const override
  {
    hooks << QStringLiteral("copy all");
    dynamic_cast<ValueObject&>(*target).values = values;
    StageObject::copyAllStageValuesImp(target);
  }
  void copyStageValueImp(const Kyb::StageIdentifier& sourceStage, const Kyb::StageIdentifier& targetStage,
                         StageObject* target) const override
  {
    hooks << QStringLiteral("copy stage");
    std::uint32_t source = 0;
    std::uint32_t destination = 0;
    auto& targetObject = dynamic_cast<ValueObject&>(*target);
    if (getDataIndex(sourceStage, &source) &&
        targetObject.getOrInitDataIndex(targetStage, &destination, ADD_STAGE_VALID))
      targetObject.values.at(destination) = values.at(source);
    StageObject::copyStageValueImp(sourceStage, targetStage, target);
  }
};

// The three stage-list blocks with every field chosen by the test.
struct StoredStageList
{
  std::uint32_t count = 0;
  std::uint32_t dataIndexCount = 0;
  std::vector<std::uint32_t> ids;
  std::vector<std::pair<std::uint32_t, bool>> entries;
  std::uint32_t firstVersion = 1;
  std::uint32_t thirdVersion = 1;

  std::string write() const
  {
    std::ostringstream bytes;
    Kyb::IO::OutStream stream(&bytes, QStringLiteral("ValueObject"), 1);
    stream.beginBlock(8, firstVersion);
    stream.writeUInt(count);
    stream.writeUInt(dataIndexCount);
    stream.endBlock();
    Kyb::StageIdentifier::saveStageIdentifier(&stream, {ids.begin(), ids.end()});
    stream.beginBlock(std::uint32_t(5 * entries.size()), thirdVersion);
    for (const auto& [dataIndex, valid] : entries)
    {
      stream.writeUInt(dataIndex);
      stream.writeBool(valid);
    }
    stream.endBlock();
    stream.close();
    return bytes.str();
  }
};

inline std::string saveStageList(ValueObject& object)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream stream(&bytes, QStringLiteral("ValueObject"), 1);
  object.saveData(stream, -1, -1);
  stream.close();
  return bytes.str();
}

inline void loadStageList(ValueObject& object, const std::string& bytes)
{
  std::istringstream input(bytes);
  Kyb::IO::InStream stream(&input);
  object.loadData(stream, -1, -1);
}

} // namespace TestSupport
