// Loads arbitrary bytes as a stored stage list, then runs stage operations on
// what was read. Damage must surface as a StreamException; a list that loads
// must keep every slot inside the value array, also through the operations.
#include "io_istream.h"
#include "kyb_stage_object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t MAX_VALUES = 1u << 16;

class FuzzStageObject : public Kyb::StageObject
{
public:
  FuzzStageObject() : StageObject(QStringLiteral("fuzz")) {}
  using StageObject::loadData;

  const char* getMagicKey() const override { return "FuzzStageObject"; }
  bool loadStream(std::istream*, Kyb::ErrorLog*, int, int) override { return false; }
  bool saveStream(std::ostream*, Kyb::ErrorLog*, int, int) override { return false; }

  // Every listed slot indexes the array, and the array follows the count.
  void check() const
  {
    if (values.size() != getDataIndexCount())
      std::abort();
    for (auto entry = getStageBegin(); entry != getStageEnd(); ++entry)
      if (entry->second.hasData() && entry->second.getDataIndex() >= values.size())
        std::abort();
  }

  std::vector<std::uint32_t> values;

protected:
  void addDefaultStageValuesImp(std::uint32_t count) override { values.resize(values.size() + count); }
  void removeStageValuesImp(const RemoveIndexHint& hint) override
  {
    std::vector<std::uint32_t> kept(hint.size());
    for (const auto& [oldIndex, newIndex] : hint)
      kept.at(newIndex) = values.at(oldIndex);
    values = std::move(kept);
  }
  void removeAllStageValuesImp() override { values.clear(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  FuzzStageObject object;
  try
  {
    Kyb::IO::InStream reader(&in);
    object.loadData(reader, -1, -1);
  }
  catch (const Kyb::IO::StreamException&)
  {
    object.check();
    return 0;
  }
  if (object.getDataIndexCount() > MAX_VALUES)
    return 0;
  // A derived class reads exactly this many records after the stage list.
  object.values.resize(object.getDataIndexCount());
  object.check();
  const std::vector<Kyb::StageIdentifier> stages = object.getStageVector();
  if (!stages.empty())
    object.removeStage(stages.front());
  object.removeUndefinedStages();
  object.check();
  object.removeInvalidStageValues();
  object.check();
  object.validateAllStages();
  object.check();
  object.addStage(Kyb::StageIdentifier(7), Kyb::StageObject::ADD_STAGE_INVALID);
  object.invalidateStages(object.getStageVector(), Kyb::StageObject::INVALIDATE_REMOVE_DATA);
  object.check();
  return 0;
}
