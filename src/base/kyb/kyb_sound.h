#pragma once

#include "kyb_global.h"

#include <QString>
#include <map>

namespace Kyb
{
// The file name of each kind of acoustic signal, set by the application frame
// from its configuration. The base library plays nothing itself.
class KYB_EXPORT Sound
{
public:
  using Sound_t = int;

  Sound() = default;
  ~Sound() = default;

  static void setSoundFileName(Sound_t kind, const QString& fileName);
  static QString getSoundFileName(Sound_t kind);

  static void playSound(Sound_t kind);
  static void play(const QString& fileName);
  static void stop();

private:
  // Written and read by the GUI thread only, hence no lock.
  static std::map<Sound_t, QString> _sounds;
};

} // namespace Kyb
