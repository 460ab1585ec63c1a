#include "kyb_sound.h"

#include <gtest/gtest.h>

TEST(Sound, KeepsOneFileNamePerKind)
{
  Kyb::Sound::setSoundFileName(3, QStringLiteral("/snd/beep.wav"));
  Kyb::Sound::setSoundFileName(4, QStringLiteral("/snd/done.wav"));
  Kyb::Sound::setSoundFileName(3, QStringLiteral("/snd/error.wav"));
  EXPECT_EQ(Kyb::Sound::getSoundFileName(3), QStringLiteral("/snd/error.wav"));
  EXPECT_EQ(Kyb::Sound::getSoundFileName(4), QStringLiteral("/snd/done.wav"));
}

TEST(Sound, KindNeverSetHasNoFileAndPlaysNothing)
{
  EXPECT_EQ(Kyb::Sound::getSoundFileName(11), QString());
  Kyb::Sound::playSound(11);
  Kyb::Sound::stop();
}
