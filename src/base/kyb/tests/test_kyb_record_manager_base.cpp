#include "kyb_record_manager_base.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class CountingVector : public Kyb::StructRecordVectorBase
{
public:
  void resetRecordingMode() override { ++resets; }
  int resets = 0;
};
} // namespace

TEST(StructRecordVectorBase, ResetReachesEveryLiveVector)
{
  Kyb::StructRecordVectorBase::resetAllRecordingModes(); // none of ours registered yet
  CountingVector a;
  int goneResets = 0;
  {
    CountingVector b;
    Kyb::StructRecordVectorBase::resetAllRecordingModes();
    EXPECT_EQ(b.resets, 1);
    goneResets = b.resets;
  }
  Kyb::StructRecordVectorBase::resetAllRecordingModes(); // b deregistered: no use after free
  EXPECT_EQ(a.resets, 2);
  EXPECT_EQ(goneResets, 1);
}

TEST(RecordManagerBaseDeathTest, OneManagerForTheLifeOfTheProcess)
{
  EXPECT_EXIT(
      {
        Kyb::RecordManagerBase manager;
        const bool registered = Kyb::RecordManagerBase::_manager_base == &manager;
        const bool defaults =
            !manager.isRecording() && !manager.isUndoRedoAllowed() && !manager.undo() && !manager.redo();
        std::exit(registered && defaults ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_DEATH(
      {
        Kyb::RecordManagerBase first;
        Kyb::RecordManagerBase second;
      },
      "Internal program error: only one manager allowed");
  EXPECT_DEATH(
      {
        {
          Kyb::RecordManagerBase first;
        }
        Kyb::RecordManagerBase again;
      },
      "Internal program error: only one manager allowed");
}
